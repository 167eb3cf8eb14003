/*
 * Holds the arrival queue and the deploy-panel words as global tables and puts them back to empty;
 * button numbers start at 1, so a button's flags sit at its number minus one.
 */
#include "ai/arrival_queue.h"

#include <cstring>

PendingArrival arrival_queue[ARRIVAL_QUEUE_MAX];
i32 deploy_button_flags[DEPLOY_BUTTON_MAX];
i32 deploy_button_index = 0;
DeploymentWords deployment_table[OBJ_TABLE_ROWS];

void ai_mark_deploy_button(i32 button, bool queued) {
    if (button < 1 || button > DEPLOY_BUTTON_MAX) return;
    if (queued) deploy_button_flags[button - 1] |= DEPLOY_FLAG_QUEUED;
    else deploy_button_flags[button - 1] &= ~DEPLOY_FLAG_QUEUED;
}

void ai_reset_arrival_queue() {
    for (PendingArrival& a : arrival_queue) a = PendingArrival{};
    std::memset(deploy_button_flags, 0, sizeof deploy_button_flags);
    deploy_button_index = 0;
    std::memset(deployment_table, 0, sizeof deployment_table);
}
