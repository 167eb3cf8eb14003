// Placeholder until the game shell lands.
#include "shell/shell.h"

i32 tool_running = 0;

void shell_run_game() {}
void shell_shutdown() {}
