// Placeholder until the graphics keywords and trail blocks are written: no
// graphics line is recognised (so a block makes its definition only by
// LINKEDRESOURCE), and a trail block is read to its end and dropped.
#include "map/res_reader.h"

i32 def_read_graphics_line(ResParse* p, ResBlock* b) {
    (void)p;
    (void)b;
    return 0;
}

void def_read_trail_block(ResParse* p) {
    while (res_next_line(p))
        if (res_contains(p->word, "END_RESOURCE")) return;
}

void def_set_shadow_tolerance(i32 def, f32 tolerance) {
    (void)def;
    (void)tolerance;
}
