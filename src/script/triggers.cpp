/*
 * Holds the state of a mission's triggers as global tables and counts, with the steps that prepare
 * them. trig_reset_mission_tables empties the tables before a file is read;
 * trig_apply_trigger_flags has to wait until the mission's objects exist, because it follows
 * passenger rows through object_table. Both work on phase_trigger_flag: the reset zeroes it, the
 * later step uses up each counted entry once. Objective lines are allocated blocks with their own
 * release, which the reset does not call.
 */
#include "script/triggers.h"

#include <cstdio>
#include <cstring>

#include "map/mission_globals.h"
#include "platform/memory.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "sim/objects.h"

TriggerRecord win_trigger_table[TRIGGER_TABLE_SIZE];
i32 win_trigger_count = 0;
i32 win_group_size[TRIGGER_GROUPS];
TriggerRecord lose_trigger_table[TRIGGER_TABLE_SIZE];
i32 lose_trigger_count = 0;
i32 lose_group_size[TRIGGER_GROUPS];

TriggerRecord phase_trigger_table[TRIGGER_TABLE_SIZE];
i32 phase_trigger_count = 0;
// Kind, flag and the second index of trigger_message_table run parallel to phase_trigger_table:
// one index names one record in all four.
i32 phase_trigger_kind[TRIGGER_TABLE_SIZE];
i32 phase_trigger_flag[TRIGGER_TABLE_SIZE];
char trigger_message_table[TRIGGER_TEXT_KINDS][TRIGGER_TABLE_SIZE][TRIGGER_TEXT_SIZE];
i32 phase_scoring_total = 0;

TriggerRecord* trigger_timer_list[TRIGGER_TIMER_SLOTS];
i32 trigger_timer_count = 0;

PhasePlan phase_plan = {1, 1, {}, {}, 0, 0, 0, 0, {}, 0};

i32 trigger_check_on = 0;
i32 trigger_flags_pending = 0;
i32 trigger_result = 0;
// 0 is a valid group, so -1 has to stand for none.
i32 trigger_won_by_group = -1;
i32 trigger_lost_by_group = -1;
i32 psyops_counter_table[PSYOPS_COUNTERS];

i32 next_mission_number = -1;
i32 mission_weather = 0;
i32 mission_weather_b = 0;
i32 mission_weather_c = 0;
TriggerSwitches trigger_switches;

i32 main_clock = 0;
i32 start_popup_pending = 0;
char start_popup_text[TRIGGER_TEXT_SIZE];

char* objective_lines[OBJECTIVE_LINE_SLOTS];
i32 objective_line_count = 0;

i32* trig_psyops_counter(i32 index) {
    if (index < 0 || index >= PSYOPS_COUNTERS) return nullptr;
    return &psyops_counter_table[index];
}

// With every = 3 the counts 1, 3, 6 and 9 are due. Testing every first also keeps the remainder
// from dividing by zero.
i32 trig_psyops_count_due(i32 count, i32 every) {
    if (count == 1) return 1;
    return every > 0 && count > 0 && count % every == 0;
}

void shell_set_start_popup(const char* text) {
    // The "%s" keeps percent signs in the text from being read as formats; text beyond 1023 bytes
    // is cut.
    std::snprintf(start_popup_text, sizeof start_popup_text, "%s", plat_translate_text(text, 0));
    start_popup_pending = 1;
}

void trig_free_objective_lines() {
    for (char*& line : objective_lines) plat_free_ptr(line);
    objective_line_count = 0;
}

void trig_reset_mission_tables() {
    std::memset(win_trigger_table, 0, sizeof win_trigger_table);
    std::memset(lose_trigger_table, 0, sizeof lose_trigger_table);
    std::memset(phase_trigger_table, 0, sizeof phase_trigger_table);
    std::memset(win_group_size, 0, sizeof win_group_size);
    std::memset(lose_group_size, 0, sizeof lose_group_size);
    std::memset(phase_trigger_kind, 0, sizeof phase_trigger_kind);
    std::memset(phase_trigger_flag, 0, sizeof phase_trigger_flag);
    std::memset(trigger_message_table, 0, sizeof trigger_message_table);
    std::memset(trigger_timer_list, 0, sizeof trigger_timer_list);
    // Only names and texts are cleared: zeroing the whole plan would also lose current_phase,
    // which carries over.
    std::memset(phase_plan.names, 0, sizeof phase_plan.names);
    std::memset(phase_plan.texts, 0, sizeof phase_plan.texts);
    win_trigger_count = 0;
    lose_trigger_count = 0;
    phase_trigger_count = 0;
    trigger_timer_count = 0;
    phase_scoring_total = 0;
    trigger_switches.end_by_cbms = 0;
    // The fog of war is the mission's own: on only where its file says so.
    trigger_switches.fog_mode = 0;
    // A mission without a trigger file (or without a WEATHER line) has no
    // weather, whatever the mission before it had.
    mission_weather = 0;
    mission_weather_b = 0;
    mission_weather_c = 0;
    // The pictures the last mission's popups held go with its triggers.
    popup_free_images();
}

namespace {

// The object id of the first passenger of the object with that id, or the id
// itself when it names no carrier with passengers.
i32 first_passenger_id(i32 id) {
    const i32 row = obj_find_by_id(id);
    if (row <= 0) return id;
    const ObjectRecord& carrier = object_table[row];
    if (carrier.passenger_count == 0) return id;
    // Passengers are stored as table rows, while trigger words hold ids, hence the lookup below.
    const i32 passenger = carrier.passengers[0];
    if (passenger < 0 || passenger >= OBJ_TABLE_ROWS) return id;
    return object_table[passenger].id;
}

}  // namespace

void trig_apply_trigger_flags() {
    for (i32 i = 0; i < phase_trigger_count; ++i) {
        TriggerRecord& r = phase_trigger_table[i];
        if (phase_trigger_flag[i] == PHASE_FLAG_CHECK_CHILD)
            for (i32 k = 1; k <= 7; ++k) r.word[k] = first_passenger_id(r.word[k]);
        // 1, not 2: the record is satisfied but still has to be counted for its phase.
        if (phase_trigger_flag[i] == PHASE_FLAG_FORCE_ON) r.word[TRIGGER_WORD_SATISFIED] = 1;
        // Without this a second call could go one level deeper, to the passenger of a passenger.
        phase_trigger_flag[i] = 0;
    }
}
