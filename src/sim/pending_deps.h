#pragma once
// Calls into the path and command-list code that are on their way to the
// main line, each declared with the name and signature its owner gives it.
#include "host/types.h"
#include "map/fog.h"
#include "map/terrain_classes.h"
#include "sim/map_bounds.h"
#include "sim/sequences.h"

i32 path_tile_blocked_at(i32 x, i32 y);
i32 path_line_too_slow(i32 row, f32 x0, f32 y0, f32 x1, f32 y1);
void path_smooth_next();
void path_clear_refcounts();
void path_add_reference(i32 row);
i32 path_plan_move(i32 row, f32 sx, f32 sy, f32 gx, f32 gy, f32* nx, f32* ny, i32 mode);
void path_age_requests();
void path_process_requests();

void obj_run_command_lists();
void obj_mark_commanded();
i32 obj_run_queued_order(i32 row);
