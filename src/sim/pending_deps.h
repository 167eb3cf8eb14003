#pragma once
// Calls into the map bounds, action sequences, terrain queries, fog, path
// and command-list code that are on their way to the main line. Each one
// here is declared with the name and signature its owner gives it.
#include "host/types.h"
#include "sim/map_bounds.h"
#include "sim/sequences.h"

u8 fog_visibility_at(i32 x, i32 y);
void fog_reveal_circle(i32 x, i32 y, i32 value, i32 radius);
void fog_update_tick();

constexpr i32 TERRAIN_PASSABLE = 0;
constexpr i32 TERRAIN_NOPASS = 1;
constexpr i32 TERRAIN_ROAD = 3;
constexpr i32 TERRAIN_ICEPACK = 4;
constexpr i32 TERRAIN_HARD_DIRT = 6;
constexpr i32 TERRAIN_SOFT_DIRT = 7;
constexpr i32 TERRAIN_OCEAN = 10;
constexpr i32 TERRAIN_STREAM = 12;
constexpr i32 TERRAIN_HARD_SNOW = 13;
constexpr i32 TERRAIN_SOFT_SNOW = 14;
constexpr i32 TERRAIN_CLIFF = 15;
extern i32 terrain_ignored_row;
extern i32 terrain_asking_row;
i32 map_first_class_change_on_line(i32 x0, i32 y0, i32 x1, i32 y1);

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
