#pragma once
// LightWave objects: the big-endian IFF form "LWOB" with its points ("PNTS")
// and polygons ("POLS"), and the line-based ".uv" side file beside it that
// gives the faces their texture coordinates and translucency marks.
#include "host/types.h"

// At most this many polygons of an object become faces.
constexpr i32 LWO_MAX_POLYGONS = 2047;

// Reads an object held in memory (and its side file, null when there is
// none) into the row's mesh, as mdl_read_lwo_mesh does with the files; `file`
// names the object in the log. A chunk running past the file, a polygon
// running past its chunk or naming a point the object lacks refuses it: 0,
// and whatever was made stays for the caller to free with the row.
i32 mdl_parse_lwo(const u8* object, u32 size, const u8* side, u32 side_size, i32 row, f32 scale,
                  const f32 orientation[9], const char* file);
// The name of an object's side file: the name up to its first full stop past
// the start, then ".uv".
void mdl_lwo_side_name(const char* file, char* out, i32 out_size);
