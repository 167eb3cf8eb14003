#include "ai/unit_state.h"

#include "map/path_requests.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

// stand-in: no supply carrier is ever held.
void ai_release_supply_carrier(i32) {}

// stand-in: no unit is coupled.
i32 ai_is_coupled_kind47(i32) { return 0; }

// stand-in: idle while it stands still and follows no path.
i32 ai_is_idle(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    return o.process != path_follow_handler && o.vel_x == 0.0f && o.vel_y == 0.0f;
}

void ai_restore_saved_destination(i32 row) {  // stand-in: aim := dest, as it will stay.
    if (!obj_row_in_table(row)) return;
    object_table[row].aim_x = object_table[row].dest_x;
    object_table[row].aim_y = object_table[row].dest_y;
}

// stand-in: the object's own name, else its definition's description or name;
// carried passengers and package names do not stand in yet.
const char* ai_object_name_record(i32 row) {
    if (!obj_row_in_table(row)) return "";
    if (object_table[row].name[0] != '\0') return object_table[row].name;
    const ResourceDef* d = def_of_row(row);
    if (!d) return "";
    return d->desc[0] != '\0' ? d->desc : d->name;
}

// stand-in: answers whether the unit would be sent home (airborne, out of
// ammunition, with AIR_AMMO) but gives it no order yet.
i32 ai_return_unit_to_home(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || placement_table[row].altitude <= 0) return 0;
    return object_table[row].ammo == 0 && d->air_ammo != 0 ? 1 : 0;
}
