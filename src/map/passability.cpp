#include "map/passability.h"

// Placeholder until the passability grid lands: there is no grid to rebuild.

void path_rebuild_rect(i32 x0, i32 y0, i32 x1, i32 y1) {
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
}
