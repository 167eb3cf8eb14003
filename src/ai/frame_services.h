#pragma once
// Per-frame and display services of the unit AI that the mission loop calls,
// and the damage entry its developer key uses.
// Stand-in until these services are written: the game-end test never
// answers, damage only takes health away, the rest does nothing.
#include "host/types.h"

// 0 running, 1 won, 2 lost (skirmish and network games).
i32 ai_poll_game_end();
// Per frame while not paused: every object's display position follows it.
void ai_smooth_all_display_positions();
// Per frame in single play: the U key's build shortcut.
void ai_handle_u_hotkey();
// Per frame: the full-screen fade.
void ai_fade_screen_overlay();
// The edited patrol route.
void ai_draw_patrol_route();
// Damage to an object from another (attacker row -1: nobody).
void ai_apply_damage(i32 target_row, i32 amount, i32 attacker_row);
