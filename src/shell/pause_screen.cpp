#include "shell/pause_screen.h"

// Stand-in until the pause screen is built: no art, no hints, and the player
// always resumes at once.

i32 pause_hint_count = 0;
i32 pause_hint_index = 0;
i32 hint_countdown = 0;

i32 shell_run_pause_screen(i32) { return 1; }
void shell_free_pause_background() {}
void shell_free_hint_lines() {
    pause_hint_count = 0;
    pause_hint_index = 0;
}
