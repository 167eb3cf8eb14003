#include "ai/ground_movement.h"

#include <cmath>

#include "ai/behaviour_move.h"
#include "ai/manoeuvres.h"
#include "map/path_requests.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {

constexpr i32 ARMOR_SLOW_TURNER = 50;
constexpr i32 TURRET_AIMED = 256;

i32 on_water(i32 terrain) { return terrain >= 10 && terrain <= 12; }

}  // namespace

i32 ai_get_turn_rate(i32 row, i32* bank) {
    if (bank) *bank = 0;
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 s = o.speed;
    const ResourceDef* d = def_of_row(row);
    if (p.altitude > 0) {
        if (o.mode_byte == MODE_HELICOPTER) {
            if (bank) *bank = static_cast<i32>(3.0f * s + 1.0f);
            return static_cast<i32>(4.0f * s + 60.0f);
        }
        if (bank) *bank = static_cast<i32>(6.0f * s + 1.0f);
        return static_cast<i32>(4.0f * s + 10.0f);
    }
    if (s > 1.0f) {
        if (d && d->armor_class == ARMOR_SLOW_TURNER) {
            if (bank) *bank = 40;
            return 10;
        }
        if (on_water(o.terrain)) return static_cast<i32>(4.85f * s + 0.7f);
        return static_cast<i32>(12.0f * s + 1.0f);
    }
    const i32 part = o.part_rows[0];
    if (d && d->rotate_link == TURRET_AIMED && part > 0 && part < OBJ_TABLE_ROWS) return 0;
    return 20;
}

void ai_brake_on_approach(i32 row, f32 distance) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.altitude < 1 && o.id != 0) {
        o.speed = o.max_speed;
        return;
    }
    if (def_is_infantry(row) || o.mode_byte == MODE_PLANE) return;
    if ((o.state_flags & 4u) && o.speed <= 1.5f) return;
    if (distance < 0.0f) {
        o.speed = std::fmin(o.speed * 0.95f, o.max_speed);
        if (o.speed <= 0.001f && o.max_speed > 0.0f) o.speed = 0.001f;
    } else if (distance < 96.0f && p.altitude < 1 && o.move_mode == 2) {
        o.speed = std::fmax(std::fmin((distance + 1.0f) * 0.010471204f * o.max_speed, o.max_speed), 0.001f);
        o.seq_state[0] = 2;
    } else if (distance < 64.0f) {
        if (p.altitude < 1) o.speed = std::fmin((distance + 1.0f) * 0.016129032f * o.max_speed, o.max_speed);
        else if (o.mode_byte == MODE_HELICOPTER)
            o.speed = std::fmin((distance + 1.0f) * 0.02f * o.max_speed, o.max_speed);
    }
}

void ai_accelerate_to_cruise(i32 row, f32* vx, f32* vy) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if ((p.altitude < 1 && o.id != 0) || def_is_infantry(row)) {
        o.speed = o.max_speed;
        return;
    }
    if (o.mode_byte == MODE_PLANE) return;
    if (p.kind != PLACE_KIND_OBJECT || p.side == SIDE_NEUTRAL || o.max_speed == 0.0f) return;
    const f32 v = std::sqrt(*vx * *vx + *vy * *vy);
    if (o.speed_step > 1.0f && v < o.max_speed - 0.1f) {
        o.speed = v;
        o.speed_step = v;
    } else if (o.speed_step <= 1.0f) {
        o.speed = 1.0f;
        *vx /= o.max_speed;
        *vy /= o.max_speed;
    }
    if (o.speed < o.max_speed) o.speed *= 1.15f;
    if (o.speed > o.max_speed) o.speed = o.max_speed;
}

// stand-in: the slope does not change the speed.
void ai_apply_slope_to_speed(i32, f32*, f32*) {}

void ai_set_velocity_from_heading(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const f64 a = placement_table[row].heading * 0.001533980787841797;
    o.vel_x = static_cast<f32>(o.speed * std::cos(a));
    o.vel_y = static_cast<f32>(-o.speed * std::sin(a));
}

// stand-in: only the stun count runs down; nobody steers round a blocker.
i32 ai_steer_around_blockers(i32 row) {
    if (!obj_row_in_table(row) || net_state != NET_STATE_OFF) return 0;
    ObjectRecord& o = object_table[row];
    if (o.stun > 0) --o.stun;
    return 0;
}

void ai_start_obstacle_avoidance(i32 row, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    o.avoid_x = x;
    o.avoid_y = y;
    o.path_id = 0;
    o.avoid_count = 0;
    o.avoid_side = 0;
    o.path_data = 0;
    o.avoid_hold = 0;
    if (o.process != path_follow_handler && o.process != ai_state_move_away && o.process != ai_state_run_away)
        o.saved_process = o.process;
    o.process = path_follow_handler;
}

// stand-in: a stopped ship is not nudged.
void ai_nudge_stopped_ship(i32) {}
// stand-in: overlapping units stay where they are.
void ai_push_off_overlap(i32) {}
