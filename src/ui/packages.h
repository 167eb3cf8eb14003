#pragma once
// Package groups: units that were produced or placed together and move as one.
#include "host/types.h"

// Takes the object out of its package group.
void hud_leave_group(i32 row);

// Spawns and links the package group led by a freshly loaded object (package
// index 3 or more, package group 0).
void hud_spawn_mission_packages(i32 row);

// The selection of an object spreads to the rest of its package group.
void hud_propagate_selection_to_group(i32 row);
