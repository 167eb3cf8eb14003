#include "script/popup.h"

#include <cstring>

#include "media/draw_target.h"

void popup_capture_screen_rect(ImageRecord* record, i32 x, i32 y, i32 w, i32 h) {
    if (!record) return;
    Image& image = record->image;
    image.x = x;
    image.y = y;
    image.width = w;
    image.height = h;
    if (!image.pixels || !draw_target.image_pixels || w <= 0 || h <= 0) return;
    const i64 x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
    const i64 x1 = static_cast<i64>(x) + w < draw_target.width ? static_cast<i64>(x) + w : draw_target.width;
    const i64 y1 = static_cast<i64>(y) + h < draw_target.height ? static_cast<i64>(y) + h : draw_target.height;
    if (x0 >= x1 || y0 >= y1) return;
    for (i64 row = y0; row < y1; ++row)
        std::memcpy(image.pixels + (row - y) * w + (x0 - x), draw_target.image_pixels + row * draw_target.width + x0,
                    static_cast<size_t>(x1 - x0) * 2);
}
