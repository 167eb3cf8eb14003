#pragma once
// Drawing the world's objects over the terrain: the base images, every
// object in depth order with the previews, then the selection marks and
// countdown bars. Each takes the mission view rectangle, the camera and the
// zoom of the frame (screen pixels per world unit). On the way every object's
// screen rectangle is written for picking to read back next frame.
#include "host/types.h"
#include "sim/objects.h"

// Bits of an object's flag word that decide whether and how it is drawn.
constexpr u32 OBJ_ALWAYS_SHOWN_FLAG = OBJF_SEEN;  // seen by side 1
// Shown only in the editors: satellites carry the bit, so in play they are
// never drawn on the view.
constexpr u32 OBJ_EDITOR_ONLY_FLAG = OBJF_SATELLITE;
constexpr u32 OBJ_HIDDEN_FLAG = OBJF_SUBMERGED;  // under water: hidden from the other side
constexpr u32 OBJ_REVEALED_FLAG = OBJF_REVEALED;
constexpr u32 OBJ_DRAWN_IN_BASE_LAYER = OBJF_DRAWN_IN_BASE_LAYER;

// Graphic word bits beside the kinds of the definition store.
constexpr u32 GFX_BLENDED = 0x08000000u;
constexpr u32 GFX_ANIM_MODE_2_BIT = 0x04000000u;
constexpr u32 GFX_ANIM_MODE_3_BIT = 0x02000000u;
// A word with none of these is a map overlay number.
constexpr u32 GFX_KIND_BITS = 0xF0000000u;

// Where the screen rectangle of an object that is not drawn points.
constexpr i32 SCREEN_OFF = -200;
// Objects this far outside the view are still drawn (their art may reach in).
constexpr i32 CULL_MARGIN = 300;

// Heads of the depth buckets, 3 x the display height of them used per frame;
// -1 empty. Objects of one bucket are chained through their draw link.
constexpr i32 DEPTH_BUCKETS_MAX = 3072;
extern i32 depth_bucket_table[DEPTH_BUCKETS_MAX];
// Advanced once per view_draw_world_objects: the editors' selected object
// blinks by it.
extern i32 world_draw_frame_counter;
// Advanced once per view_draw_object_layer_b: targeted objects' marks blink by it.
extern i32 marker_blink_counter;
// Steps through the candidate points of the placement preview.
extern i32 preview_candidate_counter;

void view_draw_object_layer_a(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
// Nothing when there are no objects.
void view_draw_world_objects(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
void view_draw_object_layer_b(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);

// The tests the drawing makes of a row, for the drawers and their tests.
// 1 when a used row may be drawn this frame; the layer form leaves out the
// rules by ARMOR class and the editor-only flag.
i32 view_object_drawable(i32 row);
i32 view_layer_object_drawable(i32 row);
// 1 when a point (x, y) relative to the view's corner lies within the cull
// margin around a width x height view.
i32 view_in_cull(f32 x, f32 y, i32 width, i32 height);
// The depth bucket of a row whose view-relative y (lift included) is y.
i32 view_depth_key(i32 row, f32 y);
// Buckets used this frame: 3 x the display height, within the table.
i32 view_depth_bucket_count();
