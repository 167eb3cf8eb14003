// The graphic kinds of one row of an object: images (with direction
// pictures and their shadows), sprite animations, eight-direction animations
// and map overlay art, with the ground shadow and the blob under things in
// the air.
#include <algorithm>

#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/tint.h"
#include "media/blit.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/timers.h"
#include "render3d/batch.h"
#include "render3d/depth_image.h"
#include "render3d/device.h"
#include "render3d/model_draw.h"
#include "render3d/shadow_params.h"
#include "sim/motion.h"
#include "sim/particles.h"
#include "ui/hud_clocks.h"
#include "ui/world_draw.h"
#include "ui/world_draw_internal.h"
#include "ui/world_model_pose.h"

namespace {

constexpr i32 SHADOW_DARKEN = -4;
constexpr i32 TURRET_KEEPS_HEADING = 256;

// The direction pictures of graphic row k (-1 the main graphic, else part k).
const DirectionFrames* directions_of(const ObjectDraw& d, i32 k) {
    if (!d.graphics || k + 1 >= DEF_DIR_GRAPHICS) return nullptr;
    return &d.graphics->directions[k + 1];
}

i32 direction_count(const DirectionFrames* f) { return f ? std::clamp(f->count, 0, DEF_DIR_SLOTS) : 0; }

void hot_spot_of(const ObjectDraw& d, i32 k, i32* hx, i32* hy) {
    *hx = *hy = 0;
    if (k < 0 && d.def) {
        *hx = d.def->center_x;
        *hy = d.def->center_y;
    } else if (k >= 0 && k < DEF_LINK_CENTRES && d.graphics) {
        *hx = d.graphics->link_centres[k].x;
        *hy = d.graphics->link_centres[k].y;
    }
}

i32 sprite_mode(u32 word) {
    if (word & GFX_ANIM_MODE_3_BIT) return 3;
    if (word & GFX_ANIM_MODE_2_BIT) return 2;
    return (word & GFX_BLENDED) ? 1 : 0;
}

// Parts turn with their object unless they are turrets, and tilt with it
// while no launch is under way; the last part (what is launched) shows only
// while there is something to launch.
bool follow_parent(const ObjectDraw& d, i32 k, i32 part) {
    const ObjectRecord& o = object_table[d.row];
    const PlacementRecord& p = placement_table[d.row];
    ObjectRecord& q = object_table[part];
    PlacementRecord& pq = placement_table[part];
    const auto copy_heading = [&] {
        q.drawn_heading = o.drawn_heading;
        pq.heading = p.heading;
    };
    if (!d.def || d.def->rotate_link != TURRET_KEEPS_HEADING) {
        copy_heading();
        pq.target_heading = p.target_heading;
    }
    if (o.launch_countdown == 0) {
        pq.pitch = p.pitch;
        pq.roll = p.roll;
        q.drawn_roll = o.drawn_roll;
        q.drawn_pitch = o.drawn_pitch;
    }
    if (k != std::clamp(o.part_count, 0, OBJ_PART_MAX) - 1) return true;
    const bool shown = o.weapon_def != -1 || (o.passenger_count > 0 && o.weapon_shots > 0 && o.launch_countdown >= 0);
    if (shown && o.weapon_def == -1) copy_heading();
    return shown;
}

void ground_shadow(const ViewFrame& v, const ObjectDraw& d, f32 x, f32 y, u32 word) {
    const ObjectRecord& o = object_table[d.row];
    if (!d.def || !world_has_pixels(&d.def->shadow_image) || (word & GFX_BLENDED)) return;
    if (placement_table[d.row].side == SIDE_NEUTRAL && o.drawn_altitude <= 0) return;
    Image* shadow = const_cast<Image*>(&d.def->shadow_image);
    i32 hx = d.graphics ? d.graphics->shadow_x : 0;
    i32 hy = d.graphics ? d.graphics->shadow_y : 0;
    if (hx == 0 && hy == 0) {
        hx = shadow->width / 2;
        hy = shadow->height / 2;
    }
    const i32 sx = world_draw_x(v, x, d.s * static_cast<f32>(hx));
    const i32 sy = world_draw_y(v, y, d.s * static_cast<f32>(hy));
    const i32 w = static_cast<i32>(d.s * static_cast<f32>(shadow->width));
    const i32 h = static_cast<i32>(d.s * static_cast<f32>(shadow->height));
    if (world_rect_visible(v, sx, sy, w, h)) img_blit_scaled_shadow_clipped(shadow, sx, sy, w, h, SHADOW_DARKEN);
}

// The light under something in the air, darker the lower it flies.
void ground_blob(const ObjectDraw& d, i32 x, i32 y, Image* filter) {
    const PlacementRecord& p = placement_table[d.row];
    if (d.lift == 0 || p.kind == PLACE_KIND_SMOKE || !world_has_pixels(filter)) return;
    const i32 r = ((100 - object_table[d.row].drawn_altitude / 10) * 10) / 100;
    if (r <= 0) return;
    img_blit_scaled_wide(filter, x - r / 2, y + d.lift - r / 2, 2 * r, 4 * r, shadow_level, shadow_level, shadow_level);
}

void draw_image_kind(const ViewFrame& v, ObjectDraw& d, i32 k, i32 part, f32 wx, f32 wy, u32 word) {
    ObjectRecord& q = object_table[part];
    const DirectionFrames* dirs = directions_of(d, k);
    const i32 m = direction_count(dirs);
    Image* image = const_cast<Image*>(q.link);
    i32 dir = 0;
    if (m > 0) {
        dir = (obj_normalise_angle(q.drawn_heading) / (4096 / m)) % m;
        image = const_cast<Image*>(&dirs->frames[dir]);
    }
    i32 hx = 0, hy = 0;
    hot_spot_of(d, k, &hx, &hy);
    world_hot_spot(hx, hy, image, &hx, &hy);
    const i32 iw = image ? image->width : 0, ih = image ? image->height : 0;
    const i32 x = world_draw_x(v, wx, d.s * static_cast<f32>(hx));
    const i32 y = world_draw_y(v, wy, d.s * static_cast<f32>(hy)) - d.lift;
    const i32 w = static_cast<i32>(d.s * static_cast<f32>(iw));
    const i32 h = static_cast<i32>(d.s * static_cast<f32>(ih));
    if (k < 0) world_set_screen_rect(d.row, x + w / 2, y + h / 2, object_table[d.row].drawn_altitude, w, h);
    const i32 armor = d.def ? d.def->armor_class : 0;
    if (!world_has_pixels(image) || !world_rect_visible(v, x, y, w, h)) return;
    if (armor == ARMOR_HIDDEN_ART && !world_editor_running()) return;
    PlatScopedTimer timer(TIMER_2D_OBJECTS, "2D Objects");
    // A blended picture with a texture goes through the 3D batch: by night it
    // takes the night tint too.
    night_sprite_flag = night_mission ? 1 : 0;
    // Only a merged picture carries the alpha plane a blended draw reads; a
    // direction picture is plain pixels even under a blended graphic word.
    if ((word & GFX_BLENDED) && m == 0) {
        img_draw_alpha_scaled(image, x, y, w, h);
    } else {
        if (m > 0 && k < 0 && m < DEF_DIR_DIRECTIONS) {
            Image* shadow = const_cast<Image*>(&dirs->frames[dir + DEF_DIR_DIRECTIONS]);
            if (world_has_pixels(shadow)) img_blit_scaled_shadow_clipped(shadow, x, y, w, h, SHADOW_DARKEN);
        }
        // A building on the ground (one with a base picture) sorts with the
        // models: it takes the current depth.
        if (m == 0 && hardware_3d_on && q.drawn_altitude >= 0 && world_has_pixels(q.link_2))
            r3d_blit_image_scaled(image, x, y, static_cast<u32>(w), static_cast<u32>(h));
        else
            img_blit_scaled_keyed_clipped(image, x, y, w, h);
    }
    night_sprite_flag = 0;
}

// A model stands on its unlifted point (the pipeline lifts it); aircraft are
// drawn well in front of the ground, see-through objects faded.
void draw_model_kind(const ViewFrame& v, ObjectDraw& d, i32 k, i32 part, f32 wx, f32 wy, u32 word) {
    const ObjectRecord& o = object_table[d.row];
    const ObjectRecord& q = object_table[part];
    const i32 x = world_draw_x(v, wx, 0.0f);
    const i32 y = world_draw_y(v, wy, 0.0f);
    PlatScopedTimer timer(TIMER_3D_OBJECTS, "3D Objects+Animation");
    const i32 armor = d.def ? d.def->armor_class : 0;
    if (o.flags & OBJ_HIDDEN_FLAG)
        model_fade_level = std::max(1, std::abs(o.smoke));
    else
        model_fade_level = armor == ARMOR_SATELLITE ? 8 : 0;
    object_draw_scale = o.zoom;
    const f32 saved_bias = depth_bias;
    const i32 saved_bias_int = depth_bias_int;
    if (o.drawn_altitude > 10) depth_bias = std::max(depth_bias - 0.7f, 0.0001f);
    model_screen_width = model_screen_height = 0;
    if (k < 0 && d.graphics) view_update_model_pose(d.row, static_cast<i32>(word & GFX_MODEL_HANDLE_MASK), *d.graphics);
    // By night the models' triangles take the night tint, only while they are drawn.
    night_sprite_flag = night_mission ? 1 : 0;
    r3d_draw_model(static_cast<i32>(word & GFX_MODEL_HANDLE_MASK), x, y, q.drawn_roll, q.drawn_heading,
                   q.drawn_pitch, v.zoom, o.drawn_altitude, o.ground_height);
    night_sprite_flag = 0;
    object_draw_scale = 1.0f;
    model_fade_level = 0;
    depth_bias = saved_bias;
    depth_bias_int = saved_bias_int;
    r3d_step_depth_bias();
    if (k < 0) world_set_screen_rect(d.row, x, y - d.lift, o.drawn_altitude, model_screen_width, model_screen_height);
}

// Sprites hang from their hot spot; the drawer tells when the last frame of
// the animation went up.
void draw_sprite(ObjectDraw& d, i32 k, i32 part, i32 x, i32 y, Image* sprite, i32 mode, bool keep_state) {
    ObjectRecord& q = object_table[part];
    i32 hx = 0, hy = 0;
    hot_spot_of(d, k, &hx, &hy);
    const i32 old_anchor[2] = {img_sprite_anchor_offset[0], img_sprite_anchor_offset[1]};
    img_sprite_anchor_offset[0] = hx;
    img_sprite_anchor_offset[1] = hy;
    img_sprite_last_size[0] = img_sprite_last_size[1] = 0;
    const i32 texture = hardware_3d_on ? sprite->texture_id : 0;
    const i32 last = img_draw_sprite_frame(sprite, x, y, q.frame, d.s, mode, texture);
    if (!keep_state) q.fade = static_cast<f32>(last);
    img_sprite_anchor_offset[0] = old_anchor[0];
    img_sprite_anchor_offset[1] = old_anchor[1];
    if (k < 0)
        world_set_screen_rect(d.row, x, y, object_table[d.row].drawn_altitude, img_sprite_last_size[0],
                              img_sprite_last_size[1]);
}

void draw_anim_kind(const ViewFrame& v, ObjectDraw& d, i32 k, i32 part, f32 wx, f32 wy, u32 word) {
    ObjectRecord& q = object_table[part];
    Image* sprite = const_cast<Image*>(q.link);
    const i32 x = world_draw_x(v, wx, 0.0f);
    const i32 y = world_draw_y(v, wy, 0.0f) - d.lift;
    if (!sprite) {
        if (k < 0) world_set_screen_rect(d.row, x, y, object_table[d.row].drawn_altitude, 0, 0);
        return;
    }
    PlatScopedTimer timer(TIMER_2D_ANIM, "2D Anim Objects");
    ground_blob(d, x, y, night_mission ? &hud_light_filter_night : &hud_light_filter_day);
    // Particle-script rows keep their own animation state unless the frames
    // are textures the 3D path steps.
    const bool keep = q.process == fx_run_script && (sprite->texture_id == 0 || !hardware_3d_on);
    // A ground trail's sprite leaves its key pixels clear, whatever its alpha.
    const i32 old_skips_key = img_translucent_skips_key;
    img_translucent_skips_key = d.def && (d.def->sprite_flags & DEF_SPRITE_KEEPS_KEY) ? 1 : 0;
    draw_sprite(d, k, part, x, y, sprite, sprite_mode(word), keep);
    img_translucent_skips_key = old_skips_key;
}

void draw_alt_sequence_kind(const ViewFrame& v, ObjectDraw& d, i32 k, i32 part, f32 wx, f32 wy) {
    ObjectRecord& q = object_table[part];
    PlacementRecord& pq = placement_table[part];
    q.drawn_heading = obj_normalise_angle(q.drawn_heading);
    pq.heading = static_cast<i16>(obj_normalise_angle(pq.heading));
    const i32 dir = map_heading_to_direction8(q.drawn_heading);
    const i32 seq = world_def_valid(q.seq_def) ? q.seq_def : d.def_index;
    const i32 x = world_draw_x(v, wx, 0.0f);
    const i32 y = world_draw_y(v, wy, 0.0f) - d.lift;
    Image* sprite = nullptr;
    if (seq > 0 && dir >= 0 && dir < DEF_ANIM_SLOTS) {
        ResourceDef& a = resource_def_table[seq];
        sprite = world_has_pixels(&a.anim_slots[dir]) ? &a.anim_slots[dir] : &a.anim_slots[0];
    }
    if (!world_has_pixels(sprite)) {
        if (k < 0) world_set_screen_rect(d.row, x, y, object_table[d.row].drawn_altitude, 0, 0);
        return;
    }
    PlatScopedTimer timer(TIMER_2D_ANIM, "2D Anim Objects");
    ground_blob(d, x, y, &hud_light_filter_day);
    draw_sprite(d, k, part, x, y, sprite, 2, false);
}

// Static map art: placed by its own draw offsets and mask height, with its
// shadow overlay drawn first (or, for shadow art, only darkening).
void draw_overlay_kind(const ViewFrame& v, ObjectDraw& d, i32 k, f32 wx, f32 wy, u32 word) {
    const i32 bx = world_draw_x(v, wx, 0.0f);
    const i32 by = world_draw_y(v, wy, 0.0f);
    const ObjectRecord& o = object_table[d.row];
    // A number past the table names no art: the row is left out.
    const MapOverlay* ov = world_overlay_at(word);
    if (!ov) {
        if (k < 0) world_set_screen_rect(d.row, bx, by - d.lift, o.drawn_altitude, 0, 0);
        return;
    }
    const f32 s = d.s_alt;
    const i32 x = bx - static_cast<i32>(s * static_cast<f32>(ov->hit_shield));
    const i32 y = by - static_cast<i32>(s * static_cast<f32>(ov->primary_command + ov->mask_height)) - d.lift;
    const i32 w = static_cast<i32>(s * static_cast<f32>(ov->width) + 0.5f);
    const i32 h = static_cast<i32>(s * static_cast<f32>(ov->height) + 0.5f);
    if (k < 0) world_set_screen_rect(d.row, x + w / 2, y + h / 2, o.drawn_altitude, w, h);
    if (!ov->pixels || !world_rect_visible(v, x, y, w, h)) return;
    PlatScopedTimer timer(TIMER_2D_BASE, "2D Base Objects");
    const MapOverlay* shadow = ov->target != OVERLAY_TARGET_SHADOW && ov->shadow_object
                                   ? world_overlay_at(ov->shadow_object - 1u)
                                   : nullptr;
    OverlayBox shadow_box{};
    if (shadow && shadow->pixels) {
        shadow_box = {bx - static_cast<i32>(s * static_cast<f32>(shadow->hit_shield)),
                      by - static_cast<i32>(s * static_cast<f32>(shadow->mask_height)) - d.lift,
                      static_cast<i32>(s * static_cast<f32>(shadow->width) + 0.5f),
                      static_cast<i32>(s * static_cast<f32>(shadow->height) + 0.5f)};
        if (!world_rect_visible(v, shadow_box.x, shadow_box.y, shadow_box.w, shadow_box.h)) shadow = nullptr;
    }
    world_draw_overlay(*ov, OverlayBox{x, y, w, h}, shadow, shadow_box);
}

}  // namespace

void world_draw_overlay(const MapOverlay& art, const OverlayBox& box, const MapOverlay* shadow,
                        const OverlayBox& shadow_box) {
    Image image = world_overlay_image(art);
    if (art.target == OVERLAY_TARGET_SHADOW) {
        img_blit_scaled_shadow_clipped(&image, box.x, box.y, box.w, box.h, art.shadow_intensity);
        return;
    }
    if (shadow && shadow->pixels) {
        Image si = world_overlay_image(*shadow);
        if (shadow->shadow_intensity != 0)
            img_blit_scaled_shadow_clipped(&si, shadow_box.x, shadow_box.y, shadow_box.w, shadow_box.h,
                                           shadow->shadow_intensity);
        else
            img_blit_scaled_keyed_clipped(&si, shadow_box.x, shadow_box.y, shadow_box.w, shadow_box.h);
    }
    img_blit_scaled_keyed_clipped(&image, box.x, box.y, box.w, box.h);
}

void world_draw_graphic_row(const ViewFrame& v, ObjectDraw& d, i32 k) {
    const ObjectRecord& o = object_table[d.row];
    i32 part = d.row;
    f32 wx = static_cast<f32>(o.drawn_x), wy = static_cast<f32>(o.drawn_y);
    if (k >= 0) {
        part = o.part_rows[k];
        if (part < 0 || part >= std::min(object_count, OBJ_TABLE_ROWS) || part == d.row) return;
        if (!follow_parent(d, k, part)) return;
        // A part drifts from its place after a recoil; the drift is its offset.
        wx += object_table[part].vel_x;
        wy += object_table[part].vel_y;
    }
    const u32 word = placement_table[part].graphic;
    if (word == GFX_FREE) return;
    if (k < 0) ground_shadow(v, d, wx, wy, word);
    const i32 m = direction_count(directions_of(d, k));
    if ((word & GFX_MODEL) && m == 0) {
        draw_model_kind(v, d, k, part, wx, wy, word);
    } else if ((word & GFX_IMAGE) || m > 0) {
        draw_image_kind(v, d, k, part, wx, wy, word);
    } else if (word & GFX_ANIM) {
        draw_anim_kind(v, d, k, part, wx, wy, word);
    } else if (word & GFX_ALT_SEQUENCE) {
        draw_alt_sequence_kind(v, d, k, part, wx, wy);
    } else if (!(word & GFX_KIND_BITS)) {
        draw_overlay_kind(v, d, k, wx, wy, word);
    }
}
