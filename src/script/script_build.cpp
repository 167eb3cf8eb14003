#include "script/script_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ai/arrival_queue.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/supply.h"
#include "ai/terrain_probes.h"
#include "ai/weapon_reach.h"
#include "map/packages.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "script/command_script.h"
#include "script/roe.h"
#include "script/script_slots.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/package_table.h"

i32 scr_start_build_gave_up = 0;
i32 scr_start_build_object_row = 0;
i32 scr_build_site_counter = 0;

namespace {

// Instruction words.
constexpr i32 BUILD_X = 1, BUILD_Y = 2, BUILD_BUILDER = 3, BUILD_NAME = 4;
constexpr i32 SEARCH_BUILDER = 1, SEARCH_RADIUS = 2, SEARCH_UNIT = 3, SEARCH_X = 4, SEARCH_Y = 5;

// The name that builds the builder's last entry again.
constexpr const char* LAST_BUILD_SEARCH = "LASTBUILDSEARCH";

// A search starts this far out, and a bridge or shore search grows this much
// a turn; so does a land search whose building has no footprint to go by.
constexpr i32 SEARCH_FIRST_RADIUS = 64;
constexpr i32 SEARCH_RADIUS_STEP = 8;
constexpr i32 SEARCH_ANGLE_STEP = 48;
// A site keeps this clear of the map edge unless its picture is wider.
constexpr i32 SITE_CLEARANCE = 64;
constexpr i32 SITE_WIDE_PICTURE = 127;
constexpr f32 SITE_TEST_SHARE = 0.95f;
// The four tries around the ring, and how far each new site turns on.
constexpr i32 SITE_TRY_ANGLES[4] = {0, 12, 24, 36};
constexpr i32 SITE_COUNTER_TURN = 512;
// The finer sampling a script's site test asks for.
constexpr i32 SCRIPT_BUILD_CHECK_STEP = 32;
// Requirement values that name the building a replacement goes onto.
constexpr i32 REPLACE_SLOT_MAX = 20;
// The ring the land search walks.
constexpr i32 RING_ANGLE_STEP = 256;
// Deliveries into a producer before the deploy rules refuse another.
constexpr i32 INSIDE_LIMIT = 6;
// The builder's search progress lives in words of its script group that
// the slot, the pc and the command lists leave alone; effects read word 0,
// and a builder is never an effect.
constexpr i32 SEARCH_ANGLE_WORD = 0;
constexpr i32 SEARCH_RADIUS_WORD = 4;

i32* instruction(i32 slot, i32 row) { return script_slot_table[slot].code + script_pc_of(object_table[row]); }

void move_on(i32 slot, i32 row) {
    i32& pc = script_pc_of(object_table[row]);
    const i32 words = scr_opcode_words(script_slot_table[slot].code[pc]);
    pc += words > 0 ? words : 1;
}

bool package_word(i32 unit) { return (unit & BUILD_PACKAGE_BIT) != 0; }

// The unit's definition, or null for a package or an index the table lacks.
const ResourceDef* unit_def(i32 unit) {
    if (unit <= 0 || package_word(unit) || unit >= resource_def_count) return nullptr;
    return def_at(unit);
}

i32 side_of(i32 row) { return placement_table[row].side; }
i32 pos_x(i32 row) { return static_cast<i32>(placement_table[row].x); }
i32 pos_y(i32 row) { return static_cast<i32>(placement_table[row].y); }

// Supply totals are mission data plus what scripts hand out: they stop at
// the ends of the range instead of wrapping.
void add_supply(i32 side, i64 amount) {
    if (side != SIDE_OWN && side != SIDE_OTHER) return;
    i32& total = side_supply_table[side - 1];
    const i64 sum = static_cast<i64>(total) + amount;
    total = static_cast<i32>(std::clamp<i64>(sum, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// The entry of the producer's list whose unit is `unit`, or -1.
i32 entry_for_unit(i32 producer, i32 unit) {
    const BuildList* list = hud_build_list_of(producer);
    if (!list) return -1;
    for (i32 e = list->first_row; e < list->first_row + list->row_count; ++e)
        if (build_row_table[e].resolved_unit == unit) return e;
    return -1;
}

// The entry a BUILD line names: its unit name as written, then with every
// '_' read as a blank; "LASTBUILDSEARCH" is the builder's last entry.
i32 entry_for_name(i32 producer, const char* name) {
    const BuildList* list = hud_build_list_of(producer);
    if (!list) return -1;
    if (std::strcmp(name, LAST_BUILD_SEARCH) == 0) return hud_current_deploy_entry(producer);
    const i32 end = list->first_row + list->row_count;
    for (i32 e = list->first_row; e < end; ++e)
        if (std::strncmp(build_row_table[e].unit, name, BUILD_NAME_SIZE) == 0) return e;
    char blanks[BUILD_NAME_SIZE];
    std::strncpy(blanks, name, BUILD_NAME_SIZE - 1);
    blanks[BUILD_NAME_SIZE - 1] = '\0';
    for (char& c : blanks)
        if (c == '_') c = ' ';
    for (i32 e = list->first_row; e < end; ++e)
        if (std::strncmp(build_row_table[e].unit, blanks, BUILD_NAME_SIZE) == 0) return e;
    return -1;
}

// Makes the entry the builder's current one, as the panel's cursor would.
void record_entry(i32 builder, i32 entry) {
    const BuildList* list = hud_build_list_of(builder);
    if (list) object_table[builder].build_slot = entry - list->first_row;
}

// The definition whose picture is the unit's footprint: its mask's when it
// names one.
const ResourceDef* footprint_def(const ResourceDef* d) {
    if (!d) return nullptr;
    const ResourceDef* mask = d->object_mask > 0 && d->object_mask < resource_def_count ? def_at(d->object_mask) : nullptr;
    return mask ? mask : d;
}

i32 footprint_half_width(const ResourceDef* d) {
    const ResourceDef* f = footprint_def(d);
    return f ? std::max(0, f->link_image[0].width / 2) : 0;
}

i32 site_clearance(const ResourceDef* d) {
    const i32 width = d ? d->link_image[0].width : 0;
    return width > SITE_WIDE_PICTURE ? width / 2 : SITE_CLEARANCE;
}

void point_on_ring(i32 cx, i32 cy, i32 radius, i32 angle, i32* x, i32* y) {
    const f64 a = angle * ANGLE_TO_RADIANS;
    *x = static_cast<i32>(cx + radius * std::cos(a));
    *y = static_cast<i32>(cy - radius * std::sin(a));
}

bool near_map_edge(i32 x, i32 y, i32 clearance) {
    const i32 w = map_width_cells * 320, h = map_height_cells * 320;
    return x < clearance || y < clearance || x > w - clearance || y > h - clearance;
}

// The site test of the builder's current entry, with the script's finer
// sampling and the neighbours that only a script's site keeps clear of.
i32 script_site_test(i32 builder, i32 x, i32 y, i32 radius, i32 terrain) {
    script_build_test_flag = 1;
    build_check_step = SCRIPT_BUILD_CHECK_STEP;
    const i32 ok = hud_can_deploy_at_slot(builder, x, y, radius, terrain);
    build_check_step = BUILD_CHECK_STEP_DEFAULT;
    script_build_test_flag = 0;
    return ok;
}

// A build onto an object: the first own object, not yet built upon, of the
// first requirement that names the building it replaces; 0 none.
i32 replace_target(i32 builder, const BuildRow& row) {
    for (const BuildPair& pair : row.pairs) {
        if (pair.value < 0 || pair.value > REPLACE_SLOT_MAX) continue;
        if (!unit_def(pair.resolved)) continue;
        const i32 side = side_of(builder);
        for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r) {
            if (!obj_live_row(r) || object_table[r].def != pair.resolved || side_of(r) != side) continue;
            // A building raised onto it passes its damage on through this word.
            if (object_table[r].group_key < 1) return r;
        }
        return 0;
    }
    return 0;
}

// The order a paid entry of a placed kind becomes.
void give_build_order(i32 builder, i32 x, i32 y, i32 target, i32 kind) {
    i32 code = ORDER_GO_BUILD;
    if (target > 0 && kind == BUILD_KIND_REPAIR) code = ORDER_PRODUCE;
    if (target > 0 && kind != BUILD_KIND_REPLACE && kind != BUILD_KIND_REPAIR) target = 0;
    ai_give_order(builder, x, y, target, code, ORDER_NOW);
    scr_keep_script_past_own_order(builder);
}

bool queued_kind(i32 kind) {
    return kind == BUILD_KIND_SPAWNED || kind == BUILD_KIND_T_SPAWNED || kind == BUILD_KIND_C_SPAWNED ||
           kind == BUILD_KIND_P_SPAWNED || kind == BUILD_KIND_W_SPAWNED;
}

void report(ScriptSlot& s, u32 clear, u32 set) { s.flags = (s.flags & ~clear) | set; }

// What an unaffordable build hands side 2 each tick it waits.
i32 waiting_bonus() {
    if (skirmish_active && skirmish_difficulty == 1) return 3;
    if (skirmish_active && skirmish_difficulty == 2) return 9;
    return 1;
}

}  // namespace

void scr_reset_build_state() {
    scr_start_build_gave_up = 0;
    scr_start_build_object_row = 0;
    scr_build_site_counter = 0;
}

void scr_run_build(i32 slot, i32 row, i32 guard) {
    if (!guard) {
        move_on(slot, row);
        return;
    }
    ScriptSlot& s = script_slot_table[slot];
    const i32* w = instruction(slot, row);
    const i32 builder = scr_resolve_object(slot, w[BUILD_BUILDER]);
    if (builder <= 0 || !obj_live_row(builder)) {
        move_on(slot, row);
        return;
    }
    i32 x = w[BUILD_X], y = w[BUILD_Y], target = 0;
    const i32 second = scr_second_row(slot);
    if (x == -1 && y != -2 && second > 0) {
        x = pos_x(second);
        y = pos_y(second);
        target = second;
    } else if (x == -1 && y == -2) {
        x = s.point_x;
        y = s.point_y;
    } else if (x == -1) {
        x = pos_x(builder);
        y = pos_y(builder);
    }

    const i32 entry = entry_for_name(builder, scr_string(w[BUILD_NAME]));
    if (entry < 0) {
        move_on(slot, row);
        return;
    }
    const BuildRow& br = build_row_table[entry];
    if (target == 0) {
        record_entry(builder, entry);
        hud_count_deployable(builder);
        if (!hud_deploy_type_allowed(entry) || !scr_can_build_here(builder, x, y) || !scr_check_deploy_allowed(builder) ||
            !scr_can_queue_build(row)) {
            report(s, SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4 | SCRIPT_SLOT_SITE_FOUND, SCRIPT_SLOT_BUILD_REFUSED);
            move_on(slot, row);
            return;
        }
    }

    const i32 cost = br.value;
    const i32 supply = ai_side_supply(builder);
    if (supply < cost) {
        // The computer opponent saves up, faster on the harder skirmish levels.
        if (side_of(builder) == SIDE_OTHER) add_supply(SIDE_OTHER, waiting_bonus());
        s.flags &= ~SCRIPT_SLOT_STREAM;
        return;
    }
    const ResourceDef* d = unit_def(br.resolved_unit);
    if (!package_word(br.resolved_unit) && d && (d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_LANDBASE))
        add_supply(SIDE_OTHER, 100 + static_cast<i64>(cost) - supply);

    ObjectRecord& b = object_table[builder];
    const i32 kept_unit = b.weapon_def, kept_cost = b.weapon_p5, kept_slot = b.build_slot;
    b.weapon_def = br.resolved_unit;
    b.weapon_p5 = cost;
    record_entry(builder, entry);  // the order takes what it builds from the current entry
    script_order_marker = slot + 1;
    report(s, SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4, SCRIPT_SLOT_BUILD_REFUSED);
    if (queued_kind(br.kind)) {
        // The queue takes the cost from the side as it accepts the delivery.
        hud_queue_deploy_entry(builder, entry);
    } else {
        script_multi_order = s.multi_order;
        give_build_order(builder, x, y, target, br.kind);
        script_multi_order = 0;
    }
    script_order_marker = 0;
    if (obj_live_row(builder)) {
        b.weapon_def = kept_unit;
        b.weapon_p5 = kept_cost;
        b.build_slot = kept_slot;
    }
    move_on(slot, row);
}

i32 scr_run_search_to_build(i32 slot, i32 row, i32 guard) {
    if (!guard) {
        move_on(slot, row);
        return 0;
    }
    ScriptSlot& s = script_slot_table[slot];
    const i32* w = instruction(slot, row);
    script_enemy_building = 1;
    s.flags &= ~SCRIPT_SLOT_STREAM;
    const i32 builder = scr_resolve_object(slot, w[SEARCH_BUILDER]);
    if (builder <= 0 || !obj_live_row(builder)) {
        script_enemy_building = 0;
        report(s, SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4, SCRIPT_SLOT_BUILD_REFUSED);
        move_on(slot, row);
        return 0;
    }
    ObjectRecord& b = object_table[builder];
    i32& angle = b.script_state[SEARCH_ANGLE_WORD];
    i32& radius = b.script_state[SEARCH_RADIUS_WORD];
    const i32 unit = w[SEARCH_UNIT];
    const ResourceDef* d = unit_def(unit);
    const i32 mode = d ? d->build_terrain : BUILD_SITE_LAND;
    const i32 half = footprint_half_width(d);

    auto stop = [&] {
        s.flags &= ~SCRIPT_SLOT_SEARCHING;
        radius = 0;
        script_enemy_building = 0;
        move_on(slot, row);
    };
    if (!(s.flags & SCRIPT_SLOT_SEARCHING)) {
        report(s, SCRIPT_SLOT_SITE_FOUND, SCRIPT_SLOT_SEARCHING);
        angle = 0;
        radius = mode == BUILD_SITE_LAND ? std::max(SEARCH_FIRST_RADIUS, half + static_cast<i32>(b.size)) : SEARCH_FIRST_RADIUS;
    } else {
        if (radius >= w[SEARCH_RADIUS]) {
            stop();
            return 0;
        }
        angle += SEARCH_ANGLE_STEP;
        if (angle >= ANGLE_FULL_TURN) {
            angle = 0;
            // A footprint of no width would never reach the limit.
            radius += mode != BUILD_SITE_LAND || half < 1 ? SEARCH_RADIUS_STEP : half;
        }
    }

    i32 cx = w[SEARCH_X], cy = w[SEARCH_Y];
    if (cx == -1) {
        cx = pos_x(builder);
        cy = pos_y(builder);
    } else if (cx == -2) {
        cx = s.patrol_points[0];
        cy = s.patrol_points[1];
        s.patrol_collecting = 0;
    }
    if (mode == BUILD_SITE_NAVAL) ai_find_free_water_near(cx, cy, &cx, &cy);

    if (!scr_start_build(builder, radius, unit, &cx, &cy, angle)) {
        report(s, SCRIPT_SLOT_BUILD_2 | SCRIPT_SLOT_BUILD_4, SCRIPT_SLOT_BUILD_REFUSED);
        if (scr_start_build_gave_up) stop();
        return 0;
    }
    report(s, SCRIPT_SLOT_SEARCHING, SCRIPT_SLOT_SITE_FOUND);
    s.point_x = cx;
    s.point_y = cy;
    radius = 0;
    script_build_orientation = mode == BUILD_SITE_NAVAL && scr_start_build_object_row == 0 ? coast_side : -1;
    const i32 chosen = scr_start_build_object_row;
    if (chosen > 0) {
        s.second_id = object_table[chosen].id;
        s.second_side = side_of(chosen);
    }
    script_enemy_building = 0;
    move_on(slot, row);
    return 1;
}

i32 scr_start_build(i32 builder, i32 radius, i32 unit, i32* x, i32* y, i32 angle_offset) {
    scr_start_build_gave_up = 0;
    scr_start_build_object_row = 0;
    if (builder <= 0 || !obj_live_row(builder)) return 0;
    const i32 entry = entry_for_unit(builder, unit);
    if (entry < 0) return 0;
    const BuildRow& br = build_row_table[entry];
    ObjectRecord& b = object_table[builder];
    record_entry(builder, entry);
    b.weapon_def = unit;
    b.weapon_p5 = br.value;
    const ResourceDef* d = unit_def(unit);
    const i32 clearance = site_clearance(d);

    hud_count_deployable(builder);
    if (!hud_deploy_type_allowed(entry)) {
        scr_start_build_gave_up = 1;
        return 0;
    }
    if (ai_side_supply(builder) < br.value) add_supply(side_of(builder), br.value / 2);

    if (br.kind == BUILD_KIND_REPLACE) {
        const i32 r = replace_target(builder, br);
        if (r <= 0) {
            scr_start_build_gave_up = 1;
            return 0;
        }
        *x = pos_x(r);
        *y = pos_y(r);
        scr_start_build_object_row = r;
        return 1;
    }

    const i32 terrain = d ? d->build_terrain : BUILD_SITE_LAND;
    const i32 turn = (scr_build_site_counter % 4) * SITE_COUNTER_TURN;
    for (i32 step : SITE_TRY_ANGLES) {
        i32 px = 0, py = 0;
        point_on_ring(*x, *y, radius, angle_offset + step + turn, &px, &py);
        if (near_map_edge(px, py, clearance) || map_terrain_class_at(px, py) == TERRAIN_NOPASS) continue;
        if (!script_site_test(builder, px, py, static_cast<i32>(SITE_TEST_SHARE * static_cast<f32>(clearance)), terrain))
            continue;
        *x = px;
        *y = py;
        ++scr_build_site_counter;
        return 1;
    }
    return 0;
}

i32 scr_find_land_on_ring(i32 row, i32 radius, i32* x, i32* y) {
    if (!obj_live_row(row)) return 0;
    const i32 size = static_cast<i32>(object_table[row].size);
    for (i32 a = RING_ANGLE_STEP; a < ANGLE_FULL_TURN; a += RING_ANGLE_STEP) {
        i32 px = 0, py = 0;
        point_on_ring(pos_x(row), pos_y(row), radius, a, &px, &py);
        const i32 cls = map_terrain_class_at(px, py);
        if (cls < 0 || cls >= TERRAIN_CLASS_COUNT || terrain_category_table[cls] != TERRAIN_CAT_LAND) continue;
        if (ai_any_other_object_within_radius(px, py, size, row)) continue;
        *x = px;
        *y = py;
        return 1;
    }
    return 0;
}

i32 scr_check_deploy_allowed(i32 builder) {
    if (!obj_live_row(builder)) return 0;
    const i32 entry = hud_current_deploy_entry(builder);
    if (entry < 0) return 0;
    const BuildRow& br = build_row_table[entry];
    char name[BUILD_NAME_SIZE];
    hud_deploy_rule_name(br, name);
    if (!roe_rule_allows(name, hud_deploy_category(br))) return 0;
    const ObjectRecord& b = object_table[builder];
    if ((br.kind == BUILD_KIND_C_SPAWNED || br.kind == BUILD_KIND_P_SPAWNED) &&
        hud_count_units_with_order(builder) + obj_passenger_count(b) > INSIDE_LIMIT)
        return 0;
    const i32 side = side_of(builder);
    for (i32 k = 0; k < BUILD_PAIRS; ++k) {
        const BuildPair& pair = br.pairs[k];
        if (pair.resolved <= 0) continue;
        if (pair.value < 0) {
            if (hud_deploy_limit_count(br, k, b.owner, side) >= -static_cast<i64>(pair.value)) return 0;
            continue;
        }
        const ResourceDef* need = unit_def(pair.resolved);
        if (!need || need->armor_class != ARMOR_AIR_PARK) continue;
        if (hud_deploy_from_slot(builder, entry, pos_x(builder), pos_y(builder), 1) != 0 && hud_free_pads(side) < 1)
            return 0;
    }
    return 1;
}

i32 scr_can_queue_build(i32 row) {
    if (!obj_live_row(row)) return 0;
    const i32 id = object_table[row].id;
    i32 n = 0;
    for (const PendingArrival& a : arrival_queue)
        if (a.def_word != 0 && a.countdown > 0 && a.producer_id == id) ++n;
    return n < DEPLOY_QUEUE_MAX ? 1 : 0;
}

i32 scr_can_build_here(i32 builder, i32 x, i32 y) {
    const i32 entry = hud_current_deploy_entry(builder);
    if (entry < 0) return 1;
    const i32 unit = build_row_table[entry].resolved_unit;
    const ResourceDef* d = unit_def(unit);
    i32 kind = d ? d->type : -1;
    if (package_word(unit)) {
        const i32 p = unit & (BUILD_PACKAGE_BIT - 1);
        kind = p < package_count && p < PACKAGE_MAX ? package_table[p].package_class : -1;
    }
    if (kind != DEF_TYPE_BRIDGE) return 1;
    const i32 radius = d ? static_cast<i32>(d->vectors[0]) : 0;
    return hud_can_deploy_at_slot(builder, x, y, radius, BUILD_SITE_BRIDGE);
}
