#pragma once
// Carriers, launchers and unit reactions: units leaving and walking up to a
// carrier, aircraft parked on a carrier's deck, the missile launcher's
// raise-and-fire sequence and its reload, a fighter's break turn, and the
// reactions other code applies to a unit (engage, dive, loop, decoy).
#include "host/types.h"

// Where a carrier's aircraft stand, by their place in its passenger list:
// x, y, z in the carrier's model space.
constexpr i32 DECK_SLOTS = 8;
extern const f32 deck_slot_table[DECK_SLOTS][3];

// Per step while a launcher's countdown runs (and the process of state 107):
// raises the missile and puffs smoke. Returns 1.
i32 ai_spawn_launch_smoke(i32 row);
// Gives a placed or fired launcher its next missile and lowers its arm.
void ai_spawn_launcher_projectile(i32 row);

// Leaving a carrier at its exit point: 1 when the unit was handed a queued
// order instead (it stays aboard), else 0.
i32 ai_release_from_carrier(i32 row);
// Parks a carrier's aircraft on its deck slots at its drawn position; per
// frame from the display smoothing.
void ai_place_carried_units(i32 row);

// A fighter past its target veers away, to the side its target's flight
// suggests.
void ai_choose_break_turn(i32 row);
// Walking up to a carrier: the goal becomes the carrier's door; engineers
// walking to their HQ vehicle make it take off. Returns 1.
i32 ai_assign_hq_engineers(i32 row);

// Reactions, as the network and the defending states apply them.
enum UnitReaction : i32 {
    REACTION_ENGAGE = 0,
    REACTION_DEFEND = 1,
    REACTION_ENGAGE_2 = 2,
    REACTION_NONE = 3,
    REACTION_DIVE = 4,
    REACTION_LOOP = 5,
    REACTION_DECOY = 6,
};
// The reaction cooldown (engage_data) grows by this much per manoeuvre.
constexpr i32 REACTION_COOLDOWN = 10;
// A decoy costs the side this much supply, and only a side with more pays.
constexpr i32 DECOY_COST = 50;
// A unit's engaging state keeps the behaviour to return to in `reaction`,
// as its state code + 1 (0: none).
void ai_apply_unit_reaction(i32 row, i32 target, i32 reaction);
