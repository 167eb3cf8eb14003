#include "ai/arrival_queue.h"

// Placeholder until production arrivals land: the queue exists but stays empty.

PendingArrival arrival_queue[ARRIVAL_QUEUE_MAX];
i32 deploy_button_flags[DEPLOY_BUTTON_MAX];
