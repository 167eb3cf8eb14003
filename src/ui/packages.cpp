#include "ui/packages.h"

#include <cmath>
#include <cstdio>

#include "ai/behaviour_move.h"
#include "ai/carrier_links.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "sim/command_classes.h"
#include "sim/kind_codes.h"
#include "sim/position_index.h"
#include "sim/spawn.h"
#include "sim/motion.h"
#include "sim/type_codes.h"
#include "ui/package_table.h"

// Group id 0 means no group: the ids handed out start at 1.
i32 next_group_key = 1;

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

void hud_retarget_group(i32 row, i32 attacker) {
    if (!in_defined_package_group(row) || !in_used_rows(attacker) || obj_row_is_free(attacker)) return;
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    // The escorts turn on whoever hit one of theirs, each only if a weapon of
    // its own reaches the attacker.
    const auto take = [&](i32 member) {
        ObjectRecord& m = object_table[member];
        if (group_role(m) == PACKAGE_ROLE_PROTECTOR && ai_weapon_range_with_passengers(member, attacker) > 0)
            m.attacker = attacker;
    };
    take(leader);
    for_each_member(leader, [&](i32 member, i32) { take(member); });
}

// The chain is mended rather than left to end where the unit was: the
// members behind a gap would keep the group's id but never again be reached
// from their leader (no places in its formation, no share of its selection,
// no disbanding), and a leader's going would strand every one of them.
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
        // The go-to state steers for the aim point, not the destination.
        ObjectRecord& o = object_table[member];
        o.aim_x = o.dest_x;
        o.aim_y = o.dest_y;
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

// The members of a package staging behind their leader keep a fan round the
// point 128 behind it: behind where it stands, or, while it moves, behind
// where it is going (its aim point when it goes for a target).
void hud_leader_anchor_position(i32 row) {
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return;
    const ObjectRecord& l = object_table[leader];
    const PlacementRecord& lp = placement_table[leader];
    f32 x = lp.x, y = lp.y;
    if (l.vel_x != 0.0f || l.vel_y != 0.0f) {
        const bool hunting = l.target > 0;
        x = static_cast<f32>(hunting ? l.aim_x : l.dest_x);
        y = static_cast<f32>(hunting ? l.aim_y : l.dest_y);
    }
    f32 ax = 0.0f, ay = 0.0f;
    hud_point_behind(x, y, lp.heading, &ax, &ay);
    for_each_member(leader, [&](i32 member, i32 n) {
        f32 ux = 0.0f, uy = 0.0f;
        unit_vector(hud_fan_angle(lp.heading, n), &ux, &uy);
        ObjectRecord& o = object_table[member];
        o.dest_x = static_cast<i32>(ax + GROUP_SPACING * ux);
        o.dest_y = static_cast<i32>(ay + GROUP_SPACING * uy);
        ai_restore_saved_destination(member);
    });
}

namespace {

// Sub-packages nest at most this deep: a package that names itself, or a ring
// of packages naming each other, stops here with a message.
constexpr i32 PACKAGE_NEST_LIMIT = 4;
constexpr f32 ESCORT_AIR_SPEED = 1.25f;
// Where a lodged unit waits until its carrier sets it down.
constexpr f32 LODGED_X = -200.0f, LODGED_Y = -200.0f;

i32 spawn_depth = 0;
i32 pending_first_id = 0;
i32 pending_first_heading = 0;
// The id of the object the leader of a sub-package lodged in its parent's
// leader waits in; 0 none.
i32 pending_lodge_id = 0;
// The unit a mission's replaced LODGE hands its place and links to: the
// first unit of the outermost package, or of its last transport entry.
i32 package_anchor_row = -1;
// The network spawn mode of the units of a package spawned in play; a
// mission's own packages keep the loader's.
i32 package_net_mode = SPAWN_NORMAL;

ObjectProcess transport_process(i32 transport) {
    if (transport == PACKAGE_BY_PLANE) return ai_state_handler_of(STATE_PLANE_WAITING);
    if (transport == PACKAGE_BY_HELICOPTER) return ai_state_handler_of(STATE_HELI_WAITING);
    return ai_state_wait_for_orders;
}

// The unit rides in the carrier (as the mission loader boards its PARENT
// lines): while there is room, and never in itself.
void board(i32 row, i32 carrier) {
    if (!in_used_rows(carrier) || carrier == row || obj_row_is_free(carrier)) return;
    ObjectRecord& c = object_table[carrier];
    if (c.passenger_count >= OBJ_PASSENGER_MAX) return;
    object_table[row].carrier = carrier + 1;
    object_table[row].boarding_carrier = carrier + 1;
    c.passengers[c.passenger_count++] = row;
}

void park_lodged(i32 row, i32 lodge_id) {
    ObjectRecord& o = object_table[row];
    o.process = ai_state_do_nothing;
    placement_table[row].x = LODGED_X;
    placement_table[row].y = LODGED_Y;
    obj_index_moved(row);
    o.aim_x = o.aim_y = o.dest_x = o.dest_y = o.home_x = o.home_y = 0;
    o.parent_id = lodge_id;
}

// The id of the object the row waits in, when it is lodged there rather
// than riding a carrier; 0 when it is not lodged.
i32 lodge_id_of(i32 row) {
    const ObjectRecord& o = object_table[row];
    return o.carrier == 0 && o.boarding_carrier == 0 && o.parent_pending == 0 ? o.parent_id : 0;
}

// A mission's unit still to be boarded into the carrier its PARENT line names
// hands that link to another: the loader boards the other instead.
void hand_over_parent_line(i32 from, i32 to) {
    ObjectRecord& f = object_table[from];
    ObjectRecord& t = object_table[to];
    t.parent_id = f.parent_id;
    t.parent_value = f.parent_value;
    t.parent_pending = 1;
    f.parent_id = 0;
    f.parent_value = 0;
    f.parent_pending = 0;
}

// A mission's lodged leader's members wait where it waits: in the carrier its
// PARENT line names, lodged in the same object, or riding the same carrier.
void share_leader_links(i32 row, i32 leader) {
    const ObjectRecord& l = object_table[leader];
    ObjectRecord& o = object_table[row];
    if (l.parent_pending != 0 && l.parent_id != 0) {
        o.parent_id = l.parent_id;
        o.parent_value = l.parent_value;
        o.parent_pending = 1;
    } else if (const i32 lodge = lodge_id_of(leader); lodge != 0) {
        park_lodged(row, lodge);
    } else if (const i32 carrier = obj_linked_row(l.carrier); carrier >= 0 && o.carrier == 0) {
        board(row, carrier);
    }
}

// The transport takes over its leader's links, then carries it: a leader
// lodged somewhere or due to board a mission's carrier leaves that to the
// transport, one riding a carrier steps off and the transport boards instead.
void transport_takes_leader(i32 transport, i32 leader) {
    ObjectRecord& l = object_table[leader];
    if (l.parent_pending != 0 && l.parent_id != 0) {
        hand_over_parent_line(leader, transport);
    } else if (const i32 lodge = lodge_id_of(leader); lodge != 0) {
        park_lodged(transport, lodge);
        l.parent_id = 0;
    } else if (const i32 carrier = obj_linked_row(l.carrier); carrier >= 0) {
        ai_leave_carrier(leader);
        if (object_table[transport].carrier == 0) board(transport, carrier);
    }
    board(leader, transport);
}

// The AI mode words a package gives its units; what they mean is the unit
// AI's business.
constexpr i32 AI_MODE_NONE = 0;
constexpr i32 AI_MODE_GROUND = 15;
constexpr i32 AI_MODE_PLANE = 7;
constexpr i32 AI_MODE_HELICOPTER = 8;

i32 package_ai_mode(const PackageEntry& entry) {
    const bool ground = entry.transport == PACKAGE_BY_GROUND;
    if (entry.order == ORDER_ATTACK && ground) return AI_MODE_GROUND;
    if (entry.order != ORDER_PROTECT && entry.role != PACKAGE_ROLE_PROTECTOR) return AI_MODE_NONE;
    return ground                                        ? AI_MODE_GROUND
           : entry.transport == PACKAGE_BY_PLANE         ? AI_MODE_PLANE
           : entry.transport == PACKAGE_BY_HELICOPTER    ? AI_MODE_HELICOPTER
                                                         : AI_MODE_NONE;
}

// The units a supply package sends on the move carry their own kind byte:
// the pointer still finds them, the ground route planner leaves them be.
void mark_supply_mover(i32 row, i32 package, i32 order) {
    if (package_table[package].package_class == DEF_TYPE_SUPPLY && order == ORDER_MOVE)
        placement_table[row].kind = PLACE_KIND_SUPPLY_PACKAGE;
}

// The fields every spawned unit of a package entry gets.
void settle_unit(i32 row, i32 package, const PackageEntry& entry, i32 side) {
    ObjectRecord& o = object_table[row];
    o.ai_mode = package_ai_mode(entry);
    PlacementRecord& p = placement_table[row];
    o.primary_command = entry.order;
    o.army = side;
    o.mode_byte = static_cast<u8>(entry.transport);
    p.side = static_cast<u8>(side);
    mark_supply_mover(row, package, entry.order);
    o.order_position = 0;
    o.aim_x = o.home_x = o.dest_x = static_cast<i32>(p.x);
    o.aim_y = o.home_y = o.dest_y = static_cast<i32>(p.y);
    // A ship the package puts down on water sails from its first step.
    o.move_mode = def_move_mode_at(o.def, static_cast<i32>(p.x), static_cast<i32>(p.y));
    o.vel_x = o.vel_y = 0.0f;
}

// The speed members take from their leader (escorts that go by air, in a
// plane or a helicopter, a quarter faster).
void take_group_speed(i32 row, const PackageEntry& entry, f32 speed) {
    ObjectRecord& o = object_table[row];
    const bool by_air = entry.transport == PACKAGE_BY_PLANE || entry.transport == PACKAGE_BY_HELICOPTER;
    const bool air_escort = entry.role == PACKAGE_ROLE_PROTECTOR && by_air;
    o.speed = o.max_speed = o.base_speed = air_escort ? ESCORT_AIR_SPEED * speed : speed;
}

struct Spawner {
    i32 package;
    i32 side;
    i32 group;
    i32 heading = 0;
    i32 fan = 0;
    i32 leader = -1;
    f32 group_speed = 0.0f;
    bool failed = false;
    i32 mode_source = -1;  // a mission's lodged leader, whose subordinates take its AI mode
    i32 lodge_id = 0;      // the object this sub-package's leader (or its transport) waits in
    // Round a mission's lodged leader only the members of its chain take
    // places on the fan; a unit that rides, lodges or carries leaves its place
    // to the next member.
    bool fan_members_only = false;
    const PackageEntry* last_entry = nullptr;
};

void spawn_entry_unit(Spawner& s, const PackageEntry& entry, f32 x, f32 y, i32 carrier) {
    const i32 n = s.fan_members_only ? s.fan : s.fan++;
    const bool first_of_entry = &entry != s.last_entry;
    s.last_entry = &entry;
    if (entry.def <= 0) return;  // a unit without definition still takes its place on the fan
    f32 ux = 0.0f, uy = 0.0f;
    unit_vector(hud_fan_angle(s.heading, n), &ux, &uy);
    // A replayed unit is made for the player who made it there.
    i32 spawn_side = s.side;
    if (package_net_mode != SPAWN_NORMAL) spawn_context.net_mode = package_net_mode;
    if (package_net_mode == SPAWN_REMOTE_PACKAGE) spawn_side = hud_package_origin_player;
    const i32 row = obj_spawn(entry.def, static_cast<i32>(x + GROUP_SPACING * ux), static_cast<i32>(y + GROUP_SPACING * uy),
                              static_cast<i16>(s.heading), transport_process(entry.transport), 0, spawn_side);
    if (row <= 0 || !in_used_rows(row)) {
        // A full table, or a replay whose ids ran out: the rest of the package
        // is not placed.
        s.failed = true;
        return;
    }
    hud_spawned_last_row = row;
    if (spawn_depth == 1 && (package_anchor_row < 0 || (entry.role == PACKAGE_ROLE_TRANSPORT && first_of_entry)))
        package_anchor_row = row;
    settle_unit(row, s.package, entry, s.side);
    ObjectRecord& o = object_table[row];
    // A carried unit keeps its own name empty rather than take the entry's:
    // the panels show an object's own name before its description, and an
    // entry names its unit by the definition's internal name.
    if (entry.role == PACKAGE_ROLE_CHILD) {
        group_package(o) = 2;
        if (s.leader >= 0) board(row, s.leader);
        return;
    }
    if (carrier >= 0) board(row, carrier);
    if (entry.role == PACKAGE_ROLE_SUBORDINATE && s.mode_source >= 0) o.ai_mode = object_table[s.mode_source].ai_mode;
    if (entry.role == PACKAGE_ROLE_PRIMARY) s.group_speed = o.speed;
    if (entry.role != PACKAGE_ROLE_TRANSPORT && s.leader >= 0) take_group_speed(row, entry, s.group_speed);
    if (entry.role == PACKAGE_ROLE_CHILDLODGE && s.leader >= 0) {
        park_lodged(row, object_table[s.leader].id);
        return;
    }
    if (entry.role == PACKAGE_ROLE_TRANSPORT) {
        o.carry_state = CARRY_PASSES_CLICKS;
        group_package(o) = 2;
        if (s.leader >= 0) transport_takes_leader(row, s.leader);
        if (s.lodge_id != 0) park_lodged(row, s.lodge_id);
        return;
    }
    group_package(o) = s.package;
    group_id(o) = s.group;
    group_role(o) = entry.role;
    if (pending_first_id != 0) {
        o.id = pending_first_id;
        placement_table[row].object_id = pending_first_id;
        placement_table[row].heading = static_cast<i16>(pending_first_heading);
        placement_table[row].target_heading = pending_first_heading;
        pending_first_id = 0;
    }
    if (entry.role == PACKAGE_ROLE_PRIMARY || s.leader < 0) {
        group_role(o) = entry.role == PACKAGE_ROLE_PRIMARY ? PACKAGE_ROLE_PRIMARY : entry.role;
        group_leader_row(o) = row;
        group_next_row(o) = 0;
        s.leader = row;
        if (entry.order == ORDER_ASSIGN_LODGEMENT) {
            o.carry_state = CARRY_UNLOADING;
            o.primary_command = CMD_MOVE;
            o.process = ai_state_do_nothing;
        }
        if (s.lodge_id != 0) park_lodged(row, s.lodge_id);
    } else {
        group_leader_row(o) = s.leader;
        hud_append_group_member(s.leader, row);
        if (s.fan_members_only) ++s.fan;
        if (s.mode_source >= 0)
            share_leader_links(row, s.leader);
        else if (const i32 lodge = lodge_id_of(s.leader); lodge != 0)
            park_lodged(row, lodge);
    }
}

i32 spawn_group(i32 package, f32 x, f32 y, i32 side, i32 carrier);

// A sub-package on the fan, ridden in the current leader (role 7) or not.
void spawn_sub_package(Spawner& s, const PackageEntry& entry, f32 x, f32 y) {
    const i32 n = s.fan++;
    f32 ux = 0.0f, uy = 0.0f;
    unit_vector(hud_fan_angle(s.heading, n), &ux, &uy);
    const i32 sub = hud_find_package_by_name(entry.unit);
    if (sub == 0) return;
    const i32 carrier = entry.role == PACKAGE_ROLE_PCKCHILD ? s.leader : -1;
    if (entry.role == PACKAGE_ROLE_PCKLODGE && s.leader >= 0) pending_lodge_id = object_table[s.leader].id;
    spawn_group(sub, x - GROUP_SPACING * ux, y - GROUP_SPACING * uy, s.side, carrier);
    pending_lodge_id = 0;
}

i32 spawn_group(i32 package, f32 x, f32 y, i32 side, i32 carrier) {
    if (package < PACKAGE_RESERVED || package >= package_count || package >= PACKAGE_MAX) return 0;
    const Package& pk = package_table[package];
    if (!pk.usable) return 0;
    if (spawn_depth >= PACKAGE_NEST_LIMIT) {
        std::fprintf(stderr, "package \"%s\": packages inside packages nest deeper than %d; the rest is not placed\n",
                     pk.name, PACKAGE_NEST_LIMIT);
        return 0;
    }
    ++spawn_depth;
    Spawner s{package, side, hud_next_free_group_id()};
    s.heading = pending_first_id != 0 ? pending_first_heading : 0;
    s.lodge_id = pending_lodge_id;
    pending_lodge_id = 0;
    const i32 entries = pk.entry_count < PACKAGE_ENTRY_MAX ? pk.entry_count : PACKAGE_ENTRY_MAX;
    i32 handled = 0;
    for (i32 e = 0; e < entries && !s.failed; ++e, ++handled) {
        const PackageEntry& entry = pk.entries[e];
        for (i32 k = 0; k < entry.count && !s.failed; ++k) {
            if (entry.role == PACKAGE_ROLE_PCKCHILD || entry.role == PACKAGE_ROLE_PCKLODGE)
                spawn_sub_package(s, entry, x, y);
            else
                spawn_entry_unit(s, entry, x, y, carrier);
        }
    }
    --spawn_depth;
    if (spawn_depth == 0 && s.leader > 0) hud_spawned_leader_row = s.leader;
    return handled;
}

}  // namespace

i32 hud_spawned_leader_row = 0;
i32 hud_spawned_last_row = 0;
i32 hud_package_origin_player = 0;

i32 hud_spawn_package_group(i32 package, i32 x, i32 y, i32 side, i32 carrier) {
    hud_spawned_leader_row = 0;
    hud_spawned_last_row = 0;
    // Every machine must make the same units under the same ids: this
    // machine's own are listed for the message, another's are replayed.
    package_anchor_row = -1;
    package_net_mode = net_state == NET_STATE_OFF ? SPAWN_NORMAL
                       : side == SIDE_OWN         ? SPAWN_PACKAGE
                       : side == SIDE_OTHER       ? SPAWN_REMOTE_PACKAGE
                                                  : SPAWN_NORMAL;
    const i32 handled = spawn_group(package, static_cast<f32>(x), static_cast<f32>(y), side, carrier > 0 ? carrier : -1);
    package_net_mode = SPAWN_NORMAL;
    return handled;
}

void hud_spawn_package(i32 package, i32 x, i32 y, i32 side, i32 carrier) {
    spawn_package_list.count = 0;
    spawn_received_list.read_index = 0;
    hud_spawn_package_group(package, x, y, side, carrier);
    // The others board the package into the same carrier.
    if (net_state != NET_STATE_OFF && side == SIDE_OWN) net_send_package_spawned(package, x, y, carrier);
    // A used list is never replayed twice.
    spawn_package_list.count = 0;
    spawn_received_list = SpawnList{};
}

namespace {

// The package's anchor unit stands where the mission's LODGE stood, facing
// its way, and takes over its carrier or lodge link.
void take_lodge_place(i32 row, i32 anchor) {
    const PlacementRecord& p = placement_table[row];
    PlacementRecord& ap = placement_table[anchor];
    ObjectRecord& a = object_table[anchor];
    const bool parked = lodge_id_of(anchor) != 0;
    ap.x = p.x;
    ap.y = p.y;
    ap.heading = p.heading;
    ap.target_heading = p.target_heading;
    obj_index_moved(anchor);
    if (!parked) {
        a.aim_x = a.home_x = a.dest_x = static_cast<i32>(p.x);
        a.aim_y = a.home_y = a.dest_y = static_cast<i32>(p.y);
    }
    ObjectRecord& o = object_table[row];
    if (o.parent_pending != 0 && o.parent_id != 0) {
        hand_over_parent_line(row, anchor);
    } else if (const i32 carrier = obj_linked_row(o.carrier); carrier >= 0) {
        ai_leave_carrier(row);
        if (a.carrier == 0) board(anchor, carrier);
    } else if (const i32 lodge = lodge_id_of(row); lodge != 0) {
        park_lodged(anchor, lodge);
        o.parent_id = 0;
    }
}

}  // namespace

void hud_spawn_mission_packages(i32 row) {
    if (!in_used_rows(row) || obj_row_is_free(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 package = group_package(o);
    if (package < PACKAGE_RESERVED || package >= package_count || package >= PACKAGE_MAX) return;
    const Package& pk = package_table[package];
    if (pk.entry_count < 1) return;
    const PackageEntry& first = pk.entries[0];
    PlacementRecord& p = placement_table[row];
    if (first.def != o.def) {
        // The whole package comes in its place, its first unit under its id.
        pending_first_id = o.id;
        pending_first_heading = p.heading;
        package_anchor_row = -1;
        const i32 before = object_count;
        spawn_group(package, p.x, p.y, p.side, -1);
        pending_first_id = 0;
        if (object_count > before) {
            if (in_used_rows(package_anchor_row)) take_lodge_place(row, package_anchor_row);
            o.id = 0;
            p.object_id = 0;
            obj_kill(row);
        }
        return;
    }
    // The lodged unit leads; the other entries stand on the fan behind it.
    group_id(o) = hud_next_free_group_id();
    group_role(o) = PACKAGE_ROLE_PRIMARY;
    group_leader_row(o) = row;
    group_next_row(o) = 0;
    o.primary_command = first.order;
    mark_supply_mover(row, package, first.order);
    if (!pk.usable) return;
    f32 ax = 0.0f, ay = 0.0f;
    hud_point_behind(p.x, p.y, p.heading, &ax, &ay);
    Spawner s{package, p.side, group_id(o)};
    s.heading = p.heading;
    s.fan = 1;
    s.leader = row;
    s.group_speed = o.speed;
    s.mode_source = row;
    s.fan_members_only = true;
    ++spawn_depth;
    const i32 entries = pk.entry_count < PACKAGE_ENTRY_MAX ? pk.entry_count : PACKAGE_ENTRY_MAX;
    for (i32 e = 1; e < entries && !s.failed; ++e) {
        const PackageEntry& entry = pk.entries[e];
        for (i32 k = 0; k < entry.count && !s.failed; ++k) {
            if (entry.role == PACKAGE_ROLE_PCKCHILD || entry.role == PACKAGE_ROLE_PCKLODGE) {
                const i32 sub = hud_find_package_by_name(entry.unit);
                if (entry.role == PACKAGE_ROLE_PCKLODGE) pending_lodge_id = o.id;
                if (sub) spawn_group(sub, ax, ay, p.side, entry.role == PACKAGE_ROLE_PCKCHILD ? row : -1);
                pending_lodge_id = 0;
            } else {
                spawn_entry_unit(s, entry, ax, ay, -1);
            }
        }
    }
    --spawn_depth;
}

void hud_reset_package_groups() {
    next_group_key = 1;
    hud_spawned_leader_row = 0;
    hud_spawned_last_row = 0;
    hud_package_origin_player = 0;
}

i32 hud_board_group_into_carrier(i32 row, i32 carrier) {
    if (!in_group(row) || !in_used_rows(carrier)) return 1;
    const i32 leader = hud_group_leader_of(row);
    if (!in_group(leader)) return 1;
    i32 count = 1;
    for_each_member(leader, [&](i32, i32) { ++count; });
    const ObjectRecord& c = object_table[carrier];
    const i32 aboard = obj_passenger_count(c);
    if (count + aboard >= OBJ_PASSENGER_MAX) return 1;
    const auto board = [&](i32 member) {
        ObjectRecord& m = object_table[member];
        m.home_x = c.home_x;
        m.home_y = c.home_y;
        m.dest_x = static_cast<i32>(placement_table[carrier].x);
        m.dest_y = static_cast<i32>(placement_table[carrier].y);
        m.process = nullptr;
        ai_board_carrier(member, carrier);
    };
    board(leader);
    for_each_member(leader, [&](i32 member, i32) { board(member); });
    return 1;
}
