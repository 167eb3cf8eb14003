#pragma once
// The unit roster and the target panel share the right part of the lower
// panel. The roster lists the player's units of the class the information
// box shows, with a status letter each, and selects them; while an attack
// target is being picked, the target panel lists the spotted enemies in
// reach instead, and a click there gives the attack.
#include "host/types.h"
#include "sim/objects.h"

// Lists hold up to one row per table row.
constexpr i32 PANEL_LIST_MAX = OBJ_TABLE_ROWS;

// The roster's rows of this frame, in the order shown; returns the count.
i32 hud_list_roster_rows(i32* list);
// A roster cell's status letter ('C', 'B', 'E', 'F', 'A'), or 0 when the
// cell shows none (an idle unit shows its health bar instead, when it flies).
// 'E': a dropper at work in the air (drops left, a definition to drop) while
// it patrols.
char hud_roster_status_letter(i32 row);
// 1 when the cell shows the unit's health bar: an idle flier, or a dropper
// at work that is not loading or unloading.
i32 hud_roster_shows_health_bar(i32 row);

// The target panel's first shown row and the number of targets listed last.
extern i32 target_scroll;
extern i32 target_count;
// The rows the target panel lists, rebuilt each time it is drawn (saved
// games keep it as they found it).
extern i32 target_list[PANEL_LIST_MAX];
// Fills list with the spotted enemies the selected unit can reach (every
// spotted enemy when no single unit is selected) and stores the count.
void hud_list_targets_in_range(i32* list);
// The same, returning the count.
i32 hud_count_targets_in_range(i32* list);
