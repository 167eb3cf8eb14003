// A full saved game written to its slot and read back over the world,
// measured against writing the same bytes to a file and reading them back
// raw in the same run. Counters: x_raw and x_raw_cpu, how many raw round
// trips one save and load costs in wall and CPU time; mb, the file's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "ai/behaviour_wait.h"
#include "bench_folder.h"
#include "bench_timing.h"
#include "bench_world.h"
#include "shell/save_file.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 UNITS = 2000;

SaveHeader bench_header() {
    SaveHeader h{};
    h.mission = static_cast<u8>(current_mission_number);
    h.header_length = SAVE_HEADER_SIZE;
    h.name_offset = SAVE_NAME_OFFSET;
    h.version = SAVE_VERSION;
    std::snprintf(h.name, sizeof h.name, "bench");
    return h;
}

void raw_round_trip(const std::vector<u8>& bytes, std::vector<u8>& back) {
    FILE* f = std::fopen("data/gamesave/raw.new", "wb");
    if (!f) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::rename("data/gamesave/raw.new", "data/gamesave/raw.sav");
    f = std::fopen("data/gamesave/raw.sav", "rb");
    if (!f) return;
    back.resize(bytes.size());
    if (std::fread(back.data(), 1, back.size(), f) != back.size()) back.clear();
    std::fclose(f);
    benchmark::ClobberMemory();
}

void BM_SaveWriteAndRead(benchmark::State& state) {
    bench::DataFolder folder;
    std::filesystem::create_directories("data/gamesave");
    bench::flat_dirt_world(8, 7);
    const i32 def = 1;
    bench::plain_def(def, "Tank", DEF_TYPE_LAND, 2.0f);
    resource_def_count = 2;
    const i32 side = bench::world_side(8);
    for (i32 k = 0; k < UNITS; ++k)
        obj_spawn(def, bench::random_in(64, side - 64), bench::random_in(64, side - 64), 0, ai_state_wait_for_orders, 0,
                  1 + (k & 1));
    const std::vector<u8> bytes = save_encode_game(bench_header());
    std::vector<u8> back;
    const bench::Times reference = bench::reference_times(5, [&] { raw_round_trip(bytes, back); });
    if (back != bytes) state.SkipWithError("the raw copy did not read back");
    const bench::Start start;
    for (auto _ : state) {
        if (!save_write_game(0, bench_header())) state.SkipWithError("the save was not written");
        if (!save_read_game(0)) state.SkipWithError("the save was not read");
        benchmark::ClobberMemory();
    }
    bench::report_ratios(state, start, reference, "x_raw");
    state.counters["mb"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_SaveWriteAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
