#pragma once
// Damage to objects: the one place where an object loses health, the kill
// bookkeeping that goes with a death, the count of area weapons fired, and
// the rule for which machine may tell this one about damage.
#include "host/types.h"

// Nuclear blasts set off: in a network game at the owner's player slot (1..4),
// in single play at 2 for side 1 and 3 for side 2.
constexpr i32 AREA_WEAPON_SLOTS = 5;
extern i32 area_weapon_count[AREA_WEAPON_SLOTS];

// Damage to an object from another (attacker row 0 or less: nobody). The
// amount is scaled by veterancy, armour and the counter-unit rule, counted in
// points and turned into damage steps; a death does the kill bookkeeping.
void ai_apply_damage(i32 target_row, i32 amount, i32 attacker_row);
// Counts one area weapon for the row's player (network) or side.
void ai_count_area_weapon_for_side(i32 row);

// What another machine may tell this one. Damage comes from the host, or from
// the machine that owns the mine named as the attacker; re-keying and counter
// changes come from the owner of the id (owner slot in bits 24..27), except
// the -2 counter a morale mine's owner sends for the mine's victim. A unit's
// dive, loop or decoy (reactions 4, 5, 6) comes from the unit's owner; an
// engagement or a defence (reactions 0, 1, 2) only from the host, which alone
// decides who fights. The area a charge or mine takes away, and a shot aimed
// at a point, come only from the owner of the object that made them. A unit
// jammed, and the state sent with it, comes from the host; an object put in
// another's place (id: the object replaced) from that object's owner.
enum RemoteEventKind : i32 {
    REMOTE_DAMAGE = 0,
    REMOTE_REKEY = 1,
    REMOTE_COUNTER = 2,
    REMOTE_UNIT_REACTION = 3,
    REMOTE_AREA_REMOVAL = 4,
    REMOTE_AIMED_FIRE = 5,
    REMOTE_JAMMED = 6,
    REMOTE_SUCCESSOR = 7,
};
constexpr i32 MORALE_MINE_COUNTER = -2;
// sender: the sending player's slot + 1 (1..4); id: the object the event is
// about (the target, the old id, the counted object); attacker_id: a damage
// event's attacker; amount: a counter event's amount, a reaction's number. 1
// when it may be applied.
i32 ai_remote_event_allowed(i32 kind, i32 sender, i32 sender_is_host, i32 id, i32 attacker_id,
                            i32 amount);
// The player slot + 1 (1..4) that made an object id; 0 outside that range.
i32 ai_owner_of_id(i32 id);
