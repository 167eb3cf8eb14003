#include "sim/queued_orders.h"

// Placeholder until queued orders land: the queue is always empty.

void obj_drop_queued_orders_of(i32 row) { (void)row; }
