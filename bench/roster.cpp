// The unit roster of 1500 units of one class, a frame of it (listing,
// ordering by package and definition, and drawing its page of 21 cells),
// against one plain pass over the object table in the same run that reads
// what the listing reads first of every row (counter "x_table_pass", and
// "x_table_pass_cpu" in CPU time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include "bench_timing.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/draw_target.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/packages.h"
#include "ui/selection.h"

namespace {

constexpr i32 W = 1024;
constexpr i32 H = 768;
constexpr i32 UNITS = 1500;
constexpr i32 KINDS = 4;  // definitions of the one class
constexpr i32 PACKAGES = 12;

u32 seed;
i32 next_random() {
    seed = seed * 214013u + 2531011u;
    return static_cast<i32>((seed >> 16) & 0x7FFF);
}

std::deque<std::vector<u16>> pictures;

void build_world() {
    seed = 23;
    obj_reset_tables();
    for (i32 d = 0; d < resource_def_count; ++d) std::memset(&resource_def_table[d], 0, sizeof(ResourceDef));
    resource_def_count = 1 + KINDS;
    for (i32 k = 1; k <= KINDS; ++k) {
        ResourceDef& d = resource_def_table[k];
        std::snprintf(d.name, sizeof d.name, "Tank %d", k);
        d.graphic = GFX_IMAGE;
        d.type = DEF_TYPE_LAND;
        d.building_list = -1;
        pictures.emplace_back(static_cast<size_t>(32) * 24, static_cast<u16>(0x0421 * (k + 3)));
        d.link_image[0] = Image{pictures.back().data(), 32, 24, 0x7C1F, 0, 0, 0};
    }
    object_count = 1;
    static_object_count = 1;
    map_set_size(16, 16);  // 5120 units a side: every unit stands on the map
    for (i32 i = 0; i < UNITS; ++i) {
        const i32 row = obj_spawn(1 + next_random() % KINDS, 100 + next_random() % 4000, 100 + next_random() % 4000, 0,
                                  nullptr, 0, SIDE_OWN);
        // A third of them in packages, the rest in none.
        if (next_random() % 3 == 0) group_package(object_table[row]) = PACKAGE_RESERVED + next_random() % PACKAGES;
        object_table[row].vel_x = 1.0f;
    }
    hud_selected_unit = -1;
    hud_multi_selection_count = 0;
}

void BM_RosterOf1500(benchmark::State& state) {
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0x0140);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    view_width = W;
    view_height = H;
    hud_reset_side_panel();
    build_world();
    volatile i32 sink = 0;
    const bench::Times reference = bench::reference_times(50, [&] {
        i32 n = 0;
        for (i32 r = static_object_count; r < obj_used_rows(); ++r)
            n += object_table[r].def > 0 && placement_table[r].side == SIDE_OWN;
        sink = n;
    });
    const bench::Start start;
    for (auto _ : state) {
        hud_draw_children_panel(1);
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_table_pass");
    state.counters["table_pass_us"] = reference.wall_ns / 1000.0;
    obj_reset_tables();
    map_set_size(0, 0);
    pictures.clear();
    draw_target = {};
}

}  // namespace

BENCHMARK(BM_RosterOf1500)->Unit(benchmark::kMicrosecond);
