// PACKAGE_RESOURCE and BUILD_LIST blocks of the mission files, the build-list
// table and its resolution to definitions and packages.
#include "map/packages.h"

#include <cstring>

#include "map/editor_state.h"
#include "map/res_reader.h"
#include "media/image.h"
#include "platform/memory.h"
#include "script/roe.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "ui/package_table.h"

// Lists and rows sit in two flat tables: a list owns row_count rows starting at first_row, so
// first_row 12 with row_count 3 means rows 12 to 14. Slots at or past the two counts are not in
// use, whatever they hold.
BuildList build_list_table[BUILD_LIST_MAX];
i32 build_list_count = 0;
BuildRow build_row_table[BUILD_ROW_MAX];
i32 build_row_count = 0;

namespace {

// The order of each table matters: AIR must win over SUPPLY in "AIRSUPPLY",
// and so on.
using WordValue = ResWordValue;

// Package classes share the TYPE codes: the rules of engagement take either.
constexpr WordValue kClasses[] = {{"LAND", DEF_TYPE_LAND},     {"AIR", DEF_TYPE_AIR},
                                  {"SEA", DEF_TYPE_SEA},       {"SPECOPS", DEF_TYPE_SPECOPS},
                                  {"SUPPLY", DEF_TYPE_SUPPLY}, {"BUILDING", DEF_TYPE_LANDBASE}};
// LANDORSEA contains LAND, which stands before it, so this table is read with the exact lookup; a
// search for the first contained word would stop at LAND.
constexpr WordValue kTerrains[] = {{"LAND", 0}, {"WATER", 1}, {"BASE", 2}, {"LANDORSEA", 3}};
// AIRSUPPLY stands before SUPPLY because it contains that word and the first contained word
// decides. The other way round it would come out as ORDER_SUPPLY instead of ORDER_MOVE.
constexpr WordValue kOrders[] = {{"ATTACK", ORDER_ATTACK},
                                 {"RECON", ORDER_RECON},
                                 {"MOVE", ORDER_MOVE},
                                 {"DROP", ORDER_DROP},
                                 {"PICKUP", ORDER_PICK_UP},
                                 {"PROTECT", ORDER_PROTECT},
                                 {"BUILD", ORDER_BUILD},
                                 {"AIRSUPPLY", ORDER_MOVE},
                                 {"SUPPLY", ORDER_SUPPLY},
                                 {"FIRE", ORDER_FIRE},
                                 {"ASSIGNLODGMENT", ORDER_ASSIGN_LODGEMENT}};
constexpr WordValue kTransports[] = {{"PLANE", PACKAGE_BY_PLANE}, {"HELI", PACKAGE_BY_HELICOPTER}};
// CHILD must stay behind CHILDLODGE and PCKCHILD, which both contain it, or the two longer roles
// could not be reached.
constexpr WordValue kRoles[] = {{"PRIMARY", PACKAGE_ROLE_PRIMARY},       {"SUBORDINATE", PACKAGE_ROLE_SUBORDINATE},
                                {"PROTECTOR", PACKAGE_ROLE_PROTECTOR},   {"SUPPLY", PACKAGE_ROLE_SUPPLY},
                                {"FOLLOWER", PACKAGE_ROLE_FOLLOWER},     {"COMLINK", PACKAGE_ROLE_COMLINK},
                                {"PCKLODGE", PACKAGE_ROLE_PCKLODGE},     {"CHILDLODGE", PACKAGE_ROLE_CHILDLODGE},
                                {"PCKCHILD", PACKAGE_ROLE_PCKCHILD},     {"CHILD", PACKAGE_ROLE_CHILD},
                                {"TRANSPORT", PACKAGE_ROLE_TRANSPORT}};
// Read with the exact lookup, so the order is free here even though T_SPAWNED contains SPAWNED and
// A_BUILD contains BUILD.
constexpr WordValue kBuildKinds[] = {
    {"SPAWNED", BUILD_KIND_SPAWNED},     {"T_SPAWNED", BUILD_KIND_T_SPAWNED}, {"C_SPAWNED", BUILD_KIND_C_SPAWNED},
    {"P_SPAWNED", BUILD_KIND_P_SPAWNED}, {"W_SPAWNED", BUILD_KIND_W_SPAWNED}, {"A_BUILD", BUILD_KIND_A_BUILD},
    {"REPLACE", BUILD_KIND_REPLACE},     {"BUILD", BUILD_KIND_BUILD},         {"REPAIR", BUILD_KIND_REPAIR}};

// Copies a word read from a line into a name field; a word too long for the
// field makes the line bad (reported by the caller) rather than overrunning it.
bool copy_name(char* out, i32 out_size, const char* word) {
    // The terminator needs a place too: a field of 32 takes at most 31 letters. On refusal the
    // field is left as it was.
    const size_t length = std::strlen(word);
    if (length >= static_cast<size_t>(out_size)) return false;
    std::memcpy(out, word, length + 1);
    return true;
}

// Uses up the rest of a refused block, so that its inner lines are not met by whoever reads the
// next block. Running out of lines ends it as well.
void skip_block(ResParse* p) {
    while (res_next_line(p))
        if (res_contains(p->word, "END_RESOURCE")) return;
}

// The text between the line's first double quote and its closing one, as a
// new block owned by the package table.
char* quoted_text(ResParse* p) {
    // A line without a quote gives null and allocates nothing, so callers can store the result as
    // it is.
    char* quote = std::strchr(p->line, '"');
    if (!quote) return nullptr;
    const i32 length = page_quoted_length(quote + 1);
    char* text = static_cast<char*>(plat_alloc(length + 1));
    std::memcpy(text, quote + 1, static_cast<size_t>(length));
    text[length] = 0;
    return text;
}

// The entry total and the count belong to the caller and outlive the line: a line that ends before
// its number keeps the count of the entry before it.
void read_entry(ResParse* p, Package& package, i32& entries, i32& count) {
    char* role = p->words[0];  // not emptied: a line without a role reuses the last one read here
    char* transport = p->words[1];
    char* order = p->words[2];
    // These two are emptied so that a short line falls back to ground transport and ORDER_ATTACK
    // rather than to the words of an earlier line.
    transport[0] = 0;
    order[0] = 0;
    char unit[RES_WORD_SIZE] = "";
    char keyword[RES_WORD_SIZE];
    res_scan(p, "%255s %255s %d %255s %255s %255s", keyword, unit, &count, role, transport, order);
    // Tested after the scan, so an entry past the limit is dropped but still changes the count and
    // the kept role.
    if (entries >= PACKAGE_ENTRY_MAX) return;
    PackageEntry entry{};
    if (!copy_name(entry.unit, PACKAGE_UNIT_NAME_SIZE, unit)) {
        res_bad_line(p, "unit name too long");
        return;
    }
    entry.def = -1;
    entry.order = res_first_contained(order, kOrders, ORDER_ATTACK);
    entry.transport = std::strcmp(transport, "GROUND") == 0 ? PACKAGE_BY_GROUND
                                                            : res_first_contained(transport, kTransports, PACKAGE_BY_GROUND);
    entry.role = res_first_contained(role, kRoles, PACKAGE_ROLE_NONE);
    // A primary entry has a count of 1 whatever the line says. The 1 also carries over to a
    // following line without a number.
    if (entry.role == PACKAGE_ROLE_PRIMARY) count = 1;
    entry.count = count;
    package.entries[entries++] = entry;
}

void read_build_row(ResParse* p, i32& block_rows) {
    char keyword[RES_WORD_SIZE];
    char unit[RES_WORD_SIZE] = "";
    char kind[RES_WORD_SIZE] = "";
    i32 value = 0;
    i32 values[BUILD_PAIRS] = {};
    char names[BUILD_PAIRS][RES_WORD_SIZE] = {};
    // After keyword, unit and kind come the row's own value and then eight pairs of value and
    // name. Pairs the line does not reach stay at zero with an empty name.
    res_scan(p,
             "%255s %255s %255s %d %d %255s %d %255s %d %255s %d %255s %d %255s %d %255s %d %255s %d "
             "%255s",
             keyword, unit, kind, &value, &values[0], names[0], &values[1], names[1], &values[2], names[2],
             &values[3], names[3], &values[4], names[4], &values[5], names[5], &values[6], names[6], &values[7],
             names[7]);
    // Left out before anything is counted, so such a row takes no slot and sets no rule.
    if (std::strstr(unit, "ArtilleryB")) return;
    // A row without room does not raise block_rows either, which keeps the list's row_count equal
    // to the rows really stored.
    if (build_row_count >= BUILD_ROW_MAX) return;
    BuildRow row{};
    bool fits = copy_name(row.unit, BUILD_NAME_SIZE, unit);
    for (i32 i = 0; i < BUILD_PAIRS; ++i) {
        row.pairs[i].value = values[i];
        fits = fits && copy_name(row.pairs[i].name, BUILD_NAME_SIZE, names[i]);
    }
    // One name that is too long rejects the whole row. It was built in a local, so nothing of it
    // has reached the table and no rule has been set.
    if (!fits) {
        res_bad_line(p, "unit name too long");
        return;
    }
    if (!res_networked()) roe_set_rule(row.unit, row.unit, 1);
    row.kind = res_exact_value(kind, kBuildKinds, BUILD_KIND_BUILD);
    row.value = value;
    build_row_table[build_row_count++] = row;
    ++block_rows;
}

// A name of a build row: a flagged definition, else a package, else 0.
i32 resolve_name(char* name, i32 player) {
    if (!name[0]) return 0;
    // The answer of this call picks the branch: when it is nonzero the packages are not searched.
    // In a networked game player 1 is looked up as index 0, while player 0 takes the general
    // lookup.
    if (def_anim_set_flag_by_name(name)) {
        if (res_networked() && player > 0) return def_find_by_name_for_player(name, player - 1);
        return def_find_by_name(name);
    }
    // Package 5 is stored as 0x8005, which tells it apart from definition 5. Index 0 counts as not
    // found.
    const i32 package = hud_find_package_by_name(name);
    return package ? package | BUILD_PACKAGE_BIT : 0;
}

}  // namespace

// The package is built directly in the slot at package_count, but the slot is claimed at the end,
// once the block has proved to have an entry.
void def_read_package_block(ResParse* p) {
    char keyword[RES_WORD_SIZE];
    char name[RES_WORD_SIZE] = "";
    char class_word[RES_WORD_SIZE] = "";
    res_scan(p, "%255s %255s %255s", keyword, name, class_word);
    if (package_count >= PACKAGE_MAX) {
        skip_block(p);
        return;
    }
    Package& package = package_table[package_count];
    // Copied to a local first, so a refused name leaves the slot untouched.
    char package_name[PACKAGE_NAME_SIZE];
    if (!copy_name(package_name, PACKAGE_NAME_SIZE, name)) {
        res_bad_line(p, "package name too long");
        skip_block(p);
        return;
    }
    // Must run before the underscores are replaced, since the rule is set under the name as the
    // file spells it.
    if (!res_networked()) roe_set_rule(package_name, package_name, 1);
    if (!mission_editor_active)
        for (char* c = package_name; *c; ++c)
            if (*c == '_') *c = ' ';
    // A slot given up by a block without entries still holds that block's
    // texts and icon; they are not this package's.
    plat_free_ptr(package.icon.image.pixels);
    plat_free_ptr(package.description);
    plat_free_ptr(package.short_name);
    package = Package{};
    std::memcpy(package.name, package_name, sizeof package_name);
    package.package_class = res_first_contained(class_word, kClasses, -1);
    package.terrain = 0;
    package.entry_count = 0;

    i32 entries = 0;
    i32 count = 1;
    while (res_next_line(p)) {
        if (res_contains(p->word, "END_RESOURCE")) break;
        if (res_contains(p->word, "TERRAIN")) {
            char value[RES_WORD_SIZE] = "";
            res_scan(p, "%255s %255s", keyword, value);
            package.terrain = static_cast<u8>(res_exact_value(value, kTerrains, package.terrain));
        } else if (res_contains(p->word, "DESC")) {
            // A repeated line replaces the earlier text, which has to be freed first; the same
            // holds for SHORTNAME.
            plat_free_ptr(package.description);
            package.description = quoted_text(p);
        } else if (res_contains(p->word, "SHORTNAME")) {
            plat_free_ptr(package.short_name);
            package.short_name = quoted_text(p);
        } else if (res_contains(p->word, "ICON")) {
            char path[RES_WORD_SIZE] = "";
            if (res_scan(p, "%255s %255s", keyword, path) < 2) continue;
            // The path is checked before the old pixels are freed, so a refused one leaves an icon
            // read earlier in the block intact.
            if (!copy_name(package.icon.path, IMAGE_PATH_SIZE, path)) {
                res_bad_line(p, "icon path too long");
                continue;
            }
            plat_free_ptr(package.icon.image.pixels);
            img_load_image(path, &package.icon.image);
        } else if (res_contains(p->word, "ENTRY")) {
            read_entry(p, package, entries, count);
        }
    }
    // Without entries the count stays put and the next block builds in this same slot.
    if (entries > 0) {
        package.entry_count = entries;
        ++package_count;
    }
}

void def_read_build_list_block(ResParse* p) {
    char keyword[RES_WORD_SIZE];
    char name[RES_WORD_SIZE] = "";
    res_scan(p, "%255s %255s", keyword, name);
    BuildList list{};
    bool usable = true;
    if (!copy_name(list.name, BUILD_NAME_SIZE, name)) {
        res_bad_line(p, "build list name too long");
        usable = false;
    } else if (build_list_count >= BUILD_LIST_MAX) {
        res_bad_line(p, "too many build lists");
        usable = false;
    }
    if (!usable) {
        skip_block(p);
        return;
    }
    // Rows are appended to the shared table while this block is read, so the list's rows form one
    // unbroken run from here.
    list.first_row = static_cast<i16>(build_row_count);
    i32 block_rows = 0;
    while (res_next_line(p)) {
        // The list enters the table here, at its end line, when its number of rows is known. A
        // block with no rows still makes a list.
        if (res_contains(p->word, "END_RESOURCE")) {
            list.row_count = static_cast<i16>(block_rows);
            build_list_table[build_list_count++] = list;
            return;
        }
        if (res_contains(p->word, "BUILDRESOURCE")) read_build_row(p, block_rows);
    }
}

// Clearing the counts is enough: the loops stop at them, and lists and rows hold their names
// inside, with no memory to free.
void def_reset_build_lists() {
    build_list_count = 0;
    build_row_count = 0;
}

// Names must match letter for letter; of two lists with the same name the earlier one is found.
i32 def_find_build_list(const char* name) {
    for (i32 i = 0; i < build_list_count; ++i)
        if (std::strcmp(build_list_table[i].name, name) == 0) return i;
    return -1;
}

// Definitions and packages must be loaded by now, since the names are looked up among them. Each
// run overwrites the last one, so the results belong to the player passed most recently.
void def_resolve_build_lists(i32 player) {
    for (i32 r = 0; r < build_row_count; ++r) {
        BuildRow& row = build_row_table[r];
        row.resolved_unit = resolve_name(row.unit, player);
        for (BuildPair& pair : row.pairs) {
            pair.resolved = resolve_name(pair.name, player);
            pair.spare = 0;
        }
    }
}
