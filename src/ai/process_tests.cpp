/*
 * Answers questions about what an object is doing by comparing its process pointer with the
 * handler of a state, and holds small services for sound, supply and selection. The state tests
 * build on each other, from single states up to the wide test for aircraft in transition, and
 * change nothing. Spending supply and the low-supply warning share the time stamp kept here, so
 * that separate sources don't repeat the warning too soon.
 */
#include "ai/process_tests.h"

#include "ai/state_codes.h"
#include "host/clock.h"
#include "map/packages.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/command_classes.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "ui/selection.h"

u32 low_supply_warned_at = 0;
i32 low_supply_warned = 0;

namespace {

// The low-supply warning: after a spend of more than this ...
constexpr i32 LOW_SUPPLY_BIG_SPEND = 50;
// ... that leaves this or less, at most once in this many milliseconds.
constexpr i32 LOW_SUPPLY_LEFT = 5;
constexpr u32 LOW_SUPPLY_WARNING_MS = 10000;
constexpr i32 KEY_U = 'U';
constexpr i32 COMMAND_MODE_BUILD = 9;

// The range test has to come first, as the second test is meant for rows inside the table.
bool live(i32 row) { return obj_row_in_table(row) && !obj_row_is_free(row); }

bool is_aircraft(i32 row) {
    const u8 m = object_table[row].mode_byte;
    return m == MODE_PLANE || m == MODE_HELICOPTER;
}

// Makes no check of its own: callers test the row before they ask.
bool runs(i32 row, i32 state) { return object_table[row].process == ai_state_handler_of(state); }

bool taking_off(i32 row) { return runs(row, STATE_PLANE_TAKE_OFF) || runs(row, STATE_HELI_TAKE_OFF); }

i32 play_move_sound_if_still(i32 row, bool on_ground_only) {
    if (!live(row)) return 0;
    const ObjectRecord& o = object_table[row];
    // Sounds only from a standstill, so an object already rolling doesn't repeat its start sound.
    if (o.vel_x != 0.0f || o.vel_y != 0.0f) return 0;
    if (on_ground_only && placement_table[row].altitude != 0) return 0;
    return ai_play_definition_sound(row);
}

// The entry of the object's build list that a side's supply covers: its
// position in the list, or -1.
i32 affordable_repair_entry(i32 row, i32 supply) {
    const ResourceDef* d = def_of_row(row);
    if (!d || d->building_list < 0 || d->building_list >= build_list_count) return -1;
    const BuildList& list = build_list_table[d->building_list];
    for (i32 k = 0; k < list.row_count; ++k) {
        const i32 r = list.first_row + k;
        if (r < 0 || r >= build_row_count) break;
        // Takes the first repair entry the supply covers, not the cheapest, and returns its place
        // in the list because build_slot counts from there: row 43 of a list starting at 40 gives
        // 3.
        if (build_row_table[r].kind == BUILD_KIND_REPAIR && build_row_table[r].value <= supply) return k;
    }
    return -1;
}

}  // namespace

i32 ai_is_manoeuvring(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    return runs(row, STATE_LOOP_AND_FOLLOW) || runs(row, STATE_LOOPING) || runs(row, STATE_PLANE_VEER_LEFT) ||
           runs(row, STATE_PLANE_VEER_RIGHT);
}

i32 ai_is_diving_or_looping(i32 row) {
    if (!obj_row_in_table(row) || object_table[row].mode_byte == MODE_HELICOPTER) return 0;
    return runs(row, STATE_LOOP_AND_FOLLOW) || runs(row, STATE_LOOPING);
}

i32 ai_is_taking_off_or_manoeuvring(i32 row) {
    if (!obj_row_in_table(row) || !is_aircraft(row)) return 0;
    return taking_off(row) || ai_is_manoeuvring(row);
}

i32 ai_is_aircraft_in_transition(i32 row) {
    if (!obj_row_in_table(row) || !is_aircraft(row)) return 0;
    const ObjectRecord& o = object_table[row];
    // Taxiing: a waiting plane that rolls (the signed components, as the
    // callers only ask it of planes moving off their pad).
    const bool taxiing = runs(row, STATE_PLANE_WAITING) && (o.vel_x > 1.0f || o.vel_y > 1.0f);
    return taxiing || taking_off(row) || runs(row, STATE_LAND_AT_BASE) || ai_is_manoeuvring(row);
}

void ai_start_alarm_timer() {
    // The fade is started only if other music is playing, while the timer below starts afresh at
    // each call and so prolongs a running alarm.
    if (music_mood != MUSIC_MOOD_ATTACK) {
        music_next_mood = MUSIC_MOOD_ATTACK;
        music_fade_out = 1;
    }
    alarm_timer = ALARM_STEPS;
}

i32 ai_play_definition_sound(i32 row) {
    if (!live(row)) return 0;
    const ResourceDef* d = def_of_row(row);
    if (!d || d->move_sound == 0) return 0;
    const PlacementRecord& p = placement_table[row];
    snd_play_at(d->move_sound, static_cast<i32>(p.x), static_cast<i32>(p.y));
    return 1;
}

i32 ai_play_start_sound(i32 row) { return play_move_sound_if_still(row, true); }

i32 ai_play_start_sound_any_altitude(i32 row) { return play_move_sound_if_still(row, false); }

void ai_spend_supply(i32 row, i32 amount) {
    if (!obj_row_in_table(row)) return;
    const u8 side = placement_table[row].side;
    if (net_state == NET_STATE_OFF) {
        // Sides count from 1 and the table from 0. Other sides have no total, so their spending
        // changes nothing.
        if (side == SIDE_OWN || side == SIDE_OTHER) side_supply_table[side - 1] -= amount;
    } else if (side == SIDE_OWN) {
        // Each machine keeps only its own side's total.
        side_supply_table[0] -= amount;
    }
    // On the network a big spend that leaves the player nearly broke warns
    // him, unless he heard it (here or from the gauge) in the last ten
    // seconds. In single play only the gauge warns.
    if (net_state != NET_STATE_OFF && side == SIDE_OWN && side_supply_table[0] <= LOW_SUPPLY_LEFT &&
        amount > LOW_SUPPLY_BIG_SPEND &&
        (!low_supply_warned || host_tick_ms() - low_supply_warned_at > LOW_SUPPLY_WARNING_MS)) {
        snd_play_at(SFX_LOW_SUPPLY, SND_NO_POSITION, SND_NO_POSITION);
        ai_note_low_supply_warning();
    }
    for (i32& s : side_supply_table)
        if (s < 0) s = 0;
}

void ai_note_low_supply_warning() {
    low_supply_warned = 1;
    low_supply_warned_at = host_tick_ms();
}

void ai_mark_units_commanded_by(i32 row) {
    if (!obj_row_in_table(row)) return;
    // lodge_units is matched against the commander's id, not its row, and static objects are
    // skipped by starting behind them.
    const i32 id = object_table[row].id;
    for (i32 r = static_object_count, used = obj_used_rows(); r < used; ++r)
        if (live(r) && placement_table[r].lodge_units == id) object_table[r].state_step = -2;
}

void ai_handle_u_hotkey() {
    // Single play only. The search stops at the first of the player's builders that can afford a
    // repair and leaves the interface in build mode with that builder and entry chosen; if none
    // qualifies, nothing changes.
    if (net_state != NET_STATE_OFF || !plat_key_pressed(KEY_U)) return;
    for (i32 row = 0, used = obj_used_rows(); row < used; ++row) {
        if (!live(row) || placement_table[row].side != SIDE_OWN || object_table[row].primary_command != CMD_BUILDER)
            continue;
        const i32 entry = affordable_repair_entry(row, side_supply_table[0]);
        if (entry < 0) continue;
        hud_command_mode = 0;
        attack_mode = 0;
        hud_pick_pending = 0;
        // The old selection has to be cleared before the new builder is marked, or the clearing
        // could undo the new mark.
        hud_clear_selection_mark(1);
        hud_command_mode = COMMAND_MODE_BUILD;
        hud_selected_unit = row;
        hud_selection_active = 1;
        object_table[row].selection = 1;
        object_table[row].build_slot = entry;
        return;
    }
}
