#pragma once
// Coordinated group approach: a mixed group sent against a target under the
// rules of engagement travels to its stand-off distances, lets the slower
// classes of the group catch up, and opens fire only once every member has
// stopped closing in. The behaviours of this group are object processes
// (called once per step with the row; a negative result means it freed the row).
#include "ai/orders.h"
#include "host/types.h"

i32 ai_state_travel_to_stage(i32 row);
i32 ai_state_attack_if_roe_allows(i32 row);
i32 ai_state_close_on_target_by_roe(i32 row);

// Groups tallied in one step; units of further groups neither wait nor hold others.
constexpr i32 ROE_GROUP_ROWS = 128;
// Word 0 the group key, words 1..6 one per target class.
constexpr i32 ROE_TALLY_WORDS = 7;
constexpr i32 ROE_CLASS_FIRST = 1;
constexpr i32 ROE_CLASS_LAST = 6;
// Foot soldiers, armed ground units, helicopters, planes, missile carriers.
constexpr i32 ROE_CLASS_FOOT = 1;
constexpr i32 ROE_CLASS_GROUND = 2;
constexpr i32 ROE_CLASS_HELICOPTER = 4;
constexpr i32 ROE_CLASS_PLANE = 5;
constexpr i32 ROE_CLASS_MISSILE = 6;
constexpr i32 ROE_CLASS_NONE = -1;
// Units this slow or slower are left out of the tally.
constexpr f32 ROE_TALLY_MIN_SPEED = 0.15f;
// A faster unit holds while its goal distance is at most this many times the
// average of a slower class of its group.
constexpr f64 ROE_HOLD_FACTOR = 1.4;

// Rebuilt every step: per group, the units still travelling or closing in
// (count) and their average goal distance (distance), per target class.
struct RoeGroupTally {
    i32 count[ROE_GROUP_ROWS][ROE_TALLY_WORDS];
    i32 distance[ROE_GROUP_ROWS][ROE_TALLY_WORDS];
    i32 rows_used;
};
extern RoeGroupTally roe_group_tally_table;

// Once per step, before the objects: tallies this machine's units (side 1)
// that close on a target together.
void ai_tally_roe_groups();
// The tally row of a group key, or -1 when the group has none this step.
i32 ai_roe_group_row(i32 key);
// The unit's target class (1, 2, 4, 5, 6), or -1 when it is not tallied.
i32 ai_roe_target_class(i32 row);
// Sends the unit against the target under the rules of engagement; the
// result of the order dispatch. A player's order waits behind the unit's
// current one when he queues it.
i32 ai_give_roe_engage_order(i32 row, i32 x, i32 y, i32 target_row, OrderQueueing queueing = ORDER_NOW);
