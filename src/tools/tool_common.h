#pragma once
// What the sound tool and the model viewer share: file names by their
// extension, help drawing, and the test seam of their loops. They ask for
// files through the platform's dialogs (platform/file_dialog.h).
#include "host/types.h"

// Called once a frame by the tools' loops after drawing, before the present
// (null: nothing). Tests look at the screen and queue input here.
extern void (*tool_frame_hook)();

// 1 when the file name (the part after the last folder separator) ends in
// "." + ext, in any case.
i32 tool_name_has_extension(const char* path, const char* ext);
// The path with its file name cut at the name's first '.' (or kept whole
// when it has none) and "." + ext ("VAG", no dot) added, as the sound list
// names its entries. 0 (out empty) when the result does not fit out_size.
i32 tool_replace_extension(const char* path, const char* ext, char* out, i32 out_size);
// A line of a tool's help text and the baseline it stands on.
struct ToolHelpLine {
    const char* text;
    i32 y;
};
// Draws the lines at x in the current font.
void tool_draw_help(const ToolHelpLine* lines, i32 count, i32 x);
// Waits, pumping, until both mouse buttons are up.
void tool_wait_for_buttons_up();
// The editors' text: white in the first font. Chosen again each time a
// screen is drawn, since a load in between leaves the loading screen's font.
void tool_select_text_font();
// The editors' map views: the tileset's sea, still, tiled into the view and
// scrolled with it, under the terrain of a map world_w x world_h world units,
// so that water tiles, which blend with the sea beneath them, look as they
// do in play. Black past the map and without a sea picture. tool_free_sea
// lets the picture go.
void tool_draw_sea(i32 x0, i32 y0, i32 w, i32 h, i32 view_x, i32 view_y, f32 zoom, i32 world_w, i32 world_h);
void tool_free_sea();
