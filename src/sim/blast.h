#pragma once
// Blast damage and destruction: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 wpn_state_burning_wreck(i32 row);
i32 wpn_state_burning(i32 row);
i32 wpn_state_death(i32 row);

// Blast of the given radius and damage centred on the object.
void wpn_blast_around_object(i32 row, i32 radius, i32 damage);
// Blast centred on a point, with no attacker: ground objects only.
void wpn_blast_at_point(i32 x, i32 y, i32 radius, i32 damage);
