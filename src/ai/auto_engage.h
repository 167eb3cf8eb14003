#pragma once
// Auto-engage, defending friends and re-targeting. Waiting, patrolling and
// moving units run an engagement scan every step: the first looks for an
// enemy around the unit that its weapon can answer and that it can see, the
// second for a friend under attack nearby whose attacker it can answer.
// Either takes over the unit's process for the fight and hands it back, with
// the target the unit had, when the fight is over. Both are also object
// processes (called once per step with the row).
#include "host/types.h"

// Steps a unit waits after a fight before it engages again.
constexpr i32 ENGAGE_COOLDOWN_STEPS = 20;
// engage_row while the first scans after an engagement keep a target that
// strays beyond the sight.
constexpr i32 ENGAGE_CHASE_STEPS = 220;
// Object events the engagement scans announce to the other machines.
constexpr i32 OBJECT_EVENT_ENGAGE = 1;
constexpr i32 OBJECT_EVENT_DEFEND = 2;

// Looks around the unit for an enemy and fights it: 0 when the unit may not
// engage at all, else 1.
i32 ai_auto_engage(i32 row);
// Looks around the unit for a friend under attack and fights the attacker: 0
// when it may not (or when it gave a grounded aircraft an attack order
// instead), else 1.
i32 ai_auto_engage_2(i32 row);

// 1 while the unit still cools down from its last fight (or order): never for
// a land unit on the ground that fires at aircraft, nor for an emplacement.
i32 ai_engage_cooldown_active(i32 row);
// 1 when the unit's health percent is below the limit and it is not idle.
i32 ai_below_health_percent(i32 row, i32 limit);

// 1 when the unit can fire at aircraft: an AIR unit with an air-to-air
// weapon, a LAND or SEA unit with a ground-to-air one; never a builder, nor a
// unit that is being carried or waits aboard.
i32 ai_has_usable_weapon(i32 row);

// The unit's target, or, when it has none, another enemy of the group its
// last target belonged to, which it is then ordered to attack; -1 when there
// is none (and the unit forgets the group).
i32 ai_find_target_group_enemy(i32 row);
