#pragma once
// The map's static objects (pieces of overlay art) drawn in depth order into
// the map editor's view and, scaled, into the mini-map image. Both take the
// view rectangle (left, top, width, height in pixels), the camera's world
// point and the zoom (pixels per world unit).
#include "host/types.h"

// Heads of the depth buckets the two drawers share (3 x display height used);
// 0xFFFF is an empty bucket and ends a chain.
constexpr i32 STATIC_BUCKET_COUNT = 3072;
constexpr u16 STATIC_BUCKET_EMPTY = 0xFFFF;
extern u16 static_bucket_table[STATIC_BUCKET_COUNT];

// Map editor: the lodgements, raised by the terrain height under them, the
// editor's selected one blinking. Nothing when the map has no overlays.
void view_draw_static_objects_sorted(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom);
// Mini-map image: the static rows' art (and their parts) centred on their
// points.
void view_draw_minimap_static_objects(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y,
                                      f32 zoom);
// A carried object shows (on the mini-map) only while it rides on top of its
// carrier, parked on a deck or standing on a transporter, which leaves it a
// ground level; an object carried by nothing always does.
bool view_shown_on_carrier(i32 row);
