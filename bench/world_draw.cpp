// One frame of world objects at 1024 x 768 in software: 3000 objects over
// and around the view (units with eight direction pictures, a third of them
// with ground shadows, animated effects and static map art), sorted into the
// depth buckets and drawn, against memcpy of the same frame's bytes in the
// same run (counter "x_memcpy"), at zoom 1 and zoomed out to a half.
//
// BM_FullWorldFrame is the whole world picture the mission loop draws: the
// terrain, then the three object passes, over the same 3000 objects, with
// p50 and p99 per frame in wall and CPU time (counters p50_ms, p99_ms,
// cpu_p50_ms, cpu_p99_ms; goal_p99 and goal_cpu_p99: p99 over the 2 ms a
// frame may take), and its ratio to memcpy of the frame in both clocks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <deque>
#include <vector>

#include "bench_timing.h"
#include "map/fog.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/world_draw.h"

namespace {

constexpr i32 W = 1024;
constexpr i32 H = 768;
constexpr i32 OBJECTS = 3000;
constexpr i32 STATICS = 600;
constexpr i32 UNIT_DEFS = 6;
constexpr u16 KEY = 0x7C1F;
// What the whole world picture may take at its 99th percentile.
constexpr double GOAL_MS = 2.0;

u32 seed;
i32 next_random() {
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

std::deque<std::vector<u16>> pictures;
std::vector<u8> sprite_file;

// A picture with a keyed border, like unit art.
Image picture(i32 w, i32 h, u16 colour) {
    pictures.emplace_back(static_cast<size_t>(w) * h, colour);
    std::vector<u16>& p = pictures.back();
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x)
            if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3 || (x + y) % 11 == 0) p[static_cast<size_t>(y) * w + x] = KEY;
    return Image{p.data(), w, h, KEY, 0, 0, 0};
}

// A plain sprite file of four 24 x 24 frames.
Image sprite() {
    constexpr u32 FRAMES = 4, SIDE = 24;
    const u32 frame_bytes = 8 + SIDE * SIDE * 2;
    sprite_file.assign(4 + 4 * FRAMES + FRAMES * frame_bytes, 0);
    auto put = [](u8* at, u32 v) { std::memcpy(at, &v, 4); };
    put(sprite_file.data(), FRAMES);
    for (u32 f = 0; f < FRAMES; ++f) {
        const u32 offset = 4 + 4 * FRAMES + f * frame_bytes;
        put(sprite_file.data() + 4 + 4 * f, offset);
        put(sprite_file.data() + offset, SIDE);
        put(sprite_file.data() + offset + 4, SIDE);
        u16* px = reinterpret_cast<u16*>(sprite_file.data() + offset + 8);
        for (u32 i = 0; i < SIDE * SIDE; ++i) px[i] = static_cast<u16>(0x3DEF + f * 0x0421 + i % 7);
    }
    return Image{reinterpret_cast<u16*>(sprite_file.data()), 0, 0, 0, 0, 0, 0};
}

void build_world() {
    seed = 7;  // every run draws the same world
    obj_reset_tables();
    resource_def_count = UNIT_DEFS + 2;
    for (i32 d = 1; d <= UNIT_DEFS; ++d) {
        ResourceDef& r = resource_def_table[d];
        r.obj_zoom = 1.0f;
        r.link_image[0] = picture(32, 32, static_cast<u16>(0x1084 * d));
        DirectionFrames& f = def_graphics_table[d].directions[0];
        for (i32 k = 0; k < 8; ++k) f.frames[k] = picture(32, 32, static_cast<u16>(0x1084 * d + k));
        f.count = 8;
        if (d % 3 == 0) r.shadow_image = picture(40, 20, 0x2108);
    }
    ResourceDef& fx = resource_def_table[UNIT_DEFS + 1];
    fx.obj_zoom = 1.0f;
    fx.link_image[0] = sprite();

    MapOverlay tree{};
    tree.width = 28;
    tree.height = 36;
    tree.colour_key = KEY;
    tree.pixels = static_cast<u16*>(plat_alloc(28 * 36 * 2));
    for (i32 i = 0; i < 28 * 36; ++i) tree.pixels[i] = (i % 28 < 4 || i % 28 > 23) ? KEY : static_cast<u16>(0x0200 + i % 5);
    map_add_overlay(&tree);

    static_object_count = STATICS;
    object_count = OBJECTS;
    for (i32 row = 0; row < OBJECTS; ++row) {
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        o.drawn_x = next_random() % 1200 - 80;
        o.drawn_y = next_random() % 900 - 60;
        o.drawn_heading = next_random() % 4096;
        o.zoom = 1.0f;
        o.weapon_def = -1;
        p.x = static_cast<f32>(o.drawn_x);
        p.y = static_cast<f32>(o.drawn_y);
        p.heading = static_cast<i16>(o.drawn_heading);
        p.side = static_cast<u8>(1 + row % 2);
        if (row < STATICS) {
            p.graphic = 0;
            continue;
        }
        if (row % 5 == 0) {
            o.def = UNIT_DEFS + 1;
            o.link = &fx.link_image[0];
            o.frame = row % 4;
            p.graphic = GFX_ANIM;
            p.kind = 2;
            p.side = SIDE_NEUTRAL;
            continue;
        }
        const i32 d = 1 + row % UNIT_DEFS;
        o.def = d;
        o.link = &resource_def_table[d].link_image[0];
        p.graphic = GFX_IMAGE;
        if (row % 9 == 0) o.drawn_altitude = p.altitude = 200;  // aircraft
    }
}

void forget_world() {
    obj_reset_tables();
    map_free_overlays();
    for (i32 d = 1; d <= UNIT_DEFS + 1; ++d) {
        resource_def_table[d] = ResourceDef{};
        def_graphics_table[d] = DefGraphics{};
    }
    resource_def_count = 0;
    draw_target = {};
    pictures.clear();
}

void BM_WorldObjectsFrame(benchmark::State& state) {
    const f32 zoom = static_cast<f32>(state.range(0)) / 32.0f;
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0x0140), source(pixels.size(), 0x1234);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    display_height = H;
    fog_mode = FOG_MODE_OFF;
    build_world();
    terrain_view_origin = TerrainViewOrigin{0, 0, 0, 0, 0, 0};
    volatile size_t bytes = pixels.size() * 2;  // the library's copy, not an unrolled one
    const double reference = bench::reference_ns(20, [&] {
        std::memcpy(pixels.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    });
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        view_draw_world_objects(0, 0, W, H, 0, 0, zoom);
        benchmark::ClobberMemory();
    }
    bench::report_ratio(state, t0, reference, "x_memcpy");
    state.counters["memcpy_us"] = reference / 1000.0;
    forget_world();
}

// A 20 x 15-cell map of a few kinds of ground under the view. With
// overhangs, one kind in four has a few masked pixels on every fourth row
// (the tops of trees and cliffs, drawn back over the units standing under them).
void build_terrain(bool overhangs = false) {
    map_reset_terrain_store();
    map_set_size(20, 15);
    map_reset_tiles(1);
    map_reset_sectors(1);
    i32 tiles[4];
    for (i32 k = 0; k < 4; ++k) {
        std::vector<u16> px(TILE_PIXELS);
        for (i32 i = 0; i < TILE_PIXELS; ++i) px[static_cast<size_t>(i)] = static_cast<u16>((0x0200 * (k + 1) + i % 97) & TILE_PIXEL_COLOUR);
        tiles[k] = map_add_tile(px.data());
        terrain_tile_table[tiles[k]].class_word = static_cast<u16>(6 + k);
        if (overhangs && k == 0) {
            terrain_tile_table[tiles[k]].class_word |= TILE_CLASS_MASKED;
            for (i32 r = 0; r < MAP_TILE_SIZE; r += 4) map_tile_mask(tiles[k])[r] = 0x00F00000u;
        }
    }
    for (i32 c = 0; c < 20 * 15; ++c) {
        u16 sector[MAP_SECTOR_TILES];
        for (i32 t = 0; t < MAP_SECTOR_TILES; ++t) sector[t] = static_cast<u16>(tiles[(c * 7 + t * 3) % 4]);
        map_cell_grid[c] = map_add_sector(sector);
    }
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void full_world_frame(benchmark::State& state, bool overhangs) {
    const f32 zoom = static_cast<f32>(state.range(0)) / 32.0f;
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0), source(pixels.size(), 0x1234);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    display_height = H;
    fog_mode = FOG_MODE_OFF;
    build_terrain(overhangs);
    build_world();
    terrain_view_origin = TerrainViewOrigin{0, 0, 0, 0, 0, 0};
    volatile size_t bytes = pixels.size() * 2;
    const bench::Times reference = bench::reference_times(20, [&] {
        std::memcpy(pixels.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    });
    std::vector<double> wall, cpu;
    const bench::Start start;
    for (auto _ : state) {
        const auto f0 = bench::Clock::now();
        const std::clock_t c0 = std::clock();
        if (zoom == 1.0f)
            map_draw_terrain(0, 0, 0, 0, W, H);
        else
            map_draw_terrain_zoomed(0, 0, 0, 0, W, H, zoom);
        view_draw_object_layer_a(0, 0, W, H, 0, 0, zoom);
        view_draw_world_objects(0, 0, W, H, 0, 0, zoom);
        view_draw_object_layer_b(0, 0, W, H, 0, 0, zoom);
        benchmark::ClobberMemory();
        cpu.push_back(1000.0 * static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC);
        wall.push_back(std::chrono::duration<double, std::milli>(bench::Clock::now() - f0).count());
    }
    bench::report_ratios(state, start, reference, "x_memcpy");
    state.counters["p50_ms"] = percentile(wall, 0.5);
    state.counters["p99_ms"] = percentile(wall, 0.99);
    state.counters["cpu_p50_ms"] = percentile(cpu, 0.5);
    state.counters["cpu_p99_ms"] = percentile(cpu, 0.99);
    state.counters["goal_p99"] = percentile(wall, 0.99) / GOAL_MS;
    state.counters["goal_cpu_p99"] = percentile(cpu, 0.99) / GOAL_MS;
    map_free_terrain_cache();
    map_reset_terrain_store();
    forget_world();
}

void BM_FullWorldFrame(benchmark::State& state) { full_world_frame(state, false); }
// The same frame over ground with overhangs: the rows they mark are copied
// back over the objects.
void BM_FullWorldFrameWithOverhangs(benchmark::State& state) { full_world_frame(state, true); }

BENCHMARK(BM_WorldObjectsFrame)->Arg(32)->Arg(16)->ArgName("zoom32nds")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullWorldFrame)->Arg(32)->Arg(16)->ArgName("zoom32nds")->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_FullWorldFrameWithOverhangs)->Arg(32)->ArgName("zoom32nds")->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
