#pragma once
// The terrain question every other part asks: the class at a world point.
#include "host/types.h"

// Points outside the map read as class 1 instead of 0 while this is set.
extern i32 terrain_outside_is_nopass;

i32 map_terrain_class_at(i32 x, i32 y);

// The same question under the name the mission loader uses.
inline i32 map_query_terrain_class(i32 x, i32 y) { return map_terrain_class_at(x, y); }
