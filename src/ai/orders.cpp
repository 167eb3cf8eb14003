#include "ai/orders.h"

// Placeholder until order dispatch lands: orders are not carried out yet.

void ai_give_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    (void)row;
    (void)x;
    (void)y;
    (void)target_row;
    (void)code;
}
