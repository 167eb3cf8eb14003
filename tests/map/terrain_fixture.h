#pragma once
// A clean terrain store for each test, and pictures to put in it.
#include <gtest/gtest.h>

#include <array>

#include "map/editor_state.h"
#include "map/terrain.h"
#include "sim/objects.h"

using TilePicture = std::array<u16, TILE_PIXELS>;

// Every pixel seed + its position, wrapped to 15 bits, so pictures with
// different seeds differ and no two rows are alike.
inline TilePicture tile_picture(u16 seed) {
    TilePicture p{};
    for (i32 i = 0; i < TILE_PIXELS; ++i) p[i] = static_cast<u16>((seed * 131 + i) & 0x7FFF);
    return p;
}

inline TilePicture flat_picture(u16 value) {
    TilePicture p{};
    p.fill(value);
    return p;
}

class TerrainTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

private:
    static void clear() {
        map_reset_terrain_store();
        map_editor_active = 0;
        map_editor_animating = 0;
        editor_current_tile = 0;
        editor_current_overlay = 0;
        editor_view_x = 0;
        editor_view_y = 0;
        static_object_count = 0;
    }
};
