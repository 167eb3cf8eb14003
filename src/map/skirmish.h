#pragma once
// The skirmish sides as the mission loader places and loads them; the set-up
// screen (shell/skirmish_setup.h) chooses them.
#include "host/types.h"

// The two skirmish sides' records in the player table.
constexpr i32 SKIRMISH_PLAYER = 0, SKIRMISH_COMPUTER = 1;
// A skirmish record's army word.
constexpr i32 ARMY_ILA = 0, ARMY_US = 1;

// The army word of skirmish player slot i (0 the player, 1 the computer):
// 1 = US, 0 = ILA. The headquarters placement reads one slot's word as the
// other side's army (non-zero: the other side is ILA), so each side stands
// at its own army's headquarters.
i32 shell_get_player_slot_flag(i32 slot);
// Picks the opponent's command-script folder from its headquarters position:
// the big-map scripts on a map shown at another zoom, else the sea scripts
// when there is open water near it, else the standard ones.
void shell_choose_skirmish_script_folder(i32 x, i32 y);
// Back to the standard scripts.
void shell_reset_skirmish_script_folder();
// One player load of the mission file per skirmish side, each with its
// camouflage (cammo slot 0 the player, 1 the computer) and its army's
// blocks; leaves local_player_slot at 2. Returns the computer's load.
i32 shell_load_side_camouflage();
