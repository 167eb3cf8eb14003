#include "ai/arrival_queue.h"

PendingArrival arrival_queue[ARRIVAL_QUEUE_MAX];
i32 deploy_button_flags[DEPLOY_BUTTON_MAX];
