/*
 * Runs aircraft through standing, taking off and landing, one call per step for the row in
 * question. The object's process pointer selects the handler: the take-off handlers end in
 * take_off_done, which passes control to the order list, and a landing ends in touch_down, which
 * installs the plane or helicopter waiting handler. Progress lives in the object record between
 * calls, with state_counter timing the take-off and state_step the landing, so a handler that
 * returns early simply resumes on the next step. Pads, runways and carriers are shared through
 * claims, and an aircraft that fails to get one stands still and asks again. The link fields
 * carrier, boarding_carrier and pad hold a row plus one, with 0 for none.
 */
#include "ai/behaviour_aircraft.h"

#include <cmath>

#include "ai/air_parks.h"
#include "ai/auto_engage.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/ground_movement.h"
#include "ai/manoeuvres.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/supply.h"
#include "ai/unit_state.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"

namespace {

// A plane lines up this far along its runway's heading and takes off toward
// the point this much farther on.
constexpr f32 RUNWAY_START = 204.0f;
constexpr f32 RUNWAY_TAKE_OFF_POINT = 128.0f;
constexpr f32 TAXI_SPEED = 6.0f;

// The take-off counter: waiting below 64, rolling up to 120, climbing up to 184.
constexpr i32 TAKE_OFF_ROLL = 64;
constexpr i32 TAKE_OFF_CLIMB = 120;
constexpr i32 TAKE_OFF_DONE = 184;
// A helicopter climbs while the counter is below 128, then flies forward from 128 to 159, which is
// 32 steps. One that reaches its height before 128 skips the forward leg.
constexpr i32 HELI_CLIMB_LIMIT = 128;
constexpr i32 HELI_FORWARD_END = 159;

// Roll-out phases after a plane touches down on a runway.
constexpr i32 ROLL_OUT_PHASES = 64;
// While rolling out, a runway this near takes the plane onto its heading,
// toward a point this far along it.
constexpr i32 ROLL_OUT_RUNWAY_SEARCH = 64;
constexpr f32 ROLL_OUT_DISTANCE = 640.0f;

bool single_play() { return net_state == NET_STATE_OFF; }

// The factor 64 matches the helicopter's climb, which adds alt_delta on each of the 64 steps from
// counter 64 to 127. With alt_delta 3 the height is 192, reached from 0 in exactly those steps.
i32 cruise_altitude(const ObjectRecord& o) { return o.alt_delta * 64; }

void play_at(i32 row, i32 sound) {
    snd_play_at(sound, static_cast<i32>(placement_table[row].x), static_cast<i32>(placement_table[row].y));
}

// Putting the end marker in the first slot is enough to empty the list; the later slots keep old
// values that must not be read past the marker.
void clear_order_list(ObjectRecord& o) {
    o.order_position = 0;
    o.order_list[0] = OBJ_ORDER_LIST_END;
}

// Grows zoom by 0.05 a step and clamps it at 1, so an aircraft starting from 0 is at full size
// after about 20 steps.
void fade_in(ObjectRecord& o) {
    if (o.zoom < 1.0f) o.zoom = o.zoom + 0.05f > 1.0f ? 1.0f : o.zoom + 0.05f;
}

// A flat-hulled aircraft asked for the helicopter sound gets the harrier one without its
// definition being consulted. Otherwise the definition's own sound comes first and the fallback
// plays only when that call returns 0.
void play_start_sound_or(i32 row, i32 fallback) {
    if (def_armor_of_row(row) == ARMOR_FLAT_HULL && fallback == SFX_TAKEOFF_HELI)
        play_at(row, SFX_HARRIER);
    else if (!ai_play_definition_sound(row))
        play_at(row, fallback);
}

void smoke_behind(i32 row, i32 altitude, f32 zoom, f32 vx, f32 vy) {
    const PlacementRecord& p = placement_table[row];
    const i32 s = ai_spawn_effect_named("SmokePuf", static_cast<i32>(p.x), static_cast<i32>(p.y), p.heading,
                                        altitude, fx_state_smoke_puff, zoom);
    // A failed spawn costs only the smoke; the negative row must not be used as an index.
    if (s < 0) return;
    object_table[s].vel_x = vx;
    object_table[s].vel_y = vy;
}

// OBJF_PARKED makes ai_state_plane_waiting skip the taxi and line-up work and run just the defend
// scan. Both take-off of a plane and the landing handler clear it again.
void park(i32 row) {
    ObjectRecord& o = object_table[row];
    o.flags |= OBJF_PARKED;
    ai_stop(row);
}

// The taxi of a plane on the ground toward its destination; false once it
// has arrived or has no taxi speed left.
bool taxi(i32 row) {
    // A true result means the plane is still moving and the caller should do nothing else this
    // step. The slowdown starts within 32 of the destination and takes 1 off the speed each step,
    // never below 1, and movement uses a third of it: speed 6 becomes 5 and moves at about 1.67.
    // From a distance of 3 or less it no longer moves.
    ObjectRecord& o = object_table[row];
    const i32 d = ai_distance_to(row, o.dest_x, o.dest_y);
    if (d > 2 && d <= 32) {
        o.speed = o.speed - 1.0f < 1.0f ? 1.0f : o.speed - 1.0f;
        if (o.carry_state == CARRY_NOT_LISTED) clear_order_list(o);
    }
    if (d >= 4 && (o.speed > 0.0f || o.carry_state == CARRY_NOT_LISTED)) {
        obj_remove_from_command_lists(row);
        ai_aim_heading_at(row, o.dest_x, o.dest_y);
        obj_turn_step(row);
        ai_set_velocity_at(row, o.speed / 3.0f);
        o.vel_z = 0.0f;
        return true;
    }
    return false;
}

// Lined up on the runway's heading by 32 a step, then parked.
void line_up_and_park(i32 row) {
    // Called once per step until the heading matches. With the runway 50 units away in angle, the
    // first call turns 32, the second 18, and the third finds no difference and parks. Without a
    // usable landing site the plane parks with the heading it has.
    PlacementRecord& p = placement_table[row];
    const i32 s = ai_find_landing_site_near(row, static_cast<i32>(p.x), static_cast<i32>(p.y), LANDING_SEARCH_RADIUS);
    if (s <= LANDING_SITE_NOT_NEEDED) {
        park(row);
        return;
    }
    const i32 goal = obj_normalise_angle(placement_table[s].target_heading);
    const i32 diff = obj_normalise_angle(goal - p.heading);
    if (diff == 0) {
        park(row);
        return;
    }
    // A difference of more than half a turn is shorter the other way round, so the step turns
    // negative there. Both directions are limited to what remains, which keeps the heading from
    // swinging past the goal.
    const i32 step = diff <= ANGLE_HALF_TURN ? (diff < 32 ? diff : 32) : (ANGLE_FULL_TURN - diff < 32 ? -(ANGLE_FULL_TURN - diff) : -32);
    p.heading = static_cast<i16>(obj_normalise_angle(p.heading + step));
    p.target_heading = p.heading;
}

// Single play: a landed plane that lost units gets them back one a step.
void regain_units(ObjectRecord& o) {
    // Works unit_damage down by 1 a step, and each such step also returns one lost unit. With 2
    // units lost, health 5 and damage 3, the first step leaves 1 lost and damage 4, the second
    // leaves none lost and damage 3, and the rest then counts down to 0.
    if (!single_play() || o.unit_damage == 0) return;
    o.unit_damage -= 1;
    if (o.units_lost == 0) return;
    o.units_lost -= 1;
    // Damage of 0 ends the recovery at the top of the function, so it is raised again while units
    // are still missing.
    if (o.units_lost != 0) o.unit_damage = o.unit_health - 1;
}

// Up at its height, the aircraft goes on with its order list. A mission may
// place one taking off with no order after it: its list ends there and its
// initial state is the take-off itself, which would only send it straight
// on forever. Such an aircraft does what any idle aircraft in the air does:
// home to the carrier or base it belongs to, else patrol where it is.
void take_off_done(i32 row, ObjectProcess self) {
    ObjectRecord& o = object_table[row];
    o.state_counter = 0;
    // Installed before any fallback order is given, so the early return below leaves the order
    // list in charge.
    o.process = wpn_run_next_order;
    const i32 at = o.order_position;
    // A position outside the list counts as its end, which keeps the read inside the array.
    const i32 next = at >= 0 && at < OBJ_ORDER_LIST_SIZE ? o.order_list[at] : OBJ_ORDER_LIST_END;
    if (next != OBJ_ORDER_LIST_END || ai_state_handler_of(placement_table[row].initial_state) != self) return;
    if (o.boarding_carrier != 0)
        ai_give_order_if_own(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
    else
        ai_give_order_if_own(row, 0, 0, 0, ORDER_PATROL);
}

}  // namespace

// Returns the new effect's row, or -1 when nothing usable was spawned; row 0 counts as a failure
// too. Speeds and carrier links are cleared after the spawn, so a caller that wants drift must set
// the velocity afterwards, as smoke_behind does.
i32 ai_spawn_effect_named(const char* name, i32 x, i32 y, i32 heading, i32 altitude, i32 (*process)(i32), f32 zoom) {
    const i32 e = wpn_spawn_named_effect(name, x, y, heading, process, altitude, SIDE_NEUTRAL);
    if (!obj_row_in_table(e) || e == 0 || obj_row_is_free(e)) return -1;
    placement_table[e].kind = PLACE_KIND_SMOKE;
    ObjectRecord& s = object_table[e];
    s.vel_x = s.vel_y = s.vel_z = 0.0f;
    s.carrier = s.boarding_carrier = 0;
    s.zoom = zoom;
    return e;
}

// --- Parked ---------------------------------------------------------------------------

i32 ai_state_plane_waiting(i32 row) {
    // A plane on the ground settles first: it taxis to its destination, turns to the runway and is
    // then parked. Until the taxi is over the function returns early, so it neither regains units
    // nor looks for friends to defend.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (o.flags & OBJF_SUPPLY_CARRIER) return ai_state_large_air_supply(row);
    o.state_flags &= ~STATEF_HOLD;
    o.mode_byte = MODE_PLANE;
    if (p.altitude <= 1 && !(o.flags & OBJF_PARKED)) {
        // On a carrier there is nothing to taxi to or line up with, so the plane is parked at once
        // and its remaining orders are dropped.
        if (o.carrier != 0) {
            park(row);
            obj_remove_from_command_lists(row);
            clear_order_list(o);
        } else {
            if (taxi(row)) return 1;
            // One not listed as a unit of its own stops where it is and is never parked.
            if (o.carry_state != CARRY_NOT_LISTED) line_up_and_park(row);
        }
        regain_units(o);
        ai_stop(row);
        p.altitude = 0;
        // The take-off handlers treat a counter of 0 as a fresh start, so a value left from an
        // earlier flight must not survive here.
        o.state_counter = 0;
        ai_auto_engage_2(row);
        return 1;
    }
    if (o.flags & OBJF_PARKED) ai_auto_engage_2(row);
    return 1;
}

i32 ai_state_heli_waiting(i32 row) {
    // Helicopters have no parked flag or line-up. Above altitude 1 nothing is done, at exactly 1
    // the helicopter is stopped, and only below 1 does it also scan for friends to defend.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (o.flags & OBJF_SUPPLY_CARRIER) return ai_state_air_supply(row);
    o.state_flags &= ~STATEF_HOLD;
    o.mode_byte = MODE_HELICOPTER;
    if (p.altitude > 1) return 1;
    o.state_counter = 0;
    ai_stop(row);
    if (p.altitude < 1) ai_auto_engage_2(row);
    return 1;
}

// --- Take-off -------------------------------------------------------------------------

i32 ai_state_heli_take_off(i32 row) {
    // The carrier's pad must be claimed before the climb starts. Until then each step resets the
    // counter and, except on a deck carrier, puts the altitude back to 0. Once claimed, the
    // carrier link is dropped and this test no longer applies.
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 cruise = cruise_altitude(o);
    o.state_data_4 = cruise;
    const i32 c = obj_linked_row(o.carrier);
    if (c >= 0 && !ai_claim_pad(row, c)) {
        ai_stop(row);
        if (def_armor_of_row(c) != ARMOR_DECK_CARRIER) p.altitude = 0;
        o.state_counter = 0;
        return 1;
    }
    o.carrier = 0;
    if (p.altitude <= 1 && o.state_counter == TAKE_OFF_ROLL) play_start_sound_or(row, SFX_TAKEOFF_HELI);
    o.mode_byte = MODE_HELICOPTER;
    if (p.altitude > 1) fade_in(o);
    const bool below = p.altitude < cruise;
    // A counter of 0 means no waiting: it jumps to 64 and the climb begins in this same step. A
    // counter between 1 and 63 waits first, so 40 stands for 24 more steps.
    if (below && o.state_counter == 0) o.state_counter = TAKE_OFF_ROLL;
    if (below && o.state_counter >= 1 && o.state_counter < TAKE_OFF_ROLL) {
        o.state_counter += 1;
        return 1;
    }
    if (o.state_counter < HELI_CLIMB_LIMIT) {
        if (below) {
            p.altitude = static_cast<i16>(p.altitude + o.alt_delta);
            o.state_counter += 1;
            ai_stop(row);
            o.vel_z = 0.0f;
            o.pad = 0;
            return 1;
        }
        take_off_done(row, ai_state_heli_take_off);
        return 1;
    }
    if (o.state_counter <= HELI_FORWARD_END) {
        if (o.state_counter == HELI_CLIMB_LIMIT) ai_play_definition_sound(row);
        ai_set_velocity_at(row, o.speed);
        o.state_counter += 1;
        return 1;
    }
    take_off_done(row, ai_state_heli_take_off);
    return 1;
}

// There are two ways to get going from a standstill: from a runway, where the plane must first
// claim it, taxi to the start and line up, or from a carrier, where it is placed on the deck and
// launched. Both fall through to the shared roll and climb, as does a plane that is already up or
// finds no runway. Waiting and lining up return early and leave the climb untouched.
i32 ai_state_plane_take_off(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    const i32 cruise = cruise_altitude(o);
    o.state_data_4 = cruise;
    if (d) {
        o.stealth = d->stealth_factor;
        obj_index_stealth_set(row);
    }
    o.flags &= ~OBJF_PARKED;
    const i32 base = obj_linked_row(o.boarding_carrier);

    if (p.altitude < 2 && o.carrier == 0 && base < 0 && o.state_counter < TAKE_OFF_ROLL &&
        !obj_is_outside_map(row, 10)) {
        const i32 s = ai_find_landing_site_near(row, static_cast<i32>(p.x), static_cast<i32>(p.y), LANDING_SEARCH_RADIUS);
        if (s > LANDING_SITE_NOT_NEEDED) {
            const PlacementRecord& sp = placement_table[s];
            o.pad = s + 1;
            o.speed = TAXI_SPEED;
            i32 px, py;
            ai_point_along(sp.x, sp.y, sp.target_heading, RUNWAY_START, &px, &py);
            // Another aircraft may hold the runway. The plane then stands still and tries again
            // next step, because the counter has not moved and this branch is entered again.
            if (!ai_claim_pad(row, s)) {
                ai_stop(row);
                return 1;
            }
            if (ai_int_distance(p.x, p.y, px, py) > 6) {
                ai_aim_heading_at(row, px, py);
                // The error is measured before this step's turn. Farther than 16 from the start
                // point, a plane that is not facing it turns on the spot; nearer, it keeps rolling
                // while it turns.
                const bool facing = obj_heading_error(row) <= 16;
                obj_turn_step(row);
                if (ai_int_distance(p.x, p.y, px, py) > 16 && !facing)
                    ai_stop(row);
                else
                    ai_set_velocity_at(row, TAXI_SPEED);
                return 1;
            }
            p.x = static_cast<f32>(px);
            p.y = static_cast<f32>(py);
            // Writing a position directly bypasses normal movement, so each such write in these
            // handlers is followed by an update of the position index.
            obj_index_moved(row);
            o.speed = o.max_speed;
            ai_point_along(static_cast<f32>(px), static_cast<f32>(py), sp.heading, RUNWAY_TAKE_OFF_POINT, &o.base_x, &o.base_y);
            ai_aim_heading_at(row, o.base_x, o.base_y);
            if (obj_heading_error(row) != 0) {
                obj_turn_step(row);
                ai_stop(row);
                // The plane stands and turns until it is within 16 of the take-off direction, then
                // takes the exact heading so that the roll runs straight.
                if (obj_heading_error(row) > 16) return 1;
                p.heading = static_cast<i16>(p.target_heading);
            }
            p.altitude = 1;
        }
    } else if (o.carrier != 0 && base >= 0) {
        if (!ai_claim_pad(row, base)) {
            ai_stop(row);
            o.state_counter = 0;
            // The link is set back to the carrier it belongs to, so the next step comes into this
            // branch again and repeats the claim.
            o.carrier = o.boarding_carrier;
            return 1;
        }
        o.carrier = 0;
        const PlacementRecord& cp = placement_table[base];
        // The offset is given in the carrier's own axes and rotated by its attitude, so the launch
        // point stays at the same place on the deck however the carrier lies.
        f32 dx = -160.0f, dy = 10.0f, dz = -30.0f;
        r3d_transform_object_point(&dx, &dy, &dz, cp.roll, cp.heading, cp.pitch);
        p.x = cp.x + dx;
        p.y = cp.y + dy;
        obj_index_moved(row);
        p.heading = static_cast<i16>(obj_normalise_angle(cp.heading + 128));
        p.target_heading = p.heading;
        o.speed = o.max_speed;
        const f64 a = p.heading * ANGLE_TO_RADIANS;
        smoke_behind(row, p.altitude, 2.5f, static_cast<f32>(-10.0 * std::cos(a)), static_cast<f32>(10.0 * std::sin(a)));
        // Starting at 110 shortens the roll to two steps, 110 and 116, against ten from 64. The
        // speed starts at (110 - 64) / 3, about 15.3, unless max_speed is lower.
        o.state_counter = 110;
        // Above the limit of the pad branch below, which would otherwise move the plane back to
        // the base's centre. The roll sets the altitude to 2 later in this step.
        p.altitude = 3;
        o.move_mode = 0;
        play_start_sound_or(row, SFX_TAKEOFF_JET);
    }

    // Roll and climb. Still standing on a carrier, the plane turns with the
    // deck and keeps above it; still on the ground at its own base's pad, it
    // keeps to the pad.
    if (const i32 deck = obj_linked_row(o.carrier); deck >= 0) {
        p.heading = static_cast<i16>(obj_normalise_angle(object_table[deck].drawn_heading));
        if (p.altitude < 1) p.altitude = 1;
    }
    if (p.altitude < 2 && base >= 0 && o.pad == base + 1) {
        p.x = placement_table[base].x;
        p.y = placement_table[base].y;
        obj_index_moved(row);
    }
    if (p.altitude < 3 && o.state_counter == TAKE_OFF_ROLL) play_start_sound_or(row, SFX_TAKEOFF_JET);
    // With no base, the runway is given up on the step after the roll begins, since the counter is
    // then past 16. A plane with a base keeps its claim until altitude 30.
    if (base < 0 ? (p.altitude >= 20 || o.state_counter >= 16) : p.altitude >= 30) ai_release_claims_of_row(row);
    if (p.altitude > 1 && o.state_counter >= 10) fade_in(o);
    if (p.altitude < cruise && o.state_counter < TAKE_OFF_DONE) {
        if (o.state_counter == 0) o.state_counter = TAKE_OFF_ROLL;
        if (o.state_counter < TAKE_OFF_ROLL) {
            o.state_counter += 1;
            return 1;
        }
        if (o.state_counter < TAKE_OFF_CLIMB) {
            o.carrier = 0;
            p.altitude = 2;
            // The counter rises by 6 a step, so from 64 the speed goes 0, 2, 4 and so on up to 18
            // at 118, limited by max_speed.
            const f32 v = static_cast<f32>(o.state_counter - TAKE_OFF_ROLL) / 3.0f;
            o.speed = v > o.max_speed ? o.max_speed : v;
            ai_set_velocity_at(row, o.speed);
            o.state_counter += 6;
            o.pad = 0;
            // Ten roll steps bring the tilt from 0 to -250. The climb takes it back by 15 a step
            // once the plane is above altitude 20, stopping at 0.
            if (p.roll > -250) p.roll = static_cast<i16>(p.roll - 25);
            return 1;
        }
        o.carrier = 0;
        // Twice the helicopter's rate, so the cruise height normally ends the climb well before
        // the counter reaches 184.
        p.altitude = static_cast<i16>(p.altitude + 2 * o.alt_delta);
        if (p.altitude > 20 && p.roll < 0) p.roll = static_cast<i16>(p.roll + 15 > 0 ? 0 : p.roll + 15);
        ai_set_velocity_at(row, o.speed);
        o.state_counter += 1;
        o.pad = 0;
        if (o.state_counter == TAKE_OFF_DONE) {
            p.roll = 0;
            o.turn_flags = 0;
        }
        return 1;
    }
    ai_set_velocity_at(row, o.speed);
    o.pad = 0;
    take_off_done(row, ai_state_plane_take_off);
    return 1;
}

// --- Landing --------------------------------------------------------------------------

namespace {

// Touch-down: the plane or helicopter is down and stops, or rolls out first.
// -1 when it was lost in the water.
i32 touch_down(i32 row, i32 c) {
    // The argument c is the base's row, or negative when landing without one. The landing handler
    // calls this on every step while the aircraft is down, so a roll-out spans many calls. After
    // -1 the row has been killed and must not be used.
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (c < 0 && !obj_is_outside_map(row, 0)) {
        // Touching down, rolling out or coming to a stop on water sinks it.
        i32 cls;
        {
            TerrainQueryScope plain(TERRAIN_QUERY_NORMAL);
            cls = map_terrain_class_at(static_cast<i32>(p.x), static_cast<i32>(p.y));
        }
        // The test relies on the water classes lying together in the enumeration, from ocean to
        // stream.
        if (cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM) {
            play_at(row, SFX_SPLASH);
            ai_spawn_effect_named("MediumSplash", static_cast<i32>(p.x), static_cast<i32>(p.y), 0, -2,
                                  fx_state_anim_once_successor, 2.0f);
            obj_kill(row);
            return -1;
        }
    }
    if (c < 0 && o.state_step < ROLL_OUT_PHASES) {
        p.altitude = 0;
        o.vel_z = 0.0f;
        o.state_flags &= ~STATEF_HOLD;
        // Every step of the roll-out the plane looks for a runway about it,
        // whichever it claimed, and keeps to its line.
        const i32 s = ai_find_landing_site_near(row, static_cast<i32>(p.x), static_cast<i32>(p.y), ROLL_OUT_RUNWAY_SEARCH);
        const ResourceDef* sd = s > LANDING_SITE_NOT_NEEDED ? def_of_row(s) : nullptr;
        if (sd && (sd->frag_flags & DEF_FRAG_RUNWAY)) {
            p.heading = static_cast<i16>(obj_normalise_angle(placement_table[s].target_heading));
            p.target_heading = p.heading;
            ai_point_along(p.x, p.y, p.heading, ROLL_OUT_DISTANCE, &o.dest_x, &o.dest_y);
        }
        // Only a plane rolls out along the runway, with a jet's sound and
        // smoke: a helicopter sets down on the spot, whatever it landed on.
        if (o.mode_byte == MODE_PLANE) {
            if (o.state_step % 16 == 0) {
                play_at(row, SFX_JET_LANDING);
                smoke_behind(row, 0, 2.5f, o.vel_x / 2.0f, o.vel_y / 2.0f);
            }
            // state_step rises by 2, giving 32 steps of roll-out. The speed falls from 64 / 7,
            // about 9.1, to 2 / 7, about 0.3, and smoke and sound come at 0, 16, 32 and 48.
            ai_set_velocity_at(row, static_cast<f32>(ROLL_OUT_PHASES - o.state_step) / 7.0f);
            o.state_step += 2;
            return 1;
        }
    }
    p.altitude = 0;
    o.state_flags &= ~STATEF_HOLD;
    if (c >= 0) {
        p.heading = placement_table[c].heading;
        p.target_heading = p.heading;
    }
    ai_stop(row);
    o.vel_z = 0.0f;
    if (o.flags & OBJF_SUPPLY_CARRIER) {
        if (single_play() || p.side == SIDE_OWN) {
            const ResourceDef* d = def_of_row(row);
            const i64 load = d ? static_cast<i64>(d->supplies) * (roe_supply_amount + 1) : 0;
            // Summed in 64 bits and then cut to the side's cap, so a large load cannot overflow
            // the 32-bit total. Supplies of 500 with a roe_supply_amount of 2 deliver 1500.
            const i64 total = side_supply_table[0] + load;
            side_supply_table[0] = static_cast<i32>(total > side_supply_cap_table[0] ? side_supply_cap_table[0] : total);
            obj_remove_from_command_lists(row);
            OrderScope local(ORDER_FLAG_AI);
            ai_give_order_unqueued(row, o.home_x, o.home_y, 0, ORDER_RETURN_TO_BASE);
            // Cleared after the order is given, so no process set by that call stays installed.
            o.process = nullptr;
        }
    } else {
        o.process = o.mode_byte == MODE_HELICOPTER ? ai_state_heli_waiting : ai_state_plane_waiting;
    }
    if (c >= 0) {
        if (o.mode_byte == MODE_PLANE) {
            play_at(row, SFX_JET_LANDING);
            smoke_behind(row, 10, 2.5f, 0.0f, 0.0f);
        }
        o.carrier = c + 1;
        ai_release_air_park(row);
    }
    o.state_step += 1;
    p.initial_state = o.mode_byte;
    o.dest_x = o.base_x;
    o.dest_y = o.base_y;
    return 1;
}

}  // namespace

// Flies the approach in legs kept in state_step: -2 heads for the current destination, -1 for the
// avoid point, and 0 for the carrier goal or, where there is one, the base itself. Each change of
// leg takes a step of its own, and touch_down is reached only from 0 upwards.
i32 ai_state_land_at_base(i32 row) {
    if (!obj_live_row(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 c = obj_linked_row(o.boarding_carrier);
    if (o.state_step >= 0) {
        if (c >= 0) {
            // Recomputed every step, because the base may be a moving carrier. Helicopters and
            // planes have different touch-down spots on it.
            const PlacementRecord& cp = placement_table[c];
            f32 dx = o.mode_byte == MODE_HELICOPTER ? -130.0f : 60.0f;
            f32 dy = o.mode_byte == MODE_HELICOPTER ? 5.0f : 10.0f;
            f32 dz = -30.0f;
            r3d_transform_object_point(&dx, &dy, &dz, cp.roll, cp.heading, cp.pitch);
            o.dest_x = static_cast<i32>(cp.x + dx);
            o.dest_y = static_cast<i32>(cp.y + dy);
        } else if (o.mode_byte == MODE_HELICOPTER && o.state_step == 0) {
            const i32 pad = obj_linked_row(o.pad);
            if (pad >= 0) {
                o.dest_x = static_cast<i32>(placement_table[pad].x);
                o.dest_y = static_cast<i32>(placement_table[pad].y);
            }
        }
    }
    ai_restore_saved_destination(row);
    o.flags &= ~OBJF_PARKED;
    const i32 d = ai_distance_to(row, o.dest_x, o.dest_y);
    if (o.state_step == -2 && d <= 80.0f * o.speed) ai_release_claims_of_row(row);
    // Within one step's travel counts as arrived. Being down on the ground also ends a leg, so an
    // aircraft that gets low too early still moves on to the next one.
    const bool reached = d <= o.speed;
    const bool down = p.altitude <= 0;
    if (o.state_step == -2 && (reached || down)) {
        o.dest_x = o.aim_x = o.avoid_x;
        o.dest_y = o.aim_y = o.avoid_y;
        o.state_step = -1;
        o.state_counter = 0;
        ai_release_claims_of_row(row);
        return 1;
    }
    if (o.state_step == -1 && (reached || down)) {
        o.dest_x = o.aim_x = o.carrier_goal_x;
        o.dest_y = o.aim_y = o.carrier_goal_y;
        o.state_step = 0;
        return 1;
    }
    if (o.state_step >= 0 && down) return touch_down(row, c);

    // In flight.
    ai_aim_heading_at(row, o.dest_x, o.dest_y);
    obj_turn_step(row);
    if (d < 64 && p.altitude < 20) p.heading = static_cast<i16>(p.target_heading);
    // The landing starts at a distance that grows with speed: at speed 5 and max_speed 8 it is 50
    // + 48 = 98. STATEF_HOLD keeps the landing going beyond that range, while on the earlier legs
    // the flag is cleared and the aircraft flies on.
    const bool near = d <= 10.0f * o.speed + 6.0f * o.max_speed;
    if (o.state_step >= 0 && (near || (o.state_flags & STATEF_HOLD))) {
        ai_seek_landing_site(row, d);
    } else {
        o.state_flags &= ~STATEF_HOLD;
        ai_set_velocity_at(row, o.speed);
    }
    // A helicopter within one step of its spot is set exactly on it and stopped, so it does not
    // fly past. A plane must keep its forward speed for the roll-out.
    if (o.mode_byte != MODE_PLANE && d <= o.speed) {
        p.x = static_cast<f32>(o.dest_x);
        p.y = static_cast<f32>(o.dest_y);
        obj_index_moved(row);
        ai_stop(row);
    }
    return 1;
}
