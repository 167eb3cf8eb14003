#pragma once
// Claims of landing pads, runways and carriers by aircraft: one aircraft at a
// time uses a site. A claim counts from 10 steps after it was made, so that
// two machines of a network game that claim in the same step both hear of the
// other's claim before either moves; an entry whose claimer has stopped
// taking off or landing is taken over once it is 100 steps old.
#include "host/types.h"

constexpr i32 PAD_CLAIM_MAX = 512;
constexpr i32 PAD_CLAIM_GRANT_DELAY = 10;
constexpr i32 PAD_CLAIM_STALE_AFTER = 100;

// Three parallel arrays of rows and steps; an entry is free when its site or
// claimer is 0.
struct PadClaimTable {
    i32 site[PAD_CLAIM_MAX];
    i32 claimer[PAD_CLAIM_MAX];
    i32 tick[PAD_CLAIM_MAX];  // the step from which the claim is granted
};
extern PadClaimTable pad_claim_table;

// 1 when the row holds a granted claim on the site, else 0. A row without a
// claim takes a free entry (or a stale one) and waits; with every entry in
// use it is refused and simply asks again later.
i32 ai_claim_pad(i32 row, i32 site);
// Clears every pad claim whose claimer is the row.
void ai_release_claims_of_row(i32 row);
// A claim another machine announced for (site, claimer): taken only when the
// claimer belongs to that machine (its id carries the sender's owner bit),
// both rows are live and a free entry is left. 1 when it was recorded.
i32 ai_take_peer_claim(i32 site, i32 claimer, i32 sender_owner);
