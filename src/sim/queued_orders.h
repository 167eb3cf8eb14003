#pragma once
// Orders the player queued with Shift.
#include "host/types.h"

// Drops every queued order of the object.
void obj_drop_queued_orders_of(i32 row);
