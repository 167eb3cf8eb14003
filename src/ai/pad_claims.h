#pragma once
// Claims of landing pads, runways and carriers by aircraft.
#include "host/types.h"

constexpr i32 PAD_CLAIM_MAX = 512;

// Three parallel arrays; an entry is free when its site or claimer is 0.
struct PadClaimTable {
    i32 site[PAD_CLAIM_MAX];
    i32 claimer[PAD_CLAIM_MAX];
    i32 tick[PAD_CLAIM_MAX];
};
extern PadClaimTable pad_claim_table;

// Clears every pad claim whose claimer is the row.
void ai_release_claims_of_row(i32 row);

// 1 when the row holds a granted claim on the site row, else 0.
i32 ai_claim_pad(i32 row, i32 site);
