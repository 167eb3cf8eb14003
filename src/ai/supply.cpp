#include "ai/supply.h"

#include <cmath>

#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

namespace {

i32 rounded(f32 v) { return static_cast<i32>(std::lround(v)); }

// Integer squared distance between two rows' rounded positions.
i64 squared_distance(i32 a, i32 b) {
    const i64 dx = rounded(placement_table[a].x) - rounded(placement_table[b].x);
    const i64 dy = rounded(placement_table[a].y) - rounded(placement_table[b].y);
    return dx * dx + dy * dy;
}

// The depot of this class an arrival of the row uses; -1 none.
i32 arrival_depot(i32 row, i32 armor) {
    const i32 side = placement_table[row].side;
    i32 chosen = -1;
    i64 kept = 0;
    for (i32 r = static_object_count < 0 ? 0 : static_object_count; r < obj_used_rows(); ++r) {
        if (obj_row_is_free(r) || def_armor_of_row(r) != armor) continue;
        const i32 s = placement_table[r].side;
        if (s == side) {
            chosen = r;
            kept = 1;
        } else if (s == 0) {
            const i64 d = squared_distance(row, r);
            if (chosen < 0 || d < kept) {
                chosen = r;
                kept = d;
            }
        }
    }
    return chosen;
}

}  // namespace

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_land_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_air_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_travel_to_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_sea_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_large_air_supply(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_supply_station(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_state_supply_source(i32) { return 1; }

i32 ai_side_supply(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const i32 side = placement_table[row].side;
    return side == 1 || side == 2 ? side_supply_table[side - 1] : 0;
}

i32 ai_cancel_and_refund(i32 row) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& o = object_table[row];
    if (o.shooter >= 0) {
        // The builder forgets the site.
        for (i32 r = 0; r < obj_used_rows(); ++r) {
            ObjectRecord& b = object_table[r];
            if (b.target_2 == o.shooter && b.group_key == o.id) b.target_2 = b.group_key = 0;
        }
    }
    side_supply_table[0] += o.weapon_p5;
    return obj_kill(row);
}

void ai_nearest_air_depot_point(i32 row, i32* x, i32* y) {
    const i32 depot = arrival_depot(row, ARMOR_AIR_DEPOT);
    if (depot < 0) return;
    *x = rounded(placement_table[depot].x);
    *y = rounded(placement_table[depot].y);
}

void ai_move_to_nearest_sea_depot(i32 row) {
    const i32 depot = arrival_depot(row, ARMOR_SEA_DEPOT);
    if (depot < 0) return;
    placement_table[row].x = placement_table[depot].x;
    placement_table[row].y = placement_table[depot].y;
    obj_index_moved(row);
}
