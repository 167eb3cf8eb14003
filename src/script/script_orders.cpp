/*
 * Carries out the script opcodes that order units about, search for objects, build patrols, and
 * set deployment points and supply. An instruction's words go from scr_run_order_command to run(),
 * which turns operands into object rows, with row 0 meaning no object, and mostly ends in give().
 * The program counter then moves on, unless the command asks to stay, as only RCNUNIT does.
 * Commands pass data to each other through the script slot: a search leaves a found id, or a
 * second id and a point, which later commands name with negative operands. Patrol points are
 * gathered in the slot too, so they must be made before a unit is added.
 */
#include "script/script_orders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_transport.h"
#include "ai/construction.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "map/fog.h"
#include "map/path_search.h"
#include "map/waypoints.h"
#include "script/command_script.h"
#include "script/roe.h"
#include "script/script_build.h"
#include "script/script_slots.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/queued_orders.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"

namespace {

// FINDARESOURCEID: no radius means anywhere.
constexpr i32 SEARCH_ANYWHERE = 4000000;
// Its candidate classes, from the name.
enum : i32 {
    FIND_PACKAGE = -1,
    FIND_NONE = 0,
    FIND_DEFINITION = 1,
    FIND_ALL = 2,
    FIND_ALL_GROUND = 3,
    FIND_ORDNANCE = 4,
    FIND_TEXT = 5,
    FIND_ALL_AIR = 6,
    FIND_ALL_SEA = 7,
};
// Its modes: 0 sets the found id from units free for orders; the others set
// the second id and the stored point, 2 also remembers the id in the ring, 3
// searches texts and 6 also takes satellites.
constexpr i32 FIND_MODE_FREE_UNIT = 0;
constexpr i32 FIND_MODE_RING = 2;
constexpr i32 FIND_MODE_TEXT = 3;
constexpr i32 FIND_MODE_SATELLITE = 6;
// Packages 0..2 are the reserved ones: a unit of another package counts only
// through its leader.
constexpr i32 FIRST_REAL_PACKAGE = 3;
constexpr i32 PACKAGE_LEADER = 1;
// A satellite over this terrain class is never found.
constexpr i32 SATELLITE_HIDDEN_TERRAIN = 3;
// Patrolling units below this altitude are busy for mode 0.
constexpr i32 PATROL_BUSY_ALTITUDE = 11;
// Ground units fly below this altitude; RCNUNIT checks their way.
constexpr i32 GROUND_ALTITUDE = 10;
// STOP_UNIT's point beside the unit.
constexpr i32 STOP_OFFSET = 5;
// RANDOM_SAD: a step of 1..8 times this, in one of eight directions.
constexpr i32 RANDOM_STEP = 500;
constexpr i32 RANDOM_DIRECTIONS = 8;
// Patrol kinds.
constexpr i32 PATROL_RING = -1;  // a point on land around an object
constexpr i32 PATROL_SCALED = 1;
constexpr i32 PATROL_ABSOLUTE = 2;
constexpr i32 PATROL_OFFSET = 3;
// Set when the ring search fails; add_unit_to_patrol then gives no order at all.
constexpr i32 PATROL_NO_POINT = 4;
// Counts stored words, not points: each point takes an x and a y.
constexpr i32 PATROL_INDEX_WRAP = SCRIPT_PATROL_POINTS * 2;
// MOVE_UNIT modes.
constexpr i32 MOVE_FROM_HERE = 2;
constexpr i32 MOVE_JUMP_TO_FREE_SPOT = 4;
// RCNUNIT targets.
constexpr i32 RECON_SECOND = -1;
constexpr i32 RECON_WAYPOINT = -3;
constexpr i32 RECON_ANYWHERE = -4;
// Waypoint kinds.
constexpr i32 WAYPOINT_LAND = 0;
constexpr i32 WAYPOINT_LAND_2 = 1;
constexpr i32 WAYPOINT_SEA = 2;
constexpr i32 WAYPOINT_ANY = -1;
constexpr i32 NO_POINT = -1;

// The index is used unchecked, so callers must pass one inside the table.
ScriptSlot& slot_of(i32 slot) { return script_slot_table[slot]; }

i32 pos_x(i32 row) { return static_cast<i32>(placement_table[row].x); }
i32 pos_y(i32 row) { return static_cast<i32>(placement_table[row].y); }

i32 map_extent_x() { return map_width_cells * MAP_CELL_SIZE; }
i32 map_extent_y() { return map_height_cells * MAP_CELL_SIZE; }

// Goes by the movement mode and not the altitude, so a plane standing on the ground still counts
// as flying.
bool flies(i32 row) {
    const u8 m = object_table[row].mode_byte;
    return m == MODE_PLANE || m == MODE_HELICOPTER;
}

bool runs(i32 row, ObjectProcess process) { return object_table[row].process == process; }

// The armour class of the object a carrier link word names; 0 none.
i32 carrier_armor(i32 link) {
    const i32 c = obj_linked_row(link);
    return c > 0 ? def_armor_of_row(c) : 0;
}

// Rows named by an operand; 0 when there is no such object.
i32 live(i32 row) { return row > 0 && obj_live_row(row) ? row : 0; }
i32 by_id(i32 id) { return live(obj_find_by_id(id)); }
// Unlike by_id, this understands the negative operands: -1 is the slot's found id and -2 the
// object in script_object_row.
i32 resolve(i32 slot, i32 operand) { return live(scr_resolve_object(slot, operand)); }
i32 second_row(i32 slot) { return live(scr_second_row(slot)); }

// A unit that takes script orders: not a projectile and not dead.
bool takes_orders(i32 row) {
    const PlacementRecord& p = placement_table[row];
    return row > 0 && p.kind != PLACE_KIND_PROJECTILE && p.side != SIDE_NEUTRAL;
}

// One script order: the slot's multi-order flag goes with it, and without
// that flag the unit first leaves every command list it is in.
void give(i32 slot, i32 row, i32 x, i32 y, i32 target, i32 code, bool leave_lists = true) {
    const i32 multi = slot_of(slot).multi_order;
    if (leave_lists && !multi) obj_remove_from_command_lists(row);
    // The global flag is raised only around ai_give_order and cleared right after, so that orders
    // given from elsewhere do not inherit this slot's setting.
    script_multi_order = multi;
    ai_give_order(row, x, y, target, code, ORDER_NOW);
    script_multi_order = 0;
    scr_keep_script_past_own_order(row);
}

// A point operand: -1 is the slot's stored point.
void point_operand(i32 slot, i32 x, i32 y, i32* out_x, i32* out_y) {
    // Only x is compared; when it is -1 the y operand is ignored.
    if (x == -1) {
        *out_x = slot_of(slot).point_x;
        *out_y = slot_of(slot).point_y;
    } else {
        *out_x = x;
        *out_y = y;
    }
}

// --- FINDARESOURCEID ------------------------------------------------------------------

struct Search {
    i32 cls = FIND_NONE;
    i32 def = 0;      // FIND_DEFINITION
    i32 package = 0;  // FIND_PACKAGE
    const char* text = "";
};

// The order of the tests decides. The fixed words win even in text mode, text mode then takes
// whatever name is left, and definitions are tried before packages. A name that matches nothing,
// or only a reserved package, leaves FIND_NONE, which ends the search early.
Search search_class(const char* name, i32 mode) {
    Search s;
    s.text = name;
    if (std::strcmp(name, "ALL") == 0) {
        s.cls = FIND_ALL;
    } else if (std::strcmp(name, "ALLGROUND") == 0) {
        s.cls = FIND_ALL_GROUND;
    } else if (std::strcmp(name, "ALLAIR") == 0) {
        s.cls = FIND_ALL_AIR;
    } else if (std::strcmp(name, "ALLSEA") == 0) {
        s.cls = FIND_ALL_SEA;
    } else if (std::strcmp(name, "ALLORDINANCE") == 0) {
        s.cls = FIND_ORDNANCE;
    } else if (mode == FIND_MODE_TEXT) {
        s.cls = FIND_TEXT;
    } else if (def_anim_set_flag_by_name(name) != 0) {
        s.cls = FIND_DEFINITION;
        s.def = def_find_by_name(name);
    } else {
        const i32 p = hud_find_package_by_name(name);
        if (p >= FIRST_REAL_PACKAGE) {
            s.cls = FIND_PACKAGE;
            s.package = p;
        }
    }
    return s;
}

// Tests the fog layer of the searching side, not that of the object's owner. A side that is
// neither of the two has no fog, so it sees every object.
bool visible_to(i32 row, i32 side) {
    const i32 x = pos_x(row), y = pos_y(row);
    if (side == SIDE_OTHER) return fog_second_layer_at(x, y) >= 1;
    if (side == SIDE_OWN) return fog_visibility_if_layered(x, y) >= 1;
    return true;
}

bool in_class(const Search& s, i32 row, const ResourceDef& d) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    switch (s.cls) {
    case FIND_DEFINITION:
        return o.def == s.def;
    case FIND_PACKAGE:
        return group_package(o) == s.package;
    case FIND_ALL:
        return p.kind == PLACE_KIND_OBJECT;
    case FIND_ALL_GROUND:
        // Ground is what remains once air and sea types are excluded, and the object must stand at
        // altitude 0.
        return p.kind == PLACE_KIND_OBJECT && p.altitude == 0 && d.type != DEF_TYPE_AIR &&
               d.type != DEF_TYPE_SEA && def_is_unit_or_land_barrier(row);
    case FIND_ALL_AIR:
        return p.kind == PLACE_KIND_OBJECT && d.type == DEF_TYPE_AIR;
    case FIND_ALL_SEA:
        return p.kind == PLACE_KIND_OBJECT && d.type == DEF_TYPE_SEA;
    case FIND_ORDNANCE:
        return p.kind == PLACE_KIND_PROJECTILE;
    case FIND_TEXT: {
        // The name field has a fixed size and may fill it without a terminator, so it is copied
        // into a buffer one byte longer before strstr reads it.
        char text[sizeof o.name_flag + 1];
        std::memcpy(text, o.name_flag, sizeof o.name_flag);
        text[sizeof o.name_flag] = '\0';
        // strstr finds an empty string in any text, so an empty search text is refused first;
        // otherwise it would match every object.
        return s.text[0] != '\0' && std::strstr(text, s.text) != nullptr;
    }
    default:
        return false;
    }
}

// The tests of a candidate that do not depend on where the search looks.
bool candidate(const Search& s, i32 row, i32 side, i32 mode, const ScriptSlot& slot) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->armor_class == ARMOR_SUPPLY_STATION) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.side != side) return false;
    const i32 self = script_object_row;
    // When script_object_row is not a valid row the viewer counts as neutral, which switches the
    // fog test off.
    if (!visible_to(row, obj_row_in_table(self) ? placement_table[self].side : SIDE_NEUTRAL)) return false;
    if (row == self || (o.flags & OBJF_GROUP_ACTIVE)) return false;
    const bool satellite = d->type == DEF_TYPE_SATELLITE;
    if (satellite && (mode != FIND_MODE_SATELLITE || o.terrain == SATELLITE_HIDDEN_TERRAIN)) return false;
    if (!in_class(s, row, *d)) return false;
    // A package is found through its leader alone, so it yields one candidate however many members
    // it has.
    if (group_package(o) >= FIRST_REAL_PACKAGE && group_role(o) != PACKAGE_LEADER) return false;
    if (!flies(row) && p.altitude >= 1) return false;
    if (runs(row, ai_state_move_from_parent)) return false;
    // Mode 0 accepts a unit with a carrier link unless that carrier is of class ARMOR_CARRIER; the
    // other modes refuse any unit with a link.
    if (mode == FIND_MODE_FREE_UNIT) {
        if (o.carry_state == CARRY_NOT_LISTED || carrier_armor(o.carrier) == ARMOR_CARRIER) return false;
        if (runs(row, ai_state_patrol_around) && p.altitude < PATROL_BUSY_ALTITUDE) return false;
        // Busy raising a building, as the deploy rules count it.
        if (runs(row, ai_state_build_building)) return false;
    } else if (o.carrier != 0) {
        return false;
    }
    // Skipping the remembered ids makes repeated searches return different objects until the ring
    // wraps and overwrites the oldest. An id of 0 marks an unused entry.
    if (mode == FIND_MODE_RING)
        for (const i32 id : slot.id_ring)
            if (id != 0 && id == o.id) return false;
    return true;
}

// The distance truncated to whole units; squared distances across a map
// overflow 32 bits, so the sum is taken wide.
i64 distance(i32 x0, i32 y0, i32 x1, i32 y1) {
    // Widening comes before the subtraction and the squares: a gap of 50000 squares to 2500000000,
    // more than an i32 holds. The root is cut, not rounded, so gaps of 3 and 5 give 5.
    const i64 dx = static_cast<i64>(x1) - x0, dy = static_cast<i64>(y1) - y0;
    return static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy)));
}

// --- Orders -------------------------------------------------------------------------

// RANDOM_SAD's target on one axis: reflected back into the map at either edge
// and held inside it (a step can be longer than a small map).
i32 reflect(i32 v, i32 extent) {
    // With an extent of 8000, -500 becomes 500 and 8300 becomes 7700.
    if (v < 0) v = -v;
    if (v > extent) v = 2 * extent - v;
    // Needed when one reflection is not enough: with an extent of 1000, -3000 turns into 3000,
    // then -1000, and is held at 0.
    if (v < 0) v = 0;
    if (v > extent) v = extent;
    return v;
}

void random_sad(i32 slot, i32 u) {
    // The length is 500 to 4000 and the direction a multiple of an eighth of a turn. Draws of 10
    // and 9 give 3 * 500 = 1500 at 45 degrees, so x grows by 1060 and y shrinks by 1060. Swapping
    // the two draws would change the result for the same random sequence.
    const i32 length = (sim_random() % RANDOM_DIRECTIONS + 1) * RANDOM_STEP;
    const i32 angle = sim_random() % RANDOM_DIRECTIONS * (ANGLE_FULL_TURN / RANDOM_DIRECTIONS);
    const f64 a = angle * ANGLE_TO_RADIANS;
    const i32 x = pos_x(u) + static_cast<i32>(std::cos(a) * length);
    const i32 y = pos_y(u) - static_cast<i32>(std::sin(a) * length);
    give(slot, u, reflect(x, map_extent_x()), reflect(y, map_extent_y()), 0, ORDER_GO_BUILD);
}

void attack(i32 slot, i32 u, i32 operand) {
    i32 t = 0;
    // -1 is the slot's second object, -2 the script's own object and -4 whoever is recorded as
    // that object's attacker; other values are looked up as ids.
    if (operand == -1) {
        t = second_row(slot);
    } else if (operand == -2) {
        t = live(script_object_row);
    } else if (operand == -4) {
        const i32 self = script_object_row;
        t = obj_row_in_table(self) ? live(object_table[self].attacker) : 0;
    } else {
        t = by_id(operand);
    }
    if (!t || !obj_point_inside_map(pos_x(t), pos_y(t))) return;
    const ObjectRecord& a = object_table[u];
    const bool ship = a.move_mode == MOVE_MODE_NAVAL;
    const bool at_ship = object_table[t].move_mode == MOVE_MODE_NAVAL;
    // A ship is sent against a target that is not a ship only if it has passengers and is not a
    // deck carrier. Attackers that are not ships have no such limit.
    const bool carries = obj_passenger_count(a) > 0 && def_armor_of_row(u) != ARMOR_DECK_CARRIER;
    if (!ship || at_ship || carries) give(slot, u, pos_x(t), pos_y(t), t, ORDER_ATTACK);
}

// RCNUNIT: the random point a -3 or -4 target asks for; false while there is
// none yet (no waypoint of the kind: the command tries again next tick).
bool recon_point(i32 u, bool anywhere, i32* x, i32* y) {
    // On a map 8000 wide the modulus is 8000 - 960 = 7040, so x falls in 480..7519.
    if (anywhere) {
        // A map of three cells or less leaves no room inside the margins:
        // the draw still needs a modulus of at least 1.
        const i32 w = std::max(1, map_extent_x() - 2 * RECON_EDGE_MARGIN);
        const i32 h = std::max(1, map_extent_y() - 2 * RECON_EDGE_MARGIN);
        *x = RECON_EDGE_MARGIN + sim_random() % w;
        *y = RECON_EDGE_MARGIN + sim_random() % h;
        return true;
    }
    const i32 type = def_type_of_row(u);
    i32 found = -1;
    if (type == DEF_TYPE_SEA) {
        found = path_random_waypoint(WAYPOINT_SEA, x, y);
    } else if (type == DEF_TYPE_AIR) {
        found = path_random_waypoint(WAYPOINT_ANY, x, y);
    } else {
        found = path_random_waypoint(WAYPOINT_LAND, x, y);
        // The second land kind is asked only when the first has no waypoint to offer.
        if (found < 0) found = path_random_waypoint(WAYPOINT_LAND_2, x, y);
    }
    return found >= 0;
}

// Returns true while the command stays on its instruction.
bool recon(i32 slot, i32* w) {
    // The counter lives in the instruction's own fourth word, so it lasts from one tick to the
    // next. Each way out that ends the command sets it back to 0, or a later pass over the same
    // instruction would start with tries already used up.
    i32& tries = w[3];
    const i32 u = resolve(slot, w[1]);
    if (!u || !takes_orders(u)) {
        tries = 0;
        return false;
    }
    if (++tries >= RECON_TRIES_LIMIT) {
        tries = 0;
        return false;
    }
    const i32 target = w[2];
    i32 t = 0, x = NO_POINT, y = NO_POINT;
    if (target == RECON_WAYPOINT || target == RECON_ANYWHERE) {
        // From try 58 a waypoint target is replaced by any point inside the margins, and the
        // straight-way test below is skipped as well. A command that has waited that long
        // therefore ends in an order instead of waiting further.
        const bool anywhere = target == RECON_ANYWHERE || tries >= RECON_TRIES_CHECKED;
        if (!recon_point(u, anywhere, &x, &y)) return true;
    } else {
        t = target == RECON_SECOND ? second_row(slot) : by_id(target);
        if (!t) {
            tries = 0;
            return false;
        }
        x = pos_x(t);
        y = pos_y(t);
    }
    const bool ground = !flies(u) && placement_table[u].altitude < GROUND_ALTITUDE;
    // The test works in tiles, hence the divisions, and a nonzero result keeps the command
    // waiting. For a random target the next tick draws a new point; for an object target it tests
    // that object's current position again.
    if (ground && tries < RECON_TRIES_CHECKED && x != NO_POINT && y != NO_POINT &&
        path_walk_straight(pos_x(u) / MAP_TILE_SIZE, pos_y(u) / MAP_TILE_SIZE, x / MAP_TILE_SIZE,
                           y / MAP_TILE_SIZE) != 0)
        return true;
    tries = 0;
    // An object target gets a recon order that carries its row; a bare point gets a plain move.
    if (t)
        give(slot, u, x, y, t, ORDER_RECON);
    else if (x != NO_POINT && y != NO_POINT)
        give(slot, u, x, y, 0, ORDER_MOVE);
    return false;
}

// --- Patrols --------------------------------------------------------------------------

void make_patrol_path(i32 slot, const i32* w) {
    ScriptSlot& s = slot_of(slot);
    // The first point after a path was handed to a unit clears the old points; further calls
    // append to the new path.
    if (!s.patrol_collecting) {
        std::memset(s.patrol_points, 0, sizeof s.patrol_points);
        s.patrol_index = 0;
        s.patrol_collecting = 1;
    }
    // The slot keeps one kind for the whole path, so the last call decides how every stored point
    // is read.
    s.patrol_kind = w[1];
    i32 x = w[2], y = w[3];
    // Here the second word names the centre object, with -1 for the slot's second one, and the
    // third is passed on as the ring's size. The point found is a map position, so the kind
    // becomes absolute before it is stored.
    if (s.patrol_kind == PATROL_RING) {
        s.patrol_kind = PATROL_ABSOLUTE;
        const i32 around = w[2] == -1 ? second_row(slot) : by_id(w[2]);
        if (!around || !scr_find_land_on_ring(around, w[3], &x, &y)) {
            s.patrol_kind = PATROL_NO_POINT;
            return;
        }
    }
    // The index counts words and moves by two: the first point fills words 0 and 1 and leaves the
    // index at 2. After the last pair it returns to 0, and further points overwrite the earliest
    // ones.
    const i32 i = s.patrol_index >= 0 && s.patrol_index < PATROL_INDEX_WRAP ? s.patrol_index : 0;
    s.patrol_points[i] = x;
    s.patrol_points[i + 1] = y;
    s.patrol_index = i + 2 >= PATROL_INDEX_WRAP ? 0 : i + 2;
}

void add_unit_to_patrol(i32 slot, i32 u) {
    ScriptSlot& s = slot_of(slot);
    // Collecting ends even when the unit turns out to be missing, so the next MAKE_PATROL_PATH
    // starts afresh. The points themselves stay, so several units can be added to the same path
    // one after another.
    s.patrol_collecting = 0;
    if (!u || !takes_orders(u) || s.patrol_kind == PATROL_NO_POINT) return;
    i32 path[PATROL_MARKER_MAX][2];
    for (i32 k = 0; k < PATROL_MARKER_MAX; ++k) {
        const i32 px = s.patrol_points[2 * k], py = s.patrol_points[2 * k + 1];
        // With the unit at x 1000, a stored 200 becomes 1200 for the offset kind, while the scaled
        // kind multiplies it by the tile size before adding. The result depends on where the unit
        // stands now, so two units given one path get different points.
        if (s.patrol_kind == PATROL_SCALED) {
            path[k][0] = pos_x(u) + px * SCRIPT_PATROL_SCALE;
            path[k][1] = pos_y(u) + py * SCRIPT_PATROL_SCALE;
        } else if (s.patrol_kind == PATROL_OFFSET) {
            path[k][0] = pos_x(u) + px;
            path[k][1] = pos_y(u) + py;
        } else {
            path[k][0] = px;
            path[k][1] = py;
        }
    }
    // A patrol order carries the interned path's number in its x argument, not a coordinate. Under
    // the multi-order flag the unit is only sent to the first point.
    if (!s.multi_order)
        give(slot, u, hud_intern_patrol_path(path), 0, 0, ORDER_PATROL);
    else
        give(slot, u, path[0][0], path[0][1], 0, ORDER_MOVE);
}

// --- Deployment and supply -------------------------------------------------------------

// MOVEDEPLOYMENT and MOVEDEPLOYSTART's point: the second object's position for
// a negative word when that object exists.
void deploy_point(i32 slot, const i32* w, i32* x, i32* y) {
    *x = w[2];
    *y = w[3];
    const i32 second = second_row(slot);
    if (w[4] < 0 && second) {
        *x = pos_x(second);
        *y = pos_y(second);
    }
}

void set_supply(i32 row, i32 amount) {
    const u8 side = placement_table[row].side;
    // The side is used as an index after subtracting 1, so sides without a supply total must be
    // turned away here.
    if (side != SIDE_OWN && side != SIDE_OTHER) return;
    i32& total = side_supply_table[side - 1];
    // The amount counts loads and is added to the total, not stored in its place. With
    // roe_supply_amount at 9, an amount of 3 adds 30 and -3 takes 30 away. The sum is taken wide
    // so that it can be clamped to the i32 range instead of overflowing.
    const i64 per_load = static_cast<i64>(roe_supply_amount) + 1;
    const i64 sum = static_cast<i64>(total) + static_cast<i64>(amount) * per_load;
    total = static_cast<i32>(std::clamp<i64>(sum, INT32_MIN, INT32_MAX));
}

// Runs one order command; true while it stays on its instruction.
bool run(i32 slot, i32* w) {
    const i32 op = w[0];
    switch (op) {
    case SOP_MOVE_UNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u) return false;
        i32 x, y;
        point_operand(slot, w[2], w[3], &x, &y);
        const i32 mode = w[4];
        const i32 second = second_row(slot);
        // Any negative mode moves the target to the second object; if there is none, the point
        // from the operands stands.
        if (mode < 0 && second) {
            x = pos_x(second);
            y = pos_y(second);
        }
        ObjectRecord& o = object_table[u];
        // Must come before mode 2 replaces the point: a supply unit that is told to stay where it
        // is still records the requested point.
        if (o.primary_command == CMD_SUPPLY) {
            o.patrol_2_x = x;
            o.patrol_2_y = y;
        }
        if (mode == MOVE_FROM_HERE) {
            x = pos_x(u);
            y = pos_y(u);
        }
        // The unit is placed at the free spot directly. Its bounds depend on the new position and
        // the grid on the moved object, so both are refreshed before the order is given. The order
        // itself still names the requested point, not the free spot.
        if (mode == MOVE_JUMP_TO_FREE_SPOT) {
            i32 fx = x, fy = y;
            obj_find_free_spot_near(x, y, u, &fx, &fy);
            placement_table[u].x = static_cast<f32>(fx);
            placement_table[u].y = static_cast<f32>(fy);
            ai_compute_object_bounds(u, o.bounds);
            obj_grid_rebuild();
        }
        give(slot, u, x, y, 0, ORDER_MOVE);
        return false;
    }
    case SOP_SAD_UNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        i32 x, y;
        const i32 second = second_row(slot);
        // The second object takes precedence for any negative x; the slot's stored point serves
        // for -1 only when there is no such object.
        if (w[2] < 0 && second) {
            x = pos_x(second);
            y = pos_y(second);
        } else {
            point_operand(slot, w[2], w[3], &x, &y);
        }
        give(slot, u, x, y, 0, ORDER_MOVE);
        return false;
    }
    case SOP_RANDOM_SAD: {
        const i32 u = resolve(slot, w[1]);
        if (u && takes_orders(u)) random_sad(slot, u);
        return false;
    }
    case SOP_STOP_UNIT: {
        const i32 u = resolve(slot, w[1]);
        // Stopping is a move to a point 5 units away on both axes. The last argument keeps the
        // unit in its command lists, which the other orders make it leave.
        if (u) give(slot, u, pos_x(u) + STOP_OFFSET, pos_y(u) + STOP_OFFSET, 0, ORDER_MOVE, false);
        return false;
    }
    case SOP_RETURN_TO_BASE: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        // Has to run before dest_x and dest_y are read for the order. Under the multi-order flag
        // it is skipped, and the destination the unit already holds is sent.
        if (!slot_of(slot).multi_order) ai_state_set_old_base(u);
        give(slot, u, object_table[u].dest_x, object_table[u].dest_y, 0, ORDER_RETURN_TO_BASE);
        return false;
    }
    case SOP_CLEAR_VECHICLE_MISSION: {
        // Only the found id is special here.
        const i32 u = w[1] == -1 ? resolve(slot, -1) : by_id(w[1]);
        if (u) obj_remove_from_command_lists(u);
        return false;
    }
    case SOP_ATKUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (u && takes_orders(u)) attack(slot, u, w[2]);
        return false;
    }
    case SOP_PCKUNIT:
    case SOP_PRTCTUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        // Both opcodes end in a protect order. Only PRTCTUNIT reads -2 as the script's own object;
        // PCKUNIT looks it up as an id.
        i32 t = 0;
        if (w[2] == -1)
            t = second_row(slot);
        else if (w[2] == -2 && op == SOP_PRTCTUNIT)
            t = live(script_object_row);
        else
            t = by_id(w[2]);
        if (t) give(slot, u, pos_x(t), pos_y(t), t, ORDER_PROTECT);
        return false;
    }
    case SOP_PTRLUNIT:
    case SOP_QTSPLYUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (u && takes_orders(u)) give(slot, u, 0, 0, 0, op == SOP_PTRLUNIT ? ORDER_PATROL : ORDER_SUPPLY);
        return false;
    }
    case SOP_DRPUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        i32 x = w[2], y = w[3];
        // A negative first word names an object instead of a point, -1 being the second object. If
        // that object is gone, no order is given.
        if (x < 0) {
            const i32 at = x == -1 ? second_row(slot) : by_id(x);
            if (!at) return false;
            x = pos_x(at);
            y = pos_y(at);
        }
        give(slot, u, x, y, 0, ORDER_GO_BUILD);
        return false;
    }
    case SOP_SPLYUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        if (w[2] >= 0) {
            give(slot, u, w[2], w[3], 0, ORDER_SUPPLY);
            return false;
        }
        // This goes through resolve, so -2 means the script's own object here.
        const i32 t = w[2] == -1 ? second_row(slot) : resolve(slot, w[2]);
        if (t) give(slot, u, pos_x(t), pos_y(t), t, ORDER_SUPPLY);
        return false;
    }
    case SOP_LOADUNIT: {
        const i32 u = resolve(slot, w[1]);
        if (!u || !takes_orders(u)) return false;
        // -1 means the second object here, not the found one that resolve would return, and -5
        // names the same object but also sets the carrier moving.
        const i32 c = w[2] == -1 || w[2] == -5 ? second_row(slot) : resolve(slot, w[2]);
        if (!c) return false;
        give(slot, u, pos_x(c), pos_y(c), c, ORDER_MOVE);
        // The carrier comes to meet the unit.
        if (w[2] == -5 && takes_orders(c)) give(slot, c, pos_x(u), pos_y(u), 0, ORDER_MOVE);
        return false;
    }
    case SOP_RCNUNIT:
        return recon(slot, w);
    case SOP_DELETE_OBJECT: {
        // -3 is the second object, since -1 already means the found one. There is no takes_orders
        // test, so the target need not be a unit that accepts orders.
        const i32 u = w[1] == -3 ? second_row(slot) : resolve(slot, w[1]);
        if (u) obj_kill(u);
        return false;
    }
    case SOP_FINDARESOURCEID:
        scr_find_resource(slot, w);
        return false;
    case SOP_MAKE_PATROL_PATH:
        make_patrol_path(slot, w);
        return false;
    case SOP_ADD_UNIT_TO_PATROL:
        add_unit_to_patrol(slot, resolve(slot, w[1]));
        return false;
    case SOP_MOVEDEPLOYMENT:
    case SOP_MOVEDEPLOYSTART: {
        const i32 u = resolve(slot, w[1]);
        if (!u) return false;
        i32 x, y;
        deploy_point(slot, w, &x, &y);
        // MOVEDEPLOYMENT also stores the fourth operand, the same word whose sign decided in
        // deploy_point which position to use.
        if (op == SOP_MOVEDEPLOYMENT) {
            object_table[u].rally_x = x;
            object_table[u].rally_y = y;
            deployment_table[u].word = w[4];
        } else {
            deployment_table[u].start_x = x;
            deployment_table[u].start_y = y;
        }
        return false;
    }
    case SOP_SET_SUPPLY: {
        const i32 u = resolve(slot, w[1]);
        if (u) set_supply(u, w[2]);
        return false;
    }
    default:
        return false;
    }
}

}  // namespace

// Keep this list in step with the cases of run(): an opcode listed here without a case there would
// be stepped over with no effect, because the default returns false.
i32 scr_is_order_opcode(i32 op) {
    switch (op) {
    case SOP_MOVE_UNIT: case SOP_SAD_UNIT: case SOP_RANDOM_SAD: case SOP_STOP_UNIT:
    case SOP_RETURN_TO_BASE: case SOP_CLEAR_VECHICLE_MISSION: case SOP_ATKUNIT: case SOP_PCKUNIT:
    case SOP_PRTCTUNIT: case SOP_PTRLUNIT: case SOP_DRPUNIT: case SOP_SPLYUNIT: case SOP_QTSPLYUNIT:
    case SOP_LOADUNIT: case SOP_RCNUNIT: case SOP_DELETE_OBJECT: case SOP_FINDARESOURCEID:
    case SOP_MAKE_PATROL_PATH: case SOP_ADD_UNIT_TO_PATROL: case SOP_MOVEDEPLOYMENT:
    case SOP_MOVEDEPLOYSTART: case SOP_SET_SUPPLY:
        return 1;
    default:
        return 0;
    }
}

void scr_run_order_command(i32 slot, i32 row, i32 guard) {
    // A reference into the object's record, so adding to it moves that object's script on.
    i32& pc = script_pc_of(object_table[row]);
    i32* w = &script_slot_table[slot].code[pc];
    const i32 words = scr_opcode_words(w[0]);
    // A false guard skips the instruction whole. RCNUNIT's counter is cleared as well, so that an
    // interrupted wait does not shorten the next one.
    if (!guard) {
        if (w[0] == SOP_RCNUNIT) w[3] = 0;
        pc += words;
        return;
    }
    if (!run(slot, w)) pc += words;
}

void scr_find_resource(i32 slot, const i32* w) {
    ScriptSlot& s = slot_of(slot);
    const i32 side = w[1], radius = w[4], mode = w[6];
    const Search search = search_class(scr_string(w[5]), mode);
    if (search.cls == FIND_NONE) {
        // Clearing the id keeps later commands from ordering about a unit left over from an
        // earlier search.
        if (mode == FIND_MODE_FREE_UNIT) s.found_id = 0;
        return;
    }
    // The centre, and with -4 the filter that the candidate is within reach
    // of the second object.
    i32 cx = w[2], cy = w[3], reach_of = 0;
    bool reach_filter = false;
    if (cx == -1) {
        // -1 centres on the stored point, -2 on the script's own object and -3 on the found one.
        // -4 turns on the reach filter, which accepts nobody when there is no second object.
        cx = s.point_x;
        cy = s.point_y;
    } else if (cx == -2 || cx == -3) {
        const i32 at = cx == -2 ? live(script_object_row) : resolve(slot, -1);
        if (at) {
            cx = pos_x(at);
            cy = pos_y(at);
        }
    } else if (cx == -4) {
        reach_filter = true;
        reach_of = second_row(slot);
    }
    // Both 0 and -1 search without a set radius, but -1 also passes over objects with a secondary
    // process.
    const i64 limit = radius == 0 || radius == -1 ? SEARCH_ANYWHERE : radius;
    // Rows below static_object_count are looked at only by a text search. Row 0 is left out in
    // either case, as it means no object.
    const i32 first = search.cls == FIND_TEXT ? 1 : static_object_count;
    i32 best = 0;
    i64 best_distance = limit;
    for (i32 r = std::max(first, 1); r < obj_used_rows(); ++r) {
        if (!obj_live_row(r) || !candidate(search, r, side, mode, s)) continue;
        if (radius == -1 && object_table[r].secondary_process) continue;
        if (reach_filter && (!reach_of || ai_weapon_range_if_in_range(r, reach_of) == 0)) continue;
        const i64 d = distance(cx, cy, pos_x(r), pos_y(r));
        // Strictly nearer wins, so on a tie the lower row stays, and the radius itself is outside:
        // with 500, a distance of 499 is accepted and 500 is not.
        if (d >= best_distance) continue;
        if (mode == FIND_MODE_FREE_UNIT) {
            if (obj_is_commanded(r) || ai_is_boarding(r) || obj_has_queued_order(r)) continue;
        } else if (!obj_point_inside_map(pos_x(r), pos_y(r))) {
            continue;
        }
        best = r;
        best_distance = d;
    }
    if (mode == FIND_MODE_FREE_UNIT) {
        s.found_id = best ? object_table[best].id : 0;
        s.found_side = best ? placement_table[best].side : 0;
        return;
    }
    // Unlike mode 0, a failed search here leaves the earlier second id and stored point in place,
    // so later commands still refer to them.
    if (!best) return;
    s.second_id = object_table[best].id;
    s.second_side = placement_table[best].side;
    s.point_x = pos_x(best);
    s.point_y = pos_y(best);
    if (mode == FIND_MODE_RING) {
        // An index outside the ring falls back to 0, and the step after the last entry wraps to 0.
        const i32 i = s.id_ring_index >= 0 && s.id_ring_index < SCRIPT_ID_RING ? s.id_ring_index : 0;
        s.id_ring[i] = s.second_id;
        s.id_ring_index = (i + 1) % SCRIPT_ID_RING;
    }
}
