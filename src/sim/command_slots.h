#pragma once
// What order dispatch asks about command lists and carriers.
#include "host/types.h"

// The first command list that is idle (step 10 or more); CMD_LIST_COUNT when
// every list is busy.
i32 hud_find_idle_command_list();
// 1 when the object walks to a carrier that is loading (carry_state not 0),
// or rides in a transport (primary_command 13).
i32 hud_object_is_carried(i32 row);
