#pragma once
// The map editor's picture of the whole map.
#include "host/types.h"

// Writes the loaded map as a width x height TGA, one pixel per world unit,
// black where there is no terrain. Returns 1 when the whole file was written,
// 0 without a map or when it could not be written.
i32 img_export_map_tga(const char* path, i32 width, i32 height);
