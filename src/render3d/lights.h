#pragma once
// Dynamic lights: short-lived coloured glows of muzzle flashes, impacts,
// burning wrecks and explosions. The simulation claims a slot; once per
// frame the mission loop animates every slot (steady, flickering, fading in
// or out) and draws the glows no object draws; the world drawing draws the
// glows of the lights its objects hold. Purely visual: the simulation never
// reads a light back.
#include "host/types.h"

constexpr i32 LIGHT_SLOTS = 256;
constexpr i32 LIGHT_SLOT_WORDS = 15;
// Slot 0 is never handed out; this one is overwritten when all others are busy.
constexpr i32 LIGHT_LAST_SLOT = LIGHT_SLOTS - 1;

// The words of a slot, in order.
constexpr i32 LIGHT_WORD_KIND = 0;    // 0 free, else a LIGHT_ kind
constexpr i32 LIGHT_WORD_RED = 1;     // base colour levels
constexpr i32 LIGHT_WORD_GREEN = 2;
constexpr i32 LIGHT_WORD_BLUE = 3;
constexpr i32 LIGHT_WORD_LEVEL = 4;   // base size and intensity
constexpr i32 LIGHT_WORD_X = 5;       // world position
constexpr i32 LIGHT_WORD_Y = 6;
constexpr i32 LIGHT_WORD_HEIGHT = 7;  // above the ground; negative: stays where it was made
constexpr i32 LIGHT_WORD_FADE = 8;
constexpr i32 LIGHT_WORD_DRAWN = 9;   // 0 drawn by the update, 1 with its object, -1 finished while still held
constexpr i32 LIGHT_WORD_FIXED = 10;  // 1: does not follow its object (muzzle flashes)
constexpr i32 LIGHT_WORD_CUR_RED = 11;  // this frame's colour and level, as drawn
constexpr i32 LIGHT_WORD_CUR_GREEN = 12;
constexpr i32 LIGHT_WORD_CUR_BLUE = 13;
constexpr i32 LIGHT_WORD_CUR_LEVEL = 14;

// Kinds.
constexpr i32 LIGHT_STEADY = 1;
constexpr i32 LIGHT_FLICKER = 2;
constexpr i32 LIGHT_FADE_OUT = 3;
constexpr i32 LIGHT_FADE_IN = 4;
// Added to a kind: the light belongs to no object and the update draws it.
constexpr i32 LIGHT_STANDALONE = 128;

// What a light's height word holds for the light of a particle-script object.
constexpr i32 LIGHT_HEIGHT_SCRIPT_OBJECT = 2;

// One light: its LIGHT_SLOT_WORDS words, in the order above.
using LightSlot = i32[LIGHT_SLOT_WORDS];
extern LightSlot light_table[LIGHT_SLOTS];

// The live dynamic-lights switch (from the settings): while it is off no
// light is made, animated or drawn.
extern i32 dynamic_lights_on;

// Claims a slot for a light at world point (x, y) `height` above the ground
// and returns it (1..255); 0 when lights are off.
i32 r3d_add_light(i32 x, i32 y, i32 kind, i32 red, i32 green, i32 blue, i32 level, i32 height);
// Once per frame of the mission loop: animates the slots and, when `draw`
// is set, draws the glows no object draws.
void r3d_update_lights(i32 draw);
// The per-frame glow count grid (mission start and end, shutdown).
void r3d_free_light_grid();

// The glow grid: one count per 64 x 64-pixel screen cell; at most this many
// glows are drawn in a cell per frame.
constexpr i32 LIGHT_GRID_CELL = 64;
constexpr i32 LIGHT_GRID_CELL_GLOWS = 3;
// Its columns and rows (0 while there is none).
i32 r3d_light_grid_columns();
i32 r3d_light_grid_rows();
// Counts a glow at screen point (x, y), held into the grid; false when its
// cell is full already or there is no grid.
bool r3d_light_grid_take(i32 x, i32 y);
