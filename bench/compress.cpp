// Compression of a network bundle, measured against copying the same bytes
// with memcpy in the same run. Counters: x_memcpy and x_memcpy_cpu, how many
// memcpys of the bundle one call costs in wall and CPU time; us and us_cpu,
// microseconds a call; for packing, goal_share and goal_share_cpu, a call's
// time as a share of the 0.1 ms a bundle may take.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_timing.h"
#include "platform/compress.h"

namespace {
// A bundle of queued game messages: 48-byte records of 32-bit fields, most of
// them small or repeated from the record before, as the game sends them.
std::vector<u8> make_bundle(std::size_t size) {
    std::mt19937 rng(1999);
    std::vector<u8> b;
    u32 serial = 1;
    while (b.size() < size) {
        auto r = [&](u32 below) { return static_cast<u32>(rng() % below); };
        const u32 fields[12] = {r(6) + 1,            // message kind
                                0x800001u + r(40),   // object id
                                serial++,
                                r(12800),
                                r(12800),
                                r(4) ? 0u : 0x800001u + r(40),
                                r(39) + 1,
                                0,
                                0,
                                r(4096),
                                1,
                                0};
        for (u32 f : fields)
            for (int k = 0; k < 4; ++k) b.push_back(static_cast<u8>(f >> (8 * k)));
    }
    b.resize(size);
    return b;
}

const std::vector<u8>& bundle() {
    static const std::vector<u8> b = make_bundle(4096);
    return b;
}

// What packing one bundle may cost.
constexpr double GOAL_NS = 100000.0;

bench::Times memcpy_times(const std::vector<u8>& src) {
    std::vector<u8> dst(src.size());
    return bench::reference_times(20000, [&] {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    });
}

void report(benchmark::State& state, const bench::Start& start, const bench::Times& reference) {
    bench::report_ratios(state, start, reference, "x_memcpy");
    const bench::Times per = bench::per_iteration(state, start);
    state.counters["us"] = per.wall_ns / 1000.0;
    state.counters["us_cpu"] = per.cpu_ns / 1000.0;
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(bundle().size()));
}

void BM_Memcpy(benchmark::State& state) {
    const auto& src = bundle();
    std::vector<u8> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(src.size()));
}

void BM_Compress(benchmark::State& state) {
    const auto& src = bundle();
    const i32 n = static_cast<i32>(src.size());
    std::vector<u8> packed(static_cast<std::size_t>(plat_compress_bound(n)));
    const bench::Times reference = memcpy_times(src);
    i32 size = 0;
    const bench::Start start;
    for (auto _ : state) {
        size = plat_compress(src.data(), packed.data(), n);
        benchmark::DoNotOptimize(size);
    }
    report(state, start, reference);
    state.counters["goal_share"] = state.counters["us"] * 1000.0 / GOAL_NS;
    state.counters["goal_share_cpu"] = state.counters["us_cpu"] * 1000.0 / GOAL_NS;
    state.counters["packed_ratio"] = static_cast<double>(size) / n;
}

void BM_Decompress(benchmark::State& state) {
    const auto& src = bundle();
    const i32 n = static_cast<i32>(src.size());
    std::vector<u8> packed(static_cast<std::size_t>(plat_compress_bound(n)));
    const i32 size = plat_compress(src.data(), packed.data(), n);
    std::vector<u8> out(src.size());
    const bench::Times reference = memcpy_times(src);
    const bench::Start start;
    for (auto _ : state) {
        const i32 got = plat_decompress(packed.data(), size, out.data(), n);
        if (got != n) state.SkipWithError("bundle did not expand to its size");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, start, reference);
}
}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Compress);
BENCHMARK(BM_Decompress);
