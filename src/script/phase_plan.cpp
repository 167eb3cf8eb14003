/*
 * Turns met trigger records into popups, phase progress and answer codes. trig_check_phase_trigger
 * tests one record and leaves its findings in phase_plan; when it returns 1,
 * trig_show_phase_trigger_messages has to follow for the same record before another check clears
 * the flags. That call either announces the finished phase and moves the plan on, or fills
 * popup_request, runs the modal popup and settles the record by its answer. The record, its kind
 * and its texts sit in separate tables under one index.
 */
#include "script/phase_plan.h"

#include <cstdio>
#include <cstring>

#include "host/window.h"
#include "media/stream.h"
#include "script/popup.h"
#include "script/trigger_events.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"

i32 phase_messages_on = 0;
void (*phase_plan_show_modal)(const char* text) = popup_show_modal;

namespace {

// The phase-plan warning and where its page and voice live.
const char* const VIOLATION_TEXT =
    "Warning:\nThis action will\nviolate your phase plan.\nWould you like to\nreconsider this action?";
const char* const VIOLATION_PAGE = "mnd\\id17p001.dmt";
const char* const VIOLATION_VOICE = "data\\mnc\\mnd\\sounds\\ids17.vag";

// A question asked with the page button answers yes with its own mode.
constexpr i32 YES_WITH_PAGE = POPUP_MODE_QUESTION_PAGE;

// Message modes of word 8: 0 shows the message; -1 shows it however often
// it comes; anything else keeps it quiet unless it breaks the phase plan.
constexpr i32 MESSAGE_SHOW = 0, MESSAGE_ALWAYS = -1;
constexpr i32 WORD_MESSAGE_MODE = 8;

// The largest composed message: the three texts, an object's name and a count.
constexpr i32 COMPOSED_SIZE = 3 * TRIGGER_TEXT_SIZE + 128;
constexpr i32 ANNOUNCEMENT_SIZE = 2 * PHASE_NAME_SIZE + 128;

bool valid_record(i32 i) { return i >= 0 && i < TRIGGER_TABLE_SIZE; }

// Clamped to 0..TRIGGER_TABLE_SIZE, so a bad count cannot send the scans outside the table.
i32 counted_records() {
    return phase_trigger_count < 0 ? 0 : phase_trigger_count > TRIGGER_TABLE_SIZE ? TRIGGER_TABLE_SIZE : phase_trigger_count;
}

const char* text_of(i32 kind, i32 i) { return trigger_message_table[kind][i]; }

// The name of a phase, empty for a phase outside the plan's slots.
const char* phase_name(i32 phase) {
    if (phase < 0 || phase >= PHASE_SLOTS) return "";
    return phase_plan.names[phase];
}

// A zero satisfied word makes the check return early, and a zero phase word takes the record out
// of the count of open triggers in a numbered phase.
void disable_record(TriggerRecord& r) {
    r.word[TRIGGER_WORD_CODE] = 0;
    r.word[TRIGGER_WORD_ALTERNATE] = 0;
    r.word[TRIGGER_WORD_PHASE] = 0;
    r.word[TRIGGER_WORD_SATISFIED] = 0;
}

// The same code shows its message once in a window of steps. Returns false
// when it was shown in the current window already.
bool first_in_window(i32 code) {
    // One window serves every code: it starts with the first message after the old one ran out,
    // and later codes do not extend it.
    PhasePlan& pp = phase_plan;
    const i64 step = mission_step_count;
    // A step count below the window's start belongs to another mission or a
    // loaded game: that window is over too.
    if (step - pp.window_start >= PHASE_REPEAT_STEPS || step < pp.window_start) {
        pp.window_start = mission_step_count;
        pp.window_codes[0] = code;
        pp.window_count = 1;
        return true;
    }
    const i32 n = pp.window_count < 0 ? 0 : pp.window_count > PHASE_REPEAT_CODES ? PHASE_REPEAT_CODES : pp.window_count;
    for (i32 k = 0; k < n; ++k)
        if (pp.window_codes[k] == code) return false;
    // With the list full a new code still passes but is not remembered, so it can pass again in
    // the same window.
    if (n < PHASE_REPEAT_CODES) pp.window_codes[n] = code;
    pp.window_count = n < PHASE_REPEAT_CODES ? n + 1 : n;
    return true;
}

// Fills the popup request for record i's first message and returns its text
// in out.
void prepare_request(i32 i, char* out, size_t size) {
    const TriggerRecord& r = phase_trigger_table[i];
    const i32 code = r.word[TRIGGER_WORD_CODE];
    PopupRequest& q = popup_request;
    q.mode = POPUP_MODE_OK;
    q.page_flag = 0;
    q.page_name[0] = '\0';
    if (text_of(TRIGGER_TEXT_PAGE, i)[0]) {
        std::snprintf(q.page_name, sizeof q.page_name, "%s", text_of(TRIGGER_TEXT_PAGE, i));
        q.page_flag = 1;
        q.mode = POPUP_MODE_PAGE;
    }
    q.voice_flag = 0;
    if (text_of(TRIGGER_TEXT_VOICE, i)[0]) {
        std::snprintf(q.voice_name, sizeof q.voice_name, "%s", text_of(TRIGGER_TEXT_VOICE, i));
        q.voice_flag = 1;
    }
    // A page chosen above must survive, so the question then takes the mode that has both.
    if (std::strstr(text_of(TRIGGER_TEXT_B, i), "YESNO") || code == TRIGGER_WRONG_TARGET)
        q.mode = q.mode == POPUP_MODE_PAGE ? POPUP_MODE_QUESTION_PAGE : POPUP_MODE_QUESTION;

    if (code == TRIGGER_PSYOPS) {
        const char* name = trig_object_text(r.word[5]);
        const i32* counter = trig_psyops_counter(r.word[1]);
        std::snprintf(out, size, "%s %s %s %d %s", text_of(TRIGGER_TEXT_A, i), name, text_of(TRIGGER_TEXT_B, i),
                      counter ? *counter : 0, text_of(TRIGGER_TEXT_C, i));
    } else if (code == TRIGGER_MORALTARGET) {
        const char* name = trig_object_text(r.word[3]);
        std::snprintf(out, size, "%s %s %s", text_of(TRIGGER_TEXT_A, i), name, text_of(TRIGGER_TEXT_B, i));
    } else {
        std::snprintf(out, size, "%s", text_of(TRIGGER_TEXT_A, i));
    }
}

}  // namespace

i32 trig_check_phase_trigger(i32 i) {
    // Both flags describe this check alone and are cleared even for a bad index.
    phase_plan.phase_complete = 0;
    phase_plan.violation = 0;
    if (!valid_record(i)) return 0;
    TriggerRecord& r = phase_trigger_table[i];
    i32& satisfied = r.word[TRIGGER_WORD_SATISFIED];
    const i32 kind = phase_trigger_kind[i];
    if (satisfied == 0 || kind == PHASE_KIND_SCORING || kind == PHASE_KIND_FINISHED) return 0;

    // A record of phase 0 is neither past nor later. With current phase 2, a record of phase 1 is
    // ignored and one of phase 3 is later.
    const i32 p = r.word[TRIGGER_WORD_PHASE], c = phase_plan.current_phase;
    if (p > 0 && p < c) return 0;
    const bool later = p > c && p > 0;
    const bool has_message = text_of(TRIGGER_TEXT_A, i)[0] != '\0';
    if (has_message) {
        // Such a trigger can fire again: it only says something each time.
        if (later) phase_plan.violation = 1;
        satisfied = 0;
    } else if (later) {
        // Back to unmet: a silent trigger that fires early has to be met again once its phase is
        // current.
        satisfied = 0;
        return 0;
    }

    if (p == c && p > 0 && !has_message) {
        if (satisfied == 2) return 0;
        // This record is already met, so it is not counted itself. With three silent records in
        // the phase, the first two find 2 and 1 open and are finished; the third finds 0 and
        // completes the phase. The value 2 keeps a repeated check from completing it twice.
        const i32 open = trig_count_open_phase_triggers(p);
        satisfied = 2;
        if (open == 0) {
            phase_plan.phase_complete = 1;
            return 1;
        }
        phase_trigger_kind[i] = PHASE_KIND_FINISHED;
        return 0;
    }

    if (kind == PHASE_KIND_ANNOUNCED) return 0;
    const i32 mode = r.word[WORD_MESSAGE_MODE];
    // A record with a phase and mode -1 skips first_in_window, so its code is not entered in the
    // window either; in phase 0 mode -1 has no such exemption. A repeat is settled as if answered
    // no.
    if (!(p > 0 && mode == MESSAGE_ALWAYS) && !first_in_window(r.word[TRIGGER_WORD_CODE])) {
        trig_settle_phase_trigger(i, 0);
        return 0;
    }
    return mode == MESSAGE_SHOW ? 1 : phase_plan.violation;
}

i32 trig_show_phase_trigger_messages(i32 i) {
    if (!valid_record(i) || phase_trigger_kind[i] == PHASE_KIND_ANNOUNCED) return 0;
    // The announcement replaces the record's own messages, and the new kind makes later calls for
    // this record return at the top.
    if (phase_plan.phase_complete) {
        trig_announce_phase_complete(i);
        phase_trigger_kind[i] = PHASE_KIND_ANNOUNCED;
        phase_plan.phase_complete = 0;
        return 0;
    }

    static char text[COMPOSED_SIZE];
    prepare_request(i, text, sizeof text);
    const i32 code = phase_trigger_table[i].word[TRIGGER_WORD_CODE];

    host_show_system_cursor(false);
    snd_pause_all_streams();
    popup_request.doctrine = 1;
    phase_plan_show_modal(text);
    // The popup leaves its answer in mode, so it is read before mode is reset below.
    const i32 yes = popup_request.mode == POPUP_ANSWER_YES || popup_request.mode == YES_WITH_PAGE ? 1 : 0;
    popup_request.doctrine = 0;
    popup_request.voice_flag = 0;
    popup_request.mode = POPUP_MODE_OK;

    // Text C follows a yes, text D anything else, and an empty one is skipped. TRIGGER_PSYOPS has
    // already used text C in its composed message.
    if (code != TRIGGER_PSYOPS && code != TRIGGER_MORALTARGET) {
        const char* follow_up = text_of(yes ? TRIGGER_TEXT_C : TRIGGER_TEXT_D, i);
        if (follow_up[0]) {
            popup_request.doctrine = 1;
            phase_plan_show_modal(follow_up);
            popup_request.doctrine = 0;
        }
    }
    snd_resume_all_streams();
    return trig_settle_phase_trigger(i, yes);
}

// Returns 0 when nothing is to follow, else a code from 2 to 4 that depends on the trigger and
// needs a yes. Setting PHASE_KIND_FINISHED makes the check ignore the record from then on, while
// clearing only the satisfied word lets it be met again.
i32 trig_settle_phase_trigger(i32 i, i32 yes) {
    if (!valid_record(i)) return 0;
    TriggerRecord& r = phase_trigger_table[i];
    const i32 code = r.word[TRIGGER_WORD_CODE];
    if (code < 1 || code > TRIGGER_JAMMED) return 0;
    switch (code) {
    case TRIGGER_JOINTFIRE:
        r.word[TRIGGER_WORD_SATISFIED] = 0;
        return yes ? 4 : 0;
    case TRIGGER_COORDINATEFIRELINES:
        return yes ? 3 : 0;
    case TRIGGER_PSYOPS:
    case TRIGGER_PSYOPS_COUNT:
        r.word[TRIGGER_WORD_SATISFIED] = 0;
        return 0;
    case TRIGGER_TARGET_FORCE_IN_AREA:
    case TRIGGER_TARGET_UNIT:
        phase_trigger_kind[i] = PHASE_KIND_FINISHED;
        return yes ? 2 : 0;
    case TRIGGER_AIRATTACKAIRDEF:
    case TRIGGER_SATELLITE_MOVE:
    case TRIGGER_FRATRISIDE:
    case TRIGGER_WRONG_TARGET:
        return yes ? 2 : 0;
    // Codes that stay as they are: those that are never met, and the ones
    // that keep counting.
    case 11: case TRIGGER_MORALTARGET: case 32: case 33: case 34: case 36: case 37: case 38:
    case TRIGGER_NOOP: case TRIGGER_TRAP:
        return 0;
    default:
        phase_trigger_kind[i] = PHASE_KIND_FINISHED;
        return 0;
    }
}

i32 trig_warn_phase_plan_violation() {
    PopupRequest& q = popup_request;
    q.doctrine = 1;
    std::snprintf(q.page_name, sizeof q.page_name, "%s", VIOLATION_PAGE);
    q.page_flag = 1;
    q.mode = POPUP_MODE_WARNING;
    std::snprintf(q.voice_name, sizeof q.voice_name, "%s", VIOLATION_VOICE);
    q.voice_flag = 1;
    phase_plan_show_modal(VIOLATION_TEXT);
    // The mode left at POPUP_MODE_WARNING is itself an answer and gives 2; a mode changed by the
    // popup gives 1.
    const i32 answer = q.mode == POPUP_MODE_WARNING ? 2 : 1;
    q.mode = POPUP_MODE_OK;
    q.doctrine = 0;
    return answer;
}

// The plan moves on even when phase_messages_on is 0, which holds back only the popup. With last
// phase 3, completing phase 2 sets current_phase to 3; completing 3 sets all_phases_complete and
// leaves current_phase at 3.
void trig_announce_phase_complete(i32) {
    const i32 p = phase_plan.current_phase, last = phase_plan.last_phase;
    char text[ANNOUNCEMENT_SIZE];
    const char* name = phase_name(p);
    if (p == last) {
        if (name[0])
            std::snprintf(text, sizeof text, "Phase %d:\n\"%s\"\nis complete\nAll phases are now\ncomplete", p, name);
        else
            std::snprintf(text, sizeof text, "Phase %d is complete\nAll phases are now\ncomplete", p);
    } else if (name[0] && phase_name(p + 1)[0]) {
        std::snprintf(text, sizeof text, "Phase %d:\n\"%s\"\nis complete\nPhase %d:\n\"%s\"\nis now in progress", p, name,
                      p + 1, phase_name(p + 1));
    } else {
        std::snprintf(text, sizeof text, "Phase %d is complete\nPhase %d now in progress", p, p + 1);
    }
    popup_request.doctrine = 1;
    popup_request.mode = POPUP_MODE_OK;
    if (phase_messages_on) phase_plan_show_modal(text);
    popup_request.doctrine = 0;
    if (p == last)
        phase_plan.all_phases_complete = 1;
    else
        phase_plan.current_phase = p + 1;
}

// Scoring records and those with a message never hold a phase up.
i32 trig_count_open_phase_triggers(i32 phase) {
    i32 open = 0;
    for (i32 i = 0, n = counted_records(); i < n; ++i) {
        const TriggerRecord& r = phase_trigger_table[i];
        if (phase_trigger_kind[i] != PHASE_KIND_SCORING && r.word[TRIGGER_WORD_PHASE] == phase &&
            text_of(TRIGGER_TEXT_A, i)[0] == '\0' && r.word[TRIGGER_WORD_SATISFIED] == 0)
            ++open;
    }
    return open;
}

// The link word is the scoring trigger's index plus one, and 0 on that trigger itself; its
// alternates follow it directly, up to the next record with link 0. With the trigger at 4 and
// alternates at 5, 6 and 7, each linking with 5, meeting 6 disables 4, 5 and 7, and meeting 4
// disables 5, 6 and 7.
void trig_clear_alternates(i32 i) {
    if (!valid_record(i) || phase_trigger_table[i].word[TRIGGER_WORD_SATISFIED] == 0) return;
    i32 first = i;
    const i32 link = phase_trigger_table[i].word[TRIGGER_WORD_ALTERNATE];
    if (link != 0) {
        // The link comes from a saved game as well as from the reader.
        first = link - 1;
        if (!valid_record(first)) return;
        disable_record(phase_trigger_table[first]);
    }
    for (i32 j = first + 1, n = counted_records(); j < n && phase_trigger_table[j].word[TRIGGER_WORD_ALTERNATE] != 0; ++j)
        if (j != i) disable_record(phase_trigger_table[j]);
}
