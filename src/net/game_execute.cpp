// Carrying out the game messages another machine sent: each machine runs the
// whole world, and these are the decisions it cannot work out for itself.
#include "net/game_execute.h"

#include <cmath>
#include <cstring>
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
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/package_table.h"
#include "ui/patrol_paths.h"

i32 net_replaying_deferred = 0;

namespace {

// Header words the queue rewrites in place.
constexpr i32 RESEND_COUNT_AT = 24;

// A message past this many tries is never kept again, whatever its count.
constexpr i32 DEFER_COUNT_CEILING = 1024;

// Every payload as the senders send it: the bytes a receiver may read.
constexpr i32 REMOVED_BYTES = 8;
constexpr i32 CREATED_BYTES = 60;
constexpr i32 ORDER_BYTES = 80;
constexpr i32 PATROL_PATH_BYTES = 8 * PATROL_MARKER_MAX;
constexpr i32 DAMAGE_BYTES = 36;
constexpr i32 PACKAGE_BYTES = 48;
constexpr i32 STATE_BYTES = 76;
constexpr i32 AIMED_FIRE_BYTES = 80;
constexpr i32 COUNTER_BYTES = 16;
constexpr i32 EVENT_RECORD_BYTES = 36;
constexpr i32 EVENTS_MAX = 20;
constexpr i32 AREA_REMOVAL_BYTES = 16;
constexpr i32 BATCH_MIN_BYTES = 4;
constexpr i32 GROUP_ORDER_MIN_BYTES = 24;
constexpr i32 COUNTDOWN_END_BYTES = 12;
constexpr i32 ATTACK_PAIR_BYTES = 16;
constexpr i32 REKEY_BYTES = 12;
constexpr i32 MODE_BYTES = 8;
constexpr i32 PATH_MAX_POINTS = 638;
constexpr i32 WEAPON_FIRED_BYTES = 24;
constexpr i32 PACKAGE_MEMBERS = 4;

std::vector<std::vector<u8>> deferred_queue;

i32 word(const u8* message, i32 offset) { return net_get_i32(message + NET_HEADER_SIZE + offset); }

f32 float_word(const u8* message, i32 offset) {
    const u32 bits = static_cast<u32>(word(message, offset));
    f32 f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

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

// The origin's owner number (slot + 1), 0 for a player with no slot.
i32 owner_of_player(i32 player_id) {
    const i32 slot = net_player_slot_of(player_id);
    return slot < NET_MAX_PLAYERS ? slot + 1 : 0;
}

struct Received {
    const u8* m;
    NetMessageHeader h;
    i32 owner;    // the origin's slot + 1
    i32 is_host;  // the origin is the session host
};

void stamp_update_time(ObjectRecord& o) { o.last_order_ms = host_tick_ms(); }

void set_kill_counters(ObjectRecord& o, i32 packed) {
    o.kills = static_cast<i16>(static_cast<u32>(packed) >> 16);
    o.vehicle_kills = static_cast<i16>(packed & 0xFFFF);
}

// What the message may say, from what it holds and who sent it. A client acts
// for its own side: every id it names as its own must carry its owner bit.
bool payload_allowed(const Received& r, i32 bytes) {
    const u8* m = r.m;
    const bool client = !r.is_host;
    const auto own = [&](i32 id) { return obj_id_belongs_to(id, r.owner) != 0; };
    switch (r.h.type) {
    case NET_MSG_OBJECT_REMOVED:
        return bytes >= REMOVED_BYTES;
    case NET_MSG_OBJECT_CREATED: {
        if (bytes < CREATED_BYTES) return false;
        const i32 def = word(m, 0);
        if (def < 0 || def >= resource_def_count) return false;
        if (owner_of_player(word(m, 48)) == 0) return false;
        return !client || (word(m, 48) == r.h.origin && own(word(m, 20)));
    }
    case NET_MSG_UNIT_ORDER: {
        if (bytes < ORDER_BYTES) return false;
        if (word(m, 16) == ORDER_PATROL && word(m, 4) > 0 && bytes < ORDER_BYTES + PATROL_PATH_BYTES) return false;
        return !client || own(word(m, 0));
    }
    case NET_MSG_DAMAGE:
        // A client tells of damage only its own mine did.
        return bytes >= DAMAGE_BYTES && (!client || own(word(m, 16)));
    case NET_MSG_PACKAGE_SPAWNED: {
        if (bytes < PACKAGE_BYTES) return false;
        const i32 package = word(m, 0);
        if (package < 0 || package >= package_count || package >= PACKAGE_MAX) return false;
        if (client)
            for (i32 k = 0; k < PACKAGE_MEMBERS; ++k)
                if (word(m, 16 + 4 * k) != 0 && !own(word(m, 16 + 4 * k))) return false;
        return true;
    }
    case NET_MSG_OBJECT_STATE:
        return bytes >= STATE_BYTES && (!client || own(word(m, 0)));
    case NET_MSG_AIMED_FIRE:
        return bytes >= AIMED_FIRE_BYTES && (!client || own(word(m, 0)));
    case NET_MSG_OBJECT_COUNTER:
        // Mines are the only clients' counters, and they always take two.
        return bytes >= COUNTER_BYTES && (!client || word(m, 4) == MORALE_MINE_COUNTER);
    case NET_MSG_OBJECT_EVENTS: {
        const i32 n = bytes >= 4 ? word(m, 0) : 0;
        if (n < 1 || n > EVENTS_MAX || bytes < 4 + EVENT_RECORD_BYTES * n) return false;
        if (client)
            for (i32 k = 0; k < n; ++k)
                if (!own(word(m, 4 + EVENT_RECORD_BYTES * k))) return false;
        return true;
    }
    case NET_MSG_AREA_REMOVAL: {
        if (bytes < AREA_REMOVAL_BYTES) return false;
        const i32 def = word(m, 0);
        return def > 0 && def < resource_def_count;
    }
    case NET_MSG_UNIT_STATE_BATCH:
        return bytes >= BATCH_MIN_BYTES && r.is_host;
    case NET_MSG_GROUP_ORDER:
        return bytes >= GROUP_ORDER_MIN_BYTES;
    case NET_MSG_COUNTDOWN_END:
        return bytes >= COUNTDOWN_END_BYTES && (!client || own(word(m, 0)));
    case NET_MSG_ATTACK_PAIR:
        return bytes >= ATTACK_PAIR_BYTES && (!client || own(word(m, 4)));
    case NET_MSG_REKEY_OBJECT:
        return bytes >= REKEY_BYTES && (!client || own(word(m, 0)));
    case NET_MSG_OBJECT_MODE:
        return bytes >= MODE_BYTES;
    case NET_MSG_PATH: {
        if (!r.is_host || bytes < 8) return false;
        const i32 n = word(m, 0), slot = word(m, 4);
        if (n < 1 || n > PATH_MAX_POINTS || n > PATH_WORKING_POINTS || bytes < 8 + 8 * n) return false;
        return slot >= 0 && slot < PATH_STORE_SLOTS;
    }
    case NET_MSG_WEAPON_FIRED: {
        if (bytes < WEAPON_FIRED_BYTES) return false;
        const i32 launch = word(m, 16);
        return !client || (own(word(m, 0)) && (launch == 0 || own(launch)));
    }
    default:
        return false;  // never sent, unknown, or a duplicate the transport marked
    }
}

Received read_block(const u8* message) {
    Received r{message, net_decode_header(message), 0, 0};
    r.owner = owner_of_player(r.h.origin);
    r.is_host = r.h.origin != 0 && r.h.origin == net_host_player_id ? 1 : 0;
    return r;
}

// --- Handlers, one per type ----------------------------------------------------

void object_removed(const Received& r) {
    const i32 id = word(r.m, 0);
    const i32 row = row_of(id);
    if (row == 0 || !alive(row)) return;
    // A client may also take away a barrier its units ran into, whoever laid it.
    if (!r.is_host && !obj_id_belongs_to(id, r.owner) && def_type_of_row(row) != DEF_TYPE_BARRIER) return;
    obj_kill(row);
}

bool is_supply_process(ObjectProcess p) {
    return p == ai_state_travel_to_supply || p == ai_state_land_supply || p == ai_state_sea_supply ||
           p == ai_state_air_supply || p == ai_state_large_air_supply;
}

void object_created(const Received& r) {
    const u8* m = r.m;
    const i32 id = word(m, 20);
    if (obj_id_in_use(id)) return;  // a resent or relayed copy
    const i32 replaced = word(m, 56);
    if (replaced != 0 && !ai_remote_event_allowed(REMOTE_SUCCESSOR, r.owner, r.is_host, replaced, 0, 0)) return;
    const ObjectProcess process = ai_state_handler_of(word(m, 28));
    spawn_context.net_mode = SPAWN_REMOTE;
    spawn_context.given_id = id;
    spawn_context.word_a = word(m, 40);
    spawn_context.word_b = word(m, 44);
    spawn_context.row_hint = word(m, 52);
    const i32 row = obj_spawn(word(m, 0), word(m, 4), word(m, 8), static_cast<i16>(word(m, 12)), process,
                              static_cast<i16>(word(m, 16)), owner_of_player(word(m, 48)));
    if (row <= 0) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool raising = process == ai_state_build_building;
    // The site is raised on the machine that started it; here it only stands.
    if (raising || process == ai_state_engineer_build) o.process = nullptr;
    o.state_byte = static_cast<u8>(word(m, 32));
    if (row_of(word(m, 36)) > 0) p.kind = PLACE_KIND_PROJECTILE;
    if (raising) p.kind = PLACE_KIND_ANNOUNCED;
    if (is_supply_process(process)) {
        o.state_counter = 1;
        o.vel_x = o.vel_y = o.vel_z = 0.0f;
        o.speed = 0.0f;
        o.dest_x = o.carrier_goal_x = o.patrol_2_x = static_cast<i32>(p.x);
        o.dest_y = o.carrier_goal_y = o.patrol_2_y = static_cast<i32>(p.y);
    }
    if (replaced != 0 && def_is_building_or_silo(row)) {
        const i32 old = row_of(replaced);
        if (old > 0) {
            o.rally_x = object_table[old].rally_x;
            o.rally_y = object_table[old].rally_y;
        }
        ai_rekey_object_references(replaced, id);
    }
}

void unit_order(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (strength(row) < 1 || o.process == ai_state_wreck || !alive(row)) return;
    const i32 code = word(m, 16);
    i32 x = word(m, 4);
    const i32 y = word(m, 8);
    const i32 target_id = word(m, 12);
    obj_remove_from_command_lists(row);
    stamp_update_time(o);
    const u32 serial = static_cast<u32>(word(m, 60)) & OBJ_ID_SERIAL_MASK;
    o.order_serial = serial == 0 ? 0 : static_cast<i32>(static_cast<u32>(r.owner) << 24 | serial);
    i32 target = row_of(target_id);
    if (code == ORDER_PATROL && x > 0) {
        i32 points[PATROL_MARKER_MAX][2];
        for (i32 k = 0; k < PATROL_MARKER_MAX; ++k) {
            points[k][0] = word(m, ORDER_BYTES + 8 * k);
            points[k][1] = word(m, ORDER_BYTES + 8 * k + 4);
        }
        x = hud_intern_patrol_path(points);
    }
    p.x = float_word(m, 32);
    p.y = float_word(m, 36);
    p.heading = static_cast<i16>(word(m, 40));
    p.target_heading = word(m, 44);
    p.altitude = static_cast<i16>(word(m, 48));
    if (code == ORDER_TO_RALLY_POINT && target > 0 && o.state_byte == 1) {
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
    const i32 side = word(m, 52);
    if (p.side != SIDE_OWN && p.side != SIDE_OTHER && side != SIDE_OWN && side != SIDE_OTHER)
        p.side = static_cast<u8>(side);
    set_kill_counters(o, word(m, 56));
    if (code == ORDER_RETURN_TO_BASE && x != 0 && y != 0) {
        o.patrol_2_x = o.dest_x = x;
        o.patrol_2_y = o.dest_y = y;
    } else {
        o.patrol_2_x = o.dest_x = word(m, 64);
        o.patrol_2_y = o.dest_y = word(m, 68);
    }
    OrderScope received(ORDER_FLAG_RECEIVED);
    ai_give_order_unqueued(row, x, y, target, code);
}

void damage(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    if (!ai_remote_event_allowed(REMOTE_DAMAGE, r.owner, r.is_host, word(m, 0), word(m, 16), word(m, 4))) return;
    if (placement_table[row].side == SIDE_NEUTRAL || strength(row) < 1 || !alive(row)) return;
    net_apply_damage_message(m, row);
}

void package_spawned(const Received& r) {
    const u8* m = r.m;
    if (obj_id_in_use(word(m, 16))) return;  // a resent or relayed copy
    // stand-in: the ids and rows wait for the package replay of the panels,
    // which spawns nothing yet.
    SpawnList& l = spawn_received_list;
    l = SpawnList{};
    for (i32 k = 0; k < PACKAGE_MEMBERS; ++k) {
        l.ids[k] = word(m, 16 + 4 * k);
        l.rows[k] = word(m, 32 + 4 * k);
    }
    l.count = PACKAGE_MEMBERS;
}

void object_state(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 carrier_id = word(m, 60), boarding_id = word(m, 64);
    const i32 carrier = row_of(carrier_id);
    if (carrier_id != 0 && o.carrier == 0 && carrier > 0) ai_board_carrier(row, carrier);
    if (boarding_id == 0) {
        o.boarding_carrier = 0;
    } else if (o.boarding_carrier == 0) {
        const i32 boarding = row_of(boarding_id);
        if (boarding > 0) o.boarding_carrier = boarding + 1;
    }
    if (carrier_id == 0 && o.carrier != 0) ai_leave_carrier(row);
    const i32 code = word(m, 20);
    if (code != ai_state_index_of(o.process) && code != ai_state_index_of(o.saved_process)) {
        o.state_counter = 0;
        o.process = ai_state_handler_of(code);
    }
    o.target = target_row_of(word(m, 8));
    o.jam_count = word(m, 72);
    if (o.jam_count == JAM_STEPS) ai_spawn_jam_marker(row);
    if (p.side != SIDE_OWN) {
        p.x = static_cast<f32>(word(m, 24));
        p.y = static_cast<f32>(word(m, 28));
    }
    o.aim_x = word(m, 44);
    o.aim_y = word(m, 48);
    o.dest_x = word(m, 52);
    o.dest_y = word(m, 56);
    p.heading = static_cast<i16>(word(m, 32));
    p.target_heading = word(m, 36);
    p.altitude = static_cast<i16>(word(m, 40));
}

void aimed_fire(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    if (!alive(row)) return;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 target = row_of(word(m, 4));
    if (target > 0) {
        placement_table[target].x = static_cast<f32>(word(m, 8));
        placement_table[target].y = static_cast<f32>(word(m, 12));
        o.target = target;
    } else {
        o.target = -1;
    }
    p.x = static_cast<f32>(word(m, 32));
    p.y = static_cast<f32>(word(m, 36));
    p.heading = static_cast<i16>(word(m, 40));
    p.target_heading = word(m, 44);
    p.altitude = static_cast<i16>(word(m, 48));
    set_kill_counters(o, word(m, 56));
    OrderScope received(ORDER_FLAG_RECEIVED);
    const bool layer = o.process == ai_state_lay_barriers;
    const f32 x = p.x, y = p.y;
    if (layer) o.launch_countdown = 1;
    wpn_fire(row);
    if (layer) {
        placement_table[row].x = x;
        placement_table[row].y = y;
    }
    object_table[row].launch_countdown = 0;
}

void object_counter(const Received& r) {
    const u8* m = r.m;
    const i32 id = word(m, 0), amount = word(m, 4);
    const i32 row = row_of(id);
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    if (!ai_remote_event_allowed(REMOTE_COUNTER, r.owner, r.is_host, id, 0, amount) || !alive(row)) return;
    object_table[row].countdown_step += amount;
    ai_neutralise_unit(row);
}

void object_events(const Received& r) {
    const u8* m = r.m;
    const i32 n = word(m, 0);
    for (i32 k = 0; k < n; ++k) {
        const i32 at = 4 + EVENT_RECORD_BYTES * k;
        const i32 id = word(m, at), reaction = word(m, at + 8);
        const i32 row = row_of(id);
        if (row == 0 || placement_table[row].side == SIDE_NEUTRAL || placement_table[row].kind != PLACE_KIND_OBJECT ||
            strength(row) < 1 || !alive(row))
            continue;
        const i32 target = row_of(word(m, at + 4));
        if (target > 0 && (!alive(target) || strength(target) < 1)) continue;
        if (!ai_remote_event_allowed(REMOTE_UNIT_REACTION, r.owner, r.is_host, id, 0, reaction)) continue;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        stamp_update_time(o);
        o.state_step = word(m, at + 12);
        o.state_counter = word(m, at + 16);
        // Only the host's word moves a unit: it decides where units stand.
        if (r.is_host) {
            p.x = float_word(m, at + 20);
            p.y = float_word(m, at + 24);
            p.heading = static_cast<i16>(word(m, at + 28));
            p.target_heading = word(m, at + 32);
        }
        ai_apply_unit_reaction(row, target > 0 ? target : -1, reaction);
    }
}

void area_removal(const Received& r) {
    const u8* m = r.m;
    const i32 def = word(m, 0), range = word(m, 4);
    const f32 x = static_cast<f32>(word(m, 8)), y = static_cast<f32>(word(m, 12));
    for (i32 row = static_object_count; row < obj_used_rows(); ++row) {
        if (!alive(row) || object_table[row].def != def) continue;
        const PlacementRecord& p = placement_table[row];
        const f32 dx = std::fabs(p.x - x), dy = std::fabs(p.y - y);
        // Compared as whole units, as every machine truncates them.
        if (dx < static_cast<f32>(range) && dy < static_cast<f32>(range) && static_cast<i64>(dx) < range &&
            static_cast<i64>(dy) < range)
            obj_kill(row);
    }
}

void countdown_end(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    if (row_of(word(m, 4)) == 0 || !alive(row) || strength(row) < 1) return;
    net_step_unit_countdown(row, static_cast<i16>(word(m, 8)));
}

void attack_pair(const Received& r) {
    const i32 site = row_of(word(r.m, 0)), claimer = row_of(word(r.m, 4));
    if (site == 0 || claimer == 0 || !alive(site) || strength(site) < 1 || !alive(claimer)) return;
    ai_take_peer_claim(site, claimer, r.owner);
}

void rekey_object(const Received& r) {
    const i32 old_id = word(r.m, 0);
    if (!ai_remote_event_allowed(REMOTE_REKEY, r.owner, r.is_host, old_id, 0, 0)) return;
    ai_rekey_object_references(old_id, word(r.m, 4));
}

void object_mode(const Received& r) {
    const i32 row = row_of(word(r.m, 0));
    if (row == 0 || !alive(row)) return;
    object_table[row].self_destruct = DESIGNATION_STEPS;
}

void fill_path(const u8* m, i32 n) {
    for (i32 k = 0; k < n; ++k) path_copy_buffer[k] = PathPoint{word(m, 8 + 8 * k), word(m, 12 + 8 * k)};
}

void path(const Received& r) {
    const i32 n = word(r.m, 0);
    // Stored as the path finder stores a path it found: reversed, then as it
    // runs, this one under the host's slot.
    path_apply_host_slot = word(r.m, 4) + 1;
    working_path_count = n;
    fill_path(r.m, n);
    path_store_reversed();
    fill_path(r.m, n);
    path_store();
    working_path_count = 0;
    path_apply_host_slot = 0;
}

void weapon_fired(const Received& r) {
    const u8* m = r.m;
    const i32 row = row_of(word(m, 0));
    if (row == 0) {
        net_defer_message(r.m);
        return;
    }
    if (!alive(row)) return;
    const i32 target = target_row_of(word(m, 4));
    object_table[row].target = target;
    if (target > 0) {
        placement_table[target].x = static_cast<f32>(word(m, 8));
        placement_table[target].y = static_cast<f32>(word(m, 12));
    }
    pending_launch_id = word(m, 16);
    wpn_fire(row);
    // A shot that found nothing to launch must not hand the sender's id to
    // the next launch of this machine.
    pending_launch_id = 0;
}

void dispatch(const Received& r) {
    switch (r.h.type) {
    case NET_MSG_OBJECT_REMOVED: object_removed(r); break;
    case NET_MSG_OBJECT_CREATED: object_created(r); break;
    case NET_MSG_UNIT_ORDER: unit_order(r); break;
    case NET_MSG_DAMAGE: damage(r); break;
    case NET_MSG_PACKAGE_SPAWNED: package_spawned(r); break;
    case NET_MSG_OBJECT_STATE: object_state(r); break;
    case NET_MSG_AIMED_FIRE: aimed_fire(r); break;
    case NET_MSG_OBJECT_COUNTER: object_counter(r); break;
    case NET_MSG_OBJECT_EVENTS: object_events(r); break;
    case NET_MSG_AREA_REMOVAL: area_removal(r); break;
    case NET_MSG_UNIT_STATE_BATCH: net_apply_unit_state_batch(r.m); break;
    case NET_MSG_GROUP_ORDER: net_apply_group_order(r.m); break;
    case NET_MSG_COUNTDOWN_END: countdown_end(r); break;
    case NET_MSG_ATTACK_PAIR: attack_pair(r); break;
    case NET_MSG_REKEY_OBJECT: rekey_object(r); break;
    case NET_MSG_OBJECT_MODE: object_mode(r); break;
    case NET_MSG_PATH: path(r); break;
    case NET_MSG_WEAPON_FIRED: weapon_fired(r); break;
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
    return payload_allowed(r, r.h.total_length - NET_HEADER_SIZE) ? 1 : 0;
}

void net_apply_damage_message(const u8* message, i32 row) {
    if (!obj_live_row(row)) return;
    ObjectRecord& o = object_table[row];
    const i32 amount = word(message, 4);
    const i32 attacker = row_of(word(message, 16));
    o.attacker = attacker;
    o.attacker_id = word(message, 16);
    o.unit_damage = word(message, 28);
    ai_damage_linked_units(row, amount, attacker);
    ai_apply_damage(row, amount, attacker);
}

void net_execute_message() {
    if (net_state == NET_STATE_OFF) return;
    const Received r = read_block(net_message_block);
    if (r.h.origin == net_local_player_id) return;
    if (!net_game_message_allowed(net_message_block)) return;
    // The others get it at once, even when it waits here.
    if (!net_replaying_deferred) net_send_if_host(net_message_block, r.h.total_length);
    if (simulation_tick >= NET_DEFER_FROM_TICK && r.h.tick > simulation_tick) {
        net_put_i32(net_message_block + RESEND_COUNT_AT, 0);
        net_defer_message(net_message_block);
        return;
    }
    dispatch(r);
}

void net_defer_message(const u8* message) {
    if (!message) return;
    const i32 count = net_get_i32(message + RESEND_COUNT_AT);
    const i32 length = net_decode_header(message).total_length;
    if (count >= DEFER_COUNT_CEILING || length < NET_HEADER_SIZE || length > NET_MESSAGE_BLOCK_SIZE) return;
    deferred_queue.emplace_back(message, message + length);
}

void net_run_local_command_queue() {
    net_replaying_deferred = 1;
    std::vector<std::vector<u8>> waiting;
    waiting.swap(deferred_queue);
    for (std::vector<u8>& entry : waiting) {
        const i32 tries = net_get_i32(entry.data() + RESEND_COUNT_AT) + 1;
        net_put_i32(entry.data() + RESEND_COUNT_AT, tries);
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
}
