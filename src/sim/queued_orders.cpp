#include "sim/queued_orders.h"

// Placeholder until the queue lands: it is always empty.

QueuedOrder* queued_order_list = nullptr;
i32 queued_order_count = 0;

void obj_queue_order(i32, i32, i32, i32, i32) {}
void obj_remove_queued_order(i32) {}
i32 obj_run_queued_order(i32) { return 0; }
i32 obj_has_queued_order(i32) { return 0; }
void obj_clear_order_queue() {}
void obj_drop_queued_orders_of(i32) {}
