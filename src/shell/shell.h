#pragma once
// The game shell: the drive from start-up to exit. shell_main starts the
// platform, then shell_run_game does the game's own start-up, runs a tool
// when the command line asks for one, loads the settings and then runs the
// front end forever: menu pages, network screens, mission preparation, the
// mission loop and the teardown after it. The program ends only through
// plat_shutdown_and_exit, whose clean-up calls shell_shutdown.
#include "host/types.h"

// The program: parses the command line, starts the platform (window, sound,
// input, the 3D device when asked for), runs the game and shuts down.
// Returns EXIT_CODE_FAILURE only when the platform cannot start (no window:
// whoever started the program is told it failed); otherwise it never returns.
i32 shell_main(const char* command_line, i32 show, i32 network_start_default);
// The platform's start-up: the main window, sound, input and, when the H
// switch asked for it, the 3D device. 0 when the window cannot be made.
i32 plat_init(i32 show);
// Non-zero when a usable 3D device exists for the main window.
i32 plat_probe_3d();
// 1 after a tool mode; in game mode it never returns.
i32 shell_run_game();
// The start-up before the front end: 1 when a tool ran (the program then
// ends), 0 when the front end is to begin.
i32 shell_start_up();
// One pass of the front-end loop: requests, network screens, menu pages,
// mission preparation, the mission and what follows it.
void shell_front_end_pass();
// The shell's exit clean-up, called by the orderly shutdown.
void shell_shutdown();

// The mission view's display mode from the resolution settings.
void shell_apply_screen_mode();
// The 800 x 600 menu display again (windowed when windowed_display is set),
// with the 2D and software targets on it and depth buffering off.
void shell_open_menu_display();
// Takes the settings' 3D switch into the live one: the device is made and
// the menu display opens again on it; where no device can be had the game
// draws in software, the player is told once, and the switch drops back so
// that it is not asked again.
void shell_take_3d_setting();
// The 2D drawers and the software rasterizers draw into the display's frame
// buffer, and the view takes its size.
void shell_point_at_frame_buffer();
// The same, then all streams stopped and one pump with the cursor: after a
// mission or before the debrief.
void shell_restore_menu_display();
// Frees everything a mission loaded for display and play.
void shell_free_mission_data();
// Writes the settings block to its file; on failure the old file stays, a
// warning is printed and the result is 0.
i32 shell_save_config();
// Measures and stores cpu_rating (platform/timers.h); returns it truncated.
i32 shell_measure_cpu_speed();

// The pieces the driver decides with.
// Rating from `count` 100-byte clears done in `elapsed_ms`.
f32 shell_cpu_rating_from_count(u64 count, u32 elapsed_ms);
// The highest rating the measurement reports: it stops counting there.
constexpr f32 CPU_RATING_CEILING = 1000.0f;
// The default mission display mode and the particle script for a rating.
i32 shell_default_resolution_bits(f32 rating);
const char* shell_particle_script_for(f32 rating);
// The mission view's size for the resolution bits.
void shell_mission_view_size(i32 resolution_bits, i32* width, i32* height);
// The mission number to load for N: 110 and 130 follow the campaign
// progress words, other numbers above 100 lose their 100.
i32 shell_resolve_mission_number(i32 n);
// The live switches from config_block: with a loaded file as the file says,
// without one the start-up choices.
void shell_apply_live_settings(i32 file_loaded);
// The fog from the settings and the developer's fog switch, for the mission
// loaded: off unless the mission's trigger file turns its fog of war on.
void shell_apply_fog_mode();
// The same at a mission's start, from the fog the settings last gave.
void shell_apply_mission_fog();

// The tools live above the shell: the program points these at the model
// viewer and the sound tool (null: the switch only ends the program).
extern void (*shell_model_viewer)();
extern void (*shell_sound_tool)();
// The map editor (EDITOR_MODE_MAP); it returns when the author leaves it.
extern i32 (*shell_map_editor)();
// The mission editor (EDITOR_MODE_MISSION); the program starts it on tileset 1.
extern i32 (*shell_mission_editor)();

// The front end runs pages and missions through these (tests put their own in).
extern void (*shell_page_runner)(const char* name);
extern i32 (*shell_mission_runner)();

// Set when the mission view's width changed: the menu bar and the mini-map
// lay themselves out again (they clear it).
extern i32 view_layout_changed;

