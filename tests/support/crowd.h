#pragma once
// The seeded crowd that the step's digests are pinned on and the step's
// benchmark times: tanks of both sides, round robin driving to a point,
// patrolling, following the tank spawned before and waiting to defend. Header
// only, so that the benchmarks build it without the test harness. Every
// random number is drawn in a statement of its own: the order of a call's
// arguments differs between compilers, and the crowd must not.
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_wait.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/spawn.h"
#include "ui/patrol_paths.h"

namespace crowd {

inline i32 random_in(i32 lo, i32 hi) { return lo + static_cast<i32>(sim_random() % static_cast<u32>(hi - lo)); }

inline void order_go_to(i32 row, i32 x, i32 y) {
    ObjectRecord& o = object_table[row];
    o.aim_x = o.dest_x = x;
    o.aim_y = o.dest_y = y;
    o.state_data_2 = 1;
    o.state_counter = 0;
    o.state_flags = 0;
    o.process = ai_state_go_to_location;
}

// `units` tanks of definition `def` between 32 and `land` on both axes, on
// the 64 patrol paths laid over the same square; the rows they took.
inline std::vector<i32> spawn_mixed(i32 def, i32 units, i32 land) {
    for (i32 path = 0; path < 64; ++path)
        for (i32 i = 0; i < 4; ++i) {
            hud_patrol_path_table[path][i][0] = random_in(32, land);
            hud_patrol_path_table[path][i][1] = random_in(32, land);
        }
    std::vector<i32> rows;
    i32 last = -1;
    for (i32 i = 0; i < units; ++i) {
        const i32 x = random_in(32, land);
        const i32 y = random_in(32, land);
        const i32 heading = static_cast<i32>(sim_random() % 4096);
        const i32 row = obj_spawn(def, x, y, static_cast<i16>(heading), ai_state_wait_for_orders, 0, 1 + i % 2);
        if (row < 1) continue;
        rows.push_back(row);
        ObjectRecord& o = object_table[row];
        o.sight = 300;
        o.stealth = 100;
        // A reach, or the defenders' scans would never take anybody.
        o.weapon_p4 = 200;
        switch (i % 4) {
            case 0: {
                const i32 gx = random_in(32, land);
                const i32 gy = random_in(32, land);
                order_go_to(row, gx, gy);
                break;
            }
            case 1:
                o.patrol_route = 1 + i % 64;
                o.patrol_point = 0;
                o.process = ai_state_patrol_around;
                break;
            case 2:
                if (last > 0) {
                    o.target = last;
                    o.process = ai_state_move_to_target;
                }
                break;
            default:
                o.state_data_1 = 40;
                o.process = ai_state_wait_and_defend;
                break;
        }
        last = row;
    }
    return rows;
}

}  // namespace crowd
