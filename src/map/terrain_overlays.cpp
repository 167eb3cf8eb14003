// The overlay table: static map art, one record per piece, grown one at a time
// as the editor or the overlay file adds them.
#include <cstring>

#include "map/editor_state.h"
#include "map/terrain.h"
#include "platform/memory.h"

MapOverlay* map_overlay_table = nullptr;
i32 map_overlay_count = 0;

i32 map_add_overlay(const MapOverlay* record) {
    const i32 index = map_overlay_count;
    auto* table = static_cast<MapOverlay*>(plat_alloc((index + 1) * static_cast<i32>(sizeof(MapOverlay))));
    if (map_overlay_table) std::memcpy(table, map_overlay_table, static_cast<size_t>(index) * sizeof(MapOverlay));
    plat_free_ptr(map_overlay_table);
    map_overlay_table = table;
    map_overlay_count = index + 1;

    MapOverlay& o = table[index];
    o = MapOverlay{};
    if (record) {
        o.pixels = record->pixels;
        o.width = record->width;
        o.height = record->height;
        o.colour_key = record->colour_key;
    }
    editor_current_overlay = index;
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 0;
    return index;
}

void map_free_overlays() {
    for (i32 i = 0; i < map_overlay_count; ++i) plat_free_ptr(map_overlay_table[i].pixels);
    plat_free_ptr(map_overlay_table);
    map_overlay_count = 0;
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 0;
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
}

void map_hold_overlay_columns(MapOverlay& o) {
    // The drawing reads the columns as offsets into the art's left half.
    const i32 half = o.width / 2;
    if (half < 1) {
        o.left_column = 0;
        o.right_column = 0;
        return;
    }
    if (o.left_column >= half) o.left_column = static_cast<u8>(half - 1);
    if (o.right_column >= half) o.right_column = static_cast<u8>(half - 1);
    if (o.right_column <= o.left_column) {
        o.left_column = 0;
        o.right_column = static_cast<u8>(half - 1);
    }
}
