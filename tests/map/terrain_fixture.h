#pragma once
// A clean terrain store for each test, and pictures to put in it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "map/editor_state.h"
#include "map/sector_files.h"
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

// Everything a tile file load leaves in the library, to compare two loads.
struct TileLibraryState {
    i32 count = 0, capacity = 0;
    std::vector<u16> words, pixels;  // a tile without pixels gives none
    std::vector<i32> pixel_owners, checksums, remap;
    std::vector<u32> masks;
    bool operator==(const TileLibraryState&) const = default;
};

inline TileLibraryState tile_library_state() {
    TileLibraryState s;
    s.count = terrain_tile_count;
    s.capacity = tile_library_capacity;
    for (i32 i = 0; i < terrain_tile_count; ++i) {
        const TerrainTile& t = terrain_tile_table[i];
        s.words.insert(s.words.end(), {t.class_word, t.special_anim, t.reserved, t.level, t.next_tile, t.link_group});
        s.pixel_owners.push_back(t.pixels ? static_cast<i32>((t.pixels - terrain_tile_pixel_pool) / TILE_PIXELS) : -1);
        if (t.pixels) s.pixels.insert(s.pixels.end(), t.pixels, t.pixels + TILE_PIXELS);
        s.checksums.push_back(terrain_tile_checksum_table[i]);
    }
    if (terrain_tile_mask_table)
        s.masks.assign(terrain_tile_mask_table, terrain_tile_mask_table + static_cast<size_t>(tile_library_capacity) * MAP_TILE_SIZE);
    s.remap.assign(tile_remap_table, tile_remap_table + TILE_REMAP_SIZE);
    return s;
}

class TerrainTest : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }

private:
    static void clear() {
        map_keep_tile_libraries(false);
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
