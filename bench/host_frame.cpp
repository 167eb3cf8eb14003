// What a host's frame carries out for the other machines in a four-player
// game, each against one simulation step (obj_run_tick) of the same world,
// timed in the same run: a player's group order of 200 units, 2000 messages
// waiting for their tick replayed, and a full batch of 50 unit-state
// corrections caught up over three ticks. Counters x_tick and x_tick_cpu
// (wall and CPU time over the step's), us and us_cpu per pass, tick_us.
//
// The world: 32 x 32 cells of dirt, 500 tanks (200 of the player who gives
// the order, 100 of each other), all on the move.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ai/behaviour_wait.h"
#include "bench_timing.h"
#include "bench_world.h"
#include "host/clock.h"
#include "net/game_execute.h"
#include "net/game_messages.h"
#include "net/group_orders.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"

namespace {

using Bytes = std::vector<u8>;
constexpr i32 IDS[NET_MAX_PLAYERS] = {0x1001, 0x2002, 0x3003, 0x4004};
constexpr i32 CELLS = 32;
constexpr i32 TANK = 1;
constexpr i32 ORDERING_SLOT = 1;
constexpr i32 DEFERRED = 2000;

i32 wire_send(i32, i32, const u8*, i32) {
    return 0;
}
i32 wire_count() {
    return 0;
}
i32 wire_receive(i32*, u8*, i32) {
    return 0;
}
const NetWire quiet_wire = {wire_send, wire_count, wire_receive};

// Rows of each player's units.
std::vector<i32> units[NET_MAX_PLAYERS];

void seat_as(i32 slot) {
    net_local_player_id = IDS[slot];
    net_state = slot == 0 ? NET_STATE_HOST : NET_STATE_CLIENT;
}

void make_world() {
    bench::flat_dirt_world(CELLS, 7);
    bench::plain_def(TANK, "Tank", DEF_TYPE_LAND, 2.0f);
    resource_def_count = TANK + 1;
    host_clock_use_fake(true, 100000);
    net_transport_reset();
    net_set_wire(&quiet_wire);
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_player_table[s] = NetPlayerRecord{};
        net_player_id_table[s] = IDS[s];
        units[s].clear();
    }
    net_host_player_id = IDS[0];
    mission_started_networked = 1;
    simulation_tick = 100;
    const i32 side = bench::world_side(CELLS);
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        seat_as(s);
        const i32 count = s == ORDERING_SLOT ? GROUP_ORDER_MAX_UNITS : 100;
        for (i32 i = 0; i < count; ++i) {
            const i32 x = bench::random_in(200, side - 200), y = bench::random_in(200, side - 200);
            const i32 row = obj_spawn(TANK, x, y, static_cast<i16>(bench::random_in(0, 4096)),
                                      ai_state_wait_for_orders, 0, SIDE_OWN);
            if (row <= 0) continue;
            object_table[row].max_speed = 2.0f;
            object_table[row].speed = 1.0f;
            units[s].push_back(row);
        }
    }
    seat_as(0);
    for (i32 s = 1; s < NET_MAX_PLAYERS; ++s)
        for (i32 row : units[s])
            placement_table[row].side = SIDE_OTHER;
    net_clear_send_queue();
}

void tear_down() {
    net_free_deferred_messages();
    net_set_wire(nullptr);
    net_transport_reset();
    net_state = NET_STATE_OFF;
    mission_started_networked = 0;
    simulation_tick = 0;
    host_clock_use_fake(false);
}

Bytes message_of(i32 type, i32 origin_slot, i32 tick, const u8* payload, i32 length) {
    Bytes m(static_cast<size_t>(NET_HEADER_SIZE + length), 0);
    NetMessageHeader h{};
    h.tick = tick;
    h.type = type;
    h.origin = IDS[origin_slot];
    h.destination = IDS[0];
    h.payload_length = length;
    h.total_length = NET_HEADER_SIZE + length;
    net_encode_header(h, m.data());
    std::memcpy(m.data() + NET_HEADER_SIZE, payload, static_cast<size_t>(length));
    return m;
}

// One simulation step of the world as it stands, the reference; the world
// moves on by those steps before the measured work meets it.
bench::Times tick_reference() {
    return bench::reference_times(3, [] { obj_run_tick(); });
}

void report(benchmark::State& state, const bench::Start& start, const bench::Times& tick) {
    bench::report_ratios(state, start, tick, "x_tick");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
    state.counters["tick_us"] = tick.wall_ns / 1000.0;
}

void BM_GroupOrderOf200(benchmark::State& state) {
    make_world();
    NetGroupOrder order;
    order.code = ORDER_MOVE;
    order.x = 4000;
    order.y = 4000;
    order.target_id = -1;
    order.count = static_cast<i32>(units[ORDERING_SLOT].size());
    order.serial = 9;
    for (i32 i = 0; i < order.count; ++i) {
        const i32 row = units[ORDERING_SLOT][static_cast<size_t>(i)];
        order.unit_ids[static_cast<size_t>(i)] = object_table[row].id;
        order.placement_x[static_cast<size_t>(i)] = placement_table[row].x;
        order.placement_y[static_cast<size_t>(i)] = placement_table[row].y;
    }
    static u8 payload[NET_MAX_PAYLOAD];
    const i32 length = net_encode_group_order(order, payload);
    const Bytes m = message_of(NET_MSG_GROUP_ORDER, ORDERING_SLOT, simulation_tick, payload, length);
    const bench::Times tick = tick_reference();
    i64 ordered = 0;
    const bench::Start start;
    for (auto _ : state)
        ordered = net_apply_group_order(m.data());
    report(state, start, tick);
    state.counters["units"] = static_cast<double>(ordered);
    tear_down();
}

void BM_ReplayDeferred2000(benchmark::State& state) {
    make_world();
    // Orders of the three clients stamped ahead of this machine: each replay
    // looks at every one and keeps it for its tick.
    for (i32 i = 0; i < DEFERRED; ++i) {
        const i32 slot = 1 + i % 3;
        NetUnitOrder o;
        o.unit_id = object_table[units[slot][static_cast<size_t>(i) % units[slot].size()]].id;
        o.x = o.y = 3000;
        o.code = ORDER_MOVE;
        u8 payload[NET_UNIT_ORDER_PAYLOAD];
        const i32 length = net_encode_unit_order(o, payload);
        const Bytes m = message_of(NET_MSG_UNIT_ORDER, slot, simulation_tick + 50, payload, length);
        net_defer_message(m.data());
    }
    const bench::Times tick = tick_reference();
    const bench::Start start;
    for (auto _ : state)
        net_run_local_command_queue();
    report(state, start, tick);
    state.counters["waiting"] = static_cast<double>(net_deferred_message_count());
    tear_down();
}

void BM_CorrectionBatchOf50(benchmark::State& state) {
    make_world();
    // The host's records, then this machine as a client three ticks on.
    NetUnitStateBatch batch;
    batch.count = NET_UNIT_STATE_BATCH_MAX;
    for (i32 i = 0; i < batch.count; ++i)
        batch.records[static_cast<size_t>(i)] = net_unit_state_of(units[0][static_cast<size_t>(i)]);
    static u8 payload[NET_MAX_PAYLOAD];
    const i32 length = net_encode_unit_state_batch(batch, payload);
    const Bytes m = message_of(NET_MSG_UNIT_STATE_BATCH, 0, simulation_tick - 3, payload, length);
    seat_as(2);
    const bench::Times tick = tick_reference();
    const bench::Start start;
    for (auto _ : state) {
        // Corrections leave a unit be for a quarter second after the last one.
        host_clock_advance(NET_UNIT_STATE_SETTLE_MS);
        net_apply_unit_state_batch(m.data());
    }
    report(state, start, tick);
    tear_down();
}

} // namespace

BENCHMARK(BM_GroupOrderOf200);
BENCHMARK(BM_ReplayDeferred2000);
BENCHMARK(BM_CorrectionBatchOf50);
