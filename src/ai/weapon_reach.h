#pragma once
// Weapon choice, weapon reach and point searches. A unit carries up to five
// weapons, one per engagement category (its slots); before it fires,
// approaches or picks a target the behaviours ask which weapon applies and
// how far it reaches. The small searches the behaviours share live here too:
// free water and shore near a point, explosions near a point, and whether an
// object is on the screen.
#include <cmath>

#include "host/types.h"

// Integer distance between two points, the measure every reach test counts
// in: the root of the 64-bit sum of the squared truncated differences, so
// that positions far off the map (or straight from a saved game) cannot
// overflow.
inline i32 ai_int_distance(f64 x0, f64 y0, f64 x1, f64 y1) {
    const i64 dx = static_cast<i64>(x1) - static_cast<i64>(x0);
    const i64 dy = static_cast<i64>(y1) - static_cast<i64>(y0);
    const f64 d = std::sqrt(static_cast<f64>(dx * dx + dy * dy));
    return d > 2147483647.0 ? 2147483647 : static_cast<i32>(d);
}

// Engagement categories: the slot a weapon for the pairing comes from.
constexpr i32 ENGAGE_AIR_TO_AIR = 0;
constexpr i32 ENGAGE_AIR_TO_GROUND = 1;  // also a ship against a ship with a slot-1 weapon
constexpr i32 ENGAGE_GROUND_TO_AIR = 2;
constexpr i32 ENGAGE_GROUND_TO_GROUND = 3;
constexpr i32 ENGAGE_INFANTRY = 4;

// Engagement flags of a slot (slot_flags) and of the current weapon.
constexpr i32 WEAPON_HITS_GROUND = 1;
constexpr i32 WEAPON_HITS_AIR = 2;
// Fires along target_heading without turning the hull to the target.
constexpr i32 WEAPON_TURRET_FIRE = 4;

// weapon_slot with this bit set names the passenger (low 15 bits) whose
// weapon the unit has borrowed.
constexpr u32 WEAPON_LENT_BY_ROW = 0x80000000u;
constexpr i32 WEAPON_LENDER_ROW_MASK = 0x7FFF;

// The launch countdown in `smoke`: a launch sets it to the start and the
// step counts it up by one; the launch is under way while it is below the end.
constexpr i32 LAUNCH_COUNTDOWN_START = -120;
constexpr i32 LAUNCH_COUNTDOWN_END = -110;

// Every call of the free-water search counts here.
extern i32 water_search_count;
// Set by the command-script interpreter around its own calls: the water
// search then looks past impassable tiles.
extern i32 water_search_through_nopass;

// --- Weapon choice ----------------------------------------------------------------

// Loads the weapon that applies to the unit's own target (or to no target)
// into its current-weapon fields: 1 when one was loaded, 0 when the unit has
// none for it (the current weapon is then cleared, or left alone for a bare
// launcher and a grounded aircraft).
i32 ai_select_weapon_for_target(i32 row);
// The same for the given target, without asking whether the current weapon
// can hit that kind of target at all.
i32 ai_select_weapon_for_row(i32 row, i32 target_row);

// Makes the weapon of slot 0..OBJ_WEAPON_SLOTS-1 the unit's current one.
void ai_load_weapon_slot(i32 row, i32 slot);

// --- Reach ------------------------------------------------------------------------------

// The reach usable against the target when it is within it; 0 when the unit
// cannot engage it (a ship's reach against land is measured to the water
// next to the target).
i32 ai_weapon_range_if_in_range(i32 row, i32 target_row);
// The reach against the target, a borrowed passenger weapon included; a unit
// with nothing in the target's slot keeps its current reach, at least 160.
i32 ai_weapon_range_with_passengers(i32 row, i32 target_row);
// The same without passenger weapons.
i32 ai_weapon_range_against(i32 row, i32 target_row);
// The first passenger that is a weapon of its own (it lends its ground
// weapon and fires it), or -1.
i32 ai_weapon_passenger(i32 row);
// 1 unless a ship is too far from the water next to a land target to reach it.
i32 ai_target_ground_within(i32 row, i32 target_row, i32 reach);
// What the unit's ground-to-ground weapon is: 0 for none or small arms; else
// 1, except that an aircraft gets the ordnance's TYPE (a large missile,
// barrier or morale charge is 1 for everyone).
i32 ai_ground_weapon_class(i32 row);

// --- Missile launches ---------------------------------------------------------------

// Loads the weapon for the object with the id and, when it is a large
// missile, starts the launch countdown: 1 when it was started.
i32 ai_start_missile_launch_at(i32 row, i32 target_id);
// 1 while the countdown is below its end, the first ten steps of a launch:
// the command lists hold the attack that long.
i32 ai_is_launch_countdown_done(i32 row);
// 1 while a carried unit must wait for its surfacing carrier to launch.
i32 ai_parent_launch_window_open(i32 row);

// --- Point searches ------------------------------------------------------------------

// The nearest open ocean point to (x, y) along 32 rays, with nothing standing
// within 64 of it: 1 and the point when found.
i32 ai_find_free_water_near(i32 x, i32 y, i32* out_x, i32* out_y);
// The same search under the name the shell and the panels know it by: the
// free place near (x, y) that a ship, or a skirmish side's sea play, needs.
inline i32 ai_find_free_ground_near(i32 x, i32 y, i32* out_x, i32* out_y) {
    return ai_find_free_water_near(x, y, out_x, out_y);
}
// The nearest shore: the land point 48 inland from the edge of the nearest
// open ocean, on the way back toward (x, y): 1 and the point when found.
i32 ai_find_free_shore_near(i32 x, i32 y, i32* out_x, i32* out_y);
// 1 when an object made after the mission loaded and marked as an explosion
// stands within the half side of the point in x and in y.
i32 ai_any_marked_object_near_point(i32 x, i32 y, i32 half_side);
// 1 when the object was last drawn inside the draw target (edges included);
// an object never drawn is not on screen.
i32 ai_is_on_screen(i32 row);

// The counter and the pass-through flag back to their start.
void ai_reset_weapon_reach();
