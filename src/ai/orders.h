#pragma once
// Order dispatch: the one way orders reach units. Clicks of the player,
// command scripts, the unit AI, production and other machines all call
// ai_give_order (or one of its wrappers); it queues, sends or turns the order
// into a command list that the next simulation step starts.
#include "host/types.h"
#include "sim/order_codes.h"

// Where an order comes from and how it is to be handled. Each flag is raised
// by an OrderScope around one call and put back when the scope ends.
enum OrderFlag : i32 {
    ORDER_FLAG_AI,              // the unit AI: never queued by Shift
    ORDER_FLAG_RECEIVED,        // executing an order that went over the network
    ORDER_FLAG_LOCAL,           // runs here even in a network game and for neutral rows
    ORDER_FLAG_QUEUED,          // taken from the Shift queue: the queue stays
    ORDER_FLAG_KEEP_QUEUE,      // a state re-ordering its own unit: the queue stays
    ORDER_FLAG_GROUP_RECORDING, // a group order is collected into one network message
    ORDER_FLAG_COUNT
};

// Whether an order waits behind the unit's present one: the player's own
// input asks for it with Shift held (read from the frame's keyboard poll) or
// when the interface queues its next order; everything else (the unit AI,
// scripts, production, the queue itself, other machines) gives ORDER_NOW.
enum OrderQueueing : i32 { ORDER_NOW = 0, ORDER_QUEUE = 1 };

// Value of a flag (0 when down).
i32 ai_order_flag(OrderFlag flag);

// Raises one flag for its lifetime and restores the value it found.
class OrderScope {
public:
    explicit OrderScope(OrderFlag flag, i32 value = 1);
    ~OrderScope();
    OrderScope(const OrderScope&) = delete;
    OrderScope& operator=(const OrderScope&) = delete;

private:
    OrderFlag flag_;
    i32 saved_;
};

// 1 after the last order was queued, 0 after it was executed or sent; the
// interface sends a group order only when it is 0 after the last unit.
extern i32 last_order_queued;
// Set by the interface before the first order of a player action: the ordered
// side-1 unit answers with its voice, and the flag drops.
extern i32 order_ack_voice;
// The command list the last order started; -1 none.
extern i32 order_started_list;
// The row a builder builds beside or upon; 0 none.
extern i32 order_build_helper_row;
// Slot + 1 while a command script queues a delivery or gives an order that
// must be told apart from the player's; 0 otherwise.
extern i32 script_order_marker;
// The plan dispatch fills for one order, and the one it fills for a unit that
// travels by its carrier (saved with a game).
struct CommandList;
extern CommandList order_block;
extern CommandList carrier_plan_block;

// The words above and both order blocks back to their start.
void ai_reset_orders();

// All take (row, x, y, target row, order code); x, y in world units; target
// row 0 = none.
// Returns 1 when a command list was filled, 0 otherwise. In a network game an
// order of this machine goes to net_send_unit_order, which sends it and runs
// this machine's copy through the received path; nothing else sends orders.
i32 ai_give_order(i32 row, i32 x, i32 y, i32 target_row, i32 code, OrderQueueing queueing);
// The wrappers give their orders ORDER_NOW.
// With ORDER_FLAG_AI raised: never queued, not even behind an unload.
i32 ai_give_order_unqueued(i32 row, i32 x, i32 y, i32 target_row, i32 code);
// With ORDER_FLAG_LOCAL raised: here even in a network game, and for neutral rows.
i32 ai_give_order_locally(i32 row, i32 x, i32 y, i32 target_row, i32 code);
// A builder sent to build patrols instead; anything else passes through.
i32 ai_give_order_checked(i32 row, i32 x, i32 y, i32 target_row, i32 code);
// Passes the order on outside network games, or for a side-1 object.
i32 ai_give_order_if_own(i32 row, i32 x, i32 y, i32 target_row, i32 code);
// The multi-step plan of a unit that travels by its carrier; 1 when started,
// 0 when the unit has no carrier, the code has no plan or no list is free.
i32 ai_plan_order_via_carrier(i32 row, i32 x, i32 y, i32 target_row, i32 code);

// The row that carries out an attack given to row: weapon_slot with bit 31 set
// hands the order to the live row in its low 15 bits; a row outside the table,
// free or unused hands it to nobody (-1). Anything else: row itself.
i32 ai_attack_taker_row(i32 row);
// The build_row_table index of the product in a builder's build slot: its
// definition's build list row plus the slot; -1 when any of them is out of range.
i32 ai_build_product_row(i32 row);
// 1 when index names a row of build_row_table.
i32 ai_build_row_valid(i32 index);
