#include "sim/pending_deps.h"

// Weak stand-ins: the real definitions take over at link time as they land.

[[gnu::weak]] i32 path_tile_blocked_at(i32, i32) { return 0; }
[[gnu::weak]] i32 path_line_too_slow(i32, f32, f32, f32, f32) { return 0; }
[[gnu::weak]] void path_smooth_next() {}
[[gnu::weak]] void path_clear_refcounts() {}
[[gnu::weak]] void path_add_reference(i32) {}
[[gnu::weak]] i32 path_plan_move(i32, f32, f32, f32, f32, f32*, f32*, i32) { return 0; }
[[gnu::weak]] void path_age_requests() {}
[[gnu::weak]] void path_process_requests() {}
[[gnu::weak]] void obj_run_command_lists() {}
[[gnu::weak]] void obj_mark_commanded() {}
[[gnu::weak]] i32 obj_run_queued_order(i32) { return 0; }
