// The saved-game picture: the shown frame, cut at a corner and scaled, as a TGA.
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/memory.h"

namespace {

i32 clamp_index(f32 v, i32 size) {
    if (!(v >= 0.0f)) return 0;
    if (v >= static_cast<f32>(size)) return size - 1;
    const i32 i = static_cast<i32>(v);
    return i < size ? i : size - 1;
}

}  // namespace

void img_export_screen_tga(const char* path, i32 x0, i32 y0, i32 width, i32 height) {
    const u16* source = draw_target.image_pixels;
    i32 tw = draw_target.width;
    i32 th = draw_target.height;
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return;
    const i64 count = static_cast<i64>(width) * height;
    if (count * 2 > 0x7FFFFFFF) return;
    // The 3D device draws its models over the shown picture, never into the
    // frame buffer: with it on, the picture is taken from the screen.
    u16* screen = nullptr;
    i32 sw = 0, sh = 0;
    if (hardware_3d_on && plat_get_frame_buffer(&sw, &sh) && sw > 0 && sh > 0) {
        screen = static_cast<u16*>(plat_alloc(static_cast<i32>(static_cast<i64>(sw) * sh * 2)));
        plat_capture_screen(screen);
        source = screen;
        tw = sw;
        th = sh;
    }
    if (!source || tw <= 0 || th <= 0) return;
    const f32 sx = (static_cast<f32>(tw) - static_cast<f32>(x0)) / static_cast<f32>(width);
    const f32 sy = (static_cast<f32>(th) - static_cast<f32>(y0)) / static_cast<f32>(height);
    u16* out = static_cast<u16*>(plat_alloc(static_cast<i32>(count * 2)));
    // A corner outside the frame would step off it: source positions are held
    // to the frame.
    for (i32 i = 0; i < height; ++i) {
        const i32 row = clamp_index(static_cast<f32>(i) * sy + static_cast<f32>(y0), th);
        const u16* src = source + static_cast<i64>(row) * tw;
        u16* dst = out + static_cast<i64>(i) * width;
        for (i32 j = 0; j < width; ++j) dst[j] = src[clamp_index(static_cast<f32>(j) * sx + static_cast<f32>(x0), tw)];
    }
    img_write_tga(path, out, width, height);
    plat_free_ptr(out);
    plat_free_ptr(screen);
}
