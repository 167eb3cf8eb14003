#pragma once
// Start-up, the command line, the message boxes, fatal errors and the one
// orderly shutdown.
#include "host/types.h"

struct HostWindow;

// What a command line without an S switch means; the two programs differ
// only in this.
enum : i32 {
    NETWORK_START_MENU = 0,  // open the main menu
    NETWORK_START_JOIN = 1,  // join a network game on this machine's network at once
};
// The program's own choice of the two, as the command line was read with it.
extern i32 launch_network_start;

// Launch options: filled from the command line by plat_parse_command_line.
constexpr i32 LAUNCH_MAX_ARGS = 20;  // row 0 unused: at most 19 switches
extern char launch_command_line[512];
extern char launch_args[LAUNCH_MAX_ARGS][256];
extern i32 launch_arg_count;           // 1 + the switches stored
extern i32 mesh_loader_prefers_bse;    // B: binary model files first (default 1)
extern i32 editor_mode;                // E: EDITOR_MODE_MAP or EDITOR_MODE_MISSION
extern i32 windowed_display;           // G: a window instead of the full screen
extern i32 hardware_3d_requested;      // H: probe for a 3D device
extern i32 model_viewer_mode;          // L
extern i32 start_map_number;           // M
extern char net_host_address[112];     // N: digits and dots only
extern char launch_player_name[64];    // P
extern i32 net_role_switch;            // S: its value + 1; 0 without an S switch
extern i32 network_role;               // S: -1 join, -2 host at start
extern i32 timing_overlay_on;          // T
extern i32 sound_tool_mode;            // V

enum : i32 { EDITOR_MODE_MAP = 1, EDITOR_MODE_MISSION = 2 };

// What runs instead of the game. Many services behave differently while an
// editor is open, and the data folder is not redirected while an editor or a
// tool (the model viewer, the sound tool) runs.
extern i32 map_editor_active;
// map_editor_active while the editor runs, and while it loads a project
// (the load may then merge the project into the map already loaded).
enum : i32 { MAP_EDITOR_RUNNING = 1, MAP_EDITOR_LOADING_PROJECT = 2 };
extern i32 mission_editor_active;
extern i32 tool_running;

// Start-up state.
extern HostWindow* main_window;
extern i32 show_command;         // how the window is shown (SHOW_NORMAL, SHOW_HIDDEN)
extern i32 quit_code;            // 1 destroyed, 2 closed, 3 frame destroyed; 0 while running
// An editor holds work that only its own exit questions may let go: while
// this is on, the close box (and Alt+F4, and an interrupt) leaves the
// program running and is only remembered, for the editor to ask about.
extern i32 close_box_asks;
// 1 once, when the close box was pressed while close_box_asks was on.
i32 plat_take_close_request();
extern i32 window_active;        // kept by plat_is_window_active
extern i32 ground_separation_on; // ground units steer around each other (read by the unit AI)

enum : i32 { SHOW_HIDDEN = 0, SHOW_NORMAL = 1 };

// Resets the launch options and reads the command line (the program path
// first, then the switches) into them.
void plat_parse_command_line(const char* command_line, i32 network_start_default);

// The main window, centred on the screen; 0 when it cannot be made.
i32 plat_create_main_window(i32 show);
i32 plat_window_proc(HostWindow* window, u32 message, u32 wparam, u32 lparam);

// Shows a printf-style message (translated) in an OK box; returns the box result.
i32 plat_show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Yes/No box with No as default; 1 when the user chose Yes.
i32 plat_ask_yes_no(const char* text);
// What the process tells whoever started it: 0 when the player ended the game
// (the exit question, closing the window), 1 when it could not go on.
constexpr i32 EXIT_CODE_QUIT = 0;
constexpr i32 EXIT_CODE_FAILURE = 1;

// The one message for a data file that is there but cannot be used: names
// the file and what is wrong with it; the caller goes on without it.
void plat_report_damaged_file(const char* path, const char* why);
// Shows the text and shuts down with EXIT_CODE_FAILURE; never returns.
[[noreturn]] void plat_fatal(const char* text);
// The orderly shutdown; ends the process with the given exit code. The
// game's own clean-up (the network session, the shell, video, sound, the
// textures) runs first, through the hook the shell sets at start-up; then the
// platform closes the display and every file, frees every block and ends.
[[noreturn]] void plat_shutdown_and_exit(i32 exit_code = EXIT_CODE_QUIT);
extern void (*plat_shutdown_hook)();
