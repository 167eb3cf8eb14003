#include "net/session.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/session.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/lockstep.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "script/roe.h"
#include "sim/random.h"
#include "sim/sim_step.h"

const u8* net_application_guid = nullptr;
i32 net_link_speed = 0;
i32 net_version_mismatch = 0;

namespace {

constexpr const char* VERSION_WARNING = "Warning: Game versions are not compatible.";
constexpr const char* RELEASING = "Releasing Network Connections:";
constexpr i32 RELEASE_TEXT_SIZE = 256;
// Link probes a newcomer gets at once.
constexpr i32 NEWCOMER_PROBES = 3;
// How long the version check lets the warning travel before the leave, and
// the leave before the player is dropped.
constexpr u32 WARNING_PUMP_MS = 3000;
constexpr u32 LEAVE_PUMP_MS = 500;
constexpr u32 PUMP_STEP_MS = 10;
// The others get this long to hear a leaving host before the session goes.
constexpr u32 RELEASE_WAIT_MS = 1000;

i32 own_slot() { return net_player_slot_of(net_local_player_id); }

// Keeps the window alive for a while without stepping anything; sleeps
// between pumps. With `show_chat` the chat box is drawn and the frame shown
// each time, so that the warning just sent stands on the screen meanwhile.
void pump_for(u32 ms, bool show_chat = false) {
    const u32 start = host_tick_ms();
    while (host_tick_ms() - start < ms) {
        plat_pump_messages();
        if (show_chat) {
            net_chat_input_line(1, 0);
            plat_present_frame();
        }
        host_sleep_ms(PUMP_STEP_MS);
    }
}

// A header as every message of this file starts: own tick and id, to all.
void begin_message(i32 type, i32 payload_length) {
    std::memset(net_message_block, 0, NET_MESSAGE_BLOCK_SIZE);
    net_begin_message(type, payload_length, simulation_tick);
}

// A name as it travels: within its field, and blanked of what the text
// drawer or a terminal would read as codes.
void copy_wire_name(char* out, const u8* field) {
    std::memcpy(out, field, NET_PLAYER_NAME_SIZE);
    net_wire_text(out, NET_PLAYER_NAME_SIZE);
}

bool mission_allowed(i32 mission) {
    return mission == 0 || (mission >= NET_FIRST_NETWORK_MISSION && mission <= NET_LAST_NETWORK_MISSION);
}

// What a peer may put in a record: a colour only for a slot in use, a
// camouflage of the list, a mission a network game can play.
bool record_allowed(const NetPlayerRecord& r) {
    if (r.camouflage < 0 || r.camouflage >= NET_CAMOUFLAGE_MAX) return false;
    if (r.colour < 0 || r.colour > NET_MAX_PLAYERS) return false;
    return mission_allowed(r.mission);
}

i32 version_of(const NetPlayerRecord& r) { return static_cast<i32>(static_cast<u32>(r.version_rating) >> 24); }
i32 rating_of(i32 version_rating) { return version_rating & 0xFFFFFF; }

// This machine's leave, in the control block.
void build_leave() { net_build_control_message(simulation_tick, NET_MSG_LEAVE, net_local_player_id); }

// A leave sent straight to one player, past the queues: the sender is
// turning that player away, or going himself.
void send_leave_to(i32 player_id) {
    build_leave();
    net_send_now(net_local_player_id, player_id, net_control_message_block, NET_CONTROL_MESSAGE_SIZE);
}

// The sender's copy of the game is another version: he is told, and then
// the host turns him away, or a client leaves the host's game.
void check_version(i32 sender_slot, i32 sender_id) {
    if (version_of(net_player_table[sender_slot]) == NET_GAME_VERSION) return;
    net_send_chat_text(plat_translate_text(VERSION_WARNING, 0), nullptr, sender_id);
    net_flush_send_queue_now();
    // The host, whose lobby stands while it waits, shows the warning too.
    pump_for(WARNING_PUMP_MS, net_state == NET_STATE_HOST);
    net_version_mismatch = 1;
    send_leave_to(sender_id);
    pump_for(LEAVE_PUMP_MS);
    if (net_state == NET_STATE_HOST) {
        net_drop_player(sender_slot);
        return;
    }
    net_drop_reason = NET_DROP_VERSION;
    net_release();
}

// A client takes the host's whole table, or nothing of it when any part is
// out of range.
void take_host_table(const u8* payload) {
    const i32 link_speed = payload[NET_TABLE_LINK_SPEED];
    if (link_speed >= NET_LINK_SPEEDS) return;
    NetPlayerRecord records[NET_MAX_PLAYERS];
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        records[s] = net_decode_player_record(payload + NET_TABLE_RECORDS + s * NET_PLAYER_RECORD_SIZE);
        if (!record_allowed(records[s])) return;
    }
    net_package_limit = payload[NET_TABLE_PACKAGE_LIMIT];
    net_link_speed = link_speed;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_player_table[s] = records[s];
        net_player_id_table[s] = net_get_i32(payload + NET_TABLE_IDS + 4 * s);
        copy_wire_name(net_player_name_table[s], payload + NET_TABLE_NAMES + s * NET_PLAYER_NAME_SIZE);
    }
    net_player_table_received = 1;
    const i32 host_slot = net_player_slot_of(net_host_player_id);
    if (host_slot < NET_MAX_PLAYERS) net_host_mission = net_player_table[host_slot].mission;
}

// The host takes from a client's record only what the client chooses for
// himself; the slot, colour, mission and ticks stay the host's to give.
// False when the record is refused.
bool take_client_record(i32 slot, const u8* payload) {
    const NetPlayerRecord sent = net_decode_player_record(payload + NET_TABLE_RECORDS);
    if (sent.camouflage < 0 || sent.camouflage >= NET_CAMOUFLAGE_MAX) return false;
    NetPlayerRecord& r = net_player_table[slot];
    r.side = sent.side;
    r.camouflage = sent.camouflage;
    if (sent.state == NET_PLAYER_JOINED || sent.state == NET_PLAYER_READY) r.state = sent.state;
    // The version always, for the check; a rating of 0 would make the
    // machine look infinitely slow to the throttle.
    const i32 rating = rating_of(sent.version_rating) >= 1 ? rating_of(sent.version_rating) : rating_of(r.version_rating);
    r.version_rating = static_cast<i32>(static_cast<u32>(version_of(sent)) << 24 | static_cast<u32>(rating));
    return true;
}

i32 occupied_slots() {
    i32 n = 0;
    for (const i32 id : net_player_id_table) n += id != 0 ? 1 : 0;
    return n;
}

void free_queues() {
    net_free_deferred_messages();
    net_free_resend_list();
}

// The popup the release shows for the reason it ends; none after a lost
// connection, whose popup is up already.
void show_release_popup() {
    char text[RELEASE_TEXT_SIZE];
    if (net_drop_reason == NET_DROP_CONNECTION_LOST) return;
    if (net_drop_reason == NET_DROP_VERSION)
        std::snprintf(text, sizeof text, "%s\n%s", plat_translate_text(VERSION_WARNING, 0),
                      plat_translate_text(RELEASING, 0));
    else
        std::snprintf(text, sizeof text, "%s", plat_translate_text(RELEASING, 0));
    popup_reset_position();
    popup_show_message(text, 1);
}

void close_message_popup() {
    if (popup_message_state == POPUP_MESSAGE_NONE) return;
    popup_message_state = POPUP_MESSAGE_CLOSE;
    popup_show_message(nullptr, 0);
}

}  // namespace

void net_release() {
    if (!host_session_started()) return;
    show_release_popup();
    plat_present_frame();
    if (net_drop_reason == NET_DROP_VERSION) net_drop_reason = NET_DROP_NORMAL;
    const i32 slot = own_slot();
    if (net_state == NET_STATE_HOST && slot < NET_MAX_PLAYERS && net_player_table[slot].state != NET_PLAYER_EMPTY &&
        occupied_slots() > 1) {
        free_queues();
        net_send_leave();
        net_flush_send_queue_now();
    }
    host_sleep_ms(RELEASE_WAIT_MS);
    host_session_destroy_player(net_local_player_id);
    if (slot < NET_MAX_PLAYERS) net_player_id_table[slot] = 0;
    host_session_close();
    host_session_stop();
    net_chat_open = 0;
    close_message_popup();
    plat_present_frame();
    free_queues();
    net_state = NET_STATE_OFF;
}

void net_send_player_table() {
    if (net_state == NET_STATE_OFF) return;
    begin_message(NET_MSG_PLAYER_TABLE, NET_TABLE_HOST_PAYLOAD);
    u8* payload = net_message_block + NET_HEADER_SIZE;
    payload[NET_TABLE_PACKAGE_LIMIT] = static_cast<u8>(net_package_limit);
    payload[NET_TABLE_LINK_SPEED] = static_cast<u8>(net_link_speed);
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_encode_player_record(net_player_table[s], payload + NET_TABLE_RECORDS + s * NET_PLAYER_RECORD_SIZE);
        net_put_i32(payload + NET_TABLE_IDS + 4 * s, net_player_id_table[s]);
        char name[NET_PLAYER_NAME_SIZE];
        std::memcpy(name, net_player_name_table[s], NET_PLAYER_NAME_SIZE);
        net_wire_text(name, NET_PLAYER_NAME_SIZE);
        std::memcpy(payload + NET_TABLE_NAMES + s * NET_PLAYER_NAME_SIZE, name, NET_PLAYER_NAME_SIZE);
    }
    net_assign_sequence_id(net_message_block);
    net_send_message(net_message_block, NET_MESSAGE_BLOCK_SIZE);
}

void net_send_own_player_record() {
    if (net_state == NET_STATE_OFF) return;
    const i32 slot = own_slot();
    if (slot >= NET_MAX_PLAYERS) return;
    begin_message(NET_MSG_PLAYER_TABLE, NET_TABLE_CLIENT_PAYLOAD);
    net_encode_player_record(net_player_table[slot], net_message_block + NET_HEADER_SIZE + NET_TABLE_RECORDS);
    net_assign_sequence_id(net_message_block);
    net_send_message(net_message_block, NET_MESSAGE_BLOCK_SIZE);
}

void net_send_player_name(i32 slot) {
    if (net_state == NET_STATE_OFF || slot < 0 || slot >= NET_MAX_PLAYERS) return;
    begin_message(NET_MSG_PLAYER_NAME, NET_NAME_PAYLOAD);
    char name[NET_PLAYER_NAME_SIZE];
    std::memcpy(name, net_player_name_table[slot], NET_PLAYER_NAME_SIZE);
    net_wire_text(name, NET_PLAYER_NAME_SIZE);
    std::memcpy(net_message_block + NET_HEADER_SIZE, name, NET_PLAYER_NAME_SIZE);
    net_send_message(net_message_block, NET_NAME_MESSAGE_SIZE);
    // The name this machine gives itself is the player's name from now on:
    // the next session hosted or joined starts with it.
    if (slot == net_player_slot_of(net_local_player_id) && name[0] != '\0')
        std::snprintf(launch_player_name, sizeof launch_player_name, "%s", name);
}

void net_receive_player_table(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + NET_TABLE_RECORDS + NET_PLAYER_RECORD_SIZE) return;
    const NetMessageHeader h = net_decode_header(message);
    const u8* payload = message + NET_HEADER_SIZE;
    const i32 slot = net_player_slot_of(h.origin);
    if (net_state == NET_STATE_HOST) {
        // Only a player of the table, and never the host's own record.
        if (slot >= NET_MAX_PLAYERS || h.origin == net_local_player_id) return;
        if (!take_client_record(slot, payload)) return;
        net_send_player_table();
    } else if (net_state == NET_STATE_CLIENT) {
        if (h.origin != net_host_player_id || length < NET_HEADER_SIZE + NET_TABLE_END) return;
        take_host_table(payload);
        if (!net_player_table_received) return;
    } else {
        return;
    }
    const i32 sender_slot = net_player_slot_of(h.origin);
    if (sender_slot < NET_MAX_PLAYERS) check_version(sender_slot, h.origin);
}

void net_receive_player_name(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + NET_NAME_PAYLOAD) return;
    const NetMessageHeader h = net_decode_header(message);
    const i32 slot = net_player_slot_of(h.origin);
    if (slot >= NET_MAX_PLAYERS) return;
    copy_wire_name(net_player_name_table[slot], message + NET_HEADER_SIZE);
}

i32 net_player_id_by_name(const char* name) {
    if (!name) return 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (std::strncmp(net_player_name_table[s], name, NET_PLAYER_NAME_SIZE) == 0) return net_player_id_table[s];
    return 0;
}

i32 net_pick_unused_colour() {
    auto used = [](i32 colour) {
        for (const NetPlayerRecord& r : net_player_table)
            if (r.colour == colour) return true;
        return false;
    };
    // Drawn until free, as the design asks; with all four taken no draw can
    // end, so that case is answered first.
    i32 free_count = 0;
    for (i32 c = 1; c <= NET_MAX_PLAYERS; ++c) free_count += used(c) ? 0 : 1;
    if (free_count == 0) return 0;
    for (;;) {
        const i32 colour = sim_random() % NET_MAX_PLAYERS + 1;
        if (!used(colour)) return colour;
    }
}

i32 net_read_player_address(i32 player_id) {
    const i32 slot = net_player_slot_of(player_id);
    if (slot >= NET_MAX_PLAYERS) return 0;
    return host_session_player_address(player_id, net_player_address_table[slot], NET_PLAYER_ADDRESS_SIZE);
}

void net_refresh_player_list() {
    if (net_state != NET_STATE_HOST) return;
    i32 ids[HOST_SESSION_MAX_PLAYERS];
    char names[HOST_SESSION_MAX_PLAYERS][HOST_SESSION_NAME_SIZE];
    const i32 count = host_session_players(ids, names, HOST_SESSION_MAX_PLAYERS);
    bool fresh = false;
    i32 fresh_slots[NET_MAX_PLAYERS] = {-1, -1, -1, -1};
    for (i32 k = 0; k < count; ++k) {
        if (ids[k] == 0 || net_player_slot_of(ids[k]) < NET_MAX_PLAYERS) continue;
        i32 slot = 0;
        while (slot < NET_MAX_PLAYERS && net_player_id_table[slot] != 0) ++slot;
        if (slot == NET_MAX_PLAYERS) break;
        NetPlayerRecord& r = net_player_table[slot];
        r = NetPlayerRecord{};
        r.state = NET_PLAYER_JOINED;
        r.colour = net_pick_unused_colour();
        net_player_id_table[slot] = ids[k];
        std::memcpy(net_player_name_table[slot], names[k], NET_PLAYER_NAME_SIZE);
        net_wire_text(net_player_name_table[slot], NET_PLAYER_NAME_SIZE);
        net_last_heard_table[slot] = 0;
        fresh_slots[slot] = slot;
        fresh = true;
    }
    // A newcomer needs the table (and everybody his place in it) and the
    // rules at once, and his link is measured from the start.
    if (!fresh) return;
    net_send_player_table();
    roe_send_rules();
    net_flush_send_queue_now();
    for (const i32 slot : fresh_slots) {
        if (slot < 0) continue;
        net_reset_link_rate(slot);
        for (i32 probe = 0; probe < NEWCOMER_PROBES; ++probe) net_send_link_probe(0, slot);
    }
}
