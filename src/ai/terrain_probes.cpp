/*
 * Answers two kinds of question about the ground: whether a unit can cross the strip in front of
 * it, and whether a building may stand at a point. The unit probes share one strip walker and
 * differ in its dimensions. The site test checks the map bounds, then the ground by a rule chosen
 * by the site mode, and finally the objects in the way. Some results travel through globals, such
 * as the blocking point and the coast side, so callers should read them before the next probe.
 */
#include "ai/terrain_probes.h"

#include <cmath>
#include <utility>

#include "ai/construction.h"
#include "ai/unit_services.h"
#include "map/terrain_classes.h"
#include "sim/map_bounds.h"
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
    f32 x = static_cast<f32>(length * obj_angle_cos(angle));
    // World y runs opposite to the sine, hence the minus: length 100 at a quarter turn gives (0,
    // -100) before the transform.
    f32 y = static_cast<f32>(-length * obj_angle_sin(angle));
    f32 z = 0.0f;
    r3d_transform_object_point(&x, &y, &z, 0, 0, 0);
    return {x, y};
}

// Walks eight rows from the far end back towards the unit, each tested by three lines centred on
// the heading. A width of 30 gives half widths of 0, 10 and 20. If nothing refuses, the class from
// the last line is returned and the probe_block values keep their earlier contents, so callers
// must judge the class before using them.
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
            // The range tests come first because cls indexes terrain_speed; a row without a
            // definition is refused at the very first line.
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
    // The spacing brings the last row close to the unit: size 64 and speed 8 give a reach of 72
    // and steps of 10, so the eighth row lies 2 ahead.
    return probe_strip(row, heading, x, y, o.speed + o.size, o.size_2, (o.size / 8 + o.size + o.speed) / 8);
}

i32 ai_probe_terrain_ahead_b(i32 row, i32 heading, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return TERRAIN_NOPASS;
    const ObjectRecord& o = object_table[row];
    // Speed is left out, so size 64 gives a reach of 64 and steps of 9, ending 1 ahead.
    return probe_strip(row, heading, x, y, o.size, o.size_2, (o.size / 8 + o.size) / 8);
}

i32 ai_probe_terrain_ahead_c(i32 row, i32 heading, i32 x, i32 y) {
    if (!obj_row_in_table(row)) return TERRAIN_NOPASS;
    const ObjectRecord& o = object_table[row];
    // Speed and width are enlarged by a fifth, while the unit's own length is not: size 64 and
    // speed 10 reach 76.
    return probe_strip(row, heading, x, y, 1.2f * o.speed + o.size, 1.2f * o.size_2,
                       (o.size / 8 + o.size + 1.2f * o.speed) / 8);
}

i32 ai_site_direction_image = 0;
i32 coast_side = -1;
i32 build_check_step = BUILD_CHECK_STEP_DEFAULT;

namespace {

// Relies on the water classes being consecutive, from ocean to stream inclusive.
bool water(i32 c) { return c >= TERRAIN_OCEAN && c <= TERRAIN_STREAM; }

i32 class_along(i32 x, i32 y, i32 angle, i32 distance) {
    return map_terrain_class_at(static_cast<i32>(x + distance * obj_angle_cos(angle)),
                                static_cast<i32>(y - distance * obj_angle_sin(angle)));
}

struct Orientation {
    i32 land;
    i32 sea[3];
};
// Indexed by coast_side. The first sea angle is opposite the land angle and the others lie 256 to
// either side: land 2560 plus 2048 wraps at 4096 to 512, with 768 and 256 beside it.
constexpr Orientation ORIENTATIONS[4] = {
    {512, {2560, 2816, 2304}},
    {1536, {3584, 3840, 3328}},
    {2560, {512, 768, 256}},
    {3584, {1536, 1792, 1280}},
};

// The land ray must be free of water from 4 to 96, and its end must also be passable. Each of the
// three sea rays is sampled at 12 points from 20 to 372, and all must be ocean; other water
// classes do not do.
bool orientation_fits(i32 x, i32 y, const Orientation& o) {
    const i32 back = class_along(x, y, o.land, 96);
    if (water(back) || back == TERRAIN_NOPASS) return false;
    for (i32 d = 4; d <= 92; d += 4)
        if (water(class_along(x, y, o.land, d))) return false;
    for (i32 a : o.sea)
        for (i32 d = 20; d <= 372; d += 32)
            if (class_along(x, y, a, d) != TERRAIN_OCEAN) return false;
    return true;
}

// Ground no building stands on.
bool refuses_building(i32 c) {
    switch (c) {
        case TERRAIN_ICEPACK:
        case TERRAIN_HARD_DIRT:
        case TERRAIN_SOFT_DIRT:
        case TERRAIN_SOFT_SAND:
        case TERRAIN_OCEAN_BEACH:
        case TERRAIN_HARD_SNOW:
        case TERRAIN_SOFT_SNOW:
            return false;
        // Any class not listed above is refused, so a newly added terrain class bars building
        // until it is named here.
        default:
            return true;
    }
}

// The definition whose collision mask a building is tested with: the one
// its OBJECTMASK names when that has a picture, else its own; null when
// neither has a main picture to serve as the mask.
const ResourceDef* mask_definition(i32 def) {
    const ResourceDef* d = def > 0 && def < resource_def_count ? def_at(def) : nullptr;
    if (!d) return nullptr;
    const i32 replaced = d->object_mask;
    const ResourceDef* r = replaced > 0 && replaced < resource_def_count ? def_at(replaced) : nullptr;
    if (r && r->link_image[0].pixels) return r;
    return d->link_image[0].pixels ? d : nullptr;
}

// A mask cell the building covers: the main mask differs from its key, or the
// second mask marks it (bit 15, or a colour other than its key).
bool solid_cell(const ResourceDef& m, i32 col, i32 row) {
    const Image& main = m.link_image[0];
    if (main.pixels[static_cast<i64>(row) * main.width + col] != static_cast<u16>(main.colour_key)) return true;
    const Image& second = m.link_image[1];
    // The second mask may be smaller than the main one; cells beyond its edge count as empty
    // rather than being read out of bounds.
    if (!second.pixels || col >= second.width || row >= second.height) return false;
    const u16 cell = second.pixels[static_cast<i64>(row) * second.width + col];
    return (cell & 0x8000) != 0 || (cell & 0x7FFF) != (second.colour_key & 0x7FFF);
}

// Every sampled solid cell of the mask at its world point, the ground read
// as a construction site would see it; 0 when one of them refuses a building.
i32 mask_ground_fits(const ResourceDef& m, i32 x, i32 y) {
    const Image& main = m.link_image[0];
    const i32 w = main.width, h = main.height;
    if (w <= 0 || h <= 0) return 1;
    // One non-zero centre value is enough for both to be taken as given, so a centre of (0, 40)
    // keeps 0 for x. The picture's middle is used just when both are 0.
    const i32 hw = m.center_x != 0 || m.center_y != 0 ? m.center_x : w / 2;
    const i32 hh = m.center_x != 0 || m.center_y != 0 ? m.center_y : h / 2;
    const i32 divisor = build_check_step > 0 ? build_check_step : BUILD_CHECK_STEP_DEFAULT;
    // A larger divisor samples more finely. A width of 200 with 64 gives a step of 4 and 50
    // columns; with 32 it gives 7 and 29 columns. Anything narrower than the divisor is read at
    // every cell.
    const i32 step_x = w >= divisor ? w / divisor + 1 : 1, step_y = h >= divisor ? h / divisor + 1 : 1;
    TerrainQueryScope site(TERRAIN_QUERY_BUILD_SITE);
    for (i32 row = 0; row < h; row += step_y)
        for (i32 col = 0; col < w; col += step_x)
            if (solid_cell(m, col, row) && refuses_building(map_terrain_class_at(x - hw + col, y - hh + row))) return 0;
    return 1;
}

i32 site_check(i32 x, i32 y, i32 r, i32 mode, i32 def) {
    // The centre and all four corners must be on the map. This comes before the mode tests, so a
    // site rejected here leaves coast_side as it was.
    for (const auto& [px, py] : {std::pair{x, y}, {x - r, y - r}, {x + r, y - r}, {x - r, y + r}, {x + r, y + r}})
        if (!obj_point_inside_map(px, py)) return 0;
    if (mode == BUILD_SITE_NAVAL) {
        if (!ai_probe_coast_around_point(x, y)) return 0;
    } else if (mode == BUILD_SITE_BRIDGE) {
        if (!ai_find_water_crossing(x, y) || ai_kind8_object_near(x, y)) return 0;
    } else if (const ResourceDef* m = mask_definition(def)) {
        if (!mask_ground_fits(*m, x, y)) return 0;
    } else {
        // Nothing to draw a mask from: the square is sampled.
        for (i32 py = y - r / 3; py <= y + r; py += 32)
            for (i32 px = x - r; px <= x + r; px += 32)
                if (refuses_building(map_terrain_class_at(px, py))) return 0;
    }
    return obj_area_blocked(x, y, r, 0) ? 0 : 1;
}

}  // namespace

i32 ai_probe_coast_around_point(i32 x, i32 y) {
    for (i32 side = 0; side < 4; ++side) {
        coast_side = side;
        if (orientation_fits(x, y, ORIENTATIONS[side])) return 1;
        // Cleared after each failed try, so a complete failure leaves -1, while success leaves the
        // first orientation that fits.
        coast_side = -1;
    }
    return 0;
}

i32 ai_check_build_site(i32 x, i32 y, i32 r, i32 mode, i32 def) {
    // site_check has many early returns; keeping its result here lets the divisor be reset on each
    // of them. A caller wanting another divisor must set it before every test.
    const i32 fits = site_check(x, y, r, mode, def);
    build_check_step = BUILD_CHECK_STEP_DEFAULT;
    return fits;
}
