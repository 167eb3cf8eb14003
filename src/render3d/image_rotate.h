#pragma once
// Turning a picture about its centre through the rotation tables.
#include "host/types.h"

struct Image;

// Destination becomes the source turned by angle (4096 a turn) about its
// centre and scaled; it is (re)allocated to the source's size when needed.
void img_rotate_image(const Image* source, Image* destination, i32 angle, f32 scale);
