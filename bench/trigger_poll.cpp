// The mission triggers' share of a frame with full tables: 29 records (9
// phase, 10 lose, 10 win) over 3000 object rows.
// - BM_TriggerPollRound: eight polls, the eighth of which tests every record,
//   each of them one that counts units in a rectangle. Reference: a plain
//   pass per record over the same rows, counting the same side in the same
//   rectangle (counter "x_plain_pass", "x_plain_pass_cpu").
// - BM_MovedEvents: the movement event for 1500 units against 29 LOCATION
//   records. Reference: a plain pass over the same 1500 rows comparing each
//   record's object and square (counter "x_plain_pass", "x_plain_pass_cpu").
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bench_timing.h"
#include "bench_world.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "sim/kind_codes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

namespace {

constexpr i32 MAP_CELLS = 16;
constexpr i32 ROWS = 3000;
constexpr i32 MOVERS = 1500;
constexpr i32 PHASE_RECORDS = 9;

i32 far_side() { return bench::world_side(MAP_CELLS); }

// ROWS rows of one tank definition, half of each side, spread over the map.
void fill_world() {
    bench::flat_dirt_world(MAP_CELLS, 7);
    resource_def_count = 2;
    bench::plain_def(1, "Tank", DEF_TYPE_LAND, 2.0f);
    object_count = 1;
    for (i32 i = 0; i < ROWS; ++i) {
        const i32 row = object_count++;
        object_table[row].def = 1;
        object_table[row].id = static_cast<i32>(OBJ_ID_BASE) + row;
        placement_table[row].graphic = GFX_IMAGE;
        placement_table[row].side = static_cast<u8>(i % 2 == 0 ? SIDE_OWN : SIDE_OTHER);
        placement_table[row].x = static_cast<f32>(bench::random_in(0, far_side()));
        placement_table[row].y = static_cast<f32>(bench::random_in(0, far_side()));
    }
}

// Fresh tables with all 29 records filled: record k by fill(record, k).
template <class Fill>
void fill_tables(Fill fill) {
    trig_reset_mission_tables();
    trigger_check_on = 1;
    trigger_flags_pending = 0;
    for (i32 i = 0; i < PHASE_RECORDS; ++i) fill(phase_trigger_table[i], i);
    for (i32 i = 0; i < TRIGGER_TABLE_SIZE; ++i) {
        fill(lose_trigger_table[i], PHASE_RECORDS + i);
        fill(win_trigger_table[i], PHASE_RECORDS + TRIGGER_TABLE_SIZE + i);
    }
    phase_trigger_count = PHASE_RECORDS;
    lose_trigger_count = win_trigger_count = TRIGGER_TABLE_SIZE;
}

struct Rect {
    i32 x0, y0, x1, y1;
};
Rect record_rect(i32 k) {
    const i32 quarter = far_side() / 4;
    const i32 x0 = (k % 3) * quarter, y0 = (k % 4) * quarter / 2;
    return {x0, y0, x0 + 2 * quarter, y0 + 2 * quarter};
}

// Each record counts units in its own rectangle, by the codes that do.
void fill_counting_triggers() {
    const i32 codes[] = {TRIGGER_DESTROYED_IN_LOCATION, TRIGGER_ENEMYFORCES, TRIGGER_FRIENDLYFORCES,
                         TRIGGER_ALSFORCES};
    const auto fill = [&](TriggerRecord& r, i32 k) {
        const Rect b = record_rect(k);
        r = TriggerRecord{};
        r.word[TRIGGER_WORD_CODE] = codes[k % 4];
        switch (r.word[TRIGGER_WORD_CODE]) {
        case TRIGGER_DESTROYED_IN_LOCATION:
            r.word[1] = b.x0, r.word[2] = b.y0, r.word[3] = b.x1, r.word[4] = b.y1;
            break;
        case TRIGGER_ALSFORCES:
            r.word[2] = SIDE_OWN, r.word[3] = 1;
            r.word[4] = b.x0, r.word[5] = b.y0, r.word[6] = b.x1, r.word[7] = b.y1;
            break;
        default:
            r.word[1] = ROWS;  // more than there are: never met
            r.word[2] = b.x0, r.word[3] = b.y0, r.word[4] = b.x1, r.word[5] = b.y1;
        }
    };
    fill_tables(fill);
    win_group_size[0] = lose_group_size[0] = TRIGGER_TABLE_SIZE;
}

// The least a count can cost: side and rectangle of every row.
i32 plain_count(u8 side, const Rect& b) {
    i32 n = 0;
    for (i32 row = 1; row < object_count; ++row) {
        const PlacementRecord& p = placement_table[row];
        const i32 x = static_cast<i32>(p.x), y = static_cast<i32>(p.y);
        n += p.side == side && p.kind == PLACE_KIND_OBJECT && x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1;
    }
    return n;
}

i32 plain_poll() {
    i32 n = 0;
    for (i32 k = 0; k < PHASE_RECORDS + 2 * TRIGGER_TABLE_SIZE; ++k)
        n += plain_count(k % 2 == 0 ? SIDE_OWN : SIDE_OTHER, record_rect(k));
    return n;
}

void BM_TriggerPollRound(benchmark::State& state) {
    fill_world();
    fill_counting_triggers();
    const bench::Times reference = bench::reference_times(20, [] { benchmark::DoNotOptimize(plain_poll()); });
    const bench::Start start;
    for (auto _ : state)
        for (i32 i = 0; i < 8; ++i) benchmark::DoNotOptimize(trig_handle_event(0, TRIGGER_EVENT_POLL));
    bench::report_ratios(state, start, reference, "x_plain_pass");
    bench::report_step_share(state, start);
    trig_reset_mission_tables();
    trigger_check_on = 0;
}
BENCHMARK(BM_TriggerPollRound)->Unit(benchmark::kMicrosecond);

// 29 LOCATION records, each waiting for one of the moving units to reach a
// square it never reaches.
void fill_location_triggers() {
    const auto fill = [](TriggerRecord& r, i32 k) {
        r = TriggerRecord{};
        r.word[TRIGGER_WORD_CODE] = TRIGGER_LOCATION;
        r.word[1] = static_cast<i32>(OBJ_ID_BASE) + 1 + k * 50;
        r.word[2] = r.word[3] = -1000;
        r.word[4] = 10;
    };
    fill_tables(fill);
}

// Each moved unit against each record: its id, then its square.
i32 plain_moves() {
    i32 met = 0;
    const auto test = [&](const TriggerRecord& r, i32 row) {
        if (object_table[row].id != r.word[1]) return;
        const PlacementRecord& p = placement_table[row];
        met += std::abs(static_cast<i32>(r.word[2] - p.x)) <= r.word[4] &&
               std::abs(static_cast<i32>(r.word[3] - p.y)) <= r.word[4];
    };
    for (i32 row = 1; row <= MOVERS; ++row) {
        for (i32 i = 0; i < PHASE_RECORDS; ++i) test(phase_trigger_table[i], row);
        for (i32 i = 0; i < TRIGGER_TABLE_SIZE; ++i) {
            test(lose_trigger_table[i], row);
            test(win_trigger_table[i], row);
        }
    }
    return met;
}

void BM_MovedEvents(benchmark::State& state) {
    fill_world();
    fill_location_triggers();
    const bench::Times reference = bench::reference_times(20, [] { benchmark::DoNotOptimize(plain_moves()); });
    const bench::Start start;
    for (auto _ : state)
        for (i32 row = 1; row <= MOVERS; ++row) benchmark::DoNotOptimize(trig_handle_event(row, TRIGGER_EVENT_MOVED));
    bench::report_ratios(state, start, reference, "x_plain_pass");
    bench::report_step_share(state, start);
    trig_reset_mission_tables();
    trigger_check_on = 0;
}
BENCHMARK(BM_MovedEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
