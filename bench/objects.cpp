// The object table's two hot paths. Spawning and freeing 3000 objects is
// measured against clearing both tables with memset in the same run (counters
// "x_memset" and "x_memset_cpu": how many clears one round costs, in wall and
// CPU time; "round_ms" and "round_cpu_ms": one round); the lookup by id, a linear scan
// by design that runs every step, against the same scan over a packed array of
// the same ids (counter "x_packed_scan": the price of scanning whole records).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ai/behaviour_wait.h"
#include "bench_timing.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"

namespace {
using bench::Clock;
using bench::reference_ns;

constexpr i32 SPAWNS = 3000;

i32 make_world() {
    obj_reset_tables();
    obj_reset_spawn_state();
    lodgements_placed = 1;
    std::memset(&resource_def_table[0], 0, 2 * sizeof(ResourceDef));
    ResourceDef& d = resource_def_table[1];
    std::strcpy(d.name, "Tank");
    d.graphic = GFX_IMAGE;
    d.type = DEF_TYPE_LAND;
    d.speed = 2.0f;
    d.building_list = -1;
    d.player = -1;
    resource_def_count = 2;
    return 1;
}

bench::Times clear_tables_times() {
    return bench::reference_times(100, [] {
        std::memset(static_cast<void*>(object_table), 0, sizeof object_table);
        std::memset(placement_table, 0, sizeof placement_table);
        benchmark::ClobberMemory();
    });
}

void BM_ClearTables(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(static_cast<void*>(object_table), 0, sizeof object_table);
        std::memset(placement_table, 0, sizeof placement_table);
        benchmark::ClobberMemory();
    }
}

void BM_SpawnAndFree3000(benchmark::State& state) {
    const i32 def = make_world();
    const bench::Times reference = clear_tables_times();
    std::vector<i32> rows(SPAWNS);
    const bench::Start start;
    for (auto _ : state) {
        obj_reset_tables();
        for (i32 k = 0; k < SPAWNS; ++k)
            rows[static_cast<size_t>(k)] = obj_spawn(def, k, k, 0, ai_state_wait_for_orders, 0, 1);
        if (rows.back() == 0) state.SkipWithError("the table filled up");
        for (i32 row : rows) obj_state_end(row);
        benchmark::ClobberMemory();
    }
    const bench::Times round = bench::per_iteration(state, start);
    state.counters["round_ms"] = round.wall_ns / 1e6;
    state.counters["round_cpu_ms"] = round.cpu_ns / 1e6;
    bench::report_ratios(state, start, reference, "x_memset");
}

// A full table with an id in every row; the id looked for sits in the last row.
i32 fill_with_ids(std::vector<i32>& packed) {
    make_world();
    packed.resize(OBJ_TABLE_ROWS);
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        object_table[r].def = 1;
        placement_table[r].graphic = GFX_IMAGE;
        object_table[r].id = static_cast<i32>(OBJ_ID_BASE) + 1 + r;
        packed[static_cast<size_t>(r)] = object_table[r].id;
    }
    object_count = OBJ_TABLE_ROWS;
    return packed.back();
}

i32 packed_find(const std::vector<i32>& packed, i32 id) {
    for (size_t r = 0; r < packed.size(); ++r)
        if (packed[r] == id) return static_cast<i32>(r);
    return 0;
}

double packed_scan_ns(const std::vector<i32>& packed, i32 id) {
    return reference_ns(5000, [&] {
        benchmark::DoNotOptimize(id);
        i32 row = packed_find(packed, id);
        benchmark::DoNotOptimize(row);
    });
}

void BM_PackedIdScan(benchmark::State& state) {
    std::vector<i32> packed;
    i32 id = fill_with_ids(packed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        i32 row = packed_find(packed, id);
        benchmark::DoNotOptimize(row);
    }
}

void BM_FindByIdFullTable(benchmark::State& state) {
    std::vector<i32> packed;
    i32 id = fill_with_ids(packed);
    const double reference = packed_scan_ns(packed, id);
    const auto t0 = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        i32 row = obj_find_by_id(id);
        if (row != OBJ_TABLE_ROWS - 1) state.SkipWithError("the lookup missed");
        benchmark::DoNotOptimize(row);
    }
    bench::report_ratio(state, t0, reference, "x_packed_scan");
}
}  // namespace

BENCHMARK(BM_ClearTables);
BENCHMARK(BM_SpawnAndFree3000);
BENCHMARK(BM_PackedIdScan);
BENCHMARK(BM_FindByIdFullTable);
