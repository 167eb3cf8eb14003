/*
 * Holds waiting orders for all units in one array that is replaced by a block of exact size at
 * each append or removal. Entries name actor and target by object id rather than row, so the
 * target is looked up again when the order's turn comes. obj_run_queued_order filters out unfit
 * rows, then run_queued_order takes the row's oldest entry and leaves it waiting, drops it, or
 * passes it to ai_give_order_if_own and removes it. Since each change replaces the block, pointers
 * and indices into it must not be kept across a call that can alter the queue.
 */
#include "sim/queued_orders.h"

#include <cstring>

#include "ai/manoeuvres.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/supply.h"
#include "map/packages.h"
#include "net/net_state.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

QueuedOrder* queued_order_list = nullptr;
i32 queued_order_count = 0;

namespace {

constexpr i32 PROFILE_RESOURCE_COMMANDS = 11;

// Replaces the queue by a block of `count` entries: the kept ones of the
// old block, in order, leaving out entry `skip` (-1 keeps all).
void rebuild_queue(i32 count, i32 skip) {
    // Stays null for a count of 0, so an emptied queue has no block.
    QueuedOrder* fresh = nullptr;
    if (count > 0) {
        fresh = static_cast<QueuedOrder*>(plat_alloc(count * QUEUED_ORDER_SIZE));
        i32 n = 0;
        for (i32 i = 0; i < queued_order_count && n < count; ++i)
            if (i != skip) fresh[n++] = queued_order_list[i];
    }
    // The old block is freed only after the copy has read it, and the count changes last because
    // the loop above is bounded by the old one.
    plat_free_ptr(queued_order_list);
    queued_order_list = fresh;
    queued_order_count = count;
}

// The row of the object with this id that still exists; 0 when none.
i32 live_row_of_id(i32 id) {
    if (id == 0) return 0;
    const i32 r = obj_find_by_id(id);
    return r > 0 && !obj_row_is_free(r) ? r : 0;
}

bool busy_flying(i32 row) {
    return ai_is_manoeuvring(row) || ai_is_taking_off_or_manoeuvring(row) || ai_is_aircraft_in_transition(row) ||
           object_table[row].process == ai_state_roll_and_fire;
}

// The supply cost of the product in a build slot of the builder; -1 when the
// list or the slot names nothing (both can come from a saved game).
i32 build_cost(i32 row, i32 slot) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->building_list < 0 || d->building_list >= build_list_count || d->building_list >= BUILD_LIST_MAX)
        return -1;
    const BuildList& bl = build_list_table[d->building_list];
    if (slot < 0 || slot >= bl.row_count) return -1;
    // With first_row 40, slot 3 is build row 43.
    const i32 index = bl.first_row + slot;
    return ai_build_row_valid(index) ? build_row_table[index].value : -1;
}

}  // namespace

void obj_queue_order(i32 row, i32 code, i32 x, i32 y, i32 target_row) {
    if (!obj_row_in_table(row)) return;
    const ObjectRecord& o = object_table[row];
    QueuedOrder q{};
    q.actor_id = o.id;
    q.order_code = code;
    q.x = x;
    q.y = y;
    // Row 0 or a row outside the table stores id 0, which is later read as an order without a
    // target.
    q.target_id = target_row > 0 && target_row < OBJ_TABLE_ROWS ? object_table[target_row].id : 0;
    q.build_slot = o.build_slot;
    q.order_serial = o.order_serial;
    const i32 old = queued_order_count;
    rebuild_queue(old + 1, -1);
    // rebuild_queue copied only the old entries, so the new last one is filled here: with old at
    // 3, index 3 of a block of 4.
    queued_order_list[old] = q;
}

void obj_remove_queued_order(i32 i) {
    if (i < 0 || i >= queued_order_count) return;
    rebuild_queue(queued_order_count - 1, i);
}

i32 obj_has_queued_order(i32 row) {
    if (!obj_row_in_table(row) || object_table[row].id == 0) return 0;
    for (i32 i = 0; i < queued_order_count; ++i)
        if (queued_order_list[i].actor_id == object_table[row].id) return 1;
    return 0;
}

void obj_clear_order_queue() {
    plat_free_ptr(queued_order_list);
    queued_order_count = 0;
}

void obj_drop_queued_orders_of(i32 row) {
    if (!obj_row_in_table(row)) return;
    const i32 id = object_table[row].id;
    if (id == 0) return;
    // Counting down is needed because a removal shifts the later entries one place, and those have
    // been checked already.
    for (i32 i = queued_order_count - 1; i >= 0; --i)
        if (queued_order_list[i].actor_id == id) obj_remove_queued_order(i);
    for (i32 i = queued_order_count - 1; i >= 0; --i)
        if (queued_order_list[i].target_id == id) obj_remove_queued_order(i);
}

namespace {

i32 run_queued_order(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& pl = placement_table[row];
    i32 index = -1;
    for (i32 i = 0; i < queued_order_count; ++i)
        if (queued_order_list[i].actor_id == o.id) {
            // The first match is the oldest, so a unit's orders run in the order they were queued.
            index = i;
            break;
        }
    if (index < 0) return 0;
    // A copy, because removing the entry or giving the order can replace the block.
    const QueuedOrder q = queued_order_list[index];
    if (pl.side == SIDE_NEUTRAL) {
        obj_remove_queued_order(index);
        return 1;
    }
    // Returning 0 without a removal keeps the entry for a later call.
    if (busy_flying(row) || obj_is_commanded(row)) return 0;
    // The carrier is stored as row + 1: 8 means row 7, and 0 becomes -1, no carrier.
    const i32 c = o.carrier - 1;
    if (c >= 0 && c < OBJ_TABLE_ROWS && (busy_flying(c) || (object_table[c].state_flags & STATEF_HOLD))) return 0;
    i32 target = 0;
    if (q.target_id != 0) {
        target = live_row_of_id(q.target_id);
        // An order whose target is gone is dropped, not run with target 0.
        if (!target) {
            obj_remove_queued_order(index);
            return 1;
        }
    }
    if (o.primary_command == CMD_BUILDER && q.order_code == ORDER_GO_BUILD) {
        if (net_state == NET_STATE_OFF || pl.side == SIDE_OWN) {
            const i32 cost = build_cost(row, q.build_slot);
            // Too little supply makes the order wait: a cost of 300 against a supply of 250
            // returns 0. A cost of 0 or -1 is not held back here.
            if (cost > 0 && ai_side_supply(row) < cost) return 0;
        }
        // The slot may have changed since queuing, so the queued one is put back before the order
        // is given.
        o.build_slot = q.build_slot;
    }
    o.state_flags &= ~STATEF_HOLD;
    o.order_serial = q.order_serial;
    {
        OrderScope queued(ORDER_FLAG_QUEUED);
        ai_give_order_if_own(row, q.x, q.y, target, q.order_code);
    }
    // The order may have changed the queue; find the entry again.
    for (i32 i = 0; i < queued_order_count; ++i)
        if (std::memcmp(&queued_order_list[i], &q, sizeof q) == 0) {
            // The match compares all 28 bytes, seven i32 without padding. Of two equal entries
            // only the earlier goes.
            obj_remove_queued_order(i);
            break;
        }
    return 1;
}

}  // namespace

i32 obj_run_queued_order(i32 row) {
    // Rows below static_object_count take no queued orders, even if some were added for them.
    if (!obj_row_in_table(row) || row < static_object_count) return 0;
    const ObjectRecord& o = object_table[row];
    if (placement_table[row].kind != PLACE_KIND_OBJECT || o.order_position >= 1 || o.id == 0) return 0;
    // Timed for the overlay only: a clock read for every unit every step
    // costs more than most orders.
    PlatScopedTimer timed(PROFILE_RESOURCE_COMMANDS, "Resource Commands...");
    return run_queued_order(row);
}
