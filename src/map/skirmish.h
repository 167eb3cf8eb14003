#pragma once
// The skirmish sides as the mission loader places and loads them; the set-up
// screen (shell/skirmish_setup.h) chooses them.
#include "host/types.h"

// The side word of skirmish player slot i (0 the player, 1 the opponent);
// non-zero = ILA.
i32 shell_get_player_slot_flag(i32 slot);
// Picks the opponent's command-script folder from its headquarters position.
void shell_choose_skirmish_script_folder(i32 x, i32 y);
// One player load of the mission file per skirmish side, each with its
// camouflage; leaves local_player_slot at 2.
void shell_load_side_camouflage();
