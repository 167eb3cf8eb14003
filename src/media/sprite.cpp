// Sprite files: reading, checking, drawing, alpha conversion and camouflage.
#include "media/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "media/blit.h"
#include "media/blit_internal.h"
#include "media/shade.h"
#include "media/texture_hooks.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"

i32 img_sprite_anchor_offset[2] = {0, 0};
i32 img_sprite_keyed = 0;
i32 img_sprite_last_size[2] = {0, 0};
i32 img_sprite_translucent = 0;
i8 current_cammo_slot = -1;
ImageRecord cammo_image_table[CAMMO_SLOTS][2];

namespace {

constexpr i32 UNPACK_TIMER = 24;
constexpr i32 NAME_BUFFER = 270;

u32 read_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}
u16 read_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
void write_u32(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// One frame of a checked file.
struct Frame {
    i32 width;
    i32 height;
    const u8* data;  // just after the width and height
};

Frame frame_at(const u8* sprite, u32 index) {
    const u8* at = sprite + read_u32(sprite + 4 + 4 * index);
    Frame f;
    f.width = static_cast<i32>(read_u32(at));
    f.height = static_cast<i32>(read_u32(at + 4));
    f.data = at + SPRITE_FRAME_HEADER_SIZE;
    return f;
}

i64 pixel_count(const Frame& f) { return static_cast<i64>(f.width) * f.height; }

// Packed frames are unpacked here on every draw; one block grown as needed
// serves them all instead of a fresh allocation per draw.
std::vector<u16> unpack_scratch;

// A checked file's packed streams fill their pictures within the file, so the
// unpacker, which stops at a full picture, never needs the file's end.
constexpr u32 CHECKED_STREAM = 0x7FFFFFFF;

// The plain pixels of a frame of a checked file: in place, or unpacked into scratch.
const u16* plain_pixels(const u8* sprite, const Frame& f, std::vector<u16>* scratch) {
    if (!(read_u32(sprite) & SPRITE_PACKED)) return reinterpret_cast<const u16*>(f.data);
    const i64 n = pixel_count(f);
    scratch->resize(static_cast<size_t>(n));
    img_rle_unpack(f.data, CHECKED_STREAM, scratch->data(), static_cast<i32>(n));
    return scratch->data();
}

// Null when the size is past what one sprite may take.
u8* new_block(u64 size) {
    return size > SPRITE_MAX_BYTES ? nullptr : static_cast<u8*>(plat_alloc(static_cast<i32>(size)));
}

i32 scaled_size(f32 scale, i32 n) {
    const double v = static_cast<double>(scale) * n;
    if (!(v >= 1.0)) return 0;
    return v > 1 << 24 ? 1 << 24 : static_cast<i32>(v);
}

i32 scaled_offset(f32 scale, i32 offset) {
    const double v = static_cast<double>(scale) * offset;
    if (!(v > -(1 << 24))) return -(1 << 24);
    return v > 1 << 24 ? 1 << 24 : static_cast<i32>(v);
}

// Where a frame of drawn size w x h goes for the point (x, y).
void place(i32 x, i32 y, i32 w, i32 h, f32 scale, i32* left, i32* top) {
    if (img_sprite_anchor_offset[0] || img_sprite_anchor_offset[1]) {
        *left = x - scaled_offset(scale, img_sprite_anchor_offset[0]);
        *top = y - scaled_offset(scale, img_sprite_anchor_offset[1]);
    } else {
        *left = x - w / 2;
        *top = y - h / 2;
    }
}

// The texture path: the frames were made into a texture record at load.
i32 draw_texture_frame(i32 x, i32 y, i32 frame, f32 scale, i32 mode, i32 texture_id) {
    if (mode != 0) img_sprite_translucent = 1;
    const i32 count = texture_hooks.sprite_frame_count(texture_id);
    // The last frame ends the animation, as in software; a frame past it
    // shows the last one again.
    i32 last = 0;
    if (frame >= count - 1) {
        frame = count - 1;
        last = 1;
    }
    const i32 w = scaled_size(scale, texture_hooks.sprite_frame_width(texture_id));
    const i32 h = scaled_size(scale, texture_hooks.sprite_frame_height(texture_id));
    i32 left = 0, top = 0;
    place(x, y, w, h, scale, &left, &top);
    if (w >= 1 && h >= 1 && count > 0) {
        texture_hooks.emit_sprite_frame(texture_id, left, top, w, h, frame);
        texture_hooks.step_depth_bias();
    }
    return last;
}

// Palettised frame drawing: walks the visible part of the frame stretched
// over (x, y, w, h) inside the clip rectangle.
template <typename Op> void walk_palettised(Image* image, i32 x, i32 y, i32 w, i32 h, Op op) {
    if (!image) return;
    image->x = x;
    image->y = y;
    BlitSpan s;
    if (!blit_has_target() || !blit_usable(image) || w <= 0 || h <= 0 ||
        !blit_cut(x, y, w, h, blit_clip_bounds(), &s))
        return;
    const u8* frame = reinterpret_cast<const u8*>(image->pixels);
    const u32 palette_count = read_u16(frame);
    const u8* palette = frame + 2;
    const i64 pixels = static_cast<i64>(image->width) * image->height;
    const u8* indices = palette + 2 * palette_count;
    const u8* alphas = indices + pixels;
    const i64 step_x = (static_cast<i64>(image->width) << 8) / w;
    const i64 step_y = (static_cast<i64>(image->height) << 8) / h;
    const i64 start_x = static_cast<i64>(s.x0 - x) * step_x;
    i64 pos_y = static_cast<i64>(s.y0 - y) * step_y;
    for (i32 row = s.y0; row < s.y1; ++row, pos_y += step_y) {
        u16* t = blit_row(row);
        const i64 source_row = (pos_y >> 8) * image->width;
        i64 pos_x = start_x;
        for (i32 col = s.x0; col < s.x1; ++col, pos_x += step_x) {
            const i64 si = source_row + (pos_x >> 8);
            const u32 index = indices[si];
            if (index >= palette_count) continue;
            const i32 a = alphas[si] > 31 ? 31 : alphas[si];
            op(t + col, read_u16(palette + 2 * index), a);
        }
    }
}

// An alpha image of the picture's size from a picture and a mask of any size.
u16* alpha_frame(const Frame& picture, const u16* picture_pixels, const Frame& mask, const u16* mask_pixels) {
    Image pic{const_cast<u16*>(picture_pixels), picture.width, picture.height, 0, 0, 0, 0};
    if (mask.width == picture.width && mask.height == picture.height) {
        Image m{const_cast<u16*>(mask_pixels), mask.width, mask.height, 0, 0, 0, 0};
        return img_make_alpha_plane(&pic, &m);
    }
    std::vector<u16> fitted(static_cast<size_t>(pixel_count(picture)), 0);
    for (i32 r = 0; r < picture.height && r < mask.height; ++r)
        for (i32 c = 0; c < picture.width && c < mask.width; ++c)
            fitted[static_cast<size_t>(r) * picture.width + c] = mask_pixels[static_cast<i64>(r) * mask.width + c];
    Image m{fitted.data(), picture.width, picture.height, 0, 0, 0, 0};
    return img_make_alpha_plane(&pic, &m);
}

// Bytes an alpha frame keeps: the pixels and every alpha nibble (the odd
// last one too, which the alpha drawers read), rounded up to keep the next
// frame's pixels aligned.
u64 alpha_frame_bytes(i64 pixels) {
    const u64 n = SPRITE_FRAME_HEADER_SIZE + 2 * static_cast<u64>(pixels) + static_cast<u64>(pixels + 1) / 2;
    return (n + 3) & ~static_cast<u64>(3);
}

// The tint colour of a camouflage pair; false when there is none.
bool tint_colour(const ImageRecord* pair, u16* t) {
    if (!pair) return false;
    const Image& first = pair[0].image;
    if (!first.pixels || static_cast<i64>(first.width) * first.height < 2) return false;
    *t = first.pixels[1];
    return true;
}

// Offsets of the distinct frames, in file order.
std::vector<u32> distinct_offsets(const u8* file, u32 count) {
    std::vector<u32> offsets(count);
    for (u32 i = 0; i < count; ++i) offsets[i] = read_u32(file + 4 + 4 * i);
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    return offsets;
}

// Palettes are tinted in place, so a palettised file's frames may share an
// offset (one frame shown twice) but must not overlap each other or the
// offset table: tinting one would change another's sizes.
bool palettised_frames_apart(const u8* file, u32 count) {
    u64 end = 4 + 4 * static_cast<u64>(count);
    for (u32 offset : distinct_offsets(file, count)) {
        if (offset < end) return false;
        const u64 pixels = static_cast<u64>(read_u32(file + offset)) * read_u32(file + offset + 4);
        end = offset + SPRITE_FRAME_HEADER_SIZE + 2 + 2 * static_cast<u64>(read_u16(file + offset + 8)) + 2 * pixels;
    }
    return true;
}

void tint_palettes(u8* sprite, u16 t) {
    for (u32 offset : distinct_offsets(sprite, img_sprite_frame_count(sprite))) {
        u8* palette = sprite + offset + SPRITE_FRAME_HEADER_SIZE;
        const u32 n = read_u16(palette);
        for (u32 k = 0; k < n; ++k) {
            u8* p = palette + 2 + 2 * k;
            const u16 c = img_camouflage_tint(read_u16(p), t);
            p[0] = static_cast<u8>(c);
            p[1] = static_cast<u8>(c >> 8);
        }
    }
}

// Reads a whole file into a tracked block; null when it cannot be read.
u8* read_file(const char* path, u32* size) {
    *size = plat_data_file_size(path);
    u8* data = *size ? new_block(*size) : nullptr;
    if (data && plat_read_data_file(path, data) != *size) plat_free_ptr(data);
    return data;
}

// Reads a sprite file and checks it; null when missing, unreadable or damaged.
u8* read_sprite(const char* path, u32* size) {
    u8* data = read_file(path, size);
    if (data && !img_check_sprite(data, *size)) {
        std::fprintf(stderr, "Damaged sprite file %s\n", path);
        plat_free_ptr(data);
    }
    return data;
}

void give_image(Image* image, u8* sprite) {
    *image = Image{};
    image->pixels = reinterpret_cast<u16*>(sprite);
}

}  // namespace

u32 img_sprite_frame_count(const u8* sprite) { return sprite ? read_u32(sprite) & SPRITE_FRAME_COUNT_MASK : 0; }

i32 img_check_sprite(const u8* file, u32 size) {
    if (!file || size < 4) return 0;
    const u32 header = read_u32(file);
    const u64 count = header & SPRITE_FRAME_COUNT_MASK;
    if (count == 0 || 4 + 4 * count > size) return 0;
    for (u64 i = 0; i < count; ++i) {
        const u32 offset = read_u32(file + 4 + 4 * i);
        // Every frame of a sound file has an even size, so its 16-bit data
        // stays aligned in memory.
        if ((offset & 1) || static_cast<u64>(offset) + SPRITE_FRAME_HEADER_SIZE > size) return 0;
        const u32 w = read_u32(file + offset), h = read_u32(file + offset + 4);
        if (w < 1 || h < 1 || w > SPRITE_MAX_SIDE || h > SPRITE_MAX_SIDE) return 0;
        const u64 pixels = static_cast<u64>(w) * h;
        const u64 rest = size - offset - SPRITE_FRAME_HEADER_SIZE;
        if (header & SPRITE_PALETTISED) {
            if (rest < 2) return 0;
            const u64 n = read_u16(file + offset + SPRITE_FRAME_HEADER_SIZE);
            if (2 + 2 * n + 2 * pixels > rest) return 0;
        } else if (header & SPRITE_PACKED) {
            if (img_rle_unpack(file + offset + SPRITE_FRAME_HEADER_SIZE, static_cast<u32>(rest), nullptr,
                               static_cast<i32>(pixels)) != static_cast<i32>(pixels))
                return 0;
        } else if (2 * pixels > rest) {
            return 0;
        }
    }
    return (header & SPRITE_PALETTISED) ? palettised_frames_apart(file, static_cast<u32>(count)) : 1;
}

void img_load_sprite(const char* path, Image* image, i32 as_textures, i32 mode) {
    if (!image) return;
    *image = Image{};
    if (!path || plat_data_file_size(path) == 0) {
        char text[NAME_BUFFER + 32];
        std::snprintf(text, sizeof text, "Bad Anim Filename\n%s", path ? path : "");
        plat_fatal(text);
    }
    const bool textures = hardware_3d_on && as_textures;
    u16 tint = 0;
    const bool tinted = current_cammo_slot >= 0 && current_cammo_slot < CAMMO_SLOTS &&
                        tint_colour(cammo_image_table[current_cammo_slot], &tint);
    u32 size = 0;
    if (!textures) {
        char companion[NAME_BUFFER];
        plat_companion_name(path, ".S16", companion, sizeof companion);
        if (plat_data_file_size(companion)) {
            if (u8* s16 = read_sprite(companion, &size)) {
                if (tinted) img_tint_sprite(s16, &cammo_image_table[current_cammo_slot][0].image);
                give_image(image, s16);
                return;
            }
        }
    }
    u8* file = read_sprite(path, &size);
    if (!file) return;
    if (tinted) file = img_recolour_sprite(file, cammo_image_table[current_cammo_slot], 2);
    // A sprite no texture could be made of keeps its file and draws in software.
    if (const i32 id = textures ? texture_hooks.build_sprite(file, mode) : 0) {
        image->texture_id = id;
        const u32 count = texture_hooks.sprite_frame_count(id);
        plat_free_ptr(file);
        u8* stub = static_cast<u8*>(plat_alloc(4));
        write_u32(stub, count);
        image->pixels = reinterpret_cast<u16*>(stub);
        return;
    }
    // Palettised frames carry their own alpha; converting them would lose it.
    if (mode != 0 && !(read_u32(file) & SPRITE_PALETTISED)) {
        u8* converted = img_convert_sprite(file, mode);
        plat_free_ptr(file);
        file = converted;
    }
    give_image(image, file);
}

void img_load_sprite_plain(const char* path, Image* image) { img_load_sprite(path, image, 0, 0); }

i32 img_draw_sprite_frame(Image* image, i32 x, i32 y, i32 frame, f32 scale, i32 mode, i32 texture_id) {
    if (hardware_3d_on && texture_id != 0 && mode >= 0) return draw_texture_frame(x, y, frame, scale, mode, texture_id);
    // A sprite made into textures keeps only its frame count in memory.
    if (!image || !image->pixels || image->texture_id != 0) return 1;
    // A sprite file keeps its sizes in its frames; a picture with a size of
    // its own (a damaged definition can link one where a sprite belongs) has
    // no frame table to read.
    if (image->width != 0 || image->height != 0) return 1;
    const u8* sprite = reinterpret_cast<const u8*>(image->pixels);
    const u32 header = read_u32(sprite);
    const u32 count = header & SPRITE_FRAME_COUNT_MASK;
    if (count == 0) return 1;
    if (frame < 0) frame = 0;
    const u32 index = static_cast<u32>(frame) % count;
    const i32 last = index + 1 == count ? 1 : 0;
    const Frame f = frame_at(sprite, index);
    const i32 w = scaled_size(scale, f.width), h = scaled_size(scale, f.height);
    i32 left = 0, top = 0;
    place(x, y, w, h, scale, &left, &top);
    if (w > 0 && h > 0) {
        if (header & SPRITE_PALETTISED) {
            Image pal{reinterpret_cast<u16*>(const_cast<u8*>(f.data)), f.width, f.height, read_u16(f.data), 0, 0, 0};
            if (mode > 0)
                img_draw_alpha_sprite(&pal, left, top, w, h);
            else
                img_draw_alpha_sprite_keyed(&pal, left, top, w, h);
        } else {
            const u16* pixels = reinterpret_cast<const u16*>(f.data);
            if (header & SPRITE_PACKED) {
                plat_timer_start(UNPACK_TIMER, "Compressed Objects");
                pixels = plain_pixels(sprite, f, &unpack_scratch);
                plat_timer_stop(UNPACK_TIMER);
            }
            Image pic{const_cast<u16*>(pixels), f.width, f.height, pixels[0], 0, 0, 0};
            if (mode > 0)
                img_draw_alpha_scaled(&pic, left, top, w, h);
            else if (img_sprite_keyed)
                img_blit_scaled_keyed_clipped(&pic, left, top, w, h);
            else
                img_blit_scaled_clipped(&pic, left, top, w, h);
        }
    }
    img_sprite_last_size[0] = w;
    img_sprite_last_size[1] = h;
    return last;
}

i32 img_draw_sprite_frame_simple(Image* image, i32 x, i32 y, i32 frame, f32 scale, i32 mode) {
    return img_draw_sprite_frame(image, x, y, frame, scale, mode, 0);
}

u8* img_convert_sprite(const u8* sprite, i32 mode) {
    const u32 count = img_sprite_frame_count(sprite);
    u32 out_count = count;
    if (mode == SPRITE_TEX_PAIRS) out_count = count / 2;
    if (mode == SPRITE_TEX_SHARED_COLOUR) out_count = count > 0 ? count - 1 : 0;
    const auto pair = [mode](u32 i, u32* picture, u32* mask) {
        if (mode == SPRITE_TEX_PAIRS) {
            *picture = 2 * i;
            *mask = 2 * i + 1;
        } else if (mode == SPRITE_TEX_SHARED_COLOUR) {
            *picture = 0;
            *mask = i + 1;
        } else {
            *picture = *mask = i;
        }
    };
    u64 total = 4 + 4 * static_cast<u64>(out_count);
    for (u32 i = 0; i < out_count; ++i) {
        u32 p = 0, m = 0;
        pair(i, &p, &m);
        total += alpha_frame_bytes(pixel_count(frame_at(sprite, p)));
    }
    u8* out = new_block(total);
    if (!out) return nullptr;
    write_u32(out, out_count);
    u64 at = 4 + 4 * static_cast<u64>(out_count);
    std::vector<u16> picture_scratch, mask_scratch;
    for (u32 i = 0; i < out_count; ++i) {
        u32 p = 0, m = 0;
        pair(i, &p, &m);
        const Frame pf = frame_at(sprite, p), mf = frame_at(sprite, m);
        const u16* pp = plain_pixels(sprite, pf, &picture_scratch);
        const u16* mp = plain_pixels(sprite, mf, &mask_scratch);
        u16* alpha = alpha_frame(pf, pp, mf, mp);
        const i64 n = pixel_count(pf);
        write_u32(out + 4 + 4 * i, static_cast<u32>(at));
        write_u32(out + at, static_cast<u32>(pf.width));
        write_u32(out + at + 4, static_cast<u32>(pf.height));
        std::memcpy(out + at + SPRITE_FRAME_HEADER_SIZE, alpha, static_cast<size_t>(2 * n + (n + 1) / 2));
        plat_free_ptr(alpha);
        at += alpha_frame_bytes(n);
    }
    return out;
}

u16 img_camouflage_tint(u16 colour, u16 t) {
    const i32 r = img_red(colour), g = img_green(colour), b = img_blue(colour);
    const i32 grey = (r + g + b) / 3;
    const auto channel = [grey](i32 c, i32 tc) {
        const i32 v = c + ((grey * tc) >> 5);
        return v > 31 ? 31 : v;
    };
    return img_pixel(channel(r, img_red(t)), channel(g, img_green(t)), channel(b, img_blue(t)));
}

u8* img_recolour_sprite(u8* sprite, const ImageRecord* camouflage_pair, i32 mode) {
    u16 t = 0;
    if (!sprite || !tint_colour(camouflage_pair, &t)) return sprite;
    if (read_u32(sprite) & SPRITE_PALETTISED) {
        tint_palettes(sprite, t);
        return sprite;
    }
    const u32 count = img_sprite_frame_count(sprite);
    u64 total = 4 + 4 * static_cast<u64>(count);
    for (u32 i = 0; i < count; ++i) total += SPRITE_FRAME_HEADER_SIZE + 2 * pixel_count(frame_at(sprite, i));
    u8* out = new_block(total);
    if (!out) return sprite;
    write_u32(out, count);
    u64 at = 4 + 4 * static_cast<u64>(count);
    std::vector<u16> scratch;
    // A step of 0 would tint frame 0 for ever.
    const u32 step = mode >= 1 ? static_cast<u32>(mode) : 1;
    for (u32 i = 0; i < count; ++i) {
        const Frame f = frame_at(sprite, i);
        const i64 n = pixel_count(f);
        const u16* pixels = plain_pixels(sprite, f, &scratch);
        write_u32(out + 4 + 4 * i, static_cast<u32>(at));
        write_u32(out + at, static_cast<u32>(f.width));
        write_u32(out + at + 4, static_cast<u32>(f.height));
        u8* dst = out + at + SPRITE_FRAME_HEADER_SIZE;
        const bool tint_this = i % step == 0;
        for (i64 k = 0; k < n; ++k) {
            const u16 c = tint_this ? img_camouflage_tint(pixels[k], t) : pixels[k];
            dst[2 * k] = static_cast<u8>(c);
            dst[2 * k + 1] = static_cast<u8>(c >> 8);
        }
        at += SPRITE_FRAME_HEADER_SIZE + 2 * static_cast<u64>(n);
    }
    plat_free_ptr(sprite);
    return out;
}

u8* img_tint_sprite(u8* sprite, const Image* colour_image) {
    if (!sprite || !colour_image || !(read_u32(sprite) & SPRITE_PALETTISED)) return sprite;
    if (!colour_image->pixels || static_cast<i64>(colour_image->width) * colour_image->height < 2) return sprite;
    tint_palettes(sprite, colour_image->pixels[1]);
    return sprite;
}

void img_draw_alpha_sprite(Image* image, i32 x, i32 y, i32 w, i32 h) {
    img_build_blend_table();
    walk_palettised(image, x, y, w, h, [](u16* t, u16 s, i32 a) {
        if (a == 0) return;
        const auto mix = [a](i32 sc, i32 tc) {
            const u32 v = blend_table[a][sc] + blend_table[31 - a][tc];
            return static_cast<i32>(v > 31 ? 31 : v);
        };
        *t = img_pixel(mix(img_red(s), img_red(*t)), mix(img_green(s), img_green(*t)), mix(img_blue(s), img_blue(*t)));
    });
}

void img_draw_alpha_sprite_keyed(Image* image, i32 x, i32 y, i32 w, i32 h) {
    walk_palettised(image, x, y, w, h, [](u16* t, u16 s, i32 a) {
        if (a != 0) *t = s;
    });
}
