/*
 * Damage is added to the unit_damage of a row below object_count; the attacker row is ignored.
 */
#include "ai/frame_services.h"

#include "sim/objects.h"

// Stand-in until these services are written.

i32 ai_poll_game_end() { return 0; }
void ai_handle_u_hotkey() {}

void ai_apply_damage(i32 target_row, i32 amount, i32) {
    if (target_row < 0 || target_row >= object_count) return;
    object_table[target_row].unit_damage += amount;
}
