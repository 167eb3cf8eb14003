#pragma once
// Orders given with Shift held (and those that arrive while a unit unloads or
// drops by parachute) wait in one global queue; each step offers every idle
// unit the first order queued for it.
#include "host/types.h"

// Saved games hold the queue raw, so the layout is fixed.
struct QueuedOrder {
    i32 actor_id;
    i32 order_code;
    i32 x, y;
    i32 target_id;     // 0 none
    i32 build_slot;    // the unit's build_slot when it was queued
    i32 order_serial;  // the unit's order_serial when it was queued
};
constexpr i32 QUEUED_ORDER_SIZE = 28;
static_assert(sizeof(QueuedOrder) == QUEUED_ORDER_SIZE);

// A block of exactly queued_order_count entries from the tracked allocator;
// null when the queue is empty.
extern QueuedOrder* queued_order_list;
extern i32 queued_order_count;

// Appends an order for the row's object; target row 0 means none.
void obj_queue_order(i32 row, i32 code, i32 x, i32 y, i32 target_row);
// Removes entry i, keeping the others in order.
void obj_remove_queued_order(i32 i);
// Offers the row its first queued order: 1 when an entry was used or
// dropped, 0 otherwise.
i32 obj_run_queued_order(i32 row);
// 1 when an order is queued for the row's object.
i32 obj_has_queued_order(i32 row);
// Frees the queue.
void obj_clear_order_queue();
// Removes the object's own queued orders, then every order aimed at it.
void obj_drop_queued_orders_of(i32 row);
