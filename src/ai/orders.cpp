/*
 * Takes one order for one unit through refusals, queueing and network sending, and turns what is
 * left into a command list. ai_give_order does the filtering and fills a one-step block; a carried
 * unit goes to ai_plan_order_via_carrier, which fills a block of several steps for unit and
 * carrier. Both then detach the unit from its old orders and let start_block copy the block into
 * an idle list. The flags that OrderScope raises are shared by the whole file, so calls made
 * inside a scope, recursive ones included, see them too.
 */
#include "ai/orders.h"

#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/manoeuvres.h"
#include "ai/pad_claims.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/unit_services.h"
#include "ai/unit_state.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "map/packages.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/translate.h"
#include "sim/command_lists.h"
#include "sim/command_slots.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/unit_voice.h"
#include "sim/weapons.h"
#include "ui/alert.h"

i32 last_order_queued = 0;
i32 order_ack_voice = 0;
i32 order_started_list = -1;
i32 order_build_helper_row = 0;
i32 script_order_marker = 0;
i32 script_multi_order = 0;
CommandList order_block;
CommandList carrier_plan_block;

namespace {

// Indexed by OrderFlag and written only by OrderScope; any value but 0 counts as raised.
i32 order_flags[ORDER_FLAG_COUNT];

// Lists 126 and 127 are never handed out by dispatch.
constexpr i32 DISPATCH_LIST_LIMIT = 126;

bool flag(OrderFlag f) { return order_flags[f] != 0; }

// Row 0 means no object in an order, so it gives id 0 just as a dead row does.
i32 id_of(i32 row) { return row > 0 && obj_live_row(row) ? object_table[row].id : 0; }

bool runs(i32 row, i32 state) { return object_table[row].process == ai_state_handler_of(state); }

// The unload that is under way finishes now: the unloading object stops where
// it is and its process runs once. False when that freed the ordered row.
bool finish_unload(i32 row, i32 unloading) {
    ObjectRecord& u = object_table[unloading];
    u.dest_x = static_cast<i32>(placement_table[unloading].x);
    u.dest_y = static_cast<i32>(placement_table[unloading].y);
    if (u.process) u.process(unloading);
    return obj_live_row(row);
}

// The local player's deploy panel marks the builder's current item (its
// build slot) as started, or takes the mark off when the site is refused.
void mark_current_item(i32 row, bool started) {
    if (placement_table[row].side != SIDE_OWN) return;
    // Buttons count from 1 and build slots from 0, so slot 0 marks button 1.
    ai_mark_deploy_button(object_table[row].build_slot + 1, started);
}

// Between shots a unit runs its order list through wpn_run_next_order, which
// no state code names.
bool attacking_already(i32 row) {
    return object_table[row].process == wpn_run_next_order || runs(row, STATE_PLANE_VEER_RIGHT) ||
           runs(row, STATE_PLANE_VEER_LEFT) || runs(row, STATE_MOVE_TO_TARGET) ||
           runs(row, STATE_FIRE_ORDINANCE) || runs(row, STATE_CONTINUE_MOTION);
}

// Step s's first entry of a plan.
void put_step(CommandList& block, i32 s, i32 actor, i32 code, i32 x, i32 y, i32 target_id) {
    // helper_id is left as it is, which lets unit_step fill it before the step is written. All
    // other fields not set here keep the zeros of the cleared block.
    CommandListEntry& e = block.entries[s][0];
    e.actor_id = object_table[actor].id;
    e.order_code = code;
    e.x = x;
    e.y = y;
    e.target_id = target_id;
}

// Hands a filled block to the first idle list dispatch may use; the list
// number, or -1 when all are busy (the order is then dropped).
i32 start_block(const CommandList& block) {
    const i32 l = hud_find_idle_command_list();
    if (l < 0 || l >= DISPATCH_LIST_LIMIT) return -1;
    // The list gets its own copy, so the shared block can be filled again for the next order at
    // once. Step and delay go back to 0 because the list still holds the values of its previous
    // use.
    std::memcpy(&command_list_table[l], &block, sizeof block);
    list_step[l] = 0;
    list_delay[l] = 0;
    // Set on success alone: after a failed start it still names an earlier list.
    order_started_list = l;
    return l;
}

void leave_old_orders(i32 row) {
    // An order that comes from the queue, or from a state of the unit itself, must not throw away
    // the orders still waiting behind it.
    if (!flag(ORDER_FLAG_QUEUED) && !flag(ORDER_FLAG_KEEP_QUEUE)) obj_drop_queued_orders_of(row);
    // While a script gives several orders the unit keeps its entries in the lists already started.
    if (!script_multi_order) obj_remove_from_command_lists(row);
}

// The builder's product definition; 0 when the slot names nothing.
i32 product_def(i32 product_row) { return product_row >= 0 ? build_row_table[product_row].resolved_unit : 0; }

i32 product_half_size(i32 product_row) {
    // The footprint test uses the product's visual_range as half its size; without a definition it
    // is 0.
    const ResourceDef* d = def_at(product_def(product_row));
    return d ? d->visual_range : 0;
}

// Queues the order for later; supply units drop Shift orders instead.
i32 queue_instead(i32 row, i32 x, i32 y, i32 target, i32 code, bool drop_for_supply) {
    // A dropped order reports the same as a queued one, 0 with last_order_queued at 1, so the
    // caller can't tell them apart.
    if (!(drop_for_supply && object_table[row].primary_command == CMD_SUPPLY))
        obj_queue_order(row, code, x, y, target);
    last_order_queued = 1;
    return 0;
}

// In a network game, whether an order leaves through the network layer: not
// one it is running for another machine or for itself, not one that stays on
// this machine, not a production change, and not a unit's share of a group
// order (the interface sends the group as one message; each unit runs here).
bool goes_to_other_machines(i32 code) {
    return !flag(ORDER_FLAG_RECEIVED) && !flag(ORDER_FLAG_LOCAL) && !flag(ORDER_FLAG_GROUP_RECORDING) &&
           code != ORDER_PRODUCE;
}

}  // namespace

i32 ai_order_flag(OrderFlag f) { return order_flags[f]; }

void ai_reset_orders() {
    // order_flags is not cleared here, since each open scope puts back its own flag when it ends.
    last_order_queued = 0;
    order_ack_voice = 0;
    order_started_list = -1;
    order_build_helper_row = 0;
    script_order_marker = 0;
    script_multi_order = 0;
    std::memset(&order_block, 0, sizeof order_block);
    std::memset(&carrier_plan_block, 0, sizeof carrier_plan_block);
}

// Scopes nest: with the flag at 1, an inner scope of value 2 shows 2 while it lasts and then puts
// back 1. This relies on scopes ending in the reverse order of their start, as local objects do.
OrderScope::OrderScope(OrderFlag f, i32 value) : flag_(f), saved_(order_flags[f]) { order_flags[f] = value; }

OrderScope::~OrderScope() { order_flags[flag_] = saved_; }

// The order of the stages matters: an unload is finished first, then the order may be refused,
// queued or sent, and only an order that runs here reaches the target, the build slot and the
// command lists. A result of 0 covers refused, queued and sent orders alike; last_order_queued
// tells a queued one from a sent one.
i32 ai_give_order(i32 row, i32 x, i32 y, i32 target, i32 code, OrderQueueing queueing) {
    // Both tables are indexed by row right below, so a bad row has to stop here.
    if (!obj_live_row(row) || code < 1 || code > ORDER_CODE_MAX) return 0;
    // Rows named from outside: anything that is not a live row is no target.
    if (!obj_live_row(target)) target = 0;
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // Cleared for each order, so that a helper named by an earlier build order can't slip into
    // this one.
    order_build_helper_row = 0;

    // An unload under way ends first; an order for its passengers then waits
    // for the unit to be on the ground. Only this call sees the mark.
    bool unload_finishing = false;
    // Either the carrier is putting the unit down or the unit is itself unloading its passengers.
    // Both cases run the unloading process once, and as that may free the ordered row, the order
    // ends if the row is gone.
    const i32 riding = obj_linked_row(o.carrier);
    if (riding >= 0 && runs(riding, STATE_MOVE_FROM_PARENT)) {
        unload_finishing = true;
        if (!finish_unload(row, riding)) return 0;
    } else if (runs(row, STATE_MOVE_FROM_PARENT)) {
        unload_finishing = true;
        if (!finish_unload(row, row)) return 0;
    }

    // Neutral objects and projectiles take orders only under ORDER_FLAG_LOCAL. A refused order
    // still takes them out of their command lists.
    if ((p.side == SIDE_NEUTRAL || p.kind == PLACE_KIND_PROJECTILE) && !flag(ORDER_FLAG_LOCAL)) {
        obj_remove_from_command_lists(row);
        return 0;
    }
    // The caller's point is replaced before any branch below, so a queued, sent or carried return
    // order all hold the unit's own home.
    if (code == ORDER_RETURN_TO_BASE) {
        x = o.home_x;
        y = o.home_y;
    }
    // The unit is still falling or its unload did not end in one run, so the order has to wait.
    // This stands ahead of the flag test below and therefore holds for orders of the AI and of
    // other machines too. Supply units keep the order here, as the last argument is false.
    if (o.dropping || runs(row, STATE_MOVE_FROM_PARENT)) return queue_instead(row, x, y, target, code, false);

    // Only the caller knows whether the player asked for the queue; the AI,
    // scripts, production and other machines never do, whatever keys are held.
    if (!flag(ORDER_FLAG_AI) && !flag(ORDER_FLAG_RECEIVED) && !flag(ORDER_FLAG_QUEUED)) {
        // Patrol and protect are not queued on request, but they do wait when an unload was
        // finished just now.
        const bool asked = queueing == ORDER_QUEUE && code != ORDER_PATROL && code != ORDER_PROTECT;
        if (asked || unload_finishing) return queue_instead(row, x, y, target, code, true);
    }

    // A repeat of the attack the unit is already making is swallowed. Otherwise each repeat would
    // throw away the running list and start another.
    if ((net_state != NET_STATE_OFF || skirmish_active) && p.side == SIDE_OWN && code == ORDER_ATTACK &&
        target > 0 && target == o.target &&
        (attacking_already(row) || ai_weapon_range_if_in_range(row, target) == 0))
        return 0;

    if (net_state != NET_STATE_OFF) {
        // Written as "not greater than", so a speed that is not a number is refused as well as 0.
        if (code == ORDER_MOVE && !(o.max_speed > 0.0f)) return 0;
        // The local run comes back through this function with ORDER_FLAG_RECEIVED raised, which
        // makes this test fail and lets the order go on. Nothing below may happen on the sending
        // pass, or this machine would do it twice.
        if (goes_to_other_machines(code)) {
            net_send_unit_order(row, x, y, target, code);
            last_order_queued = 0;
            return 0;
        }
    }

    // The first unit to get here answers and drops the mark, so a group gives one reply. Orders
    // from the queue neither speak nor use the mark up.
    if (order_ack_voice && p.side == SIDE_OWN && !flag(ORDER_FLAG_QUEUED)) {
        snd_play_unit_voice(row, code == ORDER_ATTACK ? VOICE_ATTACK_RESPONSE : VOICE_MOVE_RESPONSE);
        order_ack_voice = 0;
    }

    // A unit flying by itself gives up its pad claims with every new order and must claim again
    // before it lands, which frees the pad for others meanwhile. If the order breaks into a
    // take-off or manoeuvre, the zoom and hold left by that state are undone as well.
    if (p.altitude > 0 && o.carrier == 0) {
        ai_release_claims_of_row(row);
        if (ai_is_taking_off_or_manoeuvring(row)) {
            o.zoom = 1.0f;
            o.state_flags &= ~STATEF_HOLD;
            if ((o.mode_byte == 1 || o.mode_byte == 2) && p.altitude != o.state_data_4) ai_smooth_altitude(row);
        }
    }

    // Kept because the launch countdown further down must know whether the target really changed.
    const i32 previous_target = o.target;
    o.target = target;

    const bool builder = o.primary_command == CMD_BUILDER;
    i32 product = -1;
    // Production makes no command list: it writes the product's definition and value into the
    // builder's weapon fields and returns 0 even when it succeeds. The builder leaves its lists
    // before the slot is checked, so it stops following them even if the slot names no product.
    if (code == ORDER_PRODUCE) {
        obj_remove_from_command_lists(row);
        product = ai_build_product_row(row);
        if (product < 0) return 0;
        o.weapon_def = product_def(product);
        o.weapon_p5 = build_row_table[product].value;
        if (target > 0) net_step_unit_countdown(target, 0);
        mark_current_item(row, true);
        return 0;
    }
    if (code == ORDER_GO_BUILD && builder) {
        // The product row travels in the command entry and is read back from
        // it, so a slot that names no row never gets that far.
        product = ai_build_product_row(row);
        if (product < 0) return 0;
        if (target == 0) {
            // In single play only the player's own sites are tested; in a network game every
            // side's are, with the product's size around the chosen point.
            if ((net_state != NET_STATE_OFF || p.side == SIDE_OWN) &&
                obj_area_blocked(x, y, product_half_size(product), row)) {
                obj_remove_from_command_lists(row);
                // A move to where it stands replaces what the builder was doing. The flags of the
                // outer call are still raised, so in a network game this inner order also runs
                // here and is not sent.
                ai_give_order(row, static_cast<i32>(p.x), static_cast<i32>(p.y), 0, ORDER_MOVE, ORDER_NOW);
                if (p.side == SIDE_OWN)
                    hud_show_alert_notice(plat_translate_text("Couldn't Build\nin that Location.", 0));
                mark_current_item(row, false);
                return 0;
            }
        } else {
            // For a builder the target is the object to build beside or upon. It moves to the
            // helper word, since the entry's target_id has to carry the product row.
            order_build_helper_row = target;
            mark_current_item(row, true);
            target = 0;
        }
    } else if (code == ORDER_GO_BUILD) {
        ai_count_unit_class_ordered(row);
    }
    // Done before the attack checks so that a recon turned into an attack passes through them too.
    if (code == ORDER_RECON && target > 0 && ai_is_coupled_kind47(row)) code = ORDER_ATTACK;
    if (code == ORDER_ATTACK) {
        if (target == 0) return 0;
        // An attack is refused while the unit's first part is drifting to a stop; a unit without
        // parts skips this.
        const i32 first_part = o.part_count > 0 ? o.part_rows[0] : -1;
        if (obj_live_row(first_part) && runs(first_part, STATE_DRIFT_TO_STOP)) return 0;
    }

    // A running launch countdown survives only a repeated attack on the same target. At 40, a move
    // or an attack on another target sets it to -1.
    if (o.launch_countdown > 0 && !(code == ORDER_ATTACK && target == previous_target)) o.launch_countdown = -1;

    // From here the plan gets the changed code and target, and reads the helper from
    // order_build_helper_row.
    if (hud_object_is_carried(row)) return ai_plan_order_via_carrier(row, x, y, target, code);

    // The block is reused, so without the clearing the steps and helper of the previous order
    // would be copied along.
    std::memset(&order_block, 0, sizeof order_block);
    CommandListEntry& e = order_block.entries[0][0];
    e.actor_id = o.id;
    e.order_code = code;
    e.x = x;
    e.y = y;
    e.target_id = id_of(target);
    i32 result = 1;
    switch (code) {
    case ORDER_PROTECT:
        if (o.primary_command == CMD_TRANSPORT) {
            const ResourceDef* d = def_of_row(row);
            // A transport picks up only what can ride: not a static object, not something already
            // carried, and only infantry unless the transport is a landing craft. The refusal
            // returns before the old orders are dropped, so the unit goes on with them.
            if (target < static_object_count || hud_object_is_carried(target) ||
                (!def_is_infantry(target) && (!d || d->armor_class != ARMOR_LANDING_CRAFT)))
                return 0;
            e.order_code = ORDER_PICK_UP;
        } else if (o.primary_command == CMD_SUPPLY) {
            e.order_code = ORDER_SUPPLY;
        }
        break;
    case ORDER_RECON:
        if (o.primary_command == CMD_RECON) {
            // A recon unit's point snaps to an object near it, if there is one, and that object
            // becomes the target.
            const i32 near = ai_object_near_point(x, y);
            if (near > 0 && obj_live_row(near)) {
                e.x = static_cast<i32>(placement_table[near].x);
                e.y = static_cast<i32>(placement_table[near].y);
                e.target_id = object_table[near].id;
            }
            // The list is started all the same; only the value handed to the caller is 0.
            result = 0;
        } else if (o.primary_command == CMD_SUPPLY) {
            e.order_code = ORDER_SUPPLY;
        }
        break;
    case ORDER_RETURN_TO_BASE:
        if (o.primary_command == CMD_SUPPLY) e.order_code = ORDER_SUPPLY;
        break;
    case ORDER_GO_BUILD:
        if (builder) {
            // For a builder this is a build_row_table index, not an object id, and whoever reads
            // the entry must treat it so.
            e.target_id = product;
            e.helper_id = id_of(order_build_helper_row);
        }
        break;
    case ORDER_ATTACK:
        if (ai_is_coupled_kind47(row)) o.state_flags |= STATEF_COUPLED;
        break;
    default:
        break;
    }

    // This must come before start_block, because removing the unit from its lists afterwards would
    // take it out of the new one too. If no list is idle, the unit is left without either.
    leave_old_orders(row);
    last_order_queued = 0;
    if (start_block(order_block) < 0) return 0;
    return result;
}

i32 ai_give_order_unqueued(i32 row, i32 x, i32 y, i32 target, i32 code) {
    OrderScope ai(ORDER_FLAG_AI);
    return ai_give_order(row, x, y, target, code, ORDER_NOW);
}

i32 ai_give_order_locally(i32 row, i32 x, i32 y, i32 target, i32 code) {
    // The value 2 can be told from a plain 1 through ai_order_flag; the tests in this file treat
    // both alike.
    OrderScope local(ORDER_FLAG_LOCAL, 2);
    return ai_give_order(row, x, y, target, code, ORDER_NOW);
}

i32 ai_plan_order_via_carrier(i32 row, i32 x, i32 y, i32 target, i32 code) {
    if (!obj_live_row(row)) return 0;
    ObjectRecord& a = object_table[row];
    // A carrier that the unit is about to board goes ahead of the one it rides.
    const i32 c = a.boarding_carrier ? obj_linked_row(a.boarding_carrier) : obj_linked_row(a.carrier);
    if (c < 0) return 0;
    if (!obj_live_row(target)) target = 0;
    // Stored before a recon point snaps to a nearby object, so the goal stays the point that was
    // ordered.
    a.carrier_goal_x = x;
    a.carrier_goal_y = y;
    ObjectRecord& carrier = object_table[c];
    const bool riding = a.carrier != 0;
    const bool coupled = target > 0 && ai_is_coupled_kind47(row);
    const i32 hx = a.home_x, hy = a.home_y;
    const i32 chx = carrier.home_x, chy = carrier.home_y;

    i32 product = -1;
    if (code == ORDER_GO_BUILD && a.primary_command == CMD_BUILDER) {
        // A builder already under command gets no second plan.
        if (a.flags & OBJF_COMMANDED) return 0;
        product = ai_build_product_row(row);
        if (product < 0) return 0;
    }
    i32 t = id_of(target);
    if (code == ORDER_RECON && a.primary_command == CMD_RECON) {
        const i32 near = ai_object_near_point(x, y);
        if (near > 0 && obj_live_row(near)) {
            x = static_cast<i32>(placement_table[near].x);
            y = static_cast<i32>(placement_table[near].y);
            t = object_table[near].id;
        }
    }

    CommandList& b = carrier_plan_block;
    std::memset(&b, 0, sizeof b);
    i32 s = 0;
    // Each call fills the next step. The longest plan below, an attack by a unit not yet aboard,
    // takes five.
    auto step = [&](i32 actor, i32 step_code, i32 px, i32 py, i32 tid) {
        put_step(b, s++, actor, step_code, px, py, tid);
    };
    // The unit's own step: a builder's carries the product row and its helper.
    auto unit_step = [&](i32 step_code) {
        const bool builds = step_code == ORDER_GO_BUILD && product >= 0;
        // Written while s still names this step, since step() moves s on.
        if (builds) b.entries[s][0].helper_id = id_of(order_build_helper_row);
        step(row, step_code, x, y, builds ? product : t);
    };
    auto to_carrier_home = [&] { step(c, ORDER_RETURN_TO_BASE, chx, chy, 0); };
    auto walk_home_first = [&] {
        // A unit not yet aboard first goes to its own home point; one that is riding needs no such
        // step.
        if (!riding) step(row, ORDER_RETURN_TO_BASE, hx, hy, 0);
    };

    // A transport sets its passenger down at the goal. A move to (500, 300) becomes: carrier moves
    // there, unit unloads there, unit moves there, carrier returns home. A coupled unit's attack
    // is one step, made by the carrier itself.
    if (riding && carrier.primary_command == CMD_TRANSPORT) {
        if (code == ORDER_ATTACK && coupled) {
            step(c, ORDER_ATTACK, x, y, t);
            carrier.state_flags |= STATEF_COUPLED;
        } else {
            step(c, ORDER_CARRIER_MOVE, x, y, 0);
            step(row, ORDER_UNLOAD, x, y, 0);
            unit_step(code);
            to_carrier_home();
        }
    } else {
        switch (code) {
        case ORDER_ATTACK:
            walk_home_first();
            if (coupled) {
                step(c, ORDER_ATTACK, x, y, t);
            } else {
                // The carrier brings the unit within reach, the unit attacks and returns, and the
                // carrier goes home last so that the unit can come back to it.
                step(c, ORDER_CARRIER_MOVE, x, y, 0);
                unit_step(ORDER_ATTACK);
                step(row, ORDER_RETURN_TO_BASE, hx, hy, 0);
                to_carrier_home();
            }
            break;
        case ORDER_PATROL:
            walk_home_first();
            step(c, ORDER_PATROL, x, y, t);
            break;
        case ORDER_MOVE:
            // A riding unit stays aboard: the carrier makes the move and the unit's own step is a
            // stop.
            if (riding) {
                step(c, ORDER_CARRIER_MOVE, x, y, 0);
                step(row, ORDER_STOP, 0, 0, 0);
            } else {
                walk_home_first();
                step(c, ORDER_CARRIER_MOVE, x, y, 0);
                unit_step(ORDER_MOVE);
            }
            break;
        case ORDER_GO_BUILD:
        case ORDER_CLOSE_IN:
        case ORDER_STOP:
            walk_home_first();
            step(c, ORDER_CARRIER_MOVE, x, y, 0);
            unit_step(code);
            break;
        case ORDER_RECON:
            walk_home_first();
            step(c, ORDER_CARRIER_MOVE, x, y, 0);
            unit_step(ORDER_RECON);
            to_carrier_home();
            break;
        case ORDER_RECON_REBASE:
            // The unit acts from where it is, so the carrier makes no trip out and is just sent
            // home.
            unit_step(ORDER_RECON_REBASE);
            to_carrier_home();
            break;
        case ORDER_RETURN_TO_BASE:
            walk_home_first();
            to_carrier_home();
            break;
        case ORDER_PROTECT:
            walk_home_first();
            if (a.primary_command == CMD_TRANSPORT) {
                step(c, ORDER_CARRIER_MOVE, x, y, t);
                unit_step(ORDER_PICK_UP);
                to_carrier_home();
            } else {
                step(c, ORDER_PROTECT, x, y, t);
            }
            break;
        default:
            // A code without a plan leaves both units in their present lists, as nothing has been
            // removed yet.
            return 0;
        }
    }

    leave_old_orders(row);
    // The plan gives the carrier steps of its own, so an older list must not go on steering it.
    // Like the unit's removal, this has to precede start_block.
    obj_remove_from_command_lists(c);
    last_order_queued = 0;
    return start_block(b) < 0 ? 0 : 1;
}
