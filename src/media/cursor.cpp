// Placeholder until the software cursor lands: nothing is drawn, but the
// saved-background flag behaves as the present expects.
#include "media/cursor.h"

i32 cursor_background_saved = 0;

namespace {
i32 software_cursor_on = 0;
}

void plat_enable_software_cursor(i32 on) { software_cursor_on = on; }
void plat_load_cursors() {}
void plat_free_cursors() {}
void plat_draw_cursor() { cursor_background_saved = software_cursor_on ? 1 : 0; }
void plat_restore_under_cursor() { cursor_background_saved = 0; }
