#include "ui/patrol_paths.h"

i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2] = {};
i32 patrol_marker_count = 0;

i32 hud_patrol_path_table[PATROL_PATH_COUNT][PATROL_MARKER_MAX][2] = {};
i32 patrol_history_next = 0;

void hud_reset_patrol_paths() {
    patrol_history_next = 0;
    patrol_marker_count = 0;
}

const i32 (*hud_patrol_path(i32 number))[2] {
    if (number < 1 || number > PATROL_PATH_COUNT) return nullptr;
    return hud_patrol_path_table[number - 1];
}
