#pragma once
// Small modal screens of the shell (the one-line text entry, the yes/no
// question, the mission result popup), the popup art they and the mission
// popups share, and the debrief's snapshot and Esc key. The hot rectangles
// live with the interface (ui/hot_rects.h).
//
// Every modal screen saves what lies under it, draws over it each frame,
// puts it back when it ends and then waits until the keys that ended it are
// released, so the screen below does not see the same press.
#include "host/types.h"
#include "media/image.h"
#include "script/popup.h"
#include "ui/hot_rects.h"

// --- Modal screens ---------------------------------------------------------------

// Modal question (a question popup, centred 160 pixels down); 1 when the
// answer is yes. Y and N answer it, so does a click on the Yes or No button;
// Enter and Esc say no. Without a display the host's message box asks.
i32 ui_ask_yes_no(const char* message);

// Characters the text entry can hold at most, whatever buffer it is given:
// the entry is typed into one buffer of the program.
constexpr i32 TEXT_ENTRY_BUFFER_SIZE = 256;
// Modal one-line entry drawn at (x, y) in the current font. text (optional)
// gives the initial text and receives the result; length is its buffer size
// (at most length - 1 characters are typed). Returns the entered text when
// Enter ended the entry and it is not empty, else null (Esc, or empty text).
char* ui_edit_text_line(i32 x, i32 y, i32 width, i32 height, char* text, i32 length);

enum : i32 { RESULT_KIND_LOST = 0, RESULT_KIND_WON = 1, RESULT_KIND_SPECIAL_WON = 2 };
// kind 1 won, 2 the special won picture, others lost; returns 1 once dismissed.
i32 ui_show_result_popup(i32 kind);

// --- Debrief snapshot ----------------------------------------------------------

// The combat events the snapshot counts are the damage and effect code's
// explosion_counter (sim/mission_state.h): a lively moment is worth a picture.
struct DebriefSnapshotState {
    u32 last_time;    // tick of the last snapshot
    i32 count;        // snapshots taken this mission
    i32 countdown;    // drawn frames until the next one
    i32 window_calls; // calls in the current 8-call window
    i32 window_start_events;  // the event count when that window began
};
extern DebriefSnapshotState debrief_snapshot;
// Where the debrief finds its picture of the mission.
constexpr const char DEBRIEF_SNAPSHOT_PATH[] = "data\\gamesave\\scrnshot.tga";
constexpr i32 DEBRIEF_SNAPSHOT_WIDTH = 320;
constexpr i32 DEBRIEF_SNAPSHOT_HEIGHT = 256;

// A new mission takes its own pictures.
void shell_reset_debrief_snapshot();
// Once per drawn frame of the mission loop.
void shell_update_debrief_snapshot();
// The debrief's Esc key: while Esc is held, "Exit Program?"; yes ends the program.
void ui_handle_debrief_escape();
