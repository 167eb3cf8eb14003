// The command icons, the unit portrait, the select marker and the local
// player's unit count.
#include <cstdio>

#include "media/blit.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "platform/memory.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/model.h"
#include "render3d/model_draw.h"
#include "render3d/textures.h"
#include "sim/command_classes.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/order_lines.h"

// Indexed by order code. A slot without pixels counts as absent even if it has a texture, so the
// pixels are kept after the texture is made.
Image hud_command_icon_table[COMMAND_ICON_COUNT];
// Grows without wrapping here; draw_graphics multiplies it by 8 and masks the result to a turn of
// 4096 units.
i32 portrait_rotation = 0;
i32 player_unit_count = 0, player_combat_unit_count = 0;

// The file stem of each order code's icon; null where a code has none.
const char* const command_icon_files[COMMAND_ICON_COUNT] = {
    "question", "ATTACK", "patrol",   "move",     "recon",    "return",   "protect",  "search",
    "question", "question", "question", "build",  "deploy1",  "suicide",  "bigquest", "move",
    "recon",    "question", "supply",  "quitsply", "question", "supplyu", "follow",   "locate",
    "depicn",   nullptr,    nullptr,   nullptr,
};

namespace {

constexpr const char ICON_FOLDER[] = "data\\cmdicons\\";
constexpr const char ICON_FRAME[] = "data\\cmdicons\\iborder.tga";
constexpr i32 ICON_QUESTION = 20;
constexpr i32 ICON_SUICIDE = 13;
constexpr i32 ICON_DEPLOY = 12;
constexpr i32 ICON_BUILD = 11;
constexpr i32 PORTRAIT_TURN = 4;
// Gives a fixed heading: 1440 * 8 = 11520, and 11520 & 4095 = 3328.
constexpr i32 MARKER_ROTATION = 1440;
constexpr f32 PORTRAIT_FILL = 0.7f;
constexpr f32 IMAGE_PORTRAIT_SCALE = 2.0f;
constexpr u32 GFX_ALPHA_IMAGE_BIT = 0x08000000u;  // bit 27: the image carries an alpha plane
constexpr u32 GFX_MODE_3_BIT = 0x02000000u;       // bit 25
constexpr u32 GFX_MODE_2_BIT = 0x04000000u;       // bit 26

// Only icons of the frame's size take its alpha; the others draw keyed.
bool icon_has_alpha[COMMAND_ICON_COUNT] = {};

bool has_pixels(const Image& im) { return im.pixels && im.width > 0 && im.height > 0; }

// The alpha flag must go with the image: left set, it would send a plain icon loaded later to the
// alpha drawing.
void free_icon(i32 i) {
    Image& icon = hud_command_icon_table[i];
    if (icon.texture_id > 0) tex_release(icon.texture_id);
    plat_free_ptr(icon.pixels);
    icon = Image{};
    icon_has_alpha[i] = false;
}

// The sprite-animation state of the portrait: the definition shown and its
// counter, and the size of that sprite's frames once one was drawn.
i32 portrait_sprite_def = -1;
// One state serves both the portrait and the marker: a step for another definition, from either,
// starts the count again and forgets the frame size.
i32 portrait_counter = 0;
i32 portrait_frame_w = 0, portrait_frame_h = 0;

// The first bit found decides, so a word with bits 25 and 27 both set gives 3, not 1.
i32 sprite_mode(u32 word) {
    if (word & GFX_MODE_3_BIT) return 3;
    if (word & GFX_MODE_2_BIT) return 2;
    return (word & GFX_ALPHA_IMAGE_BIT) ? 1 : 0;
}

// The words of a definition's graphics: the main one, then its parts.
i32 graphic_words(const ResourceDef& d, u32 out[1 + DEF_LINK_MAX]) {
    i32 n = 0;
    out[n++] = d.graphic;
    // Held within 0 and DEF_LINK_MAX, since out has room for just that many parts after the main
    // word.
    const i32 parts = d.link_count < 0 ? 0 : d.link_count > DEF_LINK_MAX ? DEF_LINK_MAX : d.link_count;
    for (i32 i = 0; i < parts; ++i) out[n++] = d.link_graphic[i];
    return n;
}

ModelRecord* model_of(u32 word) {
    const i32 m = static_cast<i32>(word & GFX_MODEL_HANDLE_MASK);
    if (m < 0 || m >= MODEL_TABLE_SIZE || !model_table[m].in_use) return nullptr;
    return &model_table[m];
}

// A model with animation frames takes frame n of them; the world drawing
// sets its own frame again afterwards.
void pose_model(ModelRecord& m, i32 heading) {
    if (m.frame_count <= 1 || !m.frames) return;
    mdl_interpolate_frame(&m.mesh, m.frames, m.frame_count, hud_portrait_frame(heading, m.frame_count),
                          m.frame_count, 0, 0, 0);
    // The table's own mesh now holds the portrait's pose, so the record must no longer claim the
    // frame it drew last.
    m.last_frame_drawn = -1;
    m.transform_dirty = 1;
}

// The definition's sprite animation, drawn at (x, y), stepping its counter.
void draw_sprite_step(Image* sprite, i32 def, i32 x, i32 y, f32 scale, i32 mode, bool marker) {
    if (portrait_sprite_def != def) {
        portrait_sprite_def = def;
        portrait_counter = 0;
        portrait_frame_w = portrait_frame_h = 0;
    }
    // Zeroed first, so that a call which draws nothing is not read below as having the size of an
    // earlier sprite.
    img_sprite_last_size[0] = img_sprite_last_size[1] = 0;
    i32 last = 0;
    if (marker && hardware_3d_on && sprite->texture_id > 0) {
        const f32 saved = depth_bias;
        depth_bias = 0.00001f;
        last = img_draw_sprite_frame(sprite, x, y, portrait_counter, scale, mode, sprite->texture_id);
        depth_bias = saved;
    } else {
        last = img_draw_sprite_frame_simple(sprite, x, y, portrait_counter, scale, mode);
    }
    // Dividing by the scale gives the unscaled size: a frame drawn 60 wide at scale 0.5 is stored
    // as 120. Otherwise the fit in draw_graphics would build on its own last result.
    if (scale > 0.0f && img_sprite_last_size[0] > 0) {
        portrait_frame_w = static_cast<i32>(static_cast<f32>(img_sprite_last_size[0]) / scale);
        portrait_frame_h = static_cast<i32>(static_cast<f32>(img_sprite_last_size[1]) / scale);
    }
    // After the last frame the count starts again, and steps on like every call.
    portrait_counter = (last ? 0 : portrait_counter) + 1;
}

// What differs between the two callers of draw_graphics. A marker passes w and h as 0, and none of
// its paths reads them.
struct PortraitBox {
    i32 x, y, w, h;
    f32 model_scale;
    bool marker;  // the select marker: unscaled, centred on (x, y)
};

// Walks the definition's graphic words and lets their bits pick the drawing: a model goes before
// an image, an image before an animation. Image and animation both take their picture from
// link_image[0].
void draw_graphics(const PortraitBox& b, i32 def) {
    ResourceDef* d = def >= 0 && def < RESOURCE_DEF_MAX ? &resource_def_table[def] : nullptr;
    if (!d) return;
    // Each portrait adds PORTRAIT_TURN = 4 to the rotation, so the heading moves 32 units and
    // comes round after 128 portraits.
    const i32 heading = (portrait_rotation * 8) & 4095;
    const i32 cx = b.marker ? b.x : b.x + b.w / 2, cy = b.marker ? b.y : b.y + b.h / 2;
    u32 words[1 + DEF_LINK_MAX];
    const i32 n = graphic_words(*d, words);
    for (i32 k = 0; k < n; ++k) {
        const u32 word = words[k];
        if (word == GFX_FREE) continue;
        if (word & GFX_MODEL) {
            ModelRecord* m = model_of(word);
            if (!m) continue;
            pose_model(*m, heading);
            r3d_draw_model(static_cast<i32>(word & GFX_MODEL_HANDLE_MASK), cx, cy, 0, heading, 0, b.model_scale, 0, 0);
            continue;
        }
        if (k > 0) continue;  // parts are drawn only as models
        Image* main = &d->link_image[0];
        if (word & GFX_IMAGE) {
            if (!has_pixels(*main)) continue;
            if (b.marker) {
                if (word & GFX_ALPHA_IMAGE_BIT)
                    img_draw_alpha(main, cx - main->width / 2, cy - main->height / 2);
                else
                    img_blit_keyed(main, cx - main->width / 2, cy - main->height / 2);
            } else {
                // Leaves 4 pixels free on each side: a box 72 wide shows the picture 64 wide. Both
                // sides are stretched separately, so the picture takes the box's proportions.
                const i32 w = b.w - 8, h = b.h - 8;
                if (word & GFX_ALPHA_IMAGE_BIT)
                    img_draw_alpha_scaled(main, cx - w / 2, cy - h / 2, w, h);
                else
                    img_blit_scaled_keyed_clipped(main, cx - w / 2, cy - h / 2, w, h);
            }
        } else if (word & GFX_ANIM) {
            if (!main->pixels) continue;
            f32 s = 1.0f;
            // The frame size is known only after a first drawing, so a definition starts at scale
            // 1 and is fitted from then on. The longer side decides: frames of 128 x 64 in a 72 x
            // 72 box get 64 / 128 = 0.5.
            if (!b.marker && portrait_sprite_def == def && portrait_frame_w > 0 && portrait_frame_h > 0) {
                const f32 bw = static_cast<f32>(b.w - 8), bh = static_cast<f32>(b.h - 8);
                s = portrait_frame_h > portrait_frame_w ? bh / static_cast<f32>(portrait_frame_h)
                                                        : bw / static_cast<f32>(portrait_frame_w);
            }
            draw_sprite_step(main, def, cx, cy, s, sprite_mode(word), b.marker);
        }
    }
}

}  // namespace

// Old icons go first, so this can be called again. The border's alpha goes into a texture with 3D
// hardware and into an alpha plane of the image without it.
void hud_load_command_icons() {
    hud_free_command_icons();
    Image frame{};
    if (img_image_exists(ICON_FRAME)) img_load_image(ICON_FRAME, &frame);
    for (i32 i = 0; i < COMMAND_ICON_COUNT; ++i) {
        if (!command_icon_files[i]) continue;
        char path[96];
        std::snprintf(path, sizeof path, "%s%s.tga", ICON_FOLDER, command_icon_files[i]);
        // A data set without an icon shows the question mark in its place.
        if (!img_image_exists(path)) continue;
        Image& icon = hud_command_icon_table[i];
        if (!img_load_image(path, &icon)) {
            // An empty record makes hud_command_icon_slot fall back to the question mark.
            icon = Image{};
            continue;
        }
        if (!has_pixels(frame) || frame.width != icon.width || frame.height != icon.height) continue;
        if (hardware_3d_on) {
            icon.texture_id = tex_create_alpha(icon.pixels, frame.pixels, icon.width, icon.height, 0);
        } else {
            img_add_alpha_plane(&icon, &frame);
            icon_has_alpha[i] = true;
        }
    }
    plat_free_ptr(frame.pixels);
}

void hud_free_command_icons() {
    for (i32 i = 0; i < COMMAND_ICON_COUNT; ++i) free_icon(i);
}

// The unit's command matters as well as the code: for ORDER_GO_BUILD a transport gets icon 12, a
// builder 11, and others the code's own. A row outside the table is treated as having command 0.
i32 hud_command_icon_slot(i32 code, i32 row) {
    const i32 command = obj_row_in_table(row) ? object_table[row].primary_command : 0;
    i32 slot = code;
    if (code == ORDER_PROTECT) {
        slot = command == CMD_TRANSPORT ? ICON_SUICIDE : ORDER_PROTECT;
    } else if (code == ORDER_GO_BUILD) {
        slot = command == CMD_DROP || command == CMD_TRANSPORT ? ICON_DEPLOY
               : command == CMD_BUILDER                         ? ICON_BUILD
                                                                : ORDER_GO_BUILD;
    } else if (code == ORDER_CLOSE_IN || code == ORDER_ROE_ENGAGE) {
        slot = ORDER_ATTACK;
    }
    // The question mark itself may not have loaded, so a caller must still check the pixels of the
    // slot it gets.
    if (slot < 1 || slot >= COMMAND_ICON_COUNT || !has_pixels(hud_command_icon_table[slot])) return ICON_QUESTION;
    return slot;
}

// The position test looks at the top left corner alone: an icon starting left of or above the
// screen is dropped whole, while one running over the right or bottom edge is left to the drawing
// calls.
void hud_draw_command_icon(i32 code, i32 row, i32 x, i32 y, i32 w, i32 h) {
    // Clipped to the screen the icons are drawn on.
    if (x < 0 || y < 0 || x >= draw_target.width || y >= draw_target.height || code == 0) return;
    const i32 slot = hud_command_icon_slot(code, row);
    Image* icon = &hud_command_icon_table[slot];
    if (!has_pixels(*icon)) return;
    if (hardware_3d_on && icon->texture_id > 0) {
        const f32 saved = depth_bias;
        depth_bias = 0.01f;
        r3d_emit_sprite_quad(icon->texture_id, x, y, w, h, 0, 0, icon->width, icon->height);
        depth_bias = saved;
    } else if (icon_has_alpha[slot]) {
        img_draw_alpha_scaled(icon, x, y, w, h);
    } else {
        img_blit_scaled_keyed_clipped(icon, x, y, w, h);
    }
}

// Each frame covers 255 heading units, counted from one frame back. With 16 frames, heading 600
// gives 600 / 255 - 1 = 1, and heading 0 gives -1, which % keeps negative and the last line wraps
// to 15.
i32 hud_portrait_frame(i32 heading, i32 count) {
    if (count <= 0) return 0;
    const i32 m = (heading / 255 - 1) % count;
    return m < 0 ? m + count : m;
}

void hud_draw_unit_portrait(i32 x, i32 y, i32 w, i32 h, i32 def) {
    const ResourceDef* d = def_at(def);
    if (!d) return;
    // Stays in force when the main graphic is no model; it then sizes the model parts, as images
    // and sprites find their own size.
    f32 s = IMAGE_PORTRAIT_SCALE;
    if ((d->graphic & GFX_MODEL) && model_of(d->graphic)) {
        r3d_measure_model_extent(static_cast<i32>(d->graphic & GFX_MODEL_HANDLE_MASK), 0, 0, 0, 1.0f);
        const f32 mw = static_cast<f32>(model_extent_width > 0 ? model_extent_width : 1);
        const f32 mh = static_cast<f32>(model_extent_height > 0 ? model_extent_height : 1);
        // The longer side of the model fills 70 percent of the box: a model 200 x 100 in a box 100
        // x 100 gets 100 / 200 * 0.7 = 0.35. Extents of at least 1 keep this from dividing by
        // zero.
        s = mh > mw ? static_cast<f32>(h) / mh * PORTRAIT_FILL : static_cast<f32>(w) / mw * PORTRAIT_FILL;
    }
    portrait_rotation += PORTRAIT_TURN;
    // The clip reaches 32 pixels past the box on each side and is opened to the whole target
    // afterwards, because later drawing shares it.
    img_set_clip_rect(x - 32, y - 32, w + 64, h + 64);
    draw_graphics(PortraitBox{x, y, w, h, s, false}, def);
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

void hud_draw_selected_unit_model(i32 x, i32 y, i32 def) {
    const ResourceDef* d = def_at(def);
    if (!d) return;
    // Overwrites the rotation shared with hud_draw_unit_portrait, whose next call counts on from
    // this value.
    portrait_rotation = MARKER_ROTATION;
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    // The anchor is a global of the sprite drawing: the definition's centre holds for this marker
    // alone, then the old values return.
    const i32 saved[2] = {img_sprite_anchor_offset[0], img_sprite_anchor_offset[1]};
    img_sprite_anchor_offset[0] = d->center_x;
    img_sprite_anchor_offset[1] = d->center_y;
    draw_graphics(PortraitBox{x, y, 0, 0, 1.0f, true}, def);
    img_sprite_anchor_offset[0] = saved[0];
    img_sprite_anchor_offset[1] = saved[1];
}

i32 hud_count_player_units() {
    // Cleared before the slot is checked, so that a player without one is left with zeros rather
    // than old counts.
    player_unit_count = player_combat_unit_count = 0;
    const i32 slot = net_player_slot_of(net_local_player_id);
    // A player without a slot owns no block.
    if (slot < 0 || slot >= NET_MAX_PLAYERS) return 0;
    const i32 first = OBJ_BLOCK_FIRST + OBJ_BLOCK_ROWS * slot;
    for (i32 r = first; r < first + OBJ_BLOCK_ROWS && r < OBJ_TABLE_ROWS; ++r) {
        const ObjectRecord& o = object_table[r];
        if (o.def == DEF_NONE || placement_table[r].graphic == GFX_FREE || o.id == 0) continue;
        ++player_unit_count;
        const i32 type = def_type_of_row(r);
        // Combat units are whatever is not one of these five types, so a new type counts as combat
        // until it is listed here.
        if (type != DEF_TYPE_BUILDING && type != DEF_TYPE_SUPPLY && type != DEF_TYPE_BARRIER &&
            type != DEF_TYPE_LANDBASE && type != DEF_TYPE_LANDBARRIER)
            ++player_combat_unit_count;
    }
    return player_unit_count;
}
