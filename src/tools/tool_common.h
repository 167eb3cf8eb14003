#pragma once
// What the sound tool and the model viewer share: the file dialogs they ask
// through, file names by their extension, and the test seam of their loops.
#include "host/types.h"

// The tools ask for file names through these (the platform's dialogs unless
// a test puts its own in). Each returns the chosen data path, or null.
extern const char* (*tool_ask_open_file_name)(const char* filter, const char* title);
extern const char* (*tool_ask_save_file_name)(const char* filter, const char* title);

// Called once a frame by the tools' loops after drawing, before the present
// (null: nothing). Tests look at the screen and queue input here.
extern void (*tool_frame_hook)();

// 1 when the file name (the part after the last folder separator) ends in
// "." + ext, in any case.
i32 tool_name_has_extension(const char* path, const char* ext);
// The path with its file name's extension (from the name's last '.', or the
// end when it has none) replaced by ext ("VAG", no dot). 0 (out empty) when
// the result does not fit out_size.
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
