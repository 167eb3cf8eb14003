/*
 * Turns a paid order for a unit into a delayed arrival. Queueing fills a free entry with the start
 * point and a countdown stacked on the producer's longest one; the tick makes the unit when that
 * reaches 0, and cancelling closes the gap left behind. Entries find their producer by id when
 * they fall due, as its row may have changed meanwhile. The tables are shared with the deploy
 * panel, and an entry counts as free once its def_word is 0.
 */
#include "ai/arrivals.h"

#include "ai/air_parks.h"
#include "ai/arrival_queue.h"
#include "ai/construction.h"
#include "ai/ground_movement.h"
#include "ai/movement_internal.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/supply.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/weapons.h"
#include "ui/packages.h"

namespace {

bool valid_button(i32 button) { return button >= 1 && button <= DEPLOY_BUTTON_MAX; }

void free_entry(PendingArrival& a) { a = PendingArrival{}; }

// Where a unit of this mode starts, for the producer.
void start_point(i32 producer, i32 mode, i32* x, i32* y) {
    const PlacementRecord& p = placement_table[producer];
    // A cell is 320 units, so cells times 160 is the middle of the map. On a map 100 cells wide a
    // producer at x 5000 lies below 16000 and gives -200, one at 20000 gives 32200. Each axis is
    // chosen by itself, so the point lies off a corner.
    if (mode == ARRIVAL_FLY_IN) {
        *x = p.x < static_cast<f32>(map_width_cells) * 160.0f ? -ARRIVAL_OFF_MAP : map_width_cells * 320 + ARRIVAL_OFF_MAP;
        *y = p.y < static_cast<f32>(map_height_cells) * 160.0f ? -ARRIVAL_OFF_MAP
                                                                : map_height_cells * 320 + ARRIVAL_OFF_MAP;
        ai_nearest_air_depot_point(producer, x, y);
        return;
    }
    if (mode == ARRIVAL_BESIDE || mode == ARRIVAL_BESIDE_AT_SEA) {
        // The producer's own deploy offset: its definition's, copied when it
        // was made, or the one a shore building's quarter gave it.
        const ObjectRecord& po = object_table[producer];
        *x = ai_rounded(p.x + static_cast<f32>(po.def_value_884));
        *y = ai_rounded(p.y + static_cast<f32>(po.def_value_888));
        return;
    }
    *x = ai_rounded(p.x);
    *y = ai_rounded(p.y);
}

// The coordinates are written straight into the record, so the position index has to be told, or
// it would go on listing the unit at its old place.
void place(i32 row, i32 x, i32 y) {
    placement_table[row].x = static_cast<f32>(x);
    placement_table[row].y = static_cast<f32>(y);
    obj_index_moved(row);
}

// A plane made or sent somewhere takes the free air park nearest the point.
void take_air_park(i32 row, i32 x, i32 y) {
    if (object_table[row].mode_byte != MODE_PLANE) return;
    const i32 park = ai_find_nearest_air_park(row, x, y);
    if (park >= 0) object_table[park].parked = row;
}

// The unit leaves for the producer's rally point.
void send_to_rally_point(i32 row, i32 producer, const PendingArrival& a) {
    const ResourceDef* pd = def_of_row(producer);
    PlacementRecord& p = placement_table[row];
    // It leaves the way the producer's rally point lies from it.
    const bool rally_225 = pd && pd->deployment[DEPLOY_RALLY_SIDE] == DEPLOY_RALLY_SIDE_225;
    p.heading = static_cast<i16>(rally_225 ? ARRIVAL_HEADING_DEPLOY_1 : ARRIVAL_HEADING_OTHER);
    p.target_heading = p.heading;
    // Comes before the rally point is read, so that the search below starts from the point this
    // call leaves.
    obj_keep_rally_point_beside(producer);
    const ObjectRecord& po = object_table[producer];
    i32 gx = po.rally_x, gy = po.rally_y;
    // A ship is put on the free water spot before it is moved to a sea depot. gx and gy still hold
    // that spot afterwards, so the order at the end sends it there from the depot.
    if (a.mode == ARRIVAL_BESIDE_AT_SEA) {
        obj_find_free_sea_spot_near(po.rally_x, po.rally_y, row, &gx, &gy);
        place(row, gx, gy);
        ai_move_to_nearest_sea_depot(row);
    } else {
        obj_find_free_spot_near(po.rally_x, po.rally_y, row, &gx, &gy);
    }
    take_air_park(row, gx, gy);
    if (net_state != NET_STATE_OFF) object_table[row].process = nullptr;
    ai_give_order(row, gx, gy, 0, ORDER_TO_RALLY_POINT, ORDER_NOW);
}

// Makes the entry's unit (or package); the new row, 0 when nothing was made.
i32 make_unit(PendingArrival& a) {
    if (a.def_word & ARRIVAL_PACKAGE_BIT) {
        // Without the bit the word is the package's index: 0x8003 becomes 3.
        a.def_word &= ~ARRIVAL_PACKAGE_BIT;
        i32 carrier = 0;
        if (a.start_row > 0) {
            // The row noted at queueing may be out of date, so the carrier is looked up again by
            // id. It is written back because arrive() chooses its branch by start_row.
            a.start_row = obj_find_by_id(a.link_id);
            carrier = a.start_row;
        }
        hud_spawn_package(a.def_word, a.start_x, a.start_y, a.side, carrier);
        return hud_spawned_leader_row;
    }
    return obj_spawn(a.def_word, a.start_x, a.start_y, 0, ai_state_do_nothing, 0, a.side);
}

void arrive(PendingArrival& a) {
    const i32 row = make_unit(a);
    if (row <= 0 || !obj_live_row(row)) return;
    place(row, a.start_x, a.start_y);
    // start_row is above 0 only for a unit made inside its producer. That one gets no order here;
    // the others are sent to the rally point.
    if (a.start_row > 0) {
        take_air_park(row, a.start_x, a.start_y);
    } else {
        const i32 producer = obj_find_by_id(a.producer_key);
        if (producer > 0) send_to_rally_point(row, producer, a);
    }
    if (a.mode == ARRIVAL_BESIDE_AT_SEA && !def_is_infantry(row)) object_table[row].move_mode = MOVE_MODE_NAVAL;
    if (valid_button(a.button))
        deploy_button_flags[a.button - 1] = (deploy_button_flags[a.button - 1] & ~DEPLOY_FLAG_QUEUED) | DEPLOY_FLAG_ARRIVED;
    if (def_armor_of_row(row) == ARMOR_SATELLITE) object_table[row].group_key = a.producer_key;
}

}  // namespace

// Each refusal comes before the first write, so a result of 0 leaves the queue, the supply and the
// pending deploy button as they were.
i32 ai_queue_arrival(i32 producer_row, i32 definition, i32 cost, i32 mode) {
    if (producer_row <= 0 || !obj_live_row(producer_row) || definition == 0) return 0;
    if (mode < ARRIVAL_FLY_IN || mode >= ARRIVAL_MODE_COUNT) return 0;
    const ObjectRecord& po = object_table[producer_row];
    // Cost 600 waits 100 units; cost 120 gives 20 and is raised to 40, cost 3000 gives 500 and is
    // cut to 360.
    i32 delay = cost / 6;
    if (delay < ARRIVAL_DELAY_MIN) delay = ARRIVAL_DELAY_MIN;
    if (delay > ARRIVAL_DELAY_MAX) delay = ARRIVAL_DELAY_MAX;
    i32 start_row = -1;
    if (mode == ARRIVAL_INSIDE_7 || mode == ARRIVAL_INSIDE_8) {
        const i32 limit = mode == ARRIVAL_INSIDE_7 ? ARRIVAL_INSIDE_LIMIT_7 : ARRIVAL_INSIDE_LIMIT_8;
        // Queued and aboard count together: with five aboard and two on their way, the limit of
        // seven refuses the next.
        if (ai_count_arrivals_into(po.id) + obj_passenger_count(po) >= limit) return 0;
        start_row = producer_row;
    }
    PendingArrival* slot = nullptr;
    for (PendingArrival& a : arrival_queue) {
        if (a.def_word == 0) {
            slot = &a;
            break;
        }
    }
    if (!slot) return 0;
    PendingArrival& a = *slot;
    const i32 wait = ai_last_arrival_delay_for(po.id);
    a = PendingArrival{};
    a.def_word = definition;
    a.producer_id = a.producer_key = po.id;
    a.side = placement_table[producer_row].side;
    start_point(producer_row, mode, &a.start_x, &a.start_y);
    a.cost = cost;
    a.delay = delay;
    a.wait = wait;
    // With 100 units still to run for the producer and a delay of 50, this one starts at 150 and
    // arrives 50 units after the one before.
    a.countdown = a.total = wait + delay;
    a.button = deploy_button_index;
    if (valid_button(deploy_button_index)) deploy_button_flags[deploy_button_index - 1] |= DEPLOY_FLAG_QUEUED;
    // Used up here, so that the next unit queued is not credited to the same button.
    deploy_button_index = 0;
    // The link id makes ai_count_arrivals_into count this entry against the inside limit; in the
    // other modes it stays 0.
    if (start_row > 0) a.link_id = po.id;
    a.mode = mode;
    a.start_row = start_row;
    ai_spend_supply(producer_row, cost);
    return 1;
}

i32 ai_tick_arrival_queue() {
    // Counted in steps, not frames: a network frame can run up to six steps.
    if (simulation_tick % 2 != 0) return 1;
    for (PendingArrival& a : arrival_queue) {
        if (a.def_word == 0 || a.countdown <= 0) continue;
        if (--a.countdown != 0) continue;
        // When the producer is gone the entry ends without a unit, and its button just loses the
        // queued mark.
        if (obj_find_by_id(a.producer_key) > 0) arrive(a);
        else if (valid_button(a.button))
            deploy_button_flags[a.button - 1] &= ~DEPLOY_FLAG_QUEUED;
        // arrive() reads the entry throughout, so it is freed only afterwards.
        free_entry(a);
    }
    return 1;
}

i32 ai_last_arrival_delay_for(i32 producer_key) {
    i32 last = 0;
    for (const PendingArrival& a : arrival_queue)
        if (a.def_word != 0 && a.producer_key == producer_key && a.countdown > last) last = a.countdown;
    return last;
}

void ai_shift_arrival_delays(i32 producer_key, i32 from, i32 amount) {
    for (PendingArrival& a : arrival_queue)
        if (a.def_word != 0 && a.producer_key == producer_key && a.countdown >= from) a.countdown -= amount;
}

i32 ai_count_arrivals_into(i32 id) {
    // In an entry a link id of 0 means no object, so 0 cannot be counted for.
    if (id == 0) return 0;
    i32 n = 0;
    for (const PendingArrival& a : arrival_queue)
        if (a.def_word != 0 && a.countdown > 0 && a.producer_key == id && a.link_id == id) ++n;
    return n;
}

i32 ai_cancel_arrival(i32 index) {
    if (index < 0 || index >= ARRIVAL_QUEUE_MAX || arrival_queue[index].def_word == 0) return 0;
    PendingArrival& a = arrival_queue[index];
    if (a.side == SIDE_OWN) side_supply_table[0] += a.cost;
    // Only the removal word names something to kill: the link word is the
    // object the unit was to start at, often the producer itself.
    if (a.removal_id != 0) {
        const i32 r = obj_find_by_id(a.removal_id);
        if (r > 0) obj_kill(r);
    }
    // Copied out first, because free_entry clears the fields the shift needs.
    const i32 key = a.producer_key, from = a.countdown;
    // With a delay of 50 each and countdowns 30, 80 and 130, cancelling the first frees its
    // remaining 30 and leaves 50 and 100; cancelling the second frees its whole 50 and leaves 30
    // and 80.
    const i32 amount = a.countdown < a.delay ? a.countdown : a.delay;
    if (valid_button(a.button)) deploy_button_flags[a.button - 1] &= ~DEPLOY_FLAG_QUEUED;
    free_entry(a);
    ai_shift_arrival_delays(key, from, amount);
    return 1;
}

i32 ai_state_slide_to_point(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    ++o.state_counter;
    // False only for an aircraft above altitude 10, which is not stopped below and carries its
    // motion into the next order.
    const bool on_ground = !(ai_is_aircraft(o) && p.altitude > 10);
    if (o.move_mode == MOVE_MODE_NAVAL) {
        obj_turn_toward_vector(row, static_cast<f32>(o.dest_x) - p.x, static_cast<f32>(o.dest_y) - p.y);
        // The slide is timed in steps, not measured. At max_speed 4 the quotient is 32, so with
        // the counter starting from 0 steps 1 to 31 slide and the 32nd goes on. Testing the speed
        // first also keeps the division from a zero.
        p.heading = static_cast<i16>(p.target_heading);
    } else if (o.max_speed > 0.0f && SLIDE_OUT_DISTANCE / o.max_speed > static_cast<f32>(o.state_counter)) {
        // A unit that cannot move (speed 0) has nowhere to slide and goes on at once.
        ai_set_velocity_from_heading(row);
        return 1;
    }
    // Cleared so that the next user of the counter starts from 0.
    o.state_counter = 0;
    if (on_ground) ai_stop(row);
    return wpn_run_next_order(row);
}
