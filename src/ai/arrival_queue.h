#pragma once
// Produced units waiting to appear: the queue, its entry record and the
// deploy-panel words the queue shares with the interface.
#include "host/types.h"
#include "sim/objects.h"

constexpr i32 ARRIVAL_QUEUE_MAX = 1024;

// Bit of the definition word that marks a package (its index in the low 15 bits).
constexpr i32 ARRIVAL_PACKAGE_BIT = 0x8000;

// Where a produced unit is made.
enum ArrivalMode : i32 {
    ARRIVAL_FLY_IN = 0,         // outside the map edge nearest the producer (or at an air depot)
    ARRIVAL_BESIDE = 1,         // beside the producer, at its deploy offset
    ARRIVAL_INSIDE_7 = 2,       // at the producer, at most seven inside
    ARRIVAL_INSIDE_8 = 3,       // the same, at most eight
    ARRIVAL_BESIDE_AT_SEA = 4,  // beside the producer, then on free water at the sea depot
    ARRIVAL_MODE_COUNT
};

// One entry: eighteen words, in this order, as saved games hold them.
struct PendingArrival {
    i32 def_word;     // 0 = free entry
    i32 producer_id;
    i32 side;         // the producer's side byte when queued
    i32 start_x, start_y;
    i32 producer_key; // the producer's id again: what the countdown queries select by
    i32 cost;
    i32 delay;
    i32 countdown;
    i32 wait;         // the producer's last countdown when this one was queued
    i32 total;        // wait + delay: the countdown's start value
    i32 removal_id;   // an object to remove when the entry is cancelled; always 0 here
    i32 reserved[2];
    i32 link_id;      // the object the unit starts at (made at the producer), else 0
    i32 mode;         // ArrivalMode
    i32 start_row;    // row of that object, else -1
    i32 button;       // 1-based deploy button that queued it; 0 none
};
constexpr i32 ARRIVAL_RECORD_SIZE = 72;
static_assert(sizeof(PendingArrival) == ARRIVAL_RECORD_SIZE);
extern PendingArrival arrival_queue[ARRIVAL_QUEUE_MAX];

// Deploy-panel button flags: 4 = queued, 2 = arrived.
constexpr i32 DEPLOY_BUTTON_MAX = 64;
constexpr i32 DEPLOY_FLAG_ARRIVED = 2;
constexpr i32 DEPLOY_FLAG_QUEUED = 4;
extern i32 deploy_button_flags[DEPLOY_BUTTON_MAX];
// The button that is queueing a unit (1-based; 0 none): the queue takes it
// into the entry and puts it back to 0.
extern i32 deploy_button_index;
// Sets or clears the queued mark of a 1-based button; other numbers do nothing.
void ai_mark_deploy_button(i32 button, bool queued);

// A producer's deployment as command scripts move it. Its deployment point
// is the rally point of its object record, where its deliveries gather; the
// start point and the deployment word a script gives it are kept here, by row.
struct DeploymentWords {
    i32 start_x, start_y;
    i32 word;
};
extern DeploymentWords deployment_table[OBJ_TABLE_ROWS];

// Every entry free and the deploy words cleared (mission start).
void ai_reset_arrival_queue();
