#pragma once
// A 16-bit picture in the program's 5:5:5 pixel format (red bits 10..14,
// green 5..9, blue 0..4; bit 15 is free for alpha or mask use).
#include "host/types.h"

struct Image {
    u16* pixels;     // width x height, rows top to bottom, pitch = width; a tracked block
    i32 width;
    i32 height;
    u32 colour_key;  // the transparent colour of keyed drawers (16 bits used)
    i32 x;           // where the image was last drawn
    i32 y;
    i32 texture_id;  // the renderer's texture made from this image, 0 for none
};
