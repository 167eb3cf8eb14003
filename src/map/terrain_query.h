#pragma once
// Terrain classes and the movement category each belongs to.
#include "host/types.h"

constexpr i32 TERRAIN_CLASS_COUNT = 16;

constexpr i32 TERRAIN_CAT_BLOCKED = 0;
constexpr i32 TERRAIN_CAT_LAND = 1;
constexpr i32 TERRAIN_CAT_WATER = 2;
constexpr i32 TERRAIN_CAT_NONE = 3;
constexpr i32 TERRAIN_CAT_CLIFF = 4;

extern const i32 terrain_category_table[TERRAIN_CLASS_COUNT];
