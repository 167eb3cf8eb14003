#pragma once
// The software cursor: the system cursor stays hidden and the game draws its
// own animated one into every frame. The present draws it just before the
// frame is shown and puts the covered pixels back just after, so screens
// never find it in their frame buffer. Screens choose the kind each frame
// through plat_pump_with_cursor.
#include "host/types.h"
#include "media/image.h"

constexpr i32 CURSOR_KINDS = 12;
constexpr i32 CURSOR_FRAME_SLOTS = 8;
// The kinds screens ask for.
constexpr i32 CURSOR_DEFAULT = 0;
constexpr i32 CURSOR_VIDEO = 1;
constexpr i32 CURSOR_LINK = 2;
constexpr i32 CURSOR_SOUND_LINK = 3;
constexpr i32 CURSOR_SELECT = 4;   // over an own unit
constexpr i32 CURSOR_TARGET = 5;   // over something the selection can attack
constexpr i32 CURSOR_HOVER = 6;    // over the ground with a selection
constexpr i32 CURSOR_LOAD = 8;     // over a carrier the selection can board
constexpr i32 CURSOR_PROTECT = 9;  // picking a unit for a panel's command
constexpr i32 CURSOR_WAIT = 10;
// Each picture shows this long before the next.
constexpr u32 CURSOR_FRAME_MS = 126;

struct CursorKind {
    // Frame files in order: even slots the pictures (given their alpha by the
    // mask after them), odd slots the masks.
    ImageRecord frames[CURSOR_FRAME_SLOTS];
    // The frame-buffer pixels under the drawn cursor, between draw and
    // restore; as large as the largest picture of the kind.
    ImageRecord saved_background;
    i32 frame_count;    // frames asked for (missing files leave empty slots)
    i32 current_frame;  // even slot of the picture shown
};

extern CursorKind cursor_table[CURSOR_KINDS];
extern i32 software_cursor_on;
// Set while the pixels under the drawn cursor are saved and not yet put back.
extern i32 cursor_background_saved;
// Kind and raw mouse position of the last draw, which the restore puts back.
extern i32 cursor_drawn_kind;
extern i32 cursor_drawn_x, cursor_drawn_y;
extern u32 cursor_last_step_ms;

void plat_enable_software_cursor(i32 on);
// Forgets the cursor table and loads every kind from "data\cursor\" (under
// tag 0). Callers free the cursors first when they hold any.
void plat_load_cursors();
// Files "data\cursor\<name><nn>.tga", nn counting from 01; at most
// CURSOR_FRAME_SLOTS frames. A missing file leaves its slot empty.
void plat_load_cursor_kind(i32 kind, i32 frame_count, const char* name);
void plat_free_cursor_kind(i32 kind);
void plat_free_cursors();
// Only the present calls these: the cursor goes into the frame just before
// it is shown and the covered pixels come back just after.
void plat_draw_cursor();
void plat_restore_under_cursor();
// Lets a screen tell whether anything chose a cursor kind since it cleared the flag.
void plat_clear_cursor_kind_flag();
i32 plat_cursor_kind_was_set();
