#pragma once
// Popups that scripts and triggers raise during play.
#include "host/types.h"
#include "media/image.h"

// Copies the rectangle (x, y, w, h) of the current draw target into the
// record's pixels, which must already hold w x h pixels; the parts outside
// the target are left as they were. The record keeps the position and size.
void popup_capture_screen_rect(ImageRecord* record, i32 x, i32 y, i32 w, i32 h);
