#pragma once
// The game messages: what one machine tells the others of the world, and how
// a received one is carried out.
//
// Each message type has one payload struct with its fields by name and one
// codec: net_encode_... writes the payload (the bytes after the header) and
// returns how many bytes it wrote; net_decode_... reads a payload of `length`
// bytes and says whether it was whole. Every field is a little-endian 32-bit
// word; float positions travel as their raw bits.
#include <array>

#include "host/types.h"
#include "sim/objects.h"

// Carries out the game message held in net_message_block (received, or
// replayed from the queue of messages that came ahead of their tick).
void net_execute_message();
// The queue of messages received ahead of their tick (or before the object
// they name), and the ticks of the hits told of each unit: emptied at session
// start, mission end and shutdown.
void net_free_deferred_messages();

// When each unit last took an order or a correction from the network (host
// milliseconds); the unit-state corrections leave recently ordered units be.
extern u32 net_unit_update_ms[OBJ_TABLE_ROWS];
// 1 when the row's unit took a hit told at a tick after `tick`: what was
// taken at `tick` holds older health than the unit has now.
i32 net_damage_newer_than(i32 row, i32 tick);

enum class NetDecode {
    ok,
    too_short,  // fewer bytes than the payload needs
    bad_count,  // a record or point count outside what the type allows
};

// Sends the game message built in net_message_block (`bytes` long, header
// included): stamps its length, makes it reliable unless told not to (the
// transport leaves the first ticks' messages unreliable) and hands it to the
// transport.
i32 net_send_game_message(i32 bytes, bool reliable = true);

// --- Payload lengths (the header's payload_length) ----------------------------
constexpr i32 NET_OBJECT_REMOVED_PAYLOAD = 8;
constexpr i32 NET_OBJECT_CREATED_PAYLOAD = 60;
constexpr i32 NET_UNIT_ORDER_PAYLOAD = 80;
constexpr i32 NET_PATROL_PATH_BYTES = 128;  // follows a patrol order, outside payload_length
constexpr i32 NET_DAMAGE_PAYLOAD = 36;
constexpr i32 NET_PACKAGE_SPAWNED_PAYLOAD = 48;
constexpr i32 NET_OBJECT_STATE_PAYLOAD = 76;
constexpr i32 NET_AIMED_FIRE_PAYLOAD = 80;
constexpr i32 NET_OBJECT_COUNTER_PAYLOAD = 16;
constexpr i32 NET_OBJECT_EVENT_RECORD = 36;
constexpr i32 NET_OBJECT_EVENTS_MAX = 20;
constexpr i32 NET_AREA_REMOVAL_PAYLOAD = 16;
constexpr i32 NET_ATTACK_PAIR_PAYLOAD = 16;
constexpr i32 NET_REKEY_OBJECT_PAYLOAD = 12;
constexpr i32 NET_OBJECT_MODE_PAYLOAD = 8;
constexpr i32 NET_WEAPON_FIRED_PAYLOAD = 24;
// A path message holds a count, the store slot and the points; the largest
// fits in 5119 bytes.
constexpr i32 NET_PATH_MAX_POINTS = 638;
constexpr i32 net_path_payload_length(i32 count) { return 8 * count + 8; }
static_assert(net_path_payload_length(NET_PATH_MAX_POINTS) <= 5119 &&
              net_path_payload_length(NET_PATH_MAX_POINTS + 1) > 5119);
constexpr i32 net_object_events_payload_length(i32 count) { return 4 + NET_OBJECT_EVENT_RECORD * count; }

// --- Payloads -----------------------------------------------------------------

struct NetObjectRemoved {
    i32 id = 0;
    i32 supply_count = 0;  // the sender's first side-supply count; nobody reads it
    bool operator==(const NetObjectRemoved&) const = default;
};

struct NetObjectCreated {
    i32 def = 0;
    i32 x = 0, y = 0;
    i32 heading = 0;
    i32 altitude = 0;  // the altitude argument of the spawn
    i32 id = 0;        // the id the new object got
    i32 owner = 0;     // owner slot + 1; nobody reads it
    i32 state_code = 0;
    i32 state_byte = 0;
    i32 builder_id = 0;  // 0 = none
    i32 spawn_word_a = 0;
    i32 spawn_word_b = 0;  // 0 = none
    i32 creator_player_id = 0;
    i32 creator_row = 0;  // the row it got on the creating machine
    i32 replaced_id = 0;  // 0 = none
    bool operator==(const NetObjectCreated&) const = default;
};

constexpr i32 NET_PATROL_PATH_POINTS = 16;
using NetPatrolPath = std::array<std::array<i32, 2>, NET_PATROL_PATH_POINTS>;
struct NetUnitOrder {
    i32 unit_id = 0;
    i32 x = 0, y = 0;  // a patrol order with x > 0 carries the path
    i32 target_id = 0;
    i32 code = 0;
    i32 order_word = 0;
    i32 order_context = 0;
    i32 supply_count = 0;  // nobody reads it
    f32 placement_x = 0.0f, placement_y = 0.0f;
    i32 heading = 0;
    i32 target_heading = 0;
    i32 altitude = 0;
    i32 side = 0;
    i32 kill_counters = 0;  // first counter in the high half, second in the low half
    i32 order_serial = 0;
    i32 second_x = 0, second_y = 0;
    NetPatrolPath patrol_path{};  // x, y; used only as said above
    bool operator==(const NetUnitOrder&) const = default;
};
// Whether an order of this code and x carries the patrol path after it.
bool net_unit_order_has_path(i32 code, i32 x);
// A path another machine sent, kept here: the number it has on this machine.
i32 net_intern_patrol_path(const NetPatrolPath& path);

struct NetDamage {
    i32 unit_id = 0;
    i32 damage = 0;
    i32 context = 0;    // the damage context word while it is applied
    i32 parameter = 0;  // the damage parameter stored in the unit
    i32 attacker_id = 0;
    i32 linked_a = 0, linked_b = 0;  // the two extra arguments of the linked-unit damage
    i32 accumulated = 0;             // the unit's accumulated damage after the hit
    i32 level = 0;                   // low 16 bits of the last word
    i32 partial = 0;                 // high 16 bits of the last word
    bool operator==(const NetDamage&) const = default;
};

struct NetPackageSpawned {
    i32 package = 0;
    i32 x = 0, y = 0;
    i32 carrier_id = 0;  // the carrier the package boards; 0 = none
    std::array<i32, 4> ids{};
    std::array<i32, 4> rows{};
    bool operator==(const NetPackageSpawned&) const = default;
};

struct NetObjectState {
    i32 id = 0;
    i32 target_id = 0;  // 0 = none
    i32 state_code = 0;
    i32 x = 0, y = 0;
    i32 heading = 0;
    i32 target_heading = 0;
    i32 altitude = 0;
    i32 aim_x = 0, aim_y = 0;
    i32 destination_x = 0, destination_y = 0;
    i32 carrier_id = 0;   // the carrier it is in; 0 = none
    i32 boarding_id = 0;  // the carrier it is boarding; 0 = none
    i32 movement_word = 0;
    i32 weapon_state = 0;  // 180 = jammed
    bool operator==(const NetObjectState&) const = default;
};

struct NetAimedFire {
    i32 shooter_id = 0;
    i32 target_id = 0;  // 0 = none
    i32 target_x = 0, target_y = 0;
    std::array<i32, 3> weapon_words{};
    i32 x = 0, y = 0;
    i32 heading = 0;
    i32 target_heading = 0;
    i32 altitude = 0;
    i32 kill_counters = 0;
    bool operator==(const NetAimedFire&) const = default;
};

struct NetObjectCounter {
    i32 id = 0;
    i32 amount = 0;
    bool operator==(const NetObjectCounter&) const = default;
};

struct NetObjectEvent {
    i32 unit_id = 0;
    i32 target_id = 0;  // 0 = none
    i32 reaction = 0;
    i32 behaviour_step = 0;
    i32 tick_counter = 0;
    f32 x = 0.0f, y = 0.0f;
    i32 heading = 0;
    i32 target_heading = 0;
    bool operator==(const NetObjectEvent&) const = default;
};
struct NetObjectEvents {
    i32 count = 0;  // 1..20 on the wire
    std::array<NetObjectEvent, NET_OBJECT_EVENTS_MAX> records{};
    bool operator==(const NetObjectEvents&) const = default;
};

struct NetAreaRemoval {
    i32 def = 0;
    i32 range = 0;
    i32 x = 0, y = 0;
    bool operator==(const NetAreaRemoval&) const = default;
};

struct NetAttackPair {
    i32 pad_id = 0;  // pad, landing site or carrier
    i32 claimer_id = 0;
    bool operator==(const NetAttackPair&) const = default;
};

struct NetRekeyObject {
    i32 old_key = 0;
    i32 new_key = 0;
    bool operator==(const NetRekeyObject&) const = default;
};

struct NetObjectMode {
    i32 id = 0;  // 0 for an object without an id
    bool operator==(const NetObjectMode&) const = default;
};

struct NetPath {
    i32 count = 0;
    i32 slot = 0;  // the host's store slot; nobody reads it
    std::array<std::array<i32, 2>, NET_PATH_MAX_POINTS> points{};  // tile x, y
    bool operator==(const NetPath&) const = default;
};

struct NetWeaponFired {
    i32 shooter_id = 0;
    i32 target_id = 0;
    i32 target_x = 0, target_y = 0;
    i32 launch_id = 0;  // the id the shooter's projectile gets on every machine
    bool operator==(const NetWeaponFired&) const = default;
};

// --- Codecs -------------------------------------------------------------------

i32 net_encode_object_removed(const NetObjectRemoved& m, u8* out);
NetDecode net_decode_object_removed(const u8* in, i32 length, NetObjectRemoved& m);
i32 net_encode_object_created(const NetObjectCreated& m, u8* out);
NetDecode net_decode_object_created(const u8* in, i32 length, NetObjectCreated& m);
// 80 bytes, or 208 with the patrol path.
i32 net_encode_unit_order(const NetUnitOrder& m, u8* out);
NetDecode net_decode_unit_order(const u8* in, i32 length, NetUnitOrder& m);
i32 net_encode_damage(const NetDamage& m, u8* out);
NetDecode net_decode_damage(const u8* in, i32 length, NetDamage& m);
i32 net_encode_package_spawned(const NetPackageSpawned& m, u8* out);
NetDecode net_decode_package_spawned(const u8* in, i32 length, NetPackageSpawned& m);
i32 net_encode_object_state(const NetObjectState& m, u8* out);
NetDecode net_decode_object_state(const u8* in, i32 length, NetObjectState& m);
i32 net_encode_aimed_fire(const NetAimedFire& m, u8* out);
NetDecode net_decode_aimed_fire(const u8* in, i32 length, NetAimedFire& m);
i32 net_encode_object_counter(const NetObjectCounter& m, u8* out);
NetDecode net_decode_object_counter(const u8* in, i32 length, NetObjectCounter& m);
// Writes the first `count` records (1..20).
i32 net_encode_object_events(const NetObjectEvents& m, u8* out);
NetDecode net_decode_object_events(const u8* in, i32 length, NetObjectEvents& m);
i32 net_encode_area_removal(const NetAreaRemoval& m, u8* out);
NetDecode net_decode_area_removal(const u8* in, i32 length, NetAreaRemoval& m);
i32 net_encode_attack_pair(const NetAttackPair& m, u8* out);
NetDecode net_decode_attack_pair(const u8* in, i32 length, NetAttackPair& m);
i32 net_encode_rekey_object(const NetRekeyObject& m, u8* out);
NetDecode net_decode_rekey_object(const u8* in, i32 length, NetRekeyObject& m);
i32 net_encode_object_mode(const NetObjectMode& m, u8* out);
NetDecode net_decode_object_mode(const u8* in, i32 length, NetObjectMode& m);
// Writes the first `count` points (0..638).
i32 net_encode_path(const NetPath& m, u8* out);
NetDecode net_decode_path(const u8* in, i32 length, NetPath& m);
i32 net_encode_weapon_fired(const NetWeaponFired& m, u8* out);
NetDecode net_decode_weapon_fired(const u8* in, i32 length, NetWeaponFired& m);
