// The HUD passes over one 1024 x 768 frame with 200 selected units, each
// sent somewhere with three more orders queued: the order lines with their
// icons, the task-force panel and the unit information box, against memcpy
// of the same frame's bytes in the same run (counter "x_memcpy"), with the
// CPU time per frame beside the wall time (cpu_us).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include "bench_timing.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/hud_panels.h"
#include "ui/order_lines.h"
#include "ui/selection.h"

namespace {

constexpr i32 W = 1024;
constexpr i32 H = 768;
constexpr i32 UNITS = 200;
constexpr i32 QUEUED = 3;

u32 seed;
i32 next_random() {
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

std::deque<std::vector<u16>> pictures;

Image icon(u16 colour) {
    pictures.emplace_back(static_cast<size_t>(32) * 24, colour);
    return Image{pictures.back().data(), 32, 24, 0x7C1F, 0, 0, 0};
}

void build_world() {
    seed = 11;  // every run orders the same units
    obj_reset_tables();
    obj_clear_order_queue();
    for (i32 d = 0; d < resource_def_count; ++d) std::memset(&resource_def_table[d], 0, sizeof(ResourceDef));
    resource_def_count = 2;
    ResourceDef& tank = resource_def_table[1];
    std::strcpy(tank.name, "Tank");
    tank.graphic = GFX_IMAGE;
    tank.type = DEF_TYPE_LAND;
    tank.building_list = -1;
    object_count = 1;
    static_object_count = 1;
    for (i32 c = 0; c < COMMAND_ICON_COUNT; ++c) hud_command_icon_table[c] = icon(static_cast<u16>(0x0421 * (c % 31)));
    for (i32 i = 0; i < UNITS; ++i) {
        const i32 x = next_random() % W, y = next_random() % H;
        const i32 row = obj_spawn(1, x, y, 0, nullptr, 0, SIDE_OWN);
        ObjectRecord& o = object_table[row];
        o.selection = MARK_SELECTED;
        o.target = -1;
        o.queue_draw = ORDER_MOVE;
        o.dest_x = next_random() % W;
        o.dest_y = next_random() % H;
        for (i32 q = 0; q < QUEUED; ++q) {
            const i32 qx = next_random() % W, qy = next_random() % H;
            obj_queue_order(row, q == 1 ? ORDER_PATROL : ORDER_MOVE, qx, qy, 0);
        }
    }
    hud_selected_unit = -1;
    hud_multi_selection_count = MARK_SELECTED;
}

void forget_world() {
    obj_clear_order_queue();
    obj_reset_tables();
    for (Image& i : hud_command_icon_table) i = Image{};
    pictures.clear();
    hud_multi_selection_count = 0;
}

void hud_frame() {
    hud_reset_order_line_caches();
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].selection > 0) hud_draw_queued_command_paths(r, 0, 0, W, H, 0, 0, 1.0f);
    hud_draw_task_force_panel(1);
    hud_draw_unit_info(1);
}

void BM_HudPasses(benchmark::State& state) {
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0x0140), source(pixels.size(), 0x1234);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    display_height = H;
    view_width = W;
    view_height = H;
    build_world();
    volatile size_t bytes = pixels.size() * 2;  // the library's copy, not an unrolled one
    const bench::Times reference = bench::reference_times(20, [&] {
        std::memcpy(pixels.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    });
    const bench::Start start;
    for (auto _ : state) {
        hud_frame();
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_memcpy");
    state.counters["memcpy_us"] = reference.wall_ns / 1000.0;
    forget_world();
}

}  // namespace

BENCHMARK(BM_HudPasses)->Unit(benchmark::kMicrosecond);
