#pragma once
// Shared by the world drawing's files: the view of one call, the object being
// drawn with its scales, and the projections from world to screen.
#include "host/types.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "media/image.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

// Profiling timers of the draw kinds.
constexpr i32 TIMER_3D_OBJECTS = 16;
constexpr i32 TIMER_2D_OBJECTS = 17;
constexpr i32 TIMER_2D_ANIM = 18;
constexpr i32 TIMER_2D_BASE = 19;

inline bool world_has_pixels(const Image* image) { return image && image->pixels; }

// The overlay a graphic word names, or null: words come from map files, so
// a number past the table is skipped rather than read.
inline const MapOverlay* world_overlay_at(u32 number) {
    if (!map_overlay_table || map_overlay_count <= 0 || number >= static_cast<u32>(map_overlay_count)) return nullptr;
    return &map_overlay_table[number];
}
inline Image world_overlay_image(const MapOverlay& o) { return Image{o.pixels, o.width, o.height, o.colour_key, 0, 0, 0}; }
// Where one overlay lands on the screen; each drawer places its own.
struct OverlayBox {
    i32 x, y, w, h;
};
// Map art in its box with its shadow overlay drawn first (null: none to
// draw), or, for shadow art, only the darkening.
void world_draw_overlay(const MapOverlay& art, const OverlayBox& box, const MapOverlay* shadow,
                        const OverlayBox& shadow_box);

struct ViewFrame {
    i32 left, top, width, height;
    i32 camera_x, camera_y;
    f32 zoom;
};

// One object in the walk, after r3d_set_shadow_params for its altitude.
struct ObjectDraw {
    i32 row;
    const ResourceDef* def;      // null: none (static art)
    const DefGraphics* graphics; // null with def
    i32 def_index;
    f32 s_alt;  // view scale at the object's altitude
    f32 s;      // s_alt x the object's own draw scale
    i32 lift;   // pixels the object is drawn higher
};

// A definition number that names a loaded definition (0 is none).
inline bool world_def_valid(i32 def) { return def >= 1 && def < resource_def_count && def < RESOURCE_DEF_MAX; }

bool world_editor_running();
// Used rows: a graphic word, and a definition unless the row is static art.
bool world_row_in_use(i32 row);
// The definition index of a row (0 none) and its records.
i32 world_def_index(i32 row);
// The editors' selected object is hidden on one frame of four (by `frame`).
bool world_blink_hidden(i32 row, i32 frame);
// Carried and not riding where it can be seen (editors show it all the same).
bool world_carried_out_of_sight(i32 row);
void world_set_screen_rect(i32 row, i32 x, i32 y, i32 altitude, i32 w, i32 h);
void world_set_off_screen(i32 row);

// Projections. The argument one: (left + trunc(z (X - camera x)), ...).
i32 world_arg_x(const ViewFrame& v, f32 x);
i32 world_arg_y(const ViewFrame& v, f32 y);
// The draw one through the terrain's view origin, less a scaled hot spot
// (unlifted; callers take the lift off y).
i32 world_draw_x(const ViewFrame& v, f32 x, f32 hot);
i32 world_draw_y(const ViewFrame& v, f32 y, f32 hot);
// 1 when the rectangle touches the view and has a size.
bool world_rect_visible(const ViewFrame& v, i32 x, i32 y, i32 w, i32 h);
// A hot spot with 0 on either axis means the centre of the picture.
void world_hot_spot(i32 hx, i32 hy, const Image* image, i32* out_x, i32* out_y);

// Per graphic row of an object: k = -1 the object itself, 0.. its parts.
void world_draw_graphic_row(const ViewFrame& v, ObjectDraw& d, i32 k);
// Clocks, build-site ghost and editor brackets after the object's rows.
void world_draw_object_extras(const ViewFrame& v, ObjectDraw& d);
// The deploy marker, the placement preview and the pointer arrows.
void world_draw_deploy_marker(const ViewFrame& v);
void world_draw_placement_preview(const ViewFrame& v);
void world_draw_pointer_arrows(const ViewFrame& v);
