#pragma once
// The mini-map: a movable window of at most 128 x 128 pixels showing the
// whole map (terrain and static objects rendered once, unit dots, fog and
// the camera's outline each frame), the zoom slider beside it on the lower
// panel and the three small buttons there (side panel, sticky attack,
// mini-map on and off).
#include "host/types.h"
#include "media/image.h"

// Slider knob position 0..58; 58 stands for a zoom of 1.0.
constexpr i32 HUD_ZOOM_SLIDER_MAX = 58;
extern i32 hud_zoom_slider;

constexpr i32 MINIMAP_SIZE = 128;
// The window's corner (y -1: not placed yet), whether it is shown, and the
// display-mode change's request to place it again.
extern i32 minimap_x, minimap_y;
extern i32 minimap_shown;
extern i32 minimap_reposition;
// Set when the pointer is over the map part of the window; the mission loop
// clears it every frame.
extern i32 minimap_mouse_over;
// The attack button pressed with nothing selected: attack mode opens once
// units are selected.
extern i32 sticky_attack_request;
// The rendered map, mw x mh of a 128 x 128 block; null until first drawn.
extern Image minimap_image;

// Rounds a zoom down to a whole number of 32nds, so that tile edges stay on
// whole pixels while the view eases from one zoom to another.
void hud_snap_zoom_to_32nds(f32* zoom);
// Zoom back to 1.0 and the knob to its end.
void hud_reset_zoom_slider(f32* zoom);

// The scale of the map into the window and the picture's size; 0 for a map
// without cells (no mini-map then).
i32 hud_minimap_scale(f32* scale, i32* width, i32* height);

// mode -1: the input pass; above 0: the drawing pass. It may move the
// camera and the zoom target and fill the zoom step (each may be null).
void hud_draw_minimap(i32 mode, f32* zoom_target, i32* camera_x, i32* camera_y, f32* zoom_step);
// The three buttons beside it, every frame.
void hud_draw_minimap_toggle(i32 draw);
void hud_set_minimap_position(i32 x, i32 y);
// Its button images and picture buffers.
void hud_load_minimap_button_images();
void hud_free_minimap_button_images();
// The rendered map goes; the next call renders it again.
void hud_free_minimap_buffers();
// 1 while the player drags the window by its handle.
i32 hud_minimap_being_dragged();
