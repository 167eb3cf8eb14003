// Drawing and measuring texts with their control codes.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "media/blit_internal.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/font_internal.h"

i32 text_last_line_width = 0;
i32 text_break_height_total = 0;

namespace {

enum class DrawKind { normal, plain, blended };

// Null while the current slot holds no font (or a restored state names none).
const FontSlot* current_font() { return img_font_loaded(text_state.slot) ? &font_table[text_state.slot] : nullptr; }
i32 line_height(const FontSlot* f) { return f ? f->picture.image.y : 0; }
i32 baseline_of(const FontSlot* f) { return f ? font_baseline(*f) : 0; }

// True when the n bytes after p are all present: a text that ends inside a
// code's operands ends there, never past its terminator.
bool operands_present(const u8* p, i32 n) {
    for (i32 i = 1; i <= n; ++i)
        if (p[i] == 0) return false;
    return true;
}

// The code named by an escape's four digits, each '0' plus a 4-bit group:
// the groups are laid at their places and or-ed together as they stand, so a
// byte past '?' reaches into the groups above it, and one below '0' gives a
// negative code that no table holds.
i64 escaped_code(const u8* p) {
    i64 code = 0;
    for (i32 i = 1; i <= 4; ++i) code |= static_cast<i64>(p[i] - '0') * (i64{1} << (4 * (4 - i)));
    return code;
}

i32 clamp31(i64 v) { return v < 0 ? 0 : v > 31 ? 31 : static_cast<i32>(v); }

u16 scaled_pixel(u16 p, u16 t, const TextState& s, bool smooth) {
    const i32 pc[3] = {img_red(p), img_green(p), img_blue(p)};
    const i32 tc[3] = {img_red(t), img_green(t), img_blue(t)};
    // Wide: callers may hand any scale.
    const i64 sc[3] = {s.red, s.green, s.blue};
    i32 out[3];
    for (i32 i = 0; i < 3; ++i) {
        if (smooth)
            out[i] = clamp31(((pc[i] + 1) * sc[i] >> 8) + (tc[i] * (32 - (pc[i] + 1)) >> 5));
        else
            out[i] = clamp31(pc[i] * sc[i] >> 8);
    }
    return img_pixel(out[0], out[1], out[2]);
}

// Visits each non-transparent pixel of a glyph drawn with its cell's top-left
// at (x, top), inside the clip.
template <typename F>
void for_each_ink(const FontSlot& f, const Glyph& g, i64 x, i64 top, const BlitBounds& clip, F&& put) {
    const Image& pic = f.picture.image;
    if (!draw_target.text_pixels) return;
    const i32 rows = g.y + g.height <= pic.height ? g.height : pic.height - g.y;
    const i32 cols = g.x + g.width <= pic.width ? g.width : pic.width - g.x;
    BlitSpan s;
    if (!blit_cut(x, top, cols, rows, clip, &s)) return;
    for (i32 ty = s.y0; ty < s.y1; ++ty) {
        const u16* src = pic.pixels + static_cast<i64>(g.y + ty - top) * pic.width + g.x;
        u16* dst = draw_target.text_pixels + static_cast<i64>(ty) * draw_target.width;
        for (i32 tx = s.x0; tx < s.x1; ++tx)
            if (src[tx - x] != f.transparent) put(src[tx - x], dst[tx]);
    }
}

void draw_glyph(const FontSlot& f, const Glyph& g, i64 pen, i64 y, const BlitBounds& clip, DrawKind kind) {
    const TextState& s = text_state;
    const i64 top = y - font_baseline(f);
    if (kind == DrawKind::blended) {
        for_each_ink(f, g, pen, top, clip, [](u16 p, u16& t) {
            if (p == 0) return;
            t = img_pixel((img_red(p) + img_red(t)) >> 1, (img_green(p) + img_green(t)) >> 1,
                          (img_blue(p) + img_blue(t)) >> 1);
        });
        return;
    }
    const bool smooth = kind == DrawKind::normal && s.smoothing;
    if (kind == DrawKind::normal && s.shadow_on) {
        // A quarter as bright: each channel's top three bits moved down two places.
        for_each_ink(f, g, pen + s.shadow_dx, top + s.shadow_dy, clip,
                     [](u16, u16& t) { t = static_cast<u16>((t >> 2) & 0x1CE7); });
    }
    const bool neutral = s.red == 256 && s.green == 256 && s.blue == 256;
    for_each_ink(f, g, pen, top, clip, [&](u16 p, u16& t) {
        // Text over white paper is printed in black.
        t = neutral && t == 0x7FFF ? 0 : scaled_pixel(p, t, s, smooth);
    });
}

i32 advance(const Glyph& g, i32 tight) { return g.width + (tight ? 0 : 1); }

i32 held_to_i32(i64 v) { return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }

// Positions run in 64 bits: a text placed at the end of the i32 range (a
// page may put one anywhere) moves its pen and lines off the target rather
// than wrapping round onto it.
i32 draw_text(const char* text, i32 x, i32 y_start, const BlitBounds& clip, DrawKind kind) {
    if (!text) return 0;
    const u8* p = reinterpret_cast<const u8*>(text);
    i64 pen = x, y = y_start;
    auto draw_code = [&](i64 code) {
        const FontSlot* f = current_font();
        if (!f) return;
        if (const Glyph* g = font_glyph(*f, code)) {
            draw_glyph(*f, *g, pen, y, clip, kind);
            pen += advance(*g, text_state.tight);
        }
    };
    for (;;) {
        const u8 c = *p;
        if (c == TEXT_LINE_BREAK || c == TEXT_LINE_BREAK_2) {
            pen = x;
            y += line_height(current_font());
            ++p;
        } else if (c == TEXT_RETURN) {
            if (kind != DrawKind::normal) break;
            draw_code(' ');
            ++p;
        } else if (c < 32) {
            break;
        } else if (c < TEXT_ESCAPE) {
            draw_code(c);
            ++p;
        } else if (c == TEXT_ESCAPE) {
            if (!operands_present(p, 4)) break;
            draw_code(escaped_code(p));
            p += 5;
        } else if (kind != DrawKind::normal || c < TEXT_SHADOW) {
            if (!operands_present(p, 3)) break;
            const i32 old_baseline = baseline_of(current_font());
            img_select_font(c & 0x7F, p[1], p[2], p[3]);
            y += old_baseline - baseline_of(current_font());
            p += 4;
        } else if (c < TEXT_SMOOTHING) {
            if (!operands_present(p, 2)) break;
            img_set_text_shadow(c - TEXT_SHADOW, p[1], p[2]);
            p += 3;
        } else {
            text_state.smoothing = c - TEXT_SMOOTHING;
            ++p;
        }
    }
    return held_to_i32(pen - x);
}

// Widths add up in 64 bits and are held to the i32 range where they leave.
struct Measure {
    i64 widest;
    i64 last;
    i32 lines;
    i64 break_height;
};

// Measures at most limit bytes (all when limit is below 0). Font selections
// change the measuring font only, never the current one.
Measure measure(const char* text, i32 limit, const FontSlot* start, i32 tight) {
    Measure m{0, 0, 1, 0};
    if (!text) return m;
    const FontSlot* f = start;
    const u8* p = reinterpret_cast<const u8*>(text);
    const u8* end = limit >= 0 ? p + limit : nullptr;
    auto room = [&](i32 n) { return operands_present(p, n) && (!end || p + n < end); };
    auto add = [&](i64 code) {
        if (!f) return;
        if (const Glyph* g = font_glyph(*f, code)) m.last += advance(*g, tight);
        if (m.last > m.widest) m.widest = m.last;
    };
    while (!end || p < end) {
        const u8 c = *p;
        if (c == TEXT_LINE_BREAK || c == TEXT_LINE_BREAK_2) {
            ++m.lines;
            m.break_height += line_height(f);
            m.last = 0;
            ++p;
        } else if (c < 32) {
            break;  // the carriage return too
        } else if (c < TEXT_ESCAPE) {
            add(c);
            ++p;
        } else if (c == TEXT_ESCAPE) {
            if (!room(4)) break;
            add(escaped_code(p));
            p += 5;
        } else if (c < TEXT_SKIP_ONE) {
            if (!room(3)) break;
            const i32 slot = c & 0x7F;
            if (img_font_loaded(slot)) {
                f = &font_table[slot];
                tight = f->tight;
            }
            p += 4;
        } else if (c < TEXT_SHADOW) {
            if (!room(1)) break;
            p += 2;
        } else if (c < TEXT_SMOOTHING) {
            if (!room(2)) break;
            p += 3;
        } else {
            ++p;
        }
    }
    text_last_line_width = held_to_i32(m.last);
    text_break_height_total = held_to_i32(m.break_height);
    return m;
}

}  // namespace

i32 img_draw_text(const char* text, i32 x, i32 y) { return draw_text(text, x, y, blit_target_bounds(), DrawKind::normal); }
i32 img_draw_text_clipped(const char* text, i32 x, i32 y) {
    return draw_text(text, x, y, blit_clip_bounds(), DrawKind::normal);
}
i32 img_draw_text_plain(const char* text, i32 x, i32 y) { return draw_text(text, x, y, blit_clip_bounds(), DrawKind::plain); }
i32 img_draw_text_blended(const char* text, i32 x, i32 y) {
    return draw_text(text, x, y, blit_target_bounds(), DrawKind::blended);
}

i32 img_layout_text(const char* text, const ImageRecord* font, const Glyph* glyphs) {
    const FontSlot* start = nullptr;
    for (const FontSlot& f : font_table)
        if (font && glyphs && &f.picture == font && f.glyphs == glyphs) start = &f;
    return held_to_i32(measure(text, -1, start, text_state.tight).widest);
}

i32 img_text_width(const char* text) { return held_to_i32(measure(text, -1, current_font(), text_state.tight).widest); }

i32 img_text_baseline() { return baseline_of(current_font()); }

i32 img_text_height(const char* text) {
    const FontSlot* f = current_font();
    return held_to_i32(static_cast<i64>(measure(text, -1, f, text_state.tight).lines) * line_height(f));
}

void img_measure_text_box(const char* text, i32 cut, i32 x, i32 y, const char* label, i32 flag, TextBox* box) {
    if (!box) return;
    const FontSlot* f = current_font();
    const Measure m = measure(text, cut > 0 ? cut : -1, f, text_state.tight);
    box->width = held_to_i32(m.widest);
    box->height = held_to_i32(static_cast<i64>(m.lines) * line_height(f));
    box->x = x;
    box->y = held_to_i32(static_cast<i64>(y) - baseline_of(f));
    std::snprintf(box->label, sizeof box->label, "%s", label ? label : "");
    box->flag = flag;
}
