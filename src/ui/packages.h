#pragma once
// Package groups: units that were produced or placed together and move as one.
#include "host/types.h"

// Takes the object out of its package group.
void hud_leave_group(i32 row);
