/*
 * Decides when a unit dodges, flees or drops a decoy, and runs those movements as process
 * handlers. ai_try_air_manoeuvre is the gate: it tries fleeing, then the player's keys, then a
 * random choice for computer planes. Starting a dive, loop or flight stores the current process in
 * saved_process and installs a handler, which sets attitude and velocity step by step and finally
 * returns to the saved process or the order list. Aircraft too close at one altitude enter the
 * veer handlers the same way. state_counter carries the progress, and its starting value triggers
 * a handler's set-up, so whoever installs a manoeuvre has to set it.
 */
#include "ai/manoeuvres.h"

#include <cmath>

#include "ai/arrivals.h"
#include "ai/auto_engage.h"
#include "ai/carrier_links.h"
#include "ai/launchers.h"
#include "ai/object_bounds.h"
#include "ai/process_tests.h"
#include "ai/supply.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "host/keys.h"
#include "map/terrain_classes.h"
#include "map/terrain_query.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "render3d/lights.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/projectiles.h"
#include "sim/queued_orders.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/unit_voice.h"
#include "sim/weapons.h"
#include "ui/formations.h"
#include "ui/packages.h"

namespace {

constexpr u32 KEY_DIVE = VK_F2;
constexpr u32 KEY_LOOP = VK_F3;
constexpr u32 KEY_DECOY = VK_F4;
constexpr i32 MAP_WIDENING = 20;
constexpr i32 ALTITUDE_STEP = 64;  // goal altitude per flight level
// The dive and the loop.
constexpr i32 CLIMB_START = 300;
// These are counts, not steps: the dive and the loop run two counts per step, so the climb takes
// 32 steps.
constexpr i32 CLIMB_COUNTS = 64;
constexpr i32 DIVE_COUNTS = 128;
constexpr i32 DIVE_DROP = 12;
// In 4096ths of a turn: 64 counts give -2048, upside down, and 128 counts give a full turn.
constexpr i32 ROLL_PER_COUNT = -32;
constexpr i32 CRASH_ALTITUDE = 10;
constexpr i32 CRASH_BLAST_RADIUS = 64;
constexpr i32 CRASH_BLAST_DAMAGE = 20;
constexpr i32 SPLASH_ALTITUDE = -2;
constexpr i32 LOOP_PITCH_STEP = 32;
// One pitch step short of half a turn: 63 steps of 32 make 2016.
constexpr i32 LOOP_TOP_PITCH = 2016;
constexpr i32 LOOP_DONE = 512;
// The roll.
constexpr i32 ROLL_CLIMB_TO = 50;
constexpr i32 ROLL_CLIMB_STEP = 10;
constexpr i32 ROLL_PITCH_STEP = 128;
constexpr i32 ROLL_LAST_COUNT = 127;
constexpr i32 ROLL_CLOSEST_SHOT = 64;
// The veers.
constexpr i32 VEER_LEFT_COUNTS = 64;
constexpr i32 VEER_RIGHT_COUNTS = 128;
// A separation veer starts its count here, so it turns for 16 steps to the left (49 to 64) or 80
// to the right (49 to 128).
constexpr i32 VEER_RESTART = 48;
constexpr f32 VEER_SPEED = 1.2f;
// About 60 degrees, in 4096ths of a turn.
constexpr i32 VEER_TURN = 682;
// Separation.
constexpr i32 SEPARATION = 48;
constexpr i32 SEPARATION_ALTITUDE = 10;
// Fleeing.
constexpr i32 FLEE_BADLY_HURT = 40;
constexpr i32 FLEE_HURT_LOW = 11;
constexpr i32 FLEE_HURT_HIGH = 89;
constexpr i32 RUN_GIVE_UP = 1600;
constexpr i32 MOVE_AWAY_REACH = 1280;
constexpr i32 PROBE_AHEAD = 32;
constexpr i32 PROBE_EDGE = 128;
// About 125 degrees: a blocked unit turns well back toward its pursuer's side rather than slightly
// aside.
constexpr i32 SIDESTEP = 1424;
// Computer planes.
constexpr i32 HURT_BADLY = 10;
constexpr i32 DIVE_ABOVE = 94;
constexpr i32 LOOP_ABOVE = 90;
constexpr i32 DECOY_ABOVE = 85;
constexpr i32 DIVE_MIN_LEVEL = 6;
// The decoy.
constexpr f32 DECOY_SPEED = 10.0f;
constexpr f32 DECOY_SINK = -2.0f;
constexpr i32 DECOY_LIFE = 47;
constexpr i32 DECOY_LIGHT_KIND = 2;
constexpr i32 DECOY_LIGHT_LEVEL = 64;
constexpr f32 DECOY_PUFF_SINK = -4.0f;

// Row 0 stands for no object, so a cleared target fails this test.
bool live(i32 row) { return row > 0 && obj_live_row(row); }

// Rows that hold nothing count as dead too, so callers need no separate test for a missing target.
bool dead(i32 row) { return !live(row) || object_table[row].process == obj_state_end; }

bool is_aircraft(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }

bool runs(const ObjectRecord& o, i32 state) { return o.process == ai_state_handler_of(state); }

// The state flags that keep a unit out of every manoeuvre.
constexpr u32 NO_MANOEUVRE_FLAGS = STATEF_RECON | STATEF_COUPLED;

// A manoeuvre or flight takes over: the process to come back to is kept,
// unless the unit is steering round an obstacle, whose own saved process
// then stays.
void take_over(ObjectRecord& o, ObjectProcess how) {
    if (o.process != ai_state_handler_of(STATE_AVOID_OBSTACLE)) o.saved_process = o.process;
    o.process = how;
}

// The end of a manoeuvre: the saved process again, or the order list.
void resume(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.saved_process) o.process = o.saved_process;
    else wpn_next_order_from_list(row);
}

// The end of a flight from something: the saved process, or the next order.
void resume_or_run_next(i32 row) {
    ObjectRecord& o = object_table[row];
    if (o.saved_process) o.process = o.saved_process;
    else wpn_run_next_order(row);
}

void fly_along(i32 row, i32 heading, f32 speed) {
    f32 dx = 0.0f, dy = 0.0f;
    wpn_direction(heading, &dx, &dy);
    object_table[row].vel_x = speed * dx;
    object_table[row].vel_y = speed * dy;
}

// A negative factor moves the plane backwards along its heading. The climb, dive and loop use this
// to trace an arc while the heading stays fixed.
void fly_ahead(i32 row, f32 factor) {
    fly_along(row, placement_table[row].heading, factor * object_table[row].speed);
}

i32 rounded_distance(i32 a, i32 b) {
    const f32 dx = placement_table[b].x - placement_table[a].x;
    const f32 dy = placement_table[b].y - placement_table[a].y;
    const f64 d = std::sqrt(static_cast<f64>(dx) * dx + static_cast<f64>(dy) * dy) + 0.5;
    // The added half rounds to the nearest unit, so 47.6 counts as 48. The limit keeps the cast
    // within i32 for very distant points.
    return d > 2147483647.0 ? 2147483647 : static_cast<i32>(d);
}

bool keys_down() { return keys_polled_held[KEY_DIVE] || keys_polled_held[KEY_LOOP] || keys_polled_held[KEY_DECOY]; }

bool attacker_answerable(i32 attacker) { return live(attacker) && !def_is_kind37_on_water(attacker); }

// Flight levels come from the definition (at most 7); a word from a save is
// held to what a definition can give.
i32 goal_altitude_of(const ObjectRecord& o) {
    const i32 level = o.alt_delta < 0 ? 0 : (o.alt_delta > 7 ? 7 : o.alt_delta);
    // Level 6 gives 384, and the highest level, 7, gives 448.
    return level * ALTITUDE_STEP;
}

void play_evade(i32 row) { snd_play_unit_voice(row, VOICE_EVADE); }

// Clears the two fields flee_test and computer_plane look for, so the attack just answered does
// not set off another reaction.
void forget_attacker(ObjectRecord& o) {
    o.engage_timer = 0;
    o.fire_target = 0;
}

// Flee: run from the attacker (or keep running from the pursuer).
i32 start_run(i32 row, i32 attacker) {
    ObjectRecord& o = object_table[row];
    // A unit already fleeing keeps its saved_process and its pursuer. Saving again would store the
    // flight itself as the behaviour to return to.
    if (o.process == ai_state_run_away || o.process == ai_state_move_away) {
        o.process = ai_state_run_away;
        return 1;
    }
    play_evade(row);
    take_over(o, ai_state_run_away);
    o.target_2 = attacker;
    return 1;
}

void start_dive_or_loop(i32 row, ObjectProcess how) {
    ObjectRecord& o = object_table[row];
    o.engage_data += REACTION_COOLDOWN;
    take_over(o, how);
    // Zero makes the handler set its goal altitude and climb rate on its first count.
    o.state_counter = 0;
    play_evade(row);
    forget_attacker(o);
}

// Only the player's own units are reported, and only in a network game.
bool announces(i32 row) { return net_state != NET_STATE_OFF && placement_table[row].side == SIDE_OWN; }

// Returns 1 when the unit runs, 0 when it is to do nothing at all, and -1 when the caller may try
// other manoeuvres. Only units on the ground that can move are considered. Below 40 percent health
// a unit runs even from an attacker it can reach; from 11 to 89 it runs only from one out of its
// reach. At 60 percent with the attacker in range, it stays and the answer is 0.
i32 flee_test(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude > 0 || dead(row) || o.max_speed <= 0.0f || def_is_fixed_land_object(row)) return -1;
    const i32 health = ai_health_percent(row);
    const i32 attacker = o.fire_target;
    if (health < FLEE_BADLY_HURT && o.engage_timer > 0 && attacker > 0 && attacker_answerable(attacker) &&
        !dead(attacker))
        return start_run(row, attacker);
    if (health >= FLEE_HURT_LOW && health <= FLEE_HURT_HIGH && o.engage_timer >= 1 && attacker >= 1 &&
        !is_aircraft(o) && (!live(attacker) || !def_is_kind37_on_water(attacker))) {
        if (dead(attacker) || ai_weapon_range_if_in_range(row, attacker) > 0) return 0;
        return start_run(row, attacker);
    }
    return -1;
}

// Returns -1 when no key applies, so the caller goes on to the computer's choice, and 1 when a key
// was dealt with. Only a selected plane in the air, of a type that allows aerobatics, listens to
// the keys.
i32 player_keys(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (view_keys != 0 || o.selection <= 0) return -1;
    if (p.altitude <= 1 || o.mode_byte != MODE_PLANE || def_armor_of_row(row) == ARMOR_NO_AEROBATICS) return -1;
    if (keys_polled_held[KEY_DIVE] || keys_polled_held[KEY_LOOP]) {
        // With both keys held the dive wins.
        const bool dive = keys_polled_held[KEY_DIVE] != 0;
        start_dive_or_loop(row, dive ? ai_state_looping : ai_state_loop_and_follow);
        if (announces(row)) net_queue_object_event(row, 0, dive ? REACTION_DIVE : REACTION_LOOP);
        return 1;
    }
    if (!keys_polled_held[KEY_DECOY]) return -1;
    // Too little supply still counts as dealt with, so the held key does not fall through to a
    // random manoeuvre.
    if (ai_side_supply(row) <= DECOY_COST) return 1;
    ai_spend_supply(row, DECOY_COST);
    o.engage_data += REACTION_COOLDOWN;
    ai_launch_decoy(row);
    forget_attacker(o);
    if (announces(row)) net_queue_object_event(row, 0, REACTION_DECOY);
    return 1;
}

// Draws 0 to 99 for a plane that is under attack: 95 to 99 dives, 91 to 94 loops, 86 to 90 drops a
// decoy. Below 10 percent health the draw gains 10, so a dive starts from 85. A dive or loop that
// fails its other conditions falls through to the next choice, so a draw of 97 with the attacker
// out of reach ends as a decoy.
i32 computer_plane(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude <= 1 || o.mode_byte != MODE_PLANE || o.engage_timer == 0 || o.fire_target <= 0) return 0;
    // Charged before the draw, so a draw that picks nothing also holds off the next attempt while
    // engage_data is above 0.
    o.engage_data += REACTION_COOLDOWN;
    i32 r = sim_random() % 100;
    if (ai_health_percent(row) < HURT_BADLY) r += 10;
    const bool aerobatic = def_armor_of_row(row) != ARMOR_NO_AEROBATICS;
    const auto in_reach = [&] { return live(o.fire_target) && ai_weapon_range_if_in_range(row, o.fire_target) > 0; };
    // The height tests leave room for the dive, which ends 246 lower than it began: from 384, the
    // goal of level 6, it comes out at 138.
    if (r > DIVE_ABOVE && aerobatic && o.alt_delta >= DIVE_MIN_LEVEL && p.altitude >= o.state_data_4 && in_reach()) {
        start_dive_or_loop(row, ai_state_looping);
    } else if (r > LOOP_ABOVE && aerobatic && in_reach()) {
        start_dive_or_loop(row, ai_state_loop_and_follow);
    } else if (r > DECOY_ABOVE && aerobatic) {
        ai_launch_decoy(row);
        play_evade(row);
        forget_attacker(o);
    } else {
        return 0;
    }
    return 1;
}

// One sub-step of the climb that opens the dive and the loop.
void climb(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    p.roll = static_cast<i16>(ROLL_PER_COUNT * o.state_counter);
    // state_step falls from 300 to 237 over the 64 counts, so the rise per count shrinks from 9 to
    // 7 and adds up to 506.
    p.altitude = static_cast<i16>(p.altitude + o.state_step / 32);
    --o.state_step;
    const f32 c = static_cast<f32>(o.state_counter);
    // Forward speed fades from almost full at count 1 to 0 at count 32, then grows backwards to
    // full at count 64, as over the top of a half loop.
    fly_ahead(row, o.state_counter <= 31 ? (32.0f - c) / 32.0f : -(c - 32.0f) / 32.0f);
    // The dive that follows builds its sink rate up from 0.
    if (o.state_counter == CLIMB_COUNTS) o.state_step = 0;
}

// The counter is left at 1, not 0, so the resumed process does not see the value that marks a
// fresh start. Velocity is set forward again because the manoeuvre may have left it reversed.
void finish_manoeuvre(i32 row) {
    ObjectRecord& o = object_table[row];
    resume(row);
    o.state_counter = 1;
    o.state_step = 0;
    fly_ahead(row, 1.0f);
}

// Ends a plane that hit the ground: effects first, then the blast and the tiles, then its groups
// and links, and the row itself last, since the earlier steps still read it.
i32 crash(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    p.altitude = 0;
    const i32 x = static_cast<i32>(p.x), y = static_cast<i32>(p.y);
    const i32 frag = wpn_spawn_named_effect("Frag2", x, y, p.heading, fx_state_anim_once_half, 0, SIDE_NEUTRAL);
    if (frag > 0) wpn_hold_still(frag);
    const i32 cls = map_terrain_class_at(x, y);
    if (cls == TERRAIN_OCEAN || cls == TERRAIN_RIVER) {
        const i32 s =
            wpn_spawn_named_effect("MediumSplash", x, y, 0, fx_state_anim_once, SPLASH_ALTITUDE, SIDE_NEUTRAL);
        if (s > 0) placement_table[s].kind = PLACE_KIND_SMOKE;
        snd_play_at(SFX_SPLASH, x, y);
    } else {
        ai_spawn_impact_effect(row);
    }
    // The row turns neutral before the blast, so whatever reads its side from here on no longer
    // finds the owner.
    p.side = SIDE_NEUTRAL;
    wpn_blast_around_object(row, CRASH_BLAST_RADIUS, CRASH_BLAST_DAMAGE);
    map_destroy_tiles_at(x, y);
    ai_unit_class_count(o.def, o.army);
    obj_drop_queued_orders_of(row);
    hud_leave_group(row);
    // For a unit bound for a carrier but not yet aboard. This has to come before the next line
    // clears the link that names the carrier.
    if (o.boarding_carrier != 0 && o.carrier == 0) ai_leave_carrier(row);
    o.carrier = o.boarding_carrier = 0;
    o.group_links[0] = o.group_links[1] = 0;
    wpn_state_death(row);
    return obj_kill(row);
}

// Shared by both veers: sign 1 adds to the heading (left), -1 takes from it (right). A counter of
// 0 or less marks a fresh start and applies the turn held in state_step once; 0 runs the full
// count, while a negative value starts at 48.
i32 veer(i32 row, i32 sign, i32 counts) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (o.state_counter <= 0) {
        p.target_heading = obj_normalise_angle(p.target_heading + sign * o.state_step);
        obj_heading_error(row);
        o.state_step = 0;
        if (o.state_counter < 0) o.state_counter = VEER_RESTART;
    }
    ++o.state_counter;
    if (o.state_counter <= counts) {
        obj_turn_step(row);
        fly_ahead(row, VEER_SPEED);
        // A manoeuvre begun from here would save the veer as the process to return to. Putting the
        // old value back makes it return to what ran before the veer.
        const ObjectProcess saved = o.saved_process;
        ai_try_air_manoeuvre(row);
        o.saved_process = saved;
        return 1;
    }
    resume(row);
    o.state_counter = 1;
    o.state_step = 0;
    // Drops whatever is left of the turn, so the plane flies on along the heading it has reached.
    p.target_heading = p.heading;
    p.roll = p.pitch = 0;
    fly_ahead(row, 1.0f);
    return 1;
}

// Flying or driving away from a point: the target heading points away, on
// the ground round terrain the unit cannot cross (tried to either side,
// then straight back), then one turn step at a speed that drops while a
// ground unit turns.
void flee_from(i32 row, f32 from_x, f32 from_y, bool class_on_line) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    obj_turn_toward_vector(row, p.x - from_x, p.y - from_y);
    if (p.altitude < 2) {
        const ResourceDef* d = def_of_row(row);
        // Tests the point size + 32 ahead on a heading. It is bad when the definition gives no
        // speed on that terrain, when the class or the definition is unknown, or when the map test
        // with its margin of -128 rejects the point.
        const auto bad = [&](i32 heading) {
            f32 dx = 0.0f, dy = 0.0f;
            wpn_direction(heading, &dx, &dy);
            const f32 reach = o.size + PROBE_AHEAD;
            const i32 x = static_cast<i32>(p.x + reach * dx), y = static_cast<i32>(p.y + reach * dy);
            const i32 cls = class_on_line ? map_first_class_change_on_line(static_cast<i32>(p.x),
                                                                            static_cast<i32>(p.y), x, y)
                                          : map_terrain_class_at(x, y);
            const f32 factor = d && cls >= 0 && cls < DEF_TERRAIN_CLASSES ? d->terrain_speed[cls] : 0.0f;
            return factor <= 0.0f || obj_point_outside_map(x, y, -PROBE_EDGE) != 0;
        };
        // With a blocked heading of 0 the tries are 1424, then 2672 (-1424 wrapped), then 2048.
        // The last is taken untested.
        const i32 ahead = p.target_heading;
        if (bad(ahead)) {
            if (!bad(ahead + SIDESTEP)) p.target_heading = obj_normalise_angle(ahead + SIDESTEP);
            else if (!bad(ahead - SIDESTEP)) p.target_heading = obj_normalise_angle(ahead - SIDESTEP);
            else p.target_heading = obj_normalise_angle(ahead + ANGLE_HALF_TURN);
        }
    }
    obj_turn_step(row);
    o.state_flags &= ~STATEF_HOLD;
    // A ground unit moves at a third of its speed until it faces the target heading, which keeps
    // its turn tight.
    const bool turning_on_ground = p.heading != p.target_heading && p.altitude < 1;
    fly_ahead(row, turning_on_ground ? 1.0f / 3.0f : 1.0f);
}

// The separation's choice for another aircraft: 1 veer right, 2 veer left, 0
// none; -1 when the other does not count at all.
i32 separation_choice(i32 row, i32 other) {
    if (other == row || !obj_live_row(other)) return -1;
    const ObjectRecord& o = object_table[row];
    const ObjectRecord& q = object_table[other];
    const PlacementRecord& qp = placement_table[other];
    if (q.def == DEF_NONE || qp.graphic == GFX_FREE || q.process == obj_state_end || q.carrier != 0) return -1;
    if (q.id == 0 || q.id == o.id || !is_aircraft(q)) return -1;
    // Exact equality is meant: aircraft even one unit of altitude apart pass each other freely.
    if (qp.altitude < SEPARATION_ALTITUDE || qp.altitude != placement_table[row].altitude) return -1;
    if (formation_group(o) != 0 && formation_group(q) == formation_group(o)) return -1;
    if (rounded_distance(row, other) > SEPARATION) return -1;
    // The angle of the offset on the map; neither heading enters into it. An angle of 2000 gives
    // right. If the other already veers right, 2000 still gives right through the third test, but
    // 1500 gives 0. An angle of 500 gives left, or 0 if the other already veers left.
    const i32 b = r3d_angle_of_vector_scaled(qp.x - placement_table[row].x, qp.y - placement_table[row].y);
    const bool other_right = q.process == ai_state_plane_veer_right;
    const bool other_left = q.process == ai_state_plane_veer_left;
    if (b > 1024 && b < 3072 && !other_right) return 1;
    if ((b < 1024 || (b > 3072 && b < 4096)) && !other_left) return 2;
    if (b > 1792 && b < 3840) return other_left ? 2 : 1;
    return 0;
}

// Leaves out aircraft that are engaging, manoeuvring, in transition or in formation, because a
// veer would replace the process that is steering them.
bool separates(i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (!is_aircraft(o) || p.kind != PLACE_KIND_OBJECT || p.altitude <= SEPARATION_ALTITUDE) return false;
    if (o.process == ai_auto_engage || o.process == ai_auto_engage_2) return false;
    if (o.process == ai_state_plane_veer_left || o.process == ai_state_plane_veer_right) return false;
    if (o.process == ai_state_roll_and_fire || ai_is_manoeuvring(row)) return false;
    if (ai_is_aircraft_in_transition(row) || hud_is_in_formation(row)) return false;
    return true;
}

// The first row in table order with a choice other than 0, and whether any
// aircraft counted at all.
struct Conflict {
    i32 row = -1;
    i32 choice = 0;
    bool met = false;
    // Rows at or above the one already found are passed over, so the lowest row wins whatever the
    // order of the calls: 40 and then 25 ends with 25. That lets the grid walk, which need not go
    // in row order, agree with the table scan.
    void consider(i32 self, i32 other) {
        if (row >= 0 && other >= row) return;
        const i32 c = separation_choice(self, other);
        if (c < 0) return;
        met = true;
        if (c > 0) {
            row = other;
            choice = c;
        }
    }
};

Conflict scan_all(i32 row) {
    Conflict found;
    for (i32 r = static_object_count, used = obj_used_rows(); r < used && found.row < 0; ++r) found.consider(row, r);
    return found;
}

// Without a grid the whole table is scanned. Returning false keeps the walk going, since a later
// cell may hold a lower row.
Conflict scan_grid(i32 row) {
    if (!object_grid) return scan_all(row);
    Conflict found;
    const PlacementRecord& p = placement_table[row];
    // The grid was filled at the start of the step; one cell more covers
    // whatever moved since.
    const i64 reach = SEPARATION + OBJ_GRID_CELL_SIZE;
    const i64 x = static_cast<i64>(p.x), y = static_cast<i64>(p.y);
    ai_walk_grid_square(x - reach, y - reach, x + reach, y + reach, [&](i32 r) {
        if (r >= static_object_count) found.consider(row, r);
        return false;
    });
    return found;
}

i32 apply_separation(i32 row, const Conflict& c) {
    if (!c.met) return 0;
    ObjectRecord& o = object_table[row];
    // Written as soon as an aircraft counted, even if its choice was 0; in that case the process
    // stays as it is and the result is 0.
    o.state_step = VEER_TURN;
    if (c.row < 0) return 0;
    take_over(o, c.choice == 1 ? ai_state_plane_veer_right : ai_state_plane_veer_left);
    // Negative marks a separation veer, which veer() starts at count 48 and so cuts short.
    o.state_counter = -1;
    return 1;
}

}  // namespace

// Takes off the full health of each unit lost and the damage to the current one. With 300 in all,
// 100 per unit, one lost and 50 damage, 150 is left: 50 percent. A row outside the table or a
// maximum of 0 counts as unhurt. The 64-bit sum keeps the multiplications from overflowing.
i32 ai_health_percent(i32 row) {
    if (!obj_row_in_table(row)) return 100;
    const ObjectRecord& o = object_table[row];
    if (o.max_health == 0) return 100;
    const i64 left = static_cast<i64>(o.max_health) - static_cast<i64>(o.unit_health) * o.units_lost - o.unit_damage;
    return static_cast<i32>(left * 100 / o.max_health);
}

// Returns 1 when a reaction was started or a key dealt with, otherwise 0. The tests at the top
// turn away units whose current process must not be replaced, such as those taking off, landing or
// already manoeuvring.
i32 ai_try_air_manoeuvre(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (ai_is_taking_off_or_manoeuvring(row) || runs(o, STATE_LAND_AT_BASE) || runs(o, STATE_LAND_AT_BASE_2)) return 0;
    if (o.process == ai_state_slide_to_point || o.process == obj_state_end) return 0;
    if (def_armor_of_row(row) == ARMOR_JAMMER || def_type_of_row(row) == DEF_TYPE_SUPPLY) return 0;
    if (ai_is_manoeuvring(row) || o.process == ai_state_roll_and_fire || o.primary_command == CMD_BUILDER) return 0;
    if (obj_is_outside_map(row, MAP_WIDENING) || (o.state_flags & NO_MANOEUVRE_FLAGS)) return 0;
    // The cooldown stops a unit unless it is selected and a manoeuvre key is held, so the player
    // can act again before it has run out.
    if (!(o.selection > 0 && keys_down()) && o.engage_data > 0) return 0;
    // In a network game only the keys start a reaction here; fleeing and the random choice are
    // left out.
    if (net_state == NET_STATE_OFF) {
        const i32 fled = flee_test(row);
        if (fled >= 0) return fled;
    }
    const i32 keyed = player_keys(row);
    if (keyed >= 0) return keyed;
    return net_state == NET_STATE_OFF ? computer_plane(row) : 0;
}

// Sets a decoy one size behind the unit, flying backwards and sinking, and turns incoming missiles
// toward it. Returns 0 when the definition is not found or no row could be made. Charging supply
// is left to the callers.
i32 ai_launch_decoy(i32 row) {
    if (!obj_live_row(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 def = def_find_by_name("Bullet");
    if (def <= 0) return 0;
    spawn_context.effect_flag = SPAWN_EFFECT;
    const i32 decoy = obj_spawn(def, static_cast<i32>(std::lround(p.x)), static_cast<i32>(std::lround(p.y)), 0,
                                ai_state_bullet_flight, p.altitude, p.side);
    if (decoy <= 0) return 0;
    PlacementRecord& dp = placement_table[decoy];
    ObjectRecord& d = object_table[decoy];
    dp.side = p.side;
    dp.kind = PLACE_KIND_OBJECT;
    d.state_counter = 0;
    d.carrier = d.boarding_carrier = 0;
    f32 bx = 0.0f, by = 0.0f;
    wpn_direction(p.heading + ANGLE_HALF_TURN, &bx, &by);
    dp.x = p.x + o.size * bx;
    dp.y = p.y + o.size * by;
    // The decoy was spawned at the unit's own position and then moved by hand, so the index has to
    // be told.
    obj_index_moved(decoy);
    // Of the projectiles aimed at this unit, those in plain or guided flight get the decoy as
    // target. Plain ones become guided as well, since a new target matters only to a projectile
    // that steers.
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r) {
        if (!obj_live_row(r) || placement_table[r].kind != PLACE_KIND_PROJECTILE) continue;
        ObjectRecord& m = object_table[r];
        if (m.target != row || (m.process != fx_state_projectile && m.process != fx_state_guided_missile)) continue;
        m.target = decoy;
        m.process = fx_state_guided_missile;
    }
    d.vel_x = DECOY_SPEED * bx;
    d.vel_y = DECOY_SPEED * by;
    d.vel_z = DECOY_SINK;
    d.light_slot = r3d_add_light(static_cast<i32>(dp.x), static_cast<i32>(dp.y), DECOY_LIGHT_KIND, 16, 6, 2,
                                 DECOY_LIGHT_LEVEL, dp.altitude);
    return 1;
}

// Lives for 48 steps, counts 0 to 47, and leaves a puff at every fourth, 12 in all. The call after
// that removes the row.
i32 ai_state_bullet_flight(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (o.state_counter > DECOY_LIFE) return obj_kill(row);
    if (o.state_counter % 4 == 0) {
        const i32 puff = wpn_spawn_named_effect("SmokePuf", o.drawn_x, o.drawn_y, placement_table[row].target_heading,
                                                fx_state_anim_fast, o.drawn_altitude, SIDE_NEUTRAL);
        if (puff > 0) {
            ObjectRecord& s = object_table[puff];
            placement_table[puff].kind = PLACE_KIND_SMOKE;
            s.state_counter = 1;
            s.carrier = s.boarding_carrier = 0;
            s.vel_x /= 4.0f;
            s.vel_y /= 4.0f;
            s.vel_z = DECOY_PUFF_SINK;
        }
    }
    ++o.state_counter;
    return 1;
}

// Climbs for 64 counts while rolling onto its back, then sinks for 64 while rolling upright. The
// climb gains 506 and the dive loses 752, so a plane at 256 or lower comes out at 10 or less and
// crashes.
i32 ai_state_looping(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (o.state_counter == 0) {
        o.state_data_4 = goal_altitude_of(o);
        o.state_step = CLIMB_START;
    }
    for (i32 sub = 0; sub < 2; ++sub) {
        ++o.state_counter;
        p.pitch = 0;
        if (o.state_counter <= CLIMB_COUNTS) {
            // A plane already at 10 or lower does not climb; the test at the end of this step then
            // crashes it.
            if (p.altitude > CRASH_ALTITUDE) climb(row);
        } else if (o.state_counter <= DIVE_COUNTS) {
            p.roll = static_cast<i16>(ROLL_PER_COUNT * o.state_counter);
            // The sink rate grows by 12 each count and is divided by 32, so the first two counts
            // lose nothing and the last loses 24.
            o.state_step -= DIVE_DROP;
            p.altitude = static_cast<i16>(p.altitude + o.state_step / 32);
            // Runs from almost full speed backwards at count 65 through 0 at 96 to full speed
            // forward at 128, the mirror of the climb.
            fly_ahead(row, (static_cast<f32>(o.state_counter) - 96.0f) / 32.0f);
        } else {
            p.roll = 0;
            finish_manoeuvre(row);
            break;
        }
    }
    if (p.altitude > CRASH_ALTITUDE) return 1;
    return crash(row);
}

// Starts with the same climb as the dive, then flies level upside down while the pitch swings
// through nearly half a turn, and leaves on the reversed heading. It ends 506 higher than it
// began.
i32 ai_state_loop_and_follow(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    for (i32 sub = 0; sub < 2; ++sub) {
        // The drawn attitude follows the manoeuvre at once, with no easing.
        // The bank the step eases toward (target_roll) is left alone: set to
        // the climb's roll it would hold the plane upside down after the loop.
        if (o.state_counter == 0) {
            p.pitch = 0;
            o.drawn_pitch = 0;
            o.state_data_4 = goal_altitude_of(o);
            o.state_step = CLIMB_START;
        }
        ++o.state_counter;
        if (o.state_counter <= CLIMB_COUNTS) {
            climb(row);
            o.drawn_roll = p.roll;
            continue;
        }
        // With the increment above, the counter now grows by 4 per pass. The pitch decides the
        // end: it reaches 2016 after 63 passes, when the counter stands at 316.
        o.state_counter += 3;
        if (p.pitch < LOOP_TOP_PITCH || o.state_counter < DIVE_COUNTS) {
            p.roll = -ANGLE_HALF_TURN;
            p.pitch = static_cast<i16>(p.pitch + LOOP_PITCH_STEP);
            fly_ahead(row, -1.0f);
        } else {
            // Swaps an inverted attitude for the equal upright one: roll 0, heading turned by half
            // a turn, pitch 2016 - 2048 = -32. Because heading and speed sign flip together, the
            // direction of travel stays the same.
            o.state_counter = LOOP_DONE;
            p.roll = 0;
            p.pitch = static_cast<i16>(p.pitch - ANGLE_HALF_TURN);
            p.heading = static_cast<i16>(obj_normalise_angle(p.heading + ANGLE_HALF_TURN));
            p.target_heading = p.heading;
            o.drawn_heading = p.heading;
            fly_ahead(row, 1.0f);
        }
        if ((o.state_counter > DIVE_COUNTS && p.pitch > ANGLE_HALF_TURN - 1) || o.state_counter > LOOP_DONE - 1) {
            finish_manoeuvre(row);
            break;
        }
    }
    return 1;
}

// Turns the pitch by 128 a step, a full turn every 32 steps, and fires during the first turn only.
// It finishes at count 128, back to the saved process or the order list.
i32 ai_state_roll_and_fire(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // Levels the plane by 32 a step before the counting starts, so that each run begins from pitch
    // 0.
    if (o.state_counter == 0 && p.pitch != 0) {
        if (p.pitch > LOOP_PITCH_STEP) p.pitch = static_cast<i16>(p.pitch - LOOP_PITCH_STEP);
        else if (p.pitch < -LOOP_PITCH_STEP) p.pitch = static_cast<i16>(p.pitch + LOOP_PITCH_STEP);
        else p.pitch = 0;
        return 1;
    }
    if (p.altitude < ROLL_CLIMB_TO) p.altitude = static_cast<i16>(p.altitude + ROLL_CLIMB_STEP);
    p.pitch = static_cast<i16>((p.pitch + ROLL_PITCH_STEP) % ANGLE_FULL_TURN);
    ++o.state_counter;
    if (o.state_counter > ROLL_LAST_COUNT) {
        p.roll = p.pitch = 0;
        if (o.saved_process) {
            o.process = o.saved_process;
            o.state_counter = 1;
            o.state_step = 0;
        } else {
            o.state_counter = 0;
            wpn_next_order_from_list(row);
        }
        return 1;
    }
    fly_ahead(row, 1.0f);
    // Shots are possible at counts 4, 8 and so on up to 32, eight at most.
    if (o.state_counter < 4 || o.state_counter > 32 || o.state_counter % 4 != 0) return 1;
    const i32 t = o.target;
    if (!live(t)) return 1;
    const PlacementRecord& tp = placement_table[t];
    const f64 before = std::hypot(static_cast<f64>(tp.x - p.x), static_cast<f64>(tp.y - p.y));
    const f64 after = std::hypot(static_cast<f64>(tp.x - (p.x + o.vel_x)), static_cast<f64>(tp.y - (p.y + o.vel_y)));
    // Fires only if this step brings the plane closer and still leaves it more than 64 away, so it
    // does not shoot after passing the target.
    if (after < before && after > ROLL_CLOSEST_SHOT && ai_select_weapon_for_row(row, t)) {
        wpn_fire(row);
        // The shot may have ended the row, hence the new test. Setting the process again keeps the
        // roll going whatever the shot did to it.
        if (obj_live_row(row)) o.process = ai_state_roll_and_fire;
    }
    return 1;
}

i32 ai_state_plane_veer_left(i32 row) { return veer(row, 1, VEER_LEFT_COUNTS); }

i32 ai_state_plane_veer_right(i32 row) { return veer(row, -1, VEER_RIGHT_COUNTS); }

// The chase lasts only while the pursuer lives and still has this unit as its target.
i32 ai_state_run_away(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    const i32 pursuer = o.target_2;
    const bool chased = o.max_speed > 0.0f && !dead(row) && pursuer > 0 && !dead(pursuer) &&
                        object_table[pursuer].target == row;
    const bool far = chased && rounded_distance(row, pursuer) >= RUN_GIVE_UP;
    if (!chased || far) {
        o.target_2 = -1;
        // A unit that got 1600 or more away keeps its velocity as it resumes, while one whose
        // pursuer gave up or died stops first.
        if (!far) o.vel_x = o.vel_y = 0.0f;
        o.state_counter = 0;
        resume_or_run_next(row);
        return 1;
    }
    flee_from(row, placement_table[pursuer].x, placement_table[pursuer].y, true);
    return 1;
}

// Backs away from its target until the distance reaches state_step or 1280, whichever is smaller.
// Leaving the map or meeting a blocker ends it as well.
i32 ai_state_move_away(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 t = o.target;
    if (dead(t)) {
        o.vel_x = o.vel_y = 0.0f;
        resume_or_run_next(row);
        return 1;
    }
    const i32 distance = rounded_distance(row, t);
    if (distance < MOVE_AWAY_REACH && !obj_is_outside_map(row, MAP_WIDENING) && distance < o.state_step &&
        o.blocker == 0) {
        flee_from(row, placement_table[t].x, placement_table[t].y, false);
        if (p.altitude > 0 && o.selection > 0 && keys_down() &&
            (o.mode_byte == MODE_PLANE || def_armor_of_row(row) == ARMOR_FLAT_HULL))
            ai_try_air_manoeuvre(row);
        return 1;
    }
    o.state_counter = 0;
    // A saved firing process is not taken up again; the next order runs in its place.
    if (o.saved_process && o.saved_process != wpn_state_fire_ordnance) o.process = o.saved_process;
    else wpn_run_next_order(row);
    return 1;
}

// Reports the conflicting row without changing anything: -1 when there is none or when the unit
// does not take part in separation.
i32 ai_midair_conflict_row(i32 row) { return obj_live_row(row) && separates(row) ? scan_grid(row).row : -1; }

// Answers the same question from the whole table instead of the grid, stopping at the first row
// that calls for a veer.
i32 ai_midair_conflict_row_full_scan(i32 row) { return obj_live_row(row) && separates(row) ? scan_all(row).row : -1; }

// Returns 1 only when a veer was started, which replaces the unit's process.
i32 ai_avoid_midair_collision(i32 row) {
    if (!obj_live_row(row) || !separates(row)) return 0;
    return apply_separation(row, scan_grid(row));
}

// Moves an aircraft toward the goal in state_data_4, down by 4 or up by 2 a step and without
// passing it: from 130 to a goal of 128 it lands on 128. Returns 0 when it leaves the altitude
// alone, as on the ground, during take-off or on hold.
i32 ai_smooth_altitude(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (p.altitude <= 1 || runs(o, STATE_PLANE_TAKE_OFF) || runs(o, STATE_HELI_TAKE_OFF) ||
        (o.state_flags & STATEF_HOLD))
        return 0;
    const i32 goal = o.state_data_4;
    if (p.altitude > goal) p.altitude = static_cast<i16>(p.altitude - 4 < goal ? goal : p.altitude - 4);
    else if (p.altitude < goal) p.altitude = static_cast<i16>(p.altitude + 2 > goal ? goal : p.altitude + 2);
    return 1;
}
