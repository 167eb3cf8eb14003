// Resource blocks: one definition each, made by LINKEDRESOURCE or by the
// block's first graphics line, then filled keyword by keyword.
#include <cstring>

#include "map/editor_state.h"
#include "map/mission_load.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "net/net_state.h"
#include "platform/startup.h"
#include "render3d/textures.h"
#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"

namespace {

// Turns the lines of one resource block into a row of the definition table.
// def_read_resource_block reads the header, decides whether this load wants the block, and passes
// its lines to read_block_line, which runs the first matching row of block_rows or else hands the
// line to the graphics reader. Handlers write straight into the definition whose number the
// ResBlock holds, and zero there means none yet. Lines act in file order, so a later one
// overwrites what an earlier one or a copied definition set.
enum Test : u8 { EXACT, CONTAINS };

// A keyword's effect on the block's current definition d (null while the
// block has none); arg is the row's own value (a terrain class).
using BlockHandler = void (*)(ResParse* p, ResBlock* b, ResourceDef* d, i32 arg);

// With needs_def set, the handler runs only once the block has a definition and may use d
// unchecked. The rows without it must not touch d, which can be null for them.
struct BlockRow {
    const char* keyword;
    Test test;
    bool needs_def;
    BlockHandler handler;
    i32 arg;
};

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand:
// size 8 cuts "ABCDEFGHIJ" to "ABCDEFG". A shorter text is padded with zeros up to the end. The
// size must be at least 1.
void copy_cut(char* out, size_t size, const char* in) {
    std::strncpy(out, in, size - 1);
    out[size - 1] = '\0';
}

// Names read for one player: a network game's player load finds that
// player's copy first.
i32 find_for_loading_player(const char* name) {
    // Slots count from 1 and players from 0, so slot 3 looks for player 2's copy. Slot 0 has no
    // player and takes the plain lookup.
    if (net_state != NET_STATE_OFF && local_player_slot > 0)
        return def_find_by_name_for_player(name, local_player_slot - 1);
    return def_find_by_name(name);
}

i32 read_name(ResParse* p) {
    return res_scan(p, "%*s %255s", p->words[0]);
}

struct WordValue {
    const char* word;
    i32 value;
};

// The first entry whose word is in (or, exact, equals) the text.
template <size_t N>
const WordValue* match_word(const WordValue (&table)[N], const char* text, Test test) {
    // With CONTAINS the table order decides, so a longer word must stand before one it contains:
    // LANDBASE has to come before LAND.
    for (const WordValue& w : table)
        if (test == EXACT ? res_exact(text, w.word) : res_contains(text, w.word)) return &w;
    return nullptr;
}

// Sets field from the operand word when the table has it; else leaves it.
template <size_t N>
void set_by_exact_word(ResParse* p, const WordValue (&table)[N], i32* field) {
    read_name(p);
    if (const WordValue* w = match_word(table, p->words[0], EXACT)) *field = w->value;
}

// --- Keywords ---------------------------------------------------------------

void kw_cammo(ResParse* p, ResBlock*, ResourceDef*, i32) {
    // Starting from the current slot means a line without a number changes nothing. In a network
    // game the local player's slot replaces the number in the file, and the range check below
    // covers both sources.
    i32 n = current_cammo_slot;
    res_scan(p, "%*s %d", &n);
    if (res_networked() && local_player_slot > 0) n = local_player_slot - 1;
    if (n < -1 || n >= CAMMO_SLOTS) {
        res_bad_line(p, "camouflage slot outside 0..3");
        return;
    }
    current_cammo_slot = static_cast<i8>(n);
}

void kw_linked(ResParse* p, ResBlock* b, ResourceDef*, i32) {
    // On failure the block keeps the definition it had, or none, in which case the keywords that
    // need one are passed over.
    const i32 n = def_make_linked_copy(p, b->name);
    if (n < 1) return;
    ResourceDef& copy = resource_def_table[n];
    // The copy takes over everything from its root, so what must not be inherited is reset here.
    // PARTICLE and ARMOR lines further down the block can set these fields again.
    copy.particle_script = 0;
    copy.particle_def = 0;
    copy.armor_class = ARMOR_NONE;
    // Slot 1 becomes player 0, and slot 0 gives -1.
    copy.player = local_player_slot - 1;
    b->def = n;
    b->link_counter = 1;
    p->last_def = n;
}

void kw_building_list(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    d->building_list = def_find_build_list(p->words[0]);
}

void kw_fire_effect(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    d->fire_effect = def_find_by_name(p->words[0]);
}

void kw_max_children(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->max_children); }

const WordValue type_words[] = {
    {"GENERIC", DEF_TYPE_GENERIC},
    {"LANDBARRIER", DEF_TYPE_LANDBARRIER},
    {"LANDBASE", DEF_TYPE_LANDBASE},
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
    {"SMALLBULLET", DEF_TYPE_SMALLBULLET},
};

// Voice classes the unit types speak with until a RESPONSE line says otherwise.
constexpr i32 VOICE_CLASS_AIR = 1;
constexpr i32 VOICE_CLASS_SEA = 2;
constexpr i32 VOICE_CLASS_LAND = 3;

void kw_type(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    // An unknown word makes the definition GENERIC, even when a copied one had another type. The
    // voice class changes only for LAND, AIR and SEA; for the rest it stays as it was. A TYPE line
    // with one of those three after a RESPONSE line therefore replaces the chosen voice.
    d->type = DEF_TYPE_GENERIC;
    if (const WordValue* w = match_word(type_words, p->words[0], CONTAINS)) d->type = w->value;
    if (d->type == DEF_TYPE_LAND) d->response = VOICE_CLASS_LAND;
    if (d->type == DEF_TYPE_AIR) d->response = VOICE_CLASS_AIR;
    if (d->type == DEF_TYPE_SEA) d->response = VOICE_CLASS_SEA;
}

void kw_alias(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->obj_alias); }

void kw_particle(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    res_scan(p, "%*s %255s %255s", p->words[0], p->words[1]);
    d->particle_script = fx_find_script(p->words[0]);
    d->particle_def = def_find_by_name(p->words[1]);
    // An ARMOR line after this one replaces the class, while one before it is lost.
    d->armor_class = ARMOR_PARTICLE;
}

void kw_alt_delta(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    // Read through a local so that a line with a single number sets the second delta to 0 instead
    // of keeping the value of the copied definition.
    i32 second = 0;
    res_scan(p, "%*s %d %d", &d->alt_delta_1, &second);
    d->alt_delta_2 = second;
}

// Units turn a speed into whole numbers every step (turn rates, shot
// intervals, velocities): one that is not a number or lies far past anything
// that moves is refused, and the definition keeps what it had.
constexpr f32 SPEED_LIMIT = 10000.0f;
void kw_speed(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    f32 speed = 0.0f;
    if (res_scan(p, "%*s %f", &speed) != 1) return;
    // The test asks for "inside the range" and negates it because a NaN fails every comparison.
    // Written as below-or-above checks it would let a NaN through.
    if (!(speed >= -SPEED_LIMIT && speed <= SPEED_LIMIT)) {
        res_bad_line(p, "SPEED must lie within -10000..10000");
        return;
    }
    d->speed = speed;
}
void kw_zoom(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %f", &d->obj_zoom); }

void kw_object_mask(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    const i32 mask = res_networked() ? def_find_by_name_for_player(p->words[0], local_player_slot - 1)
                                     : def_find_by_name(p->words[0]);
    // A lookup result of 0 or less leaves the mask as it was, so a copied definition keeps its
    // root's mask.
    if (mask > 0) d->object_mask = mask;
}

void kw_build_pos(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    i32 n = -1;
    res_scan(p, "%*s %d", &n);
    if (n < 0 || n >= DEF_BUILD_POSITIONS) {
        res_bad_line(p, "build position outside 0..5");
        return;
    }
    i32* pos = d->build_pos[n];
    // The line is scanned a second time, skipping the position number, because the target row is
    // known only after that number has passed the range check.
    res_scan(p, "%*s %*d %d %d %d", &pos[0], &pos[1], &pos[2]);
}

void kw_shield(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d %d", &d->shield[0], &d->shield[1]); }
void kw_move_sound(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->move_sound); }

void kw_response(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    // Cleared first, so a word that is no voice class leaves -1 and also removes the default that
    // TYPE had set.
    d->response = -1;
    for (i32 i = 0; i < VOICE_CLASS_COUNT; ++i)
        if (res_exact(p->words[0], unit_voice_class_names[i])) d->response = i;
}

void kw_air_ammo(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->air_ammo); }
void kw_fuel_burn(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    res_scan(p, "%*s %d %d", &d->fuel_burn[0], &d->fuel_burn[1]);
}

const WordValue roe_words[] = {{"LAND", DEF_TYPE_LAND},
                               {"AIR", DEF_TYPE_AIR},
                               {"SEA", DEF_TYPE_SEA},
                               {"SPECOPS", DEF_TYPE_SPECOPS},
                               {"LARGEMISSILE", DEF_TYPE_LARGEMISSILE}};

void kw_roe_flag(ResParse* p, ResBlock*, ResourceDef* d, i32) { set_by_exact_word(p, roe_words, &d->deploy_class); }
void kw_supplies(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->supplies); }
void kw_supply_storage(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->supply_storage); }

// supply_line: a, b, the two named definitions, c, d.
void kw_supply_line(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    i32* v = d->supply_line;
    // The two names are scanned as text, so elements 2 and 3 are left out here and filled with
    // definition numbers by the lookups below.
    res_scan(p, "%*s %d %d %255s %255s %d %d", &v[0], &v[1], p->words[0], p->words[1], &v[4], &v[5]);
    v[2] = find_for_loading_player(p->words[0]);
    v[3] = find_for_loading_player(p->words[1]);
}

void kw_rotate_link(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->rotate_link); }

void kw_light(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    i32* l = d->light;
    res_scan(p, "%*s %d %d %d %d %d %d", &l[0], &l[1], &l[2], &l[3], &l[4], &l[5]);
}

const WordValue command_words[] = {
    {"ATTACK", CMD_ATTACK},    {"RECON", CMD_RECON},   {"DROP", CMD_DROP},
    {"PICKUP", CMD_TRANSPORT}, {"PATROL", CMD_PATROL}, {"DEFEND", CMD_PATROL},
    {"BUILD", CMD_BUILDER},    {"MOVE", CMD_MOVE},     {"FIRE", CMD_FIRE},
};

void kw_primary_command(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    set_by_exact_word(p, command_words, &d->primary_command);
}

void kw_counter_unit(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    const i32 n = res_scan(p, "%*s %255s %d", p->words[0], &d->counter_unit_value);
    // The name is replaced only when one was read. A line with a name but no number keeps the
    // earlier value.
    if (n >= 1) copy_cut(d->counter_unit_name, sizeof d->counter_unit_name, p->words[0]);
}

void kw_vectors(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    f32* v = d->vectors;
    res_scan(p, "%*s %f %f %f %f", &v[0], &v[1], &v[2], &v[3]);
}

void kw_visual_range(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->visual_range); }
void kw_stealth(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->stealth_factor); }

void kw_desc(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    copy_cut(d->desc, sizeof d->desc, p->words[0]);
    // The scan stops at a blank, so descriptions are written with underscores: "Battle_Tank"
    // becomes "Battle Tank". The first character is left alone. Starting at the second is fine for
    // an empty text too, because copy_cut has filled the rest of the field with zeros.
    for (char* c = d->desc + 1; *c && c < d->desc + sizeof d->desc; ++c)
        if (*c == '_') *c = ' ';
}

void kw_shot_count(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    i32* s = d->shot_count;
    res_scan(p, "%*s %d %d %d %d %d", &s[0], &s[1], &s[2], &s[3], &s[4]);
}

void kw_armor(ResParse* p, ResBlock*, ResourceDef* d, i32) { res_scan(p, "%*s %d", &d->armor_class); }

const WordValue build_terrain_words[] = {{"BRIDGETERRAIN", 1}, {"SHORESIDETERRAIN", 2}};

void kw_build_terrain(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    set_by_exact_word(p, build_terrain_words, &d->build_terrain);
}

void kw_ordnance(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    // These defaults stand in for numbers missing at the end of the line: a line with a name and
    // three numbers gets range 0, cost 100 and slot 0. Two such short lines therefore both land in
    // slot 0 and the later one wins.
    i32 first = 0, second = 0, third = 0, range = 0, cost = 100, slot = 0;
    res_scan(p, "%*s %255s %d %d %d %d %d %d", p->words[0], &first, &second, &third, &range, &cost, &slot);
    if (slot < 0 || slot >= DEF_ORDNANCE_SLOTS) {
        res_bad_line(p, "ordnance slot outside 0..4");
        return;
    }
    // LINKTO writes to the same linked_names array, so a LINKTO line with one of the ordnance slot
    // numbers replaces this name, and the other way round.
    copy_cut(d->linked_names[slot], sizeof d->linked_names[slot], p->words[0]);
    d->slot_flags[slot] = first;
    d->slot_p2[slot] = second;
    d->slot_p3[slot] = third;
    d->slot_p4[slot] = range;
    d->slot_p5[slot] = cost;
}

void kw_link_to(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    i32 n = -1;
    res_scan(p, "%*s %255s %d", p->words[0], &n);
    if (n < 0 || n >= DEF_LINKED_NAMES) {
        res_bad_line(p, "linked resource slot outside 0..23");
        return;
    }
    copy_cut(d->linked_names[n], sizeof d->linked_names[n], p->words[0]);
    // Second pass over the same line for the two offsets, now that the slot is known to be in
    // range. Offsets missing from the line keep their earlier values.
    res_scan(p, "%*s %*s %*d %d %d", &d->link_to_x[n], &d->link_to_y[n]);
}

constexpr i32 FIRST_GROUND_CLASS = 3;  // ALLPASS leaves passable, not passable and air

void kw_all_pass(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    f32 factor = 0.0f;
    if (res_scan(p, "%*s %f", &factor) < 1) return;
    // Overwrites every ground class, so it belongs before the lines for single terrains: ALLPASS
    // 0.5 then ROAD 1.0 leaves class 3 at 1.0, while the opposite order leaves it at 0.5.
    for (i32 c = FIRST_GROUND_CLASS; c < DEF_TERRAIN_CLASSES; ++c) d->terrain_speed[c] = factor;
}

void kw_terrain(ResParse* p, ResBlock*, ResourceDef* d, i32 terrain_class) {
    res_scan(p, "%*s %f", &d->terrain_speed[terrain_class]);
}

void kw_shadow_tolerance(ResParse* p, ResBlock* b, ResourceDef*, i32) {
    f32 tolerance = 0.0f;
    if (res_scan(p, "%*s %f", &tolerance) < 1) return;
    def_set_shadow_tolerance(b->def, tolerance);
}

void kw_swimmer(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    d->swimmer_def = find_for_loading_player(p->words[0]);
}

void kw_climber(ResParse* p, ResBlock*, ResourceDef* d, i32) {
    read_name(p);
    d->climber_def = find_for_loading_player(p->words[0]);
}

// In the order of the tests. Where one keyword holds another, the longer
// comes first, so none is unreachable.
const BlockRow block_rows[] = {
    {"MODELCAMMOTEXTURE", EXACT, false, kw_cammo, 0},
    {"LINKEDRESOURCE", EXACT, false, kw_linked, 0},
    {"BUILDING_LIST", CONTAINS, true, kw_building_list, 0},
    {"FIRE_EFFECT", CONTAINS, true, kw_fire_effect, 0},
    {"MAXCHILDREN", CONTAINS, true, kw_max_children, 0},
    {"TYPE", CONTAINS, true, kw_type, 0},
    {"OBJALIAS", CONTAINS, true, kw_alias, 0},
    {"PARTICLE", CONTAINS, true, kw_particle, 0},
    {"ALTDELTA", CONTAINS, true, kw_alt_delta, 0},
    {"SPEED", CONTAINS, true, kw_speed, 0},
    {"OBJZOOM", CONTAINS, true, kw_zoom, 0},
    {"OBJECTMASK", CONTAINS, true, kw_object_mask, 0},
    {"BUILDPOS", CONTAINS, true, kw_build_pos, 0},
    {"SHIELD", CONTAINS, true, kw_shield, 0},
    {"MOVESOUND", CONTAINS, true, kw_move_sound, 0},
    {"RESPONSE", CONTAINS, true, kw_response, 0},
    {"AIR_AMMO", CONTAINS, true, kw_air_ammo, 0},
    {"FUELBURN", CONTAINS, true, kw_fuel_burn, 0},
    {"ROEFLAG", CONTAINS, true, kw_roe_flag, 0},
    {"SUPPLIES", CONTAINS, true, kw_supplies, 0},
    {"SUPPLY_STORAGE", CONTAINS, true, kw_supply_storage, 0},
    {"SUPPLYLINE", CONTAINS, true, kw_supply_line, 0},
    {"ROTATELINK", CONTAINS, true, kw_rotate_link, 0},
    {"LIGHT", CONTAINS, true, kw_light, 0},
    {"PRIMARY_COMMAND", CONTAINS, true, kw_primary_command, 0},
    {"COUNTER_UNIT", CONTAINS, true, kw_counter_unit, 0},
    {"VECTORS", CONTAINS, true, kw_vectors, 0},
    {"VISUAL_RANGE", CONTAINS, true, kw_visual_range, 0},
    {"STEALTH_FACTOR", CONTAINS, true, kw_stealth, 0},
    {"DESC", CONTAINS, true, kw_desc, 0},
    {"SHOTCOUNT", CONTAINS, true, kw_shot_count, 0},
    {"ARMOR", CONTAINS, true, kw_armor, 0},
    {"BUILD_TERRAIN", CONTAINS, true, kw_build_terrain, 0},
    {"ORDINANCE", CONTAINS, true, kw_ordnance, 0},
    {"ORDNANCE", CONTAINS, true, kw_ordnance, 0},
    {"LINKTO", CONTAINS, true, kw_link_to, 0},
    {"ALLPASS", CONTAINS, true, kw_all_pass, 0},
    {"PASSABLE", CONTAINS, true, kw_terrain, 0},
    {"NOPASS", CONTAINS, true, kw_terrain, 1},
    {"AIRPASS", CONTAINS, true, kw_terrain, 2},
    {"PAVEMENT", CONTAINS, true, kw_terrain, 3},
    {"ROAD", CONTAINS, true, kw_terrain, 3},
    {"ICEPACK", CONTAINS, true, kw_terrain, 4},
    {"ROCKS", CONTAINS, true, kw_terrain, 5},
    {"HARD_DIRT", CONTAINS, true, kw_terrain, 6},
    {"SOFT_DIRT", CONTAINS, true, kw_terrain, 7},
    {"SOFT_SAND", CONTAINS, true, kw_terrain, 8},
    {"OCEAN_BEACH", CONTAINS, true, kw_terrain, 9},
    {"OCEAN", CONTAINS, true, kw_terrain, 10},
    {"RIVER", CONTAINS, true, kw_terrain, 11},
    {"STREAM", CONTAINS, true, kw_terrain, 12},
    {"HARD_SNOW", CONTAINS, true, kw_terrain, 13},
    {"SOFT_SNOW", CONTAINS, true, kw_terrain, 14},
    {"CLIFF", CONTAINS, true, kw_terrain, 15},
    {"TOLORANCESHADOW", CONTAINS, true, kw_shadow_tolerance, 0},
    {"SWIMMEROBJECT", EXACT, true, kw_swimmer, 0},
    {"CLIMBEROBJECT", EXACT, true, kw_climber, 0},
};

i32 block_is_loaded(const ResParse* p, const char* side) {
    // Outside a network game every block loads. In one, the mission load takes only blocks that
    // name neither side, and the other loads take only blocks that name the side being loaded, 1
    // for ILA_SIDE and 0 for US_SIDE. Each block without a side is thus left to the mission load.
    if (!res_networked()) return 1;
    const bool ila = res_contains(side, "ILA_SIDE");
    const bool us = res_contains(side, "US_SIDE");
    if (p->mission_load) return !ila && !us;
    return (ila && res_loading_side == 1) || (us && res_loading_side == 0);
}

i32 block_is_skipped(const char* name) {
    return res_contains(name, "SU-152B") || res_contains(name, "M-109B") || res_contains(name, "A_BigShell2");
}

// One line of a loaded block; returns 0 at its END_RESOURCE.
i32 read_block_line(ResParse* p, ResBlock* b) {
    if (res_exact(p->word, "END_RESOURCE")) return 0;
    // The editor drops the line here, before the table, so the current camouflage slot stays at
    // the -1 the block began with.
    if (res_exact(p->word, "MODELCAMMOTEXTURE") && mission_editor_active) return 1;
    for (const BlockRow& row : block_rows) {
        // The first matching row takes the line and ends the search. OCEAN_BEACH also contains
        // OCEAN and reaches class 9 only because its row comes first.
        if (row.test == EXACT ? !res_exact(p->word, row.keyword) : !res_contains(p->word, row.keyword)) continue;
        // The line is used up here, not passed on to the graphics reader, which would otherwise be
        // given a keyword that is not its own.
        if (row.needs_def && b->def < 1) return 1;
        ResourceDef* d = b->def > 0 && b->def < RESOURCE_DEF_MAX ? &resource_def_table[b->def] : nullptr;
        row.handler(p, b, d, row.arg);
        return 1;
    }
    def_read_graphics_line(p, b);
    return 1;
}

}  // namespace

// Adds a definition that starts as a full copy of the named one's root and returns its number, or
// 0 when there is nothing to copy or the table is full. The name is read from the current line
// into the shared word buffer, so earlier contents of words[0] are lost.
i32 def_make_linked_copy(ResParse* p, const char* copy_name) {
    read_name(p);
    i32 root = def_find_by_name(p->words[0]);
    // Rows at or above the count hold what an earlier load left behind, with
    // pictures already freed: there is nothing to copy.
    if (root >= resource_def_count) {
        res_bad_line(p, "no definition to copy");
        return 0;
    }
    // A copy is always made from a root; the bound guards a damaged chain.
    for (i32 hops = 0; hops < RESOURCE_DEF_MAX; ++hops) {
        // linked_def holds the root's number plus one, so 0 means not linked. If row 40 is a copy
        // of row 12, it holds 13: copying row 40 steps to row 12, finds 0 there and stops, and the
        // new copy gets 13 as well. A link past the count or back to the same row also ends the
        // walk.
        const i32 from = resource_def_table[root].linked_def;
        if (from < 1 || from - 1 >= resource_def_count || from - 1 == root) break;
        root = from - 1;
    }
    if (resource_def_count >= RESOURCE_DEF_MAX) return 0;
    const i32 n = resource_def_count++;
    ResourceDef& copy = resource_def_table[n];
    copy = resource_def_table[root];
    copy.name[0] = '\0';
    // A name too long for the field leaves the copy nameless instead of cut, since a cut name
    // could equal that of another definition.
    if (std::strlen(copy_name) < DEF_NAME_SIZE) copy_cut(copy.name, sizeof copy.name, copy_name);
    copy.linked_def = root + 1;
    // The pictures are copied by their own call, after the row itself, and need both row numbers.
    def_graphics_copy(n, root);
    return n;
}

// Expects the block's header to be the current line and reads on through END_RESOURCE, so the
// caller continues after the block. The static block state rules out nested calls.
void def_read_resource_block(ResParse* p) {
    static ResBlock b;  // two line-sized names: kept off the stack
    b = ResBlock{};
    res_scan(p, "%*s %255s %255s", b.name, b.side);
    // Reset for each block, so a slot chosen by one block's MODELCAMMOTEXTURE line does not carry
    // over into the next.
    current_cammo_slot = -1;
    b.load = block_is_loaded(p, b.side);
    b.skip = block_is_skipped(b.name);
    while (res_next_line(p)) {
        // An unwanted block is still read to its end, or its lines would reach the caller as if
        // they stood outside a block. Its keywords have no effect, and a cut inside it is not
        // reported from here.
        if (!b.load || b.skip) {
            if (res_exact(p->word, "END_RESOURCE")) return;
            continue;
        }
        // A file cut short inside a block: its last line is a piece of one
        // (a picture name cut to "dat"), and taking it would blame that name.
        if (p->file_cut && !res_exact(p->word, "END_RESOURCE")) {
            plat_report_damaged_file(p->path, "It Ends Inside A Resource Block, In The Middle Of A Line.");
            return;
        }
        if (!read_block_line(p, &b)) return;
    }
}
