#include "render3d/ocean.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "map/res_reader.h"
#include "media/draw_target.h"
#include "media/sprite.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "sim/mission_state.h"

const char* const ocean_image_files[OCEAN_TILESETS] = {
    "data\\ambient\\oceano.tga", "data\\ambient\\oceand.tga", "data\\ambient\\oceans.tga", "data\\ambient\\oceanj.tga"};
const char* const ocean_animation_files[OCEAN_TILESETS] = {
    "data\\ambient\\ocean.spt", "data\\ambient\\oceand.spt", "data\\ambient\\oceans.spt", "data\\ambient\\oceanj.spt"};

OceanState ocean_state = {};

namespace {

i32 current_tileset() { return mission_tileset >= 1 && mission_tileset < OCEAN_TILESETS ? mission_tileset : 0; }

bool has_picture(const Image& image) { return image.pixels && image.width > 0 && image.height > 0; }

void free_image(Image& image) {
    plat_free_ptr(image.pixels);
    image = Image{};
}

// A missing picture leaves the sea undrawn rather than ending the mission.
void load_picture(const char* path, Image& image) {
    if (img_image_exists(path)) img_load_image(path, &image);
}

void load(i32 tileset) {
    free_image(ocean_state.work);
    free_image(ocean_state.display);
    free_image(ocean_state.animation);
    // The pictures outlive the screens that free their own blocks.
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    if (plat_data_file_size(ocean_animation_files[tileset]) != 0)
        img_load_sprite_plain(ocean_animation_files[tileset], &ocean_state.animation);
    load_picture(ocean_image_files[tileset], ocean_state.work);
    load_picture(ocean_image_files[tileset], ocean_state.display);
    ocean_state.tileset = tileset;
    ocean_state.loaded = 1;
}

// Draws the next animation frame over the work picture, with its corner on
// the picture's corner; keyed pixels leave the earlier frames showing.
void draw_next_frame() {
    Image& work = ocean_state.work;
    img_push_target();
    draw_target.image_pixels = draw_target.text_pixels = work.pixels;
    draw_target.width = work.width;
    draw_target.height = work.height;
    img_set_clip_rect(0, 0, work.width, work.height);
    const i32 anchor[2] = {img_sprite_anchor_offset[0], img_sprite_anchor_offset[1]};
    const i32 keyed = img_sprite_keyed;
    img_sprite_anchor_offset[0] = work.width / 2;
    img_sprite_anchor_offset[1] = work.height / 2;
    img_sprite_keyed = 1;
    img_draw_sprite_frame(&ocean_state.animation, work.width / 2, work.height / 2, ocean_state.animation_frame, 1.0f,
                          0, 0);
    img_sprite_keyed = keyed;
    img_sprite_anchor_offset[0] = anchor[0];
    img_sprite_anchor_offset[1] = anchor[1];
    img_pop_target();
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

// Floor modulo: a camera left of or above 0 still starts inside the picture.
i64 wrap(i64 v, i64 n) {
    const i64 r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

void r3d_animate_ocean_image() {
    const i32 tileset = current_tileset();
    if (!ocean_state.loaded || ocean_state.tileset != tileset) load(tileset);
    // The counters move on every frame, not only on the frame that loads the
    // pictures: otherwise the same frame would be drawn over and over and the
    // sea would stand still.
    ++ocean_state.frame_counter;
    ++ocean_state.animation_frame;
    if (!ocean_state.animation.pixels) return;
    if (!has_picture(ocean_state.work)) return;
    draw_next_frame();
    if (has_picture(ocean_state.display) && ocean_state.display.width == ocean_state.work.width &&
        ocean_state.display.height == ocean_state.work.height)
        std::memcpy(ocean_state.display.pixels, ocean_state.work.pixels,
                    static_cast<size_t>(ocean_state.work.width) * static_cast<size_t>(ocean_state.work.height) * 2);
}

i32 r3d_draw_ocean_background() {
    if (!ocean_state.work.pixels) return 0;
    if (!ocean_state.display.pixels) return 1;
    const Image& d = ocean_state.display;
    const f32 zoom = camera_zoom;
    if (!has_picture(d) || !(zoom > 0.0f) || !draw_target.image_pixels || draw_target.width <= 0 ||
        draw_target.height <= 0)
        return 0;
    const i64 w = d.width, h = d.height;
    const i64 col0 = wrap(camera_x, w), row0 = wrap(camera_y, h);
    u16* t = draw_target.image_pixels;
    const i32 tw = draw_target.width, th = draw_target.height;
    if (zoom >= 1.0f) {
        // One picture pixel per screen pixel, copied in runs up to the
        // picture's right edge.
        for (i32 y = 0; y < th; ++y) {
            const u16* src = d.pixels + wrap(row0 + y, h) * w;
            u16* out = t + static_cast<i64>(y) * tw;
            i64 col = col0;
            for (i32 x = 0; x < tw;) {
                const i32 n = static_cast<i32>(std::min<i64>(w - col, tw - x));
                std::memcpy(out + x, src + col, static_cast<size_t>(n) * 2);
                x += n;
                col = 0;
            }
        }
        return 1;
    }
    // Zoomed out: 8.8 fixed-point steps; positions wrap modulo the picture,
    // however large the step. The steps are taken modulo the picture first,
    // so one subtraction then keeps a position inside it.
    const f64 step = std::trunc(256.0 / static_cast<f64>(zoom));
    const i64 span_x = w * 256, span_y = h * 256;
    const i64 step_x = static_cast<i64>(std::fmod(step, static_cast<f64>(span_x)));
    const i64 step_y = static_cast<i64>(std::fmod(step, static_cast<f64>(span_y)));
    const auto advance = [](i64 pos, i64 by, i64 span) {
        pos += by;
        return pos >= span ? pos - span : pos;
    };
    i64 v = row0 * 256;
    for (i32 y = 0; y < th; ++y, v = advance(v, step_y, span_y)) {
        const u16* src = d.pixels + (v >> 8) * w;
        u16* out = t + static_cast<i64>(y) * tw;
        i64 u = col0 * 256;
        for (i32 x = 0; x < tw; ++x, u = advance(u, step_x, span_x)) out[x] = src[u >> 8];
    }
    return 1;
}

void r3d_free_ocean_images() {
    free_image(ocean_state.work);
    free_image(ocean_state.display);
    ocean_state.loaded = 0;
}
