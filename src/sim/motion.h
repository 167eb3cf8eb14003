#pragma once
// Angles, turning and the per-step movement of one object. Angles are
// 4096ths of a turn, 0 along +x, counter-clockwise with y up; world y grows
// downward, so heading a points along (cos a, -sin a).
#include "host/types.h"

constexpr i32 ANGLE_FULL_TURN = 4096;
constexpr i32 ANGLE_HALF_TURN = 2048;
constexpr f64 ANGLE_TO_RADIANS = 0.001533980787841797;

// cos and sin of a whole angle a, exactly std::cos(a * ANGLE_TO_RADIANS) and
// std::sin of the same: one table filled by that expression serves 0..4095,
// the heading of every object at every step; other angles are computed.
struct HeadingTrig {
    f64 cos[ANGLE_FULL_TURN], sin[ANGLE_FULL_TURN];
};
extern const HeadingTrig heading_trig;
f64 obj_angle_cos_computed(i32 a);
f64 obj_angle_sin_computed(i32 a);
inline f64 obj_angle_cos(i32 a) {
    return static_cast<u32>(a) < static_cast<u32>(ANGLE_FULL_TURN) ? heading_trig.cos[a] : obj_angle_cos_computed(a);
}
inline f64 obj_angle_sin(i32 a) {
    return static_cast<u32>(a) < static_cast<u32>(ANGLE_FULL_TURN) ? heading_trig.sin[a] : obj_angle_sin_computed(a);
}

// The last angle normalised by obj_set_angle, and the same in radians.
extern i32 angle_word;
extern f64 angle_radians;

// Normalises into 0..4095 and sets angle_word and angle_radians.
void obj_set_angle(i32 a);
// The normalised angle (also left in angle_word).
i32 obj_normalise_angle(i32 a);

// Aims the object's target heading along (dx, dy) (unless a flying object's
// turn is running) and returns the heading error, 0..2048.
i32 obj_turn_toward_vector(i32 row, f32 dx, f32 dy);
// The heading error without choosing a new target.
i32 obj_heading_error(i32 row);
// One step of turning toward the target heading, with banking in the air.
void obj_turn_step(i32 row);
// A flier that has finished its turn levels its wings.
void obj_relax_bank(i32 row);
void obj_turn_toward_aim_point(i32 row);

// Moves one object by one step: damping while turning, terrain speed
// factors, blocking and the search for a free heading, trails. 1, or the
// result of obj_kill when the object destroyed itself on impassable ground.
i32 obj_move_step(i32 row);
