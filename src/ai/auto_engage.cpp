#include "ai/auto_engage.h"

#include "sim/command_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 SLOT_AIR_TO_AIR = 0;
constexpr i32 SLOT_GROUND_TO_AIR = 2;

}  // namespace

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage_2(i32) { return 1; }

i32 ai_find_target_group_enemy(i32, i32) { return 0; }  // stand-in: no group.

i32 ai_has_usable_weapon(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.primary_command == CMD_BUILDER || o.carry_state != 0) return 0;
    i32 slot = -1;
    if (d->type == DEF_TYPE_AIR) slot = SLOT_AIR_TO_AIR;
    else if (d->type == DEF_TYPE_LAND || d->type == DEF_TYPE_SEA) slot = SLOT_GROUND_TO_AIR;
    return slot >= 0 && o.slot_weapon[slot] >= 1 ? 1 : 0;
}
