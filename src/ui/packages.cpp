#include "ui/packages.h"

// Placeholder until package groups land: no object is in a group yet.

void hud_leave_group(i32 row) { (void)row; }
