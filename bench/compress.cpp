// Compression of a network bundle, measured against copying the same bytes
// with memcpy in the same run. The counter "x_memcpy" is how many memcpys of
// the bundle one call costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "platform/compress.h"

namespace {
using Clock = std::chrono::steady_clock;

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

double memcpy_ns(const std::vector<u8>& src) {
    std::vector<u8> dst(src.size());
    constexpr int REPS = 20000;
    const auto t0 = Clock::now();
    for (int i = 0; i < REPS; ++i) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / REPS;
}

void report(benchmark::State& state, Clock::time_point t0, double reference_ns) {
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                      static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = ns / reference_ns;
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
    const double reference = memcpy_ns(src);
    i32 size = 0;
    const auto t0 = Clock::now();
    for (auto _ : state) {
        size = plat_compress(src.data(), packed.data(), n);
        benchmark::DoNotOptimize(size);
    }
    report(state, t0, reference);
    state.counters["packed_ratio"] = static_cast<double>(size) / n;
}

void BM_Decompress(benchmark::State& state) {
    const auto& src = bundle();
    const i32 n = static_cast<i32>(src.size());
    std::vector<u8> packed(static_cast<std::size_t>(plat_compress_bound(n)));
    const i32 size = plat_compress(src.data(), packed.data(), n);
    std::vector<u8> out(src.size());
    const double reference = memcpy_ns(src);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        const i32 got = plat_decompress(packed.data(), size, out.data(), n);
        if (got != n) state.SkipWithError("bundle did not expand to its size");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, t0, reference);
}
}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Compress);
BENCHMARK(BM_Decompress);
