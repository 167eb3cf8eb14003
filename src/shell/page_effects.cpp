// The moving page effects: moved and resized elements, frame animations, the
// laser text and colour fades. Their files are read whole by the page
// language; every offset and size in them is checked once, when they are
// read, before any frame is used.
#include "shell/page_effects.h"

#include <cstring>
#include <vector>

#include "host/clock.h"
#include "media/blit.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "shell/page_records.h"

namespace {

constexpr u32 FRAME_COUNT_MASK = 0x3FFFFFFF;
constexpr u32 PACKED = 0x80000000;
constexpr u32 FRAME_HEADER_SIZE = 8;
// A checked file's packed streams fill their frames inside the file, and the
// unpacker stops at a full frame, so it never needs the file's end.
constexpr u32 CHECKED_STREAM = 0x7FFFFFFF;

u32 read_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

i32 held(i64 v) { return static_cast<i32>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// --- Frame files ---------------------------------------------------------------

// The frame table of a file: `count` offsets after the header word, each
// taken with `offset_mask` (a fade file's offsets ignore bit 0).
struct FrameTable {
    const u8* bytes;
    u32 count;
    bool packed;
    u32 offset_mask;
};

struct Frame {
    i32 width, height;
    const u8* data;  // just after the width and height
};

Frame frame_at(const FrameTable& t, u32 index) {
    const u8* at = t.bytes + (read_u32(t.bytes + 4 + 4 * index) & t.offset_mask);
    return Frame{static_cast<i32>(read_u32(at)), static_cast<i32>(read_u32(at + 4)), at + FRAME_HEADER_SIZE};
}

i32 pixel_count(const Frame& f) { return f.width * f.height; }

bool frames_ok(const FrameTable& t, u32 size) {
    if (t.count == 0 || 4 + 4 * static_cast<u64>(t.count) > size) return false;
    for (u32 i = 0; i < t.count; ++i) {
        const u32 offset = read_u32(t.bytes + 4 + 4 * i) & t.offset_mask;
        if (static_cast<u64>(offset) + FRAME_HEADER_SIZE > size) return false;
        const u32 w = read_u32(t.bytes + offset), h = read_u32(t.bytes + offset + 4);
        if (w < 1 || h < 1 || w > PAGE_EFFECT_MAX_SIDE || h > PAGE_EFFECT_MAX_SIDE) return false;
        const u32 rest = size - offset - FRAME_HEADER_SIZE;
        const i32 pixels = static_cast<i32>(w * h);
        if (t.packed ? img_rle_unpack(t.bytes + offset + FRAME_HEADER_SIZE, rest, nullptr, pixels) != pixels
                     : 2 * static_cast<u64>(pixels) > rest)
            return false;
    }
    return true;
}

bool same_size(const Frame& a, const Frame& b) { return a.width == b.width && a.height == b.height; }

FrameTable animation_table(const u8* file, i32 type) {
    const u32 header = read_u32(file);
    FrameTable t{file, header & FRAME_COUNT_MASK, (header & PACKED) != 0, ~0u};
    // A translucent animation shows pictures with their masks: a last picture
    // without a mask is not shown.
    if (type == PAGE_TRANSLUCENT_ANIM) t.count &= ~1u;
    return t;
}

// A fade's count is signed: 0 or below stops it.
i32 fade_count(const u8* file) { return static_cast<i32>(read_u32(file)); }
FrameTable fade_table(const u8* file) {
    const i32 count = fade_count(file);
    return FrameTable{file, count > 0 ? static_cast<u32>(count) : 0u, false, ~1u};
}

// The text file counts picture and mask pairs in bits 1..29.
FrameTable laser_table(const u8* file, i32 which) {
    const u32 header = read_u32(file);
    const u32 count = which == 1 ? (header & FRAME_COUNT_MASK) >> 1 << 1 : header & FRAME_COUNT_MASK;
    return FrameTable{file, count, (header & PACKED) != 0, ~0u};
}

// Frame `index` of a checked table as plain pixels into out, which holds its
// pixel count.
void copy_frame(const FrameTable& t, u32 index, u16* out) {
    const Frame f = frame_at(t, index);
    if (t.packed)
        img_rle_unpack(f.data, CHECKED_STREAM, out, pixel_count(f));
    else
        std::memcpy(out, f.data, 2 * static_cast<size_t>(pixel_count(f)));
}

// The picture becomes frame `index` in a block of its own (the previous
// block is let go when the size changes), keyed by its first pixel.
void show_frame(const FrameTable& t, u32 index, Image* picture) {
    const Frame f = frame_at(t, index);
    if (!picture->pixels || picture->width != f.width || picture->height != f.height) {
        plat_free_ptr(picture->pixels);
        picture->pixels = static_cast<u16*>(plat_alloc(2 * pixel_count(f)));
    }
    copy_frame(t, index, picture->pixels);
    picture->width = f.width;
    picture->height = f.height;
    picture->colour_key = picture->pixels[0];
}

// --- The laser -----------------------------------------------------------------

constexpr i32 LASER_STEP_MS = 10;
// The text frames were drawn for an element of this size.
constexpr f32 LASER_TEXT_WIDTH = 136.0f;
constexpr f32 LASER_TEXT_HEIGHT = 140.0f;
// The beam's frames come after the text by this many steps.
constexpr i32 LASER_TAIL_STEPS = 30;

struct LaserFile {
    u8* bytes = nullptr;
    FrameTable table{};
};

struct Laser {
    i32 loaded = 0;
    LaserFile text, beam;
    // What the last step chose, for the draw that follows it.
    PageElement* element = nullptr;
    i32 text_pair = 0;
    f32 scale_x = 0.0f, scale_y = 0.0f;
};
Laser laser;

void free_laser_file(LaserFile* f) {
    plat_free_ptr(f->bytes);
    f->table = FrameTable{};
}

void load_laser_file(const char* path, i32 which, LaserFile* out) {
    u32 size = 0;
    u8* bytes = reinterpret_cast<u8*>(page_read_whole_file(path, &size));
    if (!bytes || !page_laser_data_ok(which, bytes, size)) {
        plat_free_ptr(bytes);
        return;
    }
    out->bytes = bytes;
    out->table = laser_table(bytes, which);
}

void whole_screen_clip() { img_set_clip_rect(0, 0, draw_target.width, draw_target.height); }

// A frame of a laser file as an image of its own for one draw.
struct DrawnFrame {
    std::vector<u16> pixels;
    Image image{};
    DrawnFrame(const FrameTable& t, u32 index) {
        const Frame f = frame_at(t, index);
        pixels.resize(static_cast<size_t>(pixel_count(f)));
        copy_frame(t, index, pixels.data());
        image.pixels = pixels.data();
        image.width = f.width;
        image.height = f.height;
        image.colour_key = pixels[0];
    }
};

// --- Colour fades --------------------------------------------------------------

constexpr i32 FADE_STEPS = 32;
constexpr f32 FADE_FULL_RATING = 266.0f;

const u16* fade_frame(const u8* file, u32 index) {
    // Offsets are even once bit 0 is dropped, and the file is a tracked block,
    // so the pixels are aligned.
    return reinterpret_cast<const u16*>(frame_at(fade_table(file), index).data);
}

i32 channel_toward(i32 from, i32 to, i32 step) {
    const i32 up = from + step < to ? from + step : to;
    const i32 down = from - step > to ? from - step : to;
    return from < to ? up : down;
}

// The same arithmetic for every pixel and no branch in it, so that the
// compiler can take many pixels at a time: a fade touches each one every
// drawn frame. Without a source the fade starts from black.
template <bool HasSource>
i32 fade_toward(const u16* target, const u16* source, i32 step, u16* out, i32 count) {
    i32 changed = 0;
    for (i32 i = 0; i < count; ++i) {
        const i32 s = HasSource ? source[i] & 0x7FFF : 0, t = target[i];
        const i32 r = channel_toward(s >> 10 & 31, t >> 10 & 31, step);
        const i32 g = channel_toward(s >> 5 & 31, t >> 5 & 31, step);
        const i32 b = channel_toward(s & 31, t & 31, step);
        const i32 p = r << 10 | g << 5 | b;
        out[i] = static_cast<u16>(p);
        changed += p != s;
    }
    return changed;
}

}  // namespace

// --- Moved and resized elements ----------------------------------------------------

void page_step_manipulated_image(PageElement* e) {
    if (!e || !(e->flags & PAGE_FLAG_MANIPULATING)) return;
    const i32 old_x = e->x, old_y = e->y;
    if (--e->manipulation_steps <= 0) {
        e->manipulation_steps = 0;
        e->x = e->target_x;
        e->y = e->target_y;
        // A negative target size keeps the size.
        if (e->target_w >= 0) e->width = e->target_w;
        if (e->target_h >= 0) e->height = e->target_h;
        e->flags &= ~PAGE_FLAG_MANIPULATING;
    } else {
        e->current_x = held(static_cast<i64>(e->current_x) + e->params[0]);
        e->current_y = held(static_cast<i64>(e->current_y) + e->params[1]);
        e->x = e->current_x / 1000;
        e->y = e->current_y / 1000;
        if (e->params[2]) {
            e->current_w = held(static_cast<i64>(e->current_w) + e->params[2]);
            e->width = e->current_w / 1000 < 1 ? 1 : e->current_w / 1000;
        }
        if (e->params[3]) {
            e->current_h = held(static_cast<i64>(e->current_h) + e->params[3]);
            e->height = e->current_h / 1000 < 1 ? 1 : e->current_h / 1000;
        }
    }
    if (e->type != PAGE_TEXT) return;
    // The links go where the words went: by the whole pixels the element
    // moved, so that no fraction of a step is lost between them.
    const i64 dx = static_cast<i64>(e->x) - old_x, dy = static_cast<i64>(e->y) - old_y;
    for (i32 i = e->first_link < 0 ? 0 : e->first_link; i < e->link_count && i < page_link_count; ++i) {
        page_link_table[i].rect.x = held(page_link_table[i].rect.x + dx);
        page_link_table[i].rect.y = held(page_link_table[i].rect.y + dy);
    }
}

// --- Animations --------------------------------------------------------------------

i32 page_effect_data_ok(i32 type, const u8* data, u32 size) {
    if (!data || size < 4) return 0;
    if (type == PAGE_COLOUR_FADE) {
        if (fade_count(data) <= 0) return 1;
        // Key frames fade pixel by pixel into each other.
        const FrameTable t = fade_table(data);
        if (!frames_ok(t, size)) return 0;
        for (u32 i = 1; i < t.count; ++i)
            if (!same_size(frame_at(t, 0), frame_at(t, i))) return 0;
        return 1;
    }
    if (type < PAGE_ANIM || type > PAGE_TRANSLUCENT_ANIM_2) return 0;
    return frames_ok(animation_table(data, type), size);
}

void page_step_animation(PageElement* e) {
    if (!e || e->type < PAGE_ANIM || e->type > PAGE_TRANSLUCENT_ANIM_2 || !e->data) return;
    const FrameTable t = animation_table(static_cast<const u8*>(e->data), e->type);
    const bool pairs = e->type == PAGE_TRANSLUCENT_ANIM;
    const i32 stride = pairs ? 2 : 1;
    const i32 last = static_cast<i32>(t.count) - stride;
    if (last < 0) return;
    const u32 now = host_tick_ms();
    if ((e->flags & PAGE_FLAG_ANIM_RUNNING) && static_cast<i32>(now - static_cast<u32>(e->start_time)) >= e->frame_delay) {
        e->start_time = static_cast<i32>(now);
        if (e->anim_frame < last) {
            if (!(e->flags & PAGE_FLAG_ANIM_PAUSED)) e->anim_frame += stride;
        } else if (e->flags & PAGE_FLAG_ANIM_LOOPS) {
            e->anim_frame = 0;
        } else {
            e->flags &= ~PAGE_FLAG_ANIM_RUNNING;
            e->hidden = 0;
        }
    }
    if (e->anim_frame < 0 || e->anim_frame > last) e->anim_frame = 0;
    show_frame(t, static_cast<u32>(e->anim_frame), &e->main_image.image);
    if (pairs) show_frame(t, static_cast<u32>(e->anim_frame) + 1, &e->second_image.image);
}

// --- Laser text ----------------------------------------------------------------------

i32 page_laser_data_ok(i32 which, const u8* data, u32 size) {
    if (!data || size < 4 || (which != 1 && which != 2)) return 0;
    const FrameTable t = laser_table(data, which);
    if (!frames_ok(t, size)) return 0;
    // Each text picture is drawn through its mask, which must cover it.
    for (u32 i = 0; which == 1 && i < t.count; i += 2) {
        if (!same_size(frame_at(t, i), frame_at(t, i + 1))) return 0;
    }
    return 1;
}

void page_load_laser_data(const char* file1, const char* file2) {
    if (laser.loaded) return;
    if (!file1 || !plat_data_file_exists(file1)) plat_fatal("Laser Filename is Bad");
    if (!file2 || !plat_data_file_exists(file2)) plat_fatal("Laser Filename2 is Bad");
    laser.loaded = 1;
    load_laser_file(file1, 1, &laser.text);
    load_laser_file(file2, 2, &laser.beam);
}

void page_free_laser_data() {
    free_laser_file(&laser.text);
    free_laser_file(&laser.beam);
    laser = Laser{};
}

i32 page_step_laser_text(PageElement* e) {
    if (!e || e->laser_state == 0) return 0;
    // Damaged laser files show nothing: the effect is over at once.
    if (!laser.text.bytes || !laser.beam.bytes) {
        e->laser_state = 0;
        return 0;
    }
    const i32 pairs = static_cast<i32>(laser.text.table.count / 2);
    const i32 state = e->laser_state;
    if (static_cast<i64>(state) - 1 >= static_cast<i64>(pairs) + LASER_TAIL_STEPS) {
        e->laser_state = 0;
        whole_screen_clip();
        return 0;
    }
    laser.element = e;
    laser.text_pair = state < 0 ? 0 : state < pairs ? state : pairs - 1;
    const i32 w = e->width ? e->width : e->main_image.image.width;
    const i32 h = e->height ? e->height : e->main_image.image.height;
    laser.scale_x = static_cast<f32>(w) / LASER_TEXT_WIDTH;
    laser.scale_y = static_cast<f32>(h) / LASER_TEXT_HEIGHT;
    const u32 now = host_tick_ms();
    const bool due = static_cast<i32>(now - static_cast<u32>(e->laser_time)) >= LASER_STEP_MS;
    if (due && state > 9) {
        const i64 revealed = static_cast<i64>(e->laser_height) + h / 5;
        e->laser_height = held(revealed > h ? h : revealed);
    }
    img_set_clip_rect(0, 0, draw_target.width, held(static_cast<i64>(e->y) + e->laser_height));
    if (due) {
        e->laser_time = static_cast<i32>(now);
        e->laser_state = state + 1 == 0 ? 1 : state + 1;
    }
    return 1;
}

void page_draw_laser_text() {
    PageElement* e = laser.element;
    if (!e || !laser.text.bytes || !laser.beam.bytes) return;
    const i32 state = e->laser_state;
    const i32 pairs = static_cast<i32>(laser.text.table.count / 2);
    const i32 beams = static_cast<i32>(laser.beam.table.count);
    // The beam's frames run with the state while it comes in; the table's
    // end holds the last one.
    i32 beam = state < -15 ? 1 : state < 0 ? state + 16 : beams - 1;
    if (beam > beams - 1) beam = beams - 1;
    DrawnFrame text(laser.text.table, 2 * static_cast<u32>(laser.text_pair));
    DrawnFrame mask(laser.text.table, 2 * static_cast<u32>(laser.text_pair) + 1);
    DrawnFrame light(laser.beam.table, static_cast<u32>(beam));
    const i32 w = static_cast<i32>(static_cast<f32>(text.image.width) * laser.scale_x);
    const i32 h = static_cast<i32>(static_cast<f32>(text.image.height) * laser.scale_y);
    // The beam comes in from the lower left and leaves to the lower right.
    i64 dx = w, dy = h;
    if (state < 0) {
        dx += 12 * static_cast<i64>(state);
        dy -= 8 * static_cast<i64>(state);
    } else if (state > pairs) {
        dx += 12 * static_cast<i64>(state - pairs);
        dy += 8 * static_cast<i64>(state - pairs);
    }
    img_blit_keyed(&light.image, held(e->x + dx - 36), held(e->y + dy - 68));
    img_blit_scaled_translucent_clipped(&text.image, mask.pixels.data(), e->x, e->y, w, h);
    whole_screen_clip();
}

// --- Colour fades --------------------------------------------------------------------

void page_start_colour_fade(PageElement* e, i32 from_black) {
    if (!e || !e->data) return;
    ImageRecord& state = e->second_image;
    plat_free_ptr(state.image.pixels);
    state.image = Image{};
    // The checked file moves into the fade state, which the element frees.
    const u8* file = static_cast<const u8*>(e->data);
    state.image.pixels = static_cast<u16*>(e->data);
    e->data = nullptr;
    state.image.width = fade_count(file);
    state.image.x = from_black ? -1 : 0;
    if (state.image.width <= 0) return;
    const Frame f = frame_at(fade_table(file), 0);
    Image& picture = e->main_image.image;
    plat_free_ptr(picture.pixels);
    picture.pixels = static_cast<u16*>(plat_alloc(2 * pixel_count(f)));
    picture.width = f.width;
    picture.height = f.height;
}

i32 page_fade_pixels_toward(const u16* target, const u16* source, i32 step, u16* out, i32 count) {
    if (!target || !out) return 0;
    step = step < 0 ? 0 : step > 31 ? 31 : step;
    return source ? fade_toward<true>(target, source, step, out, count) : fade_toward<false>(target, source, step, out, count);
}

void page_copy_pixels(const u16* target, const u16* source, i32 flag, u16* out, i32 count) {
    if (!target || !out || count <= 0) return;
    if (!flag) {
        std::memcpy(out, target, 2 * static_cast<size_t>(count));
        return;
    }
    for (i32 i = 0; i < count; ++i)
        if (!source || source[i] != target[i]) out[i] = target[i];
}

void page_step_colour_fade(ImageRecord* fade_state, ImageRecord* picture) {
    if (!fade_state || !picture) return;
    Image& s = fade_state->image;
    const u8* file = reinterpret_cast<const u8*>(s.pixels);
    const i32 count = s.width;
    Image& p = picture->image;
    if (!file || count <= 0 || !p.pixels) return;
    const Frame f = frame_at(fade_table(file), 0);
    if (p.width != f.width || p.height != f.height) return;
    if (s.x < -1 || s.x >= count) s.x = 0;
    if (s.y < 0 || s.y >= FADE_STEPS) s.y = 0;
    const u16* source = s.x < 0 ? nullptr : fade_frame(file, static_cast<u32>(s.x));
    const u16* target = fade_frame(file, static_cast<u32>((s.x + 1) % count));
    if (cpu_rating >= FADE_FULL_RATING) {
        page_fade_pixels_toward(target, source, s.y, p.pixels, pixel_count(f));
        ++s.y;
    } else if (s.y == 0) {
        // A slow machine cuts to the next key frame once and stays there.
        page_copy_pixels(target, source, 0, p.pixels, pixel_count(f));
        s.y = 1;
    }
    if (s.y >= FADE_STEPS) {
        s.y = 0;
        s.x = (s.x + 1) % count;
    }
}
