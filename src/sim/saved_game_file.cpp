#include "sim/saved_game_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "host/bytes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "ui/package_table.h"

static_assert(SAVE_ARRIVAL_BLOCK_SIZE == ARRIVAL_QUEUE_MAX * ARRIVAL_RECORD_SIZE);

i32 pending_load_slot = 0;

namespace {

constexpr i32 ARRIVAL_WORDS = ARRIVAL_RECORD_SIZE / 4;
static_assert(sizeof(PendingArrival) == ARRIVAL_WORDS * sizeof(i32));

// Why a saved entry cannot be served; null when it can.
const char* arrival_fault(const PendingArrival& a) {
    if (a.def_word & ARRIVAL_PACKAGE_BIT) {
        const i32 p = a.def_word & ~ARRIVAL_PACKAGE_BIT;
        if (p < PACKAGE_RESERVED || p >= package_count || p >= PACKAGE_MAX) return "unknown package";
    } else if (a.def_word <= 0 || a.def_word >= resource_def_count || a.def_word >= RESOURCE_DEF_MAX) {
        return "unknown definition";
    }
    if (a.mode < ARRIVAL_FLY_IN || a.mode >= ARRIVAL_MODE_COUNT) return "start mode outside 0..4";
    if (a.start_row != -1 && !obj_row_in_table(a.start_row)) return "start row outside the object table";
    if (a.button < 0 || a.button > DEPLOY_BUTTON_MAX) return "deploy button outside the panel";
    return nullptr;
}

// The counting words of a served entry, held to what the queue itself can
// produce, so that adding and counting them down cannot overflow: a delay is
// 40..360, a producer's entries wait at most for a full queue of the longest
// delays (a waiting entry has at least one unit left), and nobody pays more
// than a side can ever hold.
void bound_arrival(PendingArrival& a) {
    a.cost = std::clamp(a.cost, 0, SUPPLY_CAPACITY_MAX);
    a.delay = std::clamp(a.delay, ARRIVAL_DELAY_MIN, ARRIVAL_DELAY_MAX);
    a.wait = std::clamp(a.wait, 0, ARRIVAL_COUNTDOWN_MAX - ARRIVAL_DELAY_MAX);
    a.total = std::clamp(a.total, 0, ARRIVAL_COUNTDOWN_MAX);
    a.countdown = std::clamp(a.countdown, 1, ARRIVAL_COUNTDOWN_MAX);
}

}  // namespace

void save_encode_arrival_queue(u8* out) {
    for (i32 e = 0; e < ARRIVAL_QUEUE_MAX; ++e) {
        // The record is eighteen words in file order, without padding.
        i32 w[ARRIVAL_WORDS];
        std::memcpy(w, &arrival_queue[e], sizeof w);
        for (i32 k = 0; k < ARRIVAL_WORDS; ++k) host_put_i32(out + e * ARRIVAL_RECORD_SIZE + k * 4, w[k]);
    }
}

i32 save_decode_arrival_queue(const u8* in, i32 size) {
    ai_reset_arrival_queue();
    if (size != SAVE_ARRIVAL_BLOCK_SIZE) return -1;
    i32 freed = 0;
    for (i32 e = 0; e < ARRIVAL_QUEUE_MAX; ++e) {
        PendingArrival& a = arrival_queue[e];
        i32 w[ARRIVAL_WORDS];
        for (i32 k = 0; k < ARRIVAL_WORDS; ++k) w[k] = host_get_i32(in + e * ARRIVAL_RECORD_SIZE + k * 4);
        std::memcpy(&a, w, sizeof w);
        if (a.def_word == 0) {
            a = PendingArrival{};
            continue;
        }
        if (const char* fault = arrival_fault(a)) {
            std::fprintf(stderr, "saved game: arrival entry %d dropped (%s)\n", e, fault);
            a = PendingArrival{};
            ++freed;
            continue;
        }
        bound_arrival(a);
    }
    return freed;
}
