#pragma once
// Order dispatch: the one way orders reach units.
#include "host/types.h"

constexpr i32 ORDER_ATTACK = 1;
constexpr i32 ORDER_PATROL = 2;
constexpr i32 ORDER_MOVE = 3;
constexpr i32 ORDER_BUILD = 11;

void ai_give_order(i32 row, i32 x, i32 y, i32 target_row, i32 code);
