/*
 * Advances the simulation, one step per frame in single play and one to six per running frame in a
 * network game, where a barrier tick can also hold the frame back. A step applies commands,
 * rebuilds the object grid and then runs three passes over the object table. Pass one refreshes
 * timers and flags and adds up power and supply capacity, pass two spends those totals and runs
 * behaviour and movement, and pass three deals with ended rows and trims the table counts. Since
 * the per-side totals are rebuilt during pass one, code in that pass which needs a finished total
 * reads a copy saved from the step before.
 */
#include "sim/sim_step.h"

#include <cstdio>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "ai/auto_engage.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/carrier_links.h"
#include "ai/construction.h"
#include "ai/display_smoothing.h"
#include "ai/ground_movement.h"
#include "ai/group_approach.h"
#include "ai/manoeuvres.h"
#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "ai/supply.h"
#include "ai/unit_statistics.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "host/keys.h"
#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "platform/timers.h"
#include "platform/translate.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "map/fog.h"
#include "map/mission_globals.h"
#include "sim/map_bounds.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "sim/command_lists.h"
#include "sim/position_index.h"
#include "sim/queued_orders.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/weapons.h"
#include "ui/alert.h"
#include "ui/formations.h"
#include "ui/order_lines.h"

i32 simulation_tick = 0;
i32 frame_count = 0;
i32 slow_count = 0;
i32 slow_count_seen = 0;
i32 tick_phase = 0;
i32 view_keys = 0;
// Impact effects made this step. Nothing limits effects by it yet: no rule of
// play or drawing reads it.
i32 impact_counter = 0;
i32 fog_cycle = 0;
// Produced and margin both start from 1, so their sum is 2 + 2 x production - use. With 10
// produced, a use of 23 gives -1 and still holds, while 24 gives -2 and counts as failed.
i32 side_power_produced[SIM_SIDES] = {1, 1};
i32 side_power_used[SIM_SIDES] = {0, 0};
i32 side_power_margin[SIM_SIDES] = {1, 1};
i32 side_supply_table[SIM_SIDES];
i32 side_supply_cap_table[SIM_SIDES];
i32 alarm_timer = 0;
i32 sim_wait_frames = 0;
i32 profiled_state_code = 0;

namespace {

constexpr i32 TIMER_AI_MOVE = 7;
constexpr i32 TIMER_AI_ONLY = 10;
constexpr i32 TIMER_RESOURCE_COMMANDS = 11;
constexpr i32 FOG_CYCLE_STEPS = 30;
constexpr i32 FOG_REVEAL_VALUE = 254;
constexpr i32 FOG_REVEAL_EVERYWHERE = 100000;
constexpr i32 MAP_MARGIN = 10;
constexpr i32 NAVAL_BORDER = 36;
constexpr i32 BANK_STEP = 30;
constexpr i32 JAM_MARKER_EVERY = 30;
constexpr i32 SEEN_STEPS = 10;
constexpr i32 ALARM_CALM_RESTART = 249;
constexpr i32 WAIT_REPORT_FRAMES = 6;
constexpr i32 WAIT_BANNER_LAG = 101;

// Messages counted when the previous step ended: a step after which none
// went out reports its tick instead.
i32 messages_at_last_step = 0;
// The barrier this machine last said it stands at.
i32 barrier_said = 0;

i32 armor_of(const ResourceDef* d) { return d ? d->armor_class : 0; }

bool is_dead(const ObjectRecord& o) { return o.process == obj_state_end; }

bool is_dying(const ObjectRecord& o) {
    return o.process == wpn_state_death || o.process == obj_state_countdown_kill || o.process == obj_state_end;
}

// Leaves index untouched when it returns false, so callers must test the result before using it.
// Neutral rows fail here and so stay out of the side tables.
bool side_index(u8 side, i32* index) {
    if (side != SIDE_OWN && side != SIDE_OTHER) return false;
    *index = side - 1;
    return true;
}

// In 64 bits: the words come from saves and peers too.
i64 health_left(const ObjectRecord& o) {
    // The unit being hit has its damage counted apart from the units already gone: 100 health in
    // units of 10, with 3 lost and 4 damage on the next, leaves 66.
    return static_cast<i64>(o.max_health) - static_cast<i64>(o.units_lost) * o.unit_health - o.unit_damage;
}

// --- Frame driver ------------------------------------------------------------------

void show_waiting_banner() {
    // An out-of-range slot falls back to 0, so the name table is never read outside its bounds.
    const i32 slot = net_slowest_slot >= 0 && net_slowest_slot < NET_MAX_PLAYERS ? net_slowest_slot : 0;
    char text[256];
    std::snprintf(text, sizeof text, "%s%s", plat_translate_text("Waiting for\n", 0), net_player_name_table[slot]);
    hud_show_alert_notice(text);
}

void network_frame() {
    // A pause must not survive into a network step: obj_run_tick would skip its work while the
    // loop below still advanced simulation_tick, and this machine would drift from the others.
    simulation_paused = 0;
    net_unit_state_batch_count = 0;
    // The first step's tick report counts what this network step sends.
    messages_at_last_step = net_messages_sent;
    net_set_own_tick(simulation_tick);
    net_run_local_command_queue();
    net_receive_messages();
    net_resend_unacknowledged();
    net_check_player_timeouts();
    const i32 slowest = net_slowest_player_tick();
    const i32 fastest = net_fastest_player_tick();
    // At a barrier: this machine says it stands there once it may (at once,
    // then now and then for a report lost), and goes on once everybody has.
    const bool at_barrier = net_is_barrier_tick(simulation_tick) != 0;
    const bool held = at_barrier && net_barrier_held(simulation_tick);
    if (at_barrier && (held || slowest < simulation_tick)) {
        // With this machine at tick 1000, a slowest player at 898 (102 behind) brings up the
        // banner and one at 899 does not.
        if (simulation_tick - slowest > WAIT_BANNER_LAG) show_waiting_banner();
        const bool first_say = !held && barrier_said != simulation_tick;
        // The increment stands on the left of the || so that it happens in every waiting frame,
        // the first included. Otherwise the every-sixth-frame rhythm would slip.
        if (++sim_wait_frames % WAIT_REPORT_FRAMES == 0 || first_say) {
            net_send_tick_report(simulation_tick);  // the tick before while held
            net_set_own_tick(simulation_tick);
            // Recorded only when not held, so the first frame after the hold ends still counts as
            // first_say and reports at once.
            if (!held) barrier_said = simulation_tick;
        }
        // No step runs, so simulation_tick and the slow count stand still; only frame_count goes
        // on, in the caller.
        return;
    }
    if (at_barrier) {
        // Reached without a report when the others were already here on this machine's first frame
        // at the barrier; they still need to hear from it before it goes on.
        if (barrier_said != simulation_tick) net_send_tick_report(simulation_tick);
        net_pass_barrier(simulation_tick);
    }
    sim_wait_frames = 0;
    // At least one step runs, then more while this machine is over one tick behind the fastest. At
    // tick 100 with the fastest at 104, the steps for 100, 101 and 102 run and the loop stops at
    // 103.
    i32 steps = 0;
    do {
        // The first round's commands were already taken at the top of the frame.
        if (steps > 0) net_run_local_command_queue();
        // A frame here runs no step or several, as this machine keeps pace:
        // what single play does once a frame goes with the step instead, so
        // that every machine does it at the same ticks.
        path_smooth_next();
        obj_run_tick();
        // Counted after the step, so the step at tick 32 is the one that finds slow_count changed
        // and pays supplies.
        if (simulation_tick % 32 == 31) ++slow_count;
        // The same test as at the end of pass_two, which collects the unit states on this tick.
        // Both must see one value of simulation_tick, so it may only be raised further down.
        if (simulation_tick % 10 == 0) net_send_unit_state_batch();
        net_flush_object_events();
        if (simulation_tick % 6 == 0 && net_messages_sent == messages_at_last_step) net_send_tick_report(simulation_tick);
        messages_at_last_step = net_messages_sent;
        net_set_own_tick(simulation_tick);
        ++simulation_tick;
        net_flush_send_queue();
        ++steps;
    } while (steps < SIM_MAX_CATCH_UP_STEPS && simulation_tick < fastest - 1);
}

// --- Pass 1 --------------------------------------------------------------------------

struct PowerSeen {
    i32 produced, margin;  // side 1's, from the previous step
};

void reveal_fog(i32 row, const ResourceDef* d, const PowerSeen& seen) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.side != SIDE_OWN && p.side != SIDE_OTHER) return;
    if (o.process == fx_run_script || obj_is_outside_map(row, MAP_MARGIN) || (o.flags & OBJF_SUPPLY_CARRIER))
        return;
    const bool satellite = armor_of(d) == ARMOR_SATELLITE;
    // Uses the previous step's power because this step's totals are still being added up row by
    // row; reading them here would make the answer depend on the row order.
    if (satellite && p.side == SIDE_OWN && seen.produced + seen.margin < -1) return;
    const i32 x = obj_truncate_coordinate(p.x), y = obj_truncate_coordinate(p.y);
    // Spreads the work over 30 steps: row 67 has its turn when fog_cycle is 7. Through tick 20
    // each row reveals in every step, so the opening view doesn't fill in piecemeal.
    bool due = simulation_tick <= 20 || row % FOG_CYCLE_STEPS == fog_cycle;
    // Own objects on screen can't wait for their turn: a moving one reveals in each step, and one
    // that cannot move does so once visibility at its place has dropped to 9 or less.
    if (!due && p.side == SIDE_OWN && ai_is_on_screen(row)) {
        const bool moving = o.vel_x != 0.0f || o.vel_y != 0.0f;
        due = moving || (o.max_speed <= 0.0f && fog_visibility_at(x, y) <= 9);
    }
    if (!due || fog_setting == 0) return;
    i32 radius = o.sight;
    if (d && (d->type == DEF_TYPE_BUILDING || d->type == DEF_TYPE_LANDBASE)) radius *= 4;
    if (satellite && p.side == SIDE_OTHER && net_state == NET_STATE_OFF) radius = FOG_REVEAL_EVERYWHERE;
    // The sign of the value keeps the two sides apart: positive for side 1, negative for side 2.
    fog_reveal_circle(x, y, p.side == SIDE_OWN ? FOG_REVEAL_VALUE : -FOG_REVEAL_VALUE, radius);
}

void tally_power(i32 row, const ResourceDef* d) {
    const ObjectRecord& o = object_table[row];
    i32 s = 0;
    if (!d || !side_index(placement_table[row].side, &s)) return;
    // Positive values produce power and negative ones use it.
    i32 t = d->fuel_burn[0];
    // A construction site of side 1 draws 2 on top of its own use: with a value of -5 it takes 7
    // in all.
    if (s == 0 && o.process == ai_state_build_building && t < 1) {
        side_power_used[0] += 2;
        side_power_margin[0] -= 2;
    }
    if (t == 0) return;
    // Weather or night halves a power plant in whole numbers, so 7 gives 3. Consumers keep their
    // full draw.
    if (d->armor_class == ARMOR_POWER_PLANT && t > 0 && (mission_weather != 0 || night_mission != 0)) t /= 2;
    if (t < 0) side_power_used[s] += -t;
    else side_power_produced[s] += t;
    side_power_margin[s] += t;
}

void count_unit(i32 row) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // The counted flag makes this happen once per object. A construction site is passed over until
    // its process changes, and an object off the map until it has come inside, so each is tried
    // again every step.
    if (o.counted || o.process == ai_state_build_building) return;
    const i32 x = obj_truncate_coordinate(p.x), y = obj_truncate_coordinate(p.y);
    if (!obj_point_inside_map(x, y)) return;
    if (o.move_mode == MOVE_MODE_NAVAL) {
        if (obj_is_outside_map(row, NAVAL_BORDER)) return;
        o.state_data_2 = 2;
    }
    ai_count_unit_class(o.def, p.side);
    o.counted = 1;
}

void force_processes(i32 row, const ResourceDef* d) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const i32 armor = armor_of(d);
    // A row already running its script is left alone; without that test the registers would be
    // cleared every step and the script would never get past its start.
    if (armor == ARMOR_PARTICLE && !is_dying(o) && o.process != wpn_impact && o.process != fx_run_script &&
        d->particle_script != 0 && p.kind != PLACE_KIND_HELD) {
        o.process = fx_run_script;
        o.particle_registers_2[0] = 0;
        for (i32 i = 3; i <= 7; ++i) o.particle_registers_2[i] = 0;
        for (i32 i = 10; i <= 13; ++i) o.particle_registers_2[i] = 0;
        o.particle_registers[5] = d->particle_script;
        o.particle_registers[6] = 0;
        o.drawn_x = obj_truncate_coordinate(p.x);
        o.drawn_y = obj_truncate_coordinate(p.y);
    }
    if (p.side == SIDE_NEUTRAL) return;
    // In a network game only this machine's own supply rows are switched here; those of the other
    // side are left as they are.
    if (d->supply_line[0] != 0 && (net_state == NET_STATE_OFF || p.side == SIDE_OWN) &&
        o.process != ai_state_engineer_build && o.process != ai_state_supply_source) {
        o.process = ai_state_supply_source;
        p.initial_state = 0;
        o.mode_byte = 0;
    }
    // The mode byte set below makes this a one-time change, so a silo's later states aren't thrown
    // back to the opening one each step.
    if (armor == ARMOR_SILO && !is_dying(o) && o.mode_byte != MODE_OPEN_SILO) {
        o.process = ai_state_open_silo_fire;
        p.initial_state = STATE_OPEN_SILO_FIRE;
        o.mode_byte = MODE_OPEN_SILO;
    }
    if (armor == ARMOR_CARRIER && o.process != ai_auto_engage) {
        o.process = ai_state_wait_and_defend;
        p.altitude = 0;
    }
    if (armor == ARMOR_LOOPING_EFFECT) {
        o.process = fx_state_loop_anim;
        p.altitude = 1;
    }
    if (armor == ARMOR_SUPPLY_STATION) o.process = ai_state_supply_station;
}

void fixed_altitude(i32 row, const ResourceDef* d) {
    PlacementRecord& p = placement_table[row];
    const i32 armor = armor_of(d);
    if (armor == ARMOR_SUNKEN || armor == ARMOR_HIDDEN_ART ||
        (armor >= ARMOR_SUNKEN_DEEP && armor <= ARMOR_SUNKEN_DEEP_LAST))
        p.altitude = -3;
    if (armor == ARMOR_PAD) {
        p.altitude = -3;
        // A pad knows just two headings. Heading and target are set together so that it snaps into
        // place and has no turn left to make.
        const i32 h = p.heading > ANGLE_HALF_TURN ? 3780 : 1720;
        p.heading = static_cast<i16>(h);
        p.target_heading = h;
    }
}

void launch_smoke(i32 row) {
    ObjectRecord& o = object_table[row];
    // Aboard a carrier that is not launching itself the puffs would rise out
    // of the carrier: none are made, but the count goes on.
    const i32 carrier = obj_linked_row(o.carrier);
    const bool hidden = carrier >= 0 && object_table[carrier].smoke >= -29 && object_table[carrier].smoke <= 29;
    // Counts up from a large negative value towards -80, where it drops to 0. Puffs come at -120,
    // -116, -112, -108 and -104, five in all; the rest of the count makes none.
    if (o.smoke < -100) {
        const i32 puff_def = hidden ? 0 : def_find_by_name("SmokePuf");
        if (puff_def > 0 && o.smoke >= -120 && o.smoke % 4 == 0) {
            const PlacementRecord& p = placement_table[row];
            spawn_context.effect_flag = SPAWN_EFFECT;
            const i32 puff = obj_spawn(puff_def, o.drawn_x, o.drawn_y,
                                       static_cast<i16>(p.target_heading), fx_state_smoke_puff,
                                       static_cast<i16>(o.drawn_altitude), SIDE_NEUTRAL);
            // The spawn may give no usable row, so the result is checked before any field of the
            // puff is written.
            if (obj_row_in_table(puff) && !obj_row_is_free(puff)) {
                ObjectRecord& s = object_table[puff];
                placement_table[puff].kind = PLACE_KIND_SMOKE;
                s.state_counter = 1;
                s.vel_x = s.vel_y = s.vel_z = 0.0f;
                s.carrier = s.boarding_carrier = 0;
                s.zoom = 1.5f;
            }
        }
        ++o.smoke;
    } else if (o.smoke <= -81) {
        ++o.smoke;
    } else if (o.smoke == -80) {
        o.smoke = 0;
    }
}

void surfacing(i32 row) {
    ObjectRecord& o = object_table[row];
    if (!(o.flags & OBJF_SUBMERGED)) return;
    // Damage forces a submerged object up at 30 percent health or less, 60 of 200 for example, but
    // not under pack ice. The count starts only from 0, so one already running isn't restarted.
    if (o.terrain != TERRAIN_ICEPACK) {
        // In doubles: exact for any real health, and no overflow for a word
        // from a save or a peer.
        if (static_cast<f64>(health_left(o)) * 100.0 <= static_cast<f64>(o.max_health) * 30.0 && o.smoke == 0)
            o.smoke = 1;
        // The count goes from 1 to 2 in its first step and ends the 78th at 79, so the object
        // surfaces in the 79th if nothing else changes the counter.
        if (o.smoke > 78) o.flags &= ~OBJF_SUBMERGED;
    }
    if (!(o.flags & OBJF_SUBMERGED)) return;
    // Reached only while still submerged. Under pack ice the count can pass 79; it then flips to
    // -80, which launch_smoke puts back to 0 in the next step.
    if (o.smoke > 0) {
        ++o.smoke;
        if (o.smoke > 79) o.smoke = -o.smoke;
    } else if (o.smoke < 0) {
        ++o.smoke;
    }
}

void seen_mark(i32 row, const ResourceDef* d) {
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // Tested before the mark is renewed, so the flag outlives the last sighting: the timer ends
    // that step at 9, reaches 0 nine steps later and the flag falls in the step after.
    if (o.seen_timer < 1) o.flags &= ~OBJF_SEEN;
    const bool damaged = o.units_lost > 0 || o.unit_damage > 0;
    const bool missile = d && d->type == DEF_TYPE_LARGEMISSILE;
    if (p.side == SIDE_OTHER && d && (!damaged || o.smoke != 0) && o.carrier == 0 &&
        (p.kind == PLACE_KIND_OBJECT || missile) && !obj_is_outside_map(row, MAP_MARGIN) &&
        fog_visibility_at(obj_truncate_coordinate(p.x), obj_truncate_coordinate(p.y)) != 0) {
        o.flags |= OBJF_SEEN;
        // Raises the timer but never shortens a longer one set elsewhere.
        if (o.seen_timer < SEEN_STEPS) o.seen_timer = SEEN_STEPS;
        // Repeats the warning every 32 ticks for as long as the missile stays in view.
        if (missile && simulation_tick % 32 == 0) {
            snd_play(SFX_TARGET, 16384, 16384);
            hud_show_alert_notice(plat_translate_text("Long Range Missile\nLaunch Detected...", 0));
            hud_set_alert_notice_target(row, obj_truncate_coordinate(p.x), obj_truncate_coordinate(p.y));
        }
    }
    // A negative timer (only a save or a peer can hold one) has run out.
    if (o.seen_timer > 0) --o.seen_timer;
    else o.seen_timer = 0;
}

void count_down(i32& v) {
    if (v != 0) --v;
}

void pass_one(i32 row, const PowerSeen& seen) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    const bool unused = o.def == DEF_NONE || p.graphic == GFX_FREE;
    // The step cleared all path reference counts beforehand, so each live row visited here has to
    // add its own again.
    if (!unused && !is_dead(o)) path_add_reference(row);
    // Stands before the return below because the countdown must also run for rows that are unused
    // or dead.
    if (o.countdown_1 > 0) net_step_unit_countdown(row, 0);
    if (unused || is_dead(o) || obj_row_is_free(row)) return;
    const ResourceDef* d = def_of_row(row);
    if (!d) return;

    reveal_fog(row, d, seen);
    count_down(o.fire_count);
    if (p.altitude < 1 && o.alt_delta < 0) p.altitude = static_cast<i16>(o.alt_delta);
    // Marks that hold for one step only. They are wiped here so that whatever pass two sets starts
    // from a clean state.
    o.damage_events = 0;
    o.flags &= ~(OBJF_DAMAGE_PASSED | OBJF_ENGAGED);
    o.state_flags &= ~STATEF_FORCE_MOVE;
    tally_power(row, d);
    i32 s = 0;
    if (d->supply_storage > 0 && side_index(p.side, &s)) {
        // Adds to the base capacity that obj_update_all put in before the pass; the sum stops at
        // SUPPLY_CAPACITY_MAX.
        side_supply_cap_table[s] += d->supply_storage;
        if (side_supply_cap_table[s] > SUPPLY_CAPACITY_MAX - 1) side_supply_cap_table[s] = SUPPLY_CAPACITY_MAX;
    }
    if (o.move_mode == MOVE_MODE_NAVAL) {
        if (obj_is_outside_map(row, -NAVAL_BORDER)) {
            o.flags |= OBJF_NAVAL_BORDER;
        } else if (o.flags & OBJF_NAVAL_BORDER) {
            o.flags &= ~OBJF_NAVAL_BORDER;
            o.state_data_2 = 2;
        }
    }
    count_unit(row);
    // Refilled in each step spent at altitude 0 or below, so an aircraft on the ground is always
    // fully loaded.
    if (p.altitude < 1) o.ammo = d->air_ammo;
    if (o.process == fx_run_script) o.mode_byte = MODE_PARTICLE_SCRIPT;
    // A plane flying straight levels out. One that is turning keeps its bank,
    // since its turn rate grows with the bank (a plane levelled every step
    // would turn one unit a step), and so does one rolling down the runway
    // or climbing away, whose roll angle its take-off sets.
    if (o.mode_byte == MODE_PLANE && p.altitude > 1 && p.roll != 0 && !ai_is_taking_off_or_manoeuvring(row) &&
        p.heading == p.target_heading && o.target_roll == 0 && p.kind == PLACE_KIND_OBJECT)
        p.roll = 0;
    if (o.target_roll != 0) {
        // Rolls at most 30 units a step and lands exactly on the target: from 0 to 75 it goes 30,
        // 60, 75. A target of 0 is not handled here but by the levelling above.
        const i32 gap = o.target_roll - p.roll;
        p.roll = static_cast<i16>(gap > BANK_STEP ? p.roll + BANK_STEP : gap < -BANK_STEP ? p.roll - BANK_STEP : o.target_roll);
    }
    // An object that can move on ocean but hardly on hard dirt counts as naval. The infantry test
    // comes after and overrides it.
    if (d->terrain_speed[TERRAIN_OCEAN] > 0.0f && d->terrain_speed[TERRAIN_HARD_DIRT] <= 0.15f) o.move_mode = MOVE_MODE_NAVAL;
    if (def_is_infantry(row)) o.move_mode = 1;
    force_processes(row, d);
    fixed_altitude(row, d);
    if (o.jam_count != 0) {
        if (o.jam_count % JAM_MARKER_EVERY == 0) ai_spawn_jam_marker(row);
        // Sight is a quarter of the definition's range while jammed, 2 instead of 8 for example.
        // The last step, at count 1, puts the full range back before the count reaches 0.
        o.sight = o.jam_count == 1 ? d->visual_range : d->visual_range / 4;
        --o.jam_count;
    }
    launch_smoke(row);
    surfacing(row);
    if (p.altitude > 1 && o.turn_delta != 0) --o.turn_delta;
    if (o.self_destruct != 0) {
        --o.self_destruct;
        if (o.self_destruct <= 0) {
            o.self_destruct = -1;
            wpn_blast_around_object(row, 32, 1000);
            ai_spawn_impact_effect(row);
        }
    }
    count_down(o.engage_timer);
    if (o.carrier != 0) o.pad = o.carrier;
    seen_mark(row, d);
}

void music_mood_step() {
    // The timer runs out in the attack mood only when no fade is under way. At 0 it starts the
    // fade to calm and restarts at 249, which the other branch then counts off.
    const bool attack = music_mood == MUSIC_MOOD_ATTACK && music_fade_out == 0 && music_fade_in <= 0;
    if (attack) {
        if (alarm_timer == 0) {
            music_next_mood = MUSIC_MOOD_CALM;
            music_fade_out = 1;
            alarm_timer = ALARM_CALM_RESTART;
        } else {
            --alarm_timer;
        }
    } else if (alarm_timer != 0) {
        --alarm_timer;
    }
}

// --- Pass 2 --------------------------------------------------------------------------

void supply_income(i32 row, const ResourceDef* d) {
    i32 s = 0;
    if (!d || !side_index(placement_table[row].side, &s)) return;
    const i32 f = d->supplies;
    i32 income = 0;
    // Upkeep is charged even when the store is full; only positive income stops at the capacity.
    if (f < 0) {
        income = f;
    } else if (side_supply_table[s] >= side_supply_cap_table[s]) {
        income = 0;
    } else {
        i32 share = 0;
        // Income follows the ratio of power made to power used, but never exceeds the definition's
        // value: for 20 supplies, 51 made against 100 used gives 10, and 150 against 100 gives 30,
        // cut to 20.
        if (side_power_used[s] != 0 && side_power_produced[s] != 0)
            share = (side_power_produced[s] * 100 / side_power_used[s]) * f / 100;
        else
            share = slow_count % 4 == 0 ? 1 : 0;
        income = f < share ? f : share;
    }
    side_supply_table[s] += income;
    if (side_supply_table[s] < 0) side_supply_table[s] = 0;
}

bool gives_up_boarding(const ObjectRecord& o) {
    if (o.boarding_carrier == 0 || o.carrier != 0) return false;
    const i32 c = obj_linked_row(o.boarding_carrier);
    if (c < 0) return false;
    const ResourceDef* cd = def_of_row(c);
    return (cd && cd->type == DEF_TYPE_LODGETRANSPORT) || object_table[c].carry_state == CARRY_NOT_LISTED;
}

// The object's behaviour for this step; false when the row was freed.
// The handler the "AI-Only" timer measures this step: the one whose state
// code (the lowest code it serves) is the profiled one.
ObjectProcess profiled_process = nullptr;

bool run_process(i32 row) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    // An object aboard a carrier has no behaviour of its own unless it is leaving. The result is
    // still true because the row exists and pass_two goes on with it.
    if (o.carrier != 0 && !ai_is_taking_off_or_manoeuvring(row) && o.process != ai_state_move_from_parent) return true;
    // Read before the launch sequence is stepped, so a process which that might put in place would
    // first run in the next step.
    const ObjectProcess process = o.process;
    if (process) {
        PlatScopedTimer only(process == profiled_process ? TIMER_AI_ONLY : -1, "AI-Only");
        i32 result = 1;
        if (p.side == SIDE_NEUTRAL) {
            // Keeping a formation station replaces the behaviour for this step; the process isn't
            // called as well.
            result = hud_keep_formation_station(row) ? 1 : process(row);
        } else {
            if (o.launch_countdown > 0) obj_step_launch_sequence(row);
            else if (o.launch_countdown < 0) obj_finish_launch_sequence(row);
            // Tested after the countdown was stepped: if it has just come to 0, the behaviour
            // already runs in this same step.
            if (o.stun == 0 && o.launch_countdown == 0) result = hud_keep_formation_station(row) ? 1 : process(row);
        }
        // A negative result means the row was freed, so nothing below may touch o or p.
        if (result < 0) return false;
    }
    if (gives_up_boarding(o)) {
        ai_leave_carrier(row);
        o.home_x = o.aim_x;
        o.home_y = o.aim_y;
        p.heading = static_cast<i16>(p.target_heading);
    }
    return true;
}

bool still_alive(i32 row) { return !obj_row_is_free(row) && object_table[row].def != DEF_NONE; }

void move_row(i32 row, const ResourceDef* d) {
    ObjectRecord& o = object_table[row];
    if (armor_of(d) == ARMOR_SILO) return;
    if (net_state == NET_STATE_OFF) ai_avoid_midair_collision(row);
    const bool aircraft = o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER;
    if (!aircraft) {
        ai_steer_around_blockers(row);
        ai_nudge_stopped_ship(row);
        ai_push_off_overlap(row);
    }
    const bool ground_unit = o.counted && o.move_mode != MOVE_MODE_NAVAL && !aircraft && !(d && d->type == DEF_TYPE_SUPPLY);
    // The row is set only around the move and restored before any return, so later terrain queries
    // aren't answered on behalf of this unit.
    const i32 saved_asking = terrain_asking_row;
    if (ground_unit) terrain_asking_row = row;
    const i32 moved = obj_move_step(row);
    terrain_asking_row = saved_asking;
    if (moved < 0 || !still_alive(row)) return;
    // Passengers and parts follow only once the row has its new position and is known to exist
    // still.
    obj_carry_passengers_along(row);
    wpn_update_part_rows(row);
}

void pass_two(i32 row, bool slow_step) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    if (obj_row_is_free(row) || o.def == DEF_NONE || p.graphic == GFX_FREE || is_dead(o)) return;
    const ResourceDef* d = def_of_row(row);
    // Rows below static_object_count still run their behaviour here, but get no queued orders, no
    // supply income and no movement.
    const bool dynamic = row >= static_object_count;
    if (dynamic && (p.side == SIDE_OWN || p.side == SIDE_OTHER)) obj_run_queued_order(row);
    if (slow_step && dynamic && !(o.flags & OBJF_SUPPLY_CARRIER)) supply_income(row, d);
    ai_update_goal_distance(row);
    count_down(o.engage_data);
    count_down(o.attack_flag);
    // Saved before the behaviour runs, which may change the altitude.
    o.last_altitude = p.altitude;
    if (!run_process(row)) return;
    if (!still_alive(row)) return;
    // The secondary process pauses while the object is avoiding something, except during a launch,
    // which has to go on regardless.
    if (o.secondary_process && (o.launch_countdown != 0 || (o.avoid_count < 1 && o.avoid_hold < 1))) {
        if (o.secondary_process(row) < 0) return;
    }
    if (!dynamic || !still_alive(row) || is_dead(o)) return;
    // A carried object doesn't move by itself, but it may have passengers of its own to take
    // along.
    if (o.carrier != 0) {
        obj_carry_passengers_along(row);
        return;
    }
    move_row(row, d);
    if (still_alive(row) && simulation_tick % 10 == 0) net_collect_unit_state(row);
}

// --- Pass 3 --------------------------------------------------------------------------

void pass_three() {
    i32 last_used = -1, last_static = -1;
    const i32 count = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    for (i32 row = 0; row < count; ++row) {
        const u32 graphic = placement_table[row].graphic;
        if (graphic != GFX_FREE) {
            // Dead rows are skipped by the first two passes and handled here, when no pass is
            // working on them any more. The graphic was read before the call, so a row freed now
            // still counts as used and is trimmed a step later.
            if (object_table[row].process == obj_state_end) obj_state_end(row);
            last_used = row;
            if (graphic <= GFX_OVERLAY_MAX) last_static = row;
        }
        object_table[row].flags &= ~OBJF_COMMANDED;
        object_table[row].formation_state[2] = 0;
    }
    // One past the last row in use, so holes below it stay in the table; with no row in use both
    // counts become 0.
    object_count = last_used + 1;
    static_object_count = last_static + 1;
}

}  // namespace

i32 obj_run_frame_ticks() {
    if (net_state != NET_STATE_OFF) {
        network_frame();
    } else {
        path_smooth_next();
        obj_run_tick();
        ++simulation_tick;
        // Single play counts frames, the network loop ticks, since there a frame may hold no step
        // or several.
        if (frame_count % 32 == 31) ++slow_count;
    }
    ++frame_count;
    return frame_count;
}

void obj_reveal_fog_at_start() {
    // From freshly reset totals this gives 1 + 1, so no satellite is dark yet, and at tick 0 every
    // row is due.
    const PowerSeen seen{side_power_produced[0], side_power_margin[0]};
    for (i32 row = 0; row < object_count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (o.def == DEF_NONE || placement_table[row].graphic == GFX_FREE || is_dead(o) || obj_row_is_free(row))
            continue;
        if (const ResourceDef* d = def_of_row(row)) reveal_fog(row, d, seen);
    }
}

void obj_run_tick() {
    if (simulation_enabled && !simulation_paused) {
        net_begin_step();
        plat_timer_start(TIMER_RESOURCE_COMMANDS, "Resource Commands...");
        obj_run_command_lists();
        obj_mark_commanded();
        hud_advance_order_line_phase();
        if (fog_setting != 0) fog_update_tick();
        // Follows the command lists, so the passes search a grid that already has what the
        // commands changed.
        obj_grid_rebuild();
        path_clear_refcounts();
        plat_timer_stop(TIMER_RESOURCE_COMMANDS);
        impact_counter = 0;
        // In a network game the phase comes from the shared tick, so all machines scan the same
        // share in the same step; a counter of its own could differ between them.
        tick_phase = net_state != NET_STATE_OFF ? simulation_tick % 4 : (tick_phase + 1) % 4;
        hud_update_formation_slots();
        obj_update_all();
        // Only after the passes, since pass two compares the two counts. If slow_count rose
        // several times while paused, that still makes just one slow step.
        slow_count_seen = slow_count;
        ai_tick_arrival_queue();
        path_process_requests();
        path_age_requests();
        trig_handle_event(1, TRIGGER_EVENT_STEP);
        net_end_step();
    }
    // Also done while paused, so a key pressed during a pause isn't taken for a new press
    // afterwards.
    view_keys = obj_manoeuvre_keys_now();
}

i32 obj_manoeuvre_keys_now() {
    return keys_polled_held[VK_F2] ? 1 : keys_polled_held[VK_F3] ? 2 : keys_polled_held[VK_F4] ? 3 : 0;
}

void obj_update_all() {
    // Copied before the loop below resets the totals; pass one needs the finished figures of the
    // step before.
    const PowerSeen seen{side_power_produced[0], side_power_margin[0]};
    for (i32 s = 0; s < SIM_SIDES; ++s) {
        side_supply_cap_table[s] = SUPPLY_CAPACITY_BASE;
        side_power_margin[s] = 1;
        side_power_used[s] = 0;
        side_power_produced[s] = 1;
    }
    // Each arrival still queued for side 1 uses 1 power in advance.
    for (const PendingArrival& a : arrival_queue) {
        if (a.def_word != 0 && a.side == SIDE_OWN) {
            ++side_power_used[0];
            --side_power_margin[0];
        }
    }
    ai_tally_roe_groups();
    fog_cycle = (fog_cycle + 1) % FOG_CYCLE_STEPS;
    obj_index_open();

    // Rows spawned during a pass are visited by it too: the count is read afresh.
    for (i32 row = static_object_count < 0 ? 0 : static_object_count; row < object_count && row < OBJ_TABLE_ROWS; ++row)
        pass_one(row, seen);

    music_mood_step();

    profiled_process = ai_state_handler_of(profiled_state_code);
    // Several state codes can share a handler. Only its lowest code maps back to itself; for the
    // others nothing is timed.
    if (ai_state_index_of(profiled_process) != profiled_state_code) profiled_process = nullptr;
    plat_timer_start(TIMER_AI_MOVE, "AI-Move-Collisions");
    const bool slow_step = slow_count != slow_count_seen;
    // Starts at row 0, unlike pass one, because static rows have behaviours too.
    for (i32 row = 0; row < object_count && row < OBJ_TABLE_ROWS; ++row) pass_two(row, slow_step);
    plat_timer_stop(TIMER_AI_MOVE);

    pass_three();
    obj_index_close();
}

// Leaves profiled_state_code alone, so a chosen measurement carries over into the next mission.
void obj_reset_step_state() {
    simulation_tick = 0;
    frame_count = slow_count = slow_count_seen = 0;
    tick_phase = view_keys = impact_counter = fog_cycle = 0;
    for (i32 s = 0; s < SIM_SIDES; ++s) {
        side_power_produced[s] = side_power_margin[s] = 1;
        side_power_used[s] = 0;
        side_supply_table[s] = 0;
        side_supply_cap_table[s] = SUPPLY_CAPACITY_BASE;
    }
    alarm_timer = 0;
    sim_wait_frames = 0;
    messages_at_last_step = 0;
    // A tick left from an earlier game could match a barrier of the new one, and the first report
    // there would then wait for the sixth frame.
    barrier_said = 0;
}
