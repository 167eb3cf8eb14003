#pragma once
// Mission trigger files ("data\missions\miss%02d.trg"): the start view, the
// follow-up mission, the objective text, the phase plan, switches of the
// mission loop, and the win, lose and phase triggers with their messages.
//
// A line is at most 255 characters; a line starting with ';', '/' or a
// control character is a comment. The first word is tested against the
// keywords by substring, in a fixed order where the first hit decides.
// Every table here is fixed; overflowing one ends the program through the
// fatal path with a message naming the table.
#include "host/types.h"

// --- Records and tables -----------------------------------------------------

constexpr i32 TRIGGER_WORDS = 14;
constexpr i32 TRIGGER_TABLE_SIZE = 10;   // records of the win, lose and phase tables
constexpr i32 TRIGGER_PHASE_COUNTED = 9; // phase records a file can fill; record 9 is never counted
constexpr i32 TRIGGER_GROUPS = 5;        // win and lose groups 0..4
constexpr i32 TRIGGER_TIMER_SLOTS = 24;
constexpr i32 TRIGGER_TEXT_SIZE = 1024;
constexpr i32 TRIGGER_LINE_TEXT_MAX = 254;  // quoted message and phase texts
constexpr i32 PHASE_SLOTS = 20;
constexpr i32 PHASE_NAME_SIZE = 64;
constexpr i32 PHASE_NAME_MAX = 32;
constexpr i32 PHASE_TEXT_SIZE = 255;
constexpr i32 OBJECTIVE_LINE_SLOTS = 256;
constexpr i32 OBJECTIVE_WRAP_COLUMNS = 60;
constexpr i32 PSYOPS_COUNTERS = 3;
constexpr i32 TRIGGER_NAME_SIZE = 256;  // page and script names read with "%255s"

// One trigger: word 0 the condition code (0 empty), words 1..8 the first
// eight numbers of its line, word 9 the group of a win or lose trigger,
// word 11 the alternate link of a phase trigger (1 + the index of its scoring
// trigger), word 12 the ninth number of a phase trigger, word 13 satisfied
// (0 not yet, 1 satisfied, 2 counted for its phase).
struct TriggerRecord {
    i32 word[TRIGGER_WORDS];
};
static_assert(sizeof(TriggerRecord) == 56, "a trigger record is 56 bytes in saved games");

enum : i32 {
    TRIGGER_WORD_CODE = 0,
    TRIGGER_WORD_GROUP = 9,
    TRIGGER_WORD_ALTERNATE = 11,
    TRIGGER_WORD_PHASE = 12,
    TRIGGER_WORD_SATISFIED = 13,
};

// Condition codes the file can name.
enum : i32 {
    TRIGGER_ATTACKED = 1,
    TRIGGER_DESTROYED = 2,
    TRIGGER_LOCATION = 3,
    TRIGGER_DESTROYED_IN_LOCATION = 4,
    TRIGGER_KEYTARGET = 5,
    TRIGGER_ENEMYFORCES = 6,
    TRIGGER_FRIENDLYFORCES = 7,
    TRIGGER_ATTACKED_ALS = 8,
    TRIGGER_DESTROYED_ALS = 9,
    TRIGGER_PICKEDUP = 10,
    TRIGGER_ALSFORCES = 12,
    TRIGGER_ATTACKED_ALSINORDER = 13,
    TRIGGER_DESTROYED_ALSINORDER = 14,
    TRIGGER_RECONTARGET = 15,
    TRIGGER_AIRATTACKAIRDEF = 16,
    TRIGGER_JOINTFIRE = 17,
    TRIGGER_COORDINATEFIRELINES = 18,
    TRIGGER_SATELLITE_MOVE = 19,
    TRIGGER_PSYOPS = 20,
    TRIGGER_FRATRISIDE = 21,
    TRIGGER_WRONG_TARGET = 22,
    TRIGGER_INTERDICT = 23,
    TRIGGER_TARGET_FORCE_IN_AREA = 24,
    TRIGGER_PSYOPS_COUNT = 25,
    TRIGGER_MORALTARGET = 26,
    TRIGGER_MPW = 27,
    TRIGGER_TARGET_UNIT = 28,
    TRIGGER_TIMER = 29,
    TRIGGER_PATROL_IN_AREA = 30,
    TRIGGER_UNITS_ARE_LODGED = 31,
    TRIGGER_UNITS_IN_AREA = 35,
    TRIGGER_MAINCLOCKAT = 39,
    TRIGGER_BASEINAREA = 41,
    TRIGGER_CAPTURE = 42,
    TRIGGER_BRIDGE_IN_AREA = 44,
    TRIGGER_ECAPTURE = 45,
    TRIGGER_SELECTED = 47,
    TRIGGER_NOOP = 48,
    TRIGGER_TRAP = 49,
    TRIGGER_AIRDEFENSEINAREA = 50,
    TRIGGER_FLAGSOWNED = 51,
    TRIGGER_JAMMED = 52,
    // Forms no file names: BASEINAREA, CAPTURE and ECAPTURE rewrite their
    // record to these once they have found what they look for.
    TRIGGER_BASES_FOUND = 40,
    TRIGGER_CAPTURE_ARMED = 43,
    TRIGGER_ECAPTURE_ARMED = 46,
};

// Kind word of a phase record; the phase plan later sets FINISHED and ANNOUNCED.
enum : i32 { PHASE_KIND_SCORING = 0, PHASE_KIND_DOCTRINE = 1, PHASE_KIND_FINISHED = 2, PHASE_KIND_ANNOUNCED = 3 };
// Flag word of a phase record, consumed when the first event after a file is handled.
enum : i32 { PHASE_FLAG_CHECK_CHILD = 1, PHASE_FLAG_FORCE_ON = 2 };
// The six texts of a phase record.
enum : i32 {
    TRIGGER_TEXT_A = 0,      // WIN, STRING
    TRIGGER_TEXT_B = 1,      // LOSE, YESNO, TARGETNAME
    TRIGGER_TEXT_C = 2,      // FWIN, YESSTR
    TRIGGER_TEXT_D = 3,      // FLOSE, NOSTR
    TRIGGER_TEXT_PAGE = 4,   // MND
    TRIGGER_TEXT_VOICE = 5,  // SOUND
    TRIGGER_TEXT_KINDS = 6,
};

extern TriggerRecord win_trigger_table[TRIGGER_TABLE_SIZE];
extern i32 win_trigger_count;
extern i32 win_group_size[TRIGGER_GROUPS];
extern TriggerRecord lose_trigger_table[TRIGGER_TABLE_SIZE];
extern i32 lose_trigger_count;
extern i32 lose_group_size[TRIGGER_GROUPS];

extern TriggerRecord phase_trigger_table[TRIGGER_TABLE_SIZE];
extern i32 phase_trigger_count;
extern i32 phase_trigger_kind[TRIGGER_TABLE_SIZE];
extern i32 phase_trigger_flag[TRIGGER_TABLE_SIZE];
// [text kind][phase record], each text zero-terminated.
extern char trigger_message_table[TRIGGER_TEXT_KINDS][TRIGGER_TABLE_SIZE][TRIGGER_TEXT_SIZE];
// Sum of word 12 over the counted scoring records that are no alternates and
// score above 0.
extern i32 phase_scoring_total;

// Records whose condition is TIMER or INTERDICT; their words 1..4 count down.
extern TriggerRecord* trigger_timer_list[TRIGGER_TIMER_SLOTS];
extern i32 trigger_timer_count;

// Codes of the phase messages shown in one repeat window.
constexpr i32 PHASE_REPEAT_CODES = 10;
// Simulation steps in which the same code shows its message once.
constexpr i32 PHASE_REPEAT_STEPS = 10;
struct PhasePlan {
    i32 current_phase;  // INITIAL_PHASE; 1 at start-up, never reset by a file
    i32 last_phase;     // LAST_PHASE, 1 when a file names none
    char names[PHASE_SLOTS][PHASE_NAME_SIZE];
    char texts[PHASE_SLOTS][PHASE_TEXT_SIZE];
    i32 all_phases_complete;
    // Set by a phase check, cleared at the next one.
    i32 phase_complete;
    i32 violation;
    // The repeat window: the mission step it began at and the codes shown in it.
    i32 window_start;
    i32 window_codes[PHASE_REPEAT_CODES];
    i32 window_count;
};
extern PhasePlan phase_plan;

// --- Trigger evaluation state the reader resets -------------------------------

extern i32 trigger_check_on;       // 0 switches all trigger work off
extern i32 trigger_flags_pending;  // phase flags still to apply at the next event
extern i32 trigger_result;         // 0, 1 won, 2 lost (the END_BY_CBMS hand-over)
constexpr i32 TRIGGER_RESULT_WON = 1;
constexpr i32 TRIGGER_RESULT_LOST = 2;
extern i32 trigger_won_by_group;   // -1 none
extern i32 trigger_lost_by_group;  // -1 none
// Counters of the PSYOPS conditions; word 1 of such a trigger names one, and
// the reader refuses a trigger naming none of them.
extern i32 psyops_counter_table[PSYOPS_COUNTERS];

// The counter a PSYOPS or PSYOPS_COUNT trigger names, null when there is none
// (records can also come back from saved games).
i32* trig_psyops_counter(i32 index);
// Whether a PSYOPS count is reported: the first time, and every `every`-th
// time after; an `every` of 0 or below reports the first time only.
i32 trig_psyops_count_due(i32 count, i32 every);

// --- Mission switches set by the file -------------------------------------------

// The follow-up mission the debrief offers; the mission loader sets it to -1
// before the trigger file is read, and NEXTMISSION fills it.
extern i32 next_mission_number;
// The three numbers of the WEATHER line, 0 when the file has none (the first,
// mission_weather, lives with the map's mission globals). While the first is
// not 0 the mission is played in weather (dusk tint, halved power, slower
// helicopter landings).
extern i32 mission_weather_b;
extern i32 mission_weather_c;

// Switches the mission loop, the game driver, the page language and the
// debrief read.
struct TriggerSwitches {
    i32 fog_mode;             // FOWISON: 1, the mission has fog of war
    // Kept as the file gives them; no rule of play reads these three yet.
    i32 skirmish_ai_kind;     // SKIRMISHAI: 0 STANDARD, 1 LAND, 2 AIR, 3 SEA
    i32 max_resource_points;  // MAXRESPOINTS
    i32 end_by_cbms;          // END_BY_CBMS: a met group goes to the command scripts
    char objectives_page[TRIGGER_NAME_SIZE];  // OBJECTIVES
    char big_map_name[TRIGGER_NAME_SIZE];     // BIGMAP (kept, as the two above)
    char win_scripts_name[TRIGGER_NAME_SIZE]; // WIN_SCRIPTS
};
extern TriggerSwitches trigger_switches;

// Mission-loop words the file sets: the countdown of SET_MAIN_CLOCK and
// START_CLOCK, and the popup shown once when the mission has started.
extern i32 main_clock;
extern i32 start_popup_pending;
extern char start_popup_text[TRIGGER_TEXT_SIZE];
// Stores the translated text and marks it to be shown once.
void shell_set_start_popup(const char* text);

// --- Objective lines ---------------------------------------------------------------

// The OBJECTIVETEXT block, each line word-wrapped at 60 columns into a tracked
// block (tag 0). The pause screen shows and frees them.
extern char* objective_lines[OBJECTIVE_LINE_SLOTS];
extern i32 objective_line_count;
void trig_free_objective_lines();

// Word wrap shared with the popups: a new tracked block the caller frees, with
// line breaks put in at the last blank before `width` columns, `indent`
// blanks after every break, and runs of blanks made one. A '~' starts a
// five-character colour code that takes one column. Blanks and line breaks
// of text may be changed.
char* popup_wrap_text(char* text, i32 length, i32 width, i32 indent);
// The same for a text whose own line breaks are only blanks.
char* popup_wrap_text_flat(char* text, i32 length, i32 width, i32 indent);

// --- Entry points ----------------------------------------------------------------

// Clears every trigger table, the message texts, the phase names and texts,
// the weather, and the win, lose and phase counts, so a loader needs nothing
// else before reading a file. The current phase stays.
void trig_reset_mission_tables();
// Reads one trigger file. A table that overflows ends the program through the
// fatal path with a message naming it; a file that cannot be opened leaves
// the tables as reset.
void trig_load_mission_triggers(const char* path);
// How many phase, lose and win triggers a load of the file would leave,
// read without loading anything; false when the load would end the program
// over its win or lose triggers (a group outside the table, a full table).
struct TriggerCounts {
    i32 phase = 0, lose = 0, win = 0;
};
bool trig_count_mission_triggers(const char* path, TriggerCounts* out);
// The phase flags of the file, applied once the mission's objects exist (at
// the first event after a file was read; the caller clears
// trigger_flags_pending): CHECK_CHILD turns each of words 1..7 that names a
// carrier with passengers into the id of its first passenger, FORCE_ON marks
// the record satisfied. Each flag is then cleared.
void trig_apply_trigger_flags();
