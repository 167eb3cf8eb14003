// The mission event entry and the poll: which codes each event and each
// poll tests on the phase, lose and win records, the phase messages on the
// way, and the win and lose groups that end the mission or go to the
// command scripts.
#include "script/trigger_events.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "script/phase_plan.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "ui/selection.h"

i32 trigger_end_countdown = TRIGGER_END_COUNTDOWN;
i32 trigger_context_side = 0;

namespace {

// Conditions that scan the object table are polled on every 8th call only.
constexpr i32 POLL_EVERY = 8;

struct CodeCall {
    i32 code;
    i32 extra;
};
// An extra word that stands for the record's own index in its table.
constexpr i32 EXTRA_RECORD_INDEX = -1;

// The poll's codes in their order, with the extra words phase records take.
// The set-up forms of CAPTURE and ECAPTURE come just before their active
// forms, so a record laid out on one poll is tested on the same poll.
constexpr CodeCall POLL_CODES[] = {
    {TRIGGER_DESTROYED_IN_LOCATION, SIDE_OTHER},
    {TRIGGER_AIRDEFENSEINAREA, 0},
    {TRIGGER_ENEMYFORCES, SIDE_OTHER},
    {TRIGGER_FRIENDLYFORCES, SIDE_OWN},
    {TRIGGER_ALSFORCES, 0},
    {TRIGGER_MAINCLOCKAT, 0},
    {TRIGGER_BASEINAREA, 0},
    {TRIGGER_TIMER, 0},
    {TRIGGER_PATROL_IN_AREA, 0},
    {TRIGGER_UNITS_IN_AREA, 0},
    {TRIGGER_UNITS_ARE_LODGED, 0},
    {TRIGGER_BRIDGE_IN_AREA, 0},
    {TRIGGER_CAPTURE, EXTRA_RECORD_INDEX},
    {TRIGGER_CAPTURE_ARMED, EXTRA_RECORD_INDEX},
    {TRIGGER_ECAPTURE, EXTRA_RECORD_INDEX},
    {TRIGGER_ECAPTURE_ARMED, EXTRA_RECORD_INDEX},
    {TRIGGER_NOOP, EXTRA_RECORD_INDEX},
    {TRIGGER_SELECTED, EXTRA_RECORD_INDEX},
};

// The codes of each event kind: those tested on phase records, and those on
// lose and win records.
struct EventCodes {
    std::span<const CodeCall> phase;
    std::span<const CodeCall> lose_win;
};
constexpr CodeCall ATTACKED[] = {{TRIGGER_ATTACKED, 0}, {TRIGGER_ATTACKED_ALS, 0}, {TRIGGER_ATTACKED_ALSINORDER, 0}};
constexpr CodeCall DESTROYED[] = {
    {TRIGGER_KEYTARGET, 0}, {TRIGGER_DESTROYED, 0}, {TRIGGER_DESTROYED_ALS, 0}, {TRIGGER_DESTROYED_ALSINORDER, 0}};
constexpr CodeCall MOVED[] = {{TRIGGER_LOCATION, 0}};
constexpr CodeCall RECONNOITRED[] = {{TRIGGER_RECONTARGET, 0}};
constexpr CodeCall AIR_AND_FIRE[] = {
    {TRIGGER_AIRATTACKAIRDEF, 0}, {TRIGGER_JOINTFIRE, 0}, {TRIGGER_COORDINATEFIRELINES, 0},
    {TRIGGER_SATELLITE_MOVE, 0}, {TRIGGER_WRONG_TARGET, EXTRA_RECORD_INDEX}, {TRIGGER_INTERDICT, 0},
    {TRIGGER_TARGET_FORCE_IN_AREA, 0}, {TRIGGER_FRATRISIDE, 0}, {TRIGGER_TARGET_UNIT, 0}};
// Everything above but TARGET_UNIT, which only phase records hold.
constexpr std::span<const CodeCall> AIR_AND_FIRE_LOSE_WIN{AIR_AND_FIRE, std::size(AIR_AND_FIRE) - 1};
constexpr CodeCall PSYOPS_PHASE[] = {{TRIGGER_PSYOPS, EXTRA_RECORD_INDEX}, {TRIGGER_PSYOPS_COUNT, EXTRA_RECORD_INDEX}};
constexpr CodeCall PSYOPS_LOSE_WIN[] = {{TRIGGER_PSYOPS_COUNT, 0}};
constexpr CodeCall MORALE[] = {{TRIGGER_MORALTARGET, 0}};
constexpr CodeCall MPW[] = {{TRIGGER_MPW, 0}};
constexpr CodeCall BASE_HIT[] = {{TRIGGER_BASES_FOUND, 1}};
constexpr CodeCall TRAP_ENTERED[] = {{TRIGGER_TRAP, 1}};
constexpr CodeCall TRAP_SPRUNG[] = {{TRIGGER_TRAP, 2}};
constexpr CodeCall PICKED_UP[] = {{TRIGGER_PICKEDUP, 0}};
constexpr CodeCall STEP[] = {{TRIGGER_FLAGSOWNED, 0}};
constexpr CodeCall JAMMED[] = {{TRIGGER_JAMMED, 0}};

constexpr EventCodes EVENT_CODES[] = {
    {},                                      // 0: the poll, not an event
    {ATTACKED, ATTACKED},                    // 1
    {DESTROYED, DESTROYED},                  // 2
    {MOVED, MOVED},                          // 3
    {RECONNOITRED, RECONNOITRED},            // 4
    {AIR_AND_FIRE, AIR_AND_FIRE_LOSE_WIN},   // 5
    {PSYOPS_PHASE, PSYOPS_LOSE_WIN},         // 6
    {MORALE, {}},                            // 7
    {MPW, {}},                               // 8
    {{}, {}},                                // 9: the phase check only
    {BASE_HIT, BASE_HIT},                    // 10
    {TRAP_ENTERED, TRAP_ENTERED},            // 11
    {TRAP_SPRUNG, TRAP_SPRUNG},              // 12
    {PICKED_UP, PICKED_UP},                  // 13
    {STEP, STEP},                            // 14
    {JAMMED, JAMMED},                        // 15
};
constexpr i32 EVENT_KINDS = static_cast<i32>(std::size(EVENT_CODES));

i32 poll_count = 0;
// Satisfied triggers per group, recounted on every poll.
i32 win_satisfied[TRIGGER_GROUPS];
i32 lose_satisfied[TRIGGER_GROUPS];
// A met group goes to the command scripts once; it can go again only after
// it has stopped being met (a script cleared its set).
bool win_handed_over[TRIGGER_GROUPS];
bool lose_handed_over[TRIGGER_GROUPS];

// Counts come from the reader and from saved games: held to the table.
i32 held_count(i32 count) { return std::clamp(count, 0, TRIGGER_TABLE_SIZE); }

// Tests each record of a table against the codes in order; a record is only
// evaluated under its own code, and a record rewritten to a later code of
// the list is tested again under that one.
void evaluate_record(TriggerRecord& r, std::span<const CodeCall> calls, i32 row, i32 index) {
    for (const CodeCall& c : calls)
        if (r.word[TRIGGER_WORD_CODE] == c.code)
            trig_evaluate_trigger(&r, c.code, row, c.extra == EXTRA_RECORD_INDEX ? index : c.extra);
}

void evaluate_table(TriggerRecord* table, i32 count, std::span<const CodeCall> calls, i32 row) {
    if (calls.empty()) return;
    for (i32 i = 0; i < held_count(count); ++i) evaluate_record(table[i], calls, row, i);
}

// Lose and win records take no extra word on the poll but the side whose
// units DESTROYED_IN_LOCATION counts: ours on lose records, theirs on win
// records.
void poll_table(TriggerRecord* table, i32 count, i32 counted_side) {
    for (i32 i = 0; i < held_count(count); ++i) {
        TriggerRecord& r = table[i];
        for (const CodeCall& c : POLL_CODES)
            if (r.word[TRIGGER_WORD_CODE] == c.code)
                trig_evaluate_trigger(&r, c.code, 0, c.code == TRIGGER_DESTROYED_IN_LOCATION ? counted_side : 0);
    }
}

// A scoring record that was met drops its alternates.
void settle_alternates(i32 i) {
    if (phase_trigger_kind[i] == PHASE_KIND_SCORING) trig_clear_alternates(i);
}

// On the poll a phase record shows its messages; an early trigger of a later
// phase says nothing here, only events warn of it.
void poll_phase_record(i32 i) {
    if (trig_check_phase_trigger(i)) {
        if (phase_plan.violation)
            phase_plan.violation = 0;
        else
            trig_show_phase_trigger_messages(i);
    }
    settle_alternates(i);
}

i32 event_phase_record(i32 i) {
    i32 answer = 0;
    if (trig_check_phase_trigger(i))
        answer = phase_plan.violation ? trig_warn_phase_plan_violation() : trig_show_phase_trigger_messages(i);
    settle_alternates(i);
    return answer;
}

void count_groups(const TriggerRecord* table, i32 count, i32* satisfied) {
    for (i32 i = 0; i < held_count(count); ++i) {
        const TriggerRecord& r = table[i];
        const i32 group = r.word[TRIGGER_WORD_GROUP];
        if (r.word[TRIGGER_WORD_SATISFIED] != 0 && group >= 0 && group < TRIGGER_GROUPS) ++satisfied[group];
    }
}

// The last met group (-1 none); groups no longer met may be handed over again.
i32 last_met_group(const i32* size, const i32* satisfied, bool* handed_over) {
    i32 last = -1;
    for (i32 g = 0; g < TRIGGER_GROUPS; ++g) {
        if (size[g] != 0 && satisfied[g] >= size[g])
            last = g;
        else
            handed_over[g] = false;
    }
    return last;
}

// A met group: with END_BY_CBMS it goes to the command scripts, where WON_BY
// or LOSE_BY read the result once and clear it; the result stays until then,
// so a script that reads it a few frames late still sees it. Otherwise the
// countdown runs and the mission ends when it is out.
i32 settle_group(i32 group, i32 result, bool* handed_over, i32* group_word) {
    if (trigger_switches.end_by_cbms) {
        if (!handed_over[group]) {
            handed_over[group] = true;
            trigger_result = result;
            *group_word = group;
        }
        return 0;
    }
    if (trigger_end_countdown > 0) --trigger_end_countdown;
    return trigger_end_countdown < 1 ? result : 0;
}

i32 poll() {
    if (++poll_count % POLL_EVERY == 0) {
        poll_count = 0;
        for (i32 i = 0; i < held_count(phase_trigger_count); ++i) {
            evaluate_record(phase_trigger_table[i], POLL_CODES, 0, i);
            poll_phase_record(i);
        }
        poll_table(lose_trigger_table, lose_trigger_count, SIDE_OWN);
        poll_table(win_trigger_table, win_trigger_count, SIDE_OTHER);
    }
    count_groups(win_trigger_table, win_trigger_count, win_satisfied);
    count_groups(lose_trigger_table, lose_trigger_count, lose_satisfied);
    const i32 won = last_met_group(win_group_size, win_satisfied, win_handed_over);
    const i32 lost = last_met_group(lose_group_size, lose_satisfied, lose_handed_over);
    if (win_trigger_count > 0 && won >= 0)
        return settle_group(won, TRIGGER_RESULT_WON, win_handed_over, &trigger_won_by_group);
    if (lose_trigger_count > 0 && lost >= 0)
        return settle_group(lost, TRIGGER_RESULT_LOST, lose_handed_over, &trigger_lost_by_group);
    return 0;
}

i32 event(i32 row, i32 kind) {
    if (kind < 1 || kind >= EVENT_KINDS) return 0;
    const EventCodes& codes = EVENT_CODES[kind];
    // The step event is about no object: row 1 only says it is an event.
    const i32 object_row = kind == TRIGGER_EVENT_STEP ? 0 : row;
    i32 answer = 0;
    for (i32 i = 0; i < held_count(phase_trigger_count); ++i) {
        if (!codes.phase.empty()) evaluate_record(phase_trigger_table[i], codes.phase, object_row, i);
        const i32 shown = event_phase_record(i);
        if (shown > 0) return shown;
        if (shown != 0) answer = shown;
    }
    evaluate_table(lose_trigger_table, lose_trigger_count, codes.lose_win, object_row);
    evaluate_table(win_trigger_table, win_trigger_count, codes.lose_win, object_row);
    return answer;
}

}  // namespace

i32 trig_handle_event(i32 row, i32 kind) {
    if (simulation_paused || trigger_check_on == 0) return 0;
    std::fill(std::begin(win_satisfied), std::end(win_satisfied), 0);
    std::fill(std::begin(lose_satisfied), std::end(lose_satisfied), 0);
    if (trigger_flags_pending) {
        trig_apply_trigger_flags();
        trigger_flags_pending = 0;
        // A new trigger file: no group of it has been handed over yet.
        std::fill(std::begin(win_handed_over), std::end(win_handed_over), false);
        std::fill(std::begin(lose_handed_over), std::end(lose_handed_over), false);
    }
    return row == 0 ? poll() : event(row, kind);
}

void trig_tick_timers() {
    const i32 count = std::clamp(trigger_timer_count, 0, TRIGGER_TIMER_SLOTS);
    for (i32 i = 0; i < count; ++i) {
        TriggerRecord* r = trigger_timer_list[i];
        if (!r) continue;
        for (i32 k = 1; k <= 4; ++k) {
            i32& w = r->word[k];
            w = w > 0 ? w - 1 : 0;
        }
    }
}

void trig_clear_selection_count() {
    if (hud_selection_event >= 1) hud_selection_event = 0;
}

const char* trig_object_text(i32 row) {
    static char text[sizeof ObjectRecord::name_flag + 1];
    text[0] = '\0';
    if (row <= 0 || row < static_object_count || !obj_live_row(row)) return text;
    std::memcpy(text, object_table[row].name_flag, sizeof ObjectRecord::name_flag);
    text[sizeof ObjectRecord::name_flag] = '\0';
    return text;
}
