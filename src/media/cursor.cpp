// The software cursor: kinds, frames with their masks, the animation, and
// saving and restoring the frame pixels under it.
#include "media/cursor.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "media/draw_target.h"
#include "media/blit.h"
#include "media/shade.h"
#include "media/texture_hooks.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"

// Each kind keeps its files in pairs: an even slot in frames holds a picture and the odd slot
// after it holds that picture's mask. frame_count counts both, and current_frame stays even.
CursorKind cursor_table[CURSOR_KINDS];
i32 software_cursor_on = 0;
// Set only while saved_background of the drawn kind holds target pixels still to be put back;
// drawing, restoring, loading, or freeing that kind clears it.
i32 cursor_background_saved = 0;
// Kind and position of the last draw, kept because the mouse or the current kind may change before
// the restore.
i32 cursor_drawn_kind = 0;
i32 cursor_drawn_x = 0, cursor_drawn_y = 0;
u32 cursor_last_step_ms = 0;

namespace {

struct CursorFiles {
    const char* name;
    i32 frames;
};
// Indexed by cursor kind. The number counts files, masks included, so 6 gives three animation
// steps and 2 a still cursor.
constexpr CursorFiles cursor_files[CURSOR_KINDS] = {
    {"cursor", 2}, {"cursor", 2}, {"cursor", 2}, {"cursor", 2}, {"select", 6}, {"target", 6},
    {"hover", 2},  {"cursor", 2}, {"load", 6},   {"prot", 2},   {"cursor", 2}, {"cursor", 2},
};

void free_image(ImageRecord* record) {
    if (hardware_3d_on) texture_hooks.release(record->image.texture_id);
    plat_free_ptr(record->image.pixels);
    record->image = Image{};
}

bool has_pixels(const Image& image) { return image.pixels && image.width > 0 && image.height > 0; }

// A picture whose mask is missing (or of another size) is drawn keyed on its
// own key colour instead, so every picture drawn has its alpha.
void give_keyed_alpha(Image* picture) {
    const i64 n = static_cast<i64>(picture->width) * picture->height;
    u16* mask = static_cast<u16*>(plat_alloc(static_cast<i32>(n * 2)));
    // Key pixels get mask 0 and the rest 0x7FFF, all three 5-bit channels full.
    for (i64 i = 0; i < n; ++i) mask[i] = picture->pixels[i] == picture->colour_key ? 0 : 0x7FFF;
    Image m{mask, picture->width, picture->height, 0, 0, 0, 0};
    img_add_alpha_plane(picture, &m);
    plat_free_ptr(mask);
}

void load_kind(i32 kind, i32 frame_count, const char* name) {
    CursorKind& k = cursor_table[kind];
    plat_free_cursor_kind(kind);
    // Keeps every index below inside frames and has_alpha.
    if (frame_count > CURSOR_FRAME_SLOTS) frame_count = CURSOR_FRAME_SLOTS;
    if (frame_count < 0) frame_count = 0;
    bool has_alpha[CURSOR_FRAME_SLOTS] = {};
    for (i32 i = 0; i < frame_count; ++i) {
        ImageRecord& slot = k.frames[i];
        // File numbers start at 01, so slot 2 of "select" reads data\cursor\select03.tga and slot
        // 3 its mask, select04.tga.
        std::snprintf(slot.path, sizeof slot.path, "data\\cursor\\%s%02d.tga", name ? name : "", i + 1);
        if (!img_image_exists(slot.path) || !img_load_image(slot.path, &slot.image)) {
            // A failed slot is left empty and loading goes on; drawing later finds no pixels there
            // and shows nothing for that step.
            slot.image = Image{};
            continue;
        }
        // Only odd slots go on: the picture before them is already loaded because slots fill in
        // ascending order.
        if (!(i & 1)) continue;
        Image& picture = k.frames[i - 1].image;
        if (!has_pixels(picture) || picture.width != slot.image.width || picture.height != slot.image.height)
            continue;
        // With 3D on, picture and mask are combined into one texture; otherwise the mask becomes
        // the picture's alpha plane.
        if (hardware_3d_on) {
            picture.texture_id = texture_hooks.create_alpha(picture.pixels, slot.image.pixels, picture.width, picture.height, 0);
        } else {
            img_add_alpha_plane(&picture, &slot.image);
            has_alpha[i - 1] = true;
        }
    }
    i32 bw = 0, bh = 0;
    for (i32 i = 0; i < frame_count; i += 2) {
        Image& picture = k.frames[i].image;
        if (!has_pixels(picture)) continue;
        if (!hardware_3d_on && !has_alpha[i]) give_keyed_alpha(&picture);
        if (picture.width > bw) bw = picture.width;
        if (picture.height > bh) bh = picture.height;
    }
    // Later pictures may be larger than the first; the saved rectangle must
    // cover every one or the restore would leave parts of the cursor behind.
    if (!hardware_3d_on && bw > 0) {
        // Sized by the largest width and the largest height separately: pictures of 32x48 and
        // 40x32 need 40x48.
        Image& bg = k.saved_background.image;
        bg.pixels = static_cast<u16*>(plat_alloc(bw * bh * 2));
        bg.width = bw;
        bg.height = bh;
    }
    k.frame_count = frame_count;
    k.current_frame = 0;
    // The new buffer holds nothing from the target yet, so a restore before the next draw must do
    // nothing.
    cursor_background_saved = 0;
}

bool valid_kind(i32 kind) { return kind >= 0 && kind < CURSOR_KINDS; }

}  // namespace

void plat_enable_software_cursor(i32 on) { software_cursor_on = on; }

void plat_load_cursor_kind(i32 kind, i32 frame_count, const char* name) {
    if (!valid_kind(kind)) return;
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    load_kind(kind, frame_count, name);
}

void plat_load_cursors() {
    // This forgets any images still in the table without releasing them, so a reload needs
    // plat_free_cursors first.
    std::memset(cursor_table, 0, sizeof cursor_table);
    cursor_background_saved = 0;
    for (i32 kind = 0; kind < CURSOR_KINDS; ++kind)
        plat_load_cursor_kind(kind, cursor_files[kind].frames, cursor_files[kind].name);
}

void plat_free_cursor_kind(i32 kind) {
    if (!valid_kind(kind)) return;
    CursorKind& k = cursor_table[kind];
    for (ImageRecord& frame : k.frames) free_image(&frame);
    free_image(&k.saved_background);
    k.frame_count = 0;
    k.current_frame = 0;
    // The pixels saved for the last draw went with this kind; freeing another kind leaves them
    // valid.
    if (kind == cursor_drawn_kind) cursor_background_saved = 0;
}

void plat_free_cursors() {
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    for (i32 kind = 0; kind < CURSOR_KINDS; ++kind) plat_free_cursor_kind(kind);
}

// Saves the target under the cursor, draws the current picture over it, then advances the
// animation for the next draw. plat_restore_under_cursor must run before other drawing changes
// that area, or it puts back stale pixels.
void plat_draw_cursor() {
    if (!software_cursor_on) return;
    // The clip rectangle stays at the whole target after this call.
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    cursor_background_saved = 0;
    const i32 kind = current_cursor_kind;
    if (!valid_kind(kind)) return;
    CursorKind& k = cursor_table[kind];
    // Read once, so that the capture, the picture and the later restore all use the same point.
    const i32 x = mouse_raw_x, y = mouse_raw_y;
    ImageRecord& bg = k.saved_background;
    if (!hardware_3d_on && bg.image.pixels) {
        const i32 w = bg.image.width, h = bg.image.height;
        // Buffer and picture are both centred on the mouse, so the larger buffer covers the
        // picture: at x = 100 a 40-wide buffer saves columns 80 to 119, and a 32-wide picture
        // fills 84 to 115.
        img_capture_rect(&bg, x - w / 2, y - h / 2, w, h);
        cursor_background_saved = 1;
    }
    cursor_drawn_kind = kind;
    cursor_drawn_x = x;
    cursor_drawn_y = y;
    if (k.current_frame < 0 || k.current_frame >= k.frame_count) k.current_frame = 0;
    if (k.frame_count > 0) {
        Image& picture = k.frames[k.current_frame].image;
        const i32 left = x - picture.width / 2, top = y - picture.height / 2;
        if (hardware_3d_on && picture.texture_id) {
            texture_hooks.emit_quad(picture.texture_id, left, top, picture.width, picture.height, 0, 0, picture.width,
                                 picture.height);
        } else if (!hardware_3d_on && has_pixels(picture)) {
            // With 3D on, a picture whose texture could not be made is not
            // drawn into the frame: it was given no alpha plane for the
            // alpha drawer to read, and nothing under it was saved, so it
            // would stay in the frame after the present.
            img_draw_alpha(&picture, left, top);
        }
    }
    const u32 now = host_tick_ms();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. A long gap still advances one step only.
    if (now - cursor_last_step_ms >= CURSOR_FRAME_MS) {
        // Steps over the mask slot: with six files the order is 0, 2, 4, 0.
        k.current_frame += 2;
        if (k.current_frame >= k.frame_count) k.current_frame = 0;
        cursor_last_step_ms = now;
    }
}

void plat_restore_under_cursor() {
    if (!cursor_background_saved) return;
    // Cleared before the other checks, so a second call without a new draw does nothing.
    cursor_background_saved = 0;
    if (hardware_3d_on || !software_cursor_on || !valid_kind(cursor_drawn_kind)) return;
    Image& bg = cursor_table[cursor_drawn_kind].saved_background.image;
    // Same centring as the capture, from the recorded position rather than the current mouse.
    if (bg.pixels) img_blit(&bg, cursor_drawn_x - bg.width / 2, cursor_drawn_y - bg.height / 2);
}

void plat_clear_cursor_kind_flag() { cursor_kind_flag = 0; }

// Reading leaves the flag set; only plat_clear_cursor_kind_flag resets it here.
i32 plat_cursor_kind_was_set() { return cursor_kind_flag; }
