/*
 * Draws map objects in depth order without a comparison sort: each row is pushed onto the chain of
 * its screen-depth bucket, and the buckets are then walked from the lowest key to the highest. The
 * two drawers share the heads in static_bucket_table and the links in static_draw_link, so each
 * clears the heads before filling them and neither may run in the middle of the other. The editor
 * drawer takes lodgement_table and scales the art with the terrain height, while the mini-map
 * drawer takes placement_table, tests each row for being shown and centres its art on the point.
 */
#include "ui/static_objects.h"

#include "map/fog.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/blit.h"
#include "media/shade.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "sim/objects.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"
#include "ui/world_draw_internal.h"

u16 static_bucket_table[STATIC_BUCKET_COUNT];

namespace {

constexpr u32 MINIMAP_OVERLAY_MASK = 0x7FFF;
constexpr u32 MINIMAP_ART_END = 0x20000000u;  // words from here on are sprites or models

// Rows of one bucket, chained; only the two drawers here read them.
u16 static_draw_link[OBJ_TABLE_ROWS];

// A display 480 high uses 1440 buckets; from a height of 1024 up, the table size holds the count
// at 3072.
i32 bucket_count() {
    const i32 n = 3 * display_height;
    return n < STATIC_BUCKET_COUNT ? n : STATIC_BUCKET_COUNT;
}

// Two 16-bit heads share a dword, so 1536 dwords of ones set all 3072 heads to
// STATIC_BUCKET_EMPTY. The links need no clearing, because push writes a row's link before the row
// can be reached.
void clear_buckets() { plat_fill_dwords(static_bucket_table, 0xFFFFFFFFu, STATIC_BUCKET_COUNT / 2); }

// Decals (below ground) first, then ground art by screen row, then raised
// art by screen row a display height further on; view_y is relative to the
// camera.
i32 depth_key(i32 altitude, f32 view_y, f32 zoom, i32 buckets) {
    if (altitude < -1) return 0;
    if (altitude == -1) return 1;
    // With a display height of 480, a view_y of 100 and a zoom of 1, ground art gets key 102 and
    // raised art key 580. Base 2 keeps ground art on screen clear of the two decal keys.
    const f32 base = altitude == 0 ? 2.0f : static_cast<f32>(display_height);
    const i32 key = static_cast<i32>(view_y * zoom + base);
    // Art too far above the view shares bucket 0 and art too far below shares the last one, so the
    // key is a valid index as long as buckets is at least 1. Both drawers return early when it is
    // not.
    if (key < 1) return 0;
    return key >= buckets ? buckets - 1 : key;
}

// Pushes at the head, so the row pushed last is drawn first. The drawers push from the highest row
// down, which makes each chain run upwards: pushing 7 and then 3 gives head 3, link 7, then the
// end mark.
void push(i32 key, i32 row) {
    static_draw_link[row] = static_bucket_table[key];
    static_bucket_table[key] = static_cast<u16>(row);
}

// Clamped to the table, since these rows index static_draw_link as well as the placement tables.
i32 static_rows() { return static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS; }
i32 used_rows() { return object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS; }

// The two spare bytes after the mask height are the art's draw offsets.
i32 draw_offset_x(const MapOverlay& o) { return o.hit_shield; }

bool misses(const OverlayBox& r, i32 left, i32 top, i32 width, i32 height) {
    return !world_rect_visible(ViewFrame{left, top, width, height, 0, 0, 0.0f}, r.x, r.y, r.w, r.h);
}

void blit_keyed(const MapOverlay& o, const OverlayBox& r) {
    Image im = world_overlay_image(o);
    img_blit_scaled_keyed_clipped(&im, r.x, r.y, r.w, r.h);
}

// One lodgement of the editor view: the art raised by scale B from the
// terrain height, its shadow art first.
void draw_lodgement(i32 row, i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 z) {
    const PlacementRecord& l = lodgement_table[row];
    const MapOverlay* o = world_overlay_at(l.graphic);
    if (!o) return;
    const i32 h = map_height_at(static_cast<i32>(l.x), static_cast<i32>(l.y));
    // Drawing also refreshes the row's ground_height, even when the art then turns out to be off
    // the view or in the hidden part of its blink.
    object_table[row].ground_height = h;
    // Height 0 leaves the plain zoom, and height 96 gives (32 + 128) / 128, or 1.25 times the
    // zoom. The art's offsets are scaled by the same b, so its anchor stays on the map point as it
    // grows.
    const f32 b = z * static_cast<f32>(h / 3 + 128) / 128.0f;
    const f32 ux = z * (l.x - static_cast<f32>(camera_x));
    const f32 uy = z * (l.y - static_cast<f32>(camera_y));
    const OverlayBox r = {left + static_cast<i32>(ux - b * static_cast<f32>(draw_offset_x(*o))),
                          top + static_cast<i32>(uy - b * static_cast<f32>(o->mask_height)),
                          static_cast<i32>(b * static_cast<f32>(o->width)),
                          static_cast<i32>(b * static_cast<f32>(o->height))};
    if (misses(r, left, top, width, height) || !o->pixels) return;
    // editor_selected_row is a row plus one, so 0 selects nothing. The selected art is skipped on
    // two of every four counter values.
    if (editor_selected_row == row + 1 && (world_draw_frame_counter & 3) < 2) return;
    // shadow_object is an overlay index plus one, with 0 for no shadow. Art that is itself a
    // shadow is drawn without one.
    const MapOverlay* s = o->target != OVERLAY_TARGET_SHADOW && o->shadow_object > 0
                              ? world_overlay_at(o->shadow_object - 1u)
                              : nullptr;
    OverlayBox sr{};
    if (s) {
        sr = {left + static_cast<i32>(ux - b * static_cast<f32>(draw_offset_x(*s))),
              top + static_cast<i32>(uy - b * static_cast<f32>(s->mask_height)),
              static_cast<i32>(b * static_cast<f32>(s->width)), static_cast<i32>(b * static_cast<f32>(s->height))};
    }
    world_draw_overlay(*o, r, s, sr);
}

// Overlay art centred on the point (mini-map).
void draw_centred(u32 graphic, f32 px, f32 py, i32 left, i32 top, i32 width, i32 height, f32 z) {
    if (graphic == 0 || graphic >= MINIMAP_ART_END) return;
    const MapOverlay* o = world_overlay_at(graphic);
    if (!o || !o->pixels) return;
    const f32 w = z * static_cast<f32>(o->width), h = z * static_cast<f32>(o->height);
    const OverlayBox r = {left + static_cast<i32>(px - w / 2.0f), top + static_cast<i32>(py - h / 2.0f),
                          static_cast<i32>(w), static_cast<i32>(h)};
    if (misses(r, left, top, width, height)) return;
    blit_keyed(*o, r);
}

}  // namespace

bool view_shown_on_carrier(i32 row) {
    return object_table[row].carrier == 0 || object_table[row].ground_level != 0.0f;
}

void view_draw_static_objects_sorted(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom) {
    if (map_overlay_count == 0) return;
    const i32 buckets = bucket_count();
    if (buckets <= 0) return;
    clear_buckets();
    for (i32 row = static_rows() - 1; row >= 0; --row) {
        const PlacementRecord& l = lodgement_table[row];
        push(depth_key(l.altitude, l.y - static_cast<f32>(camera_y), zoom, buckets), row);
    }
    // Counted after the early returns, so the blink advances only on calls that go on to draw.
    world_draw_frame_counter += 1;
    img_set_clip_rect(left, top, width, height);
    const i32 used = used_rows();
    for (i32 k = 0; k < buckets; ++k) {
        // Chains run in rising row order, so stopping at the first row past the used ones loses no
        // used row behind it.
        for (i32 row = static_bucket_table[k]; row != STATIC_BUCKET_EMPTY && row < used; row = static_draw_link[row])
            draw_lodgement(row, left, top, width, height, camera_x, camera_y, zoom);
    }
}

void view_draw_minimap_static_objects(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y,
                                      f32 zoom) {
    const i32 buckets = bucket_count();
    if (buckets <= 0) return;
    clear_buckets();
    for (i32 row = static_rows() - 1; row >= 0; --row) {
        const PlacementRecord& p = placement_table[row];
        // A row whose graphic finds no overlay is never pushed, so its parts are not drawn either.
        const MapOverlay* o = world_overlay_at(p.graphic & MINIMAP_OVERLAY_MASK);
        if (!o) continue;
        // The art's foot, a quarter of its height up and its height byte down.
        const f32 lift = static_cast<f32>(static_cast<u32>(o->height) >> 2) - static_cast<f32>(o->height_byte);
        // Art 40 high with a height byte of 4 has a lift of 6, so a point at y 200 sorts as 194.
        // The lift affects only the order; the art is still centred on the point.
        push(depth_key(p.altitude, p.y - lift - static_cast<f32>(camera_y), zoom, buckets), row);
    }
    const i32 used = used_rows();
    const i32 statics = static_rows();
    for (i32 k = 0; k < buckets; ++k) {
        for (i32 row = static_bucket_table[k]; row != STATIC_BUCKET_EMPTY && row < used; row = static_draw_link[row]) {
            if (obj_row_is_free(row) || !view_shown_on_carrier(row)) continue;
            const PlacementRecord& p = placement_table[row];
            const f32 px = zoom * (p.x - static_cast<f32>(camera_x));
            const f32 py = zoom * (p.y - static_cast<f32>(camera_y));
            // The point itself must lie in the view: art whose centre is just outside is dropped
            // whole, even if its edge would reach in.
            if (px < 0.0f || px >= static_cast<f32>(width) || py < 0.0f || py >= static_cast<f32>(height)) continue;
            if (row >= statics && !fog_visibility_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) continue;
            draw_centred(p.graphic, px, py, left, top, width, height, zoom);
            const ObjectRecord& ob = object_table[row];
            const i32 parts = ob.part_count < OBJ_PART_MAX ? ob.part_count : OBJ_PART_MAX;
            for (i32 i = 0; i < parts; ++i) {
                const i32 part = ob.part_rows[i];
                // Parts go on top of their parent at the parent's point, not at their own
                // placement. Row 0 counts as no part.
                if (part <= 0 || part >= OBJ_TABLE_ROWS) continue;
                draw_centred(placement_table[part].graphic, px, py, left, top, width, height, zoom);
            }
        }
    }
}
