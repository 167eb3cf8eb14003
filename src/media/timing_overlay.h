#pragma once
// The profiling timers and the display's blit rate as white lines of text at
// the top left of the frame; the present draws it when the T switch is on.
void plat_draw_timing_overlay();
