#pragma once
// The mission camera (follow, zoom, scrolling, keeping inside the map) and
// the shell's in-game keys that work on the selection.
#include "host/types.h"
#include "shell/mission_state.h"

// Where the zoom eases to (the zoom slider and scripts set it).
extern f32 camera_zoom_target;
// The world point under the mouse, and that of the last mouse press.
extern i32 mouse_world_x, mouse_world_y;
extern i32 mouse_press_world_x, mouse_press_world_y;
// Unit category filter: 1 land, 2 sea, 3 air, 4 or 18.
extern i32 unit_category_filter;

// Moves (x, y) so that the view it centres lies inside the map.
void shell_clamp_camera(i32* x, i32* y, f32 zoom);
// Tracked object and camera mode.
void shell_update_camera_follow(i32* x, i32* y);
// Once per frame after the simulation step: follow, zoom easing (from the
// third frame of the mission), the zoom limit, Alt+1 and edge scrolling.
void shell_camera_frame(i32 frame_counter);
// Arrow-key scrolling (after the menu bar's hot rectangles are registered).
void shell_camera_arrow_keys();
// The mouse's world point, the view click and Alt+right-drag panning, when
// nothing of the interface lies under the mouse.
void shell_camera_mouse();
// Clamps the camera and publishes it for the drawers.
void shell_publish_camera();

// Category keys and buttons; `draw` says whether the buttons are drawn this frame.
void shell_handle_order_keys(i32 draw);
void shell_handle_task_force_keys();
// Insert and Ctrl+A.
void shell_handle_selection_keys();
// Whether the player may select and command the object.
i32 shell_is_object_commandable(i32 row);
// Live volume level (16384 full) for a settings value 0..1024.
i32 shell_volume_from_setting(i32 v);

// Start-of-mission values (and for tests).
void shell_reset_camera();
