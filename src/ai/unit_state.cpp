#include "ai/unit_state.h"

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "ai/carrier_links.h"
#include "ai/construction.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "map/path_requests.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "script/trigger_events.h"
#include "sim/armour_classes.h"
#include "sim/command_lists.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/unit_voice.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/packages.h"

i32 secondary_building_pairs_ready = 0;
const char* object_name_text = "";

namespace {

// A neutralised unit waits this many steps before it can be hit so again.
constexpr i32 NEUTRALISED_STEPS = 4;
// The step a supply source waits for a new carrier grows by one for every
// this many units between it and a carrier lost on the way.
constexpr i32 SUPPLY_DELAY_DISTANCE = 64;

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
i32 secondary_building_pairs[PAIR_SLOTS][SECONDARY_PAIRS][2];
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
            for (i32 side = 0; side < 2; ++side)
                secondary_building_pairs[slot][k][side] = lookup(SECONDARY_BUILDINGS[k][side], slot);
        pairs_built[slot] = true;
    }
    for (const auto& pair : secondary_building_pairs[slot])
        if (pair[0] > 0 && pair[0] == def && pair[1] > 0) return pair[1];
    return def;
}

void ai_release_supply_carrier(i32 row) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 source = obj_find_by_id(o.group_key);
    if (source <= 0 || !obj_live_row(source)) return;
    const ResourceDef* sd = def_of_row(source);
    if (!sd || sd->supply_line[0] <= 0) return;
    o.group_key = 0;
    ObjectRecord& s = object_table[source];
    if (s.supply_source <= 0 || (o.flags & OBJF_REKEYED)) return;
    const PlacementRecord& p = placement_table[row];
    const PlacementRecord& sp = placement_table[source];
    s.state_counter = -(ai_int_distance(p.x, p.y, sp.x, sp.y) / SUPPLY_DELAY_DISTANCE);
    --s.supply_source;
}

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

namespace {

// The package a dynamic object belongs to (3 and above), else 0.
i32 package_of(const ObjectRecord& o) {
    const i32 k = group_package(o);
    return k >= PACKAGE_RESERVED && k < PACKAGE_MAX ? k : 0;
}

const char* definition_name(i32 row) { return def_display_name(def_of_row(row)); }

// A package member is named after its package, the rest after their
// definition. `empty_falls_back`: an empty short name counts as none.
const char* unit_name(i32 row, bool empty_falls_back) {
    const i32 k = package_of(object_table[row]);
    if (k == 0) return definition_name(row);
    const char* shown = package_table[k].short_name;
    if (shown && !(empty_falls_back && shown[0] == '\0')) return shown;
    return package_table[k].name;
}

const char* keep_name(const char* text) {
    object_name_text = text;
    return text;
}

}  // namespace

const char* ai_object_name_record(i32 row) {
    if (!obj_row_in_table(row)) return keep_name("");
    if (row < static_object_count) return keep_name(object_table[row].name_flag);
    const ObjectRecord& o = object_table[row];
    if (o.carry_state == CARRY_PASSES_CLICKS && o.passenger_count > 0) {
        const i32 first = o.passengers[0];
        if (first >= static_object_count && obj_live_row(first)) row = first;
    }
    return keep_name(unit_name(row, false));
}

const char* ai_root_object_name_record(i32 row) {
    if (!obj_row_in_table(row)) return keep_name("");
    // A carrier chain from a saved game or a peer may run in a circle: it is
    // never followed further than the table has rows.
    for (i32 hops = 0; hops < OBJ_TABLE_ROWS; ++hops) {
        const ObjectRecord& o = object_table[row];
        const i32 up = obj_linked_row(o.carrier != 0 ? o.carrier : o.boarding_carrier);
        if (up < 0 || up == row) break;
        row = up;
    }
    if (row < static_object_count) return keep_name(object_table[row].name_flag);
    return keep_name(unit_name(row, true));
}

i32 ai_return_unit_to_home(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d || placement_table[row].altitude <= 0) return 0;
    ObjectRecord& o = object_table[row];
    if (o.ammo != 0 || d->air_ammo == 0) return 0;
    // A package member goes home with its package: only the lead turns it.
    if (package_of(o) != 0 && group_role(o) != 1) return 0;
    obj_drop_queued_orders_of(row);
    obj_remove_from_command_lists(row);
    snd_play_unit_voice(row, VOICE_RETURN_TO_BASE);
    ai_reset_destination_to_home(row);
    o.state_counter = 0;
    ai_give_order_if_own(row, o.dest_x, o.dest_y, 0, ORDER_RETURN_TO_BASE);
    return 1;
}

void ai_neutralise_unit(i32 row) {
    if (!obj_live_row(row)) return;
    ObjectRecord& o = object_table[row];
    if (o.countdown_step >= 1) return;
    PlacementRecord& p = placement_table[row];
    trigger_context_side = p.side;
    trig_handle_event(row, TRIGGER_EVENT_PSYOPS);
    trig_handle_event(row, TRIGGER_EVENT_DESTROYED);
    hud_make_group_leader(row);
    obj_remove_from_command_lists(row);
    obj_drop_queued_orders_of(row);
    o.army = 0;
    // Out of its carrier's passenger list too, so the carrier does not go on
    // counting a unit that has left it.
    ai_leave_carrier(row);
    o.state_counter = 0;
    o.order_position = 0;
    o.order_list[0] = OBJ_ORDER_LIST_END;
    o.process = ai_state_wait_for_orders_2;
    o.task_force = 0;
    o.countdown_step = NEUTRALISED_STEPS;
    o.protect_target = 0;
    o.target = -1;
    o.speed = o.base_speed = o.max_speed = 0.0f;
    o.vel_x = o.vel_y = 0.0f;
    p.side = SIDE_BRIDGE;  // side 0: neither army's from now on
}
