// Units whose object records come from arbitrary bytes, as a saved game or a
// peer could send them, driving, waiting, defending and patrolling on a small
// map with a cliff, rocks and a strip of sea for 20 simulation steps. Each
// full record image of the input becomes one unit: the record is read with
// the game's own codec, and the words the movement, waiting and patrol states
// keep are laid over a freshly spawned tank, ship or unit that never turns;
// its behaviour is one of those states (chosen by the record's process and
// saved process codes). Row words, counters and patrol numbers are left as
// read; speeds and goals are kept within the map's reach.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "ai/state_codes.h"
#include "map/passability.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/world_reset.h"
#include "ui/patrol_paths.h"

namespace {

constexpr i32 MAP_CELLS = 3;
constexpr i32 MAX_UNITS = 12;
constexpr i32 STEPS = 20;
constexpr i32 FIRST_DEF = 1;
constexpr i32 DEF_COUNT = 3;
constexpr f32 FLOAT_REACH = 1024.0f;
constexpr i32 GOAL_REACH = 8192;

// The behaviours under test; a record's process code picks one.
const ObjectProcess handlers[] = {
    ai_state_wait_for_orders,   ai_state_wait_with_radar,    ai_state_wait_and_defend,
    ai_state_protect_and_defend, ai_state_wait_for_orders_2, ai_state_wait_next_command,
    ai_state_move_to_target,    ai_state_continue_motion,    ai_state_go_to_location,
    ai_state_backup_first,      ai_state_to_base,            ai_state_to_base_2,
    ai_state_set_old_base,      ai_state_stage_to_location,  ai_move_to_point_step,
    ai_follow_target_step,      ai_state_patrol_around,      ai_state_close_patrol,
};
constexpr i32 HANDLER_COUNT = static_cast<i32>(sizeof handlers / sizeof handlers[0]);

// Where the record image keeps its process and saved process codes.
constexpr i32 PROCESS_AT = 164;
constexpr i32 SAVED_PROCESS_AT = 168;

u32 code_at(const u8* image, i32 at) {
    return static_cast<u32>(image[at]) | static_cast<u32>(image[at + 1]) << 8 | static_cast<u32>(image[at + 2]) << 16 |
           static_cast<u32>(image[at + 3]) << 24;
}

i32 add_tile(i32 cls, i32 seed) {
    std::vector<u16> pixels(TILE_PIXELS);
    for (i32 i = 0; i < TILE_PIXELS; ++i) pixels[i] = static_cast<u16>((seed * 131 + i) & TILE_PIXEL_COLOUR);
    const i32 t = map_add_tile(pixels.data());
    if (t > 0) terrain_tile_table[t].class_word = static_cast<u16>(cls);
    return t;
}

void add_def(i32 d, const char* name, i32 type, i32 armor, f32 radius) {
    static constexpr f32 factors[16] = {1, 0, 1, 1, 0.5f, 0.5f, 1, 0.9f, 0.85f, 0, 0, 0, 0.16f, 0.95f, 0.8f, 0};
    ResourceDef& r = resource_def_table[d];
    r = ResourceDef{};
    def_graphics_table[d] = DefGraphics{};
    std::strncpy(r.name, name, DEF_NAME_SIZE - 1);
    r.graphic = GFX_IMAGE;
    r.type = type;
    r.speed = 2.0f;
    r.armor_class = armor;
    r.vectors[0] = radius;
    r.obj_zoom = 1.0f;
    std::memcpy(r.terrain_speed, factors, sizeof factors);
    if (type == DEF_TYPE_SEA) {
        for (f32& f : r.terrain_speed) f = 0.0f;
        r.terrain_speed[TERRAIN_OCEAN] = 1.0f;
    }
    for (i32& w : r.linked_defs) w = -1;
}

// Hard dirt with a cliff wall, a few rocks and a strip of sea along the south.
void make_world() {
    sim_reset_world();
    lodgements_placed = 1;
    net_state = NET_STATE_OFF;
    simulation_enabled = 1;
    simulation_paused = 0;
    fog_setting = 0;
    sim_seed_random(1);
    map_set_size(MAP_CELLS, MAP_CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    const i32 dirt = add_tile(TERRAIN_HARD_DIRT, 1);
    const i32 cliff = add_tile(TERRAIN_CLIFF, 2);
    const i32 rocks = add_tile(TERRAIN_ROCKS, 3);
    const i32 sea = add_tile(TERRAIN_OCEAN, 4);
    for (i32 c = 0; c < MAP_CELLS * MAP_CELLS; ++c) {
        const i32 s = map_add_sector_code(MAP_SECTOR_ZEROED);
        if (s < 1) continue;
        const bool south = c / MAP_CELLS == MAP_CELLS - 1;
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
            const i32 tx = k % MAP_SECTOR_SIDE, ty = k / MAP_SECTOR_SIDE;
            i32 t = dirt;
            if (south) t = (tx == 4 && ty == 4) ? rocks : sea;
            else if (tx == 6 && ty > 1 && ty < MAP_SECTOR_SIDE - 2) t = cliff;
            map_sector_table[s].tiles[k] = static_cast<u16>(t);
        }
        map_cell_grid[c] = s;
    }
    obj_grid_allocate();
    path_create_grid();

    add_def(FIRST_DEF, "Tank", DEF_TYPE_LAND, 0, 10.0f);
    add_def(FIRST_DEF + 1, "Ship", DEF_TYPE_SEA, 0, 12.0f);
    add_def(FIRST_DEF + 2, "Bunker", DEF_TYPE_LAND, ARMOR_NO_TURN, 10.0f);
    resource_def_count = FIRST_DEF + DEF_COUNT;

    // Two patrol paths: a triangle and a single point.
    for (auto& path : hud_patrol_path_table[0]) path[0] = path[1] = 0;
    for (auto& path : hud_patrol_path_table[1]) path[0] = path[1] = 0;
    const i32 triangle[3][2] = {{200, 200}, {200, 500}, {600, 500}};
    for (i32 i = 0; i < 3; ++i) {
        hud_patrol_path_table[0][i][0] = triangle[i][0];
        hud_patrol_path_table[0][i][1] = triangle[i][1];
    }
    hud_patrol_path_table[1][0][0] = 400;
    hud_patrol_path_table[1][0][1] = 300;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    const i32 records = static_cast<i32>(size / OBJECT_RECORD_SIZE);
    if (records < 1 || records > MAX_UNITS) return 0;
    make_world();
    const i32 span = MAP_CELLS * MAP_SECTOR_SIDE * MAP_TILE_SIZE - 64;
    for (i32 n = 0; n < records; ++n) {
        const u8* image = data + static_cast<size_t>(n) * OBJECT_RECORD_SIZE;
        ObjectRecord read{};
        obj_decode_object(image, read);
        // The definition and where the unit stands are the fixture's.
        const u32 pick = static_cast<u32>(read.def);
        const i32 def = FIRST_DEF + static_cast<i32>(pick % DEF_COUNT);
        const i32 x = 32 + static_cast<i32>(((pick >> 4) & 0xFFFu) % static_cast<u32>(span));
        const i32 y = 32 + static_cast<i32>((pick >> 16) % static_cast<u32>(span));
        const i32 row = obj_spawn(def, x, y, static_cast<i16>(image[4] * 16), ai_state_wait_for_orders, 0, 1 + n % 2);
        if (row < 1) continue;
        read.process = handlers[code_at(image, PROCESS_AT) % HANDLER_COUNT];
        read.saved_process = handlers[code_at(image, SAVED_PROCESS_AT) % HANDLER_COUNT];
        // Speeds and velocities as the game could have written them: finite
        // and within the map's reach; goals within a map's reach of the map
        // (the path planner's slide toward a goal far off the map is not the
        // movement's to bound).
        const auto bounded = [](f32 f) { return std::isfinite(f) ? std::clamp(f, -FLOAT_REACH, FLOAT_REACH) : 0.0f; };
        read.vel_x = bounded(read.vel_x);
        read.vel_y = bounded(read.vel_y);
        for (f32* f : {&read.speed, &read.max_speed, &read.goal_distance}) *f = bounded(*f);
        for (i32* v : {&read.aim_x, &read.aim_y, &read.dest_x, &read.dest_y, &read.base_x, &read.base_y, &read.home_x,
                       &read.home_y, &read.avoid_x, &read.avoid_y})
            *v = std::clamp(*v, -GOAL_REACH, GOAL_REACH);
        // The words the movement, waiting and patrol states keep; the rest of
        // the unit (grid chain, identity, health, weapons, scripts) belongs to
        // the step's other passes and stays as spawned.
        ObjectRecord& o = object_table[row];
        o.process = read.process;
        o.saved_process = read.saved_process;
        o.vel_x = read.vel_x;
        o.vel_y = read.vel_y;
        o.speed = read.speed;
        o.max_speed = read.max_speed;
        o.goal_distance = read.goal_distance;
        o.state_counter = read.state_counter;
        o.state_step = read.state_step;
        o.state_data_1 = read.state_data_1;
        o.state_data_2 = read.state_data_2;
        o.state_data_3 = read.state_data_3;
        o.state_flags = read.state_flags;
        o.patrol_route = read.patrol_route;
        o.patrol_point = read.patrol_point;
        o.resume_state = read.resume_state;
        o.target = read.target;
        o.target_2 = read.target_2;
        o.protect_target = read.protect_target;
        o.attacker = read.attacker;
        o.blocker = read.blocker;
        o.defend_row = read.defend_row;
        o.engage_row = read.engage_row;
        o.carrier = read.carrier;
        o.boarding_carrier = read.boarding_carrier;
        o.aim_x = read.aim_x;
        o.aim_y = read.aim_y;
        o.dest_x = read.dest_x;
        o.dest_y = read.dest_y;
        o.base_x = read.base_x;
        o.base_y = read.base_y;
        o.home_x = read.home_x;
        o.home_y = read.home_y;
        o.avoid_x = read.avoid_x;
        o.avoid_y = read.avoid_y;
        o.avoid_count = read.avoid_count;
        o.avoid_side = read.avoid_side;
        o.avoid_hold = read.avoid_hold;
        o.blocked_steps = read.blocked_steps;
        o.stage_distance = read.stage_distance;
        o.mode_byte = read.mode_byte;
        o.move_mode = read.move_mode;
        o.turn_flags = read.turn_flags;
        o.sight = read.sight;
        o.stealth = read.stealth;
        o.weapon_p4 = read.weapon_p4;
    }
    for (i32 i = 0; i < STEPS; ++i) {
        obj_run_tick();
        ++simulation_tick;
    }
    sim_reset_world();
    return 0;
}
