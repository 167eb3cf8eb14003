#include "shell/pause_screen.h"

i32 pause_hint_count = 0;
i32 pause_hint_index = 0;
i32 hint_countdown = 0;

// stand-in: no art, no hints, and the player always resumes at once.
i32 shell_run_pause_screen(i32) { return 1; }
void shell_free_pause_background() {}  // stand-in: there is no art to free.
void shell_free_hint_lines() {
    pause_hint_count = 0;
    pause_hint_index = 0;
}
