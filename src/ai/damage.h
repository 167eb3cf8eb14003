#pragma once
// Damage to objects.
#include "host/types.h"

// Damage to an object from another (attacker row -1: nobody).
void ai_apply_damage(i32 target_row, i32 amount, i32 attacker_row);
