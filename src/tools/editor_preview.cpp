// The editor's preview box of a resource: its name and icon above the box,
// and inside it the model turning (animated with the 9 key), the picture, or
// the sprite playing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "platform/input.h"
#include "render3d/model.h"
#include "render3d/model_draw.h"
#include "tools/editor_resources.h"

namespace {

constexpr i32 NAME_ABOVE = 12;
constexpr i32 ICON_SIZE = 32;
constexpr i32 ICON_ABOVE = 16;
// The margin is the total for both sides: the picture is fitted to the box less 16 and then
// centred, which leaves at least 8 pixels free at each edge.
constexpr i32 IMAGE_MARGIN = 16;
// At 8 of 4096 a call, a full turn takes 512 calls of draw_models. The heading is shared, so two
// boxes that both show models turn them twice as fast.
constexpr i32 TURN_PER_CALL = 8;
constexpr i32 FULL_TURN = 4096;
constexpr f32 MODEL_FILL = 0.7f;
// Steps between two frames of an animated model while the 9 key steps it.
constexpr i32 MODEL_STEPS_PER_FRAME = 1;

// State kept from one call to the next. It belongs to no single resource, so switching a box to
// another model continues from the heading reached so far.
struct Preview {
    i32 heading;        // of the turning models, shared by every box
    i32 model_counter;  // the 9 key's animation position
    bool nine_was_down; // the counter moves when the key is let go
};
Preview preview;

// Each resource's sprite plays from its own counter; the editor shows two
// boxes, so a few remembered resources are plenty.
constexpr i32 SPRITE_COUNTERS = 8;
struct SpriteCounter {
    const ResourceDef* resource;
    i32 frame;
};
SpriteCounter sprite_counters[SPRITE_COUNTERS];
i32 next_counter_slot = 0;

// Finds a resource's frame by the address of its record. An unknown resource takes over the next
// slot in turn and starts at frame 0, so a ninth one displaces the first, however recently that
// was drawn. The reference points into the table, so the caller can store the next frame through
// it.
i32& sprite_counter_of(const ResourceDef* resource) {
    for (SpriteCounter& c : sprite_counters)
        if (c.resource == resource) return c.frame;
    SpriteCounter& c = sprite_counters[next_counter_slot];
    next_counter_slot = (next_counter_slot + 1) % SPRITE_COUNTERS;
    c = SpriteCounter{resource, 0};
    return c.frame;
}

bool is_model(u32 word) {
    return (word & GFX_MODEL) != 0;
}

bool is_sprite(const ResourceDef& r) {
    return r.link_kind == DEF_LINK_ANIM || r.link_kind == DEF_LINK_ANIM_SET ||
           (r.link_kind >= DEF_LINK_ANIM_MODE_1 && r.link_kind <= DEF_LINK_ANIM_MODE_3);
}

// Only meaningful for a word that passed is_model; the mask drops the flag bits and leaves the row
// in the model table.
i32 model_row_of(u32 word) {
    return static_cast<i32>(word & GFX_MODEL_HANDLE_MASK);
}

// The largest frames of an animated model among the resource's models.
i32 model_frames(const ResourceDef& r) {
    i32 frames = 0;
    auto look = [&](u32 word) {
        const ModelRecord* m = is_model(word) ? mdl_row(model_row_of(word)) : nullptr;
        if (m && m->frames && m->frame_count > frames) frames = m->frame_count;
    };
    look(r.graphic);
    for (i32 k = 0; k < r.link_count && k < DEF_LINK_MAX; ++k)
        look(r.link_graphic[k]);
    return frames;
}

// Runs before the models are drawn, since draw_model poses them by this counter. Holding the key
// does nothing; each release adds one step.
void step_model_counter(i32 frames, i32 x, i32 y) {
    const bool down = plat_key_down('9') != 0;
    if (preview.nine_was_down && !down) ++preview.model_counter;
    preview.nine_was_down = down;
    // Every frame counts for two positions, itself and one step towards the next: 10 frames give
    // positions 0 to 19, then 0 again. Without frames the counter returns to 0, which also avoids
    // a modulo by zero.
    const i32 positions = frames * (MODEL_STEPS_PER_FRAME + 1);
    if (positions > 0) {
        preview.model_counter %= positions;
    } else {
        preview.model_counter = 0;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", preview.model_counter);
    img_draw_text_clipped(text, x, y);
}

void draw_model(u32 word, i32 x, i32 y, f32 scale, i32 frames) {
    ModelRecord* m = mdl_row(model_row_of(word));
    if (!m) return;
    if (frames > 0 && m->frames && m->frame_count > 0) {
        // The pose is written into the mesh of the model table's own record, not into a copy, so
        // the record is marked dirty afterwards.
        mdl_interpolate_frame(&m->mesh, m->frames, m->frame_count, preview.model_counter, m->frame_count,
                              MODEL_STEPS_PER_FRAME, 0, 0);
        m->transform_dirty = 1;
    }
    r3d_draw_model(model_row_of(word), x, y, 0, preview.heading, 0, scale, 0, 0);
}

void draw_models(const ResourceDef& r, i32 x, i32 y, i32 width, i32 height) {
    const i32 frames = model_frames(r);
    step_model_counter(frames, x + width - ICON_SIZE, y + ICON_ABOVE);
    const i32 row = model_row_of(r.graphic);
    if (!mdl_row(row)) return;
    // Measured anew on each call, at scale 1 and the current heading, so the fit follows the
    // outline as the model turns. Only the main graphic is measured; linked models take its scale
    // and centre, which keeps the parts together.
    r3d_measure_model_extent(row, 0, preview.heading, 0, 1.0f);
    const f32 ew = static_cast<f32>(std::max(model_extent_width, 1));
    const f32 eh = static_cast<f32>(std::max(model_extent_height, 1));
    // The tighter direction decides. An extent of 200 x 50 in a 100 x 100 box gives 0.7 * min(0.5,
    // 2) = 0.35. The lower limit of 1 on the extents keeps the division valid.
    const f32 scale = MODEL_FILL * std::min(static_cast<f32>(width) / ew, static_cast<f32>(height) / eh);
    const i32 cx = x + width / 2, cy = y + height / 2;
    draw_model(r.graphic, cx, cy, scale, frames);
    for (i32 k = 0; k < r.link_count && k < DEF_LINK_MAX; ++k)
        if (is_model(r.link_graphic[k])) draw_model(r.link_graphic[k], cx, cy, scale, frames);
    preview.heading = (preview.heading + TURN_PER_CALL) % FULL_TURN;
}

// The size that fits w x h in the box, keeping its shape.
void fit(i32 w, i32 h, i32 box_w, i32 box_h, i32* out_w, i32* out_h) {
    if (w <= 0 || h <= 0 || box_w <= 0 || box_h <= 0) {
        *out_w = *out_h = 0;
        return;
    }
    // Small pictures are enlarged too: 64 x 32 in a 100 x 100 box gives s = 1.5625 and a size of
    // 100 x 50. Truncation could bring a very thin picture to 0, hence the minimum of 1.
    const f32 s = std::min(static_cast<f32>(box_w) / static_cast<f32>(w),
                           static_cast<f32>(box_h) / static_cast<f32>(h));
    *out_w = std::max(1, static_cast<i32>(static_cast<f32>(w) * s));
    *out_h = std::max(1, static_cast<i32>(static_cast<f32>(h) * s));
}

void draw_image(ResourceDef& r, i32 x, i32 y, i32 width, i32 height) {
    Image& image = r.link_image[0];
    if (!image.pixels) return;
    i32 w = 0, h = 0;
    fit(image.width, image.height, width - IMAGE_MARGIN, height - IMAGE_MARGIN, &w, &h);
    // A width of 0 means that fit refused: the picture has no size, or the box is no larger than
    // the margin.
    if (w <= 0) return;
    const i32 left = x + (width - w) / 2, top = y + (height - h) / 2;
    if (r.link_kind == DEF_LINK_IMAGE_MERGED)
        img_draw_alpha_scaled(&image, left, top, w, h);
    else
        img_blit_scaled_keyed_clipped(&image, left, top, w, h);
}

// The size of a sprite's first frame, read from its file bytes.
bool first_frame_size(const Image& sprite, i32* w, i32* h) {
    // The pixels pointer of a sprite holds the file's bytes: a header word with the frame count,
    // then the first frame's offset from the start of the file. Width and height are the first two
    // words at that offset. They are copied out with memcpy because the offset need not be
    // aligned.
    const u8* bytes = reinterpret_cast<const u8*>(sprite.pixels);
    if (!bytes) return false;
    u32 header = 0, offset = 0, fw = 0, fh = 0;
    std::memcpy(&header, bytes, 4);
    if ((header & SPRITE_FRAME_COUNT_MASK) == 0) return false;
    std::memcpy(&offset, bytes + 4, 4);
    std::memcpy(&fw, bytes + offset, 4);
    std::memcpy(&fh, bytes + offset + 4, 4);
    *w = static_cast<i32>(fw);
    *h = static_cast<i32>(fh);
    return fw > 0 && fh > 0;
}

void draw_sprite(ResourceDef& r, i32 x, i32 y, i32 width, i32 height) {
    Image& sprite = r.link_image[0];
    i32 fw = 0, fh = 0;
    if (!first_frame_size(sprite, &fw, &fh)) return;
    // The first frame sets the scale for the whole sequence, so the picture does not change scale
    // from frame to frame.
    const f32 scale = std::min(static_cast<f32>(width) / static_cast<f32>(fw),
                               static_cast<f32>(height) / static_cast<f32>(fh));
    i32& frame = sprite_counter_of(&r);
    const i32 mode = r.link_kind == DEF_LINK_ANIM || r.link_kind == DEF_LINK_ANIM_SET ? 0 : 1;
    // The keyed switch is global to the sprite drawing, so the previous value is put back for
    // whoever draws next.
    const i32 keyed = img_sprite_keyed;
    img_sprite_keyed = 1;
    const i32 last = img_draw_sprite_frame(&sprite, x + width / 2, y + height / 2, frame, scale, mode, 0);
    img_sprite_keyed = keyed;
    // The frame advances once per call, so playing speed follows how often the box is drawn. A
    // nonzero result from the draw starts the sequence again at 0.
    frame = last ? 0 : frame + 1;
}

} // namespace

void ed_draw_resource_preview(i32 x, i32 y, i32 width, i32 height, ResourceDef* resource) {
    if (!resource) return;
    ResourceDef& r = *resource;
    // Name and icon lie above the box, so they must be drawn before the clip rectangle is narrowed
    // to it. An icon taller than 16 pixels reaches down into the box, where the preview is drawn
    // over it.
    img_draw_text(r.name, x, y - NAME_ABOVE);
    if (r.icon.pixels)
        img_blit_scaled_keyed_clipped(&r.icon, x + width - ICON_SIZE, y - ICON_ABOVE, r.icon.width,
                                      r.icon.height);
    const DrawTarget saved = draw_target;
    img_set_clip_rect(x, y, width, height);
    // The model flag is tested first, so a resource whose graphic is a model is shown as one
    // whatever its link kind says.
    if (is_model(r.graphic))
        draw_models(r, x, y, width, height);
    else if (is_sprite(r))
        draw_sprite(r, x, y, width, height);
    else
        draw_image(r, x, y, width, height);
    // Only the four clip edges are restored; any other field of the draw target stays as the
    // drawing left it.
    draw_target.clip_left = saved.clip_left;
    draw_target.clip_top = saved.clip_top;
    draw_target.clip_right = saved.clip_right;
    draw_target.clip_bottom = saved.clip_bottom;
}
