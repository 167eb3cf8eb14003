#pragma once
// Command lists: every order that reaches a unit becomes a small plan of up
// to ten steps, each naming up to sixteen units and what each must do. Order
// dispatch writes a plan into an idle list; the simulation step runs the lists,
// waits for the units of one step to finish before starting the next, and
// turns each entry into the unit's order list of state codes.
#include "host/types.h"

constexpr i32 CMD_LIST_COUNT = 128;
constexpr i32 CMD_LIST_STEPS = 10;
constexpr i32 CMD_LIST_ENTRIES = 16;
// A list's step word: 0..9 the next step to start, 10 idle, anything else is
// aborted on the next pass of the runner.
constexpr i32 CMD_STEP_IDLE = 10;
constexpr i32 CMD_STEP_ABORT = 20;
// The map project loader leaves every step word at this; the runner idles it.
constexpr i32 CMD_STEP_UNSET = 0x7F7F7F7F;

// One order step. Saved games hold the lists raw, so the layout is fixed.
struct CommandListEntry {
    i32 actor_id;    // object id of the unit that carries it out; 0 = empty entry
    i32 order_code;  // ORDER_*; 0 = none
    i32 x, y;        // order point, world units
    i32 target_id;   // target's object id; for a builder's ORDER_GO_BUILD the build row
    // Above 0: the view follows the actor in this camera mode; below 0: speed
    // := -value / 100; 0: full speed.
    i32 speed_or_view;
    i32 helper_id;  // a second object (ORDER_GO_BUILD: what to build beside or upon)
};
constexpr i32 COMMAND_ENTRY_SIZE = 28;
static_assert(sizeof(CommandListEntry) == COMMAND_ENTRY_SIZE);

struct CommandList {
    CommandListEntry entries[CMD_LIST_STEPS][CMD_LIST_ENTRIES];
};
constexpr i32 COMMAND_LIST_SIZE = 4480;
static_assert(sizeof(CommandList) == COMMAND_LIST_SIZE);

extern CommandList command_list_table[CMD_LIST_COUNT];
// Per list, parallel to the table (saved games keep them as separate arrays).
extern i32 list_step[CMD_LIST_COUNT];
extern i32 list_delay[CMD_LIST_COUNT];        // runner passes to wait
extern i32 list_owner_id[CMD_LIST_COUNT];     // a script's commander; 0 none
extern i32 list_script_link[CMD_LIST_COUNT];  // handed to the owner when the list ends
extern i32 list_helper_id[CMD_LIST_COUNT];    // what non-builders attack on ORDER_GO_BUILD
extern u8 list_mark[CMD_LIST_COUNT];          // the interface's mark

// The row a command list has the camera follow (camera mode 3); 0 none.
extern i32 command_list_camera_row;
// Set while the runner starts a list's first step.
extern i32 command_list_first_step;

// Every list idle and empty (mission reset and tests).
void obj_reset_command_lists();
// What loading a map project leaves: empty entries, no owners or delays, and
// every step word at CMD_STEP_UNSET.
void obj_clear_command_lists_for_project();

// Once per simulation step: runs every list.
void obj_run_command_lists();
// Gives the entry's order to its actor; 1 (also for anything out of range).
i32 obj_execute_command_entry(i32 list, i32 step, i32 entry);
// Once per step after the runner: marks the units active lists still need.
void obj_mark_commanded();
// 1 when the row's OBJF_COMMANDED flag is set.
i32 obj_is_commanded(i32 row);
// Strikes the object (by its id) out of every active list.
void obj_remove_id_from_command_lists(i32 row);
// As above for the object, its boarding carrier while boarding and its passengers.
void obj_remove_from_command_lists(i32 row);
// 1 when another running list still has to run an order for a unit of this one.
i32 obj_command_lists_conflict(i32 list);
