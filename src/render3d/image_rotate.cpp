#include "render3d/image_rotate.h"

#include "media/image.h"
#include "platform/memory.h"
#include "sim/rotation.h"

namespace {

// trunc(v) + half, held to the picture; a scale of 0 gives infinities or NaN,
// which must not reach the float-to-int conversion.
i32 source_index(f32 v, i32 half, i32 size) {
    if (!(v > -static_cast<f32>(size) - 1.0f)) return 0;
    if (v > static_cast<f32>(size) + 1.0f) return size - 1;
    const i32 i = static_cast<i32>(v) + half;
    return i < 0 ? 0 : i >= size ? size - 1 : i;
}

}  // namespace

void img_rotate_image(const Image* source, Image* destination, i32 angle, f32 scale) {
    if (!source || !destination || !source->pixels || source->width <= 0 || source->height <= 0) return;
    const i32 w = source->width;
    const i32 h = source->height;
    if (!destination->pixels || destination->width != w || destination->height != h) {
        plat_free_ptr(destination->pixels);
        destination->pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(static_cast<i64>(w) * h * 2)));
        destination->width = w;
        destination->height = h;
    }
    // Each destination pixel looks back into the source, so the inverse
    // (transposed) turn is the one applied.
    Matrix3 m;
    r3d_get_rotation_matrix(&m, AXIS_Z, angle);
    r3d_transpose_matrix(&m);
    const i32 half_w = w / 2;
    const i32 half_h = h / 2;
    for (i32 i = 0; i < h; ++i)
        for (i32 j = 0; j < w; ++j) {
            f32 x = static_cast<f32>(j - half_w) / scale;
            f32 y = static_cast<f32>(i - half_h) / scale;
            f32 z = 0.0f;
            r3d_rotate_vector(&m, &x, &y, &z);
            destination->pixels[static_cast<i64>(i) * w + j] =
                source->pixels[static_cast<i64>(source_index(y, half_h, h)) * w + source_index(x, half_w, w)];
        }
}
