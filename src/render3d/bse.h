#pragma once
// The binary model file: a model's mesh and animation frames block by block,
// as the model viewer writes them and the loader reads them back.
//
//   "BSE1", u32 faces F, u32 vertices V, u32 frames N,
//   "VERT" V x (f32 x, y, z), "POLY" F x 32-byte face records,
//   "COLR" F x 9 colour bytes, "UVS0" F x 6 f32, "FLAG" F x u32,
//   "FRMS" V x N x (f32 x, y, z)      only when N > 0,
//   "SCAL" f32 draw scale when written,
//   "AUVS" F x N x 6 f32              only with animated UVs.
// Only "SCAL" and "AUVS" are told by their tags; the others are skipped.
#include "host/types.h"
#include "render3d/model.h"

constexpr u32 BSE_HEADER_SIZE = 16;
constexpr u32 BSE_TAG_SIZE = 4;
constexpr u32 BSE_VERTEX_BYTES = 12;
constexpr u32 BSE_FACE_BYTES = 32;
constexpr u32 BSE_COLOUR_BYTES = 9;
constexpr u32 BSE_UV_BYTES = 24;
constexpr u32 BSE_FLAG_BYTES = 4;

// Reads a binary model file into the row's mesh and frames. The row is
// already cleared, with its draw scale set and its texture loaded. A file
// whose counts, vertex offsets or blocks do not agree with its bytes is
// refused with a message: 0, and whatever was read stays for the caller to
// free with the row. 1 when read.
i32 mdl_read_bse(const char* file, i32 row);
// The same over a file already in memory (the fuzzer's entry).
i32 mdl_parse_bse(const u8* data, u32 size, i32 row);

// Writes the mesh: name cut after its first full stop, then "BSE" (".BSE"
// appended to a name without one). A mesh without colours first gets all
// 255, which it keeps. 1 when the whole file was written.
i32 mdl_write_bse(Mesh* mesh, const char* name, i32 frame_count, const f32* frames, f32 scale);
