#include "shell/mission_loop.h"

// Until the mission loop is written these hold the values a mission starts with.

i32 slow_frame_countdown = 0;
i32 smoke_effects_on = 1;
i32 trail_effects_on = 1;
i32 music_next_mood = 0;
i32 mission_end_state = MISSION_END_RUNNING;
i32 pause_switch = 0;
i32 mission_step_count = 0;

i32 shell_run_mission() { return -2; }
