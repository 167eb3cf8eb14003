#include "ai/construction.h"

#include <cmath>
#include <cstdio>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/movement_internal.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "ai/terrain_probes.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/wrecks_drones.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "platform/startup.h"
#include "script/command_script.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/effects.h"
#include "sim/kind_codes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/package_table.h"
#include "ui/packages.h"

BridgeSpan bridge_span;

// Parts raised by a site and produced units before their orders: nothing to do.
i32 ai_state_do_nothing(i32) { return 1; }

namespace {

bool water_or_blocked(i32 x, i32 y) {
    const i32 c = map_terrain_class_at(x, y);
    return c == TERRAIN_NOPASS || c == TERRAIN_OCEAN || c == TERRAIN_RIVER || c == TERRAIN_STREAM;
}

// Walks from (x, y) by (sx, sy) until the ground is dry; false when the walk
// leaves the map on any side or goes 1024 units without finding the shore.
bool walk_to_shore(f32 x, f32 y, f32 sx, f32 sy, f32* ex, f32* ey) {
    const f32 w = static_cast<f32>(map_width_cells) * 320.0f, h = static_cast<f32>(map_height_cells) * 320.0f;
    const i32 steps = static_cast<i32>(BRIDGE_MAX_SPAN / BRIDGE_WALK_STEP);
    for (i32 k = 0; k <= steps; ++k) {
        if (x < 0.0f || y < 0.0f || x >= w || y >= h) return false;
        if (!water_or_blocked(static_cast<i32>(x), static_cast<i32>(y))) {
            *ex = x;
            *ey = y;
            return true;
        }
        x += sx;
        y += sy;
    }
    return false;
}

// The span in one direction through (x, y); false when either end is missing.
bool span_in(i32 x, i32 y, i32 direction, BridgeSpan* s) {
    const f64 a = direction * ANGLE_TO_RADIANS;
    const f32 sx = static_cast<f32>(BRIDGE_WALK_STEP * std::cos(a)), sy = static_cast<f32>(-BRIDGE_WALK_STEP * std::sin(a));
    const f32 fx = static_cast<f32>(x), fy = static_cast<f32>(y);
    if (!walk_to_shore(fx, fy, -sx, -sy, &s->start_x, &s->start_y)) return false;
    if (!walk_to_shore(fx, fy, sx, sy, &s->end_x, &s->end_y)) return false;
    const f32 dx = s->end_x - s->start_x, dy = s->end_y - s->start_y;
    s->length = std::sqrt(dx * dx + dy * dy);
    s->direction = direction;
    return true;
}

// The crossing search shared by both entry points.
i32 crossing(i32 x, i32 y, BridgeSpan* out) {
    TerrainQueryScope tiles(TERRAIN_QUERY_TILES_ONLY);
    ai_site_direction_image = 0;
    if (!water_or_blocked(x, y)) return 0;
    BridgeSpan best{};
    if (span_in(x, y, BRIDGE_DIRECTION_A, &best)) {
        best.variant = 0;
        best.second_direction = 0;
    } else {
        best.length = 0.0f;
    }
    BridgeSpan other{};
    if (span_in(x, y, BRIDGE_DIRECTION_B, &other) && other.length != 0.0f &&
        (best.length == 0.0f || other.length < best.length)) {
        other.variant = 4;
        other.second_direction = 1;
        best = other;
    }
    if (best.length == 0.0f || best.length >= BRIDGE_MAX_SPAN) return 0;
    ai_site_direction_image = best.second_direction;
    if (out) *out = best;
    return 1;
}

}  // namespace

i32 ai_find_water_crossing(i32 x, i32 y) {
    BridgeSpan found{};
    if (!crossing(x, y, &found)) return 0;
    const BridgeSpan keep = bridge_span;
    bridge_span = found;
    bridge_span.start_def = keep.start_def;
    bridge_span.middle_def = keep.middle_def;
    bridge_span.end_def = keep.end_def;
    bridge_span.step_x = keep.step_x;
    bridge_span.step_y = keep.step_y;
    return 1;
}

i32 ai_find_water_crossing_2(i32 x, i32 y) { return crossing(x, y, nullptr); }

i32 ai_build_bridge_span(i32 row) {
    const BridgeSpan& s = bridge_span;
    const f32 step = std::sqrt(s.step_x * s.step_x + s.step_y * s.step_y);
    // A step under one unit would lay the table full of segments (or divide by 0).
    if (s.length <= 0.0f || !(step >= BRIDGE_MIN_STEP)) return 0;
    const i32 n = static_cast<i32>(s.length / step);
    const i32 side = obj_row_in_table(row) ? placement_table[row].side : SIDE_NEUTRAL;
    f32 x = s.end_x, y = s.end_y;
    f32 x0 = x, y0 = y, x1 = x, y1 = y;
    const auto lay = [&](i32 def) {
        if (def > 0) obj_spawn(def, ai_rounded(x), ai_rounded(y), 0, nullptr, -1, side);
        x0 = std::fmin(x0, x);
        y0 = std::fmin(y0, y);
        x1 = std::fmax(x1, x);
        y1 = std::fmax(y1, y);
    };
    lay(s.start_def);
    for (i32 k = 0; k < n; ++k) {
        x -= s.step_x;
        y -= s.step_y;
        lay(s.middle_def);
    }
    x -= s.step_x;
    y -= s.step_y;
    lay(s.end_def);
    obj_grid_rebuild();
    path_rebuild_rect(ai_rounded(x0) - 256, ai_rounded(y0) - 256, ai_rounded(x1) + 256, ai_rounded(y1) + 256);
    return 1;
}

i32 ai_site_pace(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    i32 pace = 1;
    if (p.side == SIDE_OWN || p.side == SIDE_OTHER) {
        const i32 produced = side_power_produced[p.side - 1], used = side_power_used[p.side - 1];
        if (produced <= 0) pace = SITE_PACE_NO_POWER;
        else if (used <= 0) pace = 1;
        else pace = static_cast<i32>(2LL * used / produced);
    }
    if ((d && d->armor_class == ARMOR_POWER_PLANT) || (d && d->object_mask == SITE_FAST_BUILD)) pace = 1;
    if (skirmish_active && p.side == SIDE_OTHER) {
        pace /= 2;
        if (pace > SITE_PACE_SLOWEST) pace = SITE_PACE_SLOWEST;
    }
    if (pace >= SITE_PACE_STALLED) return SITE_PACE_STALLED;
    if (pace >= SITE_PACE_SLOWEST) return SITE_PACE_SLOWEST;
    return pace < 1 ? 1 : pace;
}

namespace {

i32 part_heading(i32 orientation, bool silo) {
    if (silo) return SITE_SILO_HEADING;
    switch (orientation) {
    case 1: return 1034;
    case 2: return 2058;
    case 3: return 3082;
    default: return 0;
    }
}

i32 site_orientation(const ObjectRecord& o) { return o.build_row >= 0 && o.build_row <= 3 ? o.build_row : 0; }

// Removes the finished (or abandoned) site with what is linked to it.
i32 remove_site(i32 row) {
    object_table[row].process = nullptr;
    if (net_state != NET_STATE_OFF && object_table[row].id != 0) net_send_object_removed(object_table[row].id);
    ai_kill_linked_units(row);
    return obj_kill(row);
}

// Whether part-list entry k names a definition, or (marked) a package.
bool names_something(const ResourceDef& d, i32 k) {
    const char* name = d.linked_names[k];
    if (name[0] == 0) return false;
    if (d.link_to_x[k] < SITE_MARKED_BELOW && hud_find_package_by_name(name) > 0) return true;
    return def_find_by_name(name) > 0;
}

// The first entry at or after `from` that the site raises; SITE_LAST_ENTRY + 1
// when none. A name that resolves to nothing is passed over, not given a step.
i32 next_entry(const ResourceDef& d, i32 orientation, i32 from) {
    const bool shore = d.build_terrain == BUILD_TERRAIN_SHORE;
    const i32 first = shore ? 4 * orientation + 1 : 1, last = shore ? 4 * orientation + 4 : SITE_LAST_ENTRY;
    for (i32 k = from < first ? first : from; k <= last && k <= SITE_LAST_ENTRY; ++k)
        if (names_something(d, k)) return k;
    return SITE_LAST_ENTRY + 1;
}

// What part-list entry k of a site stands for: a package (spawned as a
// group) or a definition, at the point it goes up; neither is skipped.
struct Entry {
    i32 package = 0;
    i32 def = 0;
    i32 x = 0, y = 0;
    bool off_map = false;  // a supply part put beyond the map's edge
};

// Just outside the map edge nearest the point, SITE_OFF_MAP_DISTANCE beyond
// it; at equal distances west comes before east, north before south, and the
// sides before the ends.
void beyond_nearest_edge(i32 x, i32 y, i32* ox, i32* oy) {
    const i32 w = map_width_cells * MAP_CELL_SIZE, h = map_height_cells * MAP_CELL_SIZE;
    const i32 west = x, east = w - x, north = y, south = h - y;
    *ox = x;
    *oy = y;
    const i32 across = west <= east ? west : east, along = north <= south ? north : south;
    if (across <= along) *ox = west <= east ? -SITE_OFF_MAP_DISTANCE : w + SITE_OFF_MAP_DISTANCE;
    else *oy = north <= south ? -SITE_OFF_MAP_DISTANCE : h + SITE_OFF_MAP_DISTANCE;
}

// The offsets are taken as they stand, not scaled by the zoom the renderer
// last drew at: a part's place must not hang on what was on screen, or on
// which machine looked.
Entry entry_of(i32 row, const ResourceDef& d, i32 k) {
    Entry e;
    const PlacementRecord& p = placement_table[row];
    i32 ox = d.link_to_x[k];
    const bool marked = ox < SITE_MARKED_BELOW;
    if (marked) ox += SITE_MARKED_OFFSET;
    e.x = ai_rounded(p.x + static_cast<f32>(ox));
    e.y = ai_rounded(p.y + static_cast<f32>(d.link_to_y[k]));
    if (marked) e.package = hud_find_package_by_name(d.linked_names[k]);
    if (e.package <= 0) {
        e.package = 0;
        e.def = def_find_by_name(d.linked_names[k]);
        if (e.def <= 0) e.def = 0;
    }
    if (e.def > 0 && resource_def_table[e.def].type == DEF_TYPE_SUPPLY && d.link_to_x[k] < SITE_OFF_MAP_BELOW &&
        d.link_to_y[k] < SITE_OFF_MAP_BELOW) {
        e.off_map = true;
        beyond_nearest_edge(ai_rounded(p.x), ai_rounded(p.y), &e.x, &e.y);
    }
    return e;
}

// --- The builder's crew ----------------------------------------------------------------
// A builder may carry a crew. They get out to stand at the build positions of
// every building, bridge or land base the site raises, and go back aboard
// for anything else. Out of the vehicle they stay on its passenger list,
// assigned to it, so that it knows whom to wait for.

bool crew_builds(const ResourceDef& d) {
    return d.type == DEF_TYPE_BUILDING || d.type == DEF_TYPE_BRIDGE || d.type == DEF_TYPE_LANDBASE;
}

// Row of crew member i of the builder, or -1 when that one is gone or no
// longer belongs to it.
i32 crew_member(i32 builder, i32 i) {
    const i32 m = object_table[builder].passengers[i];
    if (m == builder || !obj_live_row(m) || object_table[m].process == obj_state_end) return -1;
    const ObjectRecord& c = object_table[m];
    return c.carrier == builder + 1 || c.boarding_carrier == builder + 1 ? m : -1;
}

bool aboard(i32 builder, i32 m) { return object_table[m].carrier == builder + 1; }

// Out on the move order the walk gave, or planning its way there.
bool walking(const ObjectRecord& c) {
    return c.process == ai_state_to_base_2 || c.process == path_follow_handler;
}

void walk_at_own_pace(ObjectRecord& c) { c.speed = c.max_speed = c.base_speed; }

// Member i is ordered from the vehicle to (x, y); those further back on the
// list walk faster, so that the crew spreads out and arrives together. The
// site runs on every machine, so the order stays on this one.
void crew_walk_out(i32 builder, i32 i, i32 m, i32 x, i32 y) {
    ObjectRecord& c = object_table[m];
    c.carrier = 0;
    c.boarding_carrier = builder + 1;
    c.pad = 0;
    c.linked_row = 0;
    c.state_flags &= ~(STATEF_CIRCLE | STATEF_RECON | STATEF_HOLD);
    ai_give_order_locally(m, x, y, 0, ORDER_MOVE);
    c.speed = c.max_speed = c.base_speed * (2.0f - 1.0f / static_cast<f32>(i + 1));
}

// A member that is out walks back and docks on the vehicle where it stands.
void crew_back_aboard(i32 builder, i32 m) {
    if (aboard(builder, m)) return;
    ObjectRecord& c = object_table[m];
    walk_at_own_pace(c);
    c.boarding_carrier = builder + 1;
    c.linked_row = 0;
    c.target = -1;
    c.aim_x = c.dest_x = ai_rounded(placement_table[builder].x);
    c.aim_y = c.dest_y = ai_rounded(placement_table[builder].y);
    ai_stop(m);
    c.state_counter = 0;
    c.process = ai_state_reset_to_parent;
    obj_start_sequence(m, c.seq_state[SEQ_PLAYING]);
}

void whole_crew_back_aboard(i32 builder) {
    for (i32 i = 0; i < ai_passenger_count(builder); ++i) {
        const i32 m = crew_member(builder, i);
        if (m >= 0) crew_back_aboard(builder, m);
    }
}

// The crew at their build positions man the building that went up there.
void crew_man_part(i32 builder, i32 part, const ResourceDef& pd) {
    for (i32 i = 0; i < ai_passenger_count(builder) && i < DEF_BUILD_POSITIONS; ++i) {
        const i32 m = crew_member(builder, i);
        if (m < 0 || aboard(builder, m)) continue;
        ObjectRecord& c = object_table[m];
        PlacementRecord& cp = placement_table[m];
        walk_at_own_pace(c);
        ai_stop(m);
        c.linked_row = part;
        c.state_counter = -1;
        c.process = ai_state_do_nothing;
        cp.heading = static_cast<i16>(obj_normalise_angle(pd.build_pos[i][2]));
        cp.target_heading = cp.heading;
    }
}

// Whether entry k may go up now. The crew is sent to the build positions of
// a building first and it goes up once they stand there and the vehicle is
// idle; anything else goes up at once, the crew heading back aboard.
// Members beyond the last build position stay aboard.
bool crew_ready(i32 row, const Entry& e, i32 k) {
    ObjectRecord& o = object_table[row];
    const i32 builder = o.shooter;
    if (!obj_live_row(builder) || ai_passenger_count(builder) == 0) return true;
    if (e.package == 0 && e.def == 0) return true;
    if (e.package != 0 || !crew_builds(resource_def_table[e.def])) {
        whole_crew_back_aboard(builder);
        return true;
    }
    const ResourceDef& pd = resource_def_table[e.def];
    const i32 n = ai_passenger_count(builder);
    if (o.state_data_2 != k + 1) {
        o.state_data_2 = k + 1;
        for (i32 i = 0; i < n && i < DEF_BUILD_POSITIONS; ++i) {
            const i32 m = crew_member(builder, i);
            if (m >= 0) crew_walk_out(builder, i, m, e.x + pd.build_pos[i][0], e.y + pd.build_pos[i][1]);
        }
        return false;
    }
    if (!ai_is_idle(builder)) return false;
    for (i32 i = 0; i < n && i < DEF_BUILD_POSITIONS; ++i) {
        const i32 m = crew_member(builder, i);
        if (m >= 0 && !aboard(builder, m) && walking(object_table[m])) return false;
    }
    return true;
}

// Where units made at a part gather: off the corner a shore part's
// orientation faces, else the nearest free spot.
void set_rally_point(i32 part, const ResourceDef& pd, i32 orientation, i32 x, i32 y) {
    static constexpr i32 corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    ObjectRecord& po = object_table[part];
    if (pd.build_terrain == BUILD_TERRAIN_SHORE) {
        po.rally_x = x + corner[orientation][0] * SITE_SHORE_RALLY;
        po.rally_y = y + corner[orientation][1] * SITE_SHORE_RALLY;
    } else {
        obj_find_free_spot_near(x, y, part, &po.rally_x, &po.rally_y);
    }
}

void stand_at(ObjectRecord& po, i32 x, i32 y) {
    po.home_x = po.dest_x = x;
    po.home_y = po.dest_y = y;
}

// A unit: it waits for its orders, and the site takes a breath before the
// next part; from the eleventh entry on it is a helicopter.
void set_up_unit(i32 row, i32 part, i32 k) {
    ObjectRecord& o = object_table[row];
    ObjectRecord& po = object_table[part];
    po.process = ai_state_wait_for_orders_2;
    if (k >= SITE_HELICOPTER_ENTRY) {
        po.mode_byte = MODE_HELICOPTER;
        placement_table[part].initial_state = STATE_HELI_WAITING;
        po.process = ai_state_heli_waiting;
    }
    o.state_counter = SITE_PROGRESS_PAUSED;
    o.state_data_1 = 0;
}

// The setup a raised part gets by its kind. Parts that must still appear
// (markers, buildings, bridges) are left with fade 0 and the site waits for
// them; units are complete at once and make the site pause instead.
void set_up_part(i32 row, i32 part, const ResourceDef& pd, const Entry& e, i32 k, i32 side) {
    ObjectRecord& o = object_table[row];
    ObjectRecord& po = object_table[part];
    PlacementRecord& pp = placement_table[part];
    const i32 armor = pd.armor_class;
    if (armor == ARMOR_AIR_PARK || armor == ARMOR_PAD || armor == ARMOR_MARKER) {
        if (armor != ARMOR_MARKER) po.army = side;
        pp.altitude = -1;
        pp.side = 0;
        pp.heading = SITE_MARKER_HEADING;
        pp.target_heading = SITE_MARKER_HEADING;
        po.process = nullptr;
        po.mode_byte = 0;
        po.alias = 1;
        po.fade = 0.0f;
        pp.kind = PLACE_KIND_OBJECT;
        if (net_state != NET_STATE_OFF) net_send_object_state(part);
        o.state_data_3 = 0;
        return;
    }
    if (pd.type == DEF_TYPE_BUILDING || pd.type == DEF_TYPE_LANDBASE) {
        if (obj_live_row(o.shooter)) crew_man_part(o.shooter, part, pd);
        if (armor == ARMOR_RADAR) po.process = ai_state_wait_with_radar;
        else pp.kind = PLACE_KIND_OBJECT;
        po.alias = 1;
        stand_at(po, e.x, e.y);
        po.fade = 0.0f;
        pp.altitude = 0;
        o.state_data_3 = 0;
        return;
    }
    if (pd.type == DEF_TYPE_BRIDGE) {
        pp.kind = PLACE_KIND_OBJECT;
        po.sight = SITE_BRIDGE_SIGHT;
        stand_at(po, e.x, e.y);
        po.alias = 1;
        po.zoom = 1.0f;
        po.fade = 0.0f;
        pp.altitude = -1;
        po.process = ai_state_do_nothing;
        o.state_data_3 = 0;
        return;
    }
    // Supply and any other unit. A supply part put beyond the map's edge is
    // not a supply unit of the base.
    po.fade = 1.0f;
    po.carry_state = CARRY_AWAITING_ORDER;
    po.primary_command = pd.type == DEF_TYPE_SUPPLY && !e.off_map ? CMD_SUPPLY : CMD_NONE;
    stand_at(po, e.x, e.y);
    pp.kind = PLACE_KIND_OBJECT;
    pp.altitude = 0;
    set_up_unit(row, part, k);
}

// Raises part-list entry k of the site.
void raise_entry(i32 row, const Entry& e, i32 k) {
    ObjectRecord& o = object_table[row];
    const i32 builder = obj_live_row(o.shooter) ? o.shooter : row;
    const i32 side = placement_table[builder].side;
    o.state_data_3 = -1;  // nothing to wait for, unless a part below must appear
    if (e.package > 0) {
        hud_spawn_package(e.package, e.x, e.y, placement_table[row].side, 0);
        if (hud_spawned_leader_row > 0) o.linked_row = hud_spawned_leader_row;
        return;
    }
    if (e.def <= 0) return;  // a name that resolves to nothing is skipped
    const i32 def = e.def;
    const i32 x = e.x, y = e.y;
    const i32 orientation = site_orientation(o);
    const i32 part = obj_spawn(def, x, y, static_cast<i16>(part_heading(orientation, resource_def_table[def].armor_class == ARMOR_SILO)),
                               ai_state_do_nothing, 0, side);
    if (part <= 0 || !obj_live_row(part)) return;
    ObjectRecord& po = object_table[part];
    o.linked_row = part;
    po.build_row = orientation;
    if (o.group_key == 0) {
        o.group_key = po.id;
        if (o.alias_id != 0) ai_rekey_object_references(o.alias_id, po.id);
    } else {
        po.group_key = o.group_key;
    }
    const ResourceDef& pd = resource_def_table[def];
    const i32 armor = pd.armor_class;
    set_rally_point(part, pd, orientation, x, y);
    if (armor == ARMOR_PARK_MARKER && k > 2) {
        const i32 marker = def_find_by_name(AIR_PARK_MARKER_NAME);
        if (marker > 0) obj_spawn(marker, x, y, 0, nullptr, -1, side);
    }
    if (armor != ARMOR_AIR_PARK && armor != ARMOR_PAD) {
        po.vel_x = po.vel_y = po.vel_z = 0.0f;
        placement_table[part].side = static_cast<u8>(side);
        ai_compute_object_bounds(part, po.bounds);
    }
    set_up_part(row, part, pd, e, k, side);
    obj_start_sequence(part, po.seq_state[SEQ_PLAYING]);
}

// How often the site looks whether the part it raised last has appeared.
i32 appearance_interval(i32 row, i32 part) {
    const ResourceDef* pd = def_of_row(part);
    if (pd && pd->type == DEF_TYPE_BRIDGE) return SITE_APPEAR_EVERY_MIN;
    const i32 side = placement_table[row].side;
    if (side != SIDE_OWN && side != SIDE_OTHER) return SITE_APPEAR_EVERY_MAX;
    const i32 produced = side_power_produced[side - 1], used = side_power_used[side - 1];
    if (produced <= 0 || used <= 0) return SITE_APPEAR_EVERY_MAX;
    const i64 e = static_cast<i64>(SITE_APPEAR_POWER_FACTOR) * used / produced;
    if (e >= SITE_APPEAR_EVERY_MAX) return SITE_APPEAR_EVERY_MAX;
    return e < SITE_APPEAR_EVERY_MIN ? SITE_APPEAR_EVERY_MIN : static_cast<i32>(e);
}

// A part drawn as a sprite animation plays it through once as it appears, a
// frame each time the site looks at it, and then keeps its last frame; any
// other part has appeared at once.
bool has_appeared(i32 part) {
    const u32 g = placement_table[part].graphic;
    if ((g & GFX_MODEL) != 0 || (g & GFX_ANIM) == 0) return true;
    const i32 count = fx_advance_frame(part);
    if (count <= 0) return false;
    object_table[part].frame = count - 1;
    return true;
}

// The part is up: it rests, unless it runs a process of its own kind (a
// radar's scan, a silo's door, a supply source), and its successor takes its
// place when its definition names one.
void part_complete(i32 part) {
    ObjectRecord& po = object_table[part];
    po.fade = 1.0f;
    if (po.process == nullptr) po.process = ai_state_do_nothing;
    const ResourceDef* pd = def_of_row(part);
    if (pd && pd->anim_spawn > 0) ai_replace_with_successor(part);
}

// Between raises: true while the part raised last is still appearing. The
// site's raise-wait counter runs on and every e-th step it looks at the part.
bool part_appearing(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 part = o.linked_row;
    if (o.state_data_3 < 0 || part <= 0 || !obj_live_row(part) || object_table[part].process == obj_state_end) {
        o.state_data_3 = -1;
        return false;
    }
    if (++o.state_data_3 % appearance_interval(row, part) != 0) return true;
    if (!has_appeared(part)) return true;
    o.state_data_3 = -1;
    part_complete(part);
    return false;
}

// Every step of a site: it and its builder stand still.
void hold_still(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    o.drawn_x = ai_rounded(p.x);
    o.drawn_y = ai_rounded(p.y);
    ai_stop(row);
    if (obj_live_row(o.shooter)) ai_stop(o.shooter);
}

// Progress + 1 whenever the counter reaches a multiple of the pace.
void count_pace(i32 row, i32* counter) {
    ObjectRecord& o = object_table[row];
    ++*counter;
    const i32 pace = ai_site_pace(row);
    if (pace < SITE_PACE_STALLED && *counter % pace == 0) ++o.state_counter;
}

// The site is complete: a bridge lays its span and goes, anything else
// raises its parts from the first entry on.
i32 complete_site(i32 row, const ResourceDef& d) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    o.state_counter = SITE_PROGRESS_DONE;
    o.state_step = 0;
    o.build_state = 0;
    if (d.type == DEF_TYPE_BRIDGE) {
        if (ai_find_water_crossing(ai_rounded(p.x), ai_rounded(p.y))) {
            const i32 v = bridge_span.variant;
            bridge_span.start_def = def_find_by_name(d.linked_names[v]);
            bridge_span.middle_def = v + 1 < DEF_LINKED_NAMES ? def_find_by_name(d.linked_names[v + 1]) : 0;
            bridge_span.end_def = v + 2 < DEF_LINKED_NAMES ? def_find_by_name(d.linked_names[v + 2]) : 0;
            bridge_span.step_x = static_cast<f32>(d.link_to_x[v]);
            bridge_span.step_y = static_cast<f32>(d.link_to_y[v]);
            ai_build_bridge_span(row);
        }
        return remove_site(row);
    }
    o.state_step = next_entry(d, site_orientation(o), 0);
    o.state_data_2 = 0;
    return 1;
}

// Every part is up: the site goes, and a builder with a crew waits for them.
i32 finish_site(i32 row) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    o.state_step = 0;
    placement_table[row].kind = PLACE_KIND_LODGE_12;
    const i32 builder = o.shooter;
    if (obj_live_row(builder) && ai_passenger_count(builder) > 0) {
        object_table[builder].process = ai_state_wait_for_passengers;
        whole_crew_back_aboard(builder);
    }
    return remove_site(row);
}

}  // namespace

i32 ai_state_build_building(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (net_state != NET_STATE_OFF && p.side != SIDE_OWN) return 1;
    const ResourceDef* d = def_of_row(row);
    if (o.shooter <= 0 || !d) return remove_site(row);
    if (o.state_counter > SITE_PROGRESS_LAST && o.state_counter < SITE_PROGRESS_DONE) {
        // Complete, and pausing after a part: one more pace cycle, counted
        // apart from the entry index.
        hold_still(row);
        count_pace(row, &o.state_data_1);
        return 1;
    }
    if (o.state_counter < SITE_PROGRESS_DONE) {
        if (o.state_counter <= 0) {
            o.state_counter = 1;
            if (d->build_terrain == BUILD_TERRAIN_SHORE) {
                ai_check_build_site(ai_rounded(p.x), ai_rounded(p.y), 0, BUILD_SITE_NAVAL, o.def);
                // The computer's side faces its site the way its script's
                // build command chose, when it chose one.
                i32 side = coast_side;
                if (p.side == SIDE_OTHER && net_state == NET_STATE_OFF && script_build_orientation >= 0)
                    side = script_build_orientation;
                script_build_orientation = -1;
                // An orientation outside the four quarters counts as the first.
                o.build_row = side >= 0 && side <= 3 ? side : 0;
            } else if (d->type == DEF_TYPE_BRIDGE) {
                ai_check_build_site(ai_rounded(p.x), ai_rounded(p.y), 0, BUILD_SITE_BRIDGE, o.def);
            }
        }
        hold_still(row);
        o.linked_row = 0;
        o.state_data_3 = 0;
        count_pace(row, &o.state_step);
        // A network game started with the timing switch builds at once, for
        // trying things out together.
        if (o.state_counter > SITE_PROGRESS_LAST || (net_state != NET_STATE_OFF && timing_overlay_on))
            return complete_site(row, *d);
        o.build_state = d->object_mask;
        return 1;
    }
    // Raising: the part raised last appears first; then one entry a step,
    // unless the crew is still on its way. The site goes once the last part
    // is up.
    if (part_appearing(row)) return 1;
    if (o.state_step <= SITE_LAST_ENTRY) {
        const Entry e = entry_of(row, *d, o.state_step);
        if (!crew_ready(row, e, o.state_step)) return 1;
        raise_entry(row, e, o.state_step);
        o.state_step = next_entry(*d, site_orientation(o), o.state_step + 1);
        return 1;
    }
    return finish_site(row);
}

i32 ai_state_wait_for_passengers(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    for (i32 i = 0; i < ai_passenger_count(row); ++i) {
        const i32 m = crew_member(row, i);
        if (m >= 0 && !aboard(row, m)) return 1;
    }
    o.order_position = 0;
    o.process = ai_state_do_nothing;
    return 1;
}
