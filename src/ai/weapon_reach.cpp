#include "ai/weapon_reach.h"

// Placeholder until weapon choice lands: everything counts as on the screen,
// so nothing is removed for leaving it.

i32 ai_is_on_screen(i32 row) {
    (void)row;
    return 1;
}
