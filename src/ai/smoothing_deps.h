#pragma once
// Services of the carrier code, the effects, the patrol-path
// panel and the 3D batch that the display smoothing and its drawers call,
// with the names and signatures their owners give them. Those not written
// yet have stand-ins.
#include "host/types.h"
#include "media/image.h"
#include "ui/hud_clocks.h"  // the light filters; the night one carries the glow texture

// Parks a carrier's aircraft on its deck slots, at its drawn position.
void ai_place_carried_units(i32 row);

// Level of the full-screen white flash (1600 when a nuclear blast goes off).
extern i32 screen_flash;
// The flash counter + 1 while the flash quad is emitted, 0 otherwise.
extern i32 screen_fade_level;
// The flash quad of the 3D batch: four times the screen, in one colour.
void r3d_emit_flash_quad(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 r, i32 g, i32 b);

// The patrol path being laid: up to 16 world points (x, y).
constexpr i32 PATROL_MARKER_MAX = 16;
extern i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2];
extern i32 patrol_marker_count;
