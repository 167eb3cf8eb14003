// Sprite files as textures: every frame of a file packed into one atlas of
// 8 frames a row, kept at full size over as many 128 x 128 pages as it
// takes, or, short of texture memory, squeezed into one page.
#include <algorithm>
#include <cstring>
#include <vector>

#include "media/image.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "render3d/batch.h"
#include "render3d/device.h"
#include "render3d/textures.h"

namespace {

constexpr i32 PAGE = 128;
constexpr i32 CELLS_ACROSS = 8;
// Frames this wide or high are squeezed when texture memory is short.
constexpr i32 LARGE_FRAME = 64;
constexpr i32 MEDIUM_PAGE = 256;
constexpr i32 SMALL_PAGE = 128;
constexpr f32 SQUEEZED_ALPHA = 0.7f;
// The files come checked: every packed stream fills its frame inside the
// file, so the unpacker never needs the file's end.
constexpr u32 CHECKED_STREAM = 0x7FFFFFFF;

u32 read_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

i64 round_up_to_page(i64 n) { return (n + PAGE - 1) / PAGE * PAGE; }

// A file's frames as texture frames: each made of a colour frame and, for
// the alpha kinds, an alpha frame.
struct SpriteSource {
    const u8* file = nullptr;
    u32 header = 0;
    i32 kind = 0;
    bool alpha = false;  // one of the two alpha kinds: 4:4:4:4 pages
    i32 width = 0, height = 0;
    i32 count = 0;  // texture frames
    std::vector<u16> colour, mask, texels;  // work buffers of one frame
};

// Reads the file and checks what every builder relies on: a plain (not
// palettised) file whose frames all have the first one's size, and at least
// one texture frame.
bool open_source(const u8* file, i32 kind, SpriteSource* s) {
    if (!file) return false;
    s->file = file;
    s->header = read_u32(file);
    if (s->header & SPRITE_PALETTISED) return false;  // its frames carry no pixels to upload
    const i64 frames = s->header & SPRITE_FRAME_COUNT_MASK;
    s->kind = kind;
    s->alpha = kind == SPRITE_TEX_PAIRS || kind == SPRITE_TEX_SHARED_COLOUR;
    s->count = static_cast<i32>(kind == SPRITE_TEX_PAIRS ? frames / 2 : kind == SPRITE_TEX_SHARED_COLOUR ? frames - 1 : frames);
    if (s->count <= 0) return false;
    for (i64 n = 0; n < frames; ++n) {
        const u8* at = file + read_u32(file + 4 + 4 * n);
        const i32 w = static_cast<i32>(read_u32(at)), h = static_cast<i32>(read_u32(at + 4));
        if (n == 0) {
            s->width = w;
            s->height = h;
        }
        if (w < 1 || h < 1 || w > SPRITE_MAX_SIDE || h > SPRITE_MAX_SIDE || w != s->width || h != s->height)
            return false;
    }
    const size_t pixels = static_cast<size_t>(s->width) * s->height;
    s->colour.resize(pixels);
    s->texels.resize(pixels);
    if (s->alpha) s->mask.resize(pixels);
    return true;
}

void read_frame(const SpriteSource& s, i64 n, u16* out) {
    const u8* at = s.file + read_u32(s.file + 4 + 4 * n) + SPRITE_FRAME_HEADER_SIZE;
    const i32 pixels = s.width * s.height;
    if (s.header & SPRITE_PACKED)
        img_rle_unpack(at, CHECKED_STREAM, out, pixels);
    else
        std::memcpy(out, at, static_cast<size_t>(pixels) * sizeof(u16));
}

// 5-bit channel to 4 bits, the ends pushed outward so that the fewer steps
// still reach black and white.
i32 four_bits(i32 k) {
    if (k > 20) k += 4;
    if (k < 6) k -= 2;
    if (k < 0) k = 0;
    return k > 31 ? 15 : k / 2;
}

u16 alpha_texel(u16 a, u16 c) {
    if (a == 0) return 0;
    i32 s = (img_red(a) + img_green(a) + img_blue(a)) / 3;
    if (s > 20) s += 4;
    i32 alpha = std::min(s, 31) / 2;
    if (alpha == 0) alpha = 1;
    i32 colour = 1;
    if (c != 0) {
        colour = four_bits(img_red(c)) << 8 | four_bits(img_green(c)) << 4 | four_bits(img_blue(c));
        if (colour == 0) colour = 1;
    }
    return static_cast<u16>(alpha << 12 | colour);
}

// The texels of texture frame i into s.texels by the texel rules: plain
// frames are keyed by their first pixel (0 is the key on the page, so a
// black pixel becomes 1); alpha frames take their see-through from the
// brightness of the mask.
const u16* frame_texels(SpriteSource& s, i32 i) {
    const size_t pixels = s.texels.size();
    if (!s.alpha) {
        read_frame(s, i, s.colour.data());
        const u16 key = s.colour[0];
        for (size_t p = 0; p < pixels; ++p) {
            const u16 c = s.colour[p];
            const u16 opaque = static_cast<u16>(c & 0x7FFF);
            const u16 colour = opaque == 0 ? 1 : opaque;
            // A device without 1:5:5:5 pages takes 5:6:5, where black is the key.
            s.texels[p] = c == key ? 0 : texture_format == TEXTURE_FORMAT_1555 ? colour : rgb555_to_565_table[colour];
        }
        return s.texels.data();
    }
    if (s.kind == SPRITE_TEX_PAIRS) {
        read_frame(s, 2 * static_cast<i64>(i), s.colour.data());
        read_frame(s, 2 * static_cast<i64>(i) + 1, s.mask.data());
    } else {
        if (i == 0) read_frame(s, 0, s.colour.data());
        read_frame(s, static_cast<i64>(i) + 1, s.mask.data());
    }
    for (size_t p = 0; p < pixels; ++p) s.texels[p] = alpha_texel(s.mask[p], s.colour[p]);
    return s.texels.data();
}

i32 first_free_record() {
    for (i32 i = 0; i < MAX_TEXTURES; ++i)
        if (!texture_table[i].page && !texture_table[i].saved_pixels) return i;
    return -1;
}

// A record taken for a page of a sprite texture.
void fill_record(TextureRecord& r, const SpriteSource& s, i32 image_w, i32 image_h, i32 page_w, i32 page_h, f32 cell_w,
                 f32 cell_h) {
    r = TextureRecord{};
    r.source_pixels = reinterpret_cast<const u16*>(s.file);
    r.image_width = image_w;
    r.image_height = image_h;
    r.page_width = page_w;
    r.page_height = page_h;
    r.sprite_scale_x = cell_w;
    r.sprite_scale_y = cell_h;
    r.frame_width = s.width;
    r.frame_height = s.height;
    r.frame_count = s.count;
    r.alpha_format = s.alpha ? 1 : 0;
}

Gl3dPageFormat page_format(const SpriteSource& s) {
    if (s.alpha) return GL3D_PAGE_4444;
    return texture_format == TEXTURE_FORMAT_1555 ? GL3D_PAGE_1555 : GL3D_PAGE_565;
}

void give_back(const std::vector<i32>& taken) {
    for (const i32 i : taken) {
        if (texture_table[i].page) texture_page_ops.release(texture_table[i].page);
        texture_table[i] = TextureRecord{};
    }
}

// Full resolution: cells of a whole fraction of a page, so that no frame
// straddles a page edge, over as many pages as the atlas needs.
i32 build_tiled(SpriteSource& s) {
    const f32 cell_w = static_cast<f32>(PAGE) / static_cast<f32>(PAGE / s.width);
    const f32 cell_h = static_cast<f32>(PAGE) / static_cast<f32>(PAGE / s.height);
    const i64 rows = s.count / CELLS_ACROSS + 1;
    const i64 atlas_w = round_up_to_page(static_cast<i64>(CELLS_ACROSS * cell_w));
    const i64 atlas_h = round_up_to_page(static_cast<i64>(static_cast<f32>(rows) * cell_h));
    const i64 columns = atlas_w / PAGE, tile_rows = atlas_h / PAGE;
    if (columns * tile_rows > MAX_TEXTURE_TILES) return 0;
    std::vector<u16> atlas(static_cast<size_t>(atlas_w * atlas_h), 0);
    for (i32 i = 0; i < s.count; ++i) {
        const u16* texels = frame_texels(s, i);
        const i64 ox = static_cast<i64>(static_cast<f32>(i % CELLS_ACROSS) * cell_w);
        const i64 oy = static_cast<i64>(static_cast<f32>(i / CELLS_ACROSS) * cell_h);
        for (i32 y = 0; y < s.height; ++y)
            std::copy_n(texels + static_cast<size_t>(y) * s.width, s.width, &atlas[static_cast<size_t>((oy + y) * atlas_w + ox)]);
    }
    // All pages or none: a table that fills up midway gives back what it took.
    std::vector<i32> taken;
    std::vector<u16> tile(PAGE * PAGE);
    const i32 tiles = static_cast<i32>(columns * tile_rows);
    for (i32 t = 0; t < tiles; ++t) {
        const i32 index = first_free_record();
        if (index < 0) {
            plat_show_message("No more Texture pages available.");
            give_back(taken);
            return 0;
        }
        TextureRecord& r = texture_table[index];
        fill_record(r, s, PAGE, PAGE, PAGE, PAGE, cell_w, cell_h);
        r.tiles[0] = index;
        const i64 left = t % columns * PAGE, top = t / columns * PAGE;
        for (i32 y = 0; y < PAGE; ++y)
            std::copy_n(&atlas[static_cast<size_t>((top + y) * atlas_w + left)], PAGE, &tile[static_cast<size_t>(y) * PAGE]);
        r.page = texture_page_ops.create(page_format(s), PAGE, PAGE, tile.data());
        if (!r.page) {
            plat_show_message("could not create object texture..");
            r = TextureRecord{};
            give_back(taken);
            return 0;
        }
        taken.push_back(index);
        TextureRecord& first = texture_table[taken[0]];
        first.tiles[t] = index;
    }
    TextureRecord& first = texture_table[taken[0]];
    first.tile_columns = static_cast<i32>(columns);
    first.tile_rows = static_cast<i32>(tile_rows);
    return taken[0] + 1;
}

// One page of at most `limit` square: every frame shrunk into its cell.
i32 build_single(SpriteSource& s, i32 limit) {
    const i64 rows = s.count / CELLS_ACROSS + 1;
    const i32 page_w = static_cast<i32>(std::min<i64>(round_up_to_page(CELLS_ACROSS * static_cast<i64>(s.width)), limit));
    const i32 page_h = static_cast<i32>(std::min<i64>(round_up_to_page(s.height * rows), limit));
    const i32 cell_w = page_w / CELLS_ACROSS;
    const i64 cell_h = page_h / rows;
    if (cell_h < 1) return 0;  // more rows of frames than the page has texels
    const i64 step_x = static_cast<i64>(s.width) * 100 / cell_w, step_y = static_cast<i64>(s.height) * 100 / cell_h;
    const i32 index = first_free_record();
    if (index < 0) {
        plat_show_message("No more Texture pages available.");
        return 0;
    }
    std::vector<u16> page(static_cast<size_t>(page_w) * page_h, 0);
    for (i32 i = 0; i < s.count; ++i) {
        const u16* texels = frame_texels(s, i);
        const i64 ox = static_cast<i64>(i % CELLS_ACROSS) * cell_w, oy = static_cast<i64>(i / CELLS_ACROSS) * cell_h;
        for (i64 j = 0; j < cell_h; ++j) {
            const u16* source_row = texels + j * step_y / 100 * s.width;
            u16* out = &page[static_cast<size_t>((oy + j) * page_w + ox)];
            for (i64 k = 0; k < cell_w; ++k) out[k] = source_row[k * step_x / 100];
        }
    }
    TextureRecord& r = texture_table[index];
    fill_record(r, s, CELLS_ACROSS * s.width, static_cast<i32>(s.height * rows), page_w, page_h, static_cast<f32>(cell_w),
                static_cast<f32>(cell_h));
    r.tiles[0] = index;
    r.page = texture_page_ops.create(page_format(s), page_w, page_h, page.data());
    if (!r.page) {
        plat_show_message("could not create object texture..");
        r = TextureRecord{};
        return 0;
    }
    return index + 1;
}

// The first page of a sprite texture, or null.
const TextureRecord* sprite_record(i32 texture_id) {
    if (texture_id < 1 || texture_id > MAX_TEXTURES) return nullptr;
    const TextureRecord& r = texture_table[texture_id - 1];
    return r.frame_count > 0 && r.frame_width > 0 && r.frame_height > 0 ? &r : nullptr;
}

f32 across(i64 texel, i32 page_size) {
    return page_size > 1 ? static_cast<f32>(texel) / static_cast<f32>(page_size - 1) : 0.0f;
}

}  // namespace

i32 tex_build_sprite_textures(const u8* sprite_file, i32 kind) {
    SpriteSource s;
    if (!open_source(sprite_file, kind, &s)) return 0;
    const bool large = s.width >= LARGE_FRAME || s.height >= LARGE_FRAME;
    if (large && texture_memory_class == 2) return build_single(s, SMALL_PAGE);
    // Frames wider or higher than a page cannot be cut into whole cells of
    // one: those are squeezed as with middling memory.
    if ((large && texture_memory_class == 0) || s.width > PAGE || s.height > PAGE) return build_single(s, MEDIUM_PAGE);
    return build_tiled(s);
}

i32 tex_sprite_frame_count(i32 texture_id) {
    const TextureRecord* r = sprite_record(texture_id);
    return r ? r->frame_count : 0;
}

i32 tex_sprite_frame_width(i32 texture_id) {
    const TextureRecord* r = sprite_record(texture_id);
    return r ? r->frame_width : 0;
}

i32 tex_sprite_frame_height(i32 texture_id) {
    const TextureRecord* r = sprite_record(texture_id);
    return r ? r->frame_height : 0;
}

void tex_emit_sprite_frame(i32 texture_id, i32 x, i32 y, i32 w, i32 h, i32 frame) {
    const TextureRecord* r = sprite_record(texture_id);
    if (!r) return;
    // Frame numbers come from animation state: held to the frames there are.
    const i32 n = std::clamp(frame, 0, r->frame_count - 1);
    const i64 cx = static_cast<i64>(static_cast<f32>(n % CELLS_ACROSS) * r->sprite_scale_x);
    const i64 cy = static_cast<i64>(static_cast<f32>(n / CELLS_ACROSS) * r->sprite_scale_y);
    if (r->tile_columns > 0 && r->tile_rows > 0) {
        const i64 column = cx / PAGE, row = cy / PAGE, t = row * r->tile_columns + column;
        if (column >= r->tile_columns || row >= r->tile_rows || t >= MAX_TEXTURE_TILES) return;
        const i32 index = r->tiles[t];
        if (index < 0 || index >= MAX_TEXTURES) return;
        const TextureRecord& page = texture_table[index];
        const i64 ox = cx % PAGE, oy = cy % PAGE;
        r3d_append_quad(index, BATCH_MODE_NORMAL | BATCH_POINT_FILTER, r3d_sprite_colour(1.0f), x, y, w, h,
                        across(ox, page.page_width), across(oy, page.page_height),
                        across(ox + r->frame_width - 1, page.page_width), across(oy + r->frame_height - 1, page.page_height));
        return;
    }
    const i64 right = static_cast<i64>(static_cast<f32>(cx) + r->sprite_scale_x - 1.0f);
    const i64 bottom = static_cast<i64>(static_cast<f32>(cy) + r->sprite_scale_y - 1.0f);
    r3d_append_quad(texture_id - 1, BATCH_MODE_NORMAL, r3d_sprite_colour(SQUEEZED_ALPHA), x, y, w, h,
                    across(cx, r->page_width), across(cy, r->page_height), across(right, r->page_width),
                    across(bottom, r->page_height));
}
