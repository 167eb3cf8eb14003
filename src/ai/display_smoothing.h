#pragma once
// What the player sees between two simulation steps: every object is drawn
// at a position, altitude and attitude that follow the simulated ones
// smoothly, frame by frame. Beside that, the per-step services the movement
// code asks of foot soldiers in water and of every row's goal distance, and
// three small drawers of the mission view: the pulsing selection box, the
// patrol route being laid and the full-screen flash.
#include "host/types.h"
#include "sim/objects.h"

// Each row's drawn altitude as it stood before this frame's smoothing. The
// simulation does not read it: the air trails take the step's previous
// altitude from last_altitude, which the step itself writes, so that nothing
// in the world depends on how often frames are drawn.
extern i32 previous_drawn_altitude[OBJ_TABLE_ROWS];

// Once per frame (mission loop, mission editor): every used row remembers its
// drawn altitude, then is smoothed.
void ai_smooth_all_display_positions();
// One row: a new, effect-like or editor row snaps to its placement; any other
// eases toward it.
void ai_smooth_display_position(i32 row);

// Per step for foot soldiers, from the movement step: the frame source and
// the wading, swimming and climbing-out sequences by the ground under them,
// with the occasional wake. The slow variant runs while the soldier stands.
void ai_update_wading_state(i32 row);
void ai_update_wading_state_slow(i32 row);

// Refreshes `goal_distance` (the float distance to the aim point).
void ai_update_goal_distance(i32 row);

// A w x h tinted box centred on (x, y) with an inner box that grows and
// shrinks on a 16-phase cycle; mode 2 tints green, any other red. Returns 1.
i32 ai_draw_pulsing_box(i32 x, i32 y, i32 w, i32 h, i32 mode);
// The patrol route being laid: a marker at each point and a dotted, closed
// line through them, kept inside the view rectangle.
void ai_draw_patrol_route(i32 view_x, i32 view_y, i32 view_w, i32 view_h, i32 camera_x, i32 camera_y, f32 scale);
// Once per frame: steps the full-screen flash down and draws it.
void ai_fade_screen_overlay();

// Back to the start of a mission (the box phase and its call counter).
void ai_reset_display_state();
