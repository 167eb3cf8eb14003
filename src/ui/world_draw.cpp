#include "ui/world_draw.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

#include "map/editor_state.h"
#include "map/fog.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/shade.h"
#include "platform/display.h"
#include "platform/timers.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/light_glow.h"
#include "render3d/lights.h"
#include "render3d/model_draw.h"
#include "render3d/shadow_params.h"
#include "sim/map_bounds.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/hud_clocks.h"
#include "ui/hud_menu_bar.h"
#include "ui/static_objects.h"
#include "ui/view_requests.h"
#include "ui/world_draw_internal.h"

i32 depth_bucket_table[DEPTH_BUCKETS_MAX];
i32 world_draw_frame_counter = 0;
i32 marker_blink_counter = 0;
i32 preview_candidate_counter = 0;

namespace {

constexpr i32 BUCKET_NONE = -1;
constexpr i32 TALL_ALTITUDE = 50;
// Markers hang this far above the unit they mark.
constexpr i32 MARKER_ALTITUDE = 180;
// Batched markers lie in front of almost everything (the bits 0x38000080).
constexpr f32 MARKER_DEPTH = 3.0517578e-5f;
// Packages from this number on are not the player's groups: no marker.
constexpr u32 PACKAGE_NO_MARKER = 99;

// The frame counter as the objects of this frame were sorted: drawing them
// asks the blink again with it, so the selection vanishes on one frame of four.
i32 sorted_frame = 0;

i32 clamp_rows() { return std::min(object_count, OBJ_TABLE_ROWS); }

bool valid_row(i32 row) { return row >= 0 && row < clamp_rows(); }

const ResourceDef* def_of(i32 row) {
    const i32 d = world_def_index(row);
    return d > 0 ? &resource_def_table[d] : nullptr;
}

i32 armor_of(i32 row) {
    const ResourceDef* d = def_of(row);
    return d ? d->armor_class : 0;
}

// The common part of the drawable tests; class_rules adds the rules by ARMOR
// class and the editor-only flag of the main walk.
bool drawable(i32 row, bool class_rules) {
    if (!world_row_in_use(row) || world_blink_hidden(row, world_draw_frame_counter)) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const bool editor = world_editor_running();
    if (!fog_visibility_at(o.drawn_x, o.drawn_y)) return false;
    if (world_carried_out_of_sight(row)) return false;
    if ((o.flags & OBJ_HIDDEN_FLAG) && !editor && p.side != SIDE_OWN && o.smoke == 0 &&
        !(o.flags & OBJ_ALWAYS_SHOWN_FLAG))
        return false;
    if (o.process == obj_state_end) return false;
    if (!class_rules) return true;
    const i32 armor = armor_of(row);
    if (armor == ARMOR_HIDDEN_MINE && !editor && o.army != 1 && !(o.flags & OBJ_REVEALED_FLAG)) return false;
    if (!editor && (armor == ARMOR_PAD || (o.flags & OBJ_EDITOR_ONLY_FLAG))) return false;
    return true;
}

f32 cull_x(const ViewFrame& v, const ObjectRecord& o) {
    return v.zoom * static_cast<f32>(static_cast<i64>(o.drawn_x) - v.camera_x);
}

f32 cull_y(const ViewFrame& v, const ObjectRecord& o) {
    return v.zoom * static_cast<f32>(static_cast<i64>(o.drawn_y) - v.camera_y) - static_cast<f32>(altitude_lift);
}

// The altitude rule for a row, leaving view_zoom, altitude_lift and shadow_level.
void shadow_params_of(const ViewFrame& v, const ObjectRecord& o, i32 extra_altitude = 0) {
    r3d_set_shadow_params(o.drawn_altitude + extra_altitude, v.zoom, o.ground_height);
}

bool in_view_after_params(const ViewFrame& v, const ObjectRecord& o) {
    return view_in_cull(cull_x(v, o), cull_y(v, o), v.width, v.height) != 0;
}

// --- The deferred terrain layer --------------------------------------------------

// Copies row r of the terrain cache layer over the frame when it holds
// pixels, so that overhanging terrain covers the objects drawn so far; with
// hardware 3D the merged pixels take the current depth, so that models drawn
// after them still cover them.
void merge_cache_row(i32 r) {
    if (!terrain_cache_layer || !terrain_cache_dirty_rows || !draw_target.image_pixels) return;
    if (terrain_cache_width != draw_target.width || r >= terrain_cache_height || r >= draw_target.height) return;
    if (!terrain_cache_dirty_rows[r]) return;
    const i64 base = static_cast<i64>(r) * draw_target.width;
    u16* layer = terrain_cache_layer + base;
    u16* frame = draw_target.image_pixels + base;
    u16* depth = r3d_2d_depth_at(0, r);
    const u16 depth_value = r3d_depth_bias_value(65536.0f);
    // Only the span the terrain wrote since the last copy holds pixels.
    const i32* span = terrain_cache_row_spans ? terrain_cache_row_spans + 2 * static_cast<i64>(r) : nullptr;
    const i32 first = span ? std::max(span[0], 0) : 0;
    const i32 end = span ? std::min(span[1] + 1, draw_target.width) : draw_target.width;
    for (i32 x = first; x < end; ++x) {
        if (!layer[x]) continue;
        // Bit 15 only tells a cached black pixel from an empty one.
        frame[x] = static_cast<u16>(layer[x] & 0x7FFF);
        layer[x] = 0;
        if (depth) depth[x] = depth_value;
    }
    terrain_cache_dirty_rows[r] = 0;
}

// --- One object of the depth walk ---------------------------------------------------

void draw_light_glow(ObjectRecord& o) {
    const i32 slot = o.light_slot;
    if (slot < 1 || slot >= LIGHT_SLOTS) return;
    if (o.carrier != 0 && !(o.ground_level != 0.0f && o.drawn_altitude <= 0)) return;
    i32* light = light_table[slot];
    if (light[LIGHT_WORD_DRAWN] >= 0 && light[LIGHT_WORD_KIND] != 0) {
        r3d_draw_light_glow(slot, o.zoom);
        light[LIGHT_WORD_DRAWN] = 1;
    } else {
        o.light_slot = 0;
    }
}

void draw_object(const ViewFrame& v, i32 row) {
    if (!world_row_in_use(row) || world_blink_hidden(row, sorted_frame) || world_carried_out_of_sight(row)) return;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    draw_light_glow(o);
    if (p.side == SIDE_OWN || p.side == SIDE_OTHER) o.army = p.side;
    shadow_params_of(v, o);
    ObjectDraw d{};
    d.row = row;
    d.def_index = world_def_index(row);
    d.def = d.def_index > 0 ? &resource_def_table[d.def_index] : nullptr;
    d.graphics = d.def_index > 0 ? &def_graphics_table[d.def_index] : nullptr;
    d.s_alt = view_zoom;
    d.s = view_zoom * o.zoom;
    d.lift = altitude_lift;
    const i32 x = world_draw_x(v, static_cast<f32>(o.drawn_x), 0.0f) - v.left;
    const i32 y = world_draw_y(v, static_cast<f32>(o.drawn_y), 0.0f) - d.lift - v.top;
    if (!view_in_cull(static_cast<f32>(x), static_cast<f32>(y), v.width, v.height)) {
        world_set_off_screen(row);
        return;
    }
    const i32 parts = std::clamp(o.part_count, 0, OBJ_PART_MAX);
    // Only the object's own row casts a model shadow, never a barrier's.
    object_shadow_allowed = row >= static_object_count && !(d.def && d.def->type == DEF_TYPE_BARRIER);
    for (i32 k = -1; k < parts; ++k) {
        world_draw_graphic_row(v, d, k);
        object_shadow_allowed = 0;
    }
    world_draw_object_extras(v, d);
}

// --- The base layer ----------------------------------------------------------------

void draw_base_image(const ViewFrame& v, i32 row) {
    if (!world_row_in_use(row) || world_blink_hidden(row, world_draw_frame_counter) || world_carried_out_of_sight(row)) return;
    ObjectRecord& o = object_table[row];
    const u32 word = placement_table[row].graphic;
    shadow_params_of(v, o);
    const i32 sx = world_draw_x(v, static_cast<f32>(o.drawn_x), 0.0f) - v.left;
    const i32 sy = world_draw_y(v, static_cast<f32>(o.drawn_y), 0.0f) - altitude_lift - v.top;
    if (!view_in_cull(static_cast<f32>(sx), static_cast<f32>(sy), v.width, v.height)) return;
    if (!(word & GFX_IMAGE) || (word & GFX_BLENDED)) return;
    Image* base = const_cast<Image*>(o.link_2);
    if (!world_has_pixels(base)) return;
    const ResourceDef* def = def_of(row);
    i32 hx = 0, hy = 0;
    world_hot_spot(def ? def->center_x : 0, def ? def->center_y : 0, o.link, &hx, &hy);
    const f32 s = view_zoom * o.zoom;
    const i32 x = world_draw_x(v, static_cast<f32>(o.drawn_x), s * static_cast<f32>(hx));
    const i32 y = world_draw_y(v, static_cast<f32>(o.drawn_y), s * static_cast<f32>(hy)) - altitude_lift;
    const i32 w = static_cast<i32>(s * static_cast<f32>(base->width));
    const i32 h = static_cast<i32>(s * static_cast<f32>(base->height));
    if (!world_rect_visible(v, x, y, w, h)) return;
    img_blit_scaled_keyed_clipped(base, x, y, w, h);
}

// Pass 1 takes ARMOR class 91, pass 2 class 30, pass 3 the rest.
bool base_pass_takes(i32 pass, i32 armor) {
    if (pass == 0) return armor == ARMOR_SUNKEN_DEEP;
    if (pass == 1) return armor == ARMOR_SUNKEN;
    return true;
}

// --- Selection markers -------------------------------------------------------------------

bool marker_listed(i32 row, bool* passes_all_but_view) {
    *passes_all_but_view = false;
    // Few rows are selected: that is asked first, so the walk reads one line
    // of the others.
    if (object_table[row].selection == 0) return false;
    if (!world_row_in_use(row)) return false;
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.side != SIDE_OWN && p.side != SIDE_OTHER) return false;
    if (!fog_visibility_at(o.drawn_x, o.drawn_y)) return false;
    if (world_carried_out_of_sight(row)) return false;
    if ((o.flags & OBJ_HIDDEN_FLAG) && p.side != SIDE_OWN && o.smoke == 0) return false;
    if (static_cast<u32>(o.package_data) >= PACKAGE_NO_MARKER) return false;
    if (o.flags & OBJ_EDITOR_ONLY_FLAG) return false;
    *passes_all_but_view = true;
    return o.selection > 0 || (marker_blink_counter & 15) > 7;
}

void draw_marker(const ViewFrame& v, i32 row) {
    const ObjectRecord& o = object_table[row];
    const i32 kind = o.selection > 0 ? std::clamp((o.kills + o.vehicle_kills) / 8, 0, 2) : RANK_MARKER_BLINK;
    shadow_params_of(v, o, MARKER_ALTITUDE);
    const i32 px = world_draw_x(v, static_cast<f32>(o.drawn_x), 0.0f);
    const i32 py = world_draw_y(v, static_cast<f32>(o.drawn_y), 0.0f) - altitude_lift;
    if (!view_in_cull(static_cast<f32>(px - v.left), static_cast<f32>(py - v.top), v.width, v.height)) return;
    // With hardware 3D the markers are one texture of four stacked quarters
    // (the ranks, then the blinking mark); without, each its own picture.
    const bool strip = hardware_3d_on != 0;
    Image* marker = strip ? &rank_marker[0] : &rank_marker[kind];
    const i32 w = marker->width, h = strip ? marker->height / RANK_MARKERS : marker->height;
    const i32 top = py;
    const i32 left = px - h / 2 - w / 3;
    if (world_rect_visible(v, left, top, w, h)) {
        if (!strip) {
            if (world_has_pixels(marker)) img_draw_alpha_scaled(marker, left, top, w, h);
        } else if (marker->texture_id > 0) {
            const f32 saved = depth_bias;
            depth_bias = MARKER_DEPTH;
            r3d_emit_sprite_quad(marker->texture_id, left, top, w, h, 0, kind * h, w, (kind + 1) * h);
            depth_bias = saved;
        }
    }
    hud_draw_countdown_bar_depth(row, left + w / 4, top - 6 + h);
}

}  // namespace

// --- Shared helpers ----------------------------------------------------------------------

bool world_editor_running() { return map_editor_active != 0 || mission_editor_active != 0; }

bool world_row_in_use(i32 row) {
    if (!valid_row(row) || placement_table[row].graphic == GFX_FREE) return false;
    // Static art may stand in a row whose object record was only cleared.
    return object_table[row].def != DEF_NONE || row < static_object_count;
}

i32 world_def_index(i32 row) {
    if (!valid_row(row) || object_table[row].def < 0) return 0;
    const i32 d = object_table[row].def & 0x7FFF;
    return world_def_valid(d) ? d : 0;
}

bool world_blink_hidden(i32 row, i32 frame) {
    return editor_selected_row != 0 && editor_selected_row == row + 1 && (frame & 3) == 3;
}

bool world_carried_out_of_sight(i32 row) { return !view_shown_on_carrier(row) && !world_editor_running(); }

void world_set_screen_rect(i32 row, i32 x, i32 y, i32 altitude, i32 w, i32 h) {
    ObjectRecord& o = object_table[row];
    o.screen_x = x;
    o.screen_y = y;
    o.screen_altitude = altitude;
    o.screen_w = w;
    o.screen_h = h;
}

void world_set_off_screen(i32 row) {
    world_set_screen_rect(row, SCREEN_OFF, SCREEN_OFF, object_table[row].drawn_altitude, 1, 1);
}

// Screen points of objects far off the view are held to the world's range:
// they fail the cull either way, and nothing computed from them can wrap.
namespace {
i32 screen_point(i32 origin, f32 offset) {
    return obj_hold_coordinate(static_cast<i64>(origin) + obj_truncate_coordinate(offset));
}
}  // namespace

i32 world_arg_x(const ViewFrame& v, f32 x) { return screen_point(v.left, v.zoom * (x - static_cast<f32>(v.camera_x))); }

i32 world_arg_y(const ViewFrame& v, f32 y) { return screen_point(v.top, v.zoom * (y - static_cast<f32>(v.camera_y))); }

i32 world_draw_x(const ViewFrame& v, f32 x, f32 hot) {
    return screen_point(terrain_view_origin.screen_x,
                        v.zoom * (x - static_cast<f32>(terrain_view_origin.world_x)) - hot + 0.5f);
}

i32 world_draw_y(const ViewFrame& v, f32 y, f32 hot) {
    return screen_point(terrain_view_origin.screen_y,
                        v.zoom * (y - static_cast<f32>(terrain_view_origin.world_y)) - hot + 0.5f);
}

bool world_rect_visible(const ViewFrame& v, i32 x, i32 y, i32 w, i32 h) {
    if (w <= 0 || h <= 0) return false;
    return static_cast<i64>(x) + w > v.left && x < static_cast<i64>(v.left) + v.width &&
           static_cast<i64>(y) + h > v.top && y < static_cast<i64>(v.top) + v.height;
}

void world_hot_spot(i32 hx, i32 hy, const Image* image, i32* out_x, i32* out_y) {
    if (hx == 0 || hy == 0) {
        hx = image ? image->width / 2 : 0;
        hy = image ? image->height / 2 : 0;
    }
    *out_x = hx;
    *out_y = hy;
}

// --- The tests ------------------------------------------------------------------------------

i32 view_object_drawable(i32 row) { return drawable(row, true) ? 1 : 0; }

i32 view_layer_object_drawable(i32 row) {
    return row >= static_object_count && drawable(row, false) ? 1 : 0;
}

i32 view_in_cull(f32 x, f32 y, i32 width, i32 height) {
    const f32 m = static_cast<f32>(CULL_MARGIN);
    return x >= -m && x < static_cast<f32>(width) + m && y >= -m && y < static_cast<f32>(height) + m ? 1 : 0;
}

i32 view_depth_bucket_count() {
    const i32 h = display_height > 0 ? display_height : draw_target.height;
    return std::clamp(3 * h, 1, DEPTH_BUCKETS_MAX);
}

namespace {

// The depth bucket of a row with `buckets` of them in use this frame.
i32 depth_key(i32 row, f32 y, i32 buckets) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const i32 h = buckets / 3;
    const i32 t = draw_target.height;
    const i32 altitude = o.drawn_altitude;
    const u8 kind = p.kind;
    f32 raw = 0.0f;
    if (o.flags & OBJ_HIDDEN_FLAG) return 0;
    if (kind == PLACE_KIND_FLAT || kind == PLACE_KIND_GROUND ||
        (kind == PLACE_KIND_PROJECTILE && altitude <= 0))
        return 1;
    if (kind != PLACE_KIND_OBJECT && kind != PLACE_KIND_PROJECTILE) {
        // Effects and smoke: the top band, a quarter of their screen offset.
        raw = static_cast<f32>(3 * t - t / 4) + y / 4.0f;
    } else if (altitude < 0 && o.move_mode == MOVE_MODE_NAVAL) {
        return 1;
    } else if (altitude == 0 && o.move_mode == MOVE_MODE_NAVAL) {
        raw = y + 1.0f;
    } else if (altitude < 0 && armor_of(row) == ARMOR_SUNKEN_DEEP) {
        raw = static_cast<f32>(h + 3) + y;
    } else if (altitude < -2) {
        return std::min(h, buckets - 1);
    } else if (altitude < 0) {
        return std::min(h + 3 + altitude, buckets - 1);  // -2: H + 1, -1: H + 2
    } else if (altitude < TALL_ALTITUDE && !world_has_pixels(o.link_2) && kind == 0) {
        raw = static_cast<f32>(h + 3) + y;
    } else {
        raw = static_cast<f32>(2 * h) + y;
    }
    // Compare in floats: a key far off screen must not overflow on the way.
    if (raw < 1.0f) return 0;
    if (raw >= static_cast<f32>(buckets)) return buckets - 1;
    return static_cast<i32>(raw);
}

}  // namespace

i32 view_depth_key(i32 row, f32 y) { return depth_key(row, y, view_depth_bucket_count()); }

// --- The three passes ----------------------------------------------------------------------

void view_draw_object_layer_a(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom) {
    const ViewFrame v{left, top, width, height, camera_x, camera_y, zoom};
    i32 head = BUCKET_NONE;
    for (i32 row = clamp_rows() - 1; row >= static_object_count && row >= 0; --row) {
        ObjectRecord& o = object_table[row];
        // Few rows have a base picture: that is asked first, so the walk
        // reads one line of the others.
        if (!world_has_pixels(o.link_2) || !view_layer_object_drawable(row)) continue;
        shadow_params_of(v, o);
        if (!in_view_after_params(v, o)) continue;
        o.flags &= ~OBJ_DRAWN_IN_BASE_LAYER;
        o.draw_layer = head;
        head = row;
    }
    if (head <= 0) return;
    PlatScopedTimer timer(TIMER_2D_OBJECTS, "2D Objects");
    for (i32 pass = 0; pass < 3; ++pass) {
        for (i32 row = head, steps = 0; valid_row(row) && steps < OBJ_TABLE_ROWS; row = object_table[row].draw_layer, ++steps) {
            ObjectRecord& o = object_table[row];
            if ((o.flags & OBJ_DRAWN_IN_BASE_LAYER) || !base_pass_takes(pass, armor_of(row))) continue;
            o.flags |= OBJ_DRAWN_IN_BASE_LAYER;
            draw_base_image(v, row);
        }
    }
}

namespace {

// The walks over the rows read a few lines of each record, far apart: the
// loads of a record a walk comes to next start early, so that a crowd's
// misses overlap instead of queueing.
constexpr i32 WARM_AHEAD = 6;
// The depth walk draws the rows in bucket order, not row order: each bucket's
// chain is kept beside the records as well (the rows' draw_layer holds the
// same), so that the walk finds the next row without a miss and can warm the
// records it comes to a few rows ahead.
constexpr i32 DRAW_WARM_AHEAD = 8;
i32 draw_next[OBJ_TABLE_ROWS];
i32 draw_order[OBJ_TABLE_ROWS];

void warm_record(i32 row) {
    const char* o = reinterpret_cast<const char*>(&object_table[row]);
    for (const size_t at : {offsetof(ObjectRecord, def), offsetof(ObjectRecord, drawn_x), offsetof(ObjectRecord, process),
                            offsetof(ObjectRecord, link_2), offsetof(ObjectRecord, move_mode),
                            offsetof(ObjectRecord, ground_height), offsetof(ObjectRecord, draw_layer),
                            offsetof(ObjectRecord, flags)})
        __builtin_prefetch(o + at);
    __builtin_prefetch(&placement_table[row]);
}

// The lines of a record that drawing it reads (its place, scale and parts,
// pictures, light, repair clock) and the one it writes (its screen box).
void warm_record_to_draw(i32 row) {
    const char* o = reinterpret_cast<const char*>(&object_table[row]);
    for (const size_t at : {offsetof(ObjectRecord, def), offsetof(ObjectRecord, drawn_x), offsetof(ObjectRecord, zoom),
                            offsetof(ObjectRecord, link), offsetof(ObjectRecord, ground_height),
                            offsetof(ObjectRecord, light_slot), offsetof(ObjectRecord, countdown_1)})
        __builtin_prefetch(o + at);
    __builtin_prefetch(o + offsetof(ObjectRecord, screen_x), 1);
    __builtin_prefetch(&placement_table[row]);
}

}  // namespace

void view_draw_world_objects(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom) {
    if (object_count <= 0) return;
    const ViewFrame v{left, top, width, height, camera_x, camera_y, zoom};
    const i32 buckets = view_depth_bucket_count();
    std::fill(depth_bucket_table, depth_bucket_table + buckets, BUCKET_NONE);
    r3d_begin_2d_depth();
    world_draw_deploy_marker(v);

    for (i32 row = clamp_rows() - 1; row >= 0; --row) {
        if (row >= WARM_AHEAD) warm_record(row - WARM_AHEAD);
        if (!world_row_in_use(row)) continue;
        ObjectRecord& o = object_table[row];
        if (!view_object_drawable(row)) {
            if (o.flags & OBJ_HIDDEN_FLAG)
                world_set_screen_rect(row, world_arg_x(v, static_cast<f32>(o.drawn_x)),
                                      world_arg_y(v, static_cast<f32>(o.drawn_y)), 0, 16, 16);
            else
                world_set_off_screen(row);
            continue;
        }
        shadow_params_of(v, o);
        if (!in_view_after_params(v, o)) {
            world_set_off_screen(row);
            continue;
        }
        const i32 key = depth_key(row, cull_y(v, o), buckets);
        o.draw_layer = draw_next[row] = depth_bucket_table[key];
        depth_bucket_table[key] = row;
    }
    sorted_frame = world_draw_frame_counter++;

    // The order the walk below comes to the rows, for warming them ahead.
    i32 queued = 0;
    for (i32 j = 0; j < buckets; ++j)
        for (i32 row = depth_bucket_table[j], steps = 0; valid_row(row) && steps < OBJ_TABLE_ROWS && queued < OBJ_TABLE_ROWS;
             row = draw_next[row], ++steps)
            draw_order[queued++] = row;
    for (i32 k = 0; k < DRAW_WARM_AHEAD && k < queued; ++k) warm_record_to_draw(draw_order[k]);

    // Row r of the terrain layer covers what the buckets up to 2T + r hold.
    const i32 t = draw_target.height;
    i32 merged = 0, walked = 0;
    for (i32 j = 0; j < buckets; ++j) {
        for (i32 row = depth_bucket_table[j], steps = 0; valid_row(row) && steps < OBJ_TABLE_ROWS; ++steps) {
            if (placement_table[row].graphic == GFX_FREE) break;
            const i32 next = draw_next[row];
            if (++walked + DRAW_WARM_AHEAD <= queued) warm_record_to_draw(draw_order[walked + DRAW_WARM_AHEAD - 1]);
            draw_object(v, row);
            row = next;
        }
        if (j >= 2 * t && j < 3 * t && merged < t) merge_cache_row(merged++);
    }

    world_draw_placement_preview(v);
    world_draw_pointer_arrows(v);
    placement_preview.state = PREVIEW_NONE;
    placement_preview.candidate_count = 0;
    if (depth_target_2d.active) r3d_end_2d_depth();
}

void view_draw_object_layer_b(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom) {
    const ViewFrame v{left, top, width, height, camera_x, camera_y, zoom};
    ++marker_blink_counter;
    i32 head = BUCKET_NONE;
    for (i32 row = clamp_rows() - 1; row >= static_object_count && row >= 0; --row) {
        bool counted = false;
        const bool listed = marker_listed(row, &counted);
        ObjectRecord& o = object_table[row];
        // A target's mark fades out frame by frame, seen or not.
        if (counted && o.selection < 0) ++o.selection;
        if (!listed || o.selection == 0) continue;
        shadow_params_of(v, o);
        if (!in_view_after_params(v, o)) continue;
        o.draw_layer = head;
        head = row;
    }
    PlatScopedTimer timer(TIMER_2D_OBJECTS, "2D Objects");
    for (i32 row = head, steps = 0; row > 0 && row < clamp_rows() && steps < OBJ_TABLE_ROWS;
         row = object_table[row].draw_layer, ++steps)
        draw_marker(v, row);
}
