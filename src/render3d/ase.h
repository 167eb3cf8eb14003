#pragma once
// ASCII scene exports: materials and submaterials, every geometry object's
// mesh appended to one model, vertex colours and texture faces; and the
// per-frame meshes of the objects' animation.
#include <string>
#include <vector>

#include "host/types.h"

constexpr i32 ASE_SUBMATERIALS = 33;  // submaterial slots 0..32
constexpr i32 ASE_NAME_SIZE = 256;
// Lines longer than this come in pieces.
constexpr u32 ASE_LINE_LONGEST = 255;

// What the last mesh read leaves for the animation reader, one entry per
// geometry object in file order (skeleton parts too): its name (empty for a
// skeleton part, whose geometry is not read) and where its vertices and
// faces begin in the model's mesh.
extern i32 ase_object_count;
extern std::vector<std::string> ase_object_names;
extern std::vector<i32> ase_object_vertex_base;
extern std::vector<i32> ase_object_face_base;
// Frames the last animation read found.
extern i32 ase_frame_count;

// Reads an export held in memory into the row's mesh, as mdl_read_ase_mesh
// does with the file; `file` names it in the log and gives the folder its
// pictures are looked for in. A negative count, or a count of more entries
// than the text has lines, refuses it: 0, and whatever was made stays for
// the caller to free with the row.
i32 mdl_parse_ase(const u8* text, u32 size, i32 row, f32 scale, const f32 orientation[9], const char* file);

// Reads the per-frame vertex positions of the objects of the last mesh read
// from an export. `frames` is frame_count x vertex_count x 3 floats from the
// caller; every frame first holds the row's own vertices, so an object
// without animation stands still. When `frames` is given, the slot receives
// a new array of frame_count x face_count x 6 texture coordinates (frame by
// frame, each first the row's own). Returns the frames found (at most
// frame_count); 0 when the file is missing or refused.
i32 mdl_load_ase_animation(const char* file, f32* frames, i32 vertex_count, f32 scale, i32 frame_count,
                           i32 face_count, f32** animated_uvs, i32 row);
i32 mdl_parse_ase_animation(const u8* text, u32 size, f32* frames, i32 vertex_count, f32 scale, i32 frame_count,
                            i32 face_count, f32** animated_uvs, i32 row, const char* file);
