#pragma once
// The save/load menu. The slot it chooses and the reader the mission loader
// calls are in sim/saved_game_file.h; the writer is in shell/save_file.h.
#include "host/types.h"
#include "sim/saved_game_file.h"

// At most this many slot files are listed; the list holds one more entry,
// the empty one, within the same count.
constexpr i32 SAVE_MENU_MAX_ENTRIES = 99;
// A typed name holds at most 31 characters; a shorter one than 2 is refused.
constexpr i32 SAVE_MENU_TYPED_NAME_SIZE = 32;
constexpr i32 SAVE_MENU_SHORTEST_NAME = 2;

// The menu answers slot + this when a saved game was chosen for loading.
constexpr i32 SAVE_SLOT_FIRST_GAME = 2;

// The mission of the saved game the save/load menu chose last.
extern i32 save_chosen_mission;

// The save/load menu: 0 when the player left, slot + 2 when a saved game
// was chosen for loading. With pending_load_slot -1 on entry it only loads
// (a menu page); from the mission's menu it saves as well. A load also sets
// skirmish_active from the file, remembers its mission and clears the
// start-map request.
i32 save_run_menu();

// Pumps messages and services sound for ms milliseconds of the host clock,
// sleeping between frames.
void save_wait_pumping(u32 ms);

// Pumps and services sound for a second, then waits until Escape and every
// mouse button are let go, so the screen below does not take the same press.
void save_wait_input_release();

// The menu's art; a picture whose file is missing stays empty.
void save_load_menu_images();
void save_free_menu_images();
