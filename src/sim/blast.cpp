#include "sim/blast.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 wpn_state_burning_wreck(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_state_burning(i32 row) {
    (void)row;
    return 1;
}

i32 wpn_state_death(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until blast damage lands: nothing around is hurt.
void wpn_blast_around_object(i32, i32, i32) {}
