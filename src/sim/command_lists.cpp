#include "sim/command_lists.h"

// Placeholder until the runner lands: the tables exist and stay idle.

CommandList command_list_table[CMD_LIST_COUNT];
i32 list_step[CMD_LIST_COUNT];
i32 list_delay[CMD_LIST_COUNT];
i32 list_owner_id[CMD_LIST_COUNT];
i32 list_script_link[CMD_LIST_COUNT];
i32 list_helper_id[CMD_LIST_COUNT];
u8 list_mark[CMD_LIST_COUNT];
i32 command_list_camera_row = 0;
i32 command_list_first_step = 0;

void obj_reset_command_lists() {
    for (i32& s : list_step) s = CMD_STEP_IDLE;
}

namespace {
const struct IdleAtStart {
    IdleAtStart() { obj_reset_command_lists(); }
} idle_at_start;
}  // namespace
void obj_clear_command_lists_for_project() { obj_reset_command_lists(); }
void obj_run_command_lists() {}
i32 obj_execute_command_entry(i32, i32, i32) { return 1; }
void obj_mark_commanded() {}
i32 obj_is_commanded(i32) { return 0; }
void obj_remove_id_from_command_lists(i32) {}
void obj_remove_from_command_lists(i32) {}
i32 obj_command_lists_conflict(i32) { return 0; }
