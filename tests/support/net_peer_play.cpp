// net_peer's part in a session once it is in one: the lobby as a player
// plays it, then seeded messages by the game's own senders.
#include <chrono>
#include <cstdio>

#include "host/clock.h"
#include "net/game_execute.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "support/net_peer.h"

namespace {

constexpr u32 STEP_MS = 50;
// Steps from the start of play (the test sets the network's faults then)
// to the first seeded message, and between two of them.
constexpr i32 SEND_AFTER = 20;
constexpr i32 SEND_EVERY = 3;
// The units' kind: one that carries no weapon, so that nothing of the
// world's own fighting takes them away while they are talked about.
constexpr const char* UNIT_KIND = "Engineers";
// How far apart a copy's units stand, and how far an order sends them.
constexpr i32 UNIT_SPACING = 48;
constexpr i32 MOVE_REACH = 160;
// Real time a copy plays at most before it gives up.
constexpr auto PLAY_LIMIT = std::chrono::seconds(45);

i32 own_slot() { return net_player_slot_of(net_local_player_id); }

}  // namespace

NetPeerLobby::Action NetPeerLobby::frame() {
    if (net_local_player_id == 0 || !net_player_table_received) return NOTHING;
    const i32 slot = own_slot();
    if (slot >= NET_MAX_PLAYERS) return NOTHING;
    NetPlayerRecord& own = net_player_table[slot];
    if (own.state == NET_PLAYER_EMPTY || own.state >= NET_PLAYER_STARTED) return NOTHING;
    if (players_ > 0) {
        for (i32 e = 0; e < net_map_list.count; ++e)
            if (net_map_list.entries[e].number == map_) net_map_list.selected = e;
        i32 in = 0;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) in += net_player_id_table[s] != 0 ? 1 : 0;
        if (in < players_) {
            if (own.state >= NET_PLAYER_READY) {
                own.state = NET_PLAYER_JOINED;
                held_ = true;
            }
            return NOTHING;
        }
        if (held_) {
            own.state = NET_PLAYER_READY;
            held_ = false;
            return NOTHING;
        }
    }
    if (own.state >= NET_PLAYER_READY || clicked_) return NOTHING;
    clicked_ = true;
    return CLICK_READY;
}

NetPeerPlay* NetPeerPlay::current_ = nullptr;

NetPeerPlay::NetPeerPlay(const NetPeerOptions& options, NetPeerJournal* journal)
    : options_(options), journal_(journal), random_(options.seed * 0x9E3779B97F4A7C15ull + 1) {
    current_ = this;
    net_sent_observer = on_sent;
    net_execution_observer = on_carried_out;
}

NetPeerPlay::~NetPeerPlay() {
    net_sent_observer = nullptr;
    net_execution_observer = nullptr;
    current_ = nullptr;
}

void NetPeerPlay::on_sent(i32 origin, i32 sequence, i32 type) {
    if (current_ && current_->journal_) current_->journal_->record({origin, sequence, type});
}

void NetPeerPlay::on_carried_out(i32 origin, i32 sequence, i32 type) {
    if (!current_) return;
    if (current_->journal_) current_->journal_->record({origin, sequence, type});
    current_->last_heard_ms_ = host_tick_ms();
    if (type == NET_MSG_OBJECT_CREATED) ++current_->created_by_others_;
    // The seeded messages are the orders and states that go reliably.
    if (sequence != 0 && (type == NET_MSG_UNIT_ORDER || type == NET_MSG_OBJECT_STATE))
        ++current_->seeded_from_[origin];
}

void NetPeerPlay::send_unreliable() {
    // Before the world stands, about nothing in it: each one is still a
    // whole message every other copy carries out.
    for (i32 i = 0; i < unreliable_share(options_.messages); ++i) net_send_object_mode(0);
    net_flush_send_queue_now();
}

bool NetPeerPlay::make_units(std::string* error) {
    const i32 def = def_find_by_name(UNIT_KIND);
    if (def <= 0) {
        *error = std::string("the mission has no ") + UNIT_KIND;
        return false;
    }
    // Beside the first land unit of the mission, each copy in a row of its own.
    i32 x = 0, y = 0;
    for (i32 row = static_object_count; row < object_count && x == 0; ++row) {
        const ResourceDef* d = obj_live_row(row) ? def_of_row(row) : nullptr;
        if (!d || d->type != DEF_TYPE_LAND) continue;
        x = static_cast<i32>(placement_table[row].x);
        y = static_cast<i32>(placement_table[row].y) + UNIT_SPACING * (1 + own_slot());
    }
    if (x == 0) {
        *error = "the mission has no land unit to stand beside";
        return false;
    }
    for (i32 k = 0; k < UNITS; ++k) {
        units_[k] = obj_spawn(def, x + UNIT_SPACING * k, y, 0, nullptr, 0, SIDE_OWN);
        if (units_[k] <= 0) {
            *error = "a unit could not be made";
            return false;
        }
        unit_ids_[k] = object_table[units_[k]].id;
    }
    return true;
}

bool NetPeerPlay::others_units_here() const { return created_by_others_ >= UNITS * (options_.players - 1); }

void NetPeerPlay::send_one() {
    const u64 r = random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
    const i32 k = static_cast<i32>((r >> 33) % UNITS);
    const i32 row = units_[k];
    if ((r >> 40) % 2 == 0) {
        const i32 dx = static_cast<i32>((r >> 44) % (2 * MOVE_REACH)) - MOVE_REACH;
        const i32 dy = static_cast<i32>((r >> 52) % (2 * MOVE_REACH)) - MOVE_REACH;
        net_send_unit_order(row, static_cast<i32>(placement_table[row].x) + dx,
                            static_cast<i32>(placement_table[row].y) + dy, -1, ORDER_MOVE);
    } else {
        net_send_object_state(row);
    }
    ++sent_;
}

bool NetPeerPlay::own_messages_done() const {
    return sent_ >= reliable_share(options_.messages) && net_resend_list_count() == 0 &&
           net_send_queue_count() == 0;
}

bool NetPeerPlay::finished() {
    if (options_.host) {
        for (const i32 id : net_player_id_table) {
            if (id == 0 || id == net_local_player_id) continue;
            const auto from = seeded_from_.find(id);
            if (from == seeded_from_.end() || from->second < reliable_share(options_.messages)) return false;
        }
        // The host's corrections would go on for as long as it plays: once
        // everybody's messages are in it sends no more, so that the last ones
        // can land everywhere before the game ends.
        if (sent_ >= reliable_share(options_.messages)) net_unit_state_batch_limit = 0;
    }
    // What came ahead of this copy's tick waits for it: the copy plays on.
    if (!own_messages_done() || net_deferred_message_count() != 0) {
        done_at_tick_ = -1;
        return false;
    }
    if (options_.host) {
        // Everything is here and acknowledged; a joiner far behind in ticks
        // still holds the last messages until his tick reaches theirs, and
        // refuses them once their sender has left.
        if (done_at_tick_ < 0) done_at_tick_ = simulation_tick;
        return simulation_tick >= done_at_tick_ + HOST_LINGER_STEPS;
    }
    return net_player_slot_of(host_id_) >= NET_MAX_PLAYERS || host_tick_ms() - last_heard_ms_ >= QUIET_MS;
}

bool NetPeerPlay::run(std::string* error) {
    if (!make_units(error)) return false;
    host_id_ = net_host_player_id;
    last_heard_ms_ = host_tick_ms();
    const auto began = std::chrono::steady_clock::now();
    bool playing = false;
    i32 next_send = 0;
    u32 last_step = host_tick_ms();
    for (;;) {
        plat_pump_messages();
        if (net_state == NET_STATE_OFF) {
            if (!options_.host && playing && own_messages_done() && net_deferred_message_count() == 0)
                return true;  // the host closed the session
            *error = "the session ended under the play";
            return false;
        }
        if (std::chrono::steady_clock::now() - began > PLAY_LIMIT) {
            char text[160];
            std::snprintf(
                text, sizeof text,
                "gave up at tick %d: %d of %d sent, %d kept for resending, %d units made by the others",
                simulation_tick, sent_, options_.messages, net_resend_list_count(), created_by_others_);
            *error = text;
            // What still waits for its acknowledgement: type, tick, for whom, tries.
            for (i32 i = 0; i < net_resend_list_count(); ++i) {
                const u8* m = net_resend_entry(i);
                std::snprintf(text, sizeof text, "; kept: type %d tick %d for %d, %d tries",
                              net_get_i32(m + NET_AT_TYPE), net_get_i32(m + NET_AT_TICK),
                              net_get_i32(m + NET_AT_DESTINATION), net_get_i32(m + NET_AT_RESEND_COUNT));
                *error += text;
            }
            return false;
        }
        const u32 now = host_tick_ms();
        if (now - last_step < STEP_MS) {
            host_sleep_ms(2);
            continue;
        }
        last_step = now;
        obj_run_frame_ticks();
        for (i32 k = 0; k < UNITS; ++k) {
            if (object_table[units_[k]].id != unit_ids_[k]) {
                *error = "one of the own units went away";
                return false;
            }
        }
        if (!playing && others_units_here() && net_resend_list_count() == 0) {
            playing = true;
            next_send = simulation_tick + SEND_AFTER;
            if (!options_.journal.empty()) {
                std::fprintf(stderr, "net_peer: everybody's units are here at tick %d\n", simulation_tick);
                if (std::FILE* f = std::fopen((options_.journal + ".playing").c_str(), "w")) {
                    std::fprintf(f, "%d\n", net_local_player_id);
                    std::fclose(f);
                }
            }
        }
        if (playing && sent_ < reliable_share(options_.messages) && simulation_tick >= next_send) {
            send_one();
            next_send = simulation_tick + SEND_EVERY;
        }
        if (playing && finished()) return true;
    }
}
