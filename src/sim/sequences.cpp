#include "sim/sequences.h"

// Placeholder until action sequences and the object grid land: no sequence
// plays and there is no grid to rebuild.

i32 obj_start_sequence(i32 row, i32 n) {
    (void)row;
    (void)n;
    return 0;
}

void obj_grid_rebuild() {}
