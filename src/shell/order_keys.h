#pragma once
// The shell's in-game keys that work on the selection: the unit category
// filter with its five buttons, the task-force keys, Insert and Ctrl+A, and
// the test of what the player may command.
#include "host/types.h"
#include "media/image.h"

// Unit category filter: 1 land, 2 sea, 3 air, 4 or 18 (definition types).
extern i32 unit_category_filter;
// The task force most recently built with Ctrl + digit (0 none yet).
extern i32 last_task_force;

constexpr i32 TASK_FORCE_MAX = 8;
// Names of task forces 0..8 as shown in the alert banner (before translation).
extern const char* const task_force_names[TASK_FORCE_MAX + 1];

// The buttons' pictures: active images of categories 1, 2, 3, 4, 18, then
// their hovered images, loaded with the mission's interface art.
constexpr i32 CATEGORY_BUTTON_COUNT = 5;
extern const char* const category_button_paths[2 * CATEGORY_BUTTON_COUNT];
extern Image category_button_images[2 * CATEGORY_BUTTON_COUNT];
void shell_load_category_buttons();
void shell_free_category_buttons();

// The category keys and buttons; `draw` says whether the buttons are drawn
// this frame.
void shell_handle_order_keys(i32 draw);
// Ctrl + digit builds a task force from the selection; a digit alone selects it.
void shell_handle_task_force_keys();
// Insert and Ctrl+A (the mission loop calls it only while attack mode and
// the pick are off).
void shell_handle_selection_keys();
