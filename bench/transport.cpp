// The network transport's per-frame work, each measured against a reference
// taken in the same run on the same bytes.
//
// Host flush: the host routes a frame's game messages to three players and
// flushes, bundling each player's copies and packing them with the game's
// compressor. Reference: zlib at level 1 on the same three bundle payloads.
// Counters x_zlib1 and x_zlib1_cpu (wall and CPU time over zlib's), us and
// us_cpu per flush, packed_ratio and zlib1_ratio (bytes out over bytes in).
// Queues: realistic (game-like fields, many repeated) and random payloads.
//
// Receive: a client takes compressed bundles of 20 reliable game messages
// from the host, expands them and dispatches every entry (duplicate test,
// acknowledgement, hand-over). Reference: memcpy of the same datagrams.
// Counters x_memcpy and x_memcpy_cpu.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "host/clock.h"
#include "host/keys.h"
#include "host/session.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "platform/compress.h"
#include "sim/sim_step.h"

namespace {

using Bytes = std::vector<u8>;
constexpr i32 IDS[4] = {0x1001, 0x2002, 0x3003, 0x4004};
constexpr i32 MESSAGES_PER_FRAME = 24;

// What the wire saw: payloads of the bundles sent, when asked to keep them.
bool keep_sent = false;
std::vector<Bytes> sent;
i64 bytes_out = 0;
std::deque<Bytes> arriving;
size_t next_arrival = 0;
std::vector<Bytes> datagrams;

i32 wire_send(i32, i32, const u8* m, i32 length) {
    bytes_out += length;
    if (keep_sent) sent.emplace_back(m, m + length);
    return HOST_SESSION_OK;
}
i32 wire_count() { return 1; }
i32 wire_receive(i32* sender, u8* buffer, i32) {
    const Bytes& d = datagrams[next_arrival];
    next_arrival = (next_arrival + 1) % datagrams.size();
    *sender = IDS[0];
    std::memcpy(buffer, d.data(), d.size());
    return static_cast<i32>(d.size());
}
const NetWire bench_wire = {wire_send, wire_count, wire_receive};

void seat(i32 own) {
    net_transport_reset();
    net_set_wire(&bench_wire);
    host_clock_use_fake(true, 100000);
    for (i32 s = 0; s < 4; ++s) {
        net_player_table[s] = NetPlayerRecord{};
        net_player_id_table[s] = IDS[s];
    }
    net_host_player_id = IDS[0];
    net_local_player_id = own;
    net_state = own == IDS[0] ? NET_STATE_HOST : NET_STATE_CLIENT;
    simulation_tick = 100;
    net_packet_budget = 5120;
}

// A frame's messages: orders, object states and removals with game-like
// words (ids near each other, positions on the map, many zeros), or random
// payloads of the same lengths.
std::vector<Bytes> frame_messages(bool random_payload, u32 seed) {
    std::mt19937 rng(seed);
    std::vector<Bytes> out;
    const i32 lengths[3] = {128, 124, 56};
    const i32 types[3] = {NET_MSG_UNIT_ORDER, NET_MSG_OBJECT_STATE, NET_MSG_OBJECT_REMOVED};
    for (i32 i = 0; i < MESSAGES_PER_FRAME; ++i) {
        const i32 k = i % 3;
        Bytes m(static_cast<size_t>(lengths[k]), 0);
        NetMessageHeader h = {};
        h.tick = 100;
        h.type = types[k];
        h.origin = IDS[0];
        h.payload_length = lengths[k] - NET_HEADER_SIZE;
        net_encode_header(h, m.data());
        for (i32 at = NET_HEADER_SIZE; at + 4 <= lengths[k]; at += 4) {
            u32 v;
            if (random_payload) v = static_cast<u32>(rng());
            else if (at == NET_HEADER_SIZE) v = 0x01000000u + static_cast<u32>(rng() % 64);
            else if (at < NET_HEADER_SIZE + 16) v = static_cast<u32>(rng() % 12800);
            else v = rng() % 4 ? 0u : static_cast<u32>(rng() % 40);
            net_put_i32(m.data() + at, static_cast<i32>(v));
        }
        out.push_back(std::move(m));
    }
    return out;
}

void route_frame(const std::vector<Bytes>& frame) {
    for (const Bytes& m : frame) {
        std::memcpy(net_message_block, m.data(), m.size());
        net_send_message(net_message_block, static_cast<i32>(m.size()));
    }
}

void BM_HostFlush(benchmark::State& state) {
    const bool random_payload = state.range(0) != 0;
    seat(IDS[0]);
    const std::vector<Bytes> frame = frame_messages(random_payload, 1999);

    // The bundle payloads as they go before packing (Backspace sends them as
    // they are), for the reference.
    host_key_set(VK_BACK, true);
    keep_sent = true;
    sent.clear();
    route_frame(frame);
    net_flush_send_queue();
    keep_sent = false;
    host_key_set(VK_BACK, false);
    std::vector<Bytes> payloads;
    i64 payload_bytes = 0;
    for (const Bytes& b : sent) {
        payloads.emplace_back(b.begin() + NET_HEADER_SIZE, b.end());
        payload_bytes += static_cast<i64>(payloads.back().size());
    }
    // One stream, reset per bundle: compress2 would set up (and the system
    // zero) its quarter-megabyte of tables for every call, which is not the
    // packing we compare with.
    Bytes zout(compressBound(NET_MAX_PAYLOAD));
    z_stream z{};
    deflateInit(&z, 1);
    i64 zlib_bytes = 0;
    const bench::Times reference = bench::reference_times(200, [&] {
        zlib_bytes = 0;
        for (Bytes& p : payloads) {
            deflateReset(&z);
            z.next_in = p.data();
            z.avail_in = static_cast<uInt>(p.size());
            z.next_out = zout.data();
            z.avail_out = static_cast<uInt>(zout.size());
            deflate(&z, Z_FINISH);
            zlib_bytes += static_cast<i64>(z.total_out);
        }
        benchmark::DoNotOptimize(zout.data());
    });
    deflateEnd(&z);

    bytes_out = 0;
    i64 frames = 0;
    const bench::Start start;
    for (auto _ : state) {
        route_frame(frame);
        net_flush_send_queue();
        ++frames;
    }
    bench::report_ratios(state, start, reference, "x_zlib1");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
    state.counters["packed_ratio"] =
        static_cast<double>(bytes_out / frames - NET_HEADER_SIZE * static_cast<i64>(payloads.size())) /
        static_cast<double>(payload_bytes);
    state.counters["bundles"] = static_cast<double>(payloads.size());
    state.counters["zlib1_us"] = reference.wall_ns / 1000.0;
    state.counters["zlib1_ratio"] = static_cast<double>(zlib_bytes) / static_cast<double>(payload_bytes);
    state.SetLabel(random_payload ? "random queue" : "realistic queue");
    net_set_wire(nullptr);
    net_state = NET_STATE_OFF;
}

void BM_ReceiveAndDispatch(benchmark::State& state) {
    // 64 bundles of 20 reliable messages with ids of their own, so the
    // duplicate filter (1024 ids) never sees one again within the cycle.
    seat(IDS[0]);
    host_key_set(VK_BACK, false);
    keep_sent = true;
    sent.clear();
    for (i32 b = 0; b < 64; ++b) {
        std::vector<Bytes> frame = frame_messages(false, 7 + static_cast<u32>(b));
        frame.resize(20);
        for (size_t i = 0; i < frame.size(); ++i) {
            std::memcpy(net_message_block, frame[i].data(), frame[i].size());
            net_put_i32(net_message_block + NET_AT_SEQUENCE, 0x01000000 + b * 20 + static_cast<i32>(i) + 1);
            net_put_i32(net_message_block + NET_AT_ONLY_TO, IDS[1]);
            net_send_message(net_message_block, static_cast<i32>(frame[i].size()));
        }
        net_flush_send_queue();
    }
    keep_sent = false;
    datagrams = sent;
    i64 total = 0;
    for (const Bytes& d : datagrams) total += static_cast<i64>(d.size());

    seat(IDS[1]);
    next_arrival = 0;
    Bytes copy(NET_RECEIVE_BLOCK_SIZE);
    const bench::Times reference = bench::reference_times(2000, [&] {
        const Bytes& d = datagrams[next_arrival];
        next_arrival = (next_arrival + 1) % datagrams.size();
        std::memcpy(copy.data(), d.data(), d.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
    next_arrival = 0;
    const bench::Start start;
    for (auto _ : state) {
        // One datagram a pass (the wire says one waits).
        net_receive_messages();
    }
    bench::report_ratios(state, start, reference, "x_memcpy");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
    state.counters["bundle_bytes"] = static_cast<double>(total) / static_cast<double>(datagrams.size());
    net_set_wire(nullptr);
    net_state = NET_STATE_OFF;
}

}  // namespace

BENCHMARK(BM_HostFlush)->Arg(0)->Arg(1);
BENCHMARK(BM_ReceiveAndDispatch);
