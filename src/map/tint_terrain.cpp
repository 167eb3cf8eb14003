// Stand-in until the terrain store lands: there are no tiles or overlays to
// tint yet.
#include "map/tint.h"

void map_tint_terrain(i32 dr, i32 dg, i32 db) {
    (void)dr;
    (void)dg;
    (void)db;
}
