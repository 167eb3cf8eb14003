#pragma once
// What the selected units are going to do, drawn over the view: a moving
// dashed line from each unit through its current and queued orders, every
// point marked with its order's icon (Delete and a press on a queued icon
// takes that order back); the command icon set; the turning portrait of the
// unit-information box and the select marker the scripts place on the panel;
// and the local player's unit count.
#include "host/types.h"
#include "media/image.h"

// The dash phase moves 8 pixels a simulation tick.
extern i32 order_line_phase;
// Each segment and each icon point is drawn once a frame, whatever number of
// units share it: the caches hold the first 100 of each.
constexpr i32 HUD_LINE_CACHE_MAX = 100;
void hud_advance_order_line_phase();
void hud_reset_order_line_caches();
// 1 when the four keys are already cached; else 0, and they are cached while
// there is room.
i32 hud_order_line_already_drawn(i32 x0, i32 y0, i32 x1, i32 y1);
i32 hud_order_point_already_drawn(i32 x, i32 y);
// One segment in screen pixels, clipped to the screen and written only
// inside the view rectangle.
void hud_draw_order_segment(i32 x0, i32 y0, i32 x1, i32 y1, i32 view_x, i32 view_y, i32 view_w, i32 view_h);
// The order lines of one selected row. (camera_x, camera_y) is the world point
// at the view's corner (view_x, view_y).
void hud_draw_queued_command_paths(i32 row, i32 view_x, i32 view_y, i32 view_w, i32 view_h, i32 camera_x,
                                   i32 camera_y, f32 zoom);

// The icons of the orders, by order code; codes 25..27 stay empty.
constexpr i32 COMMAND_ICON_COUNT = 28;
extern Image hud_command_icon_table[COMMAND_ICON_COUNT];
extern const char* const command_icon_files[COMMAND_ICON_COUNT];
void hud_load_command_icons();
void hud_free_command_icons();
// The icon slot an order code of the row shows (20, the question mark, for
// anything unknown or missing).
i32 hud_command_icon_slot(i32 code, i32 row);
void hud_draw_command_icon(i32 code, i32 row, i32 x, i32 y, i32 w, i32 h);

// Shared by the portrait (+4 a call) and the select marker (held at 1440).
extern i32 portrait_rotation;
// The frame of a graphic with `count` frames at `heading`.
i32 hud_portrait_frame(i32 heading, i32 count);
void hud_draw_unit_portrait(i32 x, i32 y, i32 w, i32 h, i32 def);
void hud_draw_selected_unit_model(i32 x, i32 y, i32 def);

// Units and combat units of the local player's row block in a network game.
extern i32 player_unit_count, player_combat_unit_count;
i32 hud_count_player_units();
