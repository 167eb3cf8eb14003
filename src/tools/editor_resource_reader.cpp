// The editor's reader of a tileset's resource file: it takes only what the
// editor shows and previews (names, type, speed, ranges, ordnance, terrain
// factors, graphics, icons) and the packages. Anything it does not know, and
// any line whose value would not fit where it goes, is passed over.
#include <cstdio>
#include <cstring>
#include <string>

#include "map/res_reader.h"
#include "media/image.h"
#include "media/loading_screen.h"
#include "media/sprite.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "render3d/cammo.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "tools/editor_resources_internal.h"
#include "tools/mission_writer.h"

namespace {

constexpr i32 ENTRY_COUNT_DEFAULT = 1;

// The order of each table decides ("AIRSUPPLY" before "SUPPLY", "PCKCHILD"
// before "CHILD").
using WordValue = ResWordValue;

constexpr WordValue package_classes[] = {{"LAND", DEF_TYPE_LAND},
                                         {"AIR", DEF_TYPE_AIR},
                                         {"SEA", DEF_TYPE_SEA},
                                         {"SPECOPS", DEF_TYPE_SPECOPS},
                                         {"SUPPLY", DEF_TYPE_SUPPLY}};
constexpr WordValue package_terrains[] = {{"LAND", 0}, {"WATER", 1}, {"BASE", 2}, {"LANDORSEA", 3}};
constexpr WordValue entry_roles[] = {
    {"PRIMARY", PACKAGE_ROLE_PRIMARY},     {"SUBORDINATE", PACKAGE_ROLE_SUBORDINATE},
    {"PROTECTOR", PACKAGE_ROLE_PROTECTOR}, {"SUPPLY", PACKAGE_ROLE_SUPPLY},
    {"FOLLOWER", PACKAGE_ROLE_FOLLOWER},   {"COMLINK", PACKAGE_ROLE_COMLINK},
    {"PCKCHILD", PACKAGE_ROLE_PCKCHILD},   {"CHILD", PACKAGE_ROLE_CHILD},
    {"TRANSPORT", PACKAGE_ROLE_TRANSPORT}};
constexpr WordValue entry_transports[] = {{"PLANE", PACKAGE_BY_PLANE}, {"HELI", PACKAGE_BY_HELICOPTER}};
constexpr WordValue entry_commands[] = {
    {"ATTACK", ORDER_ATTACK},  {"RECON", ORDER_RECON},     {"MOVE", ORDER_MOVE},   {"DROP", ORDER_DROP},
    {"PICKUP", ORDER_PICK_UP}, {"PROTECT", ORDER_PROTECT}, {"BUILD", ORDER_BUILD}, {"AIRSUPPLY", ORDER_MOVE},
    {"SUPPLY", ORDER_SUPPLY},  {"FIRE", ORDER_FIRE}};
constexpr WordValue resource_types[] = {{"GENERIC", DEF_TYPE_GENERIC},
                                        {"LAND", DEF_TYPE_LAND},
                                        {"SEA", DEF_TYPE_SEA},
                                        {"AIR", DEF_TYPE_AIR},
                                        {"SPECOPS", DEF_TYPE_SPECOPS},
                                        {"BUILDING", DEF_TYPE_BUILDING},
                                        {"SATELLITE", DEF_TYPE_SATELLITE},
                                        {"PROJECTILE", DEF_TYPE_PROJECTILE},
                                        {"BRIDGE", DEF_TYPE_BRIDGE},
                                        {"LARGEMISSILE", DEF_TYPE_LARGEMISSILE},
                                        {"GUIDEDMISSILE", DEF_TYPE_GUIDEDMISSILE},
                                        {"SUPPLY", DEF_TYPE_SUPPLY},
                                        {"LODGETRANSPORT", DEF_TYPE_LODGETRANSPORT},
                                        {"TRANSPORT", DEF_TYPE_TRANSPORT},
                                        {"BARRIER", DEF_TYPE_BARRIER},
                                        {"ELECWAR", DEF_TYPE_ELECWAR},
                                        {"MORALE", DEF_TYPE_MORALE},
                                        {"SMALLBULLET", DEF_TYPE_SMALLBULLET}};
// One terrain factor each, in the order they are tested. THERMOFIELD would
// be a seventeenth factor of sixteen: its lines are passed over.
constexpr WordValue terrain_factors[] = {
    {"PASSABLE", 0},  {"NOPASS", 1},      {"AIRPASS", 2},   {"PAVEMENT", 3},   {"GRAVEL", 4},
    {"ROCKS", 5},     {"HARD_DIRT", 6},   {"SOFT_DIRT", 7}, {"SOFT_SAND", 8},  {"OCEAN_BEACH", 9},
    {"OCEAN", 10},    {"RIVER", 11},      {"STREAM", 12},   {"HARD_SNOW", 13}, {"SOFT_SNOW", 14},
    {"OILFIELD", 15}, {"THERMOFIELD", 16}};

struct Graphic {
    const char* keyword;
    i32 kind;
};
constexpr Graphic graphics[] = {{"3DFILE", DEF_LINK_MODEL},
                                {"2DSPTANIM", DEF_LINK_ANIM_SET},
                                {"2DANIM", DEF_LINK_ANIM},
                                {"2DFILE", DEF_LINK_IMAGE},
                                {"2DDIRFILE", DEF_LINK_IMAGE},
                                {"2DTRANS2ANIM", DEF_LINK_ANIM_MODE_2},
                                {"2DTRANSANIM", DEF_LINK_ANIM_MODE_1},
                                {"2DTRANSFILE", DEF_LINK_IMAGE_MERGED}};

bool fits(const char* word, i32 size) {
    return std::strlen(word) < static_cast<size_t>(size);
}

void skip_block(ResParse* p) {
    while (res_next_line(p))
        if (res_contains(p->word, "END_RESOURCE")) return;
}

// What follows the line's first word, as a text the package table owns.
char* rest_of_line(const ResParse* p) {
    const char* c = p->line;
    while (*c == ' ' || *c == '\t')
        ++c;
    while (*c && *c != ' ' && *c != '\t')
        ++c;
    while (*c == ' ' || *c == '\t')
        ++c;
    const size_t length = std::strlen(c);
    AllocTagScope tag(ALLOC_TAG_DEFAULT); // freed with the package table, not with the list
    char* text = static_cast<char*>(plat_alloc(static_cast<i32>(length + 1)));
    std::memcpy(text, c, length + 1);
    return text;
}

void read_cammo(ResParse* p) {
    char image[RES_WORD_SIZE] = "", mask[RES_WORD_SIZE] = "";
    i32 slot = -1;
    res_scan(p, "%*s %255s %255s %d", image, mask, &slot);
    if (slot < 0 || slot >= CAMMO_SLOTS) {
        res_bad_line(p, "camouflage slot outside 0..3");
        return;
    }
    tex_set_cammo_names(image, mask, slot);
}

void read_entry(ResParse* p, Package& package) {
    char unit[RES_WORD_SIZE] = "", role[RES_WORD_SIZE] = "", transport[RES_WORD_SIZE] = "",
         command[RES_WORD_SIZE] = "";
    i32 count = ENTRY_COUNT_DEFAULT;
    res_scan(p, "%*s %255s %d %255s %255s %255s", unit, &count, role, transport, command);
    if (package.entry_count >= PACKAGE_ENTRY_MAX) {
        res_bad_line(p, "more entries than a package holds");
        return;
    }
    if (!fits(unit, PACKAGE_UNIT_NAME_SIZE)) {
        res_bad_line(p, "unit name too long");
        return;
    }
    PackageEntry& e = package.entries[package.entry_count++];
    e = PackageEntry{};
    std::strcpy(e.unit, unit);
    e.def = -1;
    e.role = res_first_contained(role, entry_roles, PACKAGE_ROLE_NONE);
    e.count = e.role == PACKAGE_ROLE_PRIMARY ? 1 : count;
    e.transport = std::strcmp(transport, "GROUND") == 0
                      ? PACKAGE_BY_GROUND
                      : res_first_contained(transport, entry_transports, PACKAGE_BY_GROUND);
    e.order = res_first_contained(command, entry_commands, ORDER_ATTACK);
}

void read_package(ResParse* p) {
    char name[RES_WORD_SIZE] = "", class_word[RES_WORD_SIZE] = "";
    res_scan(p, "%*s %255s %255s", name, class_word);
    if (package_count < 0 || package_count >= PACKAGE_MAX) {
        res_bad_line(p, "no room for another package");
        skip_block(p);
        return;
    }
    if (!fits(name, PACKAGE_NAME_SIZE)) {
        res_bad_line(p, "package name too long");
        skip_block(p);
        return;
    }
    Package& package = package_table[package_count];
    // A slot given up by a block without entries may still hold its texts.
    plat_free_ptr(package.description);
    plat_free_ptr(package.short_name);
    plat_free_ptr(package.icon.image.pixels);
    package = Package{};
    std::strcpy(package.name, name);
    package.package_class = res_first_contained(class_word, package_classes, -1);
    while (res_next_line(p)) {
        if (res_contains(p->word, "END_RESOURCE")) break;
        if (res_contains(p->word, "TERRAIN")) {
            char value[RES_WORD_SIZE] = "";
            res_scan(p, "%*s %255s", value);
            package.terrain = static_cast<u8>(res_exact_value(value, package_terrains, package.terrain));
        } else if (res_contains(p->word, "DESC")) {
            plat_free_ptr(package.description);
            package.description = rest_of_line(p);
        } else if (res_contains(p->word, "SHORTNAME")) {
            plat_free_ptr(package.short_name);
            package.short_name = rest_of_line(p);
        } else if (res_contains(p->word, "ENTRY")) {
            read_entry(p, package);
        }
    }
    if (package.entry_count > 0) ++package_count;
}

// The record a block's lines fill. Before its first graphic line the block
// fills the next free record, which that line then creates; with the list
// full, a scratch record takes the values and is dropped.
struct Block {
    char name[RES_WORD_SIZE];
    i32 record; // -1 until the first graphic line created it
    ResourceDef* def;
    EdResourceInfo* info;
};

ResourceDef scratch_def;
EdResourceInfo scratch_info;

void start_block(Block& b) {
    b.record = -1;
    const i32 next = editor_global_resource_count;
    if (next < ED_GLOBAL_RESOURCE_MAX) {
        b.def = &editor_global_resource_table[next];
        b.info = &editor_global_resource_info[next];
    } else {
        b.def = &scratch_def;
        b.info = &scratch_info;
    }
    // A new record starts where the game's own reader starts one.
    def_reset_definition(*b.def, "", 0, 0);
    *b.info = EdResourceInfo{};
}

void read_ordnance(ResParse* p, Block& b) {
    char name[RES_WORD_SIZE] = "";
    i32 flags = 0, damage = 0, sound = 0, reach = 0, cost = DEF_ORDNANCE_COST_DEFAULT, slot = 0;
    res_scan(p, "%*s %255s %d %d %d %d %d %d", name, &flags, &damage, &sound, &reach, &cost, &slot);
    if (slot < 0 || slot >= DEF_ORDNANCE_SLOTS) {
        res_bad_line(p, "ordnance slot outside 0..4");
        return;
    }
    if (!fits(name, DEF_NAME_SIZE)) {
        res_bad_line(p, "ordnance name too long");
        return;
    }
    std::strcpy(b.info->ordnance_name[slot], name);
    i32* v = b.info->ordnance_value[slot];
    v[0] = damage;
    v[1] = sound;
    v[2] = reach;
    v[3] = cost;
}

// A graphic line: the block's first creates its record, later ones add links.
void read_graphic(ResParse* p, Block& b, const Graphic& g) {
    char path[RES_WORD_SIZE] = "", second[RES_WORD_SIZE] = "";
    i32 slot = 0;
    if (g.kind == DEF_LINK_ANIM_SET) {
        slot = -1;
        res_scan(p, "%*s %255s %d", path, &slot);
        if (slot < 0 || slot >= DEF_ANIM_SLOTS) {
            res_bad_line(p, "sprite slot outside 0..15");
            return;
        }
    } else if (g.kind == DEF_LINK_IMAGE_MERGED) {
        res_scan(p, "%*s %255s %255s", path, second);
    } else {
        res_scan(p, "%*s %255s", path);
    }
    const bool directions = std::strcmp(g.keyword, "2DDIRFILE") == 0;
    if (b.record < 0) {
        if (directions) slot = 1;
        const i32 before = editor_global_resource_count;
        const i32 index = ed_add_global_resource_with_alpha(path, g.kind, 0, b.name, slot, second);
        if (editor_global_resource_count > before) {
            b.record = index;
            b.def = &editor_global_resource_table[index];
            b.info = &editor_global_resource_info[index];
        }
        return;
    }
    if (directions) return; // only a first graphic
    ed_add_global_resource_with_alpha(path, g.kind, static_cast<u32>(b.record) | ED_ADD_LINK, b.name, slot,
                                      second);
}

void read_icon(ResParse* p, Block& b) {
    if (b.record < 0) {
        plat_show_message("Resource Must Be Generated First.");
        return;
    }
    char path[RES_WORD_SIZE] = "";
    if (res_scan(p, "%*s %255s", path) < 1) return;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    plat_free_ptr(b.def->icon.pixels);
    b.def->icon = Image{};
    img_load_image(path, &b.def->icon);
}

// One line inside a block; false at its END_RESOURCE.
bool read_block_line(ResParse* p, Block& b) {
    const char* w = p->word;
    if (res_contains(w, "END_RESOURCE")) return false;
    ResourceDef& d = *b.def;
    if (res_exact(w, "LINKEDRESOURCE")) {
        b.info->linked = 1;
    } else if (res_contains(w, "TYPE")) {
        char value[RES_WORD_SIZE] = "";
        res_scan(p, "%*s %255s", value);
        d.type = res_first_contained(value, resource_types, DEF_TYPE_GENERIC);
    } else if (res_contains(w, "SPEED")) {
        res_scan(p, "%*s %f", &d.speed);
    } else if (res_contains(w, "VISUAL_RANGE")) {
        res_scan(p, "%*s %d", &d.visual_range);
    } else if (res_contains(w, "STEALTH_FACTOR")) {
        res_scan(p, "%*s %d", &d.stealth_factor);
    } else if (res_contains(w, "RANGE")) {
        i32* r = b.info->ranges;
        res_scan(p, "%*s %d %d %d %d", &r[0], &r[1], &r[2], &r[3]);
    } else if (res_contains(w, "ORDINANCE")) {
        read_ordnance(p, b);
    } else if (res_contains(w, "ALLPASS")) {
        f32 factor = 0.0f;
        if (res_scan(p, "%*s %f", &factor) == 1)
            for (f32& t : d.terrain_speed)
                t = factor;
    } else {
        for (const WordValue& t : terrain_factors) {
            if (!res_contains(w, t.word)) continue;
            if (t.value >= DEF_TERRAIN_CLASSES) {
                res_bad_line(p, "no such terrain factor");
                return true;
            }
            res_scan(p, "%*s %f", &d.terrain_speed[t.value]);
            return true;
        }
        for (const Graphic& g : graphics) {
            if (!res_contains(w, g.keyword)) continue;
            read_graphic(p, b, g);
            return true;
        }
        if (res_contains(w, "ICON")) read_icon(p, b);
    }
    return true;
}

void read_resource_block(ResParse* p) {
    static Block b;
    b.name[0] = '\0';
    res_scan(p, "%*s %255s", b.name);
    start_block(b);
    while (res_next_line(p))
        if (!read_block_line(p, b)) break;
}

// The tileset's file gives the palette and the camouflage; its packages
// come with the rest of the package list (read_packages).
void read_tileset_file(ResParse* p) {
    while (res_next_line(p)) {
        const char* w = p->word;
        if (res_exact(w, "CAMMOTEXTURE"))
            read_cammo(p);
        else if (res_contains(w, "PACKAGE_RESOURCE") || res_contains(w, "GENERIC_RESOURCE") ||
                 res_contains(w, "TRAIL_RESOURCE") || res_contains(w, "SMOKE_RESOURCE"))
            skip_block(p);
        else if (res_contains(w, "WORLD_RESOURCE") || res_contains(w, "UNIQUE_RESOURCE") ||
                 res_contains(w, "BARRIER_RESOURCE"))
            read_resource_block(p);
    }
}

// The packages as a save will hold them: those of the mission the editor
// opened first, then the tileset's, each once, read with the game's own
// keywords so that every package has the number the game will give it.
void read_packages(ResParse* p) {
    while (res_next_line(p)) {
        const char* w = p->word;
        if (res_exact(w, "ENEMY_PACKAGES"))
            enemy_package_start = package_count;
        else if (res_exact(w, "PACKAGE_RESOURCE"))
            read_package(p);
        else if (res_contains(w, "_RESOURCE") || res_contains(w, "BUILD_LIST"))
            skip_block(p);
    }
}

void read_package_list(const char* path) {
    const std::string text = ed_first_pass_text();
    FILE* file = std::tmpfile();
    if (!file) return;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    std::rewind(file);
    static ResParse p;
    p = ResParse{};
    p.line_complete = true;
    p.mission_load = 1;
    p.path = path;
    p.file = written ? file : nullptr;
    read_packages(&p);
    std::fclose(file);
}

// The editor keeps the names as the files write them ('_' for a blank), so
// a name is found as it stands.
i32 package_named(const char* name) {
    for (i32 i = PACKAGE_RESERVED; i < package_count && i < PACKAGE_MAX; ++i)
        if (std::strncmp(package_table[i].name, name, PACKAGE_NAME_SIZE) == 0) return i;
    return 0;
}

// Placed objects name their packages by number; the new list may hold them
// at other numbers, so each finds its package again by the name it had. One
// whose package the list no longer holds is told to the author and left
// without a package: keeping its number would make it silently a member of
// whatever package stands at that number now.
void match_placed_packages() {
    for (i32 row = static_object_count; row < object_count; ++row) {
        ObjectRecord& o = object_table[row];
        if (o.def == DEF_NONE || o.package_data <= 2 || o.package_data >= PACKAGE_MAX) continue;
        const char* old = ed_kept_package_names[o.package_data];
        const i32 found = old[0] ? package_named(old) : 0;
        if (!found && old[0]) plat_show_message("WARNING: %s Used but Not found in\nlist of available packages.", old);
        o.package_data = found;
    }
}

} // namespace

i32 ed_load_global_resources() {
    const i32 saved_tag = plat_get_alloc_tag();
    ed_free_global_resources();
    plat_free_tagged(ALLOC_TAG_GLOBAL_RESOURCES);
    plat_set_alloc_tag(ALLOC_TAG_GLOBAL_RESOURCES);
    plat_show_loading_screen("Loading Global Resources....");
    // Placed objects index the packages as they stand now (a mission just
    // read brings its own), so the names are taken again on every read.
    for (i32 i = 0; i < PACKAGE_MAX; ++i)
        std::memcpy(ed_kept_package_names[i], package_table[i].name, PACKAGE_NAME_SIZE);
    ed_package_names_kept = 1;
    hud_reset_package_tables();
    ed_ensure_global_tables();

    static ResParse p; // large line buffers, one read at a time
    p = ResParse{};
    p.line_complete = true;
    p.mission_load = 1;
    p.path = ed_tileset >= 0 && ed_tileset < ED_TILESET_FILES ? ed_tileset_resource_files[ed_tileset] : "";
    p.file = p.path[0] ? plat_open_archive_member(p.path, "r") : nullptr;
    if (!p.file) {
        plat_show_message("No Global Resource File Found!");
        plat_set_alloc_tag(saved_tag);
        return 1;
    }
    read_tileset_file(&p);
    plat_close_data_file(p.file);
    p.file = nullptr;
    read_package_list(p.path);
    match_placed_packages();
    hud_resolve_package_entries();
    plat_set_alloc_tag(saved_tag);
    return 0;
}
