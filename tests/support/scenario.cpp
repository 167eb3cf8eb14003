/*
 * Builds a game world in the program's global tables and steps it under a fake clock, so that two
 * runs can be compared. The constructor clears the world and seeds the generator;
 * load_demo_mission or flat_map then gives the map, add_def and spawn fill it, and run moves it
 * on. As the state is global, two Scenarios alive at once would share one world.
 */
#include "scenario.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ai/behaviour_wait.h"
#include "ai/state_codes.h"
#include "harness.h"
#include "host/clock.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/passability.h"
#include "map/res_reader.h"
#include "map/res_graphics.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "script/triggers.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/world_reset.h"

namespace {

// The game's default terrain factors, class by class.
constexpr f32 DEFAULT_FACTORS[16] = {1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f,  0.9f,
                                     0.85f, 0.0f, 0.0f, 0.0f, 0.16f, 0.95f, 0.8f, 0.0f};

// The switches are set after sim_reset_world, so these values stand whatever the reset left in
// them.
void clear_world() {
    sim_reset_world();
    lodgements_placed = 1;
    net_state = NET_STATE_OFF;
    net_local_player_id = 0;
    net_reset_player_tables();
    simulation_enabled = 1;
    simulation_paused = 0;
    // No fog: neither revealed by the step nor drawn (the two go together).
    fog_setting = 0;
    fog_mode = FOG_MODE_OFF;
    mission_step_count = 0;
}

// One FNV-1a step for each byte, low byte first: xor, then multiply by the 64-bit FNV prime. The
// order of calls counts.
void mix(u64& h, u64 v) {
    for (i32 i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
}

// The exact bits, so the smallest drift shows and 0.0 differs from -0.0. The u64 result leaves
// room for the shift by 32 in digest.
u64 bits_of(f32 f) {
    u32 u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

// The clock is faked before the world is cleared, and the seed comes last so that the clearing
// cannot disturb the random sequence.
Scenario::Scenario(u32 seed) : clock_(std::make_unique<FakeClock>(0)) {
    clear_world();
    sim_seed_random(seed);
}

Scenario::~Scenario() { clear_world(); }

bool Scenario::load_demo_mission(i32 number) {
    folder_ = std::make_unique<TempFolder>();
    if (!copy_demo_data(folder_->root())) return false;
    load_mission_world(number);
    shell_build_mission_world();
    obj_grid_allocate();
    // As the mission start does: units plan their paths over this grid.
    path_create_grid();
    return true;
}

// One tile serves each class and is made on first use; 0 means a class outside 0..15 or no tile.
// The seed shifts the pixel pattern from tile to tile: before the mask, the first tile starts at
// 131 and the second at 262.
i32 Scenario::tile_of_class(i32 cls) {
    if (cls < 0 || cls > 15) return 0;
    if (class_tiles_[cls] != 0) return class_tiles_[cls];
    std::vector<u16> pixels(TILE_PIXELS);
    ++tile_seed_;
    for (i32 i = 0; i < TILE_PIXELS; ++i) pixels[i] = static_cast<u16>((tile_seed_ * 131 + i) & TILE_PIXEL_COLOUR);
    const i32 t = map_add_tile(pixels.data());
    if (t < 1) return 0;
    terrain_tile_table[t].class_word = static_cast<u16>(cls);
    class_tiles_[cls] = t;
    return t;
}

void Scenario::flat_map(i32 w, i32 h, i32 cls) {
    map_set_size(w, h);
    map_reset_tiles(1);
    map_reset_sectors(1);
    // The cached indices point into the tile table of the earlier map, so they go before
    // tile_of_class is asked again.
    for (i32& t : class_tiles_) t = 0;
    const i32 tile = tile_of_class(cls);
    for (i32 c = 0; c < w * h; ++c) {
        // Each cell gets a sector of its own, 6 for a 2 x 3 map, so that paint can change one cell
        // without touching the others.
        const i32 s = map_add_sector_code(MAP_SECTOR_ZEROED);
        if (s < 1) continue;
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) map_sector_table[s].tiles[k] = static_cast<u16>(tile);
        map_cell_grid[c] = s;
    }
    obj_grid_allocate();
}

// Tiles off the map are ignored. If a sector's side were 4 on a map 3 cells wide, tile (5, 2)
// would fall in cell 1, at index 2 * 4 + 1 = 9 of its sector.
void Scenario::paint(i32 tx, i32 ty, i32 cls) {
    if (tx < 0 || ty < 0 || tx >= map_width_cells * MAP_SECTOR_SIDE || ty >= map_height_cells * MAP_SECTOR_SIDE) return;
    const i32 cell = (ty / MAP_SECTOR_SIDE) * map_width_cells + tx / MAP_SECTOR_SIDE;
    const i32 s = map_cell_grid[cell];
    map_sector_table[s].tiles[(ty % MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + tx % MAP_SECTOR_SIDE] =
        static_cast<u16>(tile_of_class(cls));
}

void Scenario::paint_rect(i32 tx0, i32 ty0, i32 tx1, i32 ty1, i32 cls) {
    for (i32 ty = ty0; ty <= ty1; ++ty)
        for (i32 tx = tx0; tx <= tx1; ++tx) paint(tx, ty, cls);
}

// A slot outside the table fails the test but goes on in the last slot, which keeps the writes in
// bounds. With the count at 700, n = 2 fills slot 702, empties 700 and 701 and raises the count to
// 703; adding n = 0 later leaves the count alone.
i32 Scenario::add_def(i32 n, const char* name, i32 type, f32 speed, i32 armor, f32 radius) {
    i32 d = FIRST_DEF + n;
    if (d < 0 || d >= RESOURCE_DEF_MAX) {
        ADD_FAILURE() << "definition " << n << " lies past the table";
        d = RESOURCE_DEF_MAX - 1;
    }
    ResourceDef& r = resource_def_table[d];
    r = ResourceDef{};
    def_graphics_table[d] = DefGraphics{};
    std::strncpy(r.name, name, DEF_NAME_SIZE - 1);
    r.graphic = GFX_IMAGE;
    r.type = type;
    r.speed = speed;
    r.armor_class = armor;
    r.vectors[0] = radius;
    r.obj_zoom = 1.0f;
    for (i32 c = 0; c < 16; ++c) r.terrain_speed[c] = DEFAULT_FACTORS[c];
    for (i32& w : r.linked_defs) w = -1;
    // The slots below are empty to the game: what an earlier world (the demo
    // mission) left there must not be found by name.
    for (i32 k = resource_def_count; k < d; ++k) resource_def_table[k] = ResourceDef{};
    if (resource_def_count <= d) resource_def_count = d + 1;
    return d;
}

// Fractions of the position are cut off, so x = 10.9 spawns at 10.
i32 Scenario::spawn(i32 def, f32 x, f32 y, i32 heading, i32 side, i32 altitude) {
    return obj_spawn(def, static_cast<i32>(x), static_cast<i32>(y), static_cast<i16>(heading), ai_state_wait_for_orders,
                     static_cast<i16>(altitude), side);
}

void Scenario::run(i32 steps) {
    for (i32 i = 0; i < steps; ++i) {
        // Time moves even while the simulation is paused; only the two counters below stand still.
        // Twenty steps make one second.
        clock_->advance(50);
        // As the mission loop counts its steps: the scripts' waits and clock
        // conditions read the count.
        if (!simulation_paused) {
            if (main_clock > 0) --main_clock;
            ++mission_step_count;
        }
        obj_run_frame_ticks();
    }
}

u64 Scenario::digest() {
    u64 h = 1469598103934665603ull;
    mix(h, static_cast<u64>(object_count));
    for (i32 r = 0; r < object_count && r < OBJ_TABLE_ROWS; ++r) {
        const ObjectRecord& o = object_table[r];
        const PlacementRecord& p = placement_table[r];
        // Free rows are skipped, but the row number is mixed in, so the same object in another row
        // gives another digest.
        if (p.graphic == GFX_FREE) continue;
        mix(h, static_cast<u64>(r));
        mix(h, bits_of(p.x) | bits_of(p.y) << 32);
        // The u16 casts stop a negative heading from spreading its sign over the target's bits.
        // Heading 90 with target 180 packs as 180 * 65536 + 90 = 11796570.
        mix(h, static_cast<u64>(static_cast<u16>(p.heading)) | static_cast<u64>(static_cast<u32>(p.target_heading)) << 16);
        mix(h, static_cast<u64>(static_cast<u16>(p.altitude)) | static_cast<u64>(static_cast<u16>(p.roll)) << 16);
        mix(h, bits_of(o.vel_x) | bits_of(o.vel_y) << 32);
        mix(h, bits_of(o.speed));
        mix(h, static_cast<u64>(static_cast<u32>(ai_state_index_or_minus_one(o.process))));
        mix(h, static_cast<u64>(o.flags) | static_cast<u64>(o.state_flags) << 32);
        mix(h, static_cast<u64>(static_cast<u32>(o.blocked_steps)) | static_cast<u64>(static_cast<u32>(o.avoid_count)) << 32);
        mix(h, static_cast<u64>(static_cast<u32>(o.move_count)));
    }
    return h;
}

// Element 0 is the state after the first step, so the first index where two runs differ names the
// step that parted them.
std::vector<u64> Scenario::digests(i32 steps) {
    std::vector<u64> out;
    for (i32 i = 0; i < steps; ++i) {
        run(1);
        out.push_back(digest());
    }
    return out;
}

i32 Scenario::row_named(const char* name) {
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && std::strcmp(object_table[r].name_flag, name) == 0) return r;
    return -1;
}

ObjectPose Scenario::pose(i32 row) {
    const PlacementRecord& p = placement_table[row];
    return {p.x, p.y, p.heading, p.altitude};
}

void Scenario::draw_where_placed() {
    for (i32 row = 0; row < object_count; ++row) {
        ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        o.drawn_x = static_cast<i32>(p.x);
        o.drawn_y = static_cast<i32>(p.y);
        o.drawn_heading = p.heading;
        o.drawn_altitude = p.altitude;
    }
}
