#pragma once
// The mission loop: one loaded mission from its first frame to its end. Each
// frame pumps input, steps the simulation every 50 ms, moves the camera,
// draws the world and the interface, presents, tests for the end of the
// mission and serves the in-game menu requests.
#include "host/types.h"
#include "sim/mission_state.h"
#include "ui/hud_art.h"
#include "ui/hud_panels.h"

// Set by a script to draw every frame whatever it costs.
extern i32 slow_motion_on;
// This frame is drawn; an undrawn frame still takes input, the step and the
// end test.
extern i32 mission_frame_drawn;
// Non-zero answers of the game-end test since the mission began; the front
// end clears it per mission.
extern i32 game_end_answer_count;
// 0 none yet, 1 the won popup was shown, 2 the lost one: the result popup
// comes once per mission whoever reports the end.
extern i32 result_popup_state;
// Requests raised during a frame by keys and the drop-down menu, served at
// its end. exit: 1 from the menu, 2 from Esc.
struct MissionMenuRequests {
    i32 help;
    i32 save_load;
    i32 settings;
    i32 stand_down;
    i32 exit;
};
extern MissionMenuRequests mission_menu_requests;
// The edge of the view the ocean swells from: 0 right, 1 left, 2 top, 3 bottom.
extern i32 ocean_direction;

// Loads the interface art of ui/hud_art.h.
void shell_load_mission_art();
// Frees the art (and clears every pointer); nothing for slots already free.
void shell_free_mission_art();

// The fade the music comes back from after a menu or between missions.
constexpr i32 MUSIC_FADE_START = 8000;

// The map's static objects and the mission's own, as the mission file places
// them: the world a mission starts from once its files and map are loaded.
void shell_build_mission_world();
// The supply each side starts a mission with.
constexpr i32 MISSION_START_SUPPLY = 960;

// Live volumes from the settings, as at mission start.
void mission_apply_volumes();

// Runs the loaded mission to its end, then frees it. Always returns -2.
i32 shell_run_mission();

// Pacing, exposed for tests. The simulation steps every 50 ms of the tick
// count; a frame that took 55 ms or more to draw skips the drawing of the
// next frames (at most 7 in a row); and a frame never starts sooner than the
// 60-a-second pace allows, the rest of the time being slept.
constexpr u32 MISSION_STEP_MS = 50;
constexpr u32 MISSION_SLOW_FRAME_MS = 125;
constexpr i32 MISSION_EFFECTS_SKIP = 10;
// A blast's shake of the screen dies away by this much every frame.
constexpr i32 MISSION_SHAKE_SETTLE = 5;
constexpr u32 MISSION_DRAW_COST_UNIT_MS = 55;
constexpr i32 MISSION_DRAW_SKIP_MAX = 8;
constexpr u32 MISSION_FRAMES_PER_SECOND = 60;

// What the simulation step of a frame does.
enum : i32 { STEP_NONE = 0, STEP_TAKE = 1, STEP_NETWORK_ONLY = 2 };
// elapsed: ms since the last step; networked: a network game runs;
// min_network_ms: the least time between two network steps.
i32 shell_step_decision(u32 elapsed, i32 networked, u32 min_network_ms, i32 timing_switch);
// Frames to leave undrawn after a drawn frame that took `cost_ms`.
i32 shell_draw_skip_after(u32 cost_ms);

// The result popup a mission's end shows: 1 won, 2 the special won picture
// of the campaign's last mission, 0 lost.
i32 shell_result_popup_kind(i32 mission, i32 end_state);

// Paces frames to at most 60 a second by sleeping through the host clock.
struct FramePacer {
    u32 origin = 0;  // when frame 0 of the current second was due
    u32 frames = 0;  // frames started since origin
    bool started = false;
};
// Waits until the next frame is due (no wait for the first frame or when
// the loop has fallen behind by more than a frame).
void shell_pace_frame(FramePacer* pacer);

// One step of the world as the loop takes it: the mission clock and the step
// count move on unless the simulation is paused, then every object's tick.
// Long runs (the soak, the whole-load fuzzing) take more steps between two
// drawn frames through it.
void shell_world_step();

// Called once at the end of every frame (tests drive input and look at the
// world through it); null normally.
extern void (*mission_frame_hook)();
