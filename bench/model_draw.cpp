// The software 3D path.
//
// Every ratio is given in wall time and, beside it (suffix _cpu), in CPU time.
//
// BM_Filler: each of the eight fills over a fixed scene of 300 triangles at
// 1024 x 768, against a plain 16-bit fill of exactly the same pixels (and,
// for the depth forms, the same depth-buffer clear) in the same run
// (counter "x_plain_fill"; Mpix_s the fill rate).
//
// BM_MissionFrameModels: a whole frame of the demo mission at 1024 x 768
// (its terrain, then the three object passes over its own objects) round the
// corner where the demo's models stand, with 200 more objects drawn from
// those models (armoured cars of both sides, a tenth of them jets flying with
// their shadows, some hangars and windmills), against the same view of the
// same mission without those 200 (counter "x_without_models"; goal: under 3).
// p50_us and p99_us are the median and the 99th percentile of single frames
// (wall time), beside the same of the frames without those 200
// (x_without_models_p50 the ratio of the medians).
// The demo data set is written by the demo generator of the same build.
//
// BM_TransformAndSort: 2000 model draws turned and depth-sorted with nothing
// filled, against the bare matrix arithmetic on the same vertices
// (counter "x_bare_rotation"; us_per_model).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/render3d/model_crowd.h"
#include "../tests/render3d/test_models.h"
#include "bench_timing.h"
#include "bench_folder.h"
#include "host/files.h"
#include "map/fog.h"
#include "map/mission_load.h"
#include "map/map_project.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/draw_target.h"
#include "media/shade.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/model_draw.h"
#include "render3d/raster.h"
#include "render3d/view_switches.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/world_reset.h"
#include "ui/world_draw.h"

namespace {

constexpr i32 W = 1024;
constexpr i32 H = 768;
constexpr i32 TRIANGLES = 300;

u32 seed;
i32 next_random() {
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

using FillFn = void (*)(const PolygonRecord*, i32);
struct Filler {
    const char* name;
    FillFn fill;
    bool textured, shaded, depth;
};
const Filler FILLERS[] = {
    {"flat", r3d_fill_flat, false, false, false},
    {"gouraud", r3d_fill_gouraud, false, true, false},
    {"textured", r3d_fill_textured, true, false, false},
    {"textured_shaded", r3d_fill_textured_shaded, true, true, false},
    {"flat_depth", r3d_fill_flat_depth, false, false, true},
    {"gouraud_depth", r3d_fill_gouraud_depth, false, true, true},
    {"textured_depth", r3d_fill_textured_depth, true, false, true},
    {"textured_shaded_depth", r3d_fill_textured_shaded_depth, true, true, true},
};

struct Run {
    i32 offset, length;
};

void set_target(std::vector<u16>& pixels) {
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    r3d_set_software_target(pixels.data(), W, H);
}

std::vector<PolygonRecord> scene(const u16* texture, bool textured, bool shaded) {
    seed = 11;
    std::vector<PolygonRecord> polys(TRIANGLES);
    for (i32 t = 0; t < TRIANGLES; ++t) {
        PolygonRecord& p = polys[static_cast<size_t>(t)];
        p = PolygonRecord{};
        p.corners = 3;
        const i32 cx = next_random() % W - W / 2, cy = next_random() % H - H / 2, size = 20 + next_random() % 80;
        for (i32 k = 0; k < 3; ++k) {
            p.screen_x[k] = static_cast<f32>(cx + next_random() % size);
            p.screen_y[k] = static_cast<f32>(cy + next_random() % size);
            p.depth[k] = static_cast<f32>(30000 - t * 90);
            p.red[k] = p.green[k] = p.blue[k] = shaded ? static_cast<u16>(80 + 60 * k) : 255;
            p.texel_u[k] = next_random() % 128;
            p.texel_v[k] = next_random() % 64;
        }
        if (textured) {
            p.textured = POLY_TEXTURED;
            p.texture_pixels = const_cast<u16*>(texture);
            p.texture_width = 128;
            p.texture_height = 64;
            p.texture_pitch = 128;
        }
    }
    return polys;
}

// The pixels a scene covers, as runs of the frame, found by filling each
// triangle alone into a cleared frame.
std::vector<Run> covered_runs(const std::vector<PolygonRecord>& polys, std::vector<u16>& frame) {
    std::vector<Run> runs;
    for (const PolygonRecord& p : polys) {
        std::fill(frame.begin(), frame.end(), 0);
        PolygonRecord flat = p;
        flat.textured = 0;
        for (i32 k = 0; k < 3; ++k) flat.red[k] = flat.green[k] = flat.blue[k] = 255;
        r3d_fill_flat(&flat, 0);
        for (i32 y = 0; y < H; ++y) {
            i32 x = 0;
            while (x < W) {
                if (!frame[static_cast<size_t>(y) * W + x]) {
                    ++x;
                    continue;
                }
                const i32 start = x;
                while (x < W && frame[static_cast<size_t>(y) * W + x]) ++x;
                runs.push_back({y * W + start, x - start});
            }
        }
    }
    return runs;
}

void BM_Filler(benchmark::State& state) {
    const Filler& f = FILLERS[state.range(0)];
    state.SetLabel(f.name);
    std::vector<u16> frame(static_cast<size_t>(W) * H, 0x0140);
    std::vector<u16> texture(128 * 64);
    for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<u16>(1 + (i * 37) % 0x7FFE);
    set_target(frame);
    img_build_shade_tables();
    r3d_set_depth_bias(0.0f);
    const std::vector<PolygonRecord> polys = scene(texture.data(), f.textured, f.shaded);
    const std::vector<Run> runs = covered_runs(polys, frame);
    i64 pixels = 0;
    for (const Run& r : runs) pixels += r.length;
    u16* depth = f.depth ? r3d_ensure_software_depth_buffer() : nullptr;
    std::vector<u16> plain_depth(frame.size());
    const bench::Times reference = bench::reference_times(20, [&] {
        if (depth) std::fill(plain_depth.begin(), plain_depth.end(), SOFTWARE_DEPTH_FAR);
        for (const Run& r : runs) std::fill_n(frame.data() + r.offset, r.length, static_cast<u16>(0x1234 + r.length));
        benchmark::ClobberMemory();
    });
    const bench::Start start;
    for (auto _ : state) {
        if (depth) r3d_clear_software_depth_buffer();
        for (const PolygonRecord& p : polys) f.fill(&p, 0);
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_plain_fill");
    state.counters["Mpix_s"] =
        benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
    r3d_free_software_depth_buffer();
    r3d_set_software_target(nullptr, 0, 0);
    draw_target = {};
}

// --- A mission frame -------------------------------------------------------------------

constexpr i32 MODEL_OBJECTS = 200;
// The view: the demo's model corner and the ground round it.
constexpr i32 VIEW_CENTRE_X = 900, VIEW_CENTRE_Y = 4600;


// The demo mission as the mission loop builds it, each object shown where it
// stands.
bool load_demo_mission() {
    def_load_mission(1);
    const std::string project = mission_project_path;
    if (!map_load_project(project.c_str())) return false;
    shell_build_mission_world();
    for (i32 row = 0; row < object_count; ++row) {
        ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        o.drawn_x = static_cast<i32>(p.x);
        o.drawn_y = static_cast<i32>(p.y);
        o.drawn_heading = p.heading;
        o.drawn_altitude = p.altitude;
    }
    return true;
}

// 200 more objects copied from the demo's model objects, strewn over the
// view; the mission's own objects keep their rows.
bool add_model_objects() {
    return strew_model_crowd(MODEL_OBJECTS, VIEW_CENTRE_X - W / 2, VIEW_CENTRE_Y - H / 2, W, H, 5);
}

void draw_frame() {
    const i32 x = VIEW_CENTRE_X - W / 2, y = VIEW_CENTRE_Y - H / 2;
    r3d_begin_frame_depth();
    map_draw_terrain(x, y, 0, 0, W, H);
    view_draw_object_layer_a(0, 0, W, H, x, y, 1.0f);
    view_draw_world_objects(0, 0, W, H, x, y, 1.0f);
    view_draw_object_layer_b(0, 0, W, H, x, y, 1.0f);
    benchmark::ClobberMemory();
}

void BM_MissionFrameModels(benchmark::State& state) {
    bench::DemoData data(DUNMERE_BIN_DIR);
    if (!data.ok || !load_demo_mission()) {
        state.SkipWithError("no demo data set: build the demo generator");
        return;
    }
    std::vector<u16> frame(static_cast<size_t>(W) * H, 0);
    set_target(frame);
    const i32 saved_display_height = display_height;
    display_height = H;
    fog_mode = FOG_MODE_OFF;
    hardware_3d_on = 0;
    r3d_build_rotation_tables();
    img_build_shade_tables();
    r3d_set_depth_buffering(1);
    r3d_set_shadows_enabled(1);
    const i32 mission_objects = object_count;
    if (!add_model_objects()) {
        state.SkipWithError("the demo mission has no model objects");
        return;
    }
    const auto without_models = [&] {
        const i32 all = object_count;
        object_count = mission_objects;
        draw_frame();
        object_count = all;
    };
    const bench::Times reference = bench::reference_times(10, without_models);
    // Frame by frame, for the median and the slow tail: the reference's
    // frames first, then the measured loop's.
    std::vector<double> reference_frames, frames;
    for (i32 k = 0; k < 100; ++k) {
        const auto t0 = bench::Clock::now();
        without_models();
        reference_frames.push_back(std::chrono::duration<double, std::micro>(bench::Clock::now() - t0).count());
    }
    const bench::Start start;
    for (auto _ : state) {
        const auto t0 = bench::Clock::now();
        draw_frame();
        frames.push_back(std::chrono::duration<double, std::micro>(bench::Clock::now() - t0).count());
    }
    bench::report_ratios(state, start, reference, "x_without_models");
    state.counters["without_models_us"] = reference.wall_ns / 1000.0;
    state.counters["without_models_cpu_us"] = reference.cpu_ns / 1000.0;
    const auto percentile = [](std::vector<double>& v, double q) {
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
    };
    state.counters["p50_us"] = percentile(frames, 0.5);
    state.counters["p99_us"] = percentile(frames, 0.99);
    state.counters["without_models_p50_us"] = percentile(reference_frames, 0.5);
    state.counters["without_models_p99_us"] = percentile(reference_frames, 0.99);
    state.counters["x_without_models_p50"] = state.counters["p50_us"] / state.counters["without_models_p50_us"];
    sim_reset_world();
    map_free_terrain_cache();
    r3d_set_depth_buffering(0);
    r3d_free_software_depth_buffer();
    r3d_set_software_target(nullptr, 0, 0);
    display_height = saved_display_height;
    draw_target = {};
}

// --- Transform and depth sort alone ---------------------------------------------------------

constexpr i32 DRAWS = 2000;

void BM_TransformAndSort(benchmark::State& state) {
    r3d_build_rotation_tables();
    r3d_init_camera_tilt();
    mdl_reset_all();
    const i32 row = make_box(14, 9, 8, {96, 128, 64}, {60, 84, 40});
    // No pixels: every fill returns at once, so only the turning and the
    // sorting are measured.
    r3d_set_software_target(nullptr, W, H);
    hardware_3d_on = 0;
    r3d_set_depth_buffering(0);
    object_shadow_allowed = 0;
    force_retransform = 1;
    const Mesh& mesh = model_table[row].mesh;
    std::vector<f32> out(static_cast<size_t>(mesh.vertex_count) * 3);
    const bench::Times reference = bench::reference_times(5, [&] {
        for (i32 d = 0; d < DRAWS; ++d) {
            Matrix3 m;
            r3d_get_rotation_matrix(&m, AXIS_Z, d);
            for (i32 i = 0; i < mesh.vertex_count; ++i) {
                f32 x = mesh.vertices[i * 3], y = mesh.vertices[i * 3 + 1], z = mesh.vertices[i * 3 + 2];
                r3d_rotate_vector(&m, &x, &y, &z);
                r3d_rotate_vector(&camera_tilt_matrix, &x, &y, &z);
                out[static_cast<size_t>(i) * 3] = x;
                out[static_cast<size_t>(i) * 3 + 1] = y;
                out[static_cast<size_t>(i) * 3 + 2] = z;
            }
            benchmark::DoNotOptimize(out.data());
        }
    });
    const bench::Start start;
    for (auto _ : state) {
        for (i32 d = 0; d < DRAWS; ++d) r3d_draw_model(row, 512, 384, 0, d, 0, 1.0f, 0, 0);
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_bare_rotation");
    const double ns = std::chrono::duration<double, std::nano>(bench::Clock::now() - start.wall).count() /
                      static_cast<double>(state.iterations());
    state.counters["us_per_model"] = ns / DRAWS / 1000.0;
    force_retransform = 0;
    mdl_reset_all();
    r3d_set_software_target(nullptr, 0, 0);
}

BENCHMARK(BM_Filler)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionFrameModels)->Unit(benchmark::kMicrosecond)->Iterations(100);
BENCHMARK(BM_TransformAndSort)->Unit(benchmark::kMicrosecond);

}  // namespace
