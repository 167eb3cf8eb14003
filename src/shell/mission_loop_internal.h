#pragma once
// What the parts of the mission loop share: the state of one call of
// shell_run_mission and the steps each part runs.
#include "host/types.h"
#include "shell/mission_loop.h"

// The briefing gate of a campaign mission: below this, the first frames
// show the pause screen as the briefing; Esc and F1 only open the gate.
constexpr i32 START_GATE_OPEN = 120;

struct MissionRun {
    u32 last_step_ms = 0;       // time of the last simulation step
    u32 previous_frame_ms = 0;  // when the previous frame reached its frame-gap test
    i32 frame_counter = 0;      // frames since the mission began
    i32 draw_skip = 0;          // frames still to leave undrawn
    u32 draw_start_ms = 0;      // start of the last drawn frame
    i32 drawing = 0;            // this frame is drawn
    i32 start_gate = 0;
    i32 idle_frames = 0;        // frames without a mouse button, for the idle taunt
    i32 last_multi_count = 0;   // the selection as the voice saw it last frame
    i32 last_selected = -1;
    FramePacer pacer;
};

// The stream levels while a full-screen menu runs over the mission.
constexpr i32 MUSIC_FULL_LEVEL = 16384;

// Mission start (before the first frame).
void mission_start(MissionRun* run);
// The timing switch's status line: objects, tracked memory, definitions and
// the bytes of the live texture pages.
void shell_status_line(char* out, i32 size);
// The timing switch's debug block, one line per row of out: the object under
// the mouse (else the selected unit) with the terrain under the mouse and its
// state indexes; with neither, the terrain, the skirmish script folder, the
// definition count and the step counters. Returns the lines written.
constexpr i32 DEBUG_BLOCK_LINES = 3, DEBUG_BLOCK_LINE_SIZE = 96;
i32 shell_debug_block(char (*out)[DEBUG_BLOCK_LINE_SIZE]);
// Developer keys, part of the key block of the frame.
void mission_developer_keys();
// The game-end test and, when the mission is over, the result, the debrief
// and the teardown. 1 when the loop is to return.
i32 mission_end_test(MissionRun* run);
// The menu requests at the end of the frame.
void mission_serve_requests(MissionRun* run);
// The live switches the settings screen may have changed.
void mission_reread_live_settings();
// Frees everything the mission loaded; the front end starts over after it.
void mission_teardown();
// The game goes on: streams back, a stopped popup goes on, the briefing gate
// open; F1 and Esc say so with a click, the pause screen clicks itself.
void mission_resume(MissionRun* run, i32 with_sound);
// Counts a non-zero game-end answer; from the fourth on it ends the game
// (answer 1 won, 2 lost). Returns the end state it set, 0 when none.
i32 mission_count_game_end_answer(i32 answer);
