// Pass 1 of the mission language: LODGE makes an object, and the COGS, EXTRA
// and PARENT lines after it amend that object. At the end of the pass the
// mission's objects are tied together: package groups, carriers, shore-side
// launch points, unique ids, the headquarters and the skirmish opponent.
#include <cstdio>
#include <cstring>

#include "ai/air_parks.h"
#include "ai/launchers.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "map/editor_state.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/skirmish.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "render3d/lights.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "ui/package_table.h"
#include "ui/packages.h"

i32& package_group_next_id = next_group_key;

namespace {

constexpr i32 BUILD_TERRAIN_SHORESIDE = 2;
constexpr i32 PACKAGE_NONE = 2;  // what a COGS package of 0 means
constexpr i32 GROUP_NAME_MAX = 31;
constexpr i32 TERRAIN_WATER_FIRST = 10;
constexpr i32 TERRAIN_WATER_LAST = 12;
constexpr i32 TERRAIN_SLOW_LAND = 6;
constexpr f32 NAVAL_LAND_FACTOR_MAX = 0.15f;
constexpr i32 SATELLITE_HIGH_SIGHT = 2000;
constexpr i16 SATELLITE_ALTITUDE = 1000;
// A draw that keeps landing on the first headquarters position gives up
// and takes the next one; with two or more positions this is never reached
// in practice.
constexpr i32 HQ_DRAWS_MAX = 1000;
constexpr i32 DUMMY_COUNT = 4;
constexpr i32 DUMMY_X = -200;
constexpr i32 DUMMY_Y = -200;
constexpr i32 DUMMY_SPACING = 10;
constexpr i16 DUMMY_ALTITUDE = -20;

// State of one lodgement pass.
struct LodgementPass {
    i32 current;  // row the amending lines apply to; 0 none
    i32 hq_count;
    i32 hq[HQ_POSITION_MAX][2];
};
LodgementPass pass;

i32 in_mission_editor() { return mission_editor_active; }

// A reason with a value in it, reported the reader's way.
void bad_line(const ResParse* p, const char* format, const char* value) {
    char why[RES_LINE_SIZE + 64];
    std::snprintf(why, sizeof why, format, value);
    res_bad_line(p, why);
}

void copy_group_name(const char* line, char* out) {
    i32 n = 0;
    const char* quote = std::strchr(line, '"');
    if (quote)
        for (const char* c = quote + 1; *c != '"' && static_cast<u8>(*c) >= ' ' && n < GROUP_NAME_MAX; ++c) out[n++] = *c;
    out[n] = '\0';
}

void read_lodge(ResParse* p) {
    pass.current = 0;
    char name[RES_WORD_SIZE];
    i32 units = 0, x = 0, y = 0, altitude = 0, heading = 0, ai = 0, time = 0, secondary = 0;
    const i32 n = res_scan(p, "%*s %255s %d %d %d %d %d %d %d %d", name, &units, &x, &y, &altitude, &heading, &ai,
                           &time, &secondary);
    if (n < 4) {
        res_bad_line(p, "LODGE needs a resource name, units and a position");
        return;
    }
    if (!obj_position_acceptable(x, y)) {
        res_bad_line(p, "LODGE position lies far outside the map");
        return;
    }
    // Definition 0 is the placeholder, not a resource: placing it would put
    // a wrong object on the map.
    const i32 def = def_find_by_name(name);
    if (def <= 0) {
        bad_line(p, "no resource named %s", name);
        return;
    }
    const i32 row = obj_spawn(def, x, y, static_cast<i16>(heading), ai_state_handler_of(ai), static_cast<i16>(altitude), -1);
    if (row <= 0) {
        res_bad_line(p, "no free object row");
        return;
    }
    const ResourceDef& d = resource_def_table[def];
    ObjectRecord& o = object_table[row];
    PlacementRecord& place = placement_table[row];
    o.move_mode = def_move_mode_at(def, x, y);
    o.unit_count = units;
    place.lodge_units = units;
    place.lodge_time = time;
    place.initial_state = ai;
    place.target_heading = secondary;
    o.state_byte = static_cast<u8>(ai);
    o.ai_mode = ai;
    // An aircraft placed parked or taking off is one from its first step: its
    // mode is the parked state (the one a take-off starts from), so that one
    // placed aboard its pad or carrier runs its take-off from there.
    if (ai == STATE_PLANE_WAITING || ai == STATE_HELI_WAITING)
        o.mode_byte = static_cast<u8>(ai);
    else if (ai == ai_take_off_state_of(STATE_PLANE_WAITING))
        o.mode_byte = MODE_PLANE;
    else if (ai == ai_take_off_state_of(STATE_HELI_WAITING))
        o.mode_byte = MODE_HELICOPTER;
    if (d.type == DEF_TYPE_SATELLITE) {
        o.flags |= OBJF_SATELLITE;
        if (o.sight >= SATELLITE_HIGH_SIGHT) place.altitude = SATELLITE_ALTITUDE;
    }
    const i32* light = d.light;  // r, g, b, level, spare, kind
    if ((light[0] || light[1] || light[2]) && night_mission)
        o.light_slot = r3d_add_light(x, y, light[5], light[0], light[1], light[2], light[3], -1);
    // An aircraft placed aloft keeps the height it was placed at: it is the
    // goal its flight holds until a take-off or a manoeuvre sets another.
    if (place.altitude > 1) o.state_data_4 = place.altitude;
    o.dest_x = place.altitude == 0 ? x : 0;
    o.dest_y = place.altitude == 0 ? y : 0;
    // The home point is where a return to base leads, and what the landing
    // search of an aircraft takes for its own point (none aloft).
    o.home_x = o.dest_x;
    o.home_y = o.dest_y;
    copy_group_name(p->line, o.name_flag);
    pass.current = row;
}

void read_cogs(ResParse* p) {
    if (!pass.current) return;
    ObjectRecord& o = object_table[pass.current];
    i32 transport = o.carry_state, shield = o.hit_shield, command = o.primary_command, group = o.group_value;
    i32 package = o.package_data, secondary = -1, identification = o.identification;
    res_scan(p, "%*s %*d %d %d %d %d %d %d %d", &transport, &shield, &command, &group, &package, &secondary,
             &identification);
    if (package < 0 || package >= PACKAGE_MAX) {
        std::fprintf(stderr, "%s line %d: package %d outside the package table, taken as none\n", p->path,
                     p->line_number, package);
        package = PACKAGE_NONE;
    }
    o.carry_state = static_cast<u8>(transport);
    o.hit_shield = shield;
    o.primary_command = command;
    o.group_value = in_mission_editor() ? group : 0;
    o.package_data = package == 0 ? PACKAGE_NONE : package;
    if (secondary >= 0) o.secondary_process = secondary ? ai_secondary_state_of(secondary) : nullptr;
    o.identification = identification;
    if (shield > 1) o.unit_health = shield + 10;
    o.flags |= static_cast<u32>(identification);
}

void read_extra(ResParse* p) {
    if (!pass.current) return;
    const i32 row = pass.current;
    ObjectRecord& o = object_table[row];
    PlacementRecord& place = placement_table[row];
    i32 role = o.lodge_extra[0], army = o.army, id = 0, mode = 0, number = 0, link = 0;
    char particle[RES_WORD_SIZE] = "";
    res_scan(p, "%*s %d %d %d %d %d %d %255s", &role, &army, &id, &mode, &number, &link, particle);
    // The army is the side byte every table of sides is indexed by.
    if (army < SIDE_BRIDGE || army > SIDE_NEUTRAL) {
        res_bad_line(p, "army outside 0..3");
        return;
    }
    o.lodge_extra[0] = role;
    o.army = army;
    place.side = static_cast<u8>(army);
    o.id = id;
    place.object_id = id;
    o.script_mode = mode;
    o.script_number = number;
    o.lodge_extra[1] = link;
    o.particle_script = particle[0] ? fx_find_script(particle) : 0;
    o.script_flags = mode == SCRIPT_MODE_RUN_C2 ? SCRIPT_FLAG_HAS_SCRIPT : 0;
    if (mode == SCRIPT_MODE_RUN_GENC2) o.script_flags |= SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_SIDE;
    const i32 armor = resource_def_table[o.def].armor_class;
    if (armor == ARMOR_HEADQUARTERS_MARKER && pass.hq_count < HQ_POSITION_MAX) {
        pass.hq[pass.hq_count][0] = static_cast<i32>(place.x);
        pass.hq[pass.hq_count][1] = static_cast<i32>(place.y);
        ++pass.hq_count;
    }
    if (armor == ARMOR_LAUNCHER) ai_spawn_launcher_projectile(row);
}

void read_parent(ResParse* p) {
    if (!pass.current) return;
    ObjectRecord& o = object_table[pass.current];
    res_scan(p, "%*s %d %d %d %d", &o.parent_id, &o.dest_x, &o.dest_y, &o.parent_value);
    o.parent_pending = 1;
    // A builder placed at work builds where it is bound: the build goes up
    // at its aim point.
    if (placement_table[pass.current].initial_state == STATE_ENGINEER_BUILD) {
        o.aim_x = o.dest_x;
        o.aim_y = o.dest_y;
    }
}

// Boards a row onto the carrier its PARENT line named, when that carrier is
// there and has room. An object never carries itself, and id 0 names no one.
void attach_to_parent(i32 row) {
    ObjectRecord& o = object_table[row];
    o.parent_pending = 0;
    if (o.parent_id == 0) return;
    const i32 parent = obj_find_dynamic_by_id(o.parent_id) - 1;
    if (parent < 0 || parent == row) return;
    ObjectRecord& carrier = object_table[parent];
    if (carrier.passenger_count >= OBJ_PASSENGER_MAX) return;
    o.carrier = parent + 1;
    o.boarding_carrier = parent + 1;
    carrier.passengers[carrier.passenger_count++] = row;
}

// The launch point of a shore-side building lies off the corner its heading
// faces, 384 units out on each axis.
void set_shore_launch_point(i32 row) {
    static const i32 offsets[4][2] = {{-256, 256}, {256, 256}, {256, -256}, {-256, -256}};
    const i32 h = placement_table[row].heading;
    const i32 quadrant = h < 1034 ? 0 : h < 2058 ? 1 : h < 3082 ? 2 : 3;
    const i32 dx = offsets[quadrant][0], dy = offsets[quadrant][1];
    object_table[row].rally_x = static_cast<i32>(placement_table[row].x + static_cast<f32>(dx + (dx < 0 ? -128 : 128)));
    object_table[row].rally_y = static_cast<i32>(placement_table[row].y + static_cast<f32>(dy + (dy < 0 ? -128 : 128)));
}

void tie_mission_objects() {
    for (i32 row = static_object_count; row < object_count; ++row) {
        const ResourceDef* d = def_of_row(row);
        if (!d) continue;
        ObjectRecord& o = object_table[row];
        if (!in_mission_editor() && o.package_data >= PACKAGE_RESERVED && o.package_data < PACKAGE_MAX &&
            o.group_value == 0)
            hud_spawn_mission_packages(row);
        o.max_health = (d->damage_link_count + 1) * o.unit_health;
        if (o.parent_pending) attach_to_parent(row);
    }
}

// Rows whose process is END go now (the later rows move down, so the scan
// starts over); shore-side buildings get their launch points.
void settle_rows() {
    i32 row = 0;
    while (row < object_count) {
        ObjectRecord& o = object_table[row];
        if (obj_row_is_free(row) || o.def < 0) {
            ++row;
            continue;
        }
        if (o.process == obj_state_end) {
            const i32 before = object_count;
            obj_state_end(row);
            // A row that would not go must not hold the scan forever.
            if (object_count >= before) {
                o.process = nullptr;
                ++row;
                continue;
            }
            row = 0;
            continue;
        }
        const ResourceDef* d = def_of_row(row);
        if (d && d->build_terrain == BUILD_TERRAIN_SHORESIDE) set_shore_launch_point(row);
        ++row;
    }
}

// A headquarters of the named definition at a recorded position.
i32 place_headquarters(const char* name, i32 position, i32 side) {
    const i32 def = def_find_by_name(name);
    if (def <= 0) {
        std::fprintf(stderr, "%s: no resource named %s, no headquarters placed\n", current_mission_path, name);
        return 0;
    }
    const i32 row = obj_spawn(def, pass.hq[position][0], pass.hq[position][1], 0, nullptr, 0, side);
    if (row <= 0) return 0;
    placement_table[row].side = static_cast<u8>(side);
    object_table[row].draw_flag = 0;
    return row;
}

i32 draw_position() {
    return static_cast<i32>((static_cast<u32>(sim_random()) + host_tick_ms()) % static_cast<u32>(pass.hq_count));
}

// Draws two different recorded positions; 0 when there are fewer than two.
i32 draw_two_positions(i32* first, i32* second) {
    if (pass.hq_count < 2) {
        std::fprintf(stderr, "%s: %d headquarters position(s), two needed: no headquarters placed\n",
                     current_mission_path, pass.hq_count);
        return 0;
    }
    *first = draw_position();
    i32 other = draw_position();
    for (i32 draws = 1; other == *first && draws < HQ_DRAWS_MAX; ++draws) other = draw_position();
    if (other == *first) other = (*first + 1) % pass.hq_count;
    *second = other;
    return 1;
}

const char* headquarters_of(i32 ila) { return ila ? "ILA_Headquarters" : "US_Headquarters"; }

void place_all_headquarters() {
    if (net_state != NET_STATE_OFF) {
        const i32 p = net_own_colour_index();
        if (p < 0 || p >= pass.hq_count) {
            std::fprintf(stderr, "%s: no headquarters position %d, no headquarters placed\n", current_mission_path, p);
            return;
        }
        place_headquarters(headquarters_of(net_own_side_flag()), p, SIDE_OWN);
        return;
    }
    if (!skirmish_active && pass.hq_count == 0) return;
    i32 s = 0, m = 0;
    if (!draw_two_positions(&s, &m)) return;
    if (skirmish_active) {
        const i32 opponent = place_headquarters(headquarters_of(shell_get_player_slot_flag(0)), s, SIDE_OTHER);
        if (opponent) object_table[opponent].army = SIDE_OTHER;
        shell_choose_skirmish_script_folder(pass.hq[s][0], pass.hq[s][1]);
        const i32 own = place_headquarters(headquarters_of(shell_get_player_slot_flag(1)), m, SIDE_OWN);
        if (own) object_table[own].army = SIDE_OWN;
        return;
    }
    const i32 us = place_headquarters("US_Headquarters", s, SIDE_OWN);
    if (us) object_table[us].army = SIDE_OWN;
    const i32 ila = place_headquarters("ILA_Headquarters", m, SIDE_OTHER);
    if (ila) object_table[ila].army = SIDE_OTHER;
}

// A skirmish mission without scripted objects of its own gets four
// invisible ones whose shared scripts play the opponent.
void spawn_skirmish_dummies() {
    if (def_side_has_scripted_objects(SIDE_OTHER)) return;
    const i32 def = def_find_by_name("Dummy");
    if (def <= 0) {
        std::fprintf(stderr, "%s: no resource named Dummy, the opponent has no scripts\n", current_mission_path);
        return;
    }
    for (i32 k = 0; k < DUMMY_COUNT; ++k) {
        const i32 row = obj_spawn(def, DUMMY_X, DUMMY_Y - k * DUMMY_SPACING, 0, ai_state_run_command_script,
                                  DUMMY_ALTITUDE, SIDE_OTHER);
        if (row <= 0) continue;
        ObjectRecord& o = object_table[row];
        o.script_mode = SCRIPT_MODE_ON_ATTACK;
        o.script_number = k + 1;
        o.script_flags |= SCRIPT_FLAG_HAS_SCRIPT | SCRIPT_FLAG_SKIRMISH_MAIN;
    }
}

}  // namespace

void def_begin_lodgements() {
    // The pass appends its rows after the static objects.
    lodgements_placed = 0;
    pass.current = 0;
    pass.hq_count = 0;
    package_group_next_id = 1;
}

void def_read_lodgement_line(ResParse* p) {
    if (res_contains(p->word, "COGS"))
        read_cogs(p);
    else if (res_contains(p->word, "EXTRA"))
        read_extra(p);
    else if (res_contains(p->word, "PARENT"))
        read_parent(p);
    else if (res_contains(p->word, "LODGE"))
        read_lodge(p);
}

void def_finish_lodgements() {
    spawn_context.effect_flag = 0;
    lodgements_placed = 0;
    tie_mission_objects();
    settle_rows();
    lodgements_placed = 1;
    def_fix_duplicate_object_ids();
    if (!in_mission_editor()) ai_assign_all_air_parks();
    spawn_context.net_mode = SPAWN_NORMAL;
    fx_load_scripts();
    if (!in_mission_editor()) place_all_headquarters();
    if (skirmish_active && !mission_editor_active && !map_editor_active) spawn_skirmish_dummies();
    pass.current = 0;
}

void def_fix_duplicate_object_ids() {
    for (i32 i = 0; i < object_count; ++i) {
        const i32 id = object_table[i].id;
        if (id == 0) continue;
        for (i32 j = 0; j < object_count; ++j) {
            if (j == i || object_table[j].id != id) continue;
            const i32 fresh = obj_next_object_id(object_table[j].owner);
            object_table[j].id = fresh;
            placement_table[j].object_id = fresh;
        }
    }
}

i32 def_side_has_scripted_objects(i32 side) {
    for (i32 row = 0; row < object_count; ++row) {
        if (obj_row_is_free(row) || object_table[row].script_mode == 0) continue;
        const i32 s = placement_table[row].side;
        if (s == side || s == 0) return 1;
    }
    return 0;
}

u8 def_move_mode_at(i32 def, i32 x, i32 y) {
    const ResourceDef* d = def_at(def);
    if (!d) return 0;
    const i32 terrain = map_query_terrain_class(x, y);
    if (terrain < TERRAIN_WATER_FIRST || terrain > TERRAIN_WATER_LAST) return 0;
    if (d->terrain_speed[TERRAIN_WATER_FIRST] == 0.0f) return 0;
    if (d->terrain_speed[TERRAIN_SLOW_LAND] > NAVAL_LAND_FACTOR_MAX) return 0;
    if (d->type == DEF_TYPE_BRIDGE || d->type == DEF_TYPE_BUILDING) return 0;
    return MOVE_MODE_NAVAL;
}
