#include "ai/orders.h"

#include "map/packages.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

// Placeholder dispatch until the command lists land: orders are not carried
// out yet. The flags, wrappers and lookups are the real ones.

i32 last_order_queued = 0;
i32 order_ack_voice = 0;
i32 order_started_list = -1;
i32 order_build_helper_row = 0;

namespace {
i32 order_flags[ORDER_FLAG_COUNT];
}

i32 ai_order_flag(OrderFlag flag) { return order_flags[flag]; }

OrderScope::OrderScope(OrderFlag flag, i32 value) : flag_(flag), saved_(order_flags[flag]) {
    order_flags[flag] = value;
}

OrderScope::~OrderScope() { order_flags[flag_] = saved_; }

i32 ai_give_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    (void)row;
    (void)x;
    (void)y;
    (void)target_row;
    (void)code;
    return 0;
}

i32 ai_give_order_unqueued(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    OrderScope ai(ORDER_FLAG_AI);
    return ai_give_order(row, x, y, target_row, code);
}

i32 ai_give_order_locally(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    OrderScope local(ORDER_FLAG_LOCAL, 2);
    return ai_give_order(row, x, y, target_row, code);
}

i32 ai_plan_order_via_carrier(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    (void)row;
    (void)x;
    (void)y;
    (void)target_row;
    (void)code;
    return 0;
}
