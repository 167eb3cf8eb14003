#include "ui/formations.h"

void hud_update_formation_slots() {}  // stand-in: no unit is ever in a formation.
i32 hud_keep_formation_station(i32) { return 0; }  // stand-in: no unit is ever in a formation.
i32 hud_is_in_formation(i32) { return 0; }  // stand-in: no unit is ever in a formation.
void hud_advance_order_line_phase() {}  // stand-in: there are no order lines.
