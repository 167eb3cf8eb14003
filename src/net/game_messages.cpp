/*
 * Turns what happens to objects on this machine into game messages for the others, and holds the
 * codecs that lay out each payload as 32-bit words. A sender checks the network state and the row,
 * copies object and placement fields into a message struct, opens the message with
 * net_begin_message, encodes into the payload and passes header plus payload size to
 * net_send_game_message. The senders share net_message_block, so one message must be sent before
 * the next is begun. Object events first gather in event_batch and leave when it is full or
 * flushed. Each encoder has a decoder that reads the same words in the same order and checks the
 * length before it touches its result.
 */
#include "net/game_messages.h"

#include <bit>
#include <cstddef>

#include "ai/air_parks.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "net/game_execute.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/weapons.h"
#include "ui/group_orders.h"
#include "ui/patrol_paths.h"

// Host clock time in milliseconds, by table row; stamped here when an event is queued or an order
// is sent for the object in that row.
u32 net_unit_update_ms[OBJ_TABLE_ROWS];

// --- Senders ------------------------------------------------------------------
//
// Which object fields travel where, where the table of messages leaves it to
// us: an order's order word is the unit's group_order key and its context word
// the script-order marker held while the order is given; a creation's spawn
// word A is the spawn context's group key (the spawn keeps it in the object),
// word B the context's second word, and the builder id its first word (the
// engineer's build process sets it); the state message's movement word is the
// unit's parachute-drop word and its weapon-state word the jamming countdown
// (180 when just jammed); the three current-weapon words of aimed fire are the
// current weapon, its shots left and its slot; damage carries the area kind as
// its context and the attacker's id as the stored parameter, with the damage
// received this step and the damage-step count (low half) with the points
// toward the next step (high half).

namespace {

// The id of the object in a row field (target, fire target: row, 0 or -1
// none); 0 when the row holds nothing alive.
i32 id_of_row(i32 row) { return row > 0 && obj_live_row(row) ? object_table[row].id : 0; }
// The id of the object a link word names (carrier, boarding carrier: row + 1).
i32 id_of_link(i32 link) {
    // The link goes through obj_linked_row first, so the row it gives is not tested for life again
    // as id_of_row does; a row of 0 or below means no object and gives id 0.
    const i32 row = obj_linked_row(link);
    return row > 0 ? object_table[row].id : 0;
}

// The fraction is dropped toward zero: 12.9 gives 12 and -12.9 gives -12. The value must fit an
// i32, as the cast is undefined outside that range.
i32 truncated(f32 v) { return static_cast<i32>(v); }

// Both kill counters in one word: all kills high, kills of vehicles low.
i32 kill_word(const ObjectRecord& o) {
    // Three kills, two of them vehicles, give 0x00030002. The casts through u16 keep a negative or
    // large vehicle count from spilling into the high half; a counter past 65535 wraps.
    return static_cast<i32>(static_cast<u32>(static_cast<u16>(o.kills)) << 16 |
                            static_cast<u32>(static_cast<u16>(o.vehicle_kills)));
}

// Entry 0 is read whoever sends; it travels as the supply count of orders and removals.
i32 first_side_supply() { return side_supply_table[0]; }



// With the network off the senders build no message, but net_send_unit_order still carries its
// order out here.
bool network_on() { return net_state != NET_STATE_OFF; }

// Events waiting to go out together. Only the records below count are meant; those above it are
// left over from earlier batches.
NetObjectEvents event_batch;

void send_event_batch() {
    if (event_batch.count <= 0) return;
    // The length comes from the count, so it has to be worked out before the count is cleared. The
    // message carries the tick of this call, not the ticks at which its events were queued.
    const i32 length = net_object_events_payload_length(event_batch.count);
    net_encode_object_events(event_batch, net_begin_message(NET_MSG_OBJECT_EVENTS, length, simulation_tick));
    // Clearing the count is enough to empty the batch, because the encoder reads no record beyond
    // it.
    event_batch.count = 0;
    net_send_game_message(NET_HEADER_SIZE + length);
}

}  // namespace

// Finishes the message standing in net_message_block and sends it; bytes covers the header as well
// as the payload. While this machine waits at a barrier at step 50, a message stamped 50 or 54
// goes out stamped 49, and one stamped earlier keeps its tick. Returns what net_send_message
// answers.
i32 net_send_game_message(i32 bytes, bool reliable) {
    net_put_i32(net_message_block + NET_AT_TOTAL_LENGTH, bytes);
    // Said while this machine waits at a barrier (a player's order): it
    // belongs before the barrier, and tells nobody that this machine is there.
    if (net_waiting_at_barrier() && net_get_i32(net_message_block + NET_AT_TICK) >= simulation_tick)
        net_put_i32(net_message_block + NET_AT_TICK, simulation_tick - 1);
    // This comes before the observer is told, since the observer is given the sequence id read
    // back from the header.
    if (reliable) net_assign_sequence_id(net_message_block);
    if (net_sent_observer)
        net_sent_observer(net_local_player_id, net_get_i32(net_message_block + NET_AT_SEQUENCE),
                          net_get_i32(net_message_block + NET_AT_TYPE));
    return net_send_message(net_message_block, bytes);
}

// Adds one event to the batch as a snapshot: position, heading and behaviour step are those of
// this moment, however long the batch then waits. A row without a live object adds nothing.
void net_queue_object_event(i32 row, i32 target_row, i32 reaction) {
    if (!network_on() || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    net_unit_update_ms[row] = host_tick_ms();
    // A full batch is sent before the new record is taken, so the index below stays inside the
    // records and the event that found it full opens the next batch.
    if (event_batch.count >= NET_OBJECT_EVENTS_MAX) send_event_batch();
    NetObjectEvent& e = event_batch.records[static_cast<size_t>(event_batch.count++)];
    // Stays null for no target or a dead one; that and a large missile as target both send target
    // id 0.
    const ResourceDef* target_def = target_row > 0 && obj_live_row(target_row) ? def_of_row(target_row) : nullptr;
    e.unit_id = o.id;
    e.target_id = target_def && target_def->type != DEF_TYPE_LARGEMISSILE ? id_of_row(target_row) : 0;
    e.reaction = reaction;
    e.behaviour_step = o.state_step;
    e.tick_counter = o.state_counter;
    e.x = p.x;
    e.y = p.y;
    e.heading = p.heading;
    e.target_heading = p.target_heading;
}

void net_flush_object_events() {
    if (!network_on()) {
        // Events left from a network game are dropped here, or they would go out with the first
        // batch after the network comes on again.
        event_batch.count = 0;
        return;
    }
    send_event_batch();
}

// Much of the message is read from spawn_context, so this must be called while the context still
// describes this spawn, and after the object stands alive in its row.
void net_send_object_created(i32 def, i32 x, i32 y, i32 heading, i32 altitude, i32 row, i32 owner) {
    // Effects stay here; a package's members travel in its own message, and
    // what a received message creates is already known to its sender.
    const i32 mode = spawn_context.net_mode;
    if (!network_on() || spawn_context.effect_flag != 0 || mode == SPAWN_PACKAGE || mode == SPAWN_REMOTE ||
        mode == SPAWN_REMOTE_PACKAGE || !obj_live_row(row))
        return;
    const ObjectRecord& o = object_table[row];
    NetObjectCreated m;
    m.def = def;
    m.x = x;
    m.y = y;
    m.heading = heading;
    m.altitude = altitude;
    m.id = o.id;
    m.owner = owner;
    // The object's process travels as its state index, the same form net_send_object_state uses.
    m.state_code = ai_state_index_of(o.process);
    m.state_byte = o.state_byte;
    m.builder_id = spawn_context.word_a;
    m.spawn_word_a = spawn_context.group_key;
    m.spawn_word_b = spawn_context.word_b;
    m.creator_player_id = net_local_player_id;
    // The row is this machine's own place for the object and goes along beside the id.
    m.creator_row = row;
    m.replaced_id = 0;  // nothing built here replaces an object in place yet
    u8* payload = net_begin_message(NET_MSG_OBJECT_CREATED, NET_OBJECT_CREATED_PAYLOAD, simulation_tick);
    net_encode_object_created(m, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_OBJECT_CREATED_PAYLOAD);
}

// Call this while the object is still in the table: its row is looked up from the id to read its
// side, and an id no longer found sends nothing.
void net_send_object_removed(i32 id) {
    if (!network_on()) return;
    const i32 row = obj_find_by_id(id);
    if (row <= 0) return;
    // An object already dead is removed by the others a little later.
    const i32 tick = placement_table[row].side == SIDE_NEUTRAL ? simulation_tick + 4 : simulation_tick;
    // At step 200 the removal of a neutral object is stamped 204 and that of any other object 200;
    // a receiver keeps a message that is ahead of its tick until the tick comes.
    u8* payload = net_begin_message(NET_MSG_OBJECT_REMOVED, NET_OBJECT_REMOVED_PAYLOAD, tick);
    net_encode_object_removed({id, first_side_supply()}, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_OBJECT_REMOVED_PAYLOAD);
}

// Sends a full picture of one live object. Other objects are named by id, with 0 for none, and the
// position is cut to whole units, where orders and events carry the exact float.
void net_send_object_state(i32 row) {
    if (!network_on() || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    NetObjectState m;
    m.id = o.id;
    m.target_id = id_of_row(o.target);
    m.state_code = ai_state_index_of(o.process);
    m.x = truncated(p.x);
    m.y = truncated(p.y);
    m.heading = p.heading;
    m.target_heading = p.target_heading;
    m.altitude = p.altitude;
    m.aim_x = o.aim_x;
    m.aim_y = o.aim_y;
    m.destination_x = o.dest_x;
    m.destination_y = o.dest_y;
    m.carrier_id = id_of_link(o.carrier);
    m.boarding_id = id_of_link(o.boarding_carrier);
    m.movement_word = o.dropping;
    m.weapon_state = o.jam_count;
    u8* payload = net_begin_message(NET_MSG_OBJECT_STATE, NET_OBJECT_STATE_PAYLOAD, simulation_tick);
    net_encode_object_state(m, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_OBJECT_STATE_PAYLOAD);
}

// The row need only lie in the table, the object need not be alive; its id is all that travels.
void net_send_object_mode(i32 row) {
    if (!network_on() || !obj_row_in_table(row)) return;
    u8* payload = net_begin_message(NET_MSG_OBJECT_MODE, NET_OBJECT_MODE_PAYLOAD, simulation_tick);
    net_encode_object_mode({object_table[row].id}, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_OBJECT_MODE_PAYLOAD);
}

void net_send_object_counter(i32 row, i32 amount) {
    if (!network_on() || !obj_live_row(row)) return;
    u8* payload = net_begin_message(NET_MSG_OBJECT_COUNTER, NET_OBJECT_COUNTER_PAYLOAD, simulation_tick);
    net_encode_object_counter({object_table[row].id, amount}, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_OBJECT_COUNTER_PAYLOAD);
}

// The object in the row supplies only its definition and may already be dead; the place and the
// range come from the caller.
void net_send_area_removal(i32 row, i32 x, i32 y, i32 range) {
    if (!network_on() || !obj_row_in_table(row)) return;
    u8* payload = net_begin_message(NET_MSG_AREA_REMOVAL, NET_AREA_REMOVAL_PAYLOAD, simulation_tick);
    net_encode_area_removal({object_table[row].def, range, x, y}, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_AREA_REMOVAL_PAYLOAD);
}

// Returns 0 when the network is off, otherwise the answer of net_send_game_message. The keys are
// sent as given, without a look at the object table.
i32 net_send_rekey_object(i32 old_key, i32 new_key) {
    if (!network_on()) return 0;
    u8* payload = net_begin_message(NET_MSG_REKEY_OBJECT, NET_REKEY_OBJECT_PAYLOAD, simulation_tick);
    net_encode_rekey_object({old_key, new_key}, payload);
    return net_send_game_message(NET_HEADER_SIZE + NET_REKEY_OBJECT_PAYLOAD);
}

void net_do_nothing() {}

// Sends the order to the others and then carries it out here. A row outside the table stops both;
// a dead unit, a group order being recorded or a network that is off skips only the sending. The
// message is built before the order runs, so apart from the rally point fields it shows the unit
// as it was before the order.
void net_send_unit_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    if (!obj_row_in_table(row)) return;
    if (network_on() && !net_recording_group_order && obj_live_row(row)) {
        ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        net_unit_update_ms[row] = host_tick_ms();
        NetUnitOrder m;
        m.unit_id = o.id;
        m.x = x;
        m.y = y;
        m.target_id = id_of_row(target_row);
        if (code == ORDER_TO_RALLY_POINT) {
            // These fields must be set before the message is filled, because its second point is
            // read from patrol_2_x and patrol_2_y further down.
            o.patrol_2_x = o.dest_x = o.aim_x = x;
            o.patrol_2_y = o.dest_y = o.aim_y = y;
            // A plane is sent to the air park nearest the rally point instead of the caller's
            // target; the id is 0 if the row found holds nothing alive.
            if (o.mode_byte == MODE_PLANE) m.target_id = id_of_row(ai_find_nearest_air_park(row, x, y));
        }
        m.code = code;
        m.order_word = o.group_order;
        m.order_context = script_order_marker;
        m.supply_count = first_side_supply();
        m.placement_x = p.x;
        m.placement_y = p.y;
        m.heading = p.heading;
        m.target_heading = p.target_heading;
        m.altitude = p.altitude;
        m.side = p.side;
        m.kill_counters = kill_word(o);
        m.order_serial = o.order_serial;
        m.second_x = o.patrol_2_x;
        m.second_y = o.patrol_2_y;
        using PathPoint = i32[2];
        // For a patrol with x above 0, x is the number of a stored path and not a coordinate. The
        // points themselves go along, so that a receiver can store them through
        // net_intern_patrol_path and use the number it gets there.
        const PathPoint* path = net_unit_order_has_path(code, x) ? hud_patrol_path(x) : nullptr;
        // The path ends at its first (0, 0); nothing after it goes.
        for (i32 i = 0; path && i < NET_PATROL_PATH_POINTS && (path[i][0] != 0 || path[i][1] != 0); ++i)
            m.patrol_path[static_cast<size_t>(i)] = {path[i][0], path[i][1]};
        u8* payload = net_begin_message(NET_MSG_UNIT_ORDER, NET_UNIT_ORDER_PAYLOAD, simulation_tick);
        // The size comes from the encoder and not from the constant, because an order with a path
        // is longer than NET_UNIT_ORDER_PAYLOAD.
        const i32 bytes = net_encode_unit_order(m, payload);
        net_send_game_message(NET_HEADER_SIZE + bytes);
    }
    // Every machine runs the order through the received path, this one too:
    // that also keeps it from being sent a second time.
    OrderScope received(ORDER_FLAG_RECEIVED);
    ai_give_order_unqueued(row, x, y, target_row, code);
}

// Call this once the shot has its projectile id in pending_launch_id and while the shooter still
// holds the target it fired at.
void net_send_weapon_fired(i32 row) {
    if (!network_on() || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    NetWeaponFired m;
    m.shooter_id = o.id;
    // Without a live target the target id and point keep the defaults of NetWeaponFired.
    if (o.target > 0 && obj_live_row(o.target)) {
        m.target_id = object_table[o.target].id;
        m.target_x = truncated(placement_table[o.target].x);
        m.target_y = truncated(placement_table[o.target].y);
    }
    // The projectile's id, so that every machine's copy of it has the same.
    m.launch_id = pending_launch_id;
    u8* payload = net_begin_message(NET_MSG_WEAPON_FIRED, NET_WEAPON_FIRED_PAYLOAD, simulation_tick);
    net_encode_weapon_fired(m, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_WEAPON_FIRED_PAYLOAD);
}

// Carries the shooter's own position, headings and altitude beside the target, with the weapon and
// kill counters, which net_send_weapon_fired leaves out.
void net_send_aimed_fire(i32 row) {
    if (!network_on() || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    NetAimedFire m;
    m.shooter_id = o.id;
    if (o.target > 0 && obj_live_row(o.target)) {
        m.target_id = object_table[o.target].id;
        m.target_x = truncated(placement_table[o.target].x);
        m.target_y = truncated(placement_table[o.target].y);
    }
    m.weapon_words = {o.weapon_def, o.weapon_shots, o.weapon_slot};
    m.x = truncated(p.x);
    m.y = truncated(p.y);
    m.heading = p.heading;
    m.target_heading = p.target_heading;
    m.altitude = p.altitude;
    m.kill_counters = kill_word(o);
    net_encode_aimed_fire(m, net_begin_message(NET_MSG_AIMED_FIRE, NET_AIMED_FIRE_PAYLOAD, simulation_tick));
    net_send_game_message(NET_HEADER_SIZE + NET_AIMED_FIRE_PAYLOAD);
}

// The attacker goes out twice: attacker_id just as the caller gave it, and the id now found in
// attacker_row, which is 0 once that row holds nothing alive. The damage totals are read from the
// target at the time of the call, so moving the call to the other side of the damage step changes
// what is sent.
void net_send_damage_event(i32 target, i32 damage, i32 area_kind, i32 attacker_id, i32 attacker_row, i32 x, i32 y) {
    if (!network_on() || !obj_live_row(target)) return;
    const ObjectRecord& o = object_table[target];
    NetDamage m;
    m.unit_id = o.id;
    m.damage = damage;
    m.context = area_kind;
    m.parameter = attacker_id;
    m.attacker_id = id_of_row(attacker_row);
    m.linked_a = x;
    m.linked_b = y;
    m.accumulated = o.damage_events;
    m.level = o.units_lost;
    m.partial = o.unit_damage;
    net_encode_damage(m, net_begin_message(NET_MSG_DAMAGE, NET_DAMAGE_PAYLOAD, simulation_tick));
    net_send_game_message(NET_HEADER_SIZE + NET_DAMAGE_PAYLOAD);
}

void net_send_attack_pair(i32 claimer_row, i32 site_row) {
    if (!network_on() || !obj_row_in_table(claimer_row) || !obj_row_in_table(site_row)) return;
    u8* payload = net_begin_message(NET_MSG_ATTACK_PAIR, NET_ATTACK_PAIR_PAYLOAD, simulation_tick);
    // The site goes first and the claimer second, the reverse of this function's parameters.
    net_encode_attack_pair({object_table[site_row].id, object_table[claimer_row].id}, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_ATTACK_PAIR_PAYLOAD);
}

// The members are taken from spawn_package_list, so this must follow the spawn of the package and
// come before the list is filled again.
void net_send_package_spawned(i32 package, i32 x, i32 y, i32 carrier_row) {
    if (!network_on()) return;
    NetPackageSpawned m;
    m.package = package;
    m.x = x;
    m.y = y;
    m.carrier_id = id_of_row(carrier_row);
    const SpawnList& made = spawn_package_list;
    // At most four members travel; with fewer, the remaining ids and rows keep the defaults of
    // NetPackageSpawned.
    for (i32 i = 0; i < 4 && i < made.count; ++i) {
        m.ids[static_cast<size_t>(i)] = made.ids[i];
        m.rows[static_cast<size_t>(i)] = made.rows[i];
    }
    u8* payload = net_begin_message(NET_MSG_PACKAGE_SPAWNED, NET_PACKAGE_SPAWNED_PAYLOAD, simulation_tick);
    net_encode_package_spawned(m, payload);
    net_send_game_message(NET_HEADER_SIZE + NET_PACKAGE_SPAWNED_PAYLOAD);
}

// An empty path is a valid message, and only then may points be null.
void net_send_path(const i32* points, i32 count, i32 slot) {
    // A longer path does not fit a message: the others find their own.
    if (!network_on() || count < 0 || count > NET_PATH_MAX_POINTS || (count > 0 && !points)) return;
    NetPath m;
    m.count = count;
    m.slot = slot;
    // The points come as a flat run of x and y, so point 3 is read from points[6] and points[7].
    for (i32 i = 0; i < count; ++i) m.points[static_cast<size_t>(i)] = {points[2 * i], points[2 * i + 1]};
    net_encode_path(m, net_begin_message(NET_MSG_PATH, net_path_payload_length(count), simulation_tick));
    net_send_game_message(NET_HEADER_SIZE + net_path_payload_length(count));
}

// --- Codecs -------------------------------------------------------------------

namespace {

// Walks a payload word by word.
struct Writer {
    // Start of the payload. It stays put while written moves on, so written is also the length in
    // bytes that the encoders return. The room behind it is not checked; the caller must provide
    // the whole payload.
    u8* at;
    i32 written = 0;
    void word(i32 v) {
        net_put_i32(at + written, v);
        written += 4;
    }
    // The float travels as its bit pattern and comes back exactly: 1.0 is sent as 0x3F800000.
    void bits(f32 v) { word(std::bit_cast<i32>(v)); }
    // Words without a meaning are written as 0, which keeps the later fields at their places and
    // keeps leftovers of an earlier message in the shared block from being sent.
    void zero(i32 words) {
        for (i32 i = 0; i < words; ++i) word(0);
    }
};

struct Reader {
    // The counterpart of Writer. It has no end to stop at, so a decoder must check the length
    // before its first read.
    const u8* at;
    i32 read = 0;
    i32 word() {
        const i32 v = net_get_i32(at + read);
        read += 4;
        return v;
    }
    f32 bits() { return std::bit_cast<f32>(word()); }
    void skip(i32 words) { read += 4 * words; }
};

// A payload longer than needed passes, and the bytes beyond are not read.
bool whole(const u8* in, i32 length, i32 needed) { return in != nullptr && length >= needed; }

}  // namespace

// The sender, the encoder and the decoder all ask here whether a path follows, so they agree on
// the length of an order. A patrol with x of 0 or less has no path.
bool net_unit_order_has_path(i32 code, i32 x) { return code == ORDER_PATROL && x > 0; }

static_assert(NET_PATROL_PATH_POINTS == PATROL_MARKER_MAX, "a sent patrol path is a whole stored one");

// Copies the path into the plain array that hud_intern_patrol_path takes, including the (0, 0)
// entries after its end, and returns the number that function gives it.
i32 net_intern_patrol_path(const NetPatrolPath& path) {
    i32 points[PATROL_MARKER_MAX][2];
    for (i32 k = 0; k < PATROL_MARKER_MAX; ++k) {
        points[k][0] = path[static_cast<size_t>(k)][0];
        points[k][1] = path[static_cast<size_t>(k)][1];
    }
    return hud_intern_patrol_path(points);
}

i32 net_encode_object_removed(const NetObjectRemoved& m, u8* out) {
    Writer w{out};
    w.word(m.id);
    w.word(m.supply_count);
    return w.written;
}

NetDecode net_decode_object_removed(const u8* in, i32 length, NetObjectRemoved& m) {
    if (!whole(in, length, NET_OBJECT_REMOVED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    m.id = r.word();
    m.supply_count = r.word();
    return NetDecode::ok;
}

// The order in this list is the order on the wire and must match the list in the decoder. The 15
// words make 60 bytes, and the sender relies on that being NET_OBJECT_CREATED_PAYLOAD.
i32 net_encode_object_created(const NetObjectCreated& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.def, m.x, m.y, m.heading, m.altitude, m.id, m.owner, m.state_code, m.state_byte, m.builder_id,
                  m.spawn_word_a, m.spawn_word_b, m.creator_player_id, m.creator_row, m.replaced_id})
        w.word(v);
    return w.written;
}

NetDecode net_decode_object_created(const u8* in, i32 length, NetObjectCreated& m) {
    if (!whole(in, length, NET_OBJECT_CREATED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.def, &m.x, &m.y, &m.heading, &m.altitude, &m.id, &m.owner, &m.state_code, &m.state_byte,
                   &m.builder_id, &m.spawn_word_a, &m.spawn_word_b, &m.creator_player_id, &m.creator_row,
                   &m.replaced_id})
        *f = r.word();
    return NetDecode::ok;
}

// The fixed part is 20 words, 80 bytes: eight whole numbers, two floats, eight whole numbers and
// two zero words. A patrol path starts at byte 80.
i32 net_encode_unit_order(const NetUnitOrder& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.unit_id, m.x, m.y, m.target_id, m.code, m.order_word, m.order_context, m.supply_count}) w.word(v);
    w.bits(m.placement_x);
    w.bits(m.placement_y);
    for (i32 v : {m.heading, m.target_heading, m.altitude, m.side, m.kill_counters, m.order_serial, m.second_x,
                  m.second_y})
        w.word(v);
    w.zero(2);
    // The whole path array is written, unused (0, 0) points too, so an order has only two possible
    // lengths.
    if (net_unit_order_has_path(m.code, m.x))
        for (const auto& p : m.patrol_path) {
            w.word(p[0]);
            w.word(p[1]);
        }
    return w.written;
}

NetDecode net_decode_unit_order(const u8* in, i32 length, NetUnitOrder& m) {
    if (!whole(in, length, NET_UNIT_ORDER_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    // Decoded into a local copy, since a path cut short is noticed only after the fixed part has
    // been read; the caller's message then stays as it was. An order without a path hands back the
    // default path, not an old one.
    NetUnitOrder d;
    for (i32* f : {&d.unit_id, &d.x, &d.y, &d.target_id, &d.code, &d.order_word, &d.order_context, &d.supply_count})
        *f = r.word();
    d.placement_x = r.bits();
    d.placement_y = r.bits();
    for (i32* f : {&d.heading, &d.target_heading, &d.altitude, &d.side, &d.kill_counters, &d.order_serial,
                   &d.second_x, &d.second_y})
        *f = r.word();
    r.skip(2);
    // Whether a path is due depends on the code and x just read, so this second length check
    // cannot move up to the first.
    if (net_unit_order_has_path(d.code, d.x)) {
        if (length < NET_UNIT_ORDER_PAYLOAD + NET_PATROL_PATH_BYTES) return NetDecode::too_short;
        for (auto& p : d.patrol_path) {
            p[0] = r.word();
            p[1] = r.word();
        }
    }
    m = d;
    return NetDecode::ok;
}

i32 net_encode_damage(const NetDamage& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.unit_id, m.damage, m.context, m.parameter, m.attacker_id, m.linked_a, m.linked_b, m.accumulated})
        w.word(v);
    // A level of 3 and a partial of 40 share the word as 0x00280003. The mask keeps a level that
    // is negative or above 65535 out of the partial's half; of the partial only its low 16 bits
    // survive the shift.
    w.word(static_cast<i32>(static_cast<u32>(m.partial) << 16 | (static_cast<u32>(m.level) & 0xFFFFu)));
    return w.written;
}

NetDecode net_decode_damage(const u8* in, i32 length, NetDamage& m) {
    if (!whole(in, length, NET_DAMAGE_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.unit_id, &m.damage, &m.context, &m.parameter, &m.attacker_id, &m.linked_a, &m.linked_b,
                   &m.accumulated})
        *f = r.word();
    const u32 last = static_cast<u32>(r.word());
    // Both halves come back as 0 to 65535, so a level of -1 would arrive as 65535.
    m.level = static_cast<i32>(last & 0xFFFFu);
    m.partial = static_cast<i32>(last >> 16);
    return NetDecode::ok;
}

i32 net_encode_package_spawned(const NetPackageSpawned& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.package, m.x, m.y, m.carrier_id}) w.word(v);
    // All the ids come first and then all the rows; entry i of one belongs to entry i of the
    // other.
    for (i32 v : m.ids) w.word(v);
    for (i32 v : m.rows) w.word(v);
    return w.written;
}

NetDecode net_decode_package_spawned(const u8* in, i32 length, NetPackageSpawned& m) {
    if (!whole(in, length, NET_PACKAGE_SPAWNED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.package, &m.x, &m.y, &m.carrier_id}) *f = r.word();
    for (i32& v : m.ids) v = r.word();
    for (i32& v : m.rows) v = r.word();
    return NetDecode::ok;
}

// The payload is 19 words, 76 bytes. Word 1 and words 3 and 4 are zero, which puts the target id
// at byte 8 and the state code at byte 20.
i32 net_encode_object_state(const NetObjectState& m, u8* out) {
    Writer w{out};
    w.word(m.id);
    w.zero(1);
    w.word(m.target_id);
    w.zero(2);
    for (i32 v : {m.state_code, m.x, m.y, m.heading, m.target_heading, m.altitude, m.aim_x, m.aim_y, m.destination_x,
                  m.destination_y, m.carrier_id, m.boarding_id, m.movement_word, m.weapon_state})
        w.word(v);
    return w.written;
}

NetDecode net_decode_object_state(const u8* in, i32 length, NetObjectState& m) {
    if (!whole(in, length, NET_OBJECT_STATE_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    m.id = r.word();
    r.skip(1);
    m.target_id = r.word();
    // The skips must mirror the encoder's zero words, or every field from the state code on would
    // be read from the wrong place.
    r.skip(2);
    for (i32* f : {&m.state_code, &m.x, &m.y, &m.heading, &m.target_heading, &m.altitude, &m.aim_x, &m.aim_y,
                   &m.destination_x, &m.destination_y, &m.carrier_id, &m.boarding_id, &m.movement_word,
                   &m.weapon_state})
        *f = r.word();
    return NetDecode::ok;
}

i32 net_encode_aimed_fire(const NetAimedFire& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.shooter_id, m.target_id, m.target_x, m.target_y}) w.word(v);
    for (i32 v : m.weapon_words) w.word(v);
    w.zero(1);
    for (i32 v : {m.x, m.y, m.heading, m.target_heading, m.altitude}) w.word(v);
    w.zero(1);
    w.word(m.kill_counters);
    // These words only fill the payload to its fixed length; the decoder stops at the kill
    // counters.
    w.zero(5);
    return w.written;
}

NetDecode net_decode_aimed_fire(const u8* in, i32 length, NetAimedFire& m) {
    if (!whole(in, length, NET_AIMED_FIRE_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.shooter_id, &m.target_id, &m.target_x, &m.target_y}) *f = r.word();
    for (i32& v : m.weapon_words) v = r.word();
    r.skip(1);
    for (i32* f : {&m.x, &m.y, &m.heading, &m.target_heading, &m.altitude}) *f = r.word();
    r.skip(1);
    m.kill_counters = r.word();
    return NetDecode::ok;
}

// Two words of content and two zero words, 16 bytes in all.
i32 net_encode_object_counter(const NetObjectCounter& m, u8* out) {
    Writer w{out};
    w.word(m.id);
    w.word(m.amount);
    w.zero(2);
    return w.written;
}

NetDecode net_decode_object_counter(const u8* in, i32 length, NetObjectCounter& m) {
    if (!whole(in, length, NET_OBJECT_COUNTER_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    m.id = r.word();
    m.amount = r.word();
    return NetDecode::ok;
}

i32 net_encode_object_events(const NetObjectEvents& m, u8* out) {
    Writer w{out};
    // The clamp keeps the loop inside the records. The sender works out its length from the count
    // itself, so the count has to be within the limit already for the two to agree.
    const i32 n = m.count < 0 ? 0 : (m.count > NET_OBJECT_EVENTS_MAX ? NET_OBJECT_EVENTS_MAX : m.count);
    w.word(n);
    for (i32 i = 0; i < n; ++i) {
        const NetObjectEvent& e = m.records[static_cast<size_t>(i)];
        // A record is nine words, 36 bytes, so three events take 4 + 108 = 112 bytes with the
        // count in front.
        for (i32 v : {e.unit_id, e.target_id, e.reaction, e.behaviour_step, e.tick_counter}) w.word(v);
        w.bits(e.x);
        w.bits(e.y);
        w.word(e.heading);
        w.word(e.target_heading);
    }
    return w.written;
}

NetDecode net_decode_object_events(const u8* in, i32 length, NetObjectEvents& m) {
    // Only the count is sure to be there at this point; the full length can be checked once it is
    // known.
    if (!whole(in, length, 4)) return NetDecode::too_short;
    Reader r{in};
    const i32 n = r.word();
    // An empty batch is refused, as send_event_batch sends none. The range is checked before the
    // count is used for a length or an index.
    if (n < 1 || n > NET_OBJECT_EVENTS_MAX) return NetDecode::bad_count;
    if (length < net_object_events_payload_length(n)) return NetDecode::too_short;
    m.count = n;
    for (i32 i = 0; i < n; ++i) {
        NetObjectEvent& e = m.records[static_cast<size_t>(i)];
        for (i32* f : {&e.unit_id, &e.target_id, &e.reaction, &e.behaviour_step, &e.tick_counter}) *f = r.word();
        e.x = r.bits();
        e.y = r.bits();
        e.heading = r.word();
        e.target_heading = r.word();
    }
    return NetDecode::ok;
}

i32 net_encode_area_removal(const NetAreaRemoval& m, u8* out) {
    Writer w{out};
    // The range goes out before the point.
    for (i32 v : {m.def, m.range, m.x, m.y}) w.word(v);
    return w.written;
}

NetDecode net_decode_area_removal(const u8* in, i32 length, NetAreaRemoval& m) {
    if (!whole(in, length, NET_AREA_REMOVAL_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.def, &m.range, &m.x, &m.y}) *f = r.word();
    return NetDecode::ok;
}

// The id of the site travels as pad_id, ahead of the claimer's; two zero words fill the payload to
// 16 bytes.
i32 net_encode_attack_pair(const NetAttackPair& m, u8* out) {
    Writer w{out};
    w.word(m.pad_id);
    w.word(m.claimer_id);
    w.zero(2);
    return w.written;
}

NetDecode net_decode_attack_pair(const u8* in, i32 length, NetAttackPair& m) {
    if (!whole(in, length, NET_ATTACK_PAIR_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    m.pad_id = r.word();
    m.claimer_id = r.word();
    return NetDecode::ok;
}

i32 net_encode_rekey_object(const NetRekeyObject& m, u8* out) {
    Writer w{out};
    w.word(m.old_key);
    w.word(m.new_key);
    // A closing zero word makes the payload 12 bytes; the decoder does not read it.
    w.zero(1);
    return w.written;
}

NetDecode net_decode_rekey_object(const u8* in, i32 length, NetRekeyObject& m) {
    if (!whole(in, length, NET_REKEY_OBJECT_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    m.old_key = r.word();
    m.new_key = r.word();
    return NetDecode::ok;
}

i32 net_encode_object_mode(const NetObjectMode& m, u8* out) {
    Writer w{out};
    w.word(m.id);
    w.zero(1);
    return w.written;
}

NetDecode net_decode_object_mode(const u8* in, i32 length, NetObjectMode& m) {
    if (!whole(in, length, NET_OBJECT_MODE_PAYLOAD)) return NetDecode::too_short;
    m.id = net_get_i32(in);
    return NetDecode::ok;
}

// Count and slot come first, then two words a point: five points take 8 + 40 = 48 bytes.
i32 net_encode_path(const NetPath& m, u8* out) {
    Writer w{out};
    const i32 n = m.count < 0 ? 0 : (m.count > NET_PATH_MAX_POINTS ? NET_PATH_MAX_POINTS : m.count);
    w.word(n);
    w.word(m.slot);
    for (i32 i = 0; i < n; ++i) {
        w.word(m.points[static_cast<size_t>(i)][0]);
        w.word(m.points[static_cast<size_t>(i)][1]);
    }
    return w.written;
}

// The first check covers the count and the slot, the second the points. Unlike a batch of events,
// a path with no points is accepted.
NetDecode net_decode_path(const u8* in, i32 length, NetPath& m) {
    if (!whole(in, length, 8)) return NetDecode::too_short;
    Reader r{in};
    const i32 n = r.word();
    if (n < 0 || n > NET_PATH_MAX_POINTS) return NetDecode::bad_count;
    if (length < net_path_payload_length(n)) return NetDecode::too_short;
    m.count = n;
    // Only the count is checked here; the slot is handed on as it was received.
    m.slot = r.word();
    for (i32 i = 0; i < n; ++i) {
        m.points[static_cast<size_t>(i)][0] = r.word();
        m.points[static_cast<size_t>(i)][1] = r.word();
    }
    return NetDecode::ok;
}

i32 net_encode_weapon_fired(const NetWeaponFired& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.shooter_id, m.target_id, m.target_x, m.target_y, m.launch_id}) w.word(v);
    // A sixth word of zero brings the payload to 24 bytes.
    w.zero(1);
    return w.written;
}

// On too_short the caller's message is left unchanged, as it is with the other decoders.
NetDecode net_decode_weapon_fired(const u8* in, i32 length, NetWeaponFired& m) {
    if (!whole(in, length, NET_WEAPON_FIRED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.shooter_id, &m.target_id, &m.target_x, &m.target_y, &m.launch_id}) *f = r.word();
    return NetDecode::ok;
}
