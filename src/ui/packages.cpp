#include "ui/packages.h"

// Placeholder until package groups land: no object is in a group yet.

void hud_leave_group(i32 row) { (void)row; }

// Stand-in until package groups are built: the leader stands alone.
void hud_spawn_mission_packages(i32 row) { (void)row; }
