/*
 * Creates objects in the object and placement tables, which share row numbers, and takes them out
 * again. obj_spawn copies the caller's settings from the global spawn_context, asks the allocator
 * for a row, fills both records and the part rows from the definition, and leaves the context
 * cleared, so settings must be written anew before each call. Removal has two steps: obj_kill only
 * marks the row with obj_state_end, and that behaviour later deletes the parts and then the row.
 * In the play regime a row is freed in place and other rows keep their numbers; otherwise the rows
 * above move down and references to them are lowered.
 */
#include "sim/spawn.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ai/air_parks.h"
#include "ai/arrival_queue.h"
#include "ai/carrier_links.h"
#include "ai/construction.h"
#include "ai/object_bounds.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/process_tests.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "map/editor_state.h"
#include "map/passability.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/timers.h"
#include "render3d/lights.h"
#include "script/command_script.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/effects.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/rotation.h"
#include "sim/sequences.h"
#include "ui/packages.h"
#include "ui/selection.h"

SpawnContext spawn_context;
SpawnList spawn_package_list;
SpawnList spawn_received_list;
i32 destroyed_building_ring[DESTROYED_RING_SIZE];
// Unsigned on purpose of the modulo: 32 divides 2^32, so the write position stays in step even if
// the count wraps.
u32 destroyed_building_count = 0;

namespace {

constexpr i32 TIMER_OBJECTS_INIT = 13;
constexpr f32 HALF_ROOT_2 = 0.70710678f;

// Every return of obj_spawn after the timer starts goes through here. Clearing the context keeps
// one call's effect flag, mode or row hint from leaking into the next spawn, and the timer is
// stopped on failure as well as success.
i32 ends_spawn(i32 row) {
    spawn_context = SpawnContext{};
    plat_timer_stop(TIMER_OBJECTS_INIT);
    return row;
}

i32 in_editor() { return mission_editor_active || map_editor_active; }

i32 is_building_type(i32 type) { return type == DEF_TYPE_BUILDING || type == DEF_TYPE_LANDBASE; }

// Holds a 64-bit result at the ends of the i32 range instead of letting the conversion wrap:
// 3,000,000,000 becomes 2,147,483,647.
i32 saturated(i64 v) {
    return static_cast<i32>(std::clamp<i64>(v, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max()));
}

// Takes the next row and id of a package that another machine made; 0 when
// the list is used up.
i32 next_received(i32& row_hint, i32& id) {
    SpawnList& l = spawn_received_list;
    // Both counters are checked against the array size before either is used as an index, so a
    // count outside 0 to 64 makes the whole list unusable rather than reading past the arrays.
    if (l.count < 0 || l.count > SPAWN_LIST_MAX || l.read_index < 0 || l.read_index >= l.count)
        return 0;
    row_hint = l.rows[l.read_index];
    id = l.ids[l.read_index];
    // The entry counts as used even if remote_creation_acceptable then refuses it, so the package
    // members after it still meet their own rows and ids.
    ++l.read_index;
    return 1;
}

void append_created(i32 row, i32 id) {
    SpawnList& l = spawn_package_list;
    // A full list drops the entry silently: a 65th package member is still created, but its row
    // and id are not recorded.
    if (l.count < 0 || l.count >= SPAWN_LIST_MAX) return;
    l.rows[l.count] = row;
    l.ids[l.count] = id;
    ++l.count;
}

// A creation replayed for another machine must fit the sender's share of the
// table: a row of its own block that is free, and an id with its owner bits
// that nobody holds yet.
i32 remote_creation_acceptable(i32 owner, i32 row_hint, i32 id) {
    if (owner < 1 || owner > OBJ_MAX_OWNER) return 0;
    // A hint of 0 means that no particular row is asked for, and an id of 0 that none was given;
    // each is then left unchecked. A row at or past object_count passes without the free test
    // because the table has not grown that far.
    if (row_hint != 0) {
        if (!obj_row_in_block(row_hint, owner)) return 0;
        if (row_hint < object_count && !obj_row_is_free(row_hint)) return 0;
    }
    if (id != 0 && (!obj_id_belongs_to(id, owner) || obj_id_in_use(id))) return 0;
    return 1;
}

// Relies on the record having just been zeroed: fields skipped for an empty slot, and weapon_p5
// when there is no main weapon, keep that 0. The weapon_* fields are the main weapon, filled from
// slot 0 of the definition.
void copy_weapons(ObjectRecord& o, const ResourceDef& d) {
    for (i32 s = 0; s < OBJ_WEAPON_SLOTS; ++s) {
        o.slot_shots[s] = static_cast<i16>(d.shot_count[s]);
        if (d.linked_defs[s] < 1) {
            o.slot_weapon[s] = -1;
            continue;  // flags and values stay 0
        }
        o.slot_weapon[s] = d.linked_defs[s];
        o.slot_flags[s] = d.slot_flags[s];
        o.slot_p4[s] = d.slot_p4[s];
        o.slot_p3[s] = static_cast<i16>(d.slot_p3[s]);
        o.slot_p2[s] = static_cast<i16>(d.slot_p2[s]);
        o.slot_p5[s] = static_cast<i16>(d.slot_p5[s]);
    }
    // Without a main weapon there is nothing to fall back on, so this returns before the fallback
    // loop and empty middle slots stay at -1.
    if (d.linked_defs[0] < 1) {
        o.weapon_def = -1;
        o.weapon_flags = 0;
        o.weapon_p4 = d.slot_p4[0];
        o.weapon_p3 = 0;
        o.weapon_p2 = 0;
        o.weapon_shots = d.shot_count[0];
        return;
    }
    o.weapon_def = d.linked_defs[0];
    o.weapon_p4 = d.slot_p4[0];
    o.weapon_p3 = static_cast<i16>(d.slot_p3[0]);
    o.weapon_flags = d.slot_flags[0];
    o.weapon_p2 = static_cast<i16>(d.slot_p2[0]);
    o.weapon_p5 = d.slot_p5[0];
    o.weapon_shots = d.shot_count[0];
    // Empty middle slots fall back on the main weapon (keeping their own
    // shots); slot 4 (infantry) stays empty, without shots.
    if (d.linked_defs[4] < 1) o.slot_shots[4] = 0;
    for (i32 s = 1; s <= 3; ++s) {
        if (d.linked_defs[s] >= 1) continue;
        o.slot_weapon[s] = o.slot_weapon[0];
        o.slot_flags[s] = o.slot_flags[0];
        o.slot_p4[s] = o.slot_p4[0];
        o.slot_p3[s] = o.slot_p3[0];
        o.slot_p2[s] = o.slot_p2[0];
        o.slot_p5[s] = o.slot_p5[0];
    }
}

// The rectangle is the object's image centred on its position, with 32 units added on each side.
// For a 100 by 60 image at (500, 300) it runs from (418, 238) to (582, 362).
void rebuild_paths_under(i32 row, const ResourceDef& d) {
    const PlacementRecord& p = placement_table[row];
    i32 x = static_cast<i32>(p.x);
    i32 y = static_cast<i32>(p.y);
    i32 w = d.link_image[0].width;
    i32 h = d.link_image[0].height;
    path_rebuild_rect(x - w / 2 - 32, y - h / 2 - 32, x + w / 2 + 32, y + h / 2 + 32);
}

// Another machine learns of the removal: the host speaks for every object
// with an id, a client only for those it is meant to announce.
void announce_removal(i32 row, i32 check_kind) {
    if (net_state == NET_STATE_OFF) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (net_state == NET_STATE_HOST) {
        if (o.id != 0) net_send_object_removed(o.id);
        return;
    }
    const ResourceDef* d = def_at(o.def);
    if (o.id != 0 && (!check_kind || p.kind == PLACE_KIND_ANNOUNCED))
        net_send_object_removed(o.id);
    else if (o.alias_id != 0)
        net_send_object_removed(o.alias_id);
    else if (o.id != 0 && d && d->type == DEF_TYPE_BARRIER)
        net_send_object_removed(o.id);
}

// Cancels the deliveries still queued for a producer that is going away. Arrivals name their
// producer by object id, so this has to happen before the id is cleared; a producer without an id
// is left out, as 0 would not tell it from others.
void free_producer_arrivals(i32 row) {
    const ObjectRecord& o = object_table[row];
    const ResourceDef* d = def_at(o.def);
    if (row < static_object_count || !d || d->building_list < 0 || o.id == 0) return;
    for (PendingArrival& a : arrival_queue) {
        if (a.def_word == 0 || a.producer_id != o.id) continue;
        // Buttons are numbered from 1 and the flags from 0. Taking the queued flag off frees the
        // button from an arrival that no longer exists.
        if (a.button >= 1 && a.button <= DEPLOY_BUTTON_MAX)
            deploy_button_flags[a.button - 1] &= ~DEPLOY_FLAG_QUEUED;
        a = PendingArrival{};
    }
}

void release_light(i32 row) {
    i32& slot = object_table[row].light_slot;
    // Slot 0 means the object has no light, so slot 0 of the light table is never released here.
    if (slot >= 1 && slot < LIGHT_SLOTS) {
        light_table[slot][LIGHT_WORD_KIND] = 0;
        slot = 0;
    }
}

i32 any_dynamic_selected() {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].selection > 0 && !obj_row_is_free(r)) return 1;
    return 0;
}

// The interface's own row references: cleared when they name the row, and
// when rows shift, lowered when they name a row above it.
void drop_interface_references(i32 row, i32 shifted) {
    ObjectRecord& o = object_table[row];
    if (o.selection > 0) {
        // Cleared before any_dynamic_selected looks, or the row being removed would count as still
        // selected and the interface would keep its selection state.
        o.selection = 0;
        if (!any_dynamic_selected() && hud_selection_active) {
            hud_clear_selection_mark(1);
            hud_reset_selection_state();
        }
    }
    // The selected unit uses -1 for none, while the camera rows below use 0. With shifting,
    // removing row 9 turns a reference to row 12 into 11.
    if (hud_selected_unit == row)
        hud_selected_unit = -1;
    else if (shifted && hud_selected_unit > row)
        hud_selected_unit -= 1;
    if (camera_followed_row == row) {
        camera_followed_row = 0;
        camera_follow_mode = 0;
    } else if (shifted && camera_followed_row > row) {
        camera_followed_row -= 1;
    }
    if (command_list_camera_row == row && camera_follow_mode == 3)
        command_list_camera_row = 0;
    else if (shifted && command_list_camera_row > row)
        command_list_camera_row -= 1;
}

void kill_passenger(ObjectRecord& p) {
    p.carrier = 0;
    p.boarding_carrier = 0;
    p.process = obj_state_end;
    p.state_counter = 0;
}

// Carriers may carry carriers; a depth limit keeps a corrupt chain that loops
// from recursing for ever.
constexpr i32 RELEASE_DEPTH_MAX = 16;

void release_carried(i32 row, i32 depth) {
    if (row < 0 || row >= OBJ_TABLE_ROWS || depth > RELEASE_DEPTH_MAX) return;
    ObjectRecord& c = object_table[row];
    i32 count = obj_passenger_count(c);
    // Entries in the passenger list are plain rows, but carrier and boarding_carrier hold row + 1
    // so that 0 can mean none: passengers of row 300 carry 301.
    for (i32 k = 0; k < count; ++k) {
        i32 pr = c.passengers[k];
        if (pr < 0 || pr >= OBJ_TABLE_ROWS || pr == row) continue;
        ObjectRecord& p = object_table[pr];
        PlacementRecord& pp = placement_table[pr];
        if (p.carry_state == CARRY_AWAITING_ORDER) {
            p.carry_state = 0;
            obj_remove_from_command_lists(pr);
        }
        // Passengers already aboard die with the carrier, and those of a builder die even if they
        // were not aboard. Each may be a carrier itself, so its own passengers are released in
        // turn.
        if (p.carrier == row + 1 || c.primary_command == CMD_BUILDER) {
            kill_passenger(p);
            pp.side = SIDE_NEUTRAL;
            release_carried(pr, depth + 1);
        } else if (p.boarding_carrier == row + 1) {
            // A passenger still boarding normally survives and stops where it stands. One that is
            // already a smoke column is ended outright, and an aircraft caught in transition is
            // sent into its death behaviour.
            if (p.process == fx_state_smoke_column) {
                kill_passenger(p);
                pp.side = SIDE_NEUTRAL;
                continue;
            }
            if (ai_is_aircraft_in_transition(pr)) {
                p.process = wpn_state_death;
                p.state_counter = 0;
                pp.side = SIDE_NEUTRAL;
            }
            // Destination and home become the present position, so that the survivor does not keep
            // heading for a carrier that is gone.
            p.dest_x = p.home_x = static_cast<i32>(pp.x);
            p.dest_y = p.home_y = static_cast<i32>(pp.y);
            p.carrier = 0;
            p.boarding_carrier = 0;
        }
    }
}

// Removes part rows of row, last first; `all` also takes parts below the
// dynamic rows (the editors). Returns the owner's row, which moves when an
// editor removal shifts a part below it out.
i32 delete_parts(i32 row, i32 all) {
    for (i32 k = OBJ_PART_MAX - 1; k >= 0; --k) {
        // Fetched anew on each pass because row may have changed. In the editors, an owner at row
        // 10 with a part at row 7 sits at row 9 once that part is deleted.
        ObjectRecord& o = object_table[row];
        if (k >= o.part_count) continue;
        i32 part = o.part_rows[k];
        if (part <= 0 || part >= object_count || part == row) continue;
        if (!all && part < static_object_count) continue;
        i32 shifts = !obj_play_regime();
        obj_delete_row(part);
        if (shifts && part < row) row -= 1;
    }
    return row;
}

}  // namespace

void obj_reset_spawn_state() {
    spawn_context = SpawnContext{};
    spawn_package_list = SpawnList{};
    spawn_received_list = SpawnList{};
    std::memset(destroyed_building_ring, 0, sizeof destroyed_building_ring);
    destroyed_building_count = 0;
}

void obj_set_strength_from_def(ObjectRecord& o, const ResourceDef& d) {
    // Worked in 64 bits so that the products cannot wrap before saturated holds them. With
    // shield[0] of 40 a stage is 50, a carrier gets 150 and a building 500; three damage stages
    // give that building a max_health of 1500. The carrier class is tested first, so a building of
    // that class is multiplied by 3, not 10.
    i64 stage = static_cast<i64>(d.shield[0]) + 10;
    if (d.armor_class == ARMOR_CARRIER)
        stage *= 3;
    else if (is_building_type(d.type))
        stage *= 10;
    o.unit_health = saturated(stage);
    o.shield_2 = d.shield[1];
    o.max_health = d.damage_link_count != 0 ? saturated(static_cast<i64>(o.unit_health) * d.damage_link_count) : o.unit_health;
}

void obj_rally_point_beside(const ResourceDef& d, i32 x, i32 y, i32* rally_x, i32* rally_y) {
    // 225 degrees or 315 degrees from the centre, one radius out.
    const f32 c = d.deployment[DEPLOY_RALLY_SIDE] == DEPLOY_RALLY_SIDE_225 ? -HALF_ROOT_2 : HALF_ROOT_2;
    // Subtracting the negative sine adds to y. With a radius of 100 at (500, 500), the 225 degree
    // side gives about (429.3, 570.7) before truncation and the other side (570.7, 570.7).
    const f32 s = -HALF_ROOT_2;
    // A point at the ends of the range has its rally point held there.
    *rally_x = obj_truncate_coordinate(static_cast<f32>(x) + c * d.vectors[0]);
    *rally_y = obj_truncate_coordinate(static_cast<f32>(y) - s * d.vectors[0]);
}

void obj_keep_rally_point_beside(i32 row) {
    const ResourceDef* d = def_at(object_table[row].def);
    if (!d || !(d->speed > 0.0f)) return;
    const PlacementRecord& p = placement_table[row];
    obj_rally_point_beside(*d, obj_truncate_coordinate(p.x), obj_truncate_coordinate(p.y), &object_table[row].rally_x,
                           &object_table[row].rally_y);
}

i32 obj_spawn(i32 def, i32 x, i32 y, i16 heading, ObjectProcess process, i16 altitude, i32 side) {
    // Worked from a copy, because the global is also used to pass owner and block_request to the
    // allocator, and the remote modes change effect_flag for this call only.
    SpawnContext ctx = spawn_context;
    if (def < 0 || def >= resource_def_count) {
        spawn_context = SpawnContext{};
        return 0;
    }
    plat_timer_start(TIMER_OBJECTS_INIT, "Objects Init");

    i32 networked = net_state != NET_STATE_OFF;
    i32 mode = ctx.net_mode;
    i32 owner = 0;
    i32 block = SPAWN_BLOCK_NONE;
    i32 given_id = 0;
    if (networked) {
        i32 local = net_local_owner();
        // Only this player's own real objects draw on the local block of rows. For other sides in
        // normal mode owner stays 0, which later also keeps the creation from being announced.
        if (side == SIDE_OWN && ctx.effect_flag == 0 && (mode == SPAWN_NORMAL || mode == SPAWN_PACKAGE)) {
            block = SPAWN_BLOCK_OWN;
            owner = local;
        } else if (mode == SPAWN_REMOTE || mode == SPAWN_REMOTE_PACKAGE) {
            ctx.effect_flag = 0;
            i32 row_hint = 0;
            if (mode == SPAWN_REMOTE_PACKAGE) {
                i32 slot = net_player_slot_of(side);
                if (slot >= NET_MAX_PLAYERS || !next_received(row_hint, given_id)) return ends_spawn(0);
                // Slots count from 0 and owners from 1, so slot 2 becomes owner 3.
                side = slot + 1;
            } else {
                row_hint = ctx.row_hint;
                given_id = ctx.given_id;
            }
            // A hint outside the block range is dropped to 0, which as a block request leaves the
            // choice to the allocator. Valid hints lie well above SPAWN_BLOCK_OWN, so one field
            // can carry both meanings.
            if (row_hint < OBJ_BLOCK_FIRST || row_hint >= OBJ_BLOCK_END) row_hint = 0;
            owner = side;
            if (!remote_creation_acceptable(owner, row_hint, given_id)) return ends_spawn(0);
            // The owner number has served its purpose as a side; from here side is relative to
            // this machine, own or other.
            side = owner == local ? SIDE_OWN : SIDE_OTHER;
            block = row_hint;
        }
    }

    // An owned object uses the definition found under the same name for its player, counted from
    // 0. Everything after this line must use the new def, as d does.
    if (networked && owner > 0) def = def_find_by_name_for_player(resource_def_table[def].name, owner - 1);
    const ResourceDef& d = resource_def_table[def];
    if (!def_type_is_unit_building_or_mobile_supply(def)) block = SPAWN_BLOCK_NONE;

    // Row 0 doubles as "none" everywhere, so an object never lives there: an
    // empty table in the editor regime keeps row 0 as a free row.
    if (!obj_play_regime() && object_count == 0) {
        obj_clear_row(0);
        object_count = 1;
    }
    // The allocator reads these two from the global, so they have to be set before the call.
    // Nothing has been written to the tables for this object if it then finds no row.
    spawn_context.owner = owner;
    spawn_context.block_request = block;
    i32 row = obj_alloc_row(d.graphic, static_cast<f32>(x), static_cast<f32>(y));
    if (row < 1 || row >= OBJ_TABLE_ROWS) return ends_spawn(0);

    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // Wipes what an earlier object left in the row; fields not set below, such as part_count and
    // the passenger list, depend on starting at 0. The placement record is not wiped here.
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    obj_note_record_rewritten(row);
    copy_weapons(o, d);
    o.primary_command = d.primary_command == CMD_NONE ? CMD_ATTACK : d.primary_command;

    obj_set_strength_from_def(o, d);

    // Effects, neutral objects and side -1 go without an id. SPAWN_MISSION_FILE also leaves it 0
    // here, and a replayed creation takes the sender's id so that both machines name the object
    // alike.
    i32 no_id = ctx.effect_flag != 0 || side == -1 || side == SIDE_NEUTRAL;
    i32 id = 0;
    if (no_id || (mode != SPAWN_NORMAL && mode != SPAWN_PACKAGE)) {
        if (networked && (mode == SPAWN_REMOTE || mode == SPAWN_REMOTE_PACKAGE)) id = given_id;
    } else {
        id = obj_next_object_id(owner);
        if (mode == SPAWN_PACKAGE) append_created(row, id);
    }
    o.id = id;
    p.object_id = id;

    o.def_value_884 = d.deployment[DEPLOY_OFFSET_X];
    o.def_value_888 = d.deployment[DEPLOY_OFFSET_Y];
    if (!ctx.effect_flag && side != SIDE_NEUTRAL) obj_rally_point_beside(d, x, y, &o.rally_x, &o.rally_y);

    o.target_2 = -1;
    o.draw_flag = 1;
    o.group_key = ctx.group_key;
    o.owner = owner;
    o.alias = d.obj_alias;
    o.zoom = d.obj_zoom;
    o.group_target = -1;
    o.next_in_cell = -1;
    o.countdown_step = 8;
    o.alt_delta = d.alt_delta_2 > 7 ? 7 : d.alt_delta_2;
    p.side = static_cast<u8>(side);
    p.altitude = altitude;
    p.heading = heading;
    p.target_heading = heading;
    o.ammo = d.air_ammo;
    o.def = def;
    o.process = process;

    o.sight = d.visual_range;
    o.stealth = d.stealth_factor;
    obj_index_stealth_set(row);
    if (ctx.effect_flag || side == SIDE_NEUTRAL) {
        o.terrain = 3;
    } else {
        // This is a global switch, so it is turned on only for this one lookup and put back at
        // once; left on, it would affect later terrain lookups.
        terrain_outside_is_nopass = 1;
        o.terrain = map_terrain_class_at(x, y);
        terrain_outside_is_nopass = 0;
    }

    if (o.primary_command == CMD_PATROL && d.type == DEF_TYPE_BUILDING)
        ai_give_order(row, 0, 0, 0, ORDER_PATROL, ORDER_NOW);

    if (d.type == DEF_TYPE_SATELLITE || d.armor_class == ARMOR_SATELLITE) {
        if (d.armor_class != ARMOR_SATELLITE) o.flags |= OBJF_SATELLITE;
        if (o.sight > 1999) p.altitude = 400;
    }

    f32 speed = d.speed;
    // Speeds below 1 are kept as they are. A speed of 2 becomes 5 for infantry and 6 for others,
    // while 0.5 stays 0.5.
    if (speed >= 1.0f) speed *= def_kind_is_infantry(def) ? 2.5f : 3.0f;
    o.speed = o.max_speed = o.base_speed = speed;

    i32 links = d.link_count < 0 ? 0 : (d.link_count > OBJ_PART_MAX ? OBJ_PART_MAX : d.link_count);
    o.link = &d.link_image[0];
    o.link_2 = &d.link_image[1];
    o.visible = 1;
    o.target = -1;
    o.defend_row = -1;
    o.screen_x = o.screen_y = -200;
    o.screen_altitude = altitude;
    o.screen_w = o.screen_h = 1;
    o.size = d.vectors[0];
    o.size_2 = d.vectors[1];
    o.size_3 = d.vectors[2];
    o.size_4 = d.vectors[3];

    obj_start_sequence(row, 0);

    if (d.armor_class == ARMOR_MINE_WAKER) o.flags |= OBJF_MINE_CLEARER;
    if (d.armor_class == ARMOR_SUBMERGED) o.flags |= OBJF_SUBMERGED;
    if (d.armor_class == ARMOR_AIR_PARK) {
        o.alias = 1;
        p.altitude = -1;
    }
    if (d.armor_class == ARMOR_PAD) p.altitude = -1;

    // Taken after the satellite, air park and pad cases above have changed the altitude, so the
    // drawn altitude starts from the final value and not from the caller's argument.
    o.drawn_x = o.drawn_y = -1;
    o.drawn_roll = p.roll;
    o.drawn_heading = p.heading;
    o.drawn_pitch = p.pitch;
    o.drawn_altitude = p.altitude;

    // Parts that find no row are left out; the list holds only the parts made,
    // so no entry ever names a row that is not this object's part.
    spawn_context.block_request = SPAWN_BLOCK_NONE;
    for (i32 m = 0; m < links; ++m) {
        i32 r = obj_alloc_row(d.link_graphic[m], static_cast<f32>(x), static_cast<f32>(y));
        if (r < 1 || r >= OBJ_TABLE_ROWS) continue;
        ObjectRecord& part = object_table[r];
        PlacementRecord& pp = placement_table[r];
        std::memset(static_cast<void*>(&part), 0, sizeof part);
        obj_note_record_rewritten(r);
        o.part_rows[o.part_count++] = r;
        part.def = DEF_NONE;
        part.ground_level = 0;
        part.drawn_x = part.drawn_y = -1;
        pp.heading = heading;
        pp.target_heading = heading;
        part.drawn_heading = p.heading;
        part.drawn_roll = p.roll;
        part.drawn_pitch = p.pitch;
        part.drawn_altitude = p.altitude;
        if (d.armor_class == ARMOR_LAUNCHER) {
            part.drawn_altitude = 90;
            pp.altitude = 90;
        }
        part.link = &d.link_extra[m];
        part.parent_def = def;
        // Numbered by position in the definition, not in part_rows. If the second of three parts
        // finds no row, part_rows has two entries whose part_index values are 1 and 3.
        part.part_index = m + 1;
    }

    // Particle and neutral objects get computed bounds at once; the rest start with a square
    // reaching 2 units each way, so x = 100 gives 98 to 102.
    if (ctx.effect_flag == SPAWN_PARTICLE_OBJECT || side == SIDE_NEUTRAL) {
        ai_compute_object_bounds(row, o.bounds);
    } else {
        // Widened in 64 bits: a caller's point may sit at either end of the range.
        o.bounds[0] = static_cast<f32>(static_cast<i64>(x) - 2);
        o.bounds[1] = static_cast<f32>(static_cast<i64>(y) - 2);
        o.bounds[2] = static_cast<f32>(static_cast<i64>(x) + 2);
        o.bounds[3] = static_cast<f32>(static_cast<i64>(y) + 2);
    }

    if (ctx.effect_flag || side == -1 || side == SIDE_NEUTRAL) {
        o.id = 0;
        p.object_id = 0;
    } else if (networked && owner > 0 && mode != SPAWN_REMOTE && mode != SPAWN_PACKAGE &&
               mode != SPAWN_REMOTE_PACKAGE) {
        net_send_object_created(def, x, y, heading, altitude, row, owner);
    }

    if (d.type == DEF_TYPE_BRIDGE && process == nullptr) p.side = SIDE_BRIDGE;

    // Buildings and bridges change where units can go, so the grid and then the paths around them
    // are redone. This needs the finished records and is left out in the editors.
    if (!in_editor() && (is_building_type(d.type) || d.type == DEF_TYPE_BRIDGE)) {
        obj_grid_rebuild();
        rebuild_paths_under(row, d);
    }
    return ends_spawn(row);
}

i32 obj_kill(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 1;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_at(o.def);
    if (skirmish_active && o.army == 2 && p.side == SIDE_NEUTRAL && d && is_building_type(d->type)) {
        i32 named = def_find_by_name(d->linked_names[0]);
        const ResourceDef* nd = named > 0 ? def_at(named) : nullptr;
        // The oldest entry is overwritten once 32 are stored: with a count of 33 the next goes to
        // index 1. The first linked definition is recorded in place of the object's own when it is
        // itself a building.
        destroyed_building_ring[destroyed_building_count % DESTROYED_RING_SIZE] =
            nd && is_building_type(nd->type) ? named : o.def;
        ++destroyed_building_count;
    }
    i32 site = o.linked_row;
    // A builder that dies while building takes its site with it, provided the site's fade is still
    // 0. The site is marked directly, so it does not enter the ring above.
    if (o.process == ai_state_build_building && site >= static_object_count && site < object_count &&
        site != row && object_table[site].fade == 0.0f) {
        object_table[site].process = obj_state_end;
        placement_table[site].side = SIDE_NEUTRAL;
    }
    o.process = obj_state_end;
    o.linked_row = 0;
    p.side = SIDE_NEUTRAL;
    return 1;
}

i32 obj_state_end(i32 row) {
    if (row < 0 || row >= object_count) return -1;
    // The parts go first because their rows are listed only in the owner's record, and the owner
    // must then be deleted at the row delete_parts returns, as it may have moved.
    obj_delete_row(delete_parts(row, 0));
    return -1;
}

i32 obj_delete_with_parts(i32 row) {
    if (row < 0 || row >= object_count) return -1;
    obj_delete_row(delete_parts(row, 1));
    return -1;
}

i32 obj_state_countdown_kill(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 1;
    // The value before the decrement is tested: a counter of 3 kills on the third call, and 0 or 1
    // on the first.
    i32 before = object_table[row].state_counter--;
    if (before <= 1) return obj_kill(row);
    return 1;
}

i32 obj_state_stop_or_kill_off_screen(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 1;
    ObjectRecord& o = object_table[row];
    o.vel_x = o.vel_y = o.vel_z = 0.0f;
    if (!ai_is_on_screen(row)) obj_kill(row);
    return 1;
}

// The announcement, arrivals and reference clean-up all read the id, definition or kind, so the
// fields that mark the row as free are written last. object_count stays as it is.
void obj_free_slot(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_at(o.def);
    i32 listed_kind = p.kind == PLACE_KIND_OBJECT || p.kind == PLACE_KIND_ANNOUNCED;
    scr_release_object_script(row);

    // Rows of other kinds, unless flagged as supply carriers, skip this whole clean-up.
    if (o.def != DEF_NONE && (listed_kind || (o.flags & OBJF_SUPPLY_CARRIER))) {
        announce_removal(row, 1);
        obj_remove_from_command_lists(row);
        free_producer_arrivals(row);
        ai_release_supply_carrier(row);
        if (o.boarding_carrier > 0) ai_leave_carrier(row);
        // Only the records that may name the row are looked at, in row order.
        static i32 naming[OBJ_TABLE_ROWS];
        for (i32 k = 0, n = obj_rows_that_may_name(row, naming); k < n; ++k) {
            const i32 r = naming[k];
            if (r < static_object_count || r >= object_count || object_table[r].parked != row) continue;
            const ResourceDef* rd = def_at(object_table[r].def);
            if (rd && rd->armor_class == ARMOR_AIR_PARK) object_table[r].parked = 0;
        }
        // No air park names the row any more, so the air parks' own release
        // (which asks less of a park than the loop above) has nothing left to do.
        ai_kill_linked_units(row);
        obj_drop_queued_orders_of(row);
        obj_release_carried(row);
        hud_leave_group(row);
        for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
            if (pad_claim_table.site[k] == row) pad_claim_table.site[k] = 0;
            if (pad_claim_table.claimer[k] == row) pad_claim_table.claimer[k] = 0;
        }
        release_light(row);
        drop_interface_references(row, 0);
    }
    if (o.def != DEF_NONE && listed_kind) obj_drop_references_to(row);

    if (d && ((!in_editor() && d->type == DEF_TYPE_BRIDGE && o.link && p.kind != PLACE_KIND_LODGE_12) ||
              is_building_type(d->type)))
        rebuild_paths_under(row, *d);

    o.process = nullptr;
    o.def = DEF_NONE;
    o.id = 0;
    p.graphic = GFX_FREE;
    obj_note_row_freed(row);
}

void obj_delete_row(i32 row) {
    if (row < 0 || row >= object_count) return;
    if (obj_play_regime()) {
        obj_free_slot(row);
        return;
    }
    ObjectRecord& o = object_table[row];
    scr_release_object_script(row);
    announce_removal(row, 0);
    if (o.counted == 1) ai_uncount_unit_class(o.def, o.army);
    free_producer_arrivals(row);
    ai_release_supply_carrier(row);
    // Kept now because the shift below overwrites this record with the next one, and the
    // renumbering at the end still needs the link.
    i32 removed_next = o.next_in_cell;
    if (o.boarding_carrier > 0) ai_leave_carrier(row);
    ai_renumber_air_parks(row);
    hud_leave_group(row);
    obj_drop_queued_orders_of(row);
    obj_release_carried(row);
    ai_kill_linked_units(row);
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        i32* refs[2] = {&pad_claim_table.site[k], &pad_claim_table.claimer[k]};
        for (i32* ref : refs) {
            if (*ref == row)
                *ref = 0;
            else if (*ref > row)
                *ref -= 1;
        }
    }
    release_light(row);
    drop_interface_references(row, 1);

    // Both tables move together so that a row keeps its pair. Removing row 2 of 10 moves rows 3 to
    // 9 down to 2 to 8 and clears row 9; if 4 rows were static, 3 remain. From here on o names the
    // object that followed.
    for (i32 r = row; r + 1 < object_count; ++r) {
        placement_table[r] = placement_table[r + 1];
        object_table[r] = object_table[r + 1];
    }
    obj_clear_row(object_count - 1);
    object_count -= 1;
    obj_note_rows_rewritten();
    if (row < static_object_count) static_object_count -= 1;
    obj_renumber_after_removal(row, removed_next);
}

void obj_release_carried(i32 row) { release_carried(row, 0); }

void obj_carry_passengers_along(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    const ObjectRecord& c = object_table[row];
    const PlacementRecord& cp = placement_table[row];
    i32 count = obj_passenger_count(c);
    for (i32 k = 0; k < count; ++k) {
        i32 pr = c.passengers[k];
        if (pr < static_object_count || pr == row || pr >= object_count) continue;
        ObjectRecord& p = object_table[pr];
        PlacementRecord& pp = placement_table[pr];
        // The list entry alone is not trusted to be current: the passenger must be in use, not
        // marked dead, and name this carrier itself.
        if (obj_row_is_free(pr) || p.process == obj_state_end || p.carrier != row + 1) continue;
        if (pp.side != cp.side && pp.side != SIDE_NEUTRAL) pp.side = cp.side;
        // The side has been matched by now, but a passenger taking off or manoeuvring keeps its
        // own position and heading.
        if (ai_is_taking_off_or_manoeuvring(pr)) continue;
        pp.heading = cp.heading;
        pp.altitude = cp.altitude;
        pp.target_heading = cp.target_heading;
        pp.x = cp.x;
        pp.y = cp.y;
        obj_index_moved(pr);
        // The destination follows the carrier and the velocity is zeroed, so the passenger does
        // not move off by itself between steps.
        p.dest_x = static_cast<i32>(cp.x);
        p.dest_y = static_cast<i32>(cp.y);
        p.vel_x = p.vel_y = p.vel_z = 0.0f;
        p.ground_level = 0.0f;
    }
}

void obj_place_carried_at_offsets() {
    for (i32 a = static_object_count; a < object_count; ++a) {
        if (object_table[a].def == DEF_NONE) continue;
        const PlacementRecord& ap = placement_table[a];
        Matrix3 turn;
        r3d_get_rotation_matrix(&turn, AXIS_Z, ap.heading);
        for (i32 b = static_object_count; b < object_count; ++b) {
            ObjectRecord& bo = object_table[b];
            if (b == a || bo.def == DEF_NONE || bo.carrier != a + 1) continue;
            PlacementRecord& bp = placement_table[b];
            // For a carried object dest_x and dest_y are read here as an offset from the carrier,
            // not as a map position. The offset is turned by the carrier's heading: (10, 0) on an
            // unturned carrier at (200, 100) puts the object at (210, 100).
            f32 dx = static_cast<f32>(bo.dest_x);
            f32 dy = static_cast<f32>(bo.dest_y);
            f32 dz = 0.0f;
            r3d_rotate_vector(&turn, &dx, &dy, &dz);
            bp.heading = ap.heading;
            bp.target_heading = ap.heading;
            bp.altitude = ap.altitude;
            bp.x = ap.x + dx;
            bp.y = ap.y + dy;
            obj_index_moved(b);
        }
    }
}
