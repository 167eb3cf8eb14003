// A whole 3D frame at 1024 x 768 through the 3D device, finished: the frame
// up, the depth image loaded, a batch the size of a busy mission view drawn
// over it in runs as the batch flush draws them (200 models of 64 textured
// triangles, 100 sprite quads from 10 pages, 60 glows of 4 untextured
// triangles after them), the picture shown. Measured in the same run against
// the software present of the same frame ("x_software", the frame straight
// into the window's pixels), in wall time and, with the suffix _cpu, the
// whole process's CPU time, so that the driver's own threads count. The
// counters give the draw calls per frame; the label names the renderer.
// Runs on the headless video driver unless another one is asked for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "host/display.h"
#include "host/gl3d.h"
#include "host/window.h"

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
    if (!gl.ok || !host_gl3d_device_ready()) {
        state.SkipWithError("no 3D device");
        return;
    }
    Gl3dReport report;
    host_gl3d_report(&report);
    state.SetLabel(std::string("renderer: ") + report.devices[0].name);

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

}  // namespace

BENCHMARK(BM_GlFrameFinished)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
