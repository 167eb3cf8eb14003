#include "ui/packages.h"

#include <cmath>

#include "ai/behaviour_move.h"
#include "ai/state_codes.h"
#include "sim/motion.h"
#include "ui/package_table.h"

i32 next_group_key = 0;

namespace {

bool in_used_rows(i32 row) { return row >= 0 && row < obj_used_rows(); }

bool in_group(i32 row) { return in_used_rows(row) && group_id(object_table[row]) != 0; }

// In a group spawned from one of the packages the missions define.
bool in_defined_package_group(i32 row) {
    return in_group(row) && group_package(object_table[row]) >= PACKAGE_RESERVED &&
           group_package(object_table[row]) < PACKAGE_MAX;
}

// Calls visit(row, n) for every member after the leader (n from 1), walking
// at most GROUP_CHAIN_LIMIT links and stopping at a link outside the table.
template <typename Visit>
void for_each_member(i32 leader, Visit visit) {
    i32 row = group_next_row(object_table[leader]);
    for (i32 n = 1; n <= GROUP_CHAIN_LIMIT && row > 0 && in_used_rows(row) && row != leader; ++n) {
        const i32 next = group_next_row(object_table[row]);
        visit(row, n);
        row = next;
    }
}

// The unit vector of angle a in 4096ths, as headings point.
void unit_vector(i32 a, f32* x, f32* y) {
    obj_set_angle(a);
    *x = static_cast<f32>(std::cos(angle_radians));
    *y = static_cast<f32>(-std::sin(angle_radians));
}

// The member heads for (x, y) with a fresh order list that waits for orders.
void send_member(i32 row, f32 x, f32 y, ObjectProcess process) {
    ObjectRecord& o = object_table[row];
    o.dest_x = static_cast<i32>(x);
    o.dest_y = static_cast<i32>(y);
    o.state_counter = 0;
    o.order_position = 0;
    o.order_list[0] = STATE_WAIT_FOR_ORDERS_2;
    o.order_list[1] = 0;
    o.process = process;
}

}  // namespace

i32 hud_group_leader_of(i32 row) {
    if (!in_group(row)) return 0;
    const i32 leader = group_leader_row(object_table[row]);
    return leader >= 0 && leader < object_count ? leader : 0;
}

void hud_propagate_selection_to_group(i32 row) {
    if (!in_group(row)) return;
    i32 mark = object_table[row].selection;
    if (mark > GROUP_MEMBER_MARK - 1) mark -= GROUP_MEMBER_MARK;
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    object_table[leader].selection = mark;
    for_each_member(leader, [&](i32 member, i32) {
        object_table[member].selection = mark > 0 ? mark + GROUP_MEMBER_MARK : mark;
    });
}

i32 hud_next_free_group_id() {
    u32 largest = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const u32 id = static_cast<u32>(group_id(object_table[r]));
        if (id > largest) largest = id;
    }
    const u32 next = largest + 1;
    return next < 2 ? 2 : static_cast<i32>(next);
}

void hud_leave_group(i32 row) {
    if (!in_defined_package_group(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 leader = hud_group_leader_of(row);
    const i32 after = group_next_row(o);
    if (leader == row) {
        // The next member leads the rest, so they stay a group.
        if (in_group(after) && after != row) {
            ObjectRecord& heir = object_table[after];
            group_role(heir) = PACKAGE_ROLE_PRIMARY;
            group_leader_row(heir) = after;
            for_each_member(after, [&](i32 member, i32) { group_leader_row(object_table[member]) = after; });
        }
    } else if (in_group(leader)) {
        // Close the chain over the gap.
        i32 previous = leader;
        for_each_member(leader, [&](i32 member, i32) {
            if (member == row) group_next_row(object_table[previous]) = after;
            previous = member;
        });
    }
    group_id(o) = 0;
    group_package(o) = 0;
    group_leader_row(o) = 0;
    group_next_row(o) = 0;
    group_role(o) = 0;
}

void hud_make_group_leader(i32 row) {
    if (!in_defined_package_group(row)) return;
    ObjectRecord& o = object_table[row];
    group_id(o) = next_group_key++;
    group_leader_row(o) = row;
    group_next_row(o) = 0;
    group_role(o) = PACKAGE_ROLE_PRIMARY;
}

void hud_append_group_member(i32 leader, i32 row) {
    if (!in_used_rows(leader) || !in_used_rows(row) || leader == row) return;
    i32 last = leader;
    for_each_member(leader, [&](i32 member, i32) {
        if (member != row) last = member;
    });
    group_next_row(object_table[last]) = row;
    group_next_row(object_table[row]) = 0;
}

void hud_disband_group(i32 row) {
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    for_each_member(leader, [&](i32 member, i32) {
        ai_state_set_old_base(member);
        ObjectRecord& o = object_table[member];
        send_member(member, static_cast<f32>(o.dest_x), static_cast<f32>(o.dest_y), ai_state_to_base);
    });
}

i32 hud_fan_angle(i32 h, i32 n) { return n % 2 == 1 ? h + 320 * n : h - 320 * n; }

void hud_point_behind(f32 x, f32 y, i32 h, f32* out_x, f32* out_y) {
    f32 ux = 0.0f, uy = 0.0f;
    unit_vector(h, &ux, &uy);
    *out_x = x - static_cast<f32>(GROUP_SPACING) * ux;
    *out_y = y - static_cast<f32>(GROUP_SPACING) * uy;
}

void hud_formation_position(i32 row) {
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    const PlacementRecord& lp = placement_table[leader];
    f32 ax = 0.0f, ay = 0.0f;
    hud_point_behind(lp.x, lp.y, lp.heading, &ax, &ay);
    i32 n = 0;
    for_each_member(leader, [&](i32 member, i32) {
        if (group_role(object_table[member]) == PACKAGE_ROLE_PRIMARY) return;
        ++n;
        f32 ux = 0.0f, uy = 0.0f;
        unit_vector(hud_fan_angle(lp.heading, n), &ux, &uy);
        send_member(member, ax + GROUP_SPACING * ux, ay + GROUP_SPACING * uy, ai_state_go_to_location);
    });
}

void hud_formation_position_alt(i32 row) {
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    const PlacementRecord& lp = placement_table[leader];
    f32 ax = 0.0f, ay = 0.0f;
    hud_point_behind(lp.x, lp.y, lp.heading, &ax, &ay);
    for_each_member(leader, [&](i32 member, i32 n) {
        if (placement_table[member].side == SIDE_NEUTRAL) return;
        f32 ux = 0.0f, uy = 0.0f;
        unit_vector(hud_fan_angle(lp.heading, n), &ux, &uy);
        ObjectRecord& o = object_table[member];
        const f32 out = static_cast<f32>(GROUP_SPACING * n);
        o.dest_x = static_cast<i32>(ax + out * ux);
        o.dest_y = static_cast<i32>(ay + out * uy);
        if (placement_table[member].altitude < 1) o.vel_x = o.vel_y = 0.001f;
        o.state_counter = 0;
        o.process = ai_state_to_base_2;
    });
}

void hud_spawn_mission_packages(i32) {}  // stand-in: the leader stands alone.

void hud_reset_package_groups() { next_group_key = 0; }
