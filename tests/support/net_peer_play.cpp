// net_peer's part in a session once it is in one: the lobby as a player
// plays it, then seeded messages by the game's own senders.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "net/game_execute.h"
#include "net/game_messages.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "net/chat.h"
#include "net/lockstep.h"
#include "sim/sim_step.h"
#include "ui/group_orders.h"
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
// The units of a long game that fights.
constexpr const char* FIGHTING_KIND = "Tank";
// What the units stand beside on a map that places no land unit.
constexpr const char* DEPOT_KIND = "SupplyDepot";
// How far apart a copy's units stand, and how far an order sends them.
constexpr i32 UNIT_SPACING = 48;
constexpr i32 MOVE_REACH = 160;
// Real time a copy plays at most before it gives up.
constexpr auto PLAY_LIMIT = std::chrono::seconds(45);
constexpr auto LONG_PLAY_LIMIT = std::chrono::seconds(900);
// The long game: an order every this many steps, one in three to the whole
// group.
constexpr i32 LONG_SEND_EVERY = 10;
// At the last tick a copy waits for the others to get there, reporting its
// tick this often, and stays a little for the last acknowledgements.
constexpr u32 HOLD_REPORT_MS = 250;
constexpr u32 HOLD_LINGER_MS = 2000;
// A host with a long backlog of resends needs a while to get rid of it.
constexpr u32 HOLD_DRAIN_MS = 60000;
constexpr u32 HOLD_LIMIT_MS = 180000;

i32 own_slot() { return net_player_slot_of(net_local_player_id); }

// A frame that runs no step: what came is carried out or kept for its tick,
// what is unacknowledged goes again, and the others hear this copy's tick
// every HOLD_REPORT_MS.
void keep_in_touch(u32* reported) {
    net_set_own_tick(simulation_tick);
    net_receive_messages();
    net_resend_unacknowledged();
    net_check_player_timeouts();
    const u32 now = host_tick_ms();
    if (now - *reported >= HOLD_REPORT_MS) {
        net_send_tick_report(simulation_tick);
        *reported = now;
    }
    net_flush_send_queue();
}

// The unit a game message in net_message_block is about: the one it
// creates, or the one an order or a state is for; 0 for any other.
i32 unit_of_message(i32 type) {
    const NetMessageHeader h = net_decode_header(net_message_block);
    const u8* payload = net_message_block + NET_HEADER_SIZE;
    const i32 length = h.total_length - NET_HEADER_SIZE;
    if (type == NET_MSG_OBJECT_CREATED) {
        NetObjectCreated m;
        if (net_decode_object_created(payload, length, m) == NetDecode::ok) return m.id;
    } else if (type == NET_MSG_UNIT_ORDER) {
        NetUnitOrder m;
        if (net_decode_unit_order(payload, length, m) == NetDecode::ok) return m.unit_id;
    } else if (type == NET_MSG_OBJECT_STATE) {
        NetObjectState m;
        if (net_decode_object_state(payload, length, m) == NetDecode::ok) return m.id;
    }
    return 0;
}

// The living tank of another army nearest to `row`; -1 when none is left.
i32 nearest_enemy_tank(i32 row) {
    const i32 def = def_find_by_name(FIGHTING_KIND);
    i32 best = -1;
    f64 best_d = 0.0;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (!obj_live_row(r) || object_table[r].def != def || placement_table[r].side == SIDE_OWN) continue;
        if (object_table[r].unit_damage >= object_table[r].unit_health) continue;
        const f64 dx = placement_table[r].x - placement_table[row].x, dy = placement_table[r].y - placement_table[row].y;
        const f64 d = dx * dx + dy * dy;
        if (best < 0 || d < best_d) {
            best = r;
            best_d = d;
        }
    }
    return best;
}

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
    // Only the seeded units count: the world makes and orders its own too (a
    // supply source's carriers), and a seeded tank the fighting took away is
    // still talked about.
    const i32 id = unit_of_message(type);
    if (type == NET_MSG_OBJECT_CREATED) {
        const i32 row = id != 0 ? obj_find_by_id(id) : 0;
        const ResourceDef* d = row > 0 && obj_live_row(row) ? def_of_row(row) : nullptr;
        const char* kind = current_->options_.fight ? FIGHTING_KIND : UNIT_KIND;
        if (d && std::strcmp(d->name, kind) == 0) {
            current_->seeded_ids_.insert(id);
            ++current_->created_by_others_;
        }
    }
    // The seeded messages are the orders and states that go reliably.
    if (sequence != 0 && (type == NET_MSG_UNIT_ORDER || type == NET_MSG_OBJECT_STATE) &&
        current_->seeded_ids_.count(id) != 0)
        ++current_->seeded_from_[origin];
}

void NetPeerPlay::send_unreliable() {
    // Before the world stands, about nothing in it: each one is still a
    // whole message every other copy carries out.
    for (i32 i = 0; i < unreliable_share(options_.messages); ++i) net_send_object_mode(0);
    net_flush_send_queue_now();
}

bool NetPeerPlay::make_units(std::string* error) {
    const char* kind = options_.fight ? FIGHTING_KIND : UNIT_KIND;
    const i32 def = def_find_by_name(kind);
    if (def <= 0) {
        *error = std::string("the mission has no ") + kind;
        return false;
    }
    // Beside the first land unit of the mission, or on a map where each
    // player starts with his headquarters alone, beside its first depot:
    // the same place in every copy, each copy in a row of its own.
    i32 x = 0, y = 0;
    for (const bool depot : {false, true})
        for (i32 row = static_object_count; row < object_count && x == 0; ++row) {
            const ResourceDef* d = obj_live_row(row) ? def_of_row(row) : nullptr;
            if (!d || (depot ? std::strcmp(d->name, DEPOT_KIND) != 0 : d->type != DEF_TYPE_LAND)) continue;
            x = static_cast<i32>(placement_table[row].x);
            y = static_cast<i32>(placement_table[row].y) + UNIT_SPACING * (1 + own_slot());
        }
    if (x == 0) {
        *error = "the mission has no land unit or depot to stand beside";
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

bool NetPeerPlay::others_messages_in() const {
    for (const i32 id : net_player_id_table) {
        if (id == 0 || id == net_local_player_id) continue;
        const auto from = seeded_from_.find(id);
        if (from == seeded_from_.end() || from->second < reliable_share(options_.messages)) return false;
    }
    return true;
}

bool NetPeerPlay::winding_down() const {
    if (sent_ < reliable_share(options_.messages) || !others_messages_in()) return false;
    // It still steps to carry out what waits for a later tick, and to catch
    // up with the copy furthest on, so that nobody waits for it for good.
    return net_deferred_message_count() == 0 && simulation_tick >= net_fastest_player_tick() - 1;
}

bool NetPeerPlay::finished() {
    if (options_.host) {
        if (!others_messages_in()) return false;
        // The host's corrections would go on for as long as it plays: once
        // everybody's messages are in it sends no more, so that the last ones
        // can land everywhere before the game ends.
        if (sent_ >= reliable_share(options_.messages)) net_unit_state_batch_limit = 0;
    }
    // What came ahead of this copy's tick waits for it: the copy plays on.
    if (!own_messages_done() || net_deferred_message_count() != 0) {
        done_at_frame_ = -1;
        return false;
    }
    if (options_.host) {
        // Everything is here and acknowledged; a joiner far behind in ticks
        // still holds the last messages until his tick reaches theirs, and
        // refuses them once their sender has left.
        if (done_at_frame_ < 0) done_at_frame_ = frames_;
        return frames_ >= done_at_frame_ + HOST_LINGER_FRAMES;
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
    u32 last_step = host_tick_ms(), reported = 0;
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
        // Nothing but the step reads the network: sleep until it is due.
        const u32 now = host_tick_ms();
        if (now - last_step < STEP_MS) {
            host_sleep_ms(STEP_MS - (now - last_step));
            continue;
        }
        last_step = now;
        ++frames_;
        // Once everybody's messages are here the world stands still, so
        // that what it sends of its own (a supply carrier's orders) comes to
        // an end and the last acknowledgements can land.
        if (playing && winding_down())
            keep_in_touch(&reported);
        else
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

u64 net_peer_world_digest(i32* count, std::string* lines) {
    struct Seen {
        i32 id, def, owner, alive, x, y, heading, strength, lost;
    };
    std::vector<Seen> seen;
    for (i32 row = 0; row < object_count; ++row) {
        if (!obj_live_row(row) || object_table[row].id == 0) continue;
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        // What damage wears away: the health a unit has left, not the health
        // it was made with.
        const i32 left = o.unit_health - o.unit_damage;
        seen.push_back({o.id, o.def, o.owner, left > 0 ? 1 : 0, static_cast<i32>(p.x), static_cast<i32>(p.y),
                        p.heading, left, o.units_lost});
    }
    std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.id < b.id; });
    u64 h = 0xcbf29ce484222325ull;
    for (const Seen& e : seen) {
        for (const i32 v : {e.id, e.def, e.owner, e.alive, e.x, e.y, e.heading, e.strength, e.lost}) {
            for (i32 b = 0; b < 4; ++b) h = (h ^ ((static_cast<u32>(v) >> (8 * b)) & 255)) * 0x100000001b3ull;
        }
        if (lines) {
            char line[160];
            std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d %d %d\n", e.id, e.def, e.owner, e.alive, e.x,
                          e.y, e.heading, e.strength, e.lost);
            *lines += line;
        }
    }
    *count = static_cast<i32>(seen.size());
    return h;
}

void NetPeerPlay::write_barrier_world() const {
    const std::string path = options_.journal + ".at" + std::to_string(simulation_tick);
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return;
    std::fprintf(f, "tick %d\n", simulation_tick);
    for (i32 row = 0; row < object_count; ++row) {
        if (!obj_live_row(row) || object_table[row].id == 0) continue;
        const ObjectRecord& o = object_table[row];
        const PlacementRecord& p = placement_table[row];
        const ResourceDef* d = def_of_row(row);
        if (!d || (d->type != DEF_TYPE_LAND && d->type != DEF_TYPE_SEA && d->type != DEF_TYPE_AIR)) continue;
        // A wreck is no living unit: it lies where the unit died here, and no
        // correction moves it.
        const bool dead = p.side == SIDE_NEUTRAL;
        std::fprintf(f, "%d %d %d %.1f %.1f %d\n", o.id, dead ? 0 : o.unit_health - o.unit_damage, o.units_lost,
                     static_cast<f64>(p.x), static_cast<f64>(p.y), o.speed == 0.0f ? 1 : 0);
    }
    std::fclose(f);
}

void NetPeerPlay::status(const char* format, ...) {
    if (!status_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(status_, format, args);
    va_end(args);
    std::fputc('\n', status_);
    std::fflush(status_);
}

void NetPeerPlay::give_order() {
    const u64 r = random_ = random_ * 6364136223846793005ull + 1442695040888963407ull;
    i32 live[UNITS], n = 0;
    for (i32 k = 0; k < UNITS; ++k)
        if (object_table[units_[k]].id == unit_ids_[k]) live[n++] = units_[k];
    if (n == 0) return;  // the fighting took them all
    const i32 row = live[(r >> 33) % static_cast<u64>(n)];
    const i32 x = static_cast<i32>(placement_table[row].x) + static_cast<i32>((r >> 44) % (2 * MOVE_REACH)) - MOVE_REACH;
    const i32 y = static_cast<i32>(placement_table[row].y) + static_cast<i32>((r >> 52) % (2 * MOVE_REACH)) - MOVE_REACH;
    const i32 target = options_.fight && (r >> 40) % 4 != 0 ? nearest_enemy_tank(row) : -1;
    if (target >= 0) {
        hud_give_player_order(row, static_cast<i32>(placement_table[target].x),
                              static_cast<i32>(placement_table[target].y), target, ORDER_ATTACK);
    } else if ((r >> 40) % 3 == 0 && n > 1) {
        for (i32 k = 0; k < n; ++k) object_table[live[k]].selection = 1;
        hud_move_group_in_formation(1, x, y, 0);
        for (i32 k = 0; k < n; ++k) object_table[live[k]].selection = 0;
    } else {
        hud_give_player_order(row, x, y, -1, ORDER_MOVE);
    }
    ++sent_;
}

bool NetPeerPlay::hold_at_end(std::string* error) {
    u32 reported = 0, all_there = 0;
    const u32 began = host_tick_ms();
    // The host goes last but one: once everybody is at the last tick and it
    // has nothing left to resend. A joiner stays until the host has gone,
    // for what the host still resends to him.
    const i32 host = net_host_player_id;
    for (;;) {
        plat_pump_messages();
        if (net_state == NET_STATE_OFF) return true;  // the last host has gone: nothing more to wait for
        keep_in_touch(&reported);
        const u32 now = host_tick_ms();
        i32 others = 0;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            others += net_player_id_table[s] != 0 && net_player_id_table[s] != net_local_player_id ? 1 : 0;
        if (others == 0) return true;  // everybody else has gone
        if (net_local_player_id != host) {
            if (net_player_slot_of(host) >= NET_MAX_PLAYERS) return true;
        } else if (all_there == 0 && net_slowest_player_tick() >= options_.steps) {
            all_there = now;
        }
        // The resend pass sends a few hundred bytes a second: a backlog the
        // bad network left may outlast any patience.
        if (all_there != 0 && now - all_there >= HOLD_LINGER_MS &&
            (net_resend_list_count() == 0 || now - all_there >= HOLD_DRAIN_MS))
            return true;
        if (now - began > HOLD_LIMIT_MS) {
            *error = "the others never reached the last tick: the slowest is at " +
                     std::to_string(net_slowest_player_tick());
            return false;
        }
        host_sleep_ms(2);
    }
}

bool NetPeerPlay::run_long(std::string* error) {
    if (!make_units(error)) return false;
    status_ = std::fopen((options_.journal + ".status").c_str(), "w");
    status("id %d", net_local_player_id);
    status("host %d", net_host_player_id);
    status("started %d", start_ms);
    // The lowest start barrier any player has reported, as this copy has it.
    i32 phases = 1 << 30;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (net_player_id_table[s] != 0) phases = std::min(phases, net_player_table[s].barrier_phase);
    status("phases %d", phases);
    i32 addresses = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) addresses += net_player_address_table[s][0] != 0 ? 1 : 0;
    status("addresses %d", addresses);
    i32 host_id = net_host_player_id;
    last_heard_ms_ = host_tick_ms();
    // The world at each barrier, for the tests that measure how far the
    // copies drift apart: as the copy passes it, with all that came before
    // it carried out and nothing after.
    net_barrier_pass_observer = [](i32) {
        if (current_) current_->write_barrier_world();
    };
    const auto began = std::chrono::steady_clock::now();
    bool playing = false;
    i32 next_send = 0;
    const i32 last_order = options_.steps - QUIET_STEPS;
    u32 last_step = host_tick_ms();
    bool ok = true;
    while (ok && simulation_tick < options_.steps) {
        plat_pump_messages();
        if (net_state == NET_STATE_OFF) {
            *error = "the session ended under the play";
            ok = false;
            break;
        }
        if (std::chrono::steady_clock::now() - began > LONG_PLAY_LIMIT) {
            *error = "gave up at tick " + std::to_string(simulation_tick);
            ok = false;
            break;
        }
        const u32 now = host_tick_ms();
        if (now - last_step < STEP_MS) {
            host_sleep_ms(STEP_MS - (now - last_step));
            continue;
        }
        last_step = now;
        const i32 host_slot = net_player_slot_of(host_id);
        const u32 host_heard = host_slot < NET_MAX_PLAYERS ? net_last_heard_table[host_slot] : 0;
        const i32 tick_before = simulation_tick;
        obj_run_frame_ticks();
        if (options_.die_at > 0 && simulation_tick >= options_.die_at) {
            std::fflush(nullptr);
            raise(SIGKILL);
        }
        if (net_host_player_id != host_id) {
            status("newhost %d %d", net_host_player_id, static_cast<i32>(host_tick_ms() - host_heard));
            host_id = net_host_player_id;
        }
        // When it got to the ticks around the barrier, by the real clock all
        // copies on this machine share.
        for (const i32 watched : {BARRIER_TICK - BARRIER_LEAD, BARRIER_TICK + 1}) {
            if (tick_before < watched && simulation_tick >= watched) {
                const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                    std::chrono::steady_clock::now().time_since_epoch());
                status("reached %d %lld", watched, static_cast<long long>(us.count()));
            }
        }
        if (!playing && others_units_here() && net_resend_list_count() == 0) {
            playing = true;
            next_send = simulation_tick + SEND_AFTER;
            if (std::FILE* f = std::fopen((options_.journal + ".playing").c_str(), "w")) {
                std::fprintf(f, "%d\n", net_local_player_id);
                std::fclose(f);
            }
        }
        if (playing && simulation_tick < last_order && simulation_tick >= next_send) {
            give_order();
            next_send = simulation_tick + LONG_SEND_EVERY;
        }
    }
    net_barrier_pass_observer = nullptr;
    if (ok) {
        i32 count = 0;
        std::string lines;
        const u64 h = net_peer_world_digest(&count, &lines);
        if (std::FILE* f = std::fopen((options_.journal + ".objects").c_str(), "w")) {
            std::fputs(lines.c_str(), f);
            std::fclose(f);
        }
        status("final %d %016llx %d", simulation_tick, static_cast<unsigned long long>(h),
               net_deferred_message_count());
        if (options_.fight) {
            // Its own tanks the fighting hurt or took.
            i32 hurt = 0;
            for (i32 k = 0; k < UNITS; ++k)
                hurt += object_table[units_[k]].id != unit_ids_[k] || object_table[units_[k]].unit_damage > 0 ? 1 : 0;
            status("fought %d", hurt);
        }
        ok = hold_at_end(error);
    }
    for (i32 i = 1; i <= NET_CHAT_LINES; ++i) {
        const i32 line = (net_chat_line_list.next - i + NET_CHAT_LINES) % NET_CHAT_LINES;
        if (net_chat_line_list.text[line][0] != 0) status("chat %s", net_chat_line_list.text[line]);
    }
    std::fclose(status_);
    status_ = nullptr;
    return ok;
}
