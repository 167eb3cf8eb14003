#pragma once
// Per-frame services of the unit AI that the mission loop calls (the display
// smoothing, screen flash and patrol route come with their own header), and
// the damage entry its developer key uses.
// Stand-in until these services are written: the game-end test never
// answers, damage only takes health away, the U key does nothing.
#include "ai/display_smoothing.h"
#include "host/types.h"

// 0 running, 1 won, 2 lost (skirmish and network games).
i32 ai_poll_game_end();
// Per frame in single play: the U key's build shortcut.
void ai_handle_u_hotkey();
// Damage to an object from another (attacker row -1: nobody).
void ai_apply_damage(i32 target_row, i32 amount, i32 attacker_row);
