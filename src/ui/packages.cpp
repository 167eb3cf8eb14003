#include "ui/packages.h"

void hud_leave_group(i32) {}  // stand-in: no object is in a group.

void hud_spawn_mission_packages(i32) {}  // stand-in: the leader stands alone.

void hud_propagate_selection_to_group(i32) {}  // stand-in: no object is in a group.
