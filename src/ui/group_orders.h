#pragma once
// Orders the player gives a whole selection: attack (or engage, or close in),
// move keeping the group's shape, protect, return, patrol and boarding a
// carrier. Each unit is ordered through the order dispatch here; in a
// network game the whole order is also collected into one group record.
#include "host/types.h"

// While set, the next orders wait behind the units' present ones (as if
// Shift were held).
extern i32 queue_next_order;
// Set while a group order orders its units.
extern i32 net_recording_group_order;

// The group-order record sends at most this many units.
constexpr i32 GROUP_ORDER_MAX_UNITS = 200;
struct GroupOrderRecord {
    i32 code;
    i32 x, y;  // -1, -1: per-unit targets; 0, 0: per-unit points
    i32 target_id;
    i32 serial;
    i32 unit_id[GROUP_ORDER_MAX_UNITS];
    i32 unit_target_id[GROUP_ORDER_MAX_UNITS];
    i32 unit_x[GROUP_ORDER_MAX_UNITS];
    i32 unit_y[GROUP_ORDER_MAX_UNITS];
};
extern GroupOrderRecord net_group_order_list;
extern i32 group_order_count;  // units recorded for the current group order

extern i32 attack_serial;        // 24 bits: every group attack and group move
// Moves attack_serial on by one, wrapping within its 24 bits; also done for
// every new selection of several units.
void hud_advance_attack_serial();
extern i32 attack_wave_counter;  // after every group attack
extern i32 group_order_counter;  // every group order
extern i32 last_attack_target;   // row last attacked by a click

// The keys held with a group attack: A every unit on the first target, S
// engage under the rules of engagement.
constexpr i32 SHARE_FIRST_TARGET = 1;
constexpr i32 SHARE_ENGAGE = 2;
extern i32 attack_share_flags;

// Where the boxed attack targets are kept for a group attack.
constexpr i32 BOXED_TARGET_MAX = 512;
extern i32 boxed_targets[BOXED_TARGET_MAX];
extern i32 boxed_target_count;

// One order of the player: queued while Shift is held or queue_next_order is
// set, else at once.
i32 hud_give_player_order(i32 row, i32 x, i32 y, i32 target_row, i32 code);
// 1 when the player may order the object to attack (a builder, a reconnaissance
// unit, a barrier under construction or a layer with nothing to lay may not).
i32 shell_is_object_commandable(i32 row);

// Every unit marked `mark` attacks target_row, or with -1 the boxed targets
// in turn.
void hud_order_group_to_target(i32 mark, i32 target_row);
void hud_order_group_protect(i32 mark, i32 row);
// Kind 7 reconnoitres and kind 9 goes to build at (x, y); any other kind
// moves keeping the group's shape around (x, y).
void hud_move_group_in_formation(i32 mark, i32 x, i32 y, i32 kind);
void hud_order_group_return(i32 mark);
// Along the patrol path being laid, under the number it will be stored with.
// The order goes to the other machines once the path is stored
// (hud_send_group_order), so that it carries the path.
void hud_order_group_patrol(i32 mark);
// Sends the group order just given as one network message, once: the group
// orders call it as they end; nothing when none was recorded or its orders
// were queued.
void hud_send_group_order();
// Sends every marked unit that fits into the carrier.
void hud_order_group_board_carrier(i32 mark, i32 x, i32 y, i32 carrier);

// Counters, the record and the flags of a fresh mission.
void hud_reset_group_orders();
