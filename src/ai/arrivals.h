#pragma once
// Production arrivals: units a producer deploys, a script orders or that fly
// in from outside the map wait in the arrival queue for a delay that grows
// with their cost, one producer's entries one after the other; then they are
// made at their start point and slide out to the producer's rally point.
#include "host/types.h"

// Delay bounds in countdown units (one unit is two steps).
constexpr i32 ARRIVAL_DELAY_MIN = 40;
constexpr i32 ARRIVAL_DELAY_MAX = 360;
// The longest a countdown can be: a full queue of one producer's longest delays.
constexpr i32 ARRIVAL_COUNTDOWN_MAX = 1024 * ARRIVAL_DELAY_MAX;
// How far beyond the map edge a flying-in unit is made.
constexpr i32 ARRIVAL_OFF_MAP = 200;
// Units inside the producer (queued and aboard) before modes 2 and 3 refuse.
constexpr i32 ARRIVAL_INSIDE_LIMIT_7 = 7;
constexpr i32 ARRIVAL_INSIDE_LIMIT_8 = 8;
// How far a unit slides out of its producer before its orders take over.
constexpr f32 SLIDE_OUT_DISTANCE = 128.0f;
// Headings a made unit leaves by: the producer's rally side 225 degrees or not.
constexpr i32 ARRIVAL_HEADING_DEPLOY_1 = 2560;
constexpr i32 ARRIVAL_HEADING_OTHER = 3584;

// Queues a unit (or a package: definition with ARRIVAL_PACKAGE_BIT) of the
// producer at the given cost and start mode and spends the cost; 1 queued,
// 0 refused (full queue, producer missing, inside limit reached, bad mode).
i32 ai_queue_arrival(i32 producer_row, i32 definition, i32 cost, i32 mode);
// Once per step, after the object update: every other step each running
// countdown falls by one, and the entries that reach 0 are made. 1.
i32 ai_tick_arrival_queue();
// The largest countdown among the producer's entries; 0 when it has none.
i32 ai_last_arrival_delay_for(i32 producer_key);
// Every countdown of the producer that is at least `from` falls by amount.
void ai_shift_arrival_delays(i32 producer_key, i32 from, i32 amount);
// Running entries that will be made inside the object with this id (its
// producer key and link id both name it).
i32 ai_count_arrivals_into(i32 id);
// The deploy panel's cancel of entry `index`: a side-1 entry refunds its cost
// to side 1, the object named by its removal id (never the producer) is
// killed, the producer's later entries move up by what this one still had to
// wait, and the entry is freed. 1 when an entry was cancelled.
i32 ai_cancel_arrival(i32 index);

// State 137: a made unit leaves its producer in a straight line for about
// 128 units (a ship turns to its goal at once), then takes its next order.
i32 ai_state_slide_to_point(i32 row);
