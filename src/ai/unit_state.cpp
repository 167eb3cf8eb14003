#include "ai/unit_state.h"

#include "map/path_requests.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "map/path_requests.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/weapons.h"

i32 secondary_building_pairs_ready = 0;

namespace {

// Set down by its carrier and waiting to be picked up again.
constexpr u8 CARRY_SET_DOWN = 4;

constexpr const char* SECONDARY_BUILDINGS[][2] = {
    {"US_Barracks2", "US_Barracks"},
    {"ILA_Barracks2", "ILA_Barracks"},
    {"US_Vehicle_Yard2", "US_Vehicle_Yard"},
    {"ILA_Vehicle_Yard2", "ILA_Vehicle_Yard"},
};
constexpr i32 SECONDARY_PAIRS = 4;
// One set of pairs per player slot (0 single play), as each player in a
// network game loads definitions of their own.
constexpr i32 PAIR_SLOTS = OBJ_MAX_OWNER + 1;
i32 secondary_pairs[PAIR_SLOTS][SECONDARY_PAIRS][2];
bool pairs_built[PAIR_SLOTS];

bool waiting_process(const ObjectRecord& o) {
    const ObjectProcess p = o.process;
    return p == nullptr || (p == ai_state_open_silo_fire && o.target < 0) || p == ai_state_do_nothing ||
           p == ai_state_wait_for_orders || p == ai_state_wait_with_radar || p == ai_state_wait_for_orders_2 ||
           p == ai_state_wait_and_defend || p == ai_state_plane_waiting || p == ai_state_heli_waiting ||
           p == wpn_state_fire_ordnance;
}

i32 lookup(const char* name, i32 slot) {
    return slot > 0 ? def_find_by_name_for_player(name, slot - 1) : def_find_by_name(name);
}

i32 armor_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : -1;
}

}  // namespace

i32 ai_is_idle(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.process == path_follow_handler) return 0;
    return waiting_process(o) || o.carry_state == CARRY_SET_DOWN || (o.vel_x == 0.0f && o.vel_y == 0.0f);
}

i32 ai_is_idle_by_handler(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER) return 0;
    return waiting_process(o) || o.carry_state == CARRY_SET_DOWN;
}

void ai_restore_saved_destination(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    o.aim_x = o.dest_x;
    o.aim_y = o.dest_y;
}

i32 ai_map_secondary_production_building(i32 def, i32 row) {
    if (!secondary_building_pairs_ready) {
        for (bool& b : pairs_built) b = false;
        secondary_building_pairs_ready = 1;
    }
    i32 slot = 0;
    if (net_state != NET_STATE_OFF && obj_row_in_table(row)) {
        const i32 owner = object_table[row].owner;
        slot = owner >= 1 && owner <= OBJ_MAX_OWNER ? owner : 0;
    }
    if (!pairs_built[slot]) {
        for (i32 k = 0; k < SECONDARY_PAIRS; ++k)
            for (i32 side = 0; side < 2; ++side) secondary_pairs[slot][k][side] = lookup(SECONDARY_BUILDINGS[k][side], slot);
        pairs_built[slot] = true;
    }
    for (const auto& pair : secondary_pairs[slot])
        if (pair[0] > 0 && pair[0] == def && pair[1] > 0) return pair[1];
    return def;
}

// stand-in: no supply carrier is ever held.
void ai_release_supply_carrier(i32) {}

i32 ai_is_coupled_kind47(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (armor_of(row) == ARMOR_INFANTRY_COUPLED) {
        const i32 c = obj_linked_row(o.carrier);
        if (c >= 0 && object_table[c].passenger_count == 1) return 1;
    }
    return o.passenger_count == 1 && obj_row_in_table(o.passengers[0]) &&
           armor_of(o.passengers[0]) == ARMOR_INFANTRY_COUPLED;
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
