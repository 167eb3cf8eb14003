#pragma once
// Unit state tests and unit services.
#include "host/types.h"

// Frees a supply carrier held for the object.
void ai_release_supply_carrier(i32 row);

// 1 for an ARMOR class 47 unit coupled to a plane-mode parent (or a carrier's
// single class-47 passenger).
i32 ai_is_coupled_kind47(i32 row);

// The text that names an object on the screen (alert banners, panels).
const char* ai_object_name_record(i32 row);
// 1 when the unit has nothing to do (a waiting process, or standing still)
// and is not following a path.
i32 ai_is_idle(i32 row);
// aim := dest.
void ai_restore_saved_destination(i32 row);
// An airborne unit out of ammunition is sent home: 1 when it was.
i32 ai_return_unit_to_home(i32 row);
