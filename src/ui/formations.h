#pragma once
// Formations and order lines as the simulation step sees them.
#include "host/types.h"

// Once per step, before the objects: every formation member's slot.
void hud_update_formation_slots();
// 1 when station keeping handled the object this step; 0 in network games.
i32 hud_keep_formation_station(i32 row);
// 1 for a formation member keeping station or moving with the formation.
i32 hud_is_in_formation(i32 row);
// Once per step: the dash phase of the drawn order lines.
void hud_advance_order_line_phase();
