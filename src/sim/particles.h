#pragma once
// Particle scripts at work: the process that runs a script on an object, one
// step at a time, and the registers it keeps in the object's record.
#include "host/types.h"

// The process of a script object: runs its instructions until one waits, then
// moves it by its motion registers, lays its smoke trail, animates it and
// lands it on water. Returns 1, or obj_kill's result when the script ends.
i32 fx_run_script(i32 row);

// Registers by number, over both register blocks of the record (0..23); the
// marked ones are integers, the others floats.
constexpr i32 FX_REG_SPEED_DELTA = 0;
constexpr i32 FX_REG_SPEED_RATE = 1;
constexpr i32 FX_REG_ZOOM_DELTA = 2;
constexpr i32 FX_REG_ZOOM_RATE = 3;
constexpr i32 FX_REG_YAW_DELTA = 4;
constexpr i32 FX_REG_SCRIPT = 5;  // int: index into the script table
constexpr i32 FX_REG_PC = 6;      // int: the slot the next step starts at
constexpr i32 FX_REG_YAW_RATE = 7;
constexpr i32 FX_REG_PITCH_DELTA = 8;
constexpr i32 FX_REG_PITCH_RATE = 9;
// int: 0 run; 1..8191 steps left; FX_WAIT_ANIMATION; FX_WAIT_HEIGHT (with
// the condition in state_data_4); FX_WAIT_GROUND.
constexpr i32 FX_REG_WAIT = 10;
constexpr i32 FX_REG_ROLL_DELTA = 11;
constexpr i32 FX_REG_ROLL_RATE = 12;
// The altitude delta and rate: a script's climb per step and its change; a
// shell's vertical speed and gravity.
constexpr i32 FX_REG_ALT_DELTA = 13;
constexpr i32 FX_REG_ALT_RATE = 14;
constexpr i32 FX_REG_WATER_EFFECT = 15;  // int: definition; 0 "Splash"
constexpr i32 FX_REG_SMOKE_DEF = 16;     // int: 0 no trail
constexpr i32 FX_REG_SMOKE_ZOOM = 17;
constexpr i32 FX_REG_SMOKE_SPACING = 18;
constexpr i32 FX_REG_SMOKE_X = 19;  // int: the last smoke point (its altitude is last_altitude)
constexpr i32 FX_REG_SMOKE_Y = 20;  // int
constexpr i32 FX_REG_MOVE_MODE = 21;      // int: above 0 along the heading only, -1 backwards
constexpr i32 FX_REG_ANIM_INTERVAL = 22;  // int: steps between frame advances
constexpr i32 FX_REG_ANIM_FRAMES = 23;    // int: frames per advance
constexpr i32 FX_REG_COUNT = 24;

constexpr i32 FX_WAIT_ANIMATION = 16384;
constexpr i32 FX_WAIT_HEIGHT = -1;
constexpr i32 FX_WAIT_GROUND = -2;

f32 fx_register_f(i32 row, i32 reg);
void fx_set_register_f(i32 row, i32 reg, f32 value);
i32 fx_register_i(i32 row, i32 reg);
void fx_set_register_i(i32 row, i32 reg, i32 value);
// Starts script `script` on the object from its first instruction: registers
// cleared, process fx_run_script.
void fx_start_script(i32 row, i32 script);
