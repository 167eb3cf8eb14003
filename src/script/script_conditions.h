#pragma once
// What the conditions of IF and IFONCE lines read of an object: its selection
// mark and the ring of enemy buildings destroyed in a skirmish.
#include "host/types.h"

// The object's selection mark is above 0 (selected); 0 for no object.
i32 scr_is_object_selected(i32 row);
// The selection mark is below 0 (marked as a target); 0 for no object.
i32 scr_is_object_targeted(i32 row);
// The most recent entry of the destroyed-building ring holding this
// definition, as its position + 1; 0 when none (or no definition).
i32 scr_find_killed_type(i32 definition);
