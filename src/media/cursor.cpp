// Placeholder until the software cursor lands.
#include "media/cursor.h"

void plat_enable_software_cursor(i32) {}
void plat_load_cursors() {}
