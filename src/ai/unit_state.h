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

// A dying or removed supply carrier lets its source go: the source has one
// live carrier fewer and waits the longer for the next, the farther off it
// was lost.
void ai_release_supply_carrier(i32 row);

// 1 for an ARMOR class 47 unit alone in its carrier, or for a carrier whose
// only passenger is one: orders for the pair go to the carrier.
i32 ai_is_coupled_kind47(i32 row);

// The text that names an object on the screen (alert banners, panels): a
// map object's own name; a unit carrying passengers goes by its first one;
// a package member by its package's short name (else the package's name);
// any other by its definition's description (else its name). The text is
// also left in object_name_text.
const char* ai_object_name_record(i32 row);
// The same for the carrier at the root of the object's carrier chain, without
// the passenger rule; here an empty short name counts as none.
const char* ai_root_object_name_record(i32 row);
// The text the last of the two name lookups gave.
extern const char* object_name_text;

// An airborne unit out of ammunition (with ammunition to run out of) is sent
// home with its orders dropped; in a package only the lead is. 1 when it was.
i32 ai_return_unit_to_home(i32 row);

// A unit hit by psychological operations whose countdown has run out raises
// its mission events, leaves its army, its carrier, its orders and its group,
// and stands still on no side from then on.
void ai_neutralise_unit(i32 row);
