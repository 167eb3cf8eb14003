#include "ai/order_deps.h"

#include "ai/pad_claims.h"

// Weak stand-ins: the owners' definitions take over at link time as they
// land. Nothing is in weapon reach, altitudes and counts stay, and no unit is
// coupled; pad claims are released for real, as that is all it takes.

[[gnu::weak]] i32 ai_weapon_range_if_in_range(i32, i32) { return 0; }

[[gnu::weak]] void ai_release_claims_of_row(i32 row) {
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        if (pad_claim_table.claimer[k] != row) continue;
        pad_claim_table.site[k] = pad_claim_table.claimer[k] = pad_claim_table.tick[k] = 0;
    }
}

[[gnu::weak]] void ai_smooth_altitude(i32) {}
[[gnu::weak]] void ai_count_unit_class_ordered(i32) {}
[[gnu::weak]] i32 ai_is_coupled_kind47(i32) { return 0; }
