#pragma once
// The front end's screen buttons, shared by the skirmish set-up and the
// network lobby: Start/Back plates with a triangle and the two armies' plates.
#include "demo_files.h"
#include "media/image.h"

enum class DemoLook { IDLE, OVER, DOWN };
inline const u16 DEMO_START_FILL = img_pixel(4, 16, 6), DEMO_BACK_FILL = img_pixel(18, 5, 4);

// A 128 x 22 keyed plate with a triangle pointing right (dir 1) or left (-1).
DemoPicture demo_game_button(u16 fill, i32 dir, DemoLook look);
// A 150 x 20 plate: the U.S. star or the I.L.A. disc and bar.
DemoPicture demo_army_button(bool us, DemoLook look);
// Copies the picture's non-key pixels into another at (x, y).
void demo_paste(DemoPicture& into, const DemoPicture& p, i32 x, i32 y);
