#pragma once
// Drawing one model instance: its vertices turned by the attitude and the
// camera tilt (kept between draws while nothing changed), its faces lit,
// culled and sorted into depth buckets, its shadow quad first, then every
// face filled into the 16-bit frame by the software rasterizers.
#include "host/types.h"
#include "render3d/model.h"
#include "render3d/raster.h"

// Switches and values the callers set around a draw.
extern i32 current_light_mode;     // the drawn model's light mode during a draw
extern i32 model_fade_level;       // 0 none; 1..8 strong, 9..16 light see-through; more only unlit
extern i32 backface_culling_on;    // faces turned away are skipped
// Every model is turned again while it is set: a display-mode change and
// applied settings set it (the origin and depth a cached transform holds may
// have changed), and the mission loop clears it after the object passes that
// follow.
extern i32 force_retransform;
extern f32 object_draw_scale;      // the object's own scale (1 unless the world drawing sets it)
extern i32 object_shadow_allowed;  // the object being drawn may cast a model shadow
// Written by every draw: twice the screen extent of the transformed model, plus 2.
extern i32 model_screen_width;
extern i32 model_screen_height;
// Written by r3d_measure_model_extent.
extern i32 model_extent_width;
extern i32 model_extent_height;

// Depth buckets of the faces of one draw: keys 0..511 and -1..-511 (by -key);
// -1 empty. Empty between draws.
constexpr i32 FACE_BUCKETS = 512;
extern i32 face_depth_buckets[2][FACE_BUCKETS];

// The two triangles of the shadow quad and the record each face is filled from.
extern PolygonRecord shadow_polygons[2];
extern PolygonRecord software_polygon;

// Draws model `row` with its origin at screen (x, y); roll, heading and pitch
// in 4096 units a turn. A row past the table, free, or without faces draws
// nothing.
void r3d_draw_model(i32 row, i32 x, i32 y, i32 roll, i32 heading, i32 pitch, f32 zoom, i32 altitude, i32 ground);
// The draw itself, for a row in use with faces.
void r3d_model_pipeline(i32 row, i32 x, i32 y, i32 roll, i32 heading, i32 pitch, f32 zoom, i32 altitude,
                        i32 ground);
// Size of the model turned by the attitude and seen under the camera tilt, at `scale`.
void r3d_measure_model_extent(i32 row, i32 roll, i32 heading, i32 pitch, f32 scale);
// The detail level a model is drawn from: 0 unless a drawer asks for one
// (requested_lod), then the highest level from there down that the row holds.
i32 r3d_select_frame_slot(i32 row);

// Sets the mesh's vertices between two of the frame_count frames (each
// vertex_count x 3 floats) and recomputes its normals; frame numbers outside
// the frames leave the mesh as it is.
void mdl_interpolate_frame(Mesh* mesh, const f32* frames, i32 frame_count, i32 position, i32 count, i32 steps,
                           i32 wrap, i32 previous);

// Drops the poses kept for the mesh of a model row (its vertices change);
// the release also gives back their memory (the mesh goes).
void r3d_forget_mesh_poses(const Mesh* mesh);
void r3d_release_mesh_poses(const Mesh* mesh);

// The face and vertex lighting rules.
i32 r3d_face_shade(const f32* rotated_normal);
f32 r3d_vertex_light(f32 normal_y, const f32 bands[3]);
