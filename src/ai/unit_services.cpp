/*
 * Provides a behaviour that flies an object to its aim point and removes it there, along with
 * scans of the object table for something near a point. The scans go through the used rows in
 * order and stop at the first match.
 */
#include "ai/unit_services.h"

#include <cmath>

#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"

namespace {

constexpr i32 NEAR_POINT_REACH = 64;
constexpr i32 BRIDGE_REACH = 64;
constexpr i32 FLY_OFF_ARRIVAL = 32;

// Adding a half before truncating rounds to the nearest whole, so a limit of 64 still admits 64.4.
i32 rounded_length(f32 dx, f32 dy) { return static_cast<i32>(std::sqrt(dx * dx + dy * dy) + 0.5f); }

}  // namespace

i32 ai_always_false(i32) { return 0; }

i32 ai_state_fly_off(i32 row) {
    if (row <= 0 || row >= OBJ_TABLE_ROWS) return 1;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const f32 dx = static_cast<f32>(o.aim_x) - p.x;
    const f32 dy = static_cast<f32>(o.aim_y) - p.y;
    obj_turn_toward_vector(row, dx, dy);
    o.state_counter += 1;
    // Arrival is tested before any movement, and the result of obj_kill is passed on so the caller
    // learns what became of the row.
    if (rounded_length(dx, dy) <= FLY_OFF_ARRIVAL) return obj_kill(row);
    obj_turn_step(row);
    o.state_flags &= ~STATEF_HOLD;
    const bool turning_on_ground = p.heading != p.target_heading && p.altitude < 1;
    // An object still turning on the ground moves at a third of its speed; once airborne it keeps
    // full speed through the turn.
    const f32 speed = turning_on_ground ? o.speed / 3.0f : o.speed;
    // Sets angle_radians, which the next two lines read, so it must follow the turn step and
    // precede them.
    obj_set_angle(p.heading);
    o.vel_x = speed * static_cast<f32>(std::cos(angle_radians));
    o.vel_y = -speed * static_cast<f32>(std::sin(angle_radians));
    return 1;
}

i32 ai_object_near_point(i32 x, i32 y) {
    const i32 used = obj_used_rows();
    for (i32 row = 1; row < used; ++row) {
        if (obj_row_is_free(row)) continue;
        const f32 dx = placement_table[row].x - static_cast<f32>(x);
        const f32 dy = placement_table[row].y - static_cast<f32>(y);
        if (rounded_length(dx, dy) <= NEAR_POINT_REACH) return row;
    }
    return 0;
}

i32 ai_kind8_object_near(i32 x, i32 y) {
    const i32 used = obj_used_rows();
    for (i32 row = 0; row < used; ++row) {
        const ResourceDef* d = def_of_row(row);
        if (!d || d->type != DEF_TYPE_BRIDGE || d->armor_class == ARMOR_INERT) continue;
        const i32 dx = static_cast<i32>(placement_table[row].x) - x;
        const i32 dy = static_cast<i32>(placement_table[row].y) - y;
        // Strictly less, so a bridge exactly 64 away does not count.
        if (static_cast<i64>(dx) * dx + static_cast<i64>(dy) * dy < static_cast<i64>(BRIDGE_REACH) * BRIDGE_REACH)
            return 1;
    }
    return 0;
}
