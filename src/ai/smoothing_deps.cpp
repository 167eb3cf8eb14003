#include "ai/smoothing_deps.h"

// Weak stand-ins: the owners' definitions take over at link time as they
// land. No carrier parks anything, no flash runs, no patrol path is being
// laid and the batch takes no flash.

[[gnu::weak]] void ai_place_carried_units(i32) {}

[[gnu::weak]] i32 screen_flash = 0;
[[gnu::weak]] i32 screen_fade_level = 0;
[[gnu::weak]] void r3d_emit_flash_quad(i32, i32, i32, i32, i32, i32, i32, i32) {}

[[gnu::weak]] i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2] = {};
[[gnu::weak]] i32 patrol_marker_count = 0;
