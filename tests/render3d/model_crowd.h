#pragma once
// A crowd of the demo mission's model objects: copies of its armoured cars
// (both sides, alternately), its jet (one in ten), its hangar and its
// windmill (one in twenty each), strewn by a seeded generator over a
// rectangle of the world, the movable ones turned at random. The mission's
// own objects keep their rows; the copies take the rows after them.
#include "sim/objects.h"
#include "sim/resource_defs.h"

// The first object row of the definition named `def`, or -1.
inline i32 first_object_of(const char* def) {
    const i32 d = def_find_by_name(def);
    for (i32 r = 0; r < object_count; ++r)
        if (d > 0 && (object_table[r].def & 0x7FFF) == d) return r;
    return -1;
}

// False (and nothing added) when the mission lacks one of the models or the
// table has no room for `count` more rows.
inline bool strew_model_crowd(i32 count, i32 left, i32 top, i32 width, i32 height, u32 seed) {
    const i32 us = first_object_of("Armour_US"), ila = first_object_of("Armour_ILA"), jet = first_object_of("Jet");
    const i32 hangar = first_object_of("Hangar"), mill = first_object_of("Windmill");
    if (us < 0 || ila < 0 || jet < 0 || hangar < 0 || mill < 0 || object_count + count > OBJ_TABLE_ROWS) return false;
    const auto next = [&seed] {
        seed = seed * 214013u + 2531011u;
        return static_cast<i32>((seed >> 16) & 0x7FFF);
    };
    for (i32 k = 0; k < count; ++k) {
        i32 from = k % 2 ? ila : us;
        if (k % 10 == 0) from = jet;
        if (k % 20 == 5) from = hangar;
        if (k % 20 == 15) from = mill;
        const i32 row = object_count++;
        object_table[row] = object_table[from];
        placement_table[row] = placement_table[from];
        ObjectRecord& o = object_table[row];
        // One draw a statement: compilers order the operands of one expression differently.
        o.drawn_x = left + next() % width;
        o.drawn_y = top + next() % height;
        if (from != hangar && from != mill) o.drawn_heading = next() % 4096;
        placement_table[row].x = static_cast<f32>(o.drawn_x);
        placement_table[row].y = static_cast<f32>(o.drawn_y);
    }
    return true;
}
