#include "ui/formations.h"

// Stand-ins until the formations land: no unit is ever in one.

void hud_update_formation_slots() {}
i32 hud_keep_formation_station(i32) { return 0; }
i32 hud_is_in_formation(i32) { return 0; }
void hud_advance_order_line_phase() {}
