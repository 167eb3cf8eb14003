#pragma once
// Produced units waiting to appear.
#include "host/types.h"

constexpr i32 ARRIVAL_QUEUE_MAX = 1024;

struct PendingArrival {
    i32 in_use;
    i32 def_word;  // 0x8000 marks a package; low 15 bits the index
    i32 side;
    i32 producer_id;
    i32 cost;
    i32 delay;
    i32 countdown;
    i32 link_id;
    i32 receiver_id;
    i32 button;  // 1-based deploy button that queued it; 0 none
};
extern PendingArrival arrival_queue[ARRIVAL_QUEUE_MAX];

// Deploy-panel button flags: 4 = queued, 2 = arrived.
constexpr i32 DEPLOY_BUTTON_MAX = 64;
constexpr i32 DEPLOY_FLAG_QUEUED = 4;
extern i32 deploy_button_flags[DEPLOY_BUTTON_MAX];
