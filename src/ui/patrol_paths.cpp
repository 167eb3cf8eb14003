#include "ui/patrol_paths.h"

i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2] = {};
i32 patrol_marker_count = 0;
