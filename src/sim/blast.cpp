#include "sim/blast.h"

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_burning_wreck(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_burning(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 wpn_state_death(i32) { return 1; }

// Stand-in until blast damage lands: nothing around is hurt.
void wpn_blast_around_object(i32, i32, i32) {}

// stand-in: nothing around is hurt.
void wpn_blast_at_point(i32, i32, i32, i32) {}
