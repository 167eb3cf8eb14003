// Whole 3D frames at 1024 x 768 through the 3D device, finished.
//
// BM_GlFrameFinished: the frame up, the depth image loaded, a batch the size
// of a busy mission view handed straight to the device in runs as the batch
// flush draws them (200 models of 64 textured triangles, 100 sprite quads
// from 10 pages, 60 glows of 4 untextured triangles after them), the picture
// shown. Measured in the same run against the software present of the same
// frame ("x_software", the frame straight into the window's pixels).
//
// BM_OceanThroughGlFinished: the ocean background at zoom 1 and 0.5 drawn
// into the frame, the frame through the device and shown; against a memcpy
// of the frame through the device the same way ("x_memcpy").
//
// BM_SceneFrameFinished: a scene built by the game's own drawers: 200 box
// models (faces and shadow quads through the model pipeline), 100 frames of
// a 20-frame sprite file (its atlas pages made by the sprite textures) and
// 60 glows, emitted into the batch and flushed by the batch flush; against
// the same models and sprite frames drawn by the software path into the
// frame and presented ("x_software"). Glows have no software drawing yet, so
// the software frame has none. The counter draw_calls is the flush's.
//
// Every ratio is given in wall time and, with the suffix _cpu, in the whole
// process's CPU time, so that the driver's own threads count. The label
// names the renderer. Runs on the headless video driver unless another one
// is asked for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tests/render3d/test_models.h"
#include "bench_ocean.h"
#include "bench_timing.h"
#include "host/display.h"
#include "host/gl3d.h"
#include "host/window.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "media/sprite_writer.h"
#include "media/texture_hooks.h"
#include "platform/memory.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/model_draw.h"
#include "render3d/ocean.h"
#include "render3d/raster.h"
#include "render3d/textures.h"
#include "render3d/view_switches.h"
#include "sim/mission_state.h"
#include "sim/rotation.h"

namespace {

constexpr i32 W = 1024, H = 768;
constexpr i32 MODELS = 200, MODEL_TRIANGLES = 64, SPRITES = 100, SPRITE_PAGES = 10, GLOWS = 60;

std::vector<u16> make_frame() {
    std::vector<u16> f(static_cast<std::size_t>(W) * H);
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = static_cast<u16>((i * 2654435761u) >> 17) & 0x7FFF;
    return f;
}

Gl3dVertex vertex(f32 x, f32 y, f32 z, f32 u, f32 v, u32 diffuse) { return {x, y, z, 1.0f, diffuse, 0, u, v}; }

// Two triangles, counter-clockwise on the screen as the game's quads are.
void add_quad(std::vector<Gl3dVertex>& out, f32 x, f32 y, f32 w, f32 h, f32 z, u32 diffuse) {
    out.push_back(vertex(x, y, z, 0, 0, diffuse));
    out.push_back(vertex(x, y + h, z, 0, 1, diffuse));
    out.push_back(vertex(x + w, y + h, z, 1, 1, diffuse));
    out.push_back(vertex(x, y, z, 0, 0, diffuse));
    out.push_back(vertex(x + w, y + h, z, 1, 1, diffuse));
    out.push_back(vertex(x + w, y, z, 1, 0, diffuse));
}

struct Scene {
    std::vector<Gl3dVertex> models, sprites, glows;
};

// Models are fans of thin triangles round their centre, 40 pixels across;
// everything is spread over the view with a fixed pattern and steps nearer
// in drawing order, as the depth bias does.
Scene make_scene() {
    Scene s;
    f32 z = 0.95f;
    for (i32 m = 0; m < MODELS; ++m, z -= 0.002f) {
        const f32 cx = static_cast<f32>((m * 97) % (W - 60) + 30), cy = static_cast<f32>((m * 61) % (H - 60) + 30);
        for (i32 t = 0; t < MODEL_TRIANGLES; ++t) {
            const f32 a0 = 6.2831853f * static_cast<f32>(t) / MODEL_TRIANGLES;
            const f32 a1 = 6.2831853f * static_cast<f32>(t + 1) / MODEL_TRIANGLES;
            s.models.push_back(vertex(cx, cy, z, 0.5f, 0.5f, 0xFFC0C0C0u));
            s.models.push_back(vertex(cx + 20 * std::cos(a1), cy + 20 * std::sin(a1), z, 0.9f, 0.1f, 0xFFC0C0C0u));
            s.models.push_back(vertex(cx + 20 * std::cos(a0), cy + 20 * std::sin(a0), z, 0.1f, 0.9f, 0xFFC0C0C0u));
        }
    }
    for (i32 i = 0; i < SPRITES; ++i, z -= 0.002f)
        add_quad(s.sprites, static_cast<f32>((i * 131) % (W - 32)), static_cast<f32>((i * 71) % (H - 32)), 32, 32, z,
                 0xFFFFFFFFu);
    for (i32 i = 0; i < GLOWS; ++i) {
        const f32 x = static_cast<f32>((i * 173) % (W - 64)), y = static_cast<f32>((i * 89) % (H - 64));
        add_quad(s.glows, x, y, 64, 64, 0.0003f - static_cast<f32>(i) * 0.000005f, 0x40FFC080u);
    }
    return s;
}

struct Device {
    HostWindow* window = nullptr;
    bool ok = false;
    explicit Device(bool hardware_3d) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        HostWindowDesc spec{};
        spec.title = "gl frame";
        spec.width = W;
        spec.height = H;
        spec.opengl = hardware_3d;
        window = host_window_create(spec);
        ok = window && host_display_open(window, {W, H, true, W, H, hardware_3d}) == HOST_DISPLAY_OK;
    }
    ~Device() {
        if (window) host_window_destroy(window);
    }
    // With 3D: the device is there and names its renderer, or the benchmark
    // is skipped.
    bool ready_or_skip(benchmark::State& state) const {
        if (!ok || !host_gl3d_device_ready()) {
            state.SkipWithError("no 3D device");
            return false;
        }
        state.SetLabel("renderer: " + renderer());
        return true;
    }
    static std::string renderer() {
        Gl3dReport report;
        host_gl3d_report(&report);
        return report.devices[0].name;
    }
};

void BM_GlFrameFinished(benchmark::State& state) {
    const std::vector<u16> frame = make_frame();
    bench::Times software{};
    {
        Device soft(false);
        if (!soft.ok) {
            state.SkipWithError("no software display");
            return;
        }
        software = bench::reference_times(5, [&] { host_display_present(frame.data(), W, H); });
    }
    Device gl(true);
    if (!gl.ready_or_skip(state)) return;

    std::vector<u16> texels(128 * 128);
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<u16>(i * 40503u) & 0x7FFF;
    const u32 model_page = host_gl3d_create_page(GL3D_PAGE_1555, 128, 128, texels.data());
    std::vector<u32> sprite_pages;
    for (i32 p = 0; p < SPRITE_PAGES; ++p)
        sprite_pages.push_back(host_gl3d_create_page(GL3D_PAGE_4444, 128, 128, texels.data()));
    const std::vector<u16> depth(static_cast<std::size_t>(W) * H, 0xFFFF);
    const Scene scene = make_scene();

    i32 calls = 0;
    auto draw_frame = [&] {
        calls = 0;
        host_display_upload(frame.data(), W, H);
        host_gl3d_load_depth(depth.data(), W, H);
        host_gl3d_set_viewport(0, 0, W, H);
        host_gl3d_set_blending();
        host_gl3d_set_specular(1);
        host_gl3d_set_depth(1, GL3D_DEPTH_LESS);
        host_gl3d_set_point_filter(0);
        host_gl3d_bind_page(model_page);
        for (i32 m = 0; m < MODELS; ++m, ++calls)
            host_gl3d_draw_triangles(scene.models.data() + 3 * MODEL_TRIANGLES * m, MODEL_TRIANGLES);
        host_gl3d_set_point_filter(1);
        for (i32 i = 0; i < SPRITES; ++i, ++calls) {
            host_gl3d_bind_page(sprite_pages[static_cast<std::size_t>(i % SPRITE_PAGES)]);
            host_gl3d_draw_triangles(scene.sprites.data() + 6 * i, 2);
        }
        host_gl3d_set_depth(1, GL3D_DEPTH_LESS_EQUAL);
        host_gl3d_bind_page(0);
        for (i32 i = 0; i < GLOWS; ++i, ++calls) host_gl3d_draw_triangles(scene.glows.data() + 6 * i, 2);
        host_display_show();
        host_gl3d_finish();
    };
    draw_frame();  // the driver compiles what it needs once
    const bench::Start start;
    for (auto _ : state) draw_frame();
    bench::report_ratios(state, start, software, "x_software");
    state.counters["draw_calls"] = calls;
    state.counters["software_ms"] = software.wall_ns / 1e6;
    state.counters["software_cpu_ms"] = software.cpu_ns / 1e6;
    host_gl3d_release_page(model_page);
    for (u32 p : sprite_pages) host_gl3d_release_page(p);
}

// --- A scene through the game's drawers ------------------------------------------------

constexpr i32 SPRITE_FRAMES = 20, SPRITE_SIDE = 48;

// 20 frames of 48 x 48: a ring of colour round a keyed middle, a frame's
// own shade each.
std::vector<u8> make_sprite_file() {
    std::vector<std::vector<u16>> pixels(SPRITE_FRAMES);
    std::vector<SpriteFrameSource> sources;
    for (i32 f = 0; f < SPRITE_FRAMES; ++f) {
        std::vector<u16>& px = pixels[static_cast<std::size_t>(f)];
        px.assign(SPRITE_SIDE * SPRITE_SIDE, 0);
        for (i32 y = 0; y < SPRITE_SIDE; ++y)
            for (i32 x = 0; x < SPRITE_SIDE; ++x) {
                const i32 dx = x - SPRITE_SIDE / 2, dy = y - SPRITE_SIDE / 2, d = dx * dx + dy * dy;
                px[static_cast<std::size_t>(y) * SPRITE_SIDE + x] =
                    d < 100 || d > 500 ? img_pixel(31, 0, 31) : img_pixel(20 + f / 2, 10 + f, 4);
            }
        sources.push_back({SPRITE_SIDE, SPRITE_SIDE, px.data(), nullptr, 0, nullptr, nullptr});
    }
    std::vector<u8> file(img_sprite_file_size(SPRITE_FILE_PLAIN, sources.data(), SPRITE_FRAMES));
    img_build_sprite_file(SPRITE_FILE_PLAIN, sources.data(), SPRITE_FRAMES, file.data(), static_cast<u32>(file.size()));
    return file;
}

i32 draw_calls = 0;
void counted_draw(const Gl3dVertex* vertices, i32 triangles) {
    ++draw_calls;
    host_gl3d_draw_triangles(vertices, triangles);
}

struct SceneDrawers {
    std::vector<i32> models;
    std::vector<u8> sprite_file;
    Image sprite{};

    SceneDrawers() {
        r3d_build_rotation_tables();
        r3d_init_camera_tilt();
        img_build_shade_tables();
        mdl_reset_all();
        const Rgb sides[4] = {{96, 128, 64}, {140, 120, 80}, {80, 90, 100}, {150, 60, 50}};
        for (i32 k = 0; k < 4; ++k)
            models.push_back(make_box(10.0f + 3.0f * static_cast<f32>(k), 8.0f + 2.0f * static_cast<f32>(k),
                                      6.0f + 2.0f * static_cast<f32>(k), sides[k], {200, 200, 180}));
        sprite_file = make_sprite_file();
        sprite.pixels = reinterpret_cast<u16*>(sprite_file.data());
        r3d_set_depth_buffering(1);
        r3d_set_shadows_enabled(1);
    }
    ~SceneDrawers() {
        mdl_reset_all();
        r3d_set_depth_buffering(0);
        r3d_free_software_depth_buffer();
    }
    // Back to front as the world drawing goes: models, sprites, then glows,
    // each object a depth step nearer.
    void draw(i32 sprite_texture) const {
        r3d_begin_frame_depth();
        for (i32 m = 0; m < MODELS; ++m) {
            r3d_draw_model(models[static_cast<std::size_t>(m % 4)], (m * 97) % (W - 60) + 30, (m * 61) % (H - 60) + 30,
                           0, m * 211 % 4096, 0, 1.5f, 0, 0);
            r3d_step_depth_bias();
        }
        Image image = sprite;
        for (i32 i = 0; i < SPRITES; ++i) {
            img_draw_sprite_frame(&image, (i * 131) % (W - 64) + 32, (i * 71) % (H - 64) + 32, i % SPRITE_FRAMES, 1.0f,
                                  0, sprite_texture);
            // The texture path steps the depth itself.
            if (!sprite_texture) r3d_step_depth_bias();
        }
        if (hardware_3d_on)
            for (i32 i = 0; i < GLOWS; ++i)
                r3d_emit_glow_quad(0, (i * 173) % (W - 64), (i * 89) % (H - 64), 64, 64, 4, 3, 1);
    }
};

void BM_SceneFrameFinished(benchmark::State& state) {
    const std::vector<u16> ground = make_frame();
    std::vector<u16> frame = ground;
    const i32 saved_width = display_width, saved_height = display_height;
    display_width = W;
    display_height = H;
    draw_target = DrawTarget{frame.data(), frame.data(), W, H, 0, 0, W, H};
    r3d_set_software_target(frame.data(), W, H);
    SceneDrawers scene;
    bench::Times software{};
    {
        Device soft(false);
        if (!soft.ok) {
            state.SkipWithError("no software display");
            return;
        }
        hardware_3d_on = 0;
        software = bench::reference_times(5, [&] {
            std::copy(ground.begin(), ground.end(), frame.begin());
            scene.draw(0);
            host_display_present(frame.data(), W, H);
        });
    }
    Device gl(true);
    if (!gl.ready_or_skip(state)) return;
    hardware_3d_on = 1;
    zbuffer_present = 1;
    texture_format = TEXTURE_FORMAT_1555;
    texture_memory_class = 1;
    texture_page_min_width = texture_page_min_height = texture_page_width = 128;
    texture_page_max_height = 256;
    const i32 sprite_texture = tex_build_sprite_textures(scene.sprite_file.data(), 0);
    if (sprite_texture <= 0) {
        state.SkipWithError("no sprite texture");
        return;
    }
    // As the shell hands them to the sprite drawer.
    const TextureHooks saved_hooks = texture_hooks;
    texture_hooks.step_depth_bias = r3d_step_depth_bias;
    texture_hooks.sprite_frame_count = tex_sprite_frame_count;
    texture_hooks.sprite_frame_width = tex_sprite_frame_width;
    texture_hooks.sprite_frame_height = tex_sprite_frame_height;
    texture_hooks.emit_sprite_frame = tex_emit_sprite_frame;
    const BatchDevice saved_device = batch_device;
    batch_device.draw_triangles = counted_draw;
    const std::vector<u16> depth(static_cast<std::size_t>(W) * H, 0xFFFF);
    i32 triangles = 0;
    auto draw_frame = [&] {
        draw_calls = 0;
        std::copy(ground.begin(), ground.end(), frame.begin());
        scene.draw(sprite_texture);
        triangles = r3d_take_batch();
        host_display_upload(frame.data(), W, H);
        host_gl3d_load_depth(depth.data(), W, H);
        r3d_flush_batch(triangles);
        host_display_show();
        host_gl3d_finish();
    };
    draw_frame();  // the driver compiles what it needs once
    const bench::Start start;
    for (auto _ : state) draw_frame();
    bench::report_ratios(state, start, software, "x_software");
    state.counters["draw_calls"] = draw_calls;
    state.counters["triangles"] = triangles;
    state.counters["software_ms"] = software.wall_ns / 1e6;
    state.counters["software_cpu_ms"] = software.cpu_ns / 1e6;
    batch_device = saved_device;
    texture_hooks = saved_hooks;
    tex_release(sprite_texture);
    hardware_3d_on = 0;
    r3d_set_software_target(nullptr, 0, 0);
    draw_target = DrawTarget{};
    display_width = saved_width;
    display_height = saved_height;
}

}  // namespace

// The ocean at zoom 1 and 0.5 drawn into the frame, which then goes up
// through the device and is shown, finished; against the same frame filled
// by memcpy and shown the same way ("x_memcpy").
void BM_OceanThroughGlFinished(benchmark::State& state) {
    Device gl(true);
    if (!gl.ready_or_skip(state)) return;
    bench::load_noise_ocean();
    std::vector<u16> frame(static_cast<std::size_t>(W) * H);
    const std::vector<u16> source = make_frame();
    draw_target = DrawTarget{frame.data(), frame.data(), W, H, 0, 0, W, H};
    camera_x = 700;
    camera_y = -300;
    camera_zoom = static_cast<f32>(state.range(0)) / 100.0f;
    const auto show = [&] {
        host_display_upload(frame.data(), W, H);
        host_display_show();
        host_gl3d_finish();
    };
    show();  // the driver compiles what it needs once
    const bench::Times reference = bench::reference_times(10, [&] {
        for (i32 y = 0; y < H; ++y)
            std::memcpy(frame.data() + static_cast<std::size_t>(y) * W, source.data() + static_cast<std::size_t>(y) * W,
                        W * 2);
        show();
    });
    const bench::Start start;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r3d_draw_ocean_background());
        show();
    }
    bench::report_ratios(state, start, reference, "x_memcpy");
    state.counters["memcpy_ms"] = reference.wall_ns / 1e6;
    state.counters["memcpy_cpu_ms"] = reference.cpu_ns / 1e6;
    state.SetLabel(std::string(camera_zoom >= 1.0f ? "zoom 1" : "zoom 0.5") + ", renderer: " + Device::renderer());
    r3d_free_ocean_images();
    draw_target = {};
    camera_zoom = 1.0f;
}

BENCHMARK(BM_OceanThroughGlFinished)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SceneFrameFinished)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_GlFrameFinished)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
