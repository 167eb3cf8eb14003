// All the HUD passes over one 1024 x 768 frame with 200 selected units, each
// sent somewhere with three more orders queued: the frame with its menu
// button, the gauges, the mini-map's drawing pass (rendered once before the
// clock starts) with its slider, the edge arrow and the alert banner, the
// order lines with their icons, the task-force panel and the unit
// information box, against memcpy of the same frame's bytes in the same run
// (counter "x_memcpy", and "x_memcpy_cpu" in CPU time).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <vector>

#include "bench_folder.h"
#include "bench_timing.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_notices.h"
#include "ui/hud_panels.h"
#include "ui/minimap.h"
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

Image picture(i32 w, i32 h, u16 colour) {
    pictures.emplace_back(static_cast<size_t>(w) * h, colour);
    return Image{pictures.back().data(), w, h, 0x7C1F, 0, 0, 0};
}
Image icon(u16 colour) { return picture(32, 24, colour); }

// The frame's art in the demo's sizes, and a 16 x 16 cell map of speckled
// ground for the mini-map.
void build_frame() {
    const struct {
        i32 slot, w, h;
    } menu_art[] = {{MENU_ART_BAR, 800, 10}, {MENU_ART_CORNER, 72, 28}, {MENU_ART_PANEL_FRAME, 800, 143},
                    {MENU_ART_SHEET, 68, 120}, {MENU_ART_BORDER, 32, 5}};
    for (const auto& a : menu_art) menu_bar_images[a.slot] = picture(a.w, a.h, static_cast<u16>(0x1CE7 + a.slot));
    menu_bar_images_loaded = 1;
    hud_art[HUD_ART_SUPPLY_GAUGE] = picture(16, 16, 0x7E00);
    hud_art[HUD_ART_SUPPLY_GAUGE_RED] = picture(16, 16, 0x0C63);
    hud_art[HUD_ART_AIR_GAUGE] = picture(64, 12, 0x03E0);
    hud_art[HUD_ART_AIR_GAUGE_RED] = picture(8, 8, 0x7FFF);
    hud_art[HUD_ART_NAV_SLIDER] = picture(6, 14, 0x5294);
    side_supply_table[0] = 1730;
    side_supply_cap_table[0] = 6000;
    side_power_used[0] = 3;
    side_power_produced[0] = 1;
    map_reset_tiles(1);
    map_reset_sectors(1);
    i32 ground[8];
    for (i32& g : ground) {
        u16 pixels[TILE_PIXELS];
        for (u16& p : pixels) p = static_cast<u16>(0x0140 + next_random() % 3 * 0x0421);
        g = map_add_tile(pixels);
        terrain_tile_table[g].class_word = 6;
    }
    constexpr i32 CELLS = 16;
    map_set_size(CELLS, CELLS);
    for (i32 c = 0; c < CELLS * CELLS; ++c) {
        u16 tiles[MAP_SECTOR_TILES];
        for (u16& t : tiles) t = static_cast<u16>(ground[next_random() % 8]);
        map_cell_grid[c] = map_add_sector(tiles);
    }
    hud_free_minimap_buffers();
    minimap_reposition = 1;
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
    hud_free_minimap_buffers();
    map_reset_terrain_store();
    for (Image& i : hud_command_icon_table) i = Image{};
    for (Image& i : menu_bar_images) i = Image{};
    for (Image& i : hud_art) i = Image{};
    menu_bar_images_loaded = 0;
    pictures.clear();
    hud_multi_selection_count = 0;
}

f32 zoom_target = 1.0f;
i32 camera_at_x = 2000, camera_at_y = 2000;

// In the mission loop's order.
void hud_frame() {
    hud_draw_menu_bar(1);
    hud_run_drop_down_menu(1);
    hud_draw_minimap(-1, &zoom_target, &camera_at_x, &camera_at_y, nullptr);
    hud_reset_order_line_caches();
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].selection > 0) hud_draw_queued_command_paths(r, 0, 0, W, H, 0, 0, 1.0f);
    hud_draw_task_force_panel(1);
    hud_draw_unit_info(1);
    hud_draw_edge_arrow();
    hud_draw_minimap(1, &zoom_target, &camera_at_x, &camera_at_y, nullptr);
    hud_draw_gauges(1);
    hud_draw_alert_notice(1);
}

void BM_HudPasses(benchmark::State& state) {
    bench::DataFolder data;
    data.picture("data/tgas/border.tga", 64, 64, 0x4210);  // the mini-map's frame
    std::vector<u16> pixels(static_cast<size_t>(W) * H, 0x0140), source(pixels.size(), 0x1234);
    draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
    display_height = H;
    view_width = W;
    view_height = H;
    build_world();
    build_frame();
    hud_frame();  // the mini-map is rendered here, before the clock starts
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
