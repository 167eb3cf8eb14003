#include "ui/group_orders.h"

#include <cmath>

#include "ai/group_approach.h"
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "host/clock.h"
#include "host/keys.h"
#include "map/passability.h"
#include "net/group_orders.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/hud_menu_bar.h"
#include "ui/patrol_paths.h"

i32 queue_next_order = 0;
i32 net_recording_group_order = 0;
GroupOrderRecord net_group_order_list{};
i32 group_order_count = 0;
i32 attack_serial = 0;
i32 attack_wave_counter = 0;
i32 group_order_counter = 0;
i32 last_attack_target = 0;
i32 attack_share_flags = 0;
i32 boxed_targets[BOXED_TARGET_MAX] = {};
i32 boxed_target_count = 0;

namespace {

constexpr i32 SERIAL_MASK = 0xFFFFFF;
// A carrier whose definition names no room takes this many.
constexpr i32 DEFAULT_CARRIER_ROOM = 7;

bool networked() { return net_state != NET_STATE_OFF; }

bool marked(i32 row, i32 mark) {
    return !obj_row_is_free(row) && object_table[row].def > 0 && object_table[row].selection == mark;
}

i32 armour_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : -1;
}

i32 truncated_x(i32 row) { return static_cast<i32>(placement_table[row].x); }
i32 truncated_y(i32 row) { return static_cast<i32>(placement_table[row].y); }

// A network game sends at most the record's units: the ones beyond it would be
// ordered here and nowhere else.
bool record_full() { return networked() && group_order_count >= GROUP_ORDER_MAX_UNITS; }

// Set when a group order starts recording, cleared once it has gone out.
bool record_unsent = false;

void start_record(i32 code, i32 x, i32 y, i32 target_id, i32 serial) {
    record_unsent = true;
    group_order_count = 0;
    net_group_order_list.code = code;
    net_group_order_list.x = x;
    net_group_order_list.y = y;
    net_group_order_list.target_id = target_id;
    net_group_order_list.serial = serial;
}

// Engaging under the rules of engagement, a unit reaches out as far as it
// sees or its weapon carries against the target, and a little more.
constexpr i32 ENGAGE_MARGIN = 32;

i32 engage_radius_against(i32 row, i32 target) {
    const i32 reach = ai_weapon_range_if_in_range(row, target);
    return (object_table[row].sight > reach ? object_table[row].sight : reach) + ENGAGE_MARGIN;
}

// In a network game the unit is recorded for the group message; `stamp`
// also marks when it took its last group order.
void record_unit(i32 row, i32 target_row, i32 x, i32 y, bool stamp = true) {
    if (!networked() || group_order_count >= GROUP_ORDER_MAX_UNITS) return;
    if (stamp) object_table[row].last_order_ms = host_tick_ms();
    const i32 i = group_order_count++;
    net_group_order_list.unit_id[i] = object_table[row].id;
    net_group_order_list.unit_target_id[i] = target_row > 0 && target_row < obj_used_rows() ? object_table[target_row].id : 0;
    net_group_order_list.unit_x[i] = x;
    net_group_order_list.unit_y[i] = y;
}

// The first order of a player action is answered by the unit's voice.
void acknowledge_first(bool* first) {
    if (*first) order_ack_voice = 1;
    *first = false;
}

i32 carrier_room(i32 carrier) {
    const ResourceDef* d = def_of_row(carrier);
    return d && d->max_children > 0 ? d->max_children : DEFAULT_CARRIER_ROOM;
}

// Units that board: infantry anywhere, fixed land objects a landing craft too.
bool boards(i32 row, i32 carrier) {
    const i32 armour = armour_of(row);
    return armour == ARMOR_INFANTRY || (armour == ARMOR_FIXED && armour_of(carrier) == ARMOR_LANDING_CRAFT);
}

}  // namespace

void hud_advance_attack_serial() { attack_serial = (attack_serial + 1) & SERIAL_MASK; }

void hud_send_group_order() {
    if (!record_unsent) return;
    record_unsent = false;
    // Orders queued behind the units' present ones go out one by one as
    // each unit takes them up.
    if (group_order_count > 0 && last_order_queued == 0) net_send_group_order();
}

namespace {

// The player queues an order behind the unit's current one with Shift (or
// when a panel asked for it).
OrderQueueing player_queueing() { return queue_next_order || plat_key_down(VK_SHIFT) ? ORDER_QUEUE : ORDER_NOW; }

}  // namespace

i32 hud_give_player_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    return ai_give_order(row, x, y, target_row, code, player_queueing());
}

i32 shell_is_object_commandable(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    const ObjectRecord& o = object_table[row];
    switch (o.primary_command) {
    case ORDER_DROP:
        // Layers: a ship that carries something, or an aircraft waiting
        // aboard for its order.
        return d->max_children > 0 && (d->type == DEF_TYPE_SEA || (d->type == DEF_TYPE_AIR && o.carry_state == CARRY_AWAITING_ORDER));
    case ORDER_BUILD:
    case ORDER_RECON:
        return 0;
    default: {
        const ResourceDef* second = o.build_state > 0 ? def_at(o.build_state) : nullptr;
        return second && second->type == DEF_TYPE_BARRIER ? 0 : 1;
    }
    }
}

void hud_order_group_to_target(i32 mark, i32 target_row) {
    net_recording_group_order = 1;
    OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
    ++group_order_counter;
    hud_advance_attack_serial();
    const bool boxed = target_row < 0;
    start_record(ORDER_ATTACK, -1, -1, boxed ? 0 : object_table[target_row].id, attack_serial);
    const i32 count = boxed_target_count < BOXED_TARGET_MAX ? boxed_target_count : BOXED_TARGET_MAX;
    if (boxed && count < 1) {
        net_recording_group_order = 0;
        return;
    }
    for (i32 t = 0; boxed && t < count; ++t)
        if (boxed_targets[t] >= 0 && boxed_targets[t] < obj_used_rows())
            object_table[boxed_targets[t]].attack_wave = attack_wave_counter;
    const bool first_target = (attack_share_flags & SHARE_FIRST_TARGET) != 0;
    const bool engage = (attack_share_flags & SHARE_ENGAGE) != 0;
    bool first = true;
    i32 i = 0;
    for (i32 r = static_object_count; r < obj_used_rows() && !record_full(); ++r) {
        if (mark <= 0 || !marked(r, mark) || (object_table[r].flags & OBJF_SATELLITE) || armour_of(r) == ARMOR_SATELLITE)
            continue;
        i32 target = boxed ? boxed_targets[first_target ? 0 : i % count] : target_row;
        ++i;
        if (target < 0 || target >= obj_used_rows()) continue;
        const i32 tx = truncated_x(target), ty = truncated_y(target);
        const bool commandable = shell_is_object_commandable(r) != 0;
        // Without S a unit the player may not command cannot be sent at the
        // target in a network game; with S it closes in by a plain move.
        if (!commandable && networked() && !engage) continue;
        acknowledge_first(&first);
        ObjectRecord& o = object_table[r];
        o.order_serial = attack_serial;
        o.attack_wave = commandable ? attack_wave_counter : -1;
        if (engage && commandable) {
            // The group closes in together: one key for the wave, each unit
            // stopping where it sees or reaches the target.
            o.engage_radius = engage_radius_against(r, target);
            o.stage_distance = o.engage_radius;
            o.group_target = attack_wave_counter;
        }
        if (engage && commandable)
            ai_give_roe_engage_order(r, tx, ty, target, player_queueing());
        else if (engage)
            hud_give_player_order(r, tx, ty, target, ORDER_MOVE);
        else if (commandable)
            hud_give_player_order(r, tx, ty, target, ORDER_ATTACK);
        else
            hud_give_player_order(r, tx, ty, 0, ORDER_MOVE);
        record_unit(r, target, -1, -1, commandable && !engage);
    }
    ++attack_wave_counter;
    net_recording_group_order = 0;
    hud_send_group_order();
}

void hud_order_group_protect(i32 mark, i32 row) {
    if (row <= 0 || row >= obj_used_rows()) return;
    net_recording_group_order = 1;
    OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
    ++group_order_counter;
    const i32 x = truncated_x(row), y = truncated_y(row);
    start_record(ORDER_PROTECT, x, y, object_table[row].id, 0);
    bool first = true;
    for (i32 r = 0; r < obj_used_rows() && !record_full(); ++r) {
        if (mark <= 0 || !marked(r, mark)) continue;
        acknowledge_first(&first);
        object_table[r].attack_wave = -1;
        hud_give_player_order(r, x, y, row, ORDER_PROTECT);
        record_unit(r, row, x, y);
    }
    net_recording_group_order = 0;
    hud_send_group_order();
}

void hud_order_group_return(i32 mark) {
    net_recording_group_order = 1;
    OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
    ++group_order_counter;
    start_record(ORDER_RETURN_TO_BASE, -1, -1, -1, 0);
    bool first = true;
    for (i32 r = 0; r < obj_used_rows() && !record_full(); ++r) {
        if (!marked(r, mark)) continue;
        acknowledge_first(&first);
        object_table[r].attack_wave = -1;
        hud_give_player_order(r, 0, 0, 0, ORDER_RETURN_TO_BASE);
        record_unit(r, 0, -1, -1);
    }
    net_recording_group_order = 0;
    hud_send_group_order();
}

void hud_order_group_patrol(i32 mark) {
    net_recording_group_order = 1;
    OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
    ++group_order_counter;
    const i32 number = hud_next_patrol_path_number();
    start_record(ORDER_PATROL, number, 0, -1, 0);
    bool first = true;
    for (i32 r = 0; r < obj_used_rows() && !record_full(); ++r) {
        if (!marked(r, mark)) continue;
        acknowledge_first(&first);
        object_table[r].attack_wave = -1;
        hud_give_player_order(r, number, 0, 0, ORDER_PATROL);
        record_unit(r, 0, number, 0);
    }
    net_recording_group_order = 0;
}

void hud_move_group_in_formation(i32 mark, i32 x, i32 y, i32 kind) {
    hud_advance_attack_serial();
    ++group_order_counter;
    net_recording_group_order = 1;
    OrderScope recording(ORDER_FLAG_GROUP_RECORDING);
    const i32 code = kind == 7 ? ORDER_RECON : kind == 9 ? ORDER_GO_BUILD : ORDER_MOVE;
    start_record(code, 0, 0, -1, 0);

    // The group's centre and how far it spreads around it.
    f64 sum_x = 0.0, sum_y = 0.0;
    i32 n = 0;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (!marked(r, mark)) continue;
        sum_x += placement_table[r].x;
        sum_y += placement_table[r].y;
        ++n;
    }
    if (n == 0) {
        net_recording_group_order = 0;
        return;
    }
    const f32 cx = static_cast<f32>(sum_x / n), cy = static_cast<f32>(sum_y / n);
    f32 largest = 0.0f, total = 0.0f;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (!marked(r, mark)) continue;
        const f32 d = std::hypot(placement_table[r].x - cx, placement_table[r].y - cy);
        total += d;
        if (d > largest) largest = d;
    }
    const f32 mean = total / static_cast<f32>(n);
    // The group shrinks to fit the ground of the target point's kind (rings of
    // 64 units before the map edge or a coastline)...
    const f32 room = 32.0f * static_cast<f32>(path_distance_to_terrain_change(x, y));
    f32 scale = room >= largest || largest <= 0.0f ? 1.0f : room / largest;
    // ...and closes up when sent to a point inside its own spread.
    const f32 half = mean;
    if (mean > 64.0f && std::fabs(static_cast<f32>(x) - cx) <= half && std::fabs(static_cast<f32>(y) - cy) <= half)
        scale *= 0.5f;

    bool first = true;
    for (i32 r = 0; r < obj_used_rows() && !record_full(); ++r) {
        if (!marked(r, mark)) continue;
        i32 ux = x, uy = y;
        if (code == ORDER_MOVE) {
            ux = static_cast<i32>(static_cast<f32>(x) + scale * (placement_table[r].x - cx));
            uy = static_cast<i32>(static_cast<f32>(y) + scale * (placement_table[r].y - cy));
            net_group_order_list.serial = attack_serial;
            object_table[r].order_serial = attack_serial;
        } else if (code == ORDER_GO_BUILD && !shell_is_object_commandable(r)) {
            continue;
        }
        acknowledge_first(&first);
        object_table[r].attack_wave = -1;
        hud_give_player_order(r, ux, uy, 0, code);
        record_unit(r, 0, ux, uy);
    }
    net_recording_group_order = 0;
    hud_send_group_order();
}

void hud_order_group_board_carrier(i32 mark, i32 x, i32 y, i32 carrier) {
    if (carrier < 1 || carrier >= obj_used_rows()) return;
    const i32 room = carrier_room(carrier);
    i32 ordered = 0, first_row = -1, last_row = -1;
    bool first = true;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        if (!marked(r, mark) || r == carrier || !boards(r, carrier)) continue;
        if (ordered + object_table[carrier].passenger_count >= room) break;
        acknowledge_first(&first);
        object_table[r].attack_wave = -1;
        hud_give_player_order(r, x, y, carrier, ORDER_MOVE);
        if (first_row < 0) first_row = r;
        last_row = r;
        ++ordered;
    }
    if (first_row < 0 || object_table[carrier].move_mode != MOVE_MODE_NAVAL) return;
    if (!hud_point_unreachable(last_row, truncated_x(carrier), truncated_y(carrier))) return;
    // A ship the units cannot walk to comes to them.
    queue_next_order = 1;
    hud_give_player_order(carrier, truncated_x(first_row), truncated_y(first_row), 0, ORDER_MOVE);
    queue_next_order = 0;
}

void hud_reset_group_orders() {
    queue_next_order = net_recording_group_order = 0;
    record_unsent = false;
    net_group_order_list = GroupOrderRecord{};
    group_order_count = 0;
    attack_serial = attack_wave_counter = group_order_counter = 0;
    last_attack_target = 0;
    attack_share_flags = 0;
    boxed_target_count = 0;
}
