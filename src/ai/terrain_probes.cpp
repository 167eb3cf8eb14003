#include "ai/terrain_probes.h"

#include <cmath>

#include "map/terrain_classes.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"

i32 probe_block_x = 0;
i32 probe_block_y = 0;

namespace {

struct Vec {
    f32 x, y;
};

// length x dir(angle), through the same rotation as every other vector of
// the probes.
Vec along(f32 length, i32 angle) {
    const f64 a = angle * ANGLE_TO_RADIANS;
    f32 x = static_cast<f32>(length * std::cos(a));
    f32 y = static_cast<f32>(-length * std::sin(a));
    f32 z = 0.0f;
    r3d_transform_object_point(&x, &y, &z, 0, 0, 0);
    return {x, y};
}

i32 probe_strip(i32 row, i32 heading, i32 x, i32 y, f32 reach, f32 width, f32 back) {
    const ResourceDef* d = obj_row_in_table(row) ? def_of_row(row) : nullptr;
    const Vec f = along(reach, heading);
    const Vec s = along(width / 3.0f, heading + 1024);
    const Vec b = along(back, heading + ANGLE_HALF_TURN);
    i32 cls = TERRAIN_PASSABLE;
    for (i32 r = 0; r < 8; ++r) {
        const f32 rx = x + f.x + r * b.x;
        const f32 ry = y + f.y + r * b.y;
        for (i32 k = 0; k < 3; ++k) {
            const i32 ax = static_cast<i32>(rx + k * s.x), ay = static_cast<i32>(ry + k * s.y);
            const i32 bx = static_cast<i32>(rx - k * s.x), by = static_cast<i32>(ry - k * s.y);
            cls = map_first_class_change_on_line(ax, ay, bx, by);
            const bool refused = cls < 0 || cls >= TERRAIN_CLASS_COUNT || !d || d->terrain_speed[cls] <= 0.0f;
            if (refused) {
                probe_block_x = bx;
                probe_block_y = by;
                return cls;
            }
        }
    }
    return cls;
}

}  // namespace

i32 ai_probe_terrain_ahead(i32 row, i32 heading, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return TERRAIN_NOPASS;
    const ObjectRecord& o = object_table[row];
    return probe_strip(row, heading, x, y, o.speed + o.size, o.size_2, (o.size / 8 + o.size + o.speed) / 8);
}

i32 ai_probe_terrain_ahead_b(i32 row, i32 heading, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return TERRAIN_NOPASS;
    const ObjectRecord& o = object_table[row];
    return probe_strip(row, heading, x, y, o.size, o.size_2, (o.size / 8 + o.size) / 8);
}

i32 ai_probe_terrain_ahead_c(i32 row, i32 heading, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return TERRAIN_NOPASS;
    const ObjectRecord& o = object_table[row];
    return probe_strip(row, heading, x, y, 1.2f * o.speed + o.size, 1.2f * o.size_2,
                       (o.size / 8 + o.size + 1.2f * o.speed) / 8);
}

i32 ai_site_direction_image = 0;

// stand-in: nothing fits, facing direction 0.
i32 ai_check_build_site(i32, i32, i32, i32, i32, i32) {
    ai_site_direction_image = 0;
    return 0;
}
