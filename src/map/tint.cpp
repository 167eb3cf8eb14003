/*
 * Adds a signed offset to the colour channels of pixels in place, and maps a heading to one of
 * eight sprite directions. map_tint_pixels runs the pass: it goes through the resource
 * definitions, then the textures of models in use, then hands over to map_tint_terrain. Pictures
 * with a key go through tint_keyed, and every changed pixel is worked out by map_tint_pixel.
 * Nothing keeps the original colours, so each further call tints the already tinted pixels again.
 */
#include "map/tint.h"

#include "map/res_graphics.h"
#include "map/terrain.h"
#include "render3d/model.h"
#include "sim/resource_defs.h"

namespace {

// A picture's pixels, tinted: the key stays, and a pixel that would become
// the key (or 0 for model textures, whose key the renderer treats as 0) is
// raised by one so it stays visible.
void tint_keyed(u16* pixels, i32 width, i32 height, u16 key, u16 avoid, i32 dr, i32 dg, i32 db) {
    if (!pixels || width <= 0 || height <= 0) return;
    const i64 n = static_cast<i64>(width) * height;
    for (i64 i = 0; i < n; ++i) {
        if (pixels[i] == key) continue;
        u16 t = map_tint_pixel(pixels[i], dr, dg, db);
        // With key 0x7C1F, a pixel whose tinted value comes out as 0x7C1F is stored as 0x7C20.
        if (t == avoid) ++t;
        pixels[i] = t;
    }
}

// Each picture once: frames may share the pixels of the graphic they came from.
struct Seen {
    // Room for the two link images, the direction frames and one extra image per link of a single
    // definition.
    const u16* list[2 + DEF_DIR_SLOTS * DEF_DIR_GRAPHICS + DEF_LINK_MAX];
    i32 count = 0;
    bool first(const u16* p) {
        for (i32 i = 0; i < count; ++i)
            if (list[i] == p) return false;
        // Once the list is full a new pointer is still reported as first but not remembered, so
        // the bound must cover every image tint_definition passes in.
        if (count < static_cast<i32>(sizeof list / sizeof list[0])) list[count++] = p;
        return true;
    }
};

void tint_image(Seen& seen, Image& image, i32 dr, i32 dg, i32 db) {
    // The tint adds up, so shared pixels must be met once: with dr = -4, red 20 would otherwise
    // end at 12 instead of 16.
    if (!image.pixels || !seen.first(image.pixels)) return;
    const u16 key = static_cast<u16>(image.colour_key);
    tint_keyed(image.pixels, image.width, image.height, key, key, dr, dg, db);
}

bool is_image_word(u32 word) { return !(word & GFX_MODEL) && (word & GFX_IMAGE); }

void tint_definition(i32 def, i32 dr, i32 dg, i32 db) {
    ResourceDef& d = resource_def_table[def];
    DefGraphics& g = def_graphics_table[def];
    Seen seen;
    if (is_image_word(d.graphic) || g.directions[0].count > 0) {
        tint_image(seen, d.link_image[0], dr, dg, db);
        tint_image(seen, d.link_image[1], dr, dg, db);
        for (Image& f : g.directions[0].frames) tint_image(seen, f, dr, dg, db);
    }
    const i32 links = d.link_count < DEF_LINK_MAX ? d.link_count : DEF_LINK_MAX;
    for (i32 k = 0; k < links; ++k) {
        // Row 0 holds the definition's own frames, so link k uses row k + 1. A link past the last
        // row has no frames and only its extra image is tinted.
        DirectionFrames* frames = k + 1 < DEF_DIR_GRAPHICS ? &g.directions[k + 1] : nullptr;
        if (!is_image_word(d.link_graphic[k]) && !(frames && frames->count > 0)) continue;
        tint_image(seen, d.link_extra[k], dr, dg, db);
        if (frames)
            for (Image& f : frames->frames) tint_image(seen, f, dr, dg, db);
    }
}

struct DirectionRow {
    i32 from, to, direction;
};

// Uneven on purpose: the art was drawn for these bounds.
constexpr DirectionRow direction_rows[] = {
    {0, 256, 0},     {257, 768, 1},   {769, 1280, 2},  {1281, 1842, 3}, {1843, 2254, 4},
    {2255, 2856, 5}, {2857, 3328, 6}, {3329, 3890, 7}, {3891, 4096, 0},
};

}  // namespace

u16 map_tint_pixel(u16 p, i32 dr, i32 dg, i32 db) {
    auto channel = [](i32 c, i32 d) {
        c += d;
        return c < 0 ? 0 : c > 31 ? 31 : c;
    };
    // Clamping keeps a channel from spilling into its neighbour: red 3 with dr = -8 gives 0, and
    // red 28 with dr = 8 gives 31.
    const i32 r = channel(img_red(p), dr);
    const i32 g = channel(img_green(p), dg);
    const i32 b = channel(img_blue(p), db);
    return static_cast<u16>((p & 0x8000) | img_pixel(r, g, b));
}

void map_tint_pixels(i32 dr, i32 dg, i32 db) {
    r3d_art_changed = 1;
    const i32 defs = resource_def_count < RESOURCE_DEF_MAX ? resource_def_count : RESOURCE_DEF_MAX;
    for (i32 def = 0; def < defs; ++def)
        if (resource_def_table[def].linked_def < 1) tint_definition(def, dr, dg, db);
    for (ModelRecord& m : model_table) {
        if (!m.in_use) continue;
        for (ImageRecord& t : m.textures) {
            Image& i = t.image;
            // Pixels equal to the texture's own key are left alone, while any other pixel darkened
            // to 0 becomes 1.
            tint_keyed(i.pixels, i.width, i.height, static_cast<u16>(i.colour_key), 0, dr, dg, db);
        }
    }
    map_tint_terrain(dr, dg, db);
}

void map_tint_terrain(i32 dr, i32 dg, i32 db) {
    for (i32 i = 0; map_overlay_table && i < map_overlay_count; ++i) {
        MapOverlay& o = map_overlay_table[i];
        tint_keyed(o.pixels, o.width, o.height, o.colour_key, o.colour_key, dr, dg, db);
    }
    // Tiles have no key: every pixel is tinted.
    for (i32 i = 0; terrain_tile_table && i < terrain_tile_count; ++i)
        if (u16* px = terrain_tile_table[i].pixels)
            for (i32 k = 0; k < TILE_PIXELS; ++k) px[k] = map_tint_pixel(px[k], dr, dg, db);
}

i32 map_heading_to_direction8(i32 heading) {
    // Both bounds are inclusive and the rows leave no gaps: 256 gives 0, 257 gives 1, and 3891
    // wraps round to 0 again.
    for (const DirectionRow& r : direction_rows)
        if (heading >= r.from && heading <= r.to) return r.direction;
    return 0;
}
