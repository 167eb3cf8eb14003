// Carrying out the game messages another machine sent: each machine runs the
// whole world, and these are the decisions it cannot work out for itself.
#include "net/game_execute.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "ai/air_parks.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_transport.h"
#include "ai/carrier_links.h"
#include "ai/construction.h"
#include "ai/damage.h"
#include "ai/launchers.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/sight.h"
#include "ai/supply.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/wrecks_drones.h"
#include "host/clock.h"
#include "map/path_search.h"
#include "map/path_store.h"
#include "net/game_messages.h"
#include "net/group_orders.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/packages.h"

i32 net_replaying_deferred = 0;
NetExecutionObserver net_execution_observer = nullptr;
NetExecutionObserver net_sent_observer = nullptr;

namespace {

// A message past this many tries is never kept again, whatever its count.
constexpr i32 DEFER_COUNT_CEILING = 1024;

std::vector<std::vector<u8>> deferred_queue;
// Set when a handler puts its message off (or lets it go for good): it was
// not carried out this time.
bool put_off = false;

// Alive: not a particle script and not on its way out.
bool alive(i32 row) {
    if (!obj_live_row(row)) return false;
    const ObjectProcess p = object_table[row].process;
    return p != fx_run_script && p != obj_state_end && p != obj_state_countdown_kill;
}

i32 strength(i32 row) { return object_table[row].unit_health - object_table[row].unit_damage; }

// The row that holds the id; 0 for id 0 or when no row in use holds it.
i32 row_of(i32 id) {
    if (id == 0) return 0;
    const i32 r = obj_find_by_id(id);
    return r > 0 && obj_live_row(r) ? r : 0;
}

// A target id as a row: -1 when the id is 0 or names nothing here.
i32 target_row_of(i32 id) {
    const i32 r = row_of(id);
    return r > 0 ? r : -1;
}

// The player's owner number (slot + 1), 0 for a player with no slot.
i32 owner_of_player(i32 player_id) {
    const i32 slot = net_player_slot_of(player_id);
    return slot < NET_MAX_PLAYERS ? slot + 1 : 0;
}

struct Received {
    const u8* payload;
    i32 bytes;  // payload bytes that came
    NetMessageHeader h;
    i32 owner;    // the origin's slot + 1
    i32 is_host;  // the origin is the session host
};

Received read_block(const u8* message) {
    Received r{message + NET_HEADER_SIZE, 0, net_decode_header(message), 0, 0};
    r.bytes = r.h.total_length - NET_HEADER_SIZE;
    r.owner = owner_of_player(r.h.origin);
    r.is_host = r.h.origin != 0 && r.h.origin == net_host_player_id ? 1 : 0;
    return r;
}

template <class T>
bool decoded(const Received& r, NetDecode (*decode)(const u8*, i32, T&), T& out) {
    return decode(r.payload, r.bytes, out) == NetDecode::ok;
}

void stamp_update_time(i32 row) { net_unit_update_ms[row] = host_tick_ms(); }

// The tick of the last hit told of each row's unit (by its id: a row can be
// taken by another unit since).
struct LastHit {
    i32 id = 0;
    i32 tick = 0;
};
LastHit last_hit[OBJ_TABLE_ROWS];

void set_kill_counters(ObjectRecord& o, i32 packed) {
    o.kills = static_cast<i16>(static_cast<u32>(packed) >> 16);
    o.vehicle_kills = static_cast<i16>(packed & 0xFFFF);
}

// Whether the message may be carried out at all, from what it holds and who
// sent it. A client acts for its own side: every id it names as its own must
// carry its owner bit.
bool payload_allowed(const Received& r) {
    const bool client = !r.is_host;
    const auto own = [&](i32 id) { return obj_id_belongs_to(id, r.owner) != 0; };
    switch (r.h.type) {
    case NET_MSG_OBJECT_REMOVED: {
        NetObjectRemoved m;
        return decoded(r, net_decode_object_removed, m);
    }
    case NET_MSG_OBJECT_CREATED: {
        NetObjectCreated m;
        if (!decoded(r, net_decode_object_created, m)) return false;
        if (m.def < 0 || m.def >= resource_def_count || owner_of_player(m.creator_player_id) == 0) return false;
        return !client || (m.creator_player_id == r.h.origin && own(m.id));
    }
    case NET_MSG_UNIT_ORDER: {
        // The unit is put where its owner had it: never out in the void.
        NetUnitOrder m;
        return decoded(r, net_decode_unit_order, m) && (!client || own(m.unit_id)) &&
               obj_position_acceptable(m.placement_x, m.placement_y);
    }
    case NET_MSG_DAMAGE: {
        // A client tells only of damage its own mine did.
        NetDamage m;
        return decoded(r, net_decode_damage, m) && (!client || own(m.attacker_id));
    }
    case NET_MSG_PACKAGE_SPAWNED: {
        NetPackageSpawned m;
        if (!decoded(r, net_decode_package_spawned, m)) return false;
        if (m.package < 0 || m.package >= package_count || m.package >= PACKAGE_MAX) return false;
        if (client)
            for (const i32 id : m.ids)
                if (id != 0 && !own(id)) return false;
        return true;
    }
    case NET_MSG_OBJECT_STATE: {
        NetObjectState m;
        return decoded(r, net_decode_object_state, m) && (!client || own(m.id));
    }
    case NET_MSG_AIMED_FIRE: {
        NetAimedFire m;
        return decoded(r, net_decode_aimed_fire, m) && (!client || own(m.shooter_id));
    }
    case NET_MSG_OBJECT_COUNTER: {
        // Mines are the only clients' counters, and they always take two.
        NetObjectCounter m;
        return decoded(r, net_decode_object_counter, m) && (!client || m.amount == MORALE_MINE_COUNTER);
    }
    case NET_MSG_OBJECT_EVENTS: {
        NetObjectEvents m;
        if (!decoded(r, net_decode_object_events, m)) return false;
        for (i32 k = 0; k < m.count; ++k) {
            const NetObjectEvent& e = m.records[static_cast<size_t>(k)];
            if ((client && !own(e.unit_id)) || !obj_position_acceptable(e.x, e.y)) return false;
        }
        return true;
    }
    case NET_MSG_AREA_REMOVAL: {
        NetAreaRemoval m;
        return decoded(r, net_decode_area_removal, m) && m.def > 0 && m.def < resource_def_count;
    }
    case NET_MSG_UNIT_STATE_BATCH: {
        static NetUnitStateBatch m;
        return r.is_host && decoded(r, net_decode_unit_state_batch, m);
    }
    case NET_MSG_GROUP_ORDER: {
        // Units of the group its origin does not own are passed over when it
        // is carried out; the rest of the order stands.
        static NetGroupOrder m;
        return decoded(r, net_decode_group_order, m);
    }
    case NET_MSG_COUNTDOWN_END: {
        NetCountdownEnd m;
        return decoded(r, net_decode_countdown_end, m) && (!client || own(m.unit_id));
    }
    case NET_MSG_ATTACK_PAIR: {
        NetAttackPair m;
        return decoded(r, net_decode_attack_pair, m) && (!client || own(m.claimer_id));
    }
    case NET_MSG_REKEY_OBJECT: {
        NetRekeyObject m;
        return decoded(r, net_decode_rekey_object, m) && (!client || own(m.old_key));
    }
    case NET_MSG_OBJECT_MODE: {
        NetObjectMode m;
        return decoded(r, net_decode_object_mode, m);
    }
    case NET_MSG_PATH: {
        // Only the host finds the paths everybody shares.
        NetPath m;
        if (!r.is_host || !decoded(r, net_decode_path, m)) return false;
        return m.count >= 1 && m.count <= PATH_WORKING_POINTS && m.slot >= 0 && m.slot < PATH_STORE_SLOTS;
    }
    case NET_MSG_WEAPON_FIRED: {
        NetWeaponFired m;
        if (!decoded(r, net_decode_weapon_fired, m)) return false;
        return !client || (own(m.shooter_id) && (m.launch_id == 0 || own(m.launch_id)));
    }
    default:
        return false;  // never sent, unknown, or a duplicate the transport marked
    }
}

// --- Handlers, one per type ----------------------------------------------------

void object_removed(const Received& r) {
    NetObjectRemoved m;
    decoded(r, net_decode_object_removed, m);
    const i32 row = row_of(m.id);
    if (row == 0 || !alive(row)) return;
    // A client may also take away a barrier its units ran into, whoever laid it.
    if (!r.is_host && !obj_id_belongs_to(m.id, r.owner) && def_type_of_row(row) != DEF_TYPE_BARRIER) return;
    obj_kill(row);
}

bool is_supply_process(ObjectProcess p) {
    return p == ai_state_travel_to_supply || p == ai_state_land_supply || p == ai_state_sea_supply ||
           p == ai_state_air_supply || p == ai_state_large_air_supply;
}

void object_created(const Received& r) {
    NetObjectCreated m;
    decoded(r, net_decode_object_created, m);
    if (obj_id_in_use(m.id)) return;  // a resent or relayed copy
    if (m.replaced_id != 0 && !ai_remote_event_allowed(REMOTE_SUCCESSOR, r.owner, r.is_host, m.replaced_id, 0, 0))
        return;
    const ObjectProcess process = ai_state_handler_of(m.state_code);
    spawn_context.net_mode = SPAWN_REMOTE;
    spawn_context.given_id = m.id;
    spawn_context.word_a = m.builder_id;
    spawn_context.group_key = m.spawn_word_a;
    spawn_context.word_b = m.spawn_word_b;
    spawn_context.row_hint = m.creator_row;
    const i32 row = obj_spawn(m.def, m.x, m.y, static_cast<i16>(m.heading), process, static_cast<i16>(m.altitude),
                              owner_of_player(m.creator_player_id));
    if (row <= 0) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool raising = process == ai_state_build_building;
    // The site is raised on the machine that started it; here it only stands,
    // showing what is being built.
    if (raising || process == ai_state_engineer_build) {
        o.process = nullptr;
        o.build_state = resource_def_table[o.def].object_mask;
    }
    o.state_byte = static_cast<u8>(m.state_byte);
    if (row_of(m.builder_id) > 0) p.kind = PLACE_KIND_PROJECTILE;
    if (raising) p.kind = PLACE_KIND_ANNOUNCED;
    if (is_supply_process(process)) {
        if (resource_def_table[o.def].armor_class == ARMOR_SEA_SUPPLY_CARRIER) o.move_mode = MOVE_MODE_NAVAL;
        o.state_counter = 1;
        o.vel_x = o.vel_y = o.vel_z = 0.0f;
        o.speed = 0.0f;
        o.dest_x = o.carrier_goal_x = o.patrol_2_x = static_cast<i32>(p.x);
        o.dest_y = o.carrier_goal_y = o.patrol_2_y = static_cast<i32>(p.y);
    }
    if (m.replaced_id != 0 && def_is_building_or_silo(row)) {
        const i32 old = row_of(m.replaced_id);
        if (old > 0) {
            o.rally_x = object_table[old].rally_x;
            o.rally_y = object_table[old].rally_y;
        }
        ai_rekey_object_references(m.replaced_id, m.id);
    }
    // The alias the creator's clients announce its removal under.
    if (m.spawn_word_b != 0) o.alias_id = m.spawn_word_b;
}

void unit_order(const Received& r, const u8* message) {
    NetUnitOrder m;
    decoded(r, net_decode_unit_order, m);
    const i32 row = row_of(m.unit_id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (strength(row) < 1 || o.process == ai_state_wreck || !alive(row)) return;
    obj_remove_from_command_lists(row);
    stamp_update_time(row);
    const u32 serial = static_cast<u32>(m.order_serial) & OBJ_ID_SERIAL_MASK;
    o.order_serial = serial == 0 ? 0 : static_cast<i32>(static_cast<u32>(r.owner) << 24 | serial);
    i32 target = row_of(m.target_id);
    o.group_order = m.order_word;
    i32 x = m.x;
    if (net_unit_order_has_path(m.code, m.x)) x = net_intern_patrol_path(m.patrol_path);
    p.x = m.placement_x;
    p.y = m.placement_y;
    p.heading = static_cast<i16>(m.heading);
    p.target_heading = m.target_heading;
    p.altitude = static_cast<i16>(m.altitude);
    if (m.code == ORDER_TO_RALLY_POINT && target > 0 && o.mode_byte == MODE_PLANE) {
        // An aircraft sent to its rally point waits on the air park there.
        object_table[target].parked = row;
        o.aim_x = static_cast<i32>(placement_table[target].x);
        o.aim_y = static_cast<i32>(placement_table[target].y);
        o.process = ai_state_plane_waiting;
        o.vel_x = o.vel_y = o.vel_z = 0.0f;
        o.speed = 0.0f;
        p.altitude = 0;
        target = -1;
    }
    if (p.side != SIDE_OWN && p.side != SIDE_OTHER && m.side != SIDE_OWN && m.side != SIDE_OTHER)
        p.side = static_cast<u8>(m.side);
    set_kill_counters(o, m.kill_counters);
    if (m.code == ORDER_RETURN_TO_BASE && x != 0 && m.y != 0) {
        o.patrol_2_x = o.dest_x = x;
        o.patrol_2_y = o.dest_y = m.y;
    } else {
        o.patrol_2_x = o.dest_x = m.second_x;
        o.patrol_2_y = o.dest_y = m.second_y;
    }
    // The sender's script marker holds only while its order is given.
    script_order_marker = m.order_context;
    {
        OrderScope received(ORDER_FLAG_RECEIVED);
        ai_give_order_unqueued(row, x, m.y, target, m.code);
    }
    script_order_marker = 0;
}

void damage(const Received& r, const u8* message) {
    NetDamage m;
    decoded(r, net_decode_damage, m);
    const i32 row = row_of(m.unit_id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    if (!ai_remote_event_allowed(REMOTE_DAMAGE, r.owner, r.is_host, m.unit_id, m.attacker_id, m.damage)) return;
    if (placement_table[row].side == SIDE_NEUTRAL || strength(row) < 1 || !alive(row)) return;
    net_apply_damage_message(message, row);
}

void package_spawned(const Received& r) {
    NetPackageSpawned m;
    decoded(r, net_decode_package_spawned, m);
    if (obj_id_in_use(m.ids[0])) return;  // a resent or relayed copy
    // The sender's list ends at its first empty entry (a package of fewer
    // than four units); nothing is made here without the id it has there.
    SpawnList& l = spawn_received_list;
    l = SpawnList{};
    for (size_t k = 0; k < m.ids.size() && m.ids[k] != 0; ++k) {
        l.ids[k] = m.ids[k];
        l.rows[k] = m.rows[k];
        l.count = static_cast<i32>(k) + 1;
    }
    // Only four members travel. The sender gave each member the next id of
    // its own in turn, so the members after the fourth follow on from it;
    // they take rows of our own choosing (outside the sender's block, where
    // its later creations name their rows). A member whose id is taken here
    // ends the replay before it is made.
    if (l.count == static_cast<i32>(m.ids.size())) {
        u32 next = static_cast<u32>(m.ids.back());
        while (l.count < SPAWN_LIST_MAX && (next & OBJ_ID_SERIAL_MASK) < OBJ_ID_SERIAL_MASK) {
            ++next;
            l.ids[l.count] = static_cast<i32>(next);
            l.rows[l.count] = 0;
            ++l.count;
        }
    }
    hud_package_origin_player = r.h.origin;
    hud_spawn_package(m.package, m.x, m.y, SIDE_OTHER, row_of(m.carrier_id));
    hud_package_origin_player = 0;
    const i32 last = hud_spawned_last_row;
    if (last > 0 && obj_live_row(last)) {
        placement_table[last].x = static_cast<f32>(m.x);
        placement_table[last].y = static_cast<f32>(m.y);
        obj_index_moved(last);
    }
}

void object_state(const Received& r) {
    NetObjectState m;
    decoded(r, net_decode_object_state, m);
    const i32 row = row_of(m.id);
    if (row == 0) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // A carrier this machine does not know is not boarded or left.
    const i32 carrier = row_of(m.carrier_id);
    if (m.carrier_id != 0 && o.carrier == 0 && carrier > 0) ai_board_carrier(row, carrier);
    if (m.boarding_id == 0) {
        o.boarding_carrier = 0;
    } else if (o.boarding_carrier == 0) {
        const i32 boarding = row_of(m.boarding_id);
        if (boarding > 0) o.boarding_carrier = boarding + 1;
    }
    if (m.carrier_id == 0 && o.carrier != 0) ai_leave_carrier(row);
    if (m.state_code != ai_state_index_of(o.process) && m.state_code != ai_state_index_of(o.saved_process)) {
        o.state_counter = 0;
        o.process = ai_state_handler_of(m.state_code);
    }
    o.target = target_row_of(m.target_id);
    o.jam_count = m.weapon_state;
    if (o.jam_count == JAM_STEPS) ai_spawn_jam_marker(row);
    o.dropping = m.movement_word;
    if (p.side != SIDE_OWN) {
        p.x = static_cast<f32>(m.x);
        p.y = static_cast<f32>(m.y);
    }
    o.aim_x = m.aim_x;
    o.aim_y = m.aim_y;
    o.dest_x = m.destination_x;
    o.dest_y = m.destination_y;
    p.heading = static_cast<i16>(m.heading);
    p.target_heading = m.target_heading;
    p.altitude = static_cast<i16>(m.altitude);
}

void aimed_fire(const Received& r, const u8* message) {
    NetAimedFire m;
    decoded(r, net_decode_aimed_fire, m);
    const i32 row = row_of(m.shooter_id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    if (!alive(row)) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 target = row_of(m.target_id);
    if (target > 0) {
        placement_table[target].x = static_cast<f32>(m.target_x);
        placement_table[target].y = static_cast<f32>(m.target_y);
        o.target = target;
    } else {
        o.target = -1;
    }
    o.weapon_def = m.weapon_words[0];
    o.weapon_shots = m.weapon_words[1];
    o.weapon_slot = m.weapon_words[2];
    p.x = static_cast<f32>(m.x);
    p.y = static_cast<f32>(m.y);
    p.heading = static_cast<i16>(m.heading);
    p.target_heading = m.target_heading;
    p.altitude = static_cast<i16>(m.altitude);
    set_kill_counters(o, m.kill_counters);
    OrderScope received(ORDER_FLAG_RECEIVED);
    const bool layer = o.process == ai_state_lay_barriers;
    const f32 x = p.x, y = p.y;
    if (layer) o.launch_countdown = 1;
    wpn_fire(row);
    // A barrier layer lays where it stands on the sender.
    if (layer) {
        placement_table[row].x = x;
        placement_table[row].y = y;
    }
    object_table[row].launch_countdown = 0;
}

void object_counter(const Received& r, const u8* message) {
    NetObjectCounter m;
    decoded(r, net_decode_object_counter, m);
    const i32 row = row_of(m.id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    if (!ai_remote_event_allowed(REMOTE_COUNTER, r.owner, r.is_host, m.id, 0, m.amount) || !alive(row)) return;
    object_table[row].countdown_step += m.amount;
    ai_neutralise_unit(row);
}

void object_events(const Received& r) {
    NetObjectEvents m;
    decoded(r, net_decode_object_events, m);
    for (i32 k = 0; k < m.count; ++k) {
        const NetObjectEvent& e = m.records[static_cast<size_t>(k)];
        const i32 row = row_of(e.unit_id);
        if (row == 0 || placement_table[row].side == SIDE_NEUTRAL || placement_table[row].kind != PLACE_KIND_OBJECT ||
            strength(row) < 1 || !alive(row))
            continue;
        const i32 target = row_of(e.target_id);
        if (target > 0 && (!alive(target) || strength(target) < 1)) continue;
        if (!ai_remote_event_allowed(REMOTE_UNIT_REACTION, r.owner, r.is_host, e.unit_id, 0, e.reaction)) continue;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        stamp_update_time(row);
        o.state_step = e.behaviour_step;
        o.state_counter = e.tick_counter;
        // Only the host's word moves a unit: it decides where units stand.
        if (r.is_host) {
            p.x = e.x;
            p.y = e.y;
            p.heading = static_cast<i16>(e.heading);
            p.target_heading = e.target_heading;
        }
        ai_apply_unit_reaction(row, target > 0 ? target : -1, e.reaction);
    }
}

void area_removal(const Received& r) {
    NetAreaRemoval m;
    decoded(r, net_decode_area_removal, m);
    const f32 x = static_cast<f32>(m.x), y = static_cast<f32>(m.y);
    for (i32 row = static_object_count; row < obj_used_rows(); ++row) {
        if (!alive(row) || object_table[row].def != m.def) continue;
        const PlacementRecord& p = placement_table[row];
        // Each axis as a whole number of units, as every machine truncates it.
        const f64 dx = std::trunc(std::fabs(static_cast<f64>(p.x) - x));
        const f64 dy = std::trunc(std::fabs(static_cast<f64>(p.y) - y));
        if (dx < m.range && dy < m.range) obj_kill(row);
    }
}

void countdown_end(const Received& r, const u8* message) {
    NetCountdownEnd m;
    decoded(r, net_decode_countdown_end, m);
    const i32 row = row_of(m.unit_id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    if (row_of(m.check_id) == 0 || !alive(row) || strength(row) < 1) return;
    // The repair is over on its owner's machine, whatever the count: a repair
    // that ended there before its first step must not start one here.
    net_step_unit_countdown(row, m.steps != 0 ? m.steps : 1);
}

void attack_pair(const Received& r) {
    NetAttackPair m;
    decoded(r, net_decode_attack_pair, m);
    const i32 site = row_of(m.pad_id), claimer = row_of(m.claimer_id);
    if (site == 0 || claimer == 0 || !alive(site) || strength(site) < 1 || !alive(claimer)) return;
    ai_take_peer_claim(site, claimer, r.owner);
}

void rekey_object(const Received& r) {
    NetRekeyObject m;
    decoded(r, net_decode_rekey_object, m);
    if (!ai_remote_event_allowed(REMOTE_REKEY, r.owner, r.is_host, m.old_key, 0, 0)) return;
    ai_rekey_object_references(m.old_key, m.new_key);
}

void object_mode(const Received& r) {
    NetObjectMode m;
    decoded(r, net_decode_object_mode, m);
    const i32 row = row_of(m.id);
    if (row == 0 || !alive(row)) return;
    object_table[row].self_destruct = DESIGNATION_STEPS;
}

void fill_path(const NetPath& m) {
    for (i32 k = 0; k < m.count; ++k)
        path_copy_buffer[k] = PathPoint{m.points[static_cast<size_t>(k)][0], m.points[static_cast<size_t>(k)][1]};
}

void path(const Received& r) {
    NetPath m;
    decoded(r, net_decode_path, m);
    // Stored as the path finder stores a path it found: reversed, then as it
    // runs, this one under the host's slot.
    path_apply_host_slot = m.slot + 1;
    working_path_count = m.count;
    fill_path(m);
    path_store_reversed();
    fill_path(m);
    path_store();
    working_path_count = 0;
    path_apply_host_slot = 0;
}

void weapon_fired(const Received& r, const u8* message) {
    NetWeaponFired m;
    decoded(r, net_decode_weapon_fired, m);
    const i32 row = row_of(m.shooter_id);
    if (row == 0) {
        net_defer_message(message);
        return;
    }
    if (!alive(row)) return;
    const i32 target = target_row_of(m.target_id);
    object_table[row].target = target;
    if (target > 0) {
        placement_table[target].x = static_cast<f32>(m.target_x);
        placement_table[target].y = static_cast<f32>(m.target_y);
    }
    pending_launch_id = m.launch_id;
    wpn_fire(row);
    // A shot that launched nothing must not hand the sender's id to the next
    // launch of this machine.
    pending_launch_id = 0;
}

void dispatch(const Received& r, const u8* message) {
    switch (r.h.type) {
    case NET_MSG_OBJECT_REMOVED: object_removed(r); break;
    case NET_MSG_OBJECT_CREATED: object_created(r); break;
    case NET_MSG_UNIT_ORDER: unit_order(r, message); break;
    case NET_MSG_DAMAGE: damage(r, message); break;
    case NET_MSG_PACKAGE_SPAWNED: package_spawned(r); break;
    case NET_MSG_OBJECT_STATE: object_state(r); break;
    case NET_MSG_AIMED_FIRE: aimed_fire(r, message); break;
    case NET_MSG_OBJECT_COUNTER: object_counter(r, message); break;
    case NET_MSG_OBJECT_EVENTS: object_events(r); break;
    case NET_MSG_AREA_REMOVAL: area_removal(r); break;
    case NET_MSG_UNIT_STATE_BATCH: net_apply_unit_state_batch(message); break;
    case NET_MSG_GROUP_ORDER: net_apply_group_order(message); break;
    case NET_MSG_COUNTDOWN_END: countdown_end(r, message); break;
    case NET_MSG_ATTACK_PAIR: attack_pair(r); break;
    case NET_MSG_REKEY_OBJECT: rekey_object(r); break;
    case NET_MSG_OBJECT_MODE: object_mode(r); break;
    case NET_MSG_PATH: path(r); break;
    case NET_MSG_WEAPON_FIRED: weapon_fired(r, message); break;
    default: break;
    }
}

}  // namespace

i32 net_game_message_allowed(const u8* message) {
    if (!message) return 0;
    const Received r = read_block(message);
    if (r.h.total_length < NET_HEADER_SIZE || r.h.total_length > NET_MESSAGE_BLOCK_SIZE) return 0;
    // Slot 4 is nobody's: it never indexes a table of the four players.
    if (r.owner == 0) return 0;
    // A tick far ahead would hold this machine at its catch-up pace for good.
    if (static_cast<i64>(r.h.tick) > static_cast<i64>(simulation_tick) + NET_TICK_LEAD_LIMIT) return 0;
    return payload_allowed(r) ? 1 : 0;
}

void net_apply_damage_message(const u8* message, i32 row) {
    if (!obj_live_row(row)) return;
    NetDamage m;
    const NetMessageHeader h = net_decode_header(message);
    if (net_decode_damage(message + NET_HEADER_SIZE, h.total_length - NET_HEADER_SIZE, m) != NetDecode::ok) return;
    ObjectRecord& o = object_table[row];
    // A hit that comes after a later one is already in the counts that one
    // brought: set back to its own, the unit would get back the health it
    // has since lost.
    LastHit& last = last_hit[row];
    if (last.id == o.id && h.tick < last.tick) return;
    last = {o.id, h.tick};
    const i32 attacker = row_of(m.attacker_id);
    // The sender's counts after the hit, then the hit itself as it applied it.
    o.attacker_id = m.parameter;
    o.attacker = attacker;
    o.damage_events = m.accumulated;
    o.units_lost = m.level;
    o.unit_damage = m.partial;
    // An area blast's kind holds while its damage is applied, as it did on
    // the host. The blast centre (+20, +24) has no use here: the linked
    // objects take the same damage wherever they stand.
    area_blast_kind = m.context;
    ai_damage_linked_units(row, m.damage, attacker);
    ai_apply_damage(row, m.damage, attacker);
    area_blast_kind = 0;
}

i32 net_damage_newer_than(i32 row, i32 tick) {
    if (!obj_live_row(row)) return 0;
    const LastHit& last = last_hit[row];
    return last.id == object_table[row].id && last.tick > tick ? 1 : 0;
}

void net_execute_message() {
    if (net_state == NET_STATE_OFF) return;
    const Received r = read_block(net_message_block);
    if (r.h.origin == net_local_player_id) return;
    if (!net_game_message_allowed(net_message_block)) return;
    // The others get it at once, even when it waits here.
    if (!net_replaying_deferred) net_send_if_host(net_message_block, r.h.total_length);
    // What comes for a later tick waits for it; what comes for the barrier
    // this machine waits at waits until it has passed, so that the world at
    // the barrier holds all that came before it and nothing after.
    const bool later = r.h.tick > simulation_tick || (r.h.tick == simulation_tick && net_waiting_at_barrier());
    if (simulation_tick >= NET_DEFER_FROM_TICK && later) {
        net_put_i32(net_message_block + NET_AT_RESEND_COUNT, 0);
        net_defer_message(net_message_block);
        return;
    }
    put_off = false;
    dispatch(r, net_message_block);
    if (!put_off && net_execution_observer) net_execution_observer(r.h.origin, r.h.sequence, r.h.type);
}

void net_defer_message(const u8* message) {
    if (!message) return;
    put_off = true;
    const i32 count = net_get_i32(message + NET_AT_RESEND_COUNT);
    const i32 length = net_decode_header(message).total_length;
    if (count >= DEFER_COUNT_CEILING || length < NET_HEADER_SIZE || length > NET_MESSAGE_BLOCK_SIZE) return;
    deferred_queue.emplace_back(message, message + length);
}

void net_run_local_command_queue() {
    net_replaying_deferred = 1;
    std::vector<std::vector<u8>> waiting;
    waiting.swap(deferred_queue);
    for (std::vector<u8>& entry : waiting) {
        const i32 tries = net_get_i32(entry.data() + NET_AT_RESEND_COUNT) + 1;
        net_put_i32(entry.data() + NET_AT_RESEND_COUNT, tries);
        if (tries >= NET_DEFERRED_TRIES) continue;
        std::memcpy(net_message_block, entry.data(), entry.size());
        net_execute_message();
    }
    net_replaying_deferred = 0;
}

i32 net_deferred_message_count() { return static_cast<i32>(deferred_queue.size()); }

void net_free_deferred_messages() {
    deferred_queue.clear();
    deferred_queue.shrink_to_fit();
    // The next game counts its ticks from the start again.
    std::fill(std::begin(last_hit), std::end(last_hit), LastHit{});
}
