// Group orders, the end of a repair and the host's unit-state corrections:
// what travels, and how a received one is carried out.
#include "net/group_orders.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <cmath>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_transport.h"
#include "ai/arrivals.h"
#include "ai/display_smoothing.h"
#include "ai/ground_movement.h"
#include "ai/orders.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/supply.h"
#include "ai/wrecks_drones.h"
#include "host/clock.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"
#include "sim/effects.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/particles.h"
#include "sim/position_index.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/patrol_paths.h"

namespace {

bool network_on() {
    return net_state != NET_STATE_OFF;
}

// The live row holding the id; 0 for id 0 or when nothing here has it.
i32 live_row_of(i32 id) {
    // Id 0 stands for no object and row 0 for no row, so a caller needs just one test, `row == 0`
    // or `target > 0`, for an id that is absent, unknown here or dead.
    if (id == 0) return 0;
    const i32 r = obj_find_by_id(id);
    return r > 0 && obj_live_row(r) ? r : 0;
}

// Counts unit_damage alone: with a health of 100 and a damage of 30 the answer is 70, however high
// units_lost stands.
i32 strength(const ObjectRecord& o) {
    return o.unit_health - o.unit_damage;
}

// The length, the encoder and the sender take their count through here, so they agree on the
// layout and no loop runs past the record's arrays.
i32 count_on_wire(i32 count) {
    return count < 0 ? 0 : count > NET_GROUP_ORDER_MAX_UNITS ? NET_GROUP_ORDER_MAX_UNITS : count;
}

// Goes through unsigned so that a negative value keeps its bit pattern: -1 gives 65535.
i32 low16(i32 v) {
    return static_cast<i32>(static_cast<u32>(v) & 0xFFFFu);
}
// The cast to i16 brings the sign back: 0xFFFE0005 gives -2.
i32 high16(i32 v) {
    return static_cast<i16>(static_cast<u32>(v) >> 16);
}
// Reads the low half as signed. net_unit_state_of uses it too, so that a record holds the same
// value before sending as after decoding.
i32 signed16(i32 v) {
    return static_cast<i16>(static_cast<u32>(v) & 0xFFFFu);
}
// Packs two 16-bit values into one word; halves(-2, 5) gives 0xFFFE0005, from which high16 and
// signed16 take -2 and 5 again. The low value is masked first, or the sign bits of a negative one
// would overwrite the high half.
i32 halves(i32 high, i32 low) {
    return static_cast<i32>(static_cast<u32>(high) << 16 | static_cast<u32>(low16(low)));
}

} // namespace

// --- Group order ----------------------------------------------------------------

bool net_group_order_has_unit_targets(const NetGroupOrder& m) {
    // A target id of 0 in the head means there is no common target, so the payload lists one per
    // unit. The length, the encoder, the decoder and the apply step all ask this same question; a
    // change here changes the wire layout.
    return m.target_id == 0;
}
// The point (0, 0) means there is no common point, and the units' own points follow in the
// payload. As with the targets, both ends derive this from the head and no flag travels.
bool net_group_order_has_unit_points(const NetGroupOrder& m) {
    return m.x == 0 && m.y == 0;
}

// Depends on nothing but the head fields, so the decoder can call it before the lists are read.
// Two units with no common target, no common point and no path take 6 + 6 + 2 + 4 = 18 words, or
// 72 bytes.
i32 net_group_order_payload_length(const NetGroupOrder& m) {
    const i32 n = count_on_wire(m.count);
    // Six head words, then three per unit: its id and the two words of its placement.
    i32 words = 6 + 3 * n;
    if (net_group_order_has_unit_targets(m)) words += n;
    if (net_group_order_has_unit_points(m)) words += 2 * n;
    if (net_unit_order_has_path(m.code, m.x)) words += 2 * NET_PATROL_PATH_POINTS;
    return 4 * words;
}
// Six words per unit is the case where both optional lists travel: id, placement x and y, target,
// point x and y.
static_assert(4 * (6 + 6 * NET_GROUP_ORDER_MAX_UNITS) <= NET_MAX_PAYLOAD,
              "the largest group order fits a message");

// Writes as many bytes as net_group_order_payload_length gives for the same record, so `out` must
// have that much room. The decoder reads the blocks in this same order, and the two must be
// changed together.
i32 net_encode_group_order(const NetGroupOrder& m, u8* out) {
    const i32 n = count_on_wire(m.count);
    i32 at = 0;
    // The cursor moves with each word written and ends up as the returned length.
    const auto word = [&](i32 v) {
        net_put_i32(out + at, v);
        at += 4;
    };
    // The head goes first because its fields tell the reader which optional blocks follow. The
    // clamped n is sent in place of m.count, so the count matches the lists even when the record's
    // own count is out of range.
    for (i32 v : {m.code, m.x, m.y, m.target_id, n, m.serial})
        word(v);
    for (i32 i = 0; i < n; ++i)
        word(m.unit_ids[static_cast<size_t>(i)]);
    // Placements travel in pairs, x then y for one unit after another, unlike the unit points
    // further down.
    for (i32 i = 0; i < n; ++i) {
        word(std::bit_cast<i32>(m.placement_x[static_cast<size_t>(i)]));
        word(std::bit_cast<i32>(m.placement_y[static_cast<size_t>(i)]));
    }
    if (net_group_order_has_unit_targets(m))
        for (i32 i = 0; i < n; ++i)
            word(m.target_ids[static_cast<size_t>(i)]);
    if (net_group_order_has_unit_points(m)) {
        // The unit points go as two runs, all the x values and then all the y values.
        for (i32 i = 0; i < n; ++i)
            word(m.unit_x[static_cast<size_t>(i)]);
        for (i32 i = 0; i < n; ++i)
            word(m.unit_y[static_cast<size_t>(i)]);
    }
    if (net_unit_order_has_path(m.code, m.x))
        for (const auto& p : m.patrol_path) {
            word(p[0]);
            word(p[1]);
        }
    return at;
}

// Reads into a local record and copies it to `m` at the very end, so a refused message leaves the
// caller's record as it was.
NetDecode net_decode_group_order(const u8* in, i32 length, NetGroupOrder& m) {
    // 24 bytes are the six head words, which must be there before the count and the optional
    // blocks can be known.
    if (in == nullptr || length < 24) return NetDecode::too_short;
    NetGroupOrder d;
    d.code = net_get_i32(in);
    d.x = net_get_i32(in + 4);
    d.y = net_get_i32(in + 8);
    d.target_id = net_get_i32(in + 12);
    d.count = net_get_i32(in + 16);
    d.serial = net_get_i32(in + 20);
    // An order for no units is refused as well. The count must be checked before the length,
    // because net_group_order_payload_length clamps it and would work out a length for fewer units
    // than the message claims.
    if (d.count < 1 || d.count > NET_GROUP_ORDER_MAX_UNITS) return NetDecode::bad_count;
    // Once this holds, the reads below stay within the payload without further tests. Extra bytes
    // at the end are accepted and ignored.
    if (length < net_group_order_payload_length(d)) return NetDecode::too_short;
    i32 at = 24;
    const auto word = [&] {
        const i32 v = net_get_i32(in + at);
        at += 4;
        return v;
    };
    const size_t n = static_cast<size_t>(d.count);
    for (size_t i = 0; i < n; ++i)
        d.unit_ids[i] = word();
    for (size_t i = 0; i < n; ++i) {
        d.placement_x[i] = std::bit_cast<f32>(word());
        d.placement_y[i] = std::bit_cast<f32>(word());
    }
    if (net_group_order_has_unit_targets(d))
        for (size_t i = 0; i < n; ++i)
            d.target_ids[i] = word();
    if (net_group_order_has_unit_points(d)) {
        for (size_t i = 0; i < n; ++i)
            d.unit_x[i] = word();
        for (size_t i = 0; i < n; ++i)
            d.unit_y[i] = word();
    }
    if (net_unit_order_has_path(d.code, d.x))
        for (auto& p : d.patrol_path) {
            p[0] = word();
            p[1] = word();
        }
    m = d;
    return NetDecode::ok;
}

namespace {
// One order at a time is built or read; the record is too large for the stack.
NetGroupOrder group_scratch;
} // namespace

// Sends the order standing in net_group_order_list to group_order_count units, so both must be
// filled before the call. Does nothing without a network or without units.
void net_send_group_order() {
    if (!network_on() || group_order_count < 1) return;
    const GroupOrderRecord& g = net_group_order_list;
    NetGroupOrder& m = group_scratch;
    // The scratch record is shared with the receiving side and keeps its last content; without
    // this reset an old path or old placements could travel with the new order.
    m = NetGroupOrder{};
    m.code = g.code;
    m.x = g.x;
    m.y = g.y;
    m.target_id = g.target_id;
    m.count = count_on_wire(group_order_count);
    // Just the serial bits travel. The receiver adds the owner in the top byte from what it knows
    // of the sender.
    m.serial = static_cast<i32>(static_cast<u32>(g.serial) & OBJ_ID_SERIAL_MASK);
    const u32 now = host_tick_ms();
    for (i32 i = 0; i < m.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        m.unit_ids[k] = g.unit_id[i];
        m.target_ids[k] = g.unit_target_id[i];
        m.unit_x[k] = g.unit_x[i];
        m.unit_y[k] = g.unit_y[i];
        const i32 row = live_row_of(g.unit_id[i]);
        // A unit already gone here stays in the list with its id and a zero placement, so that the
        // lists keep their common index.
        if (row == 0) continue;
        m.placement_x[k] = placement_table[row].x;
        m.placement_y[k] = placement_table[row].y;
        // Marks the unit as freshly ordered, which makes collectable and correctable hold back
        // state corrections for a while.
        net_unit_update_ms[row] = now;
    }
    // For a patrol order x is the number of a path on this machine and means nothing elsewhere, so
    // the points themselves are sent along.
    const i32(*path)[2] = net_unit_order_has_path(m.code, m.x) ? hud_patrol_path(m.x) : nullptr;
    // The path ends at its first (0, 0); the entries after it go as zeros.
    for (i32 i = 0; path && i < NET_PATROL_PATH_POINTS && (path[i][0] != 0 || path[i][1] != 0); ++i)
        m.patrol_path[static_cast<size_t>(i)] = {path[i][0], path[i][1]};
    // The header gets a fixed length word here, not the size of the lists; the receiver works from
    // total_length instead.
    const i32 bytes = net_encode_group_order(
        m, net_begin_message(NET_MSG_GROUP_ORDER, NET_GROUP_ORDER_LENGTH_WORD, simulation_tick));
    net_send_game_message(NET_HEADER_SIZE + bytes);
}

// Returns how many units took the order, and 0 for a message that is refused whole. The order's
// owner comes from the header's origin and not from the payload, and each unit's id is checked
// against it.
i32 net_apply_group_order(const u8* message) {
    if (message == nullptr) return 0;
    const NetMessageHeader h = net_decode_header(message);
    const i32 slot = net_player_slot_of(h.origin);
    if (slot >= NET_MAX_PLAYERS) return 0;
    NetGroupOrder& m = group_scratch;
    if (net_decode_group_order(message + NET_HEADER_SIZE, h.total_length - NET_HEADER_SIZE, m) !=
        NetDecode::ok)
        return 0;
    // Owners count from 1 where slots count from 0, so slot 0 owns as player 1.
    const i32 owner = slot + 1;
    i32 x = m.x;
    // Replaces the sender's path number with the one the same points have on this machine. Done
    // once, before the loop, so the whole group shares one path.
    if (net_unit_order_has_path(m.code, m.x)) x = net_intern_patrol_path(m.patrol_path);
    const i32 common_target = live_row_of(m.target_id);
    // Masked again on arrival, so that stray high bits cannot mix with the owner byte put above it
    // further down.
    const u32 serial = static_cast<u32>(m.serial) & OBJ_ID_SERIAL_MASK;
    const bool unit_targets = net_group_order_has_unit_targets(m);
    const bool unit_points = net_group_order_has_unit_points(m);
    i32 ordered = 0;
    for (i32 i = 0; i < m.count; ++i) {
        const size_t k = static_cast<size_t>(i);
        const i32 id = m.unit_ids[k];
        const i32 row = live_row_of(id);
        // A player orders only his own units: another's listed here is
        // passed over, and the rest of the group still obeys.
        if (row == 0 || !obj_id_belongs_to(id, owner)) continue;
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        // Units that are ending, running a script or out of strength take no order. This comes
        // before anything is written, so a passed-over unit keeps its place and its old order.
        if (o.process == obj_state_end || o.process == obj_state_countdown_kill ||
            o.process == fx_run_script || strength(o) <= 0)
            continue;
        // A position no honest machine holds would be the unit's undoing here.
        if (!obj_position_acceptable(m.placement_x[k], m.placement_y[k])) continue;
        // The unit leaves its old command lists before it gets the new order.
        obj_remove_from_command_lists(row);
        // Puts the unit where the sender had it when ordering, so that both machines start the
        // order from the same spot. The position index must then be told, since the coordinates
        // were written directly.
        p.x = m.placement_x[k];
        p.y = m.placement_y[k];
        obj_index_moved(row);
        // Owner 2 with serial 5 gives 0x02000005. A serial of 0 leaves the unit's earlier one in
        // place.
        if (serial != 0) o.order_serial = static_cast<i32>(static_cast<u32>(owner) << 24 | serial);
        const i32 target = unit_targets ? live_row_of(m.target_ids[k]) : common_target;
        i32 order_x = unit_points ? m.unit_x[k] : x;
        i32 order_y = unit_points ? m.unit_y[k] : m.y;
        // A target that is alive here overrides the point sent: the order goes to where the target
        // stands on this machine, cut to whole coordinates. When the target is not found, the
        // point from the message is used.
        if (target > 0) {
            order_x = static_cast<i32>(placement_table[target].x);
            order_y = static_cast<i32>(placement_table[target].y);
        }
        net_unit_update_ms[row] = host_tick_ms();
        {
            // The inner braces end the scope object's life right after this one order, before the
            // next unit is handled.
            OrderScope received(ORDER_FLAG_RECEIVED);
            ai_give_order_unqueued(row, order_x, order_y, target, m.code);
        }
        ++ordered;
    }
    return ordered;
}

// --- Repair countdown -----------------------------------------------------------

namespace {

// Two repair steps are made per call; every fifth step costs one supply.
constexpr i32 REPAIR_STEPS_PER_CALL = 2;
// The steps are counted in countdown_2, so a repair of 20 steps costs 4 supplies.
constexpr i32 REPAIR_STEPS_PER_SUPPLY = 5;
// Three for each of the two steps, matching the `damage * 3 + 1` the countdown starts from.
constexpr i32 REPAIR_COUNTDOWN_PER_CALL = 6;

// The repair is over: the damage is gone and so is the smoke it raised.
void end_repair(i32 row, bool announce) {
    // countdown_2 is left standing, because net_send_countdown_end reads it afterwards as the
    // number of steps made.
    ObjectRecord& o = object_table[row];
    o.countdown_1 = 0;
    o.units_lost = 0;
    o.unit_damage = 0;
    o.damage_events = 0;
    // Smoke columns belong to the unit through group_key, which holds the unit's id and not its
    // row.
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (r != row && obj_live_row(r) && object_table[r].process == fx_state_smoke_column &&
            object_table[r].group_key == o.id)
            obj_kill(r);
    // Just the machine whose own side the unit is on tells the others, so one repair is not
    // announced by several machines.
    if (announce && network_on() && placement_table[row].side == SIDE_OWN) net_send_countdown_end(row);
}

} // namespace

// Makes one call's worth of repair. Returns the countdown left, 0 once the repair is over and -1
// for a row that is out of range or free. A first call sets the countdown and repairs nothing; the
// calls after it take damage off until end_repair clears the rest.
i32 net_step_unit_countdown(i32 row, i32 finish) {
    if (row < 0 || row >= OBJ_TABLE_ROWS || obj_row_is_free(row)) return -1;
    ObjectRecord& o = object_table[row];
    const bool has_def = o.def != DEF_NONE;
    if (o.unit_damage == 0 && o.units_lost == 0) {
        o.countdown_1 = 0;
        if (has_def) end_repair(row, true);
        return 0;
    }
    // A nonzero `finish` ends the repair at once: no supply is spent and nothing is announced.
    if (finish != 0) {
        o.countdown_1 = 0;
        if (has_def) end_repair(row, false);
        return 0;
    }
    if (o.countdown_1 == 0) {
        // In 64 bits: the words come from saves and peers; the damage is a
        // 16-bit value, as is the countdown.
        const i16 damage = static_cast<i16>(static_cast<i64>(o.unit_health) * o.units_lost + o.unit_damage);
        // Three counts per point of damage plus one. With a health of 100, one unit lost and a
        // damage of 20, the total is 120 and the countdown starts at 361. The extra one keeps it
        // above zero while the last points go: a damage of 10 starts at 31, stands at 1 after five
        // calls with the damage gone, and the sixth call ends the repair.
        o.countdown_1 = static_cast<i16>(damage * 3 + 1);
        o.countdown_2 = 0;
        return o.countdown_1;
    }
    // Without supply the repair pauses: the countdown stays as it is and goes on when supply
    // returns.
    if (ai_side_supply(row) < 1) return o.countdown_1;
    o.countdown_1 = static_cast<i16>(o.countdown_1 - REPAIR_COUNTDOWN_PER_CALL);
    for (i32 k = 0; k < REPAIR_STEPS_PER_CALL; ++k) {
        // An odd damage runs out after the first of the two steps; the second is then skipped and
        // not counted towards supply.
        if (o.unit_damage == 0) continue;
        o.countdown_2 = static_cast<i16>(o.countdown_2 + 1);
        // In a network game the repair steps run for other sides' units too, but supply is taken
        // just for the own side.
        if (o.countdown_2 % REPAIR_STEPS_PER_SUPPLY == 0 &&
            (!network_on() || placement_table[row].side == SIDE_OWN))
            ai_spend_supply(row, 1);
        --o.unit_damage;
        // When the damage of one unit is used up, the repair goes on into a lost one: with a
        // health of 100, a damage of 1 and one unit lost, this step leaves none lost and a damage
        // of 99.
        if (o.unit_damage < 1 && o.units_lost != 0) {
            --o.units_lost;
            o.unit_damage = o.unit_health - 1;
        }
    }
    if (o.countdown_1 > 0) return o.countdown_1;
    end_repair(row, true);
    return 0;
}

i32 net_encode_countdown_end(const NetCountdownEnd& m, u8* out) {
    net_put_i32(out, m.unit_id);
    net_put_i32(out + 4, m.check_id);
    net_put_i32(out + 8, m.steps);
    return NET_COUNTDOWN_END_PAYLOAD;
}

NetDecode net_decode_countdown_end(const u8* in, i32 length, NetCountdownEnd& m) {
    if (in == nullptr || length < NET_COUNTDOWN_END_PAYLOAD) return NetDecode::too_short;
    m.unit_id = net_get_i32(in);
    m.check_id = net_get_i32(in + 4);
    // Narrowed to a signed 16-bit value, the size countdown_2 has where the sender took it from.
    m.steps = static_cast<i16>(static_cast<u32>(net_get_i32(in + 8)) & 0xFFFFu);
    return NetDecode::ok;
}

// Must run while countdown_2 still holds the step count. The unit's id fills both id fields.
void net_send_countdown_end(i32 row) {
    if (!network_on() || !obj_live_row(row)) return;
    const ObjectRecord& o = object_table[row];
    const NetCountdownEnd m{o.id, o.id, o.countdown_2};
    net_encode_countdown_end(
        m, net_begin_message(NET_MSG_COUNTDOWN_END, NET_GROUP_ORDER_LENGTH_WORD, simulation_tick));
    net_send_game_message(NET_HEADER_SIZE + NET_COUNTDOWN_END_PAYLOAD);
}

// --- Unit-state corrections -----------------------------------------------------

namespace {

// Filled row by row by net_collect_unit_state, then sent and emptied by net_send_unit_state_batch.
// Its count is kept in step with net_unit_state_batch_count.
NetUnitStateBatch outgoing;
// The collector's scan starts here; a batch that filled up leaves it after
// the last unit it took, so that every unit gets its turn.
i32 resume_row = 0;
i32 last_taken_row = -1;
// Flipped each time a row is collected; true means that record should carry health.
bool health_turn[OBJ_TABLE_ROWS];

// The adjustable limit can lower the batch size but not raise it past the room in the record
// array.
i32 batch_limit() {
    return net_unit_state_batch_limit < NET_UNIT_STATE_BATCH_MAX ? net_unit_state_batch_limit
                                                                 : NET_UNIT_STATE_BATCH_MAX;
}

bool unit_type(i32 type) {
    return type == DEF_TYPE_LARGEMISSILE || type == DEF_TYPE_LAND || type == DEF_TYPE_SEA ||
           type == DEF_TYPE_AIR;
}

// The host's choice of units worth a correction. It leaves out carried units and aircraft in
// transition, which correctable on the receiving side would refuse anyway.
bool collectable(i32 row, u32 now) {
    if (!obj_live_row(row)) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    const ResourceDef* d = def_of_row(row);
    if (!d || o.id == 0) return false;
    const u32 every = o.speed > 0.0f ? NET_UNIT_STATE_EVERY_MS : NET_UNIT_STATE_STANDING_EVERY_MS;
    // Unsigned subtraction stays right when the millisecond clock wraps: now 5 and a last update
    // at 0xFFFFFFFB give 10.
    if (now - net_unit_update_ms[row] < every) return false;
    // Below OBJ_BLOCK_FIRST, large missiles are the one type that gets corrections.
    if (row < OBJ_BLOCK_FIRST && d->type != DEF_TYPE_LARGEMISSILE) return false;
    if (p.side != SIDE_OWN && p.side != SIDE_OTHER) return false;
    if (!unit_type(d->type)) return false;
    return !ai_is_aircraft_in_transition(row) && !ai_is_taking_off_or_manoeuvring(row) && o.carrier == 0;
}

// Processes a correction must not break into: the unit is going in or out of
// something, is being raised or torn down, or is no unit any more.
bool left_alone(ObjectProcess p) {
    static const ObjectProcess kept[] = {
        ai_state_board_carrier,   ai_state_move_parent,   ai_state_move_from_parent,
        ai_state_slide_to_point,  ai_state_plane_waiting, ai_state_open_silo_fire,
        ai_state_engineer_build,  ai_state_supply_source, obj_state_end,
        obj_state_countdown_kill, wpn_state_death,        wpn_state_burning,
        wpn_state_burning_wreck,  fx_state_burning,       fx_run_script,
        ai_state_wreck,
    };
    for (ObjectProcess k : kept)
        if (p == k) return true;
    return false;
}

// The receiving side's test of its own unit, made before anything of the record is applied. A unit
// ordered or corrected within NET_UNIT_STATE_SETTLE_MS is left be, so a state taken before the
// order cannot undo it.
bool correctable(i32 row, u32 now) {
    const ObjectRecord& o = object_table[row];
    if (o.carrier != 0 || ai_is_aircraft_in_transition(row) || ai_is_taking_off_or_manoeuvring(row))
        return false;
    if (o.launch_countdown != 0 || now - net_unit_update_ms[row] < NET_UNIT_STATE_SETTLE_MS) return false;
    return o.process != nullptr && !left_alone(o.process);
}

// Where no honest host puts a unit: off beyond the map, or at a speed that
// would carry it there within the ticks it is caught up by.
bool plausible(const NetUnitState& s) {
    constexpr f32 fastest = static_cast<f32>(OBJ_ENTRY_MARGIN) / NET_UNIT_STATE_STALE_TICKS;
    return obj_position_acceptable(s.x, s.y) && std::isfinite(s.speed) && std::fabs(s.speed) <= fastest;
}

// Expects a row that passed correctable and a record that passed plausible. It sets the state as
// the host had it at the stamped tick; catch_up then brings it to the present.
void apply_record(i32 row, const NetUnitState& s, i32 taken_tick) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    p.x = s.x;
    p.y = s.y;
    obj_index_moved(row);
    o.speed = s.speed;
    p.target_heading = s.target_heading;
    p.heading = static_cast<i16>(s.heading);
    p.altitude = static_cast<i16>(s.altitude);
    // A code names a behaviour, and no behaviour is sent as the first code:
    // what already runs under the code stays.
    if (s.saved_process != ai_state_index_of(o.saved_process))
        o.saved_process = ai_state_handler_of(s.saved_process);
    if (s.process != ai_state_index_of(o.process)) o.process = ai_state_handler_of(s.process);
    o.state_counter = s.tick_counter;
    // pair_a and pair_b mean countdowns, kill counters or health depending on the flag, so they
    // must not be read without it.
    if (s.pair_flags & NET_UNIT_STATE_PAIR_COUNTDOWN) {
        o.countdown_1 = static_cast<i16>(s.pair_a);
        o.countdown_2 = static_cast<i16>(s.pair_b);
    }
    if (s.pair_flags & NET_UNIT_STATE_PAIR_KILLS) {
        o.kills = static_cast<i16>(s.pair_a);
        o.vehicle_kills = static_cast<i16>(s.pair_b);
    }
    // The record holds the world before the step it is stamped with, and a
    // hit of the step before may have come after it was taken: a hit told
    // since holds newer health than the record.
    if ((s.pair_flags & NET_UNIT_STATE_PAIR_HEALTH) && !net_damage_newer_than(row, taken_tick - 2) &&
        s.pair_a >= 0 && s.pair_a < o.unit_health && s.pair_b >= 0) {
        // A record stamped 101 was taken at step 100. The test above asks for hits after tick 99,
        // so one told at tick 100 or later keeps the damage this machine already has.
        o.unit_damage = s.pair_a;
        o.units_lost = s.pair_b;
    }
    o.move_flags = static_cast<u8>(s.move_flags);
    o.turn_delta = static_cast<i16>(s.turn_delta);
    o.state_step = s.behaviour_step;
    o.state_data_1 = s.state_data;
    // Targets travel as ids because rows can differ between machines. A target that is not alive
    // here becomes -1.
    const i32 target = live_row_of(s.target_id);
    o.target = target > 0 ? target : -1;
}

// The steps the host made since it took the record: the unit's process, its
// steering and one move step, then its drawn position.
void catch_up(i32 row, i32 ticks) {
    // The unit's own process can end it or change what it runs, so the row is tested afresh before
    // each round and again after each call that may remove it.
    for (i32 t = 0; t < ticks; ++t) {
        ObjectRecord& o = object_table[row];
        if (!obj_live_row(row) || o.def == DEF_NONE || o.process == nullptr) return;
        if (o.process(row) < 0 || !obj_live_row(row)) return;
        const bool aircraft = o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER;
        if (!aircraft) ai_steer_around_blockers(row);
        if (obj_move_step(row) < 0 || !obj_live_row(row)) return;
        ai_smooth_display_position(row);
    }
}

} // namespace

// A dead row gives an empty record with id 0, which a receiver passes over because live_row_of
// finds nothing for 0.
NetUnitState net_unit_state_of(i32 row, bool health) {
    NetUnitState s;
    if (!obj_live_row(row)) return s;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    s.id = o.id;
    s.x = p.x;
    s.y = p.y;
    s.speed = o.speed;
    s.target_heading = p.target_heading;
    s.heading = p.heading;
    s.altitude = p.altitude;
    s.saved_process = ai_state_index_of(o.saved_process) & 0xFF;
    s.process = ai_state_index_of(o.process) & 0xFF;
    s.tick_counter = signed16(o.state_counter);
    // A repair under way matters more than the kill counters.
    const bool repairing = o.countdown_1 != 0 || o.countdown_2 != 0;
    // Health travels in 16-bit halves. A damage of 40000 would arrive as -25536, so a value that
    // does not fit is not sent and the kill counters take its place.
    const bool fits = o.unit_damage >= 0 && o.unit_damage <= INT16_MAX && o.units_lost >= 0 &&
                      o.units_lost <= INT16_MAX;
    // There is room for one pair per record: the countdowns of a repair come first, then health
    // when it is this unit's turn, otherwise the kills.
    if (repairing) {
        s.pair_flags = NET_UNIT_STATE_PAIR_COUNTDOWN;
        s.pair_a = o.countdown_1;
        s.pair_b = o.countdown_2;
    } else if (health && fits) {
        s.pair_flags = NET_UNIT_STATE_PAIR_HEALTH;
        s.pair_a = o.unit_damage;
        s.pair_b = o.units_lost;
    } else {
        s.pair_flags = NET_UNIT_STATE_PAIR_KILLS;
        s.pair_a = o.kills;
        s.pair_b = o.vehicle_kills;
    }
    s.move_flags = o.move_flags;
    s.turn_delta = o.turn_delta;
    s.behaviour_step = signed16(o.state_step);
    s.state_data = signed16(o.state_data_1);
    s.target_id = o.target > 0 && obj_live_row(o.target) ? object_table[o.target].id : 0;
    return s;
}

i32 net_encode_unit_state_batch(const NetUnitStateBatch& m, u8* out) {
    const i32 n = m.count < 0 ? 0 : m.count > NET_UNIT_STATE_BATCH_MAX ? NET_UNIT_STATE_BATCH_MAX : m.count;
    net_put_i32(out, n);
    for (i32 i = 0; i < n; ++i) {
        const NetUnitState& s = m.records[static_cast<size_t>(i)];
        // The length of a payload with i records is also the offset at which record i starts, so
        // encoder and decoder share one formula.
        u8* r = out + net_unit_state_payload_length(i);
        net_put_i32(r, s.id);
        net_put_i32(r + 4, std::bit_cast<i32>(s.x));
        net_put_i32(r + 8, std::bit_cast<i32>(s.y));
        net_put_i32(r + 12, std::bit_cast<i32>(s.speed));
        net_put_i32(r + 16, s.target_heading);
        net_put_i32(r + 20, halves(s.heading, s.altitude));
        // A tick counter of 5, process 3 and saved process 2 make 0x00050302.
        net_put_i32(r + 24, halves(s.tick_counter, (s.process & 0xFF) << 8 | (s.saved_process & 0xFF)));
        net_put_i32(r + 28, halves(s.turn_delta, (s.move_flags & 0xFF) << 8 | (s.pair_flags & 0xFF)));
        net_put_i32(r + 32, halves(s.pair_a, s.pair_b));
        net_put_i32(r + 36, halves(s.behaviour_step, s.state_data));
        net_put_i32(r + 40, s.target_id);
    }
    return net_unit_state_payload_length(n);
}

// Count and length are checked before `m` is touched, so a refused batch changes nothing. Records
// past the count keep whatever they held.
NetDecode net_decode_unit_state_batch(const u8* in, i32 length, NetUnitStateBatch& m) {
    if (in == nullptr || length < 4) return NetDecode::too_short;
    const i32 n = net_get_i32(in);
    // Unlike a group order, a batch of no records is valid.
    if (n < 0 || n > NET_UNIT_STATE_BATCH_MAX) return NetDecode::bad_count;
    if (length < net_unit_state_payload_length(n)) return NetDecode::too_short;
    m.count = n;
    for (i32 i = 0; i < n; ++i) {
        NetUnitState& s = m.records[static_cast<size_t>(i)];
        const u8* r = in + net_unit_state_payload_length(i);
        s.id = net_get_i32(r);
        s.x = std::bit_cast<f32>(net_get_i32(r + 4));
        s.y = std::bit_cast<f32>(net_get_i32(r + 8));
        s.speed = std::bit_cast<f32>(net_get_i32(r + 12));
        s.target_heading = net_get_i32(r + 16);
        const i32 pose = net_get_i32(r + 20), codes = net_get_i32(r + 24), flags = net_get_i32(r + 28);
        const i32 pair = net_get_i32(r + 32), steps = net_get_i32(r + 36);
        s.heading = high16(pose);
        s.altitude = signed16(pose);
        s.saved_process = codes & 0xFF;
        // The shift is done before the mask, which also drops the sign bits a negative word would
        // bring down.
        s.process = codes >> 8 & 0xFF;
        s.tick_counter = high16(codes);
        s.pair_flags = flags & 0xFF;
        s.move_flags = flags >> 8 & 0xFF;
        s.turn_delta = high16(flags);
        s.pair_a = high16(pair);
        s.pair_b = signed16(pair);
        s.behaviour_step = high16(steps);
        s.state_data = signed16(steps);
        s.target_id = net_get_i32(r + 40);
    }
    return NetDecode::ok;
}

// Meant for a scan over the rows in rising order: rows before resume_row are skipped, and once the
// batch is full the remaining rows wait for the next one.
void net_collect_unit_state(i32 row) {
    if (net_state != NET_STATE_HOST || row < resume_row) return;
    i32& count = net_unit_state_batch_count;
    if (count < 0) count = 0;
    if (count >= batch_limit() || !collectable(row, host_tick_ms())) return;
    // Every other correction of a unit carries its health in place of its kills.
    health_turn[row] = !health_turn[row];
    outgoing.records[static_cast<size_t>(count)] = net_unit_state_of(row, health_turn[row]);
    outgoing.count = ++count;
    // The stamp starts the unit's waiting time anew, so collectable refuses it until the interval
    // has passed.
    net_unit_update_ms[row] = host_tick_ms();
    last_taken_row = row;
}

void net_send_unit_state_batch() {
    i32& count = net_unit_state_batch_count;
    const bool full = count >= batch_limit();
    // Worked out before the count is cleared. If a full batch ended with row 57, the next scan
    // starts at 58; a batch with room left reached the end of the scan, and the next one starts at
    // 0.
    resume_row = full && last_taken_row >= 0 ? last_taken_row + 1 : 0;
    // A machine that is not the host drops what was collected, so that an old batch cannot go out
    // if it becomes host later.
    if (net_state != NET_STATE_HOST || count < 1) {
        count = outgoing.count = 0;
        return;
    }
    outgoing.count = count > NET_UNIT_STATE_BATCH_MAX ? NET_UNIT_STATE_BATCH_MAX : count;
    // Stamped with the step the records hold the state before: the state of
    // the step just made is where the next one starts.
    u8* payload = net_begin_message(NET_MSG_UNIT_STATE_BATCH, net_unit_state_payload_length(outgoing.count),
                                    simulation_tick + 1);
    const i32 bytes = net_encode_unit_state_batch(outgoing, payload);
    count = outgoing.count = 0;
    // Unreliable: a receiver ignores a batch eight ticks old and a resend
    // comes a second later at the soonest, so a kept batch could only crowd
    // lost orders out of the resend pass. The next batch makes up for a lost one.
    net_send_game_message(NET_HEADER_SIZE + bytes, false);
}

const NetUnitStateBatch& net_outgoing_unit_states() {
    return outgoing;
}

// Clears the scan position and the health turns along with the counts, so that a new session
// starts at row 0. The old records stay in memory but count as unused.
void net_reset_unit_state_batch() {
    outgoing.count = 0;
    net_unit_state_batch_count = 0;
    resume_row = 0;
    last_taken_row = -1;
    std::fill(std::begin(health_turn), std::end(health_turn), false);
}

// Carries out a batch from the host: each record is checked, applied and stepped forward on its
// own, so one refused unit does not stop the others.
void net_apply_unit_state_batch(const u8* message) {
    if (message == nullptr) return;
    const NetMessageHeader h = net_decode_header(message);
    // Only the host decides where units stand.
    if (h.origin == 0 || h.origin != net_host_player_id) return;
    static NetUnitStateBatch batch;
    if (net_decode_unit_state_batch(message + NET_HEADER_SIZE, h.total_length - NET_HEADER_SIZE, batch) !=
        NetDecode::ok)
        return;
    // Subtracted in 64 bits, so an extreme tick in the header cannot overflow. A batch stamped 101
    // that is handled at tick 104 has an age of 3 and gets three catch-up steps.
    const i64 age = static_cast<i64>(simulation_tick) - h.tick;
    if (age >= NET_UNIT_STATE_STALE_TICKS) return;
    // A batch stamped ahead of this machine's tick is applied as it stands, with no steps to catch
    // up.
    const i32 ticks = age > 0 ? static_cast<i32>(age) : 0;
    const u32 now = host_tick_ms();
    // Raised for the whole loop, the catch-up steps included. The loop has no early return, and
    // one added there would have to clear the flag first.
    net_applying_unit_state = 1;
    for (i32 i = 0; i < batch.count; ++i) {
        const NetUnitState& s = batch.records[static_cast<size_t>(i)];
        const i32 row = live_row_of(s.id);
        if (row == 0 || object_table[row].def == DEF_NONE || !correctable(row, now)) continue;
        if (!plausible(s)) continue;
        apply_record(row, s, h.tick);
        net_unit_update_ms[row] = now;
        catch_up(row, ticks);
    }
    net_applying_unit_state = 0;
}
