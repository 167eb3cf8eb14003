#pragma once
// The mission camera: following a tracked unit, easing the zoom, scrolling at
// the screen edges, with the arrow keys and by Alt-dragging, and keeping the
// view inside the map. camera_x, camera_y, camera_zoom and camera_zoom_target
// live with the other mission words (sim/mission_state.h) because the game
// core reads and sets them.
#include "host/types.h"
#include "shell/order_keys.h"
#include "sim/mission_state.h"
// The view and the menu area the camera centres on.
#include "shell/shell_words.h"

// Object id the camera stays on (0 none); a selected unit replaces it.
extern i32 camera_tracked_id;
// Calls left in the jump to a located unit (camera mode 2).
extern i32 camera_locate_count;
// Arrow-key scroll speeds, -64..64 world units a simulation step's time.
extern f32 camera_scroll_speed_x, camera_scroll_speed_y;
// Set while the left button is held in the view over nothing with a base
// selected (the view click and the panels read it).
extern i32 view_hold_flag;
// A left click landed in the view this frame.
extern i32 view_clicked;
// The world point at the top-left corner of the menu area, published with
// the camera for the drawers.
extern i32 camera_view_left, camera_view_top;

// The camera modes are mission words (sim/mission_state.h).

// Moves (x, y) so that the view it centres lies inside the map: left and
// top edges first, then right and bottom.
void shell_clamp_camera(i32* x, i32* y, f32 zoom);
// Tracked object and camera mode.
void shell_update_camera_follow(i32* x, i32* y);
// Once per frame after the simulation step: follow, zoom easing, the zoom
// limit, Alt+1 and edge scrolling. frame_counter counts the frames the
// mission ran before this one; the zoom eases from the third frame on.
void shell_camera_frame(i32 frame_counter);
// Arrow-key scrolling (after the menu bar's hot rectangles are registered),
// at the same pace whatever the frame rate.
void shell_camera_arrow_keys();
// The mouse's world point and the view click when nothing of the interface
// lies under the mouse (or a drag box is open), and Alt+right-drag panning.
void shell_camera_mouse();
// Clamps the camera and publishes it for the drawers.
void shell_publish_camera();

// Live volume level (16384 full) for a settings value 0..1024.
i32 shell_volume_from_setting(i32 v);

// Start-of-mission values (and for tests): the camera position is kept, as
// the mission start places it on the first builder only while it is (0, 0).
void shell_reset_camera();
