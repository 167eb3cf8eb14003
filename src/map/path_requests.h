#pragma once
// Path requests, planning and following: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 path_follow_handler(i32 row);
