/*
 * Keeps one table of which aircraft has claimed which landing site, so that two don't use the same
 * one. A claim is stored with a later tick and counts as granted once that tick is reached, so an
 * aircraft asks again through ai_claim_pad until it gets 1. In a network game each machine claims
 * for its own side and sends the pair, and claims of others enter through ai_take_peer_claim.
 */
#include "ai/pad_claims.h"

#include "ai/behaviour_aircraft.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"

PadClaimTable pad_claim_table;

namespace {

bool entry_free(i32 k) { return pad_claim_table.site[k] == 0 || pad_claim_table.claimer[k] == 0; }

void store(i32 k, i32 site, i32 claimer) {
    pad_claim_table.site[k] = site;
    pad_claim_table.claimer[k] = claimer;
    // Holds the tick of the grant, not of the request: with a delay of 30, a claim made at tick
    // 100 is granted from 130.
    pad_claim_table.tick[k] = simulation_tick + PAD_CLAIM_GRANT_DELAY;
}

i32 first_free_entry() {
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k)
        if (entry_free(k)) return k;
    return -1;
}

// A claimer that is still taking off or landing keeps its claim however old.
bool still_using_site(i32 q) {
    if (!obj_live_row(q)) return false;
    const ObjectProcess p = object_table[q].process;
    return p == ai_state_plane_take_off || p == ai_state_heli_take_off || p == ai_state_land_at_base;
}

}  // namespace

i32 ai_claim_pad(i32 row, i32 site) {
    if (!obj_row_in_table(row) || !obj_row_in_table(site)) return 0;
    const i32 now = simulation_tick;
    if (net_state != NET_STATE_OFF && placement_table[row].side != SIDE_OWN) {
        // Another machine's aircraft: that machine claims; here it only asks.
        for (i32 k = 0; k < PAD_CLAIM_MAX; ++k)
            if (pad_claim_table.site[k] == site && pad_claim_table.claimer[k] == row &&
                pad_claim_table.tick[k] <= now)
                return 1;
        return 0;
    }
    i32 k = 0;
    while (k < PAD_CLAIM_MAX && pad_claim_table.site[k] != site) ++k;
    if (k == PAD_CLAIM_MAX) {
        // A full table refuses rather than overwrite somebody's live claim.
        const i32 free_entry = first_free_entry();
        if (free_entry < 0) return 0;
        store(free_entry, site, row);
        net_send_attack_pair(row, site);
        return 0;
    }
    const i32 q = pad_claim_table.claimer[k];
    if (q == row) return now >= pad_claim_table.tick[k] ? 1 : 0;
    // The age counts from the grant tick, and an old claim is taken over only when its holder is
    // not taking off or landing. An entry with claimer 0 is free and goes straight to the new one.
    if (q > 0 && (now < pad_claim_table.tick[k] + PAD_CLAIM_STALE_AFTER || still_using_site(q))) return 0;
    store(k, site, row);
    net_send_attack_pair(row, site);
    return 0;
}

void ai_release_claims_of_row(i32 row) {
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        if (pad_claim_table.claimer[k] != row) continue;
        pad_claim_table.site[k] = pad_claim_table.claimer[k] = pad_claim_table.tick[k] = 0;
    }
}

i32 ai_take_peer_claim(i32 site, i32 claimer, i32 sender_owner) {
    if (!obj_live_row(site) || !obj_live_row(claimer)) return 0;
    // A site that is ending or has no health left, say 100 with 100 damage, can't be claimed.
    if (object_table[site].process == obj_state_end || object_table[site].unit_health - object_table[site].unit_damage < 1)
        return 0;
    // A machine may claim only for objects whose ids are its own.
    if (!obj_id_belongs_to(object_table[claimer].id, sender_owner)) return 0;
    for (i32 k = 0; k < PAD_CLAIM_MAX; ++k) {
        if (entry_free(k)) {
            store(k, site, claimer);
            return 1;
        }
        if (pad_claim_table.site[k] == site && pad_claim_table.claimer[k] == claimer) return 0;
    }
    return 0;
}
