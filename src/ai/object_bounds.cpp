#include "ai/object_bounds.h"

#include <cmath>

#include "ai/behaviour_mines.h"
#include "host/float_order.h"
#include "sim/armour_classes.h"
#include "sim/kind_codes.h"
#include "sim/motion.h"
#include "sim/object_flags.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

// Mines react to what moves in the cells within this of them.
constexpr i32 MINE_REACH = 80;
// Between these altitudes a model's ground height eases toward the height map.
constexpr i32 GROUND_EASE_LOW = 1;
constexpr i32 GROUND_EASE_HIGH = 60;
constexpr i32 GROUND_EASE_STEP = 2;

void direction(i32 a, f32* dx, f32* dy) {
    obj_set_angle(a);
    *dx = static_cast<f32>(obj_angle_cos(angle_word));
    *dy = static_cast<f32>(-obj_angle_sin(angle_word));
}

i64 truncated_distance(f64 dx, f64 dy) { return static_cast<i64>(std::sqrt(dx * dx + dy * dy)); }

i64 distance_to(i32 row, i32 x, i32 y) {
    return truncated_distance(static_cast<f64>(placement_table[row].x) - x, static_cast<f64>(placement_table[row].y) - y);
}

// What both radius queries ask of every object first.
bool may_count(i32 cand, i32 row) {
    const ObjectRecord& o = object_table[cand];
    if (cand == row || placement_table[cand].graphic == GFX_FREE) return false;
    if (o.carrier != 0 && o.ground_level == 0.0f) return false;
    if (o.carry_state == CARRY_NOT_LISTED) return false;
    if (cand < static_object_count) {
        const MapOverlay* art = ai_static_overlay_of(cand);
        if (art && art->target == OVERLAY_TARGET_SHADOW) return false;
    }
    return true;
}

// A point off the map, or a radius no caller means, finds nothing: both
// come from the world and from peers.
bool query_is_sane(i32 x, i32 y, i32 r) {
    const i64 width = static_cast<i64>(map_width_cells) * MAP_CELL_SIZE;
    const i64 height = static_cast<i64>(map_height_cells) * MAP_CELL_SIZE;
    return x >= 0 && y >= 0 && x < width && y < height && r >= 0 && r <= width + height;
}

// Whether a row stands surely farther than r from (x, y): its squared
// distance reaches (r + 1)^2, so its distance, truncated, passes r. A
// position that is not a number is not sure.
bool surely_beyond(i32 row, i32 x, i32 y, i32 r) {
    const f64 dx = static_cast<f64>(placement_table[row].x) - x, dy = static_cast<f64>(placement_table[row].y) - y;
    const f64 reach = static_cast<f64>(r) + 1.0;
    return dx * dx + dy * dy >= reach * reach;
}

// The rows of the square round the circle are mostly outside the circle:
// their position drops them before their records are read.
template <class Counts>
i32 first_within(i32 x, i32 y, i32 r, Counts&& counts) {
    if (!query_is_sane(x, y, r)) return -1;
    return ai_walk_grid_square(static_cast<i64>(x) - r, static_cast<i64>(y) - r, static_cast<i64>(x) + r,
                               static_cast<i64>(y) + r, [&](i32 cand) {
                                   return !surely_beyond(cand, x, y, r) && counts(cand) && distance_to(cand, x, y) <= r;
                               });
}

i32 armor_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : -1;
}

template <class Visit>
void each_row_near(i32 row, Visit&& visit) {
    const i64 x = static_cast<i64>(placement_table[row].x), y = static_cast<i64>(placement_table[row].y);
    ai_walk_grid_square(x - MINE_REACH, y - MINE_REACH, x + MINE_REACH, y + MINE_REACH, [&](i32 cand) {
        visit(cand);
        return false;
    });
}

// Low fliers settle onto the ground under them a little at a time. The
// height is read from the hot copy and written only when it changes: the
// search for the unit in the way settles every unit it meets, and most stand
// where they stood.
void settle_ground_height(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 now = obj_hot_table[row].ground_height;
    const i32 goal = ai_ground_height_goal(row);
    i32 next = goal;
    if (p.altitude > GROUND_EASE_LOW && p.altitude <= GROUND_EASE_HIGH && goal != now) {
        if (now < goal) next = now + GROUND_EASE_STEP < goal ? now + GROUND_EASE_STEP : goal;
        else next = now - GROUND_EASE_STEP > goal ? now - GROUND_EASE_STEP : goal;
    }
    if (next != now) object_table[row].ground_height = next;
}

}  // namespace

const MapOverlay* ai_static_overlay_of(i32 row) {
    if (row < 0 || row >= static_object_count || !map_overlay_table) return nullptr;
    const u32 g = placement_table[row].graphic;
    if (g > GFX_OVERLAY_MAX) return nullptr;
    return static_cast<i32>(g) < map_overlay_count ? &map_overlay_table[g] : nullptr;
}

void ai_compute_object_bounds(i32 row, f32* out) {
    if (!obj_row_in_table(row) || !out) return;
    const PlacementRecord& p = placement_table[row];
    ObjectRecord& o = object_table[row];
    if (const MapOverlay* art = ai_static_overlay_of(row)) {
        const f32 a = p.x - art->hit_shield;
        const f32 b = p.y - art->mask_height - art->primary_command;
        out[0] = a + 2.0f * art->left_column;
        out[1] = b + art->height_byte;
        out[2] = a + 2.0f * art->right_column;
        out[3] = b + static_cast<f32>(art->height) + 8.0f;
    } else {
        // Where the object will stand after this step.
        const f32 cx = p.x + o.vel_x, cy = p.y + o.vel_y;
        f32 lx, ly, wx, wy;
        direction(p.heading, &lx, &ly);
        direction(p.heading + 1024, &wx, &wy);
        const f32 l = o.size, w = o.size_2 * 0.5f;
        const f32 px[6] = {cx + l * lx, cx - l * lx, cx + l * lx + w * wx, cx + l * lx - w * wx,
                           cx - l * lx + w * wx, cx - l * lx - w * wx};
        const f32 py[6] = {cy + l * ly, cy - l * ly, cy + l * ly + w * wy, cy + l * ly - w * wy,
                           cy - l * ly + w * wy, cy - l * ly - w * wy};
        f32 x0 = px[0], x1 = px[0], y0 = py[0], y1 = py[0];
        // Corners that are all numbers other than zero (nearly always) have
        // one least and one greatest, whatever the order of the comparisons.
        bool plain = true;
        for (i32 i = 0; i < 6; ++i) {
            plain &= host_plain_for_min_max(px[i]);
            plain &= host_plain_for_min_max(py[i]);
        }
        if (plain) {
            for (i32 i = 1; i < 6; ++i) {
                x0 = px[i] < x0 ? px[i] : x0;
                x1 = px[i] > x1 ? px[i] : x1;
                y0 = py[i] < y0 ? py[i] : y0;
                y1 = py[i] > y1 ? py[i] : y1;
            }
        } else {
            for (i32 i = 1; i < 6; ++i) {
                x0 = std::fmin(x0, px[i]);
                x1 = std::fmax(x1, px[i]);
                y0 = std::fmin(y0, py[i]);
                y1 = std::fmax(y1, py[i]);
            }
        }
        out[0] = x0;
        out[1] = y0;
        out[2] = x1;
        out[3] = y1;
    }
    obj_hot_bounds_written(out);
    settle_ground_height(row);
}

bool ai_object_bounds_near(i32 row, const f32* box, f32* out) {
    if (!obj_row_in_table(row) || !out) return false;
    if (ai_object_bounds_surely_apart(row, box)) {
        settle_ground_height(row);
        return false;
    }
    ai_compute_object_bounds(row, out);
    return true;
}

void ai_copy_position_block(i32 row, f32* out) {
    if (!obj_row_in_table(row) || !out) return;
    for (i32 i = 0; i < 4; ++i) out[i] = object_table[row].bounds[i];
}

void ai_update_ground_level(i32 row) {
    if (obj_row_in_table(row)) object_table[row].ground_height = ai_ground_height_goal(row);
}

i32 ai_any_object_within_radius(i32 x, i32 y, i32 r, i32 row) {
    return first_within(x, y, r, [&](i32 cand) {
               if (!may_count(cand, row)) return false;
               if (placement_table[cand].altitude == 0) return true;
               const ResourceDef* d = def_of_row(cand);
               return d && d->type == DEF_TYPE_BARRIER;
           }) >= 0;
}

i32 ai_any_other_object_within_radius(i32 x, i32 y, i32 r, i32 row) {
    const i32 carrier = obj_row_in_table(row) ? object_table[row].carrier : 0;
    const i32 found = first_within(x, y, r, [&](i32 cand) {
        if (!may_count(cand, row) || carrier == cand + 1) return false;
        const PlacementRecord& p = placement_table[cand];
        if (p.altitude > 0 && p.kind != PLACE_KIND_FLAT) return false;
        const i32 armor = armor_of(cand);
        return armor != ARMOR_PAD && armor != ARMOR_AIR_PARK;
    });
    if (found < 0) return 0;
    found_object_row = found;
    return 1;
}

i32 ai_find_object_near_point(i32 x, i32 y, i32 r, i32 row) {
    if (!query_is_sane(x, y, r)) return 0;
    const i64 reach = static_cast<i64>(r) + OBJ_GRID_CELL_SIZE;
    const i32 found = ai_walk_grid_square(x - reach, y - reach, x + reach, y + reach, [&](i32 cand) {
        if (!may_count(cand, row)) return false;
        const ObjectRecord& o = object_table[cand];
        const PlacementRecord& p = placement_table[cand];
        if (p.kind != PLACE_KIND_OBJECT || o.def < 0 || o.stun != 0) return false;
        if (p.altitude != 0 && (o.state_flags & STATEF_HOLD) == 0) return false;
        if (o.vel_x != 0.0f || o.vel_y != 0.0f) return false;
        const i64 dx = static_cast<i64>(p.x) - x, dy = static_cast<i64>(p.y) - y;
        return static_cast<i64>(std::sqrt(static_cast<f64>(dx * dx + dy * dy))) <= r;
    });
    return found < 0 ? 0 : found;
}

i32 ai_find_object_near_point_fwd(i32 x, i32 y, i32 r, i32 row) { return ai_find_object_near_point(x, y, r, row); }

void ai_wake_nearby_mines(i32 other, i32 row) {
    if (!obj_row_in_table(row)) return;
    each_row_near(row, [&](i32 cand) {
        if (cand == row || cand == other || cand < static_object_count) return;
        ObjectRecord& o = object_table[cand];
        if (o.process == ai_state_mine && armor_of(cand) == ARMOR_HIDDEN_MINE) o.flags |= OBJF_REVEALED;
    });
}

void ai_defuse_mines_near(i32 clearer, i32 at) {
    if (!obj_row_in_table(clearer) || !obj_row_in_table(at)) return;
    if ((object_table[clearer].flags & OBJF_MINE_CLEARER) == 0 && armor_of(clearer) != ARMOR_MINE_WAKER) return;
    const PlacementRecord& c = placement_table[clearer];
    each_row_near(at, [&](i32 cand) {
        if (cand == clearer || cand == at || cand < static_object_count) return;
        ObjectRecord& o = object_table[cand];
        if (o.process != ai_state_mine) return;
        // Nearer charges go off first: the countdown grows with the distance.
        const i64 d = truncated_distance(static_cast<f64>(placement_table[cand].x) - c.x,
                                         static_cast<f64>(placement_table[cand].y) - c.y);
        o.process = ai_state_wait_trigger;
        o.weapon_p2 = 0;
        o.state_counter = 3;
        o.state_step = -static_cast<i32>(static_cast<f64>(d) * 0.5 + 2.0);
    });
}
