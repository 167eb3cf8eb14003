#pragma once
// Boarding: linking a unit out of the carrier it is walking to or riding in.
#include "host/types.h"

void ai_leave_carrier(i32 row);
