#pragma once
// Unit statistics and linked objects.
#include "host/types.h"

// Kills the objects that are linked to this one.
void ai_kill_linked_units(i32 row);
// Takes a unit of the definition's class out of its army's fielded count.
void ai_uncount_unit_class(i32 def, i32 army);

// Counts one unit of the definition for the army once it has entered the map.
void ai_count_unit_class(i32 def, i32 army);
// Counts a unit of its class as ordered.
void ai_count_unit_class_ordered(i32 row);

// Per frame: 0 running, 1 won, 2 lost (skirmish and network games).
i32 ai_poll_game_end();
