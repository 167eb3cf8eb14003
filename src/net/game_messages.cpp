#include "net/game_messages.h"

#include <bit>
#include <cstddef>

#include "ai/orders.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/order_codes.h"

void net_flush_object_events() {}  // stand-in: nothing is sent.
void net_queue_object_event(i32, i32, i32) {}  // stand-in: nothing is sent.

void net_send_object_created(i32, i32, i32, i32, i32, i32, i32) {}  // stand-in: nothing is sent.
void net_send_object_removed(i32) {}  // stand-in: nothing is sent.
void net_send_object_state(i32) {}  // stand-in: nothing is sent.
void net_send_object_mode(i32) {}  // stand-in: nothing is sent.
void net_send_object_counter(i32, i32) {}  // stand-in: nothing is sent.
void net_send_area_removal(i32, i32, i32, i32) {}  // stand-in: nothing is sent.
i32 net_send_rekey_object(i32, i32) { return 0; }  // stand-in: nothing is sent.
void net_do_nothing() {}

// stand-in: the message is counted but nothing goes out; the sender's own
// copy of the order runs here as every machine's will, through the received
// path.
void net_send_unit_order(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    ++net_messages_sent;
    OrderScope received(ORDER_FLAG_RECEIVED);
    ai_give_order_unqueued(row, x, y, target_row, code);
}

void net_send_weapon_fired(i32) {}  // stand-in: nothing is sent.
void net_send_aimed_fire(i32) {}  // stand-in: nothing is sent.
void net_send_damage_event(i32, i32, i32, i32, i32, i32, i32) {}  // stand-in: nothing is sent.
void net_send_attack_pair(i32, i32) {}  // stand-in: nothing is sent.
void net_send_path(const i32*, i32, i32) {}  // stand-in: nothing is sent.

// --- Codecs -------------------------------------------------------------------

namespace {

// Walks a payload word by word.
struct Writer {
    u8* at;
    i32 written = 0;
    void word(i32 v) {
        net_put_i32(at + written, v);
        written += 4;
    }
    void bits(f32 v) { word(std::bit_cast<i32>(v)); }
    void zero(i32 words) {
        for (i32 i = 0; i < words; ++i) word(0);
    }
};

struct Reader {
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

bool whole(const u8* in, i32 length, i32 needed) { return in != nullptr && length >= needed; }

}  // namespace

bool net_unit_order_has_path(i32 code, i32 x) { return code == ORDER_PATROL && x > 0; }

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

i32 net_encode_unit_order(const NetUnitOrder& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.unit_id, m.x, m.y, m.target_id, m.code, m.order_word, m.order_context, m.supply_count}) w.word(v);
    w.bits(m.placement_x);
    w.bits(m.placement_y);
    for (i32 v : {m.heading, m.target_heading, m.altitude, m.side, m.kill_counters, m.order_serial, m.second_x,
                  m.second_y})
        w.word(v);
    w.zero(2);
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
    NetUnitOrder d;
    for (i32* f : {&d.unit_id, &d.x, &d.y, &d.target_id, &d.code, &d.order_word, &d.order_context, &d.supply_count})
        *f = r.word();
    d.placement_x = r.bits();
    d.placement_y = r.bits();
    for (i32* f : {&d.heading, &d.target_heading, &d.altitude, &d.side, &d.kill_counters, &d.order_serial,
                   &d.second_x, &d.second_y})
        *f = r.word();
    r.skip(2);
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
    m.level = static_cast<i32>(last & 0xFFFFu);
    m.partial = static_cast<i32>(last >> 16);
    return NetDecode::ok;
}

i32 net_encode_package_spawned(const NetPackageSpawned& m, u8* out) {
    Writer w{out};
    for (i32 v : {m.package, m.x, m.y, m.leader_id}) w.word(v);
    for (i32 v : m.ids) w.word(v);
    for (i32 v : m.rows) w.word(v);
    return w.written;
}

NetDecode net_decode_package_spawned(const u8* in, i32 length, NetPackageSpawned& m) {
    if (!whole(in, length, NET_PACKAGE_SPAWNED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.package, &m.x, &m.y, &m.leader_id}) *f = r.word();
    for (i32& v : m.ids) v = r.word();
    for (i32& v : m.rows) v = r.word();
    return NetDecode::ok;
}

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
    const i32 n = m.count < 0 ? 0 : (m.count > NET_OBJECT_EVENTS_MAX ? NET_OBJECT_EVENTS_MAX : m.count);
    w.word(n);
    for (i32 i = 0; i < n; ++i) {
        const NetObjectEvent& e = m.records[static_cast<size_t>(i)];
        for (i32 v : {e.unit_id, e.target_id, e.reaction, e.behaviour_step, e.tick_counter}) w.word(v);
        w.bits(e.x);
        w.bits(e.y);
        w.word(e.heading);
        w.word(e.target_heading);
    }
    return w.written;
}

NetDecode net_decode_object_events(const u8* in, i32 length, NetObjectEvents& m) {
    if (!whole(in, length, 4)) return NetDecode::too_short;
    Reader r{in};
    const i32 n = r.word();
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
    for (i32 v : {m.def, m.range, m.x, m.y}) w.word(v);
    return w.written;
}

NetDecode net_decode_area_removal(const u8* in, i32 length, NetAreaRemoval& m) {
    if (!whole(in, length, NET_AREA_REMOVAL_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.def, &m.range, &m.x, &m.y}) *f = r.word();
    return NetDecode::ok;
}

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

NetDecode net_decode_path(const u8* in, i32 length, NetPath& m) {
    if (!whole(in, length, 8)) return NetDecode::too_short;
    Reader r{in};
    const i32 n = r.word();
    if (n < 0 || n > NET_PATH_MAX_POINTS) return NetDecode::bad_count;
    if (length < net_path_payload_length(n)) return NetDecode::too_short;
    m.count = n;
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
    w.zero(1);
    return w.written;
}

NetDecode net_decode_weapon_fired(const u8* in, i32 length, NetWeaponFired& m) {
    if (!whole(in, length, NET_WEAPON_FIRED_PAYLOAD)) return NetDecode::too_short;
    Reader r{in};
    for (i32* f : {&m.shooter_id, &m.target_id, &m.target_x, &m.target_y, &m.launch_id}) *f = r.word();
    return NetDecode::ok;
}
