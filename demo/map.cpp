// The demo map: 16 x 16 cells of open ground with a slope, a road crossing a
// river on a bridge that can be destroyed, an ocean strip with animated water
// behind a beach and a reef of rocks out in it, a cliff wall, buildings, trees
// and a turning radar dish. The tile and overlay art is drawn here; the map is
// built in the terrain store and written with the game's own writers, as the
// map editor would save it.
// A second project names the same files for the night mission.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "map/map_project.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "platform/memory.h"
#include "sim/objects.h"

namespace {

constexpr i32 MAP_CELLS = 16;
constexpr i32 MAP_TILES = MAP_CELLS * MAP_SECTOR_SIDE;  // 160 tiles a side

// Terrain classes the demo paints.
enum : u16 {
    CLASS_ROAD = 3,
    CLASS_ROCKS = 5,
    CLASS_HARD_DIRT = 6,
    CLASS_SOFT_SAND = 8,
    CLASS_OCEAN_BEACH = 9,
    CLASS_OCEAN = 10,
    CLASS_RIVER = 11,
    CLASS_CLIFF = 15,
};

// Where the features lie, in tiles.
constexpr i32 ROAD_Y0 = 80, ROAD_Y1 = 81;
constexpr i32 RIVER_X0 = 60, RIVER_X1 = 62;
constexpr i32 SAND_X0 = 134, BEACH_X = 138, OCEAN_X0 = 140;
constexpr i32 CLIFF_Y0 = 30, CLIFF_Y1 = 31, CLIFF_X0 = 88, CLIFF_X1 = 130;
// The reef stands in open water with a channel of sea on either side of it.
constexpr i32 REEF_X0 = 146, REEF_X1 = 151, REEF_Y0 = 36, REEF_Y1 = 44;
constexpr i32 SLOPE_X0 = 16, SLOPE_X1 = 48, SLOPE_Y0 = 100, SLOPE_Y1 = 140;
constexpr i32 GROUND_SHADES = 8;
constexpr u16 BRIDGE_GROUP = 1;

u16 rgb(i32 r, i32 g, i32 b) {
    auto c = [](i32 v) { return static_cast<u16>(v < 0 ? 0 : v > 31 ? 31 : v); };
    return static_cast<u16>(c(r) << 10 | c(g) << 5 | c(b));
}

// A seeded generator for the speckle of the art, so every run draws the same.
struct Speckle {
    u32 state;
    i32 next(i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

using Picture = std::vector<u16>;

Picture speckled(i32 r, i32 g, i32 b, i32 spread, u32 seed) {
    Picture p(TILE_PIXELS);
    Speckle s{seed};
    for (u16& px : p) {
        const i32 d = s.next(2 * spread + 1) - spread;
        px = rgb(r + d, g + d, b + d / 2);
    }
    return p;
}

// Water with a wave pattern; phase moves the crests between the two frames.
Picture water(i32 r, i32 g, i32 b, i32 phase) {
    Picture p(TILE_PIXELS);
    for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
        for (i32 x = 0; x < MAP_TILE_SIZE; ++x) {
            const bool crest = (x + 2 * y + phase * 8) % 16 < 2;
            p[y * MAP_TILE_SIZE + x] = crest ? rgb(r + 8, g + 8, b + 4) : rgb(r, g, b);
        }
    return p;
}

Picture road() {
    Picture p = speckled(13, 13, 13, 1, 7);
    for (i32 x = 0; x < MAP_TILE_SIZE; ++x)
        if (x % 16 < 8) p[15 * MAP_TILE_SIZE + x] = p[16 * MAP_TILE_SIZE + x] = rgb(28, 28, 10);
    return p;
}

// Planks across the river; the broken bridge is water with charred stumps.
Picture bridge() {
    Picture p(TILE_PIXELS);
    for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
        for (i32 x = 0; x < MAP_TILE_SIZE; ++x) p[y * MAP_TILE_SIZE + x] = x % 8 == 0 ? rgb(10, 6, 2) : rgb(19, 12, 5);
    return p;
}

Picture broken_bridge() {
    Picture p = water(3, 9, 20, 0);
    for (i32 y = 0; y < MAP_TILE_SIZE; y += 8)
        for (i32 x = 0; x < 4; ++x) p[y * MAP_TILE_SIZE + x] = p[y * MAP_TILE_SIZE + x + 28] = rgb(4, 3, 2);
    return p;
}

// Grey boulders with dark cracks, the sea showing between them.
Picture rocks() {
    Picture p = speckled(17, 16, 15, 3, 17);
    for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
        for (i32 x = 0; x < MAP_TILE_SIZE; ++x) {
            if ((x * 5 + y * 3) % 23 == 0 || (x * 2 + y * 7) % 29 == 0) p[y * MAP_TILE_SIZE + x] = rgb(5, 5, 5);
            if ((x < 2 || y < 2) && (x + y) % 3 == 0) p[y * MAP_TILE_SIZE + x] = rgb(1, 5, 18);
        }
    return p;
}

Picture cliff() {
    Picture p = speckled(14, 13, 12, 3, 11);
    for (i32 x = 0; x < MAP_TILE_SIZE; ++x) p[31 * MAP_TILE_SIZE + x] = rgb(4, 4, 4);
    return p;
}

// Wet sand on the right half, dry on the left: the pixels of the wet half
// carry bit 15 and so the tile's second class.
Picture beach() {
    Picture p = speckled(27, 25, 16, 1, 13);
    for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
        for (i32 x = 16; x < MAP_TILE_SIZE; ++x) p[y * MAP_TILE_SIZE + x] = rgb(20, 19, 13);
    return p;
}

struct TileSet {
    i32 ground[GROUND_SHADES];
    i32 road, bridge, broken, river, ocean_a, ocean_b, sand, beach, cliff, rocks;
};

i32 add_tile(const Picture& p, u16 class_word) {
    const i32 t = map_add_tile(p.data());
    if (t < 0) return -1;
    terrain_tile_table[t].class_word = class_word;
    return t;
}

bool add_tiles(TileSet& ts) {
    for (i32 i = 0; i < GROUND_SHADES; ++i)
        ts.ground[i] = add_tile(speckled(9 + i, 14 + i, 5 + i / 2, 2, 100 + i), CLASS_HARD_DIRT);
    ts.road = add_tile(road(), CLASS_ROAD);
    ts.bridge = add_tile(bridge(), CLASS_ROAD);
    ts.broken = add_tile(broken_bridge(), CLASS_RIVER);
    ts.river = add_tile(water(3, 9, 20, 1), CLASS_RIVER);
    ts.ocean_a = add_tile(water(1, 5, 18, 0), CLASS_OCEAN);
    ts.ocean_b = add_tile(water(1, 5, 18, 1), CLASS_OCEAN);
    ts.sand = add_tile(speckled(27, 25, 16, 1, 12), CLASS_SOFT_SAND);
    ts.beach = add_tile(beach(), static_cast<u16>(CLASS_OCEAN_BEACH << TILE_CLASS_HIGH_SHIFT | CLASS_SOFT_SAND));
    ts.cliff = add_tile(cliff(), CLASS_CLIFF);
    ts.rocks = add_tile(rocks(), CLASS_ROCKS);
    for (i32 t : {ts.road, ts.bridge, ts.broken, ts.river, ts.ocean_a, ts.ocean_b, ts.sand, ts.beach, ts.cliff, ts.rocks})
        if (t <= 0) return false;
    for (i32 t : ts.ground)
        if (t <= 0) return false;

    // The ocean's two frames follow each other every animation step.
    TerrainTile& a = terrain_tile_table[ts.ocean_a];
    TerrainTile& b = terrain_tile_table[ts.ocean_b];
    a.level = b.level = TILE_ANIMATE_ALWAYS << 8;
    a.next_tile = static_cast<u16>(ts.ocean_b);
    b.next_tile = static_cast<u16>(ts.ocean_a);
    // The bridge is one destructible chain: hit anywhere, every plank of it
    // turns into the broken tile.
    TerrainTile& br = terrain_tile_table[ts.bridge];
    br.level = TILE_ANIMATE_ON_DESTROY << 8 | 60;
    br.next_tile = static_cast<u16>(ts.broken);
    br.link_group = BRIDGE_GROUP;
    terrain_tile_table[ts.broken].link_group = BRIDGE_GROUP;
    for (i32 x = 16; x < MAP_TILE_SIZE; ++x)
        for (i32 y = 0; y < MAP_TILE_SIZE; ++y) terrain_tile_table[ts.beach].pixels[y * MAP_TILE_SIZE + x] |= TILE_PIXEL_HALF;
    map_compute_tile_checksums();
    return true;
}

// The slope climbs from west to east; heights are signed bytes.
i32 height_at(i32 tx, i32 ty) {
    if (tx < SLOPE_X0 || tx > SLOPE_X1 || ty < SLOPE_Y0 || ty > SLOPE_Y1) return 0;
    return (tx - SLOPE_X0) * 120 / (SLOPE_X1 - SLOPE_X0);
}

i32 tile_at(const TileSet& ts, i32 tx, i32 ty) {
    if (tx >= REEF_X0 && tx <= REEF_X1 && ty >= REEF_Y0 && ty <= REEF_Y1) return ts.rocks;
    if (tx >= OCEAN_X0) return ts.ocean_a;
    if (tx >= BEACH_X) return ts.beach;
    if (tx >= SAND_X0) return ts.sand;
    const bool on_road = ty >= ROAD_Y0 && ty <= ROAD_Y1;
    if (tx >= RIVER_X0 && tx <= RIVER_X1) return on_road ? ts.bridge : ts.river;
    if (on_road) return ts.road;
    if (ty >= CLIFF_Y0 && ty <= CLIFF_Y1 && tx >= CLIFF_X0 && tx <= CLIFF_X1) return ts.cliff;
    // The slope is drawn lighter the higher it climbs.
    return ts.ground[height_at(tx, ty) * (GROUND_SHADES - 1) / 120];
}

bool build_grid(const TileSet& ts) {
    map_set_size(MAP_CELLS, MAP_CELLS);
    if (!map_cell_grid || !height_map) return false;
    for (i32 cy = 0; cy < MAP_CELLS; ++cy)
        for (i32 cx = 0; cx < MAP_CELLS; ++cx) {
            u16 tiles[MAP_SECTOR_TILES];
            for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
                for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x)
                    tiles[y * MAP_SECTOR_SIDE + x] =
                        static_cast<u16>(tile_at(ts, cx * MAP_SECTOR_SIDE + x, cy * MAP_SECTOR_SIDE + y));
            const i32 s = map_add_sector(tiles);
            if (s < 1) return false;
            map_cell_grid[cy * MAP_CELLS + cx] = s;
        }
    for (i32 ty = 0; ty < MAP_TILES; ++ty)
        for (i32 tx = 0; tx < MAP_TILES; ++tx) height_map[ty * MAP_TILES + tx] = static_cast<i8>(height_at(tx, ty));
    map_mark_animated_sectors();
    return true;
}

// Overlay art: colour key 0 all round.
struct Art {
    i32 width, height;
    Picture pixels;
};

Art building_art() {
    Art a{48, 40, Picture(48 * 40, 0)};
    for (i32 y = 2; y < 38; ++y)
        for (i32 x = 2; x < 46; ++x) {
            const bool edge = y < 4 || y > 35 || x < 4 || x > 43;
            a.pixels[y * 48 + x] = edge ? rgb(6, 6, 7) : (y < 20 ? rgb(22, 8, 6) : rgb(18, 6, 5));
        }
    return a;
}

Art tree_art() {
    Art a{24, 24, Picture(24 * 24, 0)};
    for (i32 y = 0; y < 24; ++y)
        for (i32 x = 0; x < 24; ++x) {
            const i32 dx = x - 12, dy = y - 12;
            if (dx * dx + dy * dy < 110) a.pixels[y * 24 + x] = (dx + dy) < 0 ? rgb(5, 18, 4) : rgb(3, 12, 3);
        }
    return a;
}

// The radar dish at an angle; its frames make the turning overlay.
Art radar_art(f64 angle) {
    Art a{24, 24, Picture(24 * 24, 0)};
    for (i32 y = 8; y < 16; ++y)
        for (i32 x = 8; x < 16; ++x) a.pixels[y * 24 + x] = rgb(16, 16, 18);
    for (i32 r = 0; r < 11; ++r) {
        const i32 x = 12 + static_cast<i32>(std::lround(r * std::cos(angle)));
        const i32 y = 12 - static_cast<i32>(std::lround(r * std::sin(angle)));
        a.pixels[y * 24 + x] = rgb(31, 31, 31);
    }
    return a;
}

i32 add_overlay(const Art& art) {
    MapOverlay o{};
    o.width = art.width;
    o.height = art.height;
    o.colour_key = 0;
    o.pixels = static_cast<u16*>(plat_alloc(art.width * art.height * 2));
    std::memcpy(o.pixels, art.pixels.data(), art.pixels.size() * 2);
    const i32 index = map_add_overlay(&o);
    if (index < 0) return -1;
    MapOverlay& added = map_overlay_table[index];
    added.left_column = 1;
    added.right_column = static_cast<u8>(art.width / 2 - 1);
    added.hit_shield = 1;
    added.primary_command = 1;
    added.package = 2;
    return index;
}

struct Overlays {
    i32 building, tree, radar[4];
};

bool add_overlays(Overlays& ov) {
    ov.building = add_overlay(building_art());
    ov.tree = add_overlay(tree_art());
    for (i32 i = 0; i < 4; ++i) ov.radar[i] = add_overlay(radar_art(i * 3.14159265358979 / 4));
    if (ov.building < 0 || ov.tree < 0) return false;
    for (i32 i = 0; i < 4; ++i) {
        if (ov.radar[i] < 0) return false;
        MapOverlay& o = map_overlay_table[ov.radar[i]];
        o.animate_mode = TILE_ANIMATE_ON_DESTROY;  // overlays of this mode turn in play
        o.next_overlay = static_cast<i16>(ov.radar[(i + 1) % 4]);
    }
    map_overlay_table[ov.building].collision = 1;
    return true;
}

void add_lodgement(u32 graphic, f32 x, f32 y, u8 side, i32 name) {
    const i32 i = static_object_count;
    if (i >= OBJ_LODGEMENT_LIMIT) return;
    lodgement_table[i] = PlacementRecord{};
    lodgement_table[i].graphic = graphic;
    lodgement_table[i].x = x;
    lodgement_table[i].y = y;
    lodgement_table[i].side = side;
    lodgement_table[i].object_id = i + 1;
    lodgement_table[i].lodge_time = name;
    static_object_count = i + 1;
}

void add_lodgements(const Overlays& ov) {
    static_object_count = 0;
    add_lodgement(static_cast<u32>(ov.building), 1200.0f, 2400.0f, 1, 0);
    add_lodgement(static_cast<u32>(ov.building), 3000.0f, 2400.0f, 2, 1);
    add_lodgement(static_cast<u32>(ov.radar[0]), 1300.0f, 2200.0f, 1, 2);
    for (i32 i = 0; i < 12; ++i)
        add_lodgement(static_cast<u32>(ov.tree), 400.0f + 160.0f * static_cast<f32>(i % 4),
                      600.0f + 200.0f * static_cast<f32>(i / 4), 3, 3);
}

void name_buildings() {
    for (i32 n = 0; n < BUILDING_NAME_COUNT; ++n) std::snprintf(building_name_table[n], BUILDING_NAME_SIZE, "Building %d", n);
    std::snprintf(building_name_table[0], BUILDING_NAME_SIZE, "Depot");
    std::snprintf(building_name_table[1], BUILDING_NAME_SIZE, "Barracks");
    std::snprintf(building_name_table[2], BUILDING_NAME_SIZE, "Radar");
    std::snprintf(building_name_table[3], BUILDING_NAME_SIZE, "Woods");
}

bool file_written(const char* name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return std::filesystem::exists(path);
}

bool write_files() {
    map_save_tile_file("data\\maps\\demo.til");
    map_save_sector_file("data\\maps\\demo.oct");
    if (!map_write_cell_grid("data\\maps\\demo.map")) return false;
    if (!map_write_height_map("data\\maps\\demo.hmp")) return false;
    map_save_overlay_file("data\\maps\\demo.ovl");
    if (map_save_lodgement_file("data\\maps\\demo.lod") <= 0) return false;
    if (!map_write_project_file("data\\maps\\demo.prj")) return false;
    if (!map_write_project_file("data\\maps\\demonite.prj")) return false;
    for (const char* f : {"data\\maps\\demo.til", "data\\maps\\demo.MSK", "data\\maps\\demo.oct", "data\\maps\\demo.ovl"})
        if (!file_written(f)) return false;
    return true;
}

}  // namespace

int demo_write_map(const std::string& root) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root) / "data" / "maps", ec);
    if (ec) return 0;
    // The game's writers take names under the data folder's root.
    const std::filesystem::path old_cwd = std::filesystem::current_path(ec);
    std::filesystem::current_path(root, ec);
    if (ec) return 0;

    map_reset_terrain_store();
    map_reset_tiles(1);
    map_reset_sectors(1);
    TileSet ts{};
    Overlays ov{};
    bool ok = add_tiles(ts) && build_grid(ts) && add_overlays(ov);
    if (ok) {
        add_lodgements(ov);
        name_buildings();
        ok = write_files();
    }
    map_reset_terrain_store();
    static_object_count = 0;
    std::filesystem::current_path(old_cwd, ec);
    return ok ? 1 : 0;
}
