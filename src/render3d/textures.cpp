#include "render3d/textures.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/display.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/batch.h"
#include "render3d/device.h"

TextureRecord texture_table[MAX_TEXTURES] = {};
i32 tex_save_pending = 0;
TexturePageOps texture_page_ops = {host_gl3d_create_page, host_gl3d_update_page, host_gl3d_release_page,
                                   host_gl3d_read_page};

namespace {

bool valid_id(i32 id) { return id >= 1 && id <= MAX_TEXTURES; }

// Pages are whole multiples of the device's least page, up to its largest.
i32 page_size(i32 size, i32 least, i32 most) {
    if (size <= 0 || least <= 0) return 0;
    return std::min(least * ((size + least - 1) / least), most);
}

// A 1:5:5:5 page takes our pixels as they are; a device without one gets 5:6:5.
Gl3dPageFormat colour_page_format() { return texture_format == TEXTURE_FORMAT_1555 ? GL3D_PAGE_1555 : GL3D_PAGE_565; }

Gl3dPageFormat page_format_of(const TextureRecord& r) {
    return r.alpha_format ? GL3D_PAGE_4444 : colour_page_format();
}

// The image into the top-left corner of the page, black elsewhere; an image
// larger than the page is sampled down to it (8.8 fixed-point steps).
template <typename Texel>
std::vector<u16> fill_page(const TextureRecord& r, Texel texel) {
    const i32 w = r.image_width, h = r.image_height, pw = r.page_width, ph = r.page_height;
    std::vector<u16> page(static_cast<std::size_t>(pw) * ph, 0);
    const i32 step_x = w > pw ? w * 256 / pw : 256, fill_w = w > pw ? pw : w;
    const i32 step_y = h > ph ? h * 256 / ph : 256, fill_h = h > ph ? ph : h;
    for (i32 y = 0, sy = 0; y < fill_h; ++y, sy += step_y)
        for (i32 x = 0, sx = 0; x < fill_w; ++x, sx += step_x)
            page[static_cast<std::size_t>(y) * pw + x] = texel(static_cast<std::size_t>(sy / 256) * w + sx / 256);
    return page;
}

u16 colour_texel(u16 p) { return texture_format == TEXTURE_FORMAT_1555 ? p : rgb555_to_565_table[p]; }

// Alpha from the brightness of the alpha image, colour from the top four bits
// of each channel; neither may come out 0 unless the alpha pixel is black,
// which leaves the texel see-through.
u16 alpha_texel(u16 colour, u16 alpha) {
    if ((alpha & 0x7FFF) == 0) return 0;
    const i32 sum = ((alpha >> 10) & 31) + ((alpha >> 5) & 31) + (alpha & 31);
    const i32 a = std::max(sum / 6, 1);
    i32 c = (((colour >> 11) & 15) << 8) | (((colour >> 6) & 15) << 4) | ((colour >> 1) & 15);
    if (c == 0) c = 1;
    return static_cast<u16>(a * 4096 + c);
}

i32 first_free_record() {
    for (i32 i = 0; i < MAX_TEXTURES; ++i)
        if (texture_table[i].page == 0 && texture_table[i].saved_pixels == nullptr) return i;
    return -1;
}

// The record for a new texture or the one to fill again; -1 after the
// table-full message.
i32 record_for(i32 id) {
    if (id > 0) return valid_id(id) ? id - 1 : -1;
    const i32 i = first_free_record();
    if (i < 0) plat_show_message("No more Texture pages available.");
    return i;
}

void describe(TextureRecord& r, i32 index, const u16* pixels, i32 width, i32 height, i32 alpha_format) {
    r = TextureRecord{};
    r.source_pixels = pixels;
    r.image_width = width;
    r.image_height = height;
    r.page_width = page_size(width, texture_page_min_width, texture_page_width);
    r.page_height = page_size(height, texture_page_min_height, texture_page_max_height);
    r.alpha_format = alpha_format;
    r.frame_count = alpha_format;
    r.tiles[0] = index;
}

// Makes the record's page (or fills its page again); the id, or 0 with the
// record left free (the caller says why).
template <typename Texel>
i32 make_page(i32 index, const u16* pixels, i32 width, i32 height, i32 alpha_format, Texel texel) {
    TextureRecord& r = texture_table[index];
    if (r.page) {
        if (!pixels || width <= 0 || height <= 0) return 0;
        // In place: the same page, whatever size the new image has.
        r.source_pixels = pixels;
        r.image_width = width;
        r.image_height = height;
        texture_page_ops.update(r.page, fill_page(r, texel).data());
        return index + 1;
    }
    describe(r, index, pixels, width, height, alpha_format);
    u32 page = 0;
    if (pixels && r.page_width > 0 && r.page_height > 0)
        page = texture_page_ops.create(page_format_of(r), r.page_width, r.page_height, fill_page(r, texel).data());
    if (!page) {
        r = TextureRecord{};
        return 0;
    }
    r.page = page;
    return index + 1;
}

void release_page(TextureRecord& r) {
    if (r.page) texture_page_ops.release(r.page);
    r.page = 0;
}

// The record's own page and those of its other tiles.
void release_record(i32 index, bool keep_saved) {
    TextureRecord& r = texture_table[index];
    const i32 tiles = std::clamp(r.tile_columns * r.tile_rows, 0, MAX_TEXTURE_TILES);
    for (i32 k = 1; k < tiles; ++k) {
        const i32 t = r.tiles[k];
        if (t >= 0 && t < MAX_TEXTURES && t != index) release_record(t, keep_saved);
    }
    release_page(r);
    if (keep_saved) return;
    plat_free_ptr(r.saved_pixels);
    r = TextureRecord{};
}

}  // namespace

i32 tex_create(const char* name, const u16* pixels, i32 width, i32 height, i32 id) {
    const i32 index = record_for(id);
    if (index < 0) return 0;
    const i32 made =
        make_page(index, pixels, width, height, 0, [pixels](std::size_t i) { return colour_texel(pixels[i]); });
    if (!made) plat_show_message("could not create %s texture..", name ? name : "");
    return made;
}

i32 tex_create_alpha(const u16* colour, const u16* alpha, i32 width, i32 height, i32 id) {
    const i32 index = record_for(id);
    if (index < 0) return 0;
    if (!alpha) colour = nullptr;
    const i32 made = make_page(index, colour, width, height, 1,
                               [colour, alpha](std::size_t i) { return alpha_texel(colour[i], alpha[i]); });
    if (!made) plat_show_message("could not create alpha object texture..");
    return made;
}

void tex_release(i32 id) {
    if (valid_id(id)) release_record(id - 1, false);
}

void tex_release_surfaces(i32 id) {
    if (valid_id(id)) release_record(id - 1, true);
}

// Neither release waits for the device: the host's pages go at once.
void tex_release_all() {
    for (i32 id = 1; id <= MAX_TEXTURES; ++id) tex_release(id);
    r3d_triangle_count = 0;
}

void tex_release_all_surfaces() {
    for (i32 id = 1; id <= MAX_TEXTURES; ++id) tex_release_surfaces(id);
    r3d_triangle_count = 0;
}

u16* tex_save_pixels(i32 index) {
    if (index < 0 || index >= MAX_TEXTURES) return nullptr;
    const TextureRecord& r = texture_table[index];
    if (!r.page) return nullptr;
    // The copy must outlive whatever the display change frees by tag.
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    auto* copy = static_cast<u16*>(plat_alloc(r.page_width * r.page_height * 2));
    if (!texture_page_ops.read(r.page, copy)) plat_free_ptr(copy);
    return copy;
}

void tex_save_all() {
    if (tex_save_pending || !hardware_3d_on) return;
    if (std::none_of(std::begin(texture_table), std::end(texture_table),
                     [](const TextureRecord& r) { return r.page != 0; }))
        return;
    r3d_triangle_count = 0;
    tex_save_pending = 1;
    for (i32 i = 0; i < MAX_TEXTURES; ++i)
        if (texture_table[i].page) texture_table[i].saved_pixels = tex_save_pixels(i);
}

void tex_restore(i32 index) {
    if (index < 0 || index >= MAX_TEXTURES) return;
    TextureRecord& r = texture_table[index];
    if (!r.saved_pixels || r.page) return;
    r.page = texture_page_ops.create(page_format_of(r), r.page_width, r.page_height, r.saved_pixels);
    if (!r.page) plat_show_message("could not create object texture..");
}

void tex_restore_all() {
    for (i32 i = 0; i < MAX_TEXTURES; ++i) {
        TextureRecord& r = texture_table[i];
        if (!r.saved_pixels) continue;
        // Its own page only: its tiles are records of their own here.
        release_page(r);
        if (hardware_3d_on) tex_restore(i);
        plat_free_ptr(r.saved_pixels);
        // A texture that did not come back holds nothing any more.
        if (!r.page) r = TextureRecord{};
    }
    tex_save_pending = 0;
}

i32 r3d_find_texture_by_pixels(const u16* pixels) {
    if (!pixels) return -1;
    for (i32 i = MAX_TEXTURES - 1; i >= 0; --i)
        if (texture_table[i].source_pixels == pixels) return i;
    return -1;
}

i32 tex_total_bytes() {
    i64 total = 0;
    for (const TextureRecord& r : texture_table)
        if (r.page) total += static_cast<i64>(r.page_width) * r.page_height * 2;
    return static_cast<i32>(std::min<i64>(total, 0x7FFFFFFF));
}

