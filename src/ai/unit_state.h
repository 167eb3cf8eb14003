#pragma once
// Unit state tests and unit services.
#include "host/types.h"

// 1 when the unit has nothing to do: not following a path and either in one
// of the waiting behaviours (or aiming with nothing to shoot), set down by a
// carrier, or standing still.
i32 ai_is_idle(i32 row);
// The waiting behaviours and the set-down state alone, and never an aircraft:
// what the formation code asks.
i32 ai_is_idle_by_handler(i32 row);

// The aim point goes back to the destination.
void ai_restore_saved_destination(i32 row);

// The main production building for a secondary one; any other definition as
// it is.
i32 ai_map_secondary_production_building(i32 def, i32 row);
// Cleared by every definitions load: the pairs are looked up again on their
// next use.
extern i32 secondary_building_pairs_ready;

// Frees a supply carrier held for the object.
void ai_release_supply_carrier(i32 row);

// 1 for an ARMOR class 47 unit alone in its carrier, or for a carrier whose
// only passenger is one: orders for the pair go to the carrier.
i32 ai_is_coupled_kind47(i32 row);

// The text that names an object on the screen (alert banners, panels).
const char* ai_object_name_record(i32 row);
// An airborne unit out of ammunition is sent home: 1 when it was.
i32 ai_return_unit_to_home(i32 row);
