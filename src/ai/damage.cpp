#include "ai/damage.h"

#include "sim/objects.h"

// stand-in: damage only takes health away.
void ai_apply_damage(i32 target_row, i32 amount, i32) {
    if (target_row < 0 || target_row >= object_count) return;
    object_table[target_row].unit_damage += amount;
}
