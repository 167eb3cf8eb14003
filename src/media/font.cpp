// The character-to-glyph table, the font slots and the cell scanner.
#include "media/font.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "media/font_internal.h"
#include "media/font_writer.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/timers.h"

i32 font_lookup_found = 0;

FontSlot font_table[FONT_SLOTS];
TextState text_state = {0, 256, 256, 256, 0, 0, 0, 0, 0};
i32 img_font_tight_spacing = 0;

namespace {

const char FONT_LOOKUP_PATH[] = "data\\fonts\\fontlook.bin";

u32 builtin_lookup[FONT_BUILTIN_LOOKUP_SIZE];
u32* loaded_lookup = nullptr;  // null: the built-in table is in use
i32 loaded_lookup_count = 0;
bool font_table_cleared = false;

void build_builtin_lookup() {
    if (builtin_lookup['A' - FONT_FIRST_CODE] == 0 && builtin_lookup['B' - FONT_FIRST_CODE] == 1) return;
    const u32 space = FONT_GLYPH_PUNCTUATION + static_cast<u32>(std::strchr(IMG_FONT_PUNCTUATION, ' ') - IMG_FONT_PUNCTUATION);
    for (u32& e : builtin_lookup) e = space;  // 127..135 among them
    for (i32 i = 0; i < 26; ++i) {
        builtin_lookup['A' + i - FONT_FIRST_CODE] = static_cast<u32>(i);
        builtin_lookup['a' + i - FONT_FIRST_CODE] = static_cast<u32>(FONT_GLYPH_SMALL_A + i);
    }
    for (i32 i = 0; i < 10; ++i) builtin_lookup['0' + i - FONT_FIRST_CODE] = static_cast<u32>(FONT_GLYPH_DIGITS + i);
    for (i32 i = 0; IMG_FONT_PUNCTUATION[i]; ++i)
        builtin_lookup[static_cast<u8>(IMG_FONT_PUNCTUATION[i]) - FONT_FIRST_CODE] = static_cast<u32>(FONT_GLYPH_PUNCTUATION + i);
    builtin_lookup['|' - FONT_FIRST_CODE] = builtin_lookup['=' - FONT_FIRST_CODE];
}

// Font blocks live in a fixed table until their slot is freed, so they must
// not go with a screen's blocks when the shell frees those by tag.
template <typename T> T* alloc_untagged(i64 bytes) {
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    return static_cast<T*>(plat_alloc(static_cast<i32>(bytes)));
}

// Walks the picture row by row for cells: a cell starts at a pixel that is
// not the frame colour, runs right to the next frame pixel and, for the first
// cell, down to the next frame pixel; every later cell takes the first one's
// height. Each cell found is painted over so the walk passes it. Works on a
// copy: the glyph pixels must survive.
void scan_cells(u16* pic, i32 w, i32 h, Glyph* glyphs, i32 glyph_count) {
    const u16 frame = pic[1];
    i32 found = 0;
    i32 cell_h = 0;
    auto at = [&](i32 col, i32 row) -> u16& { return pic[static_cast<i64>(row) * w + col]; };
    for (i32 j = 0; j < h && found < glyph_count; ++j) {
        for (i32 k = 1; k < w && found < glyph_count; ++k) {
            if (at(k, j) == frame) continue;
            i32 cw = 0;
            while (k + cw < w && at(k + cw, j) != frame) ++cw;
            if (found == 0) {
                while (j + cell_h < h && at(k, j + cell_h) != frame) ++cell_h;
                // The marker in the frame column left of the first cell gives
                // the baseline; it is frame-coloured afterwards so it is never
                // taken for a cell.
                i32 baseline = cell_h;
                for (i32 r = 0; r < cell_h; ++r) {
                    if (at(k - 1, j + r) != frame) {
                        baseline = r + 1;
                        at(k - 1, j + r) = frame;
                        break;
                    }
                }
                glyphs[0] = {static_cast<u16>(cell_h), static_cast<u16>(w), static_cast<u16>(baseline), 0};
            }
            glyphs[found + 1] = {static_cast<u16>(k), static_cast<u16>(j), static_cast<u16>(cw), static_cast<u16>(cell_h)};
            ++found;
            const i32 bottom = j + cell_h < h ? j + cell_h : h;
            for (i32 r = j; r < bottom; ++r)
                for (i32 c = k; c < k + cw; ++c) at(c, r) = frame;
            k += cw - 1;
        }
    }
}

}  // namespace

// --- The character-to-glyph table -------------------------------------------

i32 img_set_font_lookup(const u8* file, u32 size) {
    plat_free_ptr(loaded_lookup);
    i64 count = size / 4;
    if (count > FONT_LOOKUP_MAX) count = FONT_LOOKUP_MAX;
    loaded_lookup_count = static_cast<i32>(count);
    loaded_lookup = alloc_untagged<u32>(count > 0 ? count * 4 : 4);
    for (i64 i = 0; i < count; ++i)
        loaded_lookup[i] = static_cast<u32>(file[i * 4]) | static_cast<u32>(file[i * 4 + 1]) << 8 |
                           static_cast<u32>(file[i * 4 + 2]) << 16 | static_cast<u32>(file[i * 4 + 3]) << 24;
    return loaded_lookup_count;
}

void img_free_font_lookup() {
    plat_free_ptr(loaded_lookup);
    loaded_lookup_count = 0;
}

void img_load_font_lookup() {
    img_free_font_lookup();
    const u32 size = plat_data_file_size(FONT_LOOKUP_PATH);
    if (size == 0) return;
    const u32 wanted = size < FONT_LOOKUP_MAX * 4u ? size : FONT_LOOKUP_MAX * 4u;
    u8* file = alloc_untagged<u8>(wanted);
    const u32 got = plat_read_data_file_head(FONT_LOOKUP_PATH, file, wanted);
    img_set_font_lookup(file, got);
    plat_free_ptr(file);
}

const u32* img_builtin_font_lookup() {
    build_builtin_lookup();
    return builtin_lookup;
}

const u32* img_font_lookup(i32* count) {
    if (loaded_lookup) {
        if (count) *count = loaded_lookup_count;
        return loaded_lookup;
    }
    if (count) *count = FONT_BUILTIN_LOOKUP_SIZE;
    return img_builtin_font_lookup();
}

// --- Glyph look-up ---------------------------------------------------------------

namespace {

// Glyph n of a font, when the font has a table entry for it.
const Glyph* glyph_number(const FontSlot& f, u32 n) {
    if (!f.glyphs || n >= static_cast<u32>(f.glyph_count)) return nullptr;
    return &f.glyphs[n + 1];
}

const Glyph* lookup_glyph(const FontSlot& f, i64 code) {
    i32 count = 0;
    const u32* table = img_font_lookup(&count);
    const i64 i = code - FONT_FIRST_CODE;
    if (i < 0 || i >= count) return nullptr;
    return glyph_number(f, table[i]);
}

}  // namespace

const Glyph* font_glyph(const FontSlot& f, i64 code) {
    // Codes and glyph numbers the table cannot serve fall back to the
    // question mark; a font without even that draws nothing.
    if (const Glyph* g = lookup_glyph(f, code)) return g;
    return lookup_glyph(f, FONT_QUESTION_MARK);
}

// --- Font slots ------------------------------------------------------------------

i32 img_install_font(i32 slot, u16* pixels, i32 width, i32 height) {
    if (slot < 0 || slot >= FONT_SLOTS) {
        plat_free_ptr(pixels);
        return 0;
    }
    img_free_font(slot);
    FontSlot& f = font_table[slot];
    f.tight = img_font_tight_spacing;
    // The frame colour is read at column 1, and the header keeps the width
    // in 16 bits.
    if (!pixels || width < 2 || height < 1 || width > 0xFFFF || height > 0xFFFF) {
        plat_free_ptr(pixels);
        return 0;
    }
    i32 count = 0;
    img_font_lookup(&count);
    // Glyph n lives in entry n + 1, behind the header.
    f.glyphs = alloc_untagged<Glyph>((static_cast<i64>(count) + 1) * static_cast<i64>(sizeof(Glyph)));
    f.glyph_count = count;
    const i64 bytes = static_cast<i64>(width) * height * 2;
    u16* scratch = alloc_untagged<u16>(bytes);
    std::memcpy(scratch, pixels, static_cast<size_t>(bytes));
    scan_cells(scratch, width, height, f.glyphs, count);
    plat_free_ptr(scratch);

    Image& image = f.picture.image;
    image.pixels = pixels;
    image.width = width;
    image.height = height;
    image.colour_key = pixels[0];
    image.x = 0;
    image.y = f.glyphs[0].x;
    image.texture_id = 0;
    f.transparent = pixels[1];  // nothing inside a cell has the frame colour
    const Glyph* space = lookup_glyph(f, ' ');
    if (space && space->width > 0) f.transparent = pixels[static_cast<i64>(space->y) * width + space->x];
    return 1;
}

i32 img_load_font(i32 slot, const char* path) {
    if (slot < 0 || slot >= FONT_SLOTS) return 0;
    img_free_font(slot);
    Image image{};
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    u16* pixels = nullptr;
    if (path) {
        pixels = img_load_image(path, &image);
    } else {
        const std::vector<u8> tga = img_builtin_font_tga();
        pixels = img_load_image_from_memory(tga.data(), static_cast<u32>(tga.size()), &image);
    }
    if (!pixels) return 0;
    if (!img_install_font(slot, pixels, image.width, image.height)) return 0;
    if (path) std::snprintf(font_table[slot].picture.path, IMAGE_PATH_SIZE, "%s", path);
    return 1;
}

void img_free_font(i32 slot) {
    if (slot < 0 || slot >= FONT_SLOTS) return;
    FontSlot& f = font_table[slot];
    plat_free_ptr(f.picture.image.pixels);
    plat_free_ptr(f.glyphs);
    const i32 tight = f.tight;
    f = FontSlot{};
    f.tight = tight;
}

void img_free_all_fonts() {
    if (!font_table_cleared) {
        std::memset(font_table, 0, sizeof font_table);
        font_table_cleared = true;
    }
    for (i32 s = 0; s < FONT_SLOTS; ++s) img_free_font(s);
}

i32 img_font_loaded(i32 slot) {
    if (slot < 0 || slot >= FONT_SLOTS) return 0;
    return font_table[slot].picture.image.pixels && font_table[slot].glyphs ? 1 : 0;
}

// --- Text state ------------------------------------------------------------------

void img_select_font(i32 slot, i32 r, i32 g, i32 b) {
    if (!img_font_loaded(slot)) return;
    text_state.slot = slot;
    text_state.red = r;
    text_state.green = g;
    text_state.blue = b;
    text_state.tight = font_table[slot].tight;
}

void img_get_font_state(i32* slot, i32* r, i32* g, i32* b, i32* line_height) {
    if (slot) *slot = text_state.slot;
    if (r) *r = text_state.red;
    if (g) *g = text_state.green;
    if (b) *b = text_state.blue;
    if (line_height) *line_height = img_font_loaded(text_state.slot) ? font_table[text_state.slot].picture.image.y : 0;
}

void img_set_text_smoothing(i32 on) { text_state.smoothing = cpu_rating < TEXT_SMOOTHING_MIN_RATING ? 0 : on; }

void img_set_text_shadow(i32 on, i32 dx, i32 dy) {
    text_state.shadow_on = on;
    text_state.shadow_dx = dx;
    text_state.shadow_dy = dy;
}

