#include "shell/shell_words.h"

// Placeholder until the game driver and mission loop land: they set these.

i32 mission_started_networked = 0;
i32 current_mission_number = 0;
i32 skirmish_active = 0;
i32 camera_follow_mode = 0;
i32 camera_followed_row = 0;
