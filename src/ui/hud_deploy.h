#pragma once
// The deploy list of a producer and the rules every entry is checked against
// each frame: rules of engagement, supply, the entry's eight requirements
// (count limits and buildings needed nearby), the per-player unit limits of
// network games and the queue limit. The command scripts ask the same rules
// for their build and deploy checks. The panel and the placement of
// buildings that a construction unit raises are here too.
//
// An entry is a row of build_row_table; a producer's build_cursor
// (object_table[].build_slot) is the index of its current entry within its
// list.
#include "host/types.h"
#include "map/packages.h"

// --- Panel state ---------------------------------------------------------------------

// First entry shown (steps of 5), the producer shown last frame (a change
// resets the scroll), the slot hovered last frame (-1 none).
extern i32 deploy_scroll;
extern i32 deploy_last_producer;
extern i32 deploy_hover_slot;
// The smallest remaining count of the count limits of the entry checked
// last (0 when one is used up); -1 when none of its requirements is a limit.
extern i32 deploy_limit_left;

// The slots shown at once, and the deliveries a producer can have queued.
constexpr i32 DEPLOY_SLOTS = 10;
constexpr i32 DEPLOY_SCROLL_STEP = 5;
constexpr i32 DEPLOY_QUEUE_MAX = 7;
// Alt plus letter i orders entry i of the whole list.
constexpr char DEPLOY_HOTKEYS[] = "QWERTASDFGZXCVB";
constexpr i32 DEPLOY_HOTKEY_COUNT = sizeof DEPLOY_HOTKEYS - 1;

// What the last hud_count_deployable found, per build row: each requirement
// met or not and its remaining count (count limits), and whether the entry
// was refused before its requirements were looked at.
struct DeployCheck {
    i32 refused;
    i32 met[BUILD_PAIRS];
    i32 left[BUILD_PAIRS];
};
extern DeployCheck deploy_checks[BUILD_ROW_MAX];

// In network games the total of units a player may have, units and queued
// arrivals together.
constexpr i32 NET_UNIT_CAP = 200;

// --- The rules -------------------------------------------------------------------------

// The build list of the producer's definition, or null (no producer, no
// list, or an index the tables do not hold).
const BuildList* hud_build_list_of(i32 producer);
// The entry under the producer's build_cursor (held to its list), or -1.
i32 hud_current_deploy_entry(i32 producer);
// Evaluates every entry of the producer's list into deploy_checks; returns
// the list's end index (0 when the producer has no list).
i32 hud_count_deployable(i32 producer);
// 1 when the entry may be deployed: the rules of engagement allow it, it was
// not refused and every requirement with a definition is met (as the last
// hud_count_deployable found). Sets deploy_limit_left.
i32 hud_deploy_type_allowed(i32 entry);
// hud_count_deployable, then 1 when the current entry is allowed and the
// producer's side has its cost in supply.
i32 hud_can_deploy_another(i32 producer);
// The requirements of one entry tested at a point: 1 met, 0 not met, 5 when
// the entry is to be built at its required building standing right there.
// In counting mode, buildings needed within 6 to 10 units count anywhere
// and no candidate sites are listed.
constexpr i32 DEPLOY_AT_BUILDING = 5;
i32 hud_deploy_from_slot(i32 producer, i32 entry, i32 x, i32 y, i32 counting = 0);
// The site test for the current entry's definition, or the unit's drop
// definition (use_drop set): visibility, flatness and the build site.
i32 hud_can_deploy_at(i32 row, i32 x, i32 y, i32 radius, i32 default_terrain, i32 use_drop);
i32 hud_can_deploy_at_slot(i32 row, i32 x, i32 y, i32 radius, i32 default_terrain);
// 1 when every height sampled over the site differs by at most 32 from the
// height at its centre.
i32 hud_site_is_flat(i32 x, i32 y, i32 r);
// The arrival entries of the producer that are running, smallest countdown
// first, into out (ARRIVAL_QUEUE_MAX entries); their number.
i32 hud_list_deploy_queue(i32 producer, i32* out);
// Running arrivals of the producer that will be delivered into it.
i32 hud_count_units_with_order(i32 producer);
// Cancels one arrival entry (refund, the later deliveries move up). 1 done.
i32 hud_cancel_deploy_entry(i32 entry);
// The first used dynamic row other than `except`, on the ground, within 32
// units of the point on both axes; 0 when none.
i32 hud_find_unit_near(i32 x, i32 y, i32 except);
// The name of an entry as the rules of engagement know it: blanks as '_'.
void hud_deploy_rule_name(const BuildRow& row, char out[BUILD_NAME_SIZE]);
// The category the rules of engagement test: the package class, or the
// definition's second TYPE when set, else its TYPE.
i32 hud_deploy_category(const BuildRow& row);
// Orders an entry of kinds 1 to 4 and 6 into the arrival queue; 1 queued.
i32 hud_queue_deploy_entry(i32 producer, i32 entry);
// The side's count of a count limit's definition or package, with the next
// requirement's when that is a limit too (requirement k of the row).
i32 hud_deploy_limit_count(const BuildRow& row, i32 k, i32 player, i32 side);
// The side's empty pads less its package deliveries coming in by plane.
i32 hud_free_pads(i32 side);

// --- Panel and placement --------------------------------------------------------------

// Slot n's top-left corner on the screen.
i32 hud_deploy_slot_x(i32 n);
i32 hud_deploy_slot_y(i32 n);
// The clock step (0..17) a queued delivery shows: 0 until its own turn
// comes, then filling as its countdown runs out.
i32 hud_deploy_clock_step(i32 entry);
// Command mode 9 of a construction unit: the ghost at the cursor and the
// order on the chosen location. The selected-unit panel runs it.
void hud_run_placement(i32 row, i32 draw);
// Panel words back to a fresh mission's.
void hud_reset_deploy_panel();
