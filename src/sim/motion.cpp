/*
 * Turns and moves one row of the object table by one step, and lays the trails, picks the
 * animation and handles the blocking that go with it. The turning functions aim target_heading and
 * bring heading closer to it; obj_move_step compares the two, slows the step while they differ,
 * then scales it by terrain and slope and either commits the new position or passes to the
 * blocked-unit code. That code plans a path or fans out for a free heading, and leaves the result
 * in the row for later steps. Object and placement rows hold nearly all the state, but the shared
 * angle words are overwritten by each angle conversion, so they must be read straight after being
 * set.
 */
#include "sim/motion.h"

#include <cmath>
#include <optional>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_transport.h"
#include "ai/display_smoothing.h"
#include "ai/ground_movement.h"
#include "ai/manoeuvres.h"
#include "ai/object_bounds.h"
#include "ai/sight.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "map/path_requests.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "platform/timers.h"
#include "render3d/lights.h"
#include "script/trigger_events.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "map/fog.h"
#include "sim/map_bounds.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "sim/command_lists.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/formations.h"

i32 angle_word = 0;
f64 angle_radians = 0.0;

namespace {

// Bank is added only while the roll is short of this value, so the last addition may carry the
// roll past it by less than one bank step.
constexpr i32 BANK_LIMIT = 350;
constexpr i32 FAN_STEP = 32;
// 96 steps of 32 units, three quarters of a turn to each side, so that one side alone still
// reaches well behind the unit.
constexpr i32 FAN_LIMIT = 3072;
// Loaded into avoid_count, which obj_move_step lowers only on steps where the heading has settled:
// time spent turning does not use it up.
constexpr i32 AVOID_STEPS = 32;
constexpr i32 TIMER_BLOCKED = 23;

bool is_aircraft(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }

// A float truncated into a 16-bit word, held to its range: velocities and
// speeds from a save or a peer can be anything, a converted float past the
// word's range is undefined, and nothing was ever meant to wrap round.
i16 clamped_word(f32 f, i16 if_nan) {
    // Not-a-number must be caught first: both comparisons below are false for it, and it would
    // reach the cast. In range the fraction is dropped toward zero, so -2.9 gives -2, while 40000
    // gives 32767.
    if (std::isnan(f)) return if_nan;
    if (f >= 32767.0f) return 32767;
    if (f <= -32768.0f) return -32768;
    return static_cast<i16>(static_cast<i32>(f));
}

// A ship lists with its speed.
i16 list_of_speed(f32 speed) { return clamped_word(speed * 10.0f, 0); }

i32 armor_of(const ResourceDef* d) { return d ? d->armor_class : 0; }

// A factor of 0 is how the movement code recognises ground the unit cannot enter. A row without a
// definition, or a class outside the table, gets the same answer.
f32 factor_of(const ResourceDef* d, i32 cls) {
    if (!d || cls < 0 || cls >= DEF_TERRAIN_CLASSES) return 0.0f;
    return d->terrain_speed[cls];
}

bool impassable_class(i32 cls) { return cls == TERRAIN_NOPASS || cls == TERRAIN_CLIFF; }

// Relies on the water classes being numbered without a gap from TERRAIN_OCEAN to TERRAIN_STREAM; a
// land class put between them would start to produce wakes.
bool on_water(i32 cls) { return cls >= TERRAIN_OCEAN && cls <= TERRAIN_STREAM; }

bool is_damaged(const ObjectRecord& o) { return o.units_lost > 0 || o.unit_damage > 0; }

bool is_dropping(const ObjectRecord& o) { return o.dropping != 0; }

bool follows_path(const ObjectRecord& o) { return o.process == path_follow_handler; }

bool has_sequences(i32 row, const ResourceDef* d) {
    // The free marker is ruled out before the flag is tested, so that its own bits are not taken
    // for an animation set.
    const u32 word = placement_table[row].graphic;
    if (word != GFX_FREE && (word & GFX_ALT_SEQUENCE)) return true;
    const i32 def = object_table[row].def;
    return d && def > 0 && def < RESOURCE_DEF_MAX && def_graphics_table[def].frame_count != 0;
}

// The drawing takes the sequence as already shown: it changes without a blend.
void reset_blend(ObjectRecord& o) {
    o.seq_state[SEQ_BLEND_COUNT] = 0;
    o.seq_state[SEQ_BLEND_LAST] = o.seq_state[SEQ_PLAYING];
}

// The frame an object shows: an animation set's own frame, else the model's
// counter over the playing sequence's delay.
i64 frame_shown(i32 row) {
    const ObjectRecord& o = object_table[row];
    const u32 word = placement_table[row].graphic;
    if (word != GFX_FREE && (word & GFX_ALT_SEQUENCE)) return o.frame;
    const i32 seq = o.seq_state[SEQ_PLAYING];
    if (o.def < 0 || o.def >= RESOURCE_DEF_MAX || seq < 0 || seq >= DEF_ACTION_SEQUENCES) return o.frame;
    const i32 delay = def_graphics_table[o.def].actions[seq].delay;
    // Each frame lasts delay + 1 counts: with delay 3, a counter of 14 shows frame 3. A negative
    // delay divides by 1, and the widening keeps the addition from overflowing.
    return o.seq_frame_2 / (delay < 0 ? 1 : static_cast<i64>(delay) + 1);
}

// A standing object goes back to rest once its count has come as far as the
// resting sequence's start, on the model's counter or on the frame.
bool past_rest_start(const ObjectRecord& o) {
    if (o.def < 0 || o.def >= RESOURCE_DEF_MAX) return true;
    const ActionSequence& rest = def_graphics_table[o.def].actions[0];
    // With delay 3 and start 5 the counter mark is 4 x 4 = 16 and the frame mark is 8; reaching
    // either one is enough.
    const i64 counter_mark = (static_cast<i64>(rest.delay) + 1) * (static_cast<i64>(rest.start) - 1);
    const i64 frame_mark = 2 * static_cast<i64>(rest.start) - 2;
    return o.seq_frame_2 >= counter_mark || o.frame >= frame_mark;
}

void recompute_bounds(i32 row) { ai_compute_object_bounds(row, object_table[row].bounds); }

// Moves the target by one full turn when that makes the way shorter. Target 4000 seen from heading
// 100 becomes -96, a turn of -196 instead of 3900. The result may therefore lie outside 0..4095,
// and since only one turn is corrected, both angles should be within about a turn of each other.
i32 unwrap_near(i32 target, i32 heading) {
    if (target - heading > ANGLE_HALF_TURN) return target - ANGLE_FULL_TURN;
    if (heading - target > ANGLE_HALF_TURN) return target + ANGLE_FULL_TURN;
    return target;
}

// Gives the unit vector of a heading, with y negated: a quarter turn, 1024, points to (0, -1). Any
// angle is accepted because obj_set_angle wraps it, but the shared angle words are changed on the
// way.
void direction_of(i32 a, f32* dx, f32* dy) {
    obj_set_angle(a);
    *dx = static_cast<f32>(obj_angle_cos(angle_word));
    *dy = static_cast<f32>(-obj_angle_sin(angle_word));
}

// --- Trails ---------------------------------------------------------------------

i32 trail_spacing(i32 def) { return def > 0 && def < RESOURCE_DEF_MAX ? def_graphics_table[def].trail_value : 0; }

bool trails_allowed(i32 row) {
    return net_applying_unit_state == 0 && trail_effects_on && effects_skip_frames == 0 && ai_is_on_screen(row);
}

// Returns the new row, or -1 when the spawn gave no usable one. The effect flag is set again
// before each spawn, and callers must test for a negative row before they touch the tables.
i32 spawn_trail(i32 def, f32 x, f32 y, i32 heading, ObjectProcess process, i32 altitude) {
    spawn_context.effect_flag = SPAWN_EFFECT;
    const i32 t = obj_spawn(def, static_cast<i32>(x), static_cast<i32>(y), static_cast<i16>(heading), process,
                            static_cast<i16>(altitude), SIDE_NEUTRAL);
    if (!obj_row_in_table(t) || obj_row_is_free(t)) return -1;
    return t;
}

void mark_ground_trail(i32 t) {
    placement_table[t].kind = PLACE_KIND_GROUND;
    object_table[t].flags |= OBJF_GROUND_TRAIL;
}

void lay_air_trail(i32 row, f32 vx, f32 vy, const ResourceDef* d) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 def = def_of_trail_word(d->air_trail);
    if (def == 0 || !trails_allowed(row)) return;
    if (o.process == fx_run_script) {
        // Scripted effects leave a single rising puff on every third move instead of a filled
        // line.
        if (o.move_count % 3 != 0) return;
        const i32 t = spawn_trail(def, p.x, p.y, p.heading, fx_state_smoke_puff, p.altitude);
        if (t >= 0) object_table[t].vel_z = 2.0f;
        return;
    }
    const f32 step = std::sqrt(vx * vx + vy * vy);
    // Puffs are spread over the whole step so that a fast object leaves no gaps. A step of 20
    // gives 20 / 8 = 2, plus 1, so 3 puffs; the dense kind divides by 3 and gives 7. The added 1
    // keeps the count above zero for a very short step.
    const i32 n = static_cast<i32>(step / (armor_of(d) == ARMOR_DENSE_AIR_TRAIL ? 3.0f : 8.0f)) + 1;
    f32 bx = 0.0f, by = 0.0f;
    direction_of(p.heading, &bx, &by);
    const f32 back = static_cast<f32>(trail_spacing(o.def));
    // The line starts one step behind the tail and ends at the tail. This runs before the caller
    // adds the step to the position, so the last puff sits at the tail of the old position and the
    // next step's line carries on from there.
    const f32 sx = p.x - bx * back - vx, sy = p.y - by * back - vy;
    const ObjectProcess process = armor_of(d) == ARMOR_DENSE_AIR_TRAIL ? fx_state_anim_once_half : fx_state_anim_fast;
    for (i32 i = 0; i < n; ++i) {
        const f32 t_along = static_cast<f32>(i + 1) / static_cast<f32>(n);
        const i32 alt = o.last_altitude + static_cast<i32>((p.altitude - o.last_altitude) * t_along);
        const i32 t = spawn_trail(def, sx + vx * t_along, sy + vy * t_along, p.heading, process, alt);
        if (t < 0) return;
        placement_table[t].kind = PLACE_KIND_SMOKE;
        // Puffs nearer the start of the line begin at later frames, as if laid earlier: with three
        // of them the frames are 2, 1 and 0.
        object_table[t].frame = n - i - 1;
    }
}

// Chooses among three wakes. An undamaged vessel with a trail spacing of 10 or more leaves one
// that drifts backward, damaged units and infantry leave a short pair, and undamaged ones with a
// smaller spacing leave a single fading one. They all start the trail spacing behind the position
// and stop at the first failed spawn.
void lay_wakes(i32 row, const ResourceDef* d, f32 vx, f32 vy) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 def = def_of_trail_word(d->wake_trail);
    if (def == 0) return;
    const i32 spacing = trail_spacing(o.def);
    f32 bx = 0.0f, by = 0.0f;
    direction_of(p.heading, &bx, &by);
    const f32 wx = p.x - bx * spacing, wy = p.y - by * spacing;
    if (!is_damaged(o) && !def_is_infantry(row) && spacing >= 10) {
        const i32 back = obj_normalise_angle(p.heading + ANGLE_HALF_TURN);
        const i32 t = spawn_trail(def, wx, wy, back, fx_state_wreck_anim, p.altitude - 1);
        if (t < 0) return;
        mark_ground_trail(t);
        object_table[t].move_mode = MOVE_MODE_NAVAL;
        // The wake drifts against the heading at a quarter of a unit a step, whatever the vessel's
        // own speed.
        object_table[t].vel_x = -bx * 0.25f;
        object_table[t].vel_y = -by * 0.25f;
        return;
    }
    if (is_damaged(o) || def_is_infantry(row)) {
        const f32 len = std::sqrt(vx * vx + vy * vy);
        // The pair is set out along the actual travel; the heading stands in when the velocity is
        // zero, which would otherwise divide by zero.
        const f32 ux = len > 0.0f ? vx / len : bx, uy = len > 0.0f ? vy / len : by;
        for (i32 k = 0; k < 2; ++k) {
            const i32 t = spawn_trail(def, wx + ux * 2.0f * k, wy + uy * 2.0f * k, p.heading, fx_state_wreck_anim, -1);
            if (t < 0) return;
            mark_ground_trail(t);
            object_table[t].move_mode = MOVE_MODE_NAVAL;
            object_table[t].frame = 28 + k;
            if (o.smoke == 0) object_table[t].zoom = 0.3f;
        }
        return;
    }
    const i32 t = spawn_trail(def, wx, wy, p.heading, fx_state_anim_fast_fade, -1);
    if (t < 0) return;
    mark_ground_trail(t);
    object_table[t].move_mode = MOVE_MODE_NAVAL;
}

void lay_ground_trail(i32 row, const ResourceDef* d, f32 vx, f32 vy) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (!trails_allowed(row) || o.speed <= 0.1f || night_mission || armor_of(d) == ARMOR_INFANTRY_WADER) return;
    const i32 cls = o.terrain;
    const bool water = on_water(cls);
    const bool snow = cls == TERRAIN_HARD_SNOW || cls == TERRAIN_SOFT_SNOW;
    const i32 snow_trail = o.def > 0 ? def_graphics_table[o.def].ground_trail_2 : 0;
    const bool wanted = (!water && !snow && d->ground_trail != 0) || (water && d->wake_trail != 0) || (snow && snow_trail != 0);
    if (!wanted) return;
    // Units with a spacing of 10 or more that are undamaged and on dry, snowless ground get past
    // this on every eighth move only. The others go on each move and are thinned further down.
    const bool every_move = trail_spacing(o.def) < 10 || is_damaged(o) || water || snow;
    if (!every_move && o.move_count % 8 != 0) return;
    if (water) {
        lay_wakes(row, d, vx, vy);
        return;
    }
    // Trails are laid only where this machine looks: their draws must not
    // move the simulation's generator.
    const i32 r = plat_present_random();
    if (cls == TERRAIN_HARD_DIRT) {
        const i32 def = def_of_trail_word(d->ground_trail);
        // Only about one move in four leaves dust, and the offsets below scatter it: for draws
        // that are not negative, 3 - (0..7) lies between -4 and 3 on each axis.
        if (r % 4 != 0 || def == 0) return;
        const f32 ox = static_cast<f32>(3 - plat_present_random() % 8);
        const f32 oy = static_cast<f32>(3 - plat_present_random() % 8);
        const i32 t = spawn_trail(def, p.x + ox, p.y + oy, p.heading, fx_state_anim_once_successor, p.altitude);
        if (t >= 0) mark_ground_trail(t);
        return;
    }
    // One track is laid on each side, at a quarter turn from the heading and 0.4 of size_2 out.
    // The stored word is one above the definition to spawn, so a word of 1 would name definition 0
    // and is left out.
    if (snow && o.move_count % 4 == 0 && snow_trail >= 2) {
        for (i32 side = -1; side <= 1; side += 2) {
            f32 sx = 0.0f, sy = 0.0f;
            direction_of(p.heading + side * (ANGLE_FULL_TURN / 4), &sx, &sy);
            const f32 off = 0.4f * o.size_2;
            const i32 t = spawn_trail(snow_trail - 1, p.x + sx * off, p.y + sy * off,
                                      obj_normalise_angle(p.heading + ANGLE_HALF_TURN), fx_state_anim_once_half, p.altitude);
            if (t >= 0) mark_ground_trail(t);
        }
    }
}

// --- Action sequences while moving and standing ------------------------------------

// The sequences that other behaviours own (1, 8), the network-only reset of
// 7, and the wading ones (4..6, 9, 11, the last two holding the unit): true
// when the playing sequence is one of them and has been dealt with.
bool held_sequence(i32 row, i32 armor, f32* vx, f32* vy, void (*wading)(i32)) {
    ObjectRecord& o = object_table[row];
    const i32 seq = o.seq_state[SEQ_PLAYING];
    if (seq == 1 || seq == 8) return true;
    if (seq == 7) {
        if (placement_table[row].altitude < 1 && net_state != NET_STATE_OFF) o.seq_state[SEQ_PLAYING] = 0;
        return true;
    }
    if ((seq >= 4 && seq <= 6) || seq == 9 || seq == 11) {
        // Clears the caller's copy of the step, not vel_x and vel_y, so the unit stands still for
        // as long as the sequence lasts and can move on with its stored velocity afterwards.
        if (seq == 9 || seq == 11) *vx = *vy = 0.0f;
        if (armor == ARMOR_INFANTRY_WADER) wading(row);
        return true;
    }
    return false;
}

void moving_sequences(i32 row, const ResourceDef* d, f32* vx, f32* vy) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 seq = o.seq_state[SEQ_PLAYING];
    const i32 armor = armor_of(d);
    if (held_sequence(row, armor, vx, vy, ai_update_wading_state)) return;
    // A live ship (or slow turner) runs sequence 2 at speed; a dead one
    // moves as any other object.
    const bool sea = armor == ARMOR_SLOW_TURNER || (d && d->type == DEF_TYPE_SEA);
    if (sea && p.side != SIDE_NEUTRAL) {
        // With a top speed of 4, a ship at 1 has its counter cleared and rests, one at 3 that
        // already plays sequence 2 goes on with it, and one at 4 is put back on sequence 0.
        const f32 half = o.max_speed * 0.5f;
        if (o.speed < half) {
            o.seq_frame_2 = 0;
            obj_step_sequence(row, 0);
        } else if (seq == 2 && o.speed < o.max_speed) {
            obj_step_sequence(row, 2);
        } else {
            o.seq_state[SEQ_PLAYING] = 0;
            obj_step_sequence(row, 0);
        }
        reset_blend(o);
        return;
    }
    if (armor == ARMOR_INFANTRY_WADER && !is_dropping(o)) ai_update_wading_state(row);
    if (!has_sequences(row, d)) return;
    if (!is_dropping(o)) {
        obj_step_sequence(row, 0);
        reset_blend(o);
    } else if (seq == 2 && o.def >= 0 && o.def < RESOURCE_DEF_MAX &&
               frame_shown(row) > def_graphics_table[o.def].actions[0].start) {
        // A unit coming down is not stepped; one left on sequence 2 past the
        // resting sequence's start is set back to rest.
        obj_start_sequence(row, 0);
    }
}

void idle_sequences(i32 row, const ResourceDef* d, f32* vx, f32* vy) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 armor = armor_of(d);
    if (o.process == fx_state_smoke_puff || o.process == fx_state_animate_always || armor == ARMOR_SENSOR ||
        is_dropping(o))
        return;
    const i32 seq = o.seq_state[SEQ_PLAYING];
    if (held_sequence(row, armor, vx, vy, ai_update_wading_state_slow)) return;
    // A live ship turning on the spot plays sequence 2; otherwise it stands
    // as any other object.
    const bool sea = armor == ARMOR_SLOW_TURNER || (d && d->type == DEF_TYPE_SEA);
    if (sea && p.side != SIDE_NEUTRAL && p.heading != p.target_heading) {
        // Sequence 2 starts only from a resting sequence whose counter has left zero, and is
        // played until its step reports an end. If the ship is still turning then, the same test
        // can start it again.
        if (seq == 0 && o.seq_frame_2 != 0) {
            obj_start_sequence(row, 2);
            reset_blend(o);
        } else if (seq == 2 && obj_step_sequence(row, 2)) {
            obj_start_sequence(row, 0);
            reset_blend(o);
        }
        return;
    }
    if (armor == ARMOR_INFANTRY_WADER) {
        ai_update_wading_state_slow(row);
        return;
    }
    if (!has_sequences(row, d)) return;
    if (o.move_mode == MOVE_MODE_NAVAL && p.altitude > 0) {
        obj_step_sequence(row, 0);
        reset_blend(o);
    } else if (past_rest_start(o)) {
        o.seq_state[SEQ_PLAYING] = 0;
        reset_blend(o);
    }
}

// --- Blocked ground movement ----------------------------------------------------------

// The first heading of the fan around h, 32 units apart on alternating sides,
// along which the unit can make headway; 1 when one started an avoidance.
i32 fan_search(i32 row, f32 vx, f32 vy) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // The probe reaches as far as the step, the unit's size or 32 units, whichever is greatest: a
    // step of 3 and a size of 20 probe 32. A vehicle already on a blocked tile looks 64 ahead, to
    // find ground beyond it.
    f32 dist = std::sqrt(vx * vx + vy * vy);
    if (o.size > dist) dist = o.size;
    if (dist < 32.0f) dist = 32.0f;
    if (!def_is_infantry(row) && path_tile_blocked_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) dist = 64.0f;
    const i32 h = p.heading;
    // With no avoidance running both sides are open. Otherwise only the side already taken is
    // searched, which keeps the unit from swinging back and forth before an obstacle.
    const bool plus_ok = o.avoid_side == 1 || o.avoid_count == 0;
    const bool minus_ok = o.avoid_side == 2 || o.avoid_count == 0;
    // Every heading is tried from the same point while nothing moves: the
    // objects round it are gathered once for all of them, in a box that
    // holds every line tried (and a unit more for rounding).
    const f32 around = dist + 1.0f;
    TerrainSegmentScope still(p.x - around, p.y - around, p.x + around, p.y + around);
    // Tries +32, -32, +64, -64 and so on, so the smallest turn that works wins, and the plus side
    // wins a tie.
    for (i32 k = 1; FAN_STEP * k <= FAN_LIMIT; ++k) {
        for (i32 side = 1; side <= 2; ++side) {
            if (side == 1 ? !plus_ok : !minus_ok) continue;
            const i32 a = side == 1 ? h + FAN_STEP * k : h - FAN_STEP * k;
            f32 dx = 0.0f, dy = 0.0f;
            direction_of(a, &dx, &dy);
            const f32 px = p.x + dx * dist, py = p.y + dy * dist;
            if (path_line_too_slow(row, p.x, p.y, px, py)) continue;
            ai_start_obstacle_avoidance(row, static_cast<i32>(px), static_cast<i32>(py));
            // Written after the call above, so these are the values that stand. The target heading
            // is unwrapped around the present one to make the unit turn the short way.
            o.avoid_count = AVOID_STEPS;
            placement_table[row].target_heading = unwrap_near(obj_normalise_angle(a), h);
            o.avoid_side = side;
            return 1;
        }
    }
    return 0;
}

// Callers pass blocker - 1, so an empty blocker arrives as -1 and is turned down by the lower
// bound.
bool dynamic_row(i32 r) { return r >= static_object_count && r < object_count && !obj_row_is_free(r); }

// Decides what a ground unit does when its next position was refused; the position itself has not
// changed. Units without a usable path or already avoiding just stop, and one leaving its parent
// settles for where it stands. The others try a planned path first, may then yield to the unit in
// their way, and search the fan only if no path was given.
void handle_blocked(i32 row, f32 vx, f32 vy) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ++o.blocked_steps;
    if (o.path_data < 0 || o.avoid_count > 0) {
        o.vel_x = o.vel_y = 0.0f;
        return;
    }
    if (o.process == ai_state_move_from_parent) {
        o.dest_x = static_cast<i32>(p.x);
        o.dest_y = static_cast<i32>(p.y);
        return;
    }
    if (o.process == ai_state_backup_first) return;
    // The goal: the avoidance point on a path, a formation member's station,
    // else the aim point.
    const bool on_station = !follows_path(o) && hud_is_in_formation(row);
    const i32 gx = follows_path(o) ? o.avoid_x : on_station ? formation_slot_x(o) : o.aim_x;
    const i32 gy = follows_path(o) ? o.avoid_y : on_station ? formation_slot_y(o) : o.aim_y;
    bool path_given = false;
    // Planning waits for the second blocked step, so a single refusal costs no path search.
    // obj_move_step clears the count after a successful move, unless an avoidance is still
    // running.
    if ((o.avoid_count == 0 || net_state != NET_STATE_OFF) && o.blocked_steps > 1) {
        f32 nx = 0.0f, ny = 0.0f;
        const i32 r = path_plan_move(row, p.x, p.y, static_cast<f32>(gx), static_cast<f32>(gy), &nx, &ny, 0);
        if (r != 0) {
            // The handler to return to is kept only when it is a lasting one. Saving while already
            // on a path would store the path handler as its own successor.
            if (!follows_path(o) && o.process != ai_state_run_away && o.process != ai_state_move_away)
                o.saved_process = o.process;
            o.process = path_follow_handler;
            o.path_step = r;
            o.avoid_x = static_cast<i32>(nx);
            o.avoid_y = static_cast<i32>(ny);
            o.avoid_count = o.avoid_side = o.avoid_hold = 0;
            path_given = true;
        }
    }
    const i32 b = o.blocker - 1;
    // Of two units blocking each other only the one in the lower row yields, for 10 steps of stun,
    // so they do not both stand waiting. Networked games skip this, and a blocker that is itself
    // stunned is not waited for.
    if (net_state == NET_STATE_OFF && b > row && b < OBJ_TABLE_ROWS && object_table[b].stun == 0) {
        if (o.vel_x != 0.0f || o.vel_y != 0.0f) {
            o.vel_x = o.vel_y = 0.0f;
            o.stun = 10;
        }
    }
    if (path_given) return;
    // Two path followers in a row are taken as a queue: the rear one waits for the front one and
    // does not break out sideways.
    if (!def_is_infantry(row) && follows_path(o) && dynamic_row(b) && follows_path(object_table[b])) return;
    plat_timer_start(TIMER_BLOCKED, "Blocked");
    fan_search(row, vx, vy);
    plat_timer_stop(TIMER_BLOCKED);
}

// A ground unit that runs over a foot soldier of the other side.
// A light the object holds goes where the object goes: a glow drawn on its
// own stands over the object, one drawn with the object sits at the
// definition's light offset along the heading, further out the higher it
// flies. A muzzle flash (fixed) and a glow left on the ground (negative
// height) stay where they were made. The heading is turned into radians here
// rather than through the shared angle words, which the simulation reads.
void keep_light_with_object(i32 row) {
    const i32 slot = object_table[row].light_slot;
    if (slot < 1 || slot > LIGHT_LAST_SLOT) return;
    i32* light = light_table[slot];
    if (light[LIGHT_WORD_KIND] <= 0 || light[LIGHT_WORD_FIXED] == 1 || light[LIGHT_WORD_HEIGHT] < 0) return;
    const PlacementRecord& p = placement_table[row];
    light[LIGHT_WORD_HEIGHT] = p.altitude > 2 ? p.altitude : 2;
    f32 x = p.x, y = p.y;
    const ResourceDef* d = def_of_row(row);
    if (light[LIGHT_WORD_DRAWN] != 0 && d && d->light[4] != 0) {
        // The second remainder brings negative headings into range: -96 becomes 4000.
        const i32 turn = ((p.heading % ANGLE_FULL_TURN) + ANGLE_FULL_TURN) % ANGLE_FULL_TURN;
        const f64 a = static_cast<f64>(turn) * ANGLE_TO_RADIANS;
        // A light offset of 10 at altitude 15 reaches 30 units out, and at altitude 0 the light is
        // right at the object.
        const f32 reach = static_cast<f32>(d->light[4]) * (static_cast<f32>(p.altitude) / 5.0f);
        x += reach * static_cast<f32>(std::cos(a));
        y -= reach * static_cast<f32>(std::sin(a));
    }
    light[LIGHT_WORD_X] = static_cast<i32>(x);
    light[LIGHT_WORD_Y] = static_cast<i32>(y);
}

// Kills the foot soldier recorded in blocker when the mover is a land vehicle and the soldier
// belongs to another side that is neither neutral nor a bridge. It needs blocker as filled in by
// the check just before it in obj_move_step.
void check_run_over(i32 row) {
    ObjectRecord& o = object_table[row];
    const i32 v = o.blocker - 1;
    if (!dynamic_row(v) || v == row || !def_is_infantry(v)) return;
    PlacementRecord& vp = placement_table[v];
    const u8 side = placement_table[row].side;
    if (vp.side == SIDE_NEUTRAL || vp.side == side || vp.side == SIDE_BRIDGE) return;
    if (o.move_mode == MOVE_MODE_NAVAL || def_is_infantry(row)) return;
    ObjectRecord& victim = object_table[v];
    // The soldier leaves the unit counts here, before it is made neutral. Being neutral also keeps
    // it from being run over a second time.
    ai_uncount_unit_class(victim.def, victim.army);
    vp.side = SIDE_NEUTRAL;
    victim.blocker = 0;
    victim.impact = 50;
    victim.process = wpn_state_death;
    // The death handler is run at once as well as installed, so dying starts in this step. The
    // mover's blocker is then cleared, so that no later code treats the dead soldier as an
    // obstacle.
    wpn_state_death(v);
    o.blocker = 0;
}

}  // namespace

namespace {
// Fills both tables from the computed functions, which do not depend on the tables being ready.
HeadingTrig fill_heading_trig() {
    HeadingTrig t;
    for (i32 a = 0; a < ANGLE_FULL_TURN; ++a) {
        t.cos[a] = obj_angle_cos_computed(a);
        t.sin[a] = obj_angle_sin_computed(a);
    }
    return t;
}
}  // namespace

f64 obj_angle_cos_computed(i32 a) { return std::cos(a * ANGLE_TO_RADIANS); }
f64 obj_angle_sin_computed(i32 a) { return std::sin(a * ANGLE_TO_RADIANS); }
// Built during start-up of the program. The order between source files is not fixed then, so
// initialisers elsewhere must not read it.
const HeadingTrig heading_trig = fill_heading_trig();

// Wraps any angle into 0..4095 and stores it as a word and in radians: 5000 becomes 904 and -96
// becomes 4000. The next call replaces both values.
void obj_set_angle(i32 a) {
    if (a >= ANGLE_FULL_TURN) {
        a %= ANGLE_FULL_TURN;
    } else if (a < 0) {
        // A whole number of turns below zero is 0, not 4096: callers index
        // 4096-entry tables with the result.
        a = ANGLE_FULL_TURN - ((-a) % ANGLE_FULL_TURN);
        if (a == ANGLE_FULL_TURN) a = 0;
    }
    angle_word = a;
    angle_radians = a * ANGLE_TO_RADIANS;
}

i32 obj_normalise_angle(i32 a) {
    obj_set_angle(a);
    return angle_word;
}

// Gives the size of the remaining turn, but also rewrites the row: heading is wrapped and
// target_heading moved to within half a turn of it. obj_turn_step subtracts the two directly and
// depends on this having been done. A row outside the table reports 0, the same as one already
// aligned.
i32 obj_heading_error(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    PlacementRecord& p = placement_table[row];
    p.heading = static_cast<i16>(obj_normalise_angle(p.heading));
    p.target_heading = unwrap_near(p.target_heading, p.heading);
    const i32 e = p.target_heading - p.heading;
    return e < 0 ? -e : e;
}

i32 obj_turn_toward_vector(i32 row, f32 dx, f32 dy) {
    if (!obj_row_in_table(row)) return 0;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    p.heading = static_cast<i16>(obj_normalise_angle(p.heading));
    // An object in the air with a turn_delta keeps the target heading it has; for all others the
    // delta is cleared and the vector sets the target.
    if (!(p.altitude >= 2 && o.turn_delta != 0)) {
        o.turn_delta = 0;
        p.target_heading = r3d_angle_of_vector_scaled(dx, dy);
    }
    return obj_heading_error(row);
}

// Levels an object in the air by 20 a step once its heading has settled. From 350 that takes 18
// steps, the last one dropping the remaining 10 to zero so that the roll does not swing about it.
void obj_relax_bank(i32 row) {
    if (!obj_row_in_table(row)) return;
    PlacementRecord& p = placement_table[row];
    if (p.heading != p.target_heading || p.altitude < 2) return;
    i32 roll = p.roll;
    while (roll > 4095) roll -= ANGLE_FULL_TURN;
    while (roll < -4095) roll += ANGLE_FULL_TURN;
    // Takes the short way to level: a roll of 4000 is handled as -96.
    if (roll > ANGLE_HALF_TURN) roll -= ANGLE_FULL_TURN;
    if (roll < -ANGLE_HALF_TURN) roll += ANGLE_FULL_TURN;
    if (roll > 20) roll -= 20;
    else if (roll < -20) roll += 20;
    else roll = 0;
    p.roll = static_cast<i16>(roll);
}

void obj_turn_step(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    // Outside a network session the boost grows with each step that still has a turn to make, by 2
    // on the ground and 1 in the air, so a long turn speeds up. It falls back to zero once the
    // heading is reached.
    if (net_state == NET_STATE_OFF && p.heading != p.target_heading)
        o.turn_boost += p.altitude <= 0 ? 2.0f : 1.0f;
    else
        o.turn_boost = 0.0f;
    if (armor_of(d) == ARMOR_NO_TURN) return;
    if (def_is_infantry(row)) {
        o.turn_flags = 0;
        // Soldiers on the ground face their target at once; the error worked out below is then
        // zero and nothing further turns them.
        if (p.altitude <= 1 && !is_aircraft(o)) p.heading = static_cast<i16>(p.target_heading);
    }
    if (o.max_speed > 0.0f && o.max_speed <= 1.0f && p.altitude <= 0 && d && d->rotate_link != ROTATE_LINK_TURRET)
        p.heading = static_cast<i16>(p.target_heading);
    i32 bank = 0;
    i32 rate = static_cast<i32>(static_cast<f32>(ai_get_turn_rate(row, &bank)) + o.turn_boost);
    // Ground units that are nearly standing turn six times as fast, from a base of at least 10: a
    // rate of 4 becomes 60 and one of 15 becomes 90.
    if (o.speed <= 1.5f && o.max_speed >= 1.0f && p.altitude <= 0) rate = (rate > 10 ? rate : 10) * 6;
    const i32 error = p.target_heading - p.heading;
    // Corrections of less than 32 units add no bank, so small course changes do not tip the
    // aircraft.
    if (error > -32 && error < 32) bank = 0;
    const bool flying = p.altitude >= 2;
    if (error > 0) {
        i32 step = rate;
        if (flying && is_aircraft(o)) {
            if (p.roll < BANK_LIMIT) p.roll = static_cast<i16>(p.roll + bank);
            // The division is in whole numbers: a plane turns by 1 a step until its roll has come
            // to 350, and by rate + 1 from there, so it banks before it really turns. The other
            // direction mirrors this.
            if (o.mode_byte == MODE_PLANE) step = rate * ((p.roll + BANK_LIMIT) / (2 * BANK_LIMIT)) + 1;
        }
        // Held to the remaining error, so the turn never overshoots. The heading can leave 0..4095
        // here and is wrapped again by obj_heading_error.
        p.heading = static_cast<i16>(p.heading + (step < error ? step : error));
    } else if (error < 0) {
        i32 step = rate;
        if (flying && is_aircraft(o)) {
            if (p.roll > -BANK_LIMIT) p.roll = static_cast<i16>(p.roll - bank);
            if (o.mode_byte == MODE_PLANE) step = rate * ((BANK_LIMIT - p.roll) / (2 * BANK_LIMIT)) + 1;
        }
        p.heading = static_cast<i16>(p.heading - (step < -error ? step : -error));
    }
    obj_relax_bank(row);
}

void obj_turn_toward_aim_point(i32 row) {
    if (!obj_row_in_table(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    obj_turn_toward_vector(row, static_cast<f32>(o.aim_x) - p.x, static_cast<f32>(o.aim_y) - p.y);
    obj_turn_step(row);
}

// Advances one row by a step. Returns 1, also for a free or invalid row, except when a torpedo
// goes off: then the result of obj_kill is passed on and the rest of the step is skipped.
i32 obj_move_step(i32 row) {
    if (!obj_row_in_table(row) || obj_row_is_free(row)) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    const i32 armor = armor_of(d);
    const bool naval = o.move_mode == MOVE_MODE_NAVAL;
    const bool infantry = def_is_infantry(row) != 0;

    if (o.flags & OBJF_FADING_IN) {
        o.zoom += 0.1f;
        if (o.zoom >= 1.0f) {
            o.zoom = 1.0f;
            o.flags &= ~OBJF_FADING_IN;
        }
    }
    // Last step's blocker (row + 1, negated); a word from a save or a peer
    // that names no row is none.
    o.blocker = o.blocker < 0 && o.blocker >= -OBJ_TABLE_ROWS ? -o.blocker : 0;

    // Turning, terrain and slope scale these copies, so a slowed step does not wear down the
    // stored velocity. Stun zeroes the copies alone, and the unit can go on with its old velocity
    // when it ends.
    f32 vx = o.stun != 0 ? 0.0f : o.vel_x;
    f32 vy = o.stun != 0 ? 0.0f : o.vel_y;
    const bool on_ground = p.altitude < 1;
    const bool turning = p.heading != p.target_heading;

    if (turning) {
        const bool moving = vx != 0.0f || vy != 0.0f;
        // The order of the cases matters. On a blocked tile, or while avoiding on a path, a ground
        // unit turns on the spot; with turn_flags set it creeps on, so a step of 4 becomes 1 for
        // naval units and 0.2 for others. In the air, turning costs no speed here.
        if (on_ground && moving && path_tile_blocked_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) {
            vx = vy = 0.0f;
        } else if (!on_ground) {
            o.turn_flags = 0;
        } else if (follows_path(o) && o.avoid_count != 0) {
            vx = vy = 0.0f;
        } else if (o.turn_flags != 0 && !(follows_path(o) && o.path_data == 0)) {
            const f32 keep = naval ? 0.25f : 0.05f;
            vx *= keep;
            vy *= keep;
        } else {
            o.turn_flags = 0;
        }
    }

    if (o.avoid_count < 0) {
        o.avoid_count = 0;
        o.avoid_side = 0;
    } else if (!turning) {
        // Runs down only while the heading is settled, so an avoidance lasts for its steps of
        // straight travel, however long the turn into it took.
        if (o.avoid_count > 0) --o.avoid_count;
    } else if (o.avoid_count < 1) {
        o.avoid_count = 0;
        o.avoid_side = 0;
    }

    if (armor == ARMOR_SLOW_TURNER && (p.heading != o.drawn_heading || turning)) {
        vx *= 0.1f;
        vy *= 0.1f;
    }
    if (on_ground && turning) {
        // These factors multiply: a supply vehicle turning on a path keeps 0.3 x 0.25 = 0.075 of
        // what the cases above left. The turning flag was read earlier, so it still holds after a
        // soldier's heading has been set to its target.
        if (d && d->type == DEF_TYPE_SUPPLY) {
            vx *= 0.3f;
            vy *= 0.3f;
        }
        if (follows_path(o)) {
            if (infantry) {
                p.heading = static_cast<i16>(p.target_heading);
            } else {
                vx *= 0.25f;
                vy *= 0.25f;
            }
        }
        if (o.speed >= 2.0f && o.goal_distance < 128.0f) {
            if (infantry) p.heading = static_cast<i16>(p.target_heading);
            else ai_brake_on_approach(row, -1.0f);
        }
    }

    // The sum loses its fraction: from altitude 10, a climb of 0.5 leaves 10 while a fall of 0.5
    // gives 9. If the sum is not a number, the altitude stays as it was.
    if (o.vel_z != 0.0f) p.altitude = clamped_word(p.altitude + o.vel_z, p.altitude);

    bool bounds_done = false;
    if (vx != 0.0f || vy != 0.0f) {
        ai_accelerate_to_cruise(row, &vx, &vy);
        o.speed_step = o.speed;
        if (naval && armor != ARMOR_FLAT_HULL && !hud_is_in_formation(row))
            p.roll = list_of_speed(o.speed);
        if (p.kind == PLACE_KIND_OBJECT && p.side != SIDE_NEUTRAL) {
            if (armor == ARMOR_MINE_WAKER) ai_wake_nearby_mines(0, row);
            if (armor != ARMOR_UNLISTED_SILENT && armor != ARMOR_SILENT)
                trig_handle_event(row, TRIGGER_EVENT_MOVED);
        }
        if (p.altitude < 1 && armor != ARMOR_PARTICLE && o.process != fx_run_script && p.kind == PLACE_KIND_OBJECT) {
            // The unit found in the way stays recorded until the next step's
            // move, so that the handlers see who blocks them (and stop short
            // of a goal a standing unit holds).
            ai_check_blocking_unit_ahead(row);
            check_run_over(row);
        }
        moving_sequences(row, d, &vx, &vy);
        if (p.altitude != 0 && p.kind == PLACE_KIND_OBJECT &&
            (o.primary_command == CMD_MOVE || (o.flags & (OBJF_SATELLITE | OBJF_SUBMERGED)) ||
             armor == ARMOR_SUBMERGED || armor == ARMOR_JAMMER))
            ai_spot_enemies(row);

        // These objects skip all ground questions below: those in the air, those whose definition
        // can cross impassable ground, and sides above SIDE_OTHER apart from torpedoes.
        const bool free_movement = p.altitude > 0 || factor_of(d, TERRAIN_NOPASS) != 0.0f ||
                                   (p.side > SIDE_OTHER && armor != ARMOR_TORPEDO);
        if (free_movement) {
            ++o.move_count;
            if (d && factor_of(d, TERRAIN_NOPASS) == 0.0f && p.altitude > 0) lay_air_trail(row, vx, vy, d);
            p.x += vx;
            p.y += vy;
            // The position index has to be told after each change of x or y, or searches by
            // position would look for the row in its old place.
            obj_index_moved(row);
            if (p.kind <= PLACE_KIND_PROJECTILE || p.altitude < 1) {
                recompute_bounds(row);
                bounds_done = true;
            }
        } else {
            // The ground under, ahead and at the next position is asked about
            // while nothing moves: the objects round the unit are gathered
            // once for the three questions. A blast or a trail changes the
            // objects, so the sharing ends before either.
            std::optional<TerrainSegmentScope> still;
            {
                // The points asked lie within a step (which the slope may
                // lengthen) and a size of the unit; any beyond are asked in full.
                const f32 m = 2.0f * (std::fabs(vx) + std::fabs(vy)) + std::fabs(o.size) + 2.0f;
                still.emplace(p.x - m, p.y - m, p.x + m, p.y + m);
            }
            const i32 x = static_cast<i32>(p.x), y = static_cast<i32>(p.y);
            const i32 under = map_terrain_class_at(x, y);
            const f32 f = factor_of(d, under);
            // Ground that is slow but passable never takes a step below 0.15 of its length.
            // Standing on impassable ground costs 0.6 instead of everything, so that a unit which
            // has ended up there can still get off it.
            if (!(impassable_class(under) && f == 0.0f)) {
                if (f > 0.15f) {
                    const f32 k = o.process == ai_state_backup_first ? 0.9f : f;
                    vx *= k;
                    vy *= k;
                } else {
                    vx *= 0.15f;
                    vy *= 0.15f;
                    if (o.process == ai_state_move_from_parent) {
                        // A unit leaving its parent makes this slow ground its destination, and
                        // rolls on at 0.15 x 0.25 = 0.0375 of its step.
                        o.dest_x = x;
                        o.dest_y = y;
                        vx *= 0.25f;
                        vy *= 0.25f;
                    }
                }
            } else {
                vx *= 0.6f;
                vy *= 0.6f;
            }
            if (armor == ARMOR_TORPEDO) {
                const i32 ahead = map_terrain_class_at(static_cast<i32>(p.x + vx), static_cast<i32>(p.y + vy));
                // Goes off when either the ground under it or the ground one step ahead has a
                // factor of zero. The blast and the impact effect still need the row, so the kill
                // comes last.
                if (factor_of(d, ahead) <= 0.0f || f <= 0.0f) {
                    still.reset();
                    wpn_blast_around_object(row, o.weapon_p4, o.weapon_p2);
                    ai_spawn_impact_effect(row);
                    return obj_kill(row);
                }
            }

            ai_apply_slope_to_speed(row, &vx, &vy);
            const f32 nx = p.x + vx, ny = p.y + vy;
            // Changed for the terrain questions that follow and put back after the last of them. A
            // return added in between would leave it set for the other rows.
            const i32 saved_ignored = terrain_ignored_row;
            if (o.process == ai_state_travel_at_target || (o.state_flags & STATEF_RECON))
                terrain_ignored_row = o.target > 0 ? o.target : 0;
            const bool backing = o.process == ai_state_backup_first || o.process == ai_state_move_from_parent;
            i32 ahead;
            // Close to its goal a naval unit on a path or backing up asks about the single next
            // point. Otherwise the line from there along the heading is asked about, half a size
            // long for naval units and a full size for others, so the bow counts as well as the
            // centre.
            if (naval && (follows_path(o) || backing) && o.goal_distance < 64.0f) {
                ahead = map_terrain_class_at(static_cast<i32>(nx), static_cast<i32>(ny));
            } else {
                f32 dx = 0.0f, dy = 0.0f;
                direction_of(p.heading, &dx, &dy);
                const f32 reach = naval ? o.size * 0.5f : o.size;
                ahead = map_first_class_change_on_line(static_cast<i32>(nx), static_cast<i32>(ny),
                                                       static_cast<i32>(nx + dx * reach), static_cast<i32>(ny + dy * reach));
            }
            if (ahead == TERRAIN_ICEPACK && is_damaged(o) && o.smoke != 0) ahead = TERRAIN_HARD_SNOW;
            if (!naval && o.process == ai_state_travel_at_target && o.goal_distance < 96.0f) ahead = TERRAIN_HARD_DIRT;
            const i32 previous = o.terrain;
            // This class feeds the move count and the ground trail, which reads it from the row.
            // Whether the unit may move is asked separately below, for the next position itself.
            o.terrain = ahead;
            if (factor_of(d, ahead) > 0.0f || p.side == SIDE_NEUTRAL || (impassable_class(under) && under == previous) ||
                o.process == ai_state_plane_take_off || o.process == ai_state_land_at_base) {
                if (armor != ARMOR_INFANTRY_WADER) ++o.move_count;
                if (d) {
                    if (trails_allowed(row)) still.reset();
                    lay_ground_trail(row, d, vx, vy);
                }
            }
            const i32 next = map_terrain_class_at(static_cast<i32>(nx), static_cast<i32>(ny));
            still.reset();
            terrain_ignored_row = saved_ignored;
            // Besides passable ground, the move is granted to a unit already on impassable ground,
            // which must be able to leave it, and to units that are forced, on a path or
            // travelling at a target. All others stay where they are and are handled as blocked.
            if (factor_of(d, next) > 0.0f || impassable_class(under) || (o.state_flags & STATEF_FORCE_MOVE) ||
                follows_path(o) || o.process == ai_state_travel_at_target) {
                p.x = nx;
                p.y = ny;
                obj_index_moved(row);
                if (o.avoid_count <= 0) o.blocked_steps = 0;
                if (p.kind == PLACE_KIND_OBJECT) {
                    recompute_bounds(row);
                    bounds_done = true;
                }
            } else {
                handle_blocked(row, vx, vy);
            }
        }
    } else {
        if (naval && armor != ARMOR_FLAT_HULL && !hud_is_in_formation(row))
            p.roll = list_of_speed(o.speed);
        if (armor == ARMOR_SUBMERGED || (o.flags & (OBJF_SATELLITE | OBJF_SUBMERGED))) ai_spot_enemies(row);
        idle_sequences(row, d, &vx, &vy);
        o.speed_step = 0.0f;
        ai_apply_slope_to_speed(row, &vx, &vy);
    }

    // A request to stop that is used up here. The move above has already been made, so the stop
    // takes effect from the next step.
    if (o.move_flags != 0) {
        o.move_flags = 0;
        o.vel_x = o.vel_y = o.vel_z = 0.0f;
        if (p.kind <= PLACE_KIND_PROJECTILE || p.altitude < 1) {
            recompute_bounds(row);
            bounds_done = true;
        }
    }
    // Rows whose box was not renewed above take turns, one in 32 each step: row 37 has 37 & 31 = 5
    // and is renewed on ticks 5, 37, 69 and so on.
    if (!bounds_done && (row & 31) == (simulation_tick & 31) &&
        (p.kind <= PLACE_KIND_PROJECTILE || p.altitude < 1))
        recompute_bounds(row);
    // Comes last, so that the light gets this step's final position and altitude.
    keep_light_with_object(row);
    return 1;
}
