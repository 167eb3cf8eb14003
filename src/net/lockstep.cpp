// Lock-step play: ticks and barriers, the throttle and the host election,
// time-outs and drops with the host moving on, link measurement and the
// packet budget, and the end of a game.
#include "net/lockstep.h"

#include <cstdio>
#include <cstring>

#include "ai/unit_statistics.h"
#include "host/clock.h"
#include "host/session.h"
#include "media/loading_screen.h"
#include "net/chat.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "net/session.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "sim/sim_step.h"
#include "ui/alert.h"

i32 net_tick_throttle = 0;
i32 net_winner_slot = 0;
i32 net_statistics_received[4] = {};
u32 net_last_heard_table[4] = {};
i32 net_drop_reason = NET_DROP_NORMAL;
f32 net_link_rate_table[4] = {};
i32 net_slowest_slot = 0;

namespace {

// The barrier: the longest wait, the least time a pass takes, and how often
// the phase is said again while others are missing.
constexpr u32 BARRIER_LIMIT_MS = 60000;
constexpr u32 BARRIER_PASS_MS = 32;
constexpr i32 BARRIER_REPEAT_PASSES = 32;
// Time-outs: the grace every player gets at the start of the lobby and the
// mission, and after the host role has moved.
constexpr u32 START_GRACE_MS = 1000;
constexpr u32 HOST_MOVE_GRACE_MS = 5000;
// A machine this much faster than the slowest is held back; the factor turns
// the ratio of ratings into milliseconds between steps.
constexpr i32 THROTTLE_MARGIN = 50;
constexpr f64 THROTTLE_MS_PER_RATIO = 17.857143;
constexpr i32 RATING_MASK = 0xFFFFFF;
// A link probe: the send time, the echoed time, and padding that gives the
// round trip something to carry.
constexpr i32 PROBE_PAYLOAD = 500;
constexpr i32 PROBE_AT_TIME = 0, PROBE_AT_ECHO = 4;
// The packet budget message: the batch limit, then the budget.
constexpr i32 BUDGET_PAYLOAD = 8;
// Four address texts by slot.
constexpr i32 ADDRESSES_PAYLOAD = NET_MAX_PLAYERS * NET_PLAYER_ADDRESS_SIZE;
// Game won: the payload is not read; the message goes again every 250 ms of
// the second the machine pumps after it, since it is never resent.
constexpr i32 GAME_WON_PAYLOAD = 4;
constexpr u32 GAME_WON_PUMP_MS = 1000;
constexpr u32 GAME_WON_REPEAT_MS = 250;
constexpr u32 PUMP_STEP_MS = 10;
// Statistics: a pair of words of each of the ten tables, the lost tables
// first; the wait and its passes.
constexpr i32 STATISTICS_PAIRS = STATS_TABLES;
constexpr i32 STATISTICS_PAYLOAD = STATISTICS_PAIRS * 8;
constexpr u32 STATISTICS_LIMIT_MS = 20000;
constexpr u32 STATISTICS_PASS_MS = 1000;

constexpr const char* CONNECTION_LOST = "Connection Lost.\nReleasing Network Connections:";
constexpr i32 LINE_SIZE = 256;

// What the link tuning may choose: the slowest link's rate from, and the
// batch limit and budget it gets.
struct BudgetRow {
    i32 rate_from, batch_limit, budget;
};
constexpr BudgetRow BUDGET_TABLE[] = {
    {3072, 50, 5120}, {2048, 50, 2048}, {1024, 40, 1698}, {500, 30, 1024}, {0, 10, 500},
};

f32 link_rate_sum[4] = {};
i32 link_rate_count[4] = {};

i32 own_slot() { return net_player_slot_of(net_local_player_id); }
bool occupied(i32 slot) { return slot >= 0 && slot < NET_MAX_PLAYERS && net_player_id_table[slot] != 0; }
bool valid_slot(i32 slot) { return slot >= 0 && slot < NET_MAX_PLAYERS; }

i32 word(const u8* m, i32 at) { return net_get_i32(m + at); }

void send_control(i32 tick, i32 type, i32 origin) {
    net_build_control_message(tick, type, origin);
    net_send_message(net_control_message_block, NET_CONTROL_MESSAGE_SIZE);
}

// Starts one of this file's messages with its payload cleared, so nothing of
// an earlier message travels in the parts the receivers do not read.
u8* begin_message(i32 type, i32 payload_length) {
    std::memset(net_message_block, 0, NET_MESSAGE_BLOCK_SIZE);
    u8* payload = net_begin_message(type, payload_length, simulation_tick);
    net_put_i32(net_message_block + NET_AT_TOTAL_LENGTH, NET_HEADER_SIZE + payload_length);
    return payload;
}

void send_message(i32 payload_length) {
    net_send_message(net_message_block, NET_HEADER_SIZE + payload_length);
}

bool elapsed(u32 since, u32 ms) { return host_tick_ms() - since >= ms; }

// "<name> <text>" as a notice in the chat ring, from this machine, to all.
// A notice about a player, said by nobody: shown without a speaker's name,
// not as a line of the local player's.
void chat_notice_about(i32 slot, const char* text) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "%s %s", net_player_name_table[slot], plat_translate_text(text, 0));
    net_chat_add_line(line, 0, 0);
}

void show_popup(const char* text) {
    popup_reset_position();
    popup_show_message(plat_translate_text(text, 0), 1);
    plat_present_frame();
}

// This machine cannot go on: the popup says so and the session is released.
void connection_lost(bool clear_own_id) {
    if (loading_hooks.stop_menu_music) loading_hooks.stop_menu_music();
    net_drop_reason = NET_DROP_CONNECTION_LOST;
    show_popup(CONNECTION_LOST);
    const i32 own = own_slot();
    net_release();
    if (clear_own_id && valid_slot(own)) net_player_id_table[own] = 0;
    net_state = NET_STATE_OFF;
    net_drop_reason = NET_DROP_NORMAL;
}

bool silent(i32 slot, u32 now) {
    const u32 heard = net_last_heard_table[slot];
    if (heard == 0) return false;
    const i32 ago = static_cast<i32>(now - heard);
    return ago > static_cast<i32>(NET_SILENCE_LIMIT_MS);
}

// The silent players as the host finds them (every other occupied slot) or
// a client (only the host's).
template <typename Drop>
void check_timeouts(Drop drop) {
    if (net_state == NET_STATE_OFF) return;
    const u32 now = host_tick_ms();
    const i32 own = own_slot();
    if (net_state == NET_STATE_HOST) {
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (s != own && occupied(s) && silent(s, now)) drop(s);
        return;
    }
    const i32 host = net_player_slot_of(net_host_player_id);
    if (host != own && occupied(host) && silent(host, now)) net_drop_player(host);
}

// The player the host role has just left for: this machine or another.
void take_over_as_host(i32 next, i32 mission) {
    net_host_player_id = net_player_id_table[next];
    if (next == own_slot()) {
        i32 with_address = 0;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            with_address += occupied(s) && net_player_address_table[s][0] != 0 ? 1 : 0;
        if (with_address <= 1) {
            connection_lost(false);
            return;
        }
        net_chat_add_line(plat_translate_text("You are the new server.", 0), 0, 0);
        net_state = NET_STATE_HOST;
        network_role = 1;
        net_host_mission = mission;
        net_player_table[next].mission = mission;
        net_send_player_addresses();
        net_send_player_table();
        net_flush_send_queue_now();
    } else {
        chat_notice_about(next, "is the new server.");
    }
    const u32 later = host_tick_ms() + HOST_MOVE_GRACE_MS;
    for (u32& t : net_last_heard_table) t = later;
}

bool budget_row_exists(i32 batch_limit, i32 budget) {
    for (const BudgetRow& r : BUDGET_TABLE)
        if (r.batch_limit == batch_limit && r.budget == budget) return true;
    return false;
}

}  // namespace

// --- Ticks and phases ---------------------------------------------------------------

void net_note_player_tick(i32 slot, i32 tick) {
    if (valid_slot(slot) && tick >= net_player_table[slot].last_tick) net_player_table[slot].last_tick = tick;
}

void net_build_control_message(i32 tick, i32 type, i32 origin) {
    u8* m = net_control_message_block;
    std::memset(m, 0, NET_CONTROL_MESSAGE_SIZE);
    net_put_i32(m + NET_AT_TICK, tick);
    net_put_i32(m + NET_AT_TYPE, type);
    net_put_i32(m + NET_AT_ORIGIN, origin);
}

void net_set_own_tick(i32 tick) {
    const i32 slot = own_slot();
    if (net_state != NET_STATE_OFF && valid_slot(slot)) net_player_table[slot].last_tick = tick;
}

void net_send_tick_report(i32 tick) {
    if (net_state == NET_STATE_OFF) return;
    // Whoever reports (the frame driver, a screen over the game), a machine
    // at a barrier says it stands there only once it may.
    if (tick == simulation_tick && net_waiting_at_barrier() && net_barrier_held(tick)) --tick;
    net_set_own_tick(tick);
    send_control(tick, NET_MSG_TICK_REPORT, net_local_player_id);
}

void net_send_phase(i32 phase) {
    if (net_state == NET_STATE_OFF) return;
    const i32 slot = own_slot();
    if (valid_slot(slot)) net_player_table[slot].barrier_phase = phase;
    send_control(phase, NET_MSG_PHASE, net_local_player_id);
}

void net_send_leave() {
    if (net_state == NET_STATE_OFF) return;
    send_control(simulation_tick, NET_MSG_LEAVE, net_local_player_id);
}

void net_receive_phase(i32 slot, i32 phase) {
    if (valid_slot(slot)) net_player_table[slot].barrier_phase = phase;
}

namespace {

// The lowest (sign -1) or highest (sign 1) last tick of the occupied slots,
// starting from the own record's; only a strictly lower or higher tick
// replaces it, so on a tie the own slot, or the first found, stays.
i32 extreme_tick(i32 sign, i32* slot_out) {
    if (net_state == NET_STATE_OFF) return 0;
    i32 slot = own_slot();
    bool found = valid_slot(slot);
    i32 best = found ? net_player_table[slot].last_tick : 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (!occupied(s)) continue;
        const i32 t = net_player_table[s].last_tick;
        if (!found || (sign < 0 ? t < best : t > best)) {
            best = t;
            slot = s;
            found = true;
        }
    }
    if (slot_out && found) *slot_out = slot;
    return best;
}

bool barrier_complete(i32 phase) {
    const i32 own = own_slot();
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (s == own || !occupied(s) || net_player_table[s].state < NET_PLAYER_JOINED) continue;
        if (net_player_table[s].barrier_phase < phase) return false;
    }
    return true;
}

void send_table_if_host() {
    if (net_state != NET_STATE_HOST) return;
    net_send_player_table();
    net_flush_send_queue_now();
}

}  // namespace

namespace {
// The last barrier this machine passed.
i32 barrier_passed = 0;
}  // namespace

i32 net_is_barrier_tick(i32 tick) { return tick > 100 && tick % SIM_SYNC_INTERVAL == 0 ? 1 : 0; }

i32 net_barrier_held(i32 tick) {
    if (net_unacknowledged_before(tick)) return 1;
    if (net_state != NET_STATE_HOST) return 0;
    const i32 own = own_slot();
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (s != own && occupied(s) && net_player_table[s].last_tick < tick) return 1;
    return 0;
}

void (*net_barrier_pass_observer)(i32 tick) = nullptr;

void net_pass_barrier(i32 tick) {
    barrier_passed = tick;
    if (tick > 0 && net_barrier_pass_observer) net_barrier_pass_observer(tick);
}

i32 net_waiting_at_barrier() {
    return net_state != NET_STATE_OFF && net_is_barrier_tick(simulation_tick) && barrier_passed != simulation_tick ? 1
                                                                                                               : 0;
}

i32 net_slowest_player_tick() { return extreme_tick(-1, &net_slowest_slot); }
i32 net_fastest_player_tick() { return extreme_tick(1, nullptr); }

void net_barrier(i32 phase) {
    if (net_state == NET_STATE_OFF) return;
    const i32 own = own_slot();
    if (valid_slot(own)) net_player_table[own].barrier_phase = phase;
    send_table_if_host();
    net_send_phase(phase);
    net_flush_send_queue_now();
    const u32 start = host_tick_ms();
    i32 passes = 0;
    while (net_state != NET_STATE_OFF && !elapsed(start, BARRIER_LIMIT_MS)) {
        if (barrier_complete(phase)) {
            send_table_if_host();
            return;
        }
        if (++passes % BARRIER_REPEAT_PASSES == 0) {
            net_send_phase(phase);
            net_flush_send_queue_now();
        }
        // Waiting sleeps: the other machines need the processor more than
        // this one needs to look again.
        host_sleep_ms(BARRIER_PASS_MS);
        net_receive_messages();
        plat_pump_messages();
    }
}

// --- Mission start ------------------------------------------------------------------

i32 net_machine_rating(i32 slot) {
    return valid_slot(slot) ? net_player_table[slot].version_rating & RATING_MASK : 0;
}

i32 net_find_slowest_machine() {
    net_tick_throttle = 0;
    const i32 own = own_slot();
    if (net_state == NET_STATE_OFF || !valid_slot(own)) return own;
    i32 slowest = own;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (occupied(s) && net_machine_rating(s) < net_machine_rating(slowest)) slowest = s;
    // A rating below 1 would stand for an infinitely slow machine.
    const i32 own_rating = net_machine_rating(own) >= 1 ? net_machine_rating(own) : 1;
    const i32 lowest = net_machine_rating(slowest) >= 1 ? net_machine_rating(slowest) : 1;
    if (slowest != own && own_rating - lowest > THROTTLE_MARGIN)
        net_tick_throttle = static_cast<i32>(own_rating * THROTTLE_MS_PER_RATIO / lowest);
    return slowest;
}

void net_elect_fastest_host() {
    if (net_state == NET_STATE_OFF) return;
    i32 fastest = -1, count = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (!occupied(s)) continue;
        ++count;
        if (fastest < 0 || net_machine_rating(s) > net_machine_rating(fastest)) fastest = s;
    }
    if (fastest < 0 || (net_role_switch != 0 && count > 2)) return;
    const i32 id = net_player_id_table[fastest];
    if (id == net_host_player_id) return;
    char text[LINE_SIZE];
    std::snprintf(text, sizeof text, "%s%s", plat_translate_text("Server has\nChanged To\n", 0),
                  net_player_name_table[fastest]);
    hud_show_alert_notice(text);
    net_tick_throttle = 0;
    net_host_player_id = id;
    const bool own = id == net_local_player_id;
    net_state = own ? NET_STATE_HOST : NET_STATE_CLIENT;
    network_role = own ? 1 : 0;
}

// --- Time-outs and leaving ----------------------------------------------------------

void net_reset_player_timeouts() {
    const u32 later = host_tick_ms() + START_GRACE_MS;
    for (u32& t : net_last_heard_table) t = later;
}

void net_check_player_timeouts() {
    check_timeouts([](i32 slot) {
        // The silent player's own id as the origin: the host sends it to
        // everybody but him.
        send_control(simulation_tick, NET_MSG_LEAVE, net_player_id_table[slot]);
        net_drop_player(slot);
    });
}

void net_check_player_timeouts_quiet() {
    check_timeouts([](i32 slot) {
        const i32 id = net_player_id_table[slot];
        net_drop_player(slot);
        send_control(simulation_tick, NET_MSG_LEAVE, id);
    });
}

i32 net_next_host_slot() {
    const i32 host = net_player_slot_of(net_host_player_id);
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (s != host && occupied(s) && net_player_address_table[s][0] != 0) return s;
    return NET_MAX_PLAYERS;
}

void net_receive_leave(i32 slot) { net_drop_player(slot); }

void net_drop_player(i32 slot) {
    if (!occupied(slot) || net_state == NET_STATE_OFF) return;
    if (slot == own_slot()) {
        connection_lost(true);
        return;
    }
    const i32 id = net_player_id_table[slot];
    const bool was_host = id == net_host_player_id;
    // The host's mission goes on with whoever takes over.
    const i32 mission = was_host ? net_player_table[slot].mission : net_host_mission;
    net_chat_forget_sender(id);
    chat_notice_about(slot, "has left the game.");
    host_session_destroy_player(id);
    net_player_id_table[slot] = 0;
    net_player_table[slot] = NetPlayerRecord{};
    net_player_address_table[slot][0] = '\0';
    net_last_heard_table[slot] = 0;
    if (!was_host || net_state == NET_STATE_HOST) return;
    // Everybody left picks the same machine from the same table.
    const i32 next = net_next_host_slot();
    if (!valid_slot(next)) {
        // Nobody can be reached to carry the game on.
        connection_lost(false);
        return;
    }
    take_over_as_host(next, mission);
}

// --- Links --------------------------------------------------------------------------

void net_reset_link_rate(i32 slot) {
    if (!valid_slot(slot)) return;
    net_link_rate_table[slot] = 0.0f;
    link_rate_sum[slot] = 0.0f;
    link_rate_count[slot] = 0;
}

void net_reset_link_rates() {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_reset_link_rate(s);
}

void net_send_link_probe(i32 value, i32 slot) {
    if (net_state == NET_STATE_OFF || !occupied(slot)) return;
    u8* payload = begin_message(NET_MSG_LINK_PROBE, PROBE_PAYLOAD);
    net_put_i32(net_message_block + NET_AT_ONLY_TO, net_player_id_table[slot]);
    net_put_i32(payload + PROBE_AT_TIME, static_cast<i32>(host_tick_ms()));
    net_put_i32(payload + PROBE_AT_ECHO, value);
    send_message(PROBE_PAYLOAD);
}

void net_receive_link_probe(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + PROBE_AT_ECHO + 4) return;
    const i32 origin = word(message, NET_AT_ORIGIN);
    const i32 slot = net_player_slot_of(origin);
    if (!valid_slot(slot)) return;
    if (net_state == NET_STATE_CLIENT) {
        // Only the host measures; its probes go straight back.
        if (origin == net_host_player_id)
            net_send_link_probe(word(message + NET_HEADER_SIZE, PROBE_AT_TIME), slot);
        return;
    }
    if (net_state != NET_STATE_HOST) return;
    const u32 sent = static_cast<u32>(word(message + NET_HEADER_SIZE, PROBE_AT_ECHO));
    const f32 seconds = static_cast<f32>(host_tick_ms() - sent) / 1000.0f;
    if (seconds == 0.0f) return;
    link_rate_count[slot] += 1;
    link_rate_sum[slot] += static_cast<f32>(length) / seconds;
    net_link_rate_table[slot] = link_rate_sum[slot] / static_cast<f32>(link_rate_count[slot]);
}

void net_tune_packet_budget() {
    // The host measures nobody's link to itself: the slowest link is the
    // slowest of the others'.
    const i32 own = own_slot();
    i32 lowest = -1;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (s == own || !occupied(s)) continue;
        const i32 rate = static_cast<i32>(net_link_rate_table[s]);
        if (lowest < 0 || rate < lowest) lowest = rate;
    }
    for (const BudgetRow& r : BUDGET_TABLE) {
        if (lowest < r.rate_from) continue;
        net_unit_state_batch_limit = r.batch_limit;
        net_packet_budget = r.budget;
        return;
    }
    const BudgetRow& least = BUDGET_TABLE[sizeof BUDGET_TABLE / sizeof BUDGET_TABLE[0] - 1];
    net_unit_state_batch_limit = least.batch_limit;
    net_packet_budget = least.budget;
}

void net_send_packet_budget() {
    if (net_state == NET_STATE_OFF) return;
    u8* payload = begin_message(NET_MSG_PACKET_BUDGET, BUDGET_PAYLOAD);
    net_put_i32(payload + 0, net_unit_state_batch_limit);
    net_put_i32(payload + 4, net_packet_budget);
    send_message(BUDGET_PAYLOAD);
}

void net_receive_packet_budget(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + BUDGET_PAYLOAD) return;
    const i32 batch_limit = word(message + NET_HEADER_SIZE, 0);
    const i32 budget = word(message + NET_HEADER_SIZE, 4);
    // Only what the tuning itself could choose: a larger budget would
    // overrun a bundle.
    if (!budget_row_exists(batch_limit, budget)) return;
    net_unit_state_batch_limit = batch_limit;
    net_packet_budget = budget;
}

void net_send_player_addresses() {
    if (net_state == NET_STATE_OFF) return;
    u8* payload = begin_message(NET_MSG_PLAYER_ADDRESSES, ADDRESSES_PAYLOAD);
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        char* field = reinterpret_cast<char*>(payload + s * NET_PLAYER_ADDRESS_SIZE);
        std::memcpy(field, net_player_address_table[s], NET_PLAYER_ADDRESS_SIZE);
        net_wire_text(field, NET_PLAYER_ADDRESS_SIZE);
    }
    send_message(ADDRESSES_PAYLOAD);
}

void net_receive_player_addresses(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + ADDRESSES_PAYLOAD || net_state != NET_STATE_CLIENT) return;
    const i32 origin = word(message, NET_AT_ORIGIN);
    if (origin != net_host_player_id) {
        // A host this machine has not seen go: taken only from the player it
        // would pick itself, dropping the old host first.
        const i32 next = net_next_host_slot();
        if (!valid_slot(next) || net_player_id_table[next] != origin) return;
        const i32 old_host = net_player_slot_of(net_host_player_id);
        if (occupied(old_host)) net_drop_player(old_host);
        else take_over_as_host(next, net_host_mission);
        if (net_state != NET_STATE_CLIENT || net_host_player_id != origin) return;
    }
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        char* text = net_player_address_table[s];
        std::memcpy(text, message + NET_HEADER_SIZE + s * NET_PLAYER_ADDRESS_SIZE, NET_PLAYER_ADDRESS_SIZE);
        net_wire_text(text, NET_PLAYER_ADDRESS_SIZE);
    }
    net_read_player_address(net_host_player_id);
}

// --- End of a game ------------------------------------------------------------------

void net_send_game_won() {
    if (net_state == NET_STATE_OFF) return;
    const u32 start = host_tick_ms();
    u32 last_sent = start;
    begin_message(NET_MSG_GAME_WON, GAME_WON_PAYLOAD);
    send_message(GAME_WON_PAYLOAD);
    while (!elapsed(start, GAME_WON_PUMP_MS)) {
        plat_pump_frame();
        host_sleep_ms(PUMP_STEP_MS);
        if (elapsed(start, GAME_WON_PUMP_MS)) break;
        if (!elapsed(last_sent, GAME_WON_REPEAT_MS) || net_state == NET_STATE_OFF) continue;
        last_sent = host_tick_ms();
        begin_message(NET_MSG_GAME_WON, GAME_WON_PAYLOAD);
        send_message(GAME_WON_PAYLOAD);
    }
}

namespace {

// A player's claim to have won that the host's own world does not bear out
// yet: the host takes it once it does (the claimant's world may be a few
// steps ahead of the host's).
u8 claim[NET_HEADER_SIZE + GAME_WON_PAYLOAD];
i32 claim_slot = -1;
// Passes on a claim the host took, a few times, since it is never resent.
u32 claim_relayed_at = 0;
i32 claim_relays_left = 0;

void relay_claim() {
    u8 copy[sizeof claim];
    std::memcpy(copy, claim, sizeof copy);
    net_send_if_host(copy, static_cast<i32>(sizeof copy));
    claim_relayed_at = host_tick_ms();
    --claim_relays_left;
}

void take_claim() {
    net_winner_slot = claim_slot + 1;
    claim_slot = -1;
    claim_relays_left = static_cast<i32>(GAME_WON_PUMP_MS / GAME_WON_REPEAT_MS);
    relay_claim();
}

}  // namespace

void net_receive_game_won(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + GAME_WON_PAYLOAD) return;
    const i32 slot = net_player_slot_of(word(message, NET_AT_ORIGIN));
    if (!valid_slot(slot)) return;
    // A client hears the end from the host alone, which has checked it.
    if (net_state != NET_STATE_HOST) {
        // The message comes several times; the first winner stands.
        if (net_winner_slot == 0) net_winner_slot = slot + 1;
        return;
    }
    // Only the host says the game is over: a claim stands when, in the
    // host's world too, the claimant's side is the only one left. A repeat
    // of the claim the host took is passed on again.
    if (net_winner_slot == slot + 1) {
        std::memcpy(claim, message, sizeof claim);
        relay_claim();
        return;
    }
    if (net_winner_slot != 0) return;
    std::memcpy(claim, message, sizeof claim);
    claim_slot = slot;
    if (ai_network_player_has_won(slot + 1)) take_claim();
}

void net_check_game_won_claim() {
    if (net_state != NET_STATE_HOST) {
        net_forget_game_won_claim();
        return;
    }
    if (claim_relays_left > 0 && elapsed(claim_relayed_at, GAME_WON_REPEAT_MS)) relay_claim();
    if (claim_slot >= 0 && (net_winner_slot != 0 || !occupied(claim_slot))) claim_slot = -1;
    if (claim_slot >= 0 && ai_network_player_has_won(claim_slot + 1)) take_claim();
}

void net_forget_game_won_claim() {
    claim_slot = -1;
    claim_relays_left = 0;
}

namespace {

// The table that pair k of the message fills: the lost tables, then the built.
i32 statistics_table(i32 pair) {
    return pair < ASSET_CLASSES ? STATS_LOST_FIRST + pair : STATS_BUILT_FIRST + pair - ASSET_CLASSES;
}

bool all_statistics_here() {
    const i32 own = own_slot();
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (s == own || !occupied(s) || net_player_table[s].state < NET_PLAYER_JOINED) continue;
        if (!net_statistics_received[s]) return false;
    }
    return true;
}

}  // namespace

void net_send_statistics() {
    if (net_state == NET_STATE_OFF) return;
    u8* payload = begin_message(NET_MSG_STATISTICS, STATISTICS_PAYLOAD);
    for (i32 k = 0; k < STATISTICS_PAIRS; ++k) {
        net_put_i32(payload + 8 * k, mission_statistics[statistics_table(k)][0]);
        net_put_i32(payload + 8 * k + 4, mission_statistics[statistics_table(k)][1]);
    }
    send_message(STATISTICS_PAYLOAD);
}

void net_receive_statistics(const u8* message, i32 length) {
    if (!message || length < NET_HEADER_SIZE + STATISTICS_PAYLOAD) return;
    const i32 slot = net_player_slot_of(word(message, NET_AT_ORIGIN));
    // Sent again on every pass of the sender's wait: taken once.
    if (!valid_slot(slot) || net_statistics_received[slot]) return;
    net_statistics_received[slot] = 1;
    const u8* payload = message + NET_HEADER_SIZE;
    for (i32 k = 0; k < STATISTICS_PAIRS; ++k) {
        mission_statistics[statistics_table(k)][2 + 2 * slot] = word(payload, 8 * k);
        mission_statistics[statistics_table(k)][3 + 2 * slot] = word(payload, 8 * k + 4);
    }
}

i32 net_wait_for_statistics() {
    const u32 start = host_tick_ms();
    while (net_state != NET_STATE_OFF && !elapsed(start, STATISTICS_LIMIT_MS)) {
        if (all_statistics_here()) return 1;
        host_sleep_ms(STATISTICS_PASS_MS);
        net_receive_messages();
        plat_pump_messages();
        // Never resent by the transport: a lost copy is made good here.
        net_send_statistics();
    }
    return all_statistics_here() ? 1 : 0;
}
