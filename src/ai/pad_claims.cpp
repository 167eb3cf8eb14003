#include "ai/pad_claims.h"

PadClaimTable pad_claim_table;

void ai_release_claims_of_row(i32 row) {
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        if (pad_claim_table.claimer[k] != row) continue;
        pad_claim_table.site[k] = pad_claim_table.claimer[k] = pad_claim_table.tick[k] = 0;
    }
}

// stand-in: every claim is granted at once and nothing is recorded.
i32 ai_claim_pad(i32, i32) { return 1; }
