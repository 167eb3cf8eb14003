// The trigger file reader.
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "map/mission_globals.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "ui/minimap.h"

namespace {

// The scan widths of 255 in the sscanf formats are this size less the terminator, so the two have
// to change together.
constexpr i32 LINE_SIZE = 256;
constexpr i32 OBJECTIVE_LINE_SIZE = 512;
// Passed to popup_wrap_text for every objective line after the first; the first gets 0.
constexpr i32 OBJECTIVE_INDENT = 4;

// State of one pass through a file. Both entry points zero it, then set line_complete to true and
// last_scoring to -1 before the first read. Handlers find the current line in line and its first
// word in word.
struct TriggerParse {
    FILE* file;
    const char* path;
    i32 line_number;
    bool line_complete;
    char line[LINE_SIZE];
    char word[LINE_SIZE];
    i32 last_scoring;  // index of the last SCORING_TRIGGER; -1 none yet
};

// A line the reader cannot use as it stands.
void bad_line(const TriggerParse* p, const char* why) {
    std::fprintf(stderr, "%s line %d: %s\n", p->path ? p->path : "?", p->line_number, why);
}

// Reads the next piece of at most size - 1 characters into buffer with its
// line end removed; a longer line goes on as the next piece.
bool read_piece(TriggerParse* p, char* buffer, i32 size) {
    // On failure nothing in the state changes, so line_number still names the last line read.
    if (!plat_read_data_line(buffer, size, p->file)) return false;
    size_t length = std::strlen(buffer);
    // Has to be looked at before the line end is stripped below.
    const bool ended = length > 0 && buffer[length - 1] == '\n';
    // Only a piece that starts a line raises the number. A line of 600 characters with its line
    // end, read with size 256, comes as pieces of 255, 255 and 90, and is counted once.
    if (p->line_complete) ++p->line_number;
    p->line_complete = ended;
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) buffer[--length] = '\0';
    return true;
}

// Besides ';' and '/', a first byte below a space marks a line to skip. That takes in empty lines,
// whose first byte is the terminator, and lines that begin with a tab. The cast keeps bytes above
// 127 from turning negative and being skipped too.
bool is_comment(const char* line) {
    const u8 first = static_cast<u8>(line[0]);
    return first == ';' || first == '/' || first < ' ';
}

// Moves to the next line that is not a comment and puts its first word in p->word. False means the
// reading has ended.
bool next_line(TriggerParse* p) {
    while (read_piece(p, p->line, LINE_SIZE)) {
        if (is_comment(p->line)) continue;
        // sscanf writes nothing for a line of spaces. Without this the word of the line before
        // would remain and its handler would run again.
        p->word[0] = '\0';
        std::sscanf(p->line, "%255s", p->word);
        return true;
    }
    return false;
}

// Whole-word comparison, case sensitive, as is the substring test below.
bool exact(const char* word, const char* keyword) { return std::strcmp(word, keyword) == 0; }
bool contains(const char* word, const char* keyword) { return std::strstr(word, keyword) != nullptr; }

// Cuts to size - 1 characters and terminates the result; size must be above 0.
void copy_cut(char* out, i32 size, const char* in) { std::snprintf(out, static_cast<size_t>(size), "%s", in); }

// The table's own text, then the file and the line that overfilled it.
[[noreturn]] void table_full(const TriggerParse* p, const char* text) {
    // snprintf cuts whatever does not fit, so a long path shortens the message and cannot overrun
    // the buffer.
    char said[LINE_SIZE + 160];
    std::snprintf(said, sizeof said, "%s\n%s line %d", text, p->path ? p->path : "?", p->line_number);
    plat_fatal(said);
}

// The text between the first pair of double quotes, searched within the
// line's first 256 characters: "\\" gives a backslash and "\n" a line break;
// the text ends at the closing quote, a control character, max characters
// or the end of the line's first 256 characters. Empty when there is no quote.
void quoted_text(const char* line, char* out, i32 max) {
    // Set first, so that the return for a line without a quote leaves an empty text and not the
    // old one.
    out[0] = '\0';
    const char* end = line + std::strlen(line);
    // From here on end bounds both the search for the quote and the copying, including the look at
    // the character after a backslash.
    if (end > line + LINE_SIZE) end = line + LINE_SIZE;
    const char* c = static_cast<const char*>(std::memchr(line, '"', static_cast<size_t>(end - line)));
    if (!c) return;
    ++c;
    i32 n = 0;
    // max leaves out the terminator, so out needs max + 1 bytes. The cast lets bytes above 127
    // through as text.
    while (c < end && n < max && *c != '"' && static_cast<u8>(*c) >= ' ') {
        // Only these two escapes exist. A backslash before a quote is copied as it is, and the
        // quote then ends the text.
        if (c[0] == '\\' && c + 1 < end && (c[1] == '\\' || c[1] == 'n')) {
            out[n++] = c[1] == 'n' ? '\n' : '\\';
            c += 2;
            continue;
        }
        out[n++] = *c++;
    }
    out[n] = '\0';
}

// --- Condition words -----------------------------------------------------------

struct ConditionWord {
    const char* word;
    i32 code;
    // True finds the word anywhere in the condition, false wants the whole condition equal. With
    // substrings a general entry must come after the special ones: DESTROYED_IN_LOCATION holds
    // both DESTROYED and LOCATION and so stands before them, and the exact ATTACKED_ALS stands
    // before the substring ATTACKED.
    bool by_substring;
};

// Win and lose lines: the order decides which substring wins.
const ConditionWord end_condition_words[] = {
    {"DESTROYED_IN_LOCATION", TRIGGER_DESTROYED_IN_LOCATION, true},
    {"ATTACKED_ALS", TRIGGER_ATTACKED_ALS, false},
    {"DESTROYED_ALS", TRIGGER_DESTROYED_ALS, false},
    {"ATTACKED_ALSINORDER", TRIGGER_ATTACKED_ALSINORDER, false},
    {"DESTROYED_ALSINORDER", TRIGGER_DESTROYED_ALSINORDER, false},
    {"ATTACKED", TRIGGER_ATTACKED, true},
    {"JAMMED", TRIGGER_JAMMED, true},
    {"DESTROYED", TRIGGER_DESTROYED, true},
    {"LOCATION", TRIGGER_LOCATION, true},
    {"KEYTARGET", TRIGGER_KEYTARGET, true},
    {"AIRATTACKAIRDEF", TRIGGER_AIRATTACKAIRDEF, false},
    {"AIRDEFENSEINAREA", TRIGGER_AIRDEFENSEINAREA, false},
    {"SATELLITE_MOVE", TRIGGER_SATELLITE_MOVE, false},
    {"PSYOPS", TRIGGER_PSYOPS, false},
    {"PSYOPS_COUNT", TRIGGER_PSYOPS_COUNT, false},
    {"TARGET_FORCE_IN_AREA", TRIGGER_TARGET_FORCE_IN_AREA, false},
    {"FRATRISIDE", TRIGGER_FRATRISIDE, false},
    {"RECONTARGET", TRIGGER_RECONTARGET, true},
    {"BRIDGE_IN_AREA", TRIGGER_BRIDGE_IN_AREA, false},
    {"JOINTFIRE", TRIGGER_JOINTFIRE, true},
    {"COORDINATEFIRELINES", TRIGGER_COORDINATEFIRELINES, true},
    {"WRONG_TARGET", TRIGGER_WRONG_TARGET, true},
    {"PATROL_IN_AREA", TRIGGER_PATROL_IN_AREA, true},
    {"UNITS_IN_AREA", TRIGGER_UNITS_IN_AREA, true},
    {"UNITS_ARE_LODGED", TRIGGER_UNITS_ARE_LODGED, true},
    {"INTERDICT", TRIGGER_INTERDICT, true},
    {"TIMER", TRIGGER_TIMER, true},
    {"ENEMYFORCES", TRIGGER_ENEMYFORCES, true},
    {"FRIENDLYFORCES", TRIGGER_FRIENDLYFORCES, true},
    {"PICKEDUP", TRIGGER_PICKEDUP, false},
    {"MAINCLOCKAT", TRIGGER_MAINCLOCKAT, false},
    {"BASEINAREA", TRIGGER_BASEINAREA, false},
    {"CAPTURE", TRIGGER_CAPTURE, false},
    {"SELECTED", TRIGGER_SELECTED, false},
    {"NOOP", TRIGGER_NOOP, false},
    {"TRAP", TRIGGER_TRAP, false},
    {"FLAGSOWNED", TRIGGER_FLAGSOWNED, false},
    {"ECAPTURE", TRIGGER_ECAPTURE, false},
    {"ALSFORCES", TRIGGER_ALSFORCES, false},
};

// Phase lines: every word exact.
const ConditionWord phase_condition_words[] = {
    {"DESTROYED_IN_LOCATION", TRIGGER_DESTROYED_IN_LOCATION, false},
    {"ATTACKED", TRIGGER_ATTACKED, false},
    {"JAMMED", TRIGGER_JAMMED, false},
    {"DESTROYED", TRIGGER_DESTROYED, false},
    {"LOCATION", TRIGGER_LOCATION, false},
    {"KEYTARGET", TRIGGER_KEYTARGET, false},
    {"RECONTARGET", TRIGGER_RECONTARGET, false},
    {"AIRATTACKAIRDEF", TRIGGER_AIRATTACKAIRDEF, false},
    {"AIRDEFENSEINAREA", TRIGGER_AIRDEFENSEINAREA, false},
    {"JOINTFIRE", TRIGGER_JOINTFIRE, false},
    {"COORDINATEFIRELINES", TRIGGER_COORDINATEFIRELINES, false},
    {"SATELLITE_MOVE", TRIGGER_SATELLITE_MOVE, false},
    {"WRONG_TARGET", TRIGGER_WRONG_TARGET, false},
    {"PSYOPS", TRIGGER_PSYOPS, false},
    {"PSYOPS_COUNT", TRIGGER_PSYOPS_COUNT, false},
    {"TARGET_FORCE_IN_AREA", TRIGGER_TARGET_FORCE_IN_AREA, false},
    {"FRATRISIDE", TRIGGER_FRATRISIDE, false},
    {"PATROL_IN_AREA", TRIGGER_PATROL_IN_AREA, false},
    {"UNITS_IN_AREA", TRIGGER_UNITS_IN_AREA, false},
    {"UNITS_ARE_LODGED", TRIGGER_UNITS_ARE_LODGED, false},
    {"INTERDICT", TRIGGER_INTERDICT, false},
    {"TIMER", TRIGGER_TIMER, false},
    {"ENEMYFORCES", TRIGGER_ENEMYFORCES, false},
    {"FRIENDLYFORCES", TRIGGER_FRIENDLYFORCES, false},
    {"ATTACKED_ALS", TRIGGER_ATTACKED_ALS, false},
    {"DESTROYED_ALS", TRIGGER_DESTROYED_ALS, false},
    {"ATTACKED_ALSINORDER", TRIGGER_ATTACKED_ALSINORDER, false},
    {"DESTROYED_ALSINORDER", TRIGGER_DESTROYED_ALSINORDER, false},
    {"PICKEDUP", TRIGGER_PICKEDUP, false},
    {"ALSFORCES", TRIGGER_ALSFORCES, false},
    {"MAINCLOCKAT", TRIGGER_MAINCLOCKAT, false},
    {"BASEINAREA", TRIGGER_BASEINAREA, false},
    {"MORALTARGET", TRIGGER_MORALTARGET, false},
    {"MPW", TRIGGER_MPW, false},
    {"TARGET_UNIT", TRIGGER_TARGET_UNIT, false},
    {"CAPTURE", TRIGGER_CAPTURE, false},
    {"ECAPTURE", TRIGGER_ECAPTURE, false},
    {"SELECTED", TRIGGER_SELECTED, false},
    {"NOOP", TRIGGER_NOOP, false},
    {"TRAP", TRIGGER_TRAP, false},
    {"FLAGSOWNED", TRIGGER_FLAGSOWNED, false},
    {"BRIDGE_IN_AREA", TRIGGER_BRIDGE_IN_AREA, false},
};

// Returns the code of the first entry that matches, or 0 when none does. In the win and lose table
// DESTROYED_ALS passes over DESTROYED_IN_LOCATION and ATTACKED_ALS and stops at its own exact
// entry, before the substring DESTROYED is reached.
template <size_t N> i32 condition_code(const ConditionWord (&words)[N], const char* word) {
    for (const ConditionWord& w : words)
        if (w.by_substring ? contains(word, w.word) : exact(word, w.word)) return w.code;
    return 0;
}

// --- Trigger lines -------------------------------------------------------------

struct TriggerLine {
    // The second word of the line; empty when the line has only its keyword.
    char condition[LINE_SIZE];
    i32 number[9];  // #1..#9; missing ones are 0
};

// The first word is skipped, being the keyword already in p->word. Scanning stops at the first
// thing that is not a number, and the rest stay 0 from the clearing: "WIN_TRIGGER TIMER 30 5"
// gives 30, 5 and seven zeros, and with them group 0.
void read_trigger_line(const TriggerParse* p, TriggerLine* t) {
    *t = TriggerLine{};
    std::sscanf(p->line, "%*s %255s %d %d %d %d %d %d %d %d %d", t->condition, &t->number[0], &t->number[1],
                &t->number[2], &t->number[3], &t->number[4], &t->number[5], &t->number[6], &t->number[7],
                &t->number[8]);
}

// Stores the first eight numbers in words 1 to 8 and marks the trigger as not yet satisfied. The
// ninth number is left to the caller, because it means a group on win and lose lines and goes to
// the phase word on phase lines.
void fill_numbers(TriggerRecord* r, const TriggerLine& t) {
    for (i32 k = 0; k < 8; ++k) r->word[1 + k] = t.number[k];
    r->word[TRIGGER_WORD_SATISFIED] = 0;
}

// A PSYOPS count lives in one of three counters, named by word 1. A trigger
// naming none of them could never be counted, so it gets no condition rather
// than a counter outside the table.
i32 checked_code(const TriggerParse* p, i32 code, const TriggerRecord& r) {
    // Reads word 1 of the record, so fill_numbers must have run before.
    if ((code == TRIGGER_PSYOPS || code == TRIGGER_PSYOPS_COUNT) && !trig_psyops_counter(r.word[1])) {
        bad_line(p, "PSYOPS counter outside 0..2, trigger has no condition");
        return 0;
    }
    return code;
}

// Enters TIMER and INTERDICT triggers in the timer list; other codes are passed over. The list
// holds a pointer to the record itself, so a record must stay in its place in the table while it
// is listed. The code word has to be set before the call.
void add_timer(const TriggerParse* p, TriggerRecord* r) {
    const i32 code = r->word[TRIGGER_WORD_CODE];
    if (code != TRIGGER_TIMER && code != TRIGGER_INTERDICT) return;
    // Both kinds share one list and one limit; the text only tells which kind met the full list.
    if (trigger_timer_count >= TRIGGER_TIMER_SLOTS)
        table_full(p, code == TRIGGER_TIMER ? "To Many Timers" : "To Many Interdict Timers");
    trigger_timer_list[trigger_timer_count++] = r;
}

// Adds one win or lose trigger. The group and the room in the table are checked before a record is
// taken, and a line that fails either check ends the program. trig_count_mission_triggers makes
// the same checks without ending it, so the two must be kept alike.
void read_end_trigger(const TriggerParse* p, bool win) {
    TriggerLine t;
    read_trigger_line(p, &t);
    const char* full = win ? "To Many Win Triggers" : "To Many Lose Triggers";
    // A reference, so that the increment below changes the global count of the chosen table.
    i32& count = win ? win_trigger_count : lose_trigger_count;
    i32* sizes = win ? win_group_size : lose_group_size;
    // The ninth number; a line that leaves it out falls into group 0.
    const i32 group = t.number[8];
    // There are five groups: a sixth is one table too many.
    if (group >= TRIGGER_GROUPS) table_full(p, full);
    if (group < 0) {
        // A negative group names no group at all: say which line and where.
        char said[LINE_SIZE + 160];
        std::snprintf(said, sizeof said, "%s Is Damaged:\nline %d: %s Trigger Group %d Is Not 0 To %d.",
                      p->path ? p->path : "?", p->line_number, win ? "Win" : "Lose", group, TRIGGER_GROUPS - 1);
        plat_fatal(said);
    }
    // Past this point the group is within 0 to TRIGGER_GROUPS - 1 and the table has a free record,
    // so both indexes below are in range.
    if (count >= TRIGGER_TABLE_SIZE) table_full(p, full);
    TriggerRecord& r = (win ? win_trigger_table : lose_trigger_table)[count++];
    fill_numbers(&r, t);
    r.word[TRIGGER_WORD_GROUP] = group;
    const i32 code = condition_code(end_condition_words, t.condition);
    if (code) r.word[TRIGGER_WORD_CODE] = checked_code(p, code, r);
    add_timer(p, &r);
    // Counts the triggers of each group apart from the total for the table.
    ++sizes[group];
}

// An empty first character is what marks a text as not given; the rest of the buffer need not be
// cleared.
void clear_messages(i32 record) {
    for (auto& kind : trigger_message_table) kind[record][0] = '\0';
}

// Stores a scoring, alternate or doctrine trigger at phase_trigger_count. Its messages and flag
// come on earlier lines and already stand at that index, so the count may go up only after the
// record is finished.
void read_phase_trigger(TriggerParse* p) {
    TriggerLine t;
    read_trigger_line(p, &t);
    // Never above TRIGGER_PHASE_COUNTED, because the count stops there. The tables therefore need
    // one record beyond the counted ones: with nine counted, the tenth trigger goes to index 9 and
    // the eleventh overwrites it.
    const i32 i = phase_trigger_count;
    const bool counted = i < TRIGGER_PHASE_COUNTED;
    if (!counted) bad_line(p, "more than 9 phase triggers, this one is not counted");
    TriggerRecord& r = phase_trigger_table[i];
    fill_numbers(&r, t);
    // For scoring triggers this ninth number is what finish_file adds up into the scoring total.
    r.word[TRIGGER_WORD_PHASE] = t.number[8];
    const i32 code = condition_code(phase_condition_words, t.condition);
    if (code) r.word[TRIGGER_WORD_CODE] = checked_code(p, code, r);
    r.word[TRIGGER_WORD_ALTERNATE] = 0;
    // Remembered so that the alternates that follow can refer to it, until the next
    // SCORING_TRIGGER takes its place.
    if (contains(p->word, "SCORING_TRIGGER")) {
        p->last_scoring = i;
    } else if (contains(p->word, "SCORING_ALTERNATE") && p->last_scoring >= 0) {
        // Stored as index + 1, so that 0 can mean "not an alternate": an alternate of record 2
        // holds 3. An alternate with no scoring trigger before it keeps 0 and is added to the
        // total like any other scoring trigger.
        r.word[TRIGGER_WORD_ALTERNATE] = p->last_scoring + 1;
        // An alternate keeps the texts given for it and takes the others from its scoring trigger.
        // "Empty" is the test, so a text given as empty is replaced too.
        for (auto& kind : trigger_message_table)
            if (kind[i][0] == '\0') std::memcpy(kind[i], kind[p->last_scoring], TRIGGER_TEXT_SIZE);
    }
    phase_trigger_kind[i] =
        contains(p->word, "SCORING_TRIGGER") || contains(p->word, "SCORING_ALTERNATE") ? PHASE_KIND_SCORING
                                                                                         : PHASE_KIND_DOCTRINE;
    // The record past the counted ones takes every further trigger line and is
    // never evaluated, so it keeps no timer.
    if (counted) add_timer(p, &r);
    // Stopping at the limit keeps every index taken from this count inside the tables.
    if (phase_trigger_count < TRIGGER_PHASE_COUNTED) ++phase_trigger_count;
    // Runs after the increment and so empties the record of the next trigger, before that
    // trigger's own message lines are read.
    clear_messages(phase_trigger_count);
}

// --- Messages and flags of the next phase trigger --------------------------------

struct MessageKind {
    // Compared with the second word of a message line, as a whole word.
    const char* word;
    i32 text;
};

// Several words lead to the same text, LOSE, YESNO and TARGETNAME for one. If a trigger is given
// two of them, the later line replaces the earlier.
const MessageKind message_kinds[] = {
    {"WIN", TRIGGER_TEXT_A},    {"STRING", TRIGGER_TEXT_A}, {"LOSE", TRIGGER_TEXT_B},
    {"YESNO", TRIGGER_TEXT_B},  {"TARGETNAME", TRIGGER_TEXT_B}, {"FWIN", TRIGGER_TEXT_C},
    {"YESSTR", TRIGGER_TEXT_C}, {"FLOSE", TRIGGER_TEXT_D},  {"NOSTR", TRIGGER_TEXT_D},
    {"MND", TRIGGER_TEXT_PAGE}, {"SOUND", TRIGGER_TEXT_VOICE},
};

// Message lines stand before the trigger they belong to. A kind missing from the table leaves all
// texts as they are.
void read_message(const TriggerParse* p) {
    char kind[LINE_SIZE] = "";
    std::sscanf(p->line, "%*s %255s", kind);
    for (const MessageKind& m : message_kinds) {
        if (!exact(kind, m.word)) continue;
        // phase_trigger_count is the index the next trigger line will take. A line without quotes
        // empties the text.
        quoted_text(p->line, trigger_message_table[m.text][phase_trigger_count], TRIGGER_LINE_TEXT_MAX);
        return;
    }
}

// Like a message, a flag belongs to the trigger line that follows. There is one value for each
// trigger, so of two flags the later one holds, and an unknown word changes nothing.
void read_flag(const TriggerParse* p) {
    char flag[LINE_SIZE] = "";
    std::sscanf(p->line, "%*s %255s", flag);
    if (exact(flag, "CHECK_CHILD")) phase_trigger_flag[phase_trigger_count] = PHASE_FLAG_CHECK_CHILD;
    if (exact(flag, "FORCE_ON")) phase_trigger_flag[phase_trigger_count] = PHASE_FLAG_FORCE_ON;
}

// --- Keywords -------------------------------------------------------------------

void read_number(const TriggerParse* p, i32* out) { std::sscanf(p->line, "%*s %d", out); }

// The target must hold 256 bytes. The name ends at the first blank, and a line without a name
// leaves the old one.
void read_name(const TriggerParse* p, char* out) { std::sscanf(p->line, "%*s %255s", out); }

// Phase numbers index the phase names and texts, so only those are taken.
void read_phase_number(const TriggerParse* p, i32* out) {
    i32 n = 0;
    // Below 1 covers both a word that is not a number and the EOF that sscanf returns when the
    // line ends too early.
    if (std::sscanf(p->line, "%*s %d", &n) < 1) return;
    if (n < 0 || n >= PHASE_SLOTS) {
        bad_line(p, "phase outside 0..19, line skipped");
        return;
    }
    *out = n;
}

void kw_start_position(TriggerParse* p) {
    i32 x = 0, y = 0;
    // With only one coordinate the camera stays where it was.
    if (std::sscanf(p->line, "%*s %d %d", &x, &y) < 2) return;
    // The view is held to the map every frame; a wild number is first held
    // to the world so that scrolling from it cannot wrap.
    camera_x = obj_hold_coordinate(x);
    camera_y = obj_hold_coordinate(y);
    hud_reset_zoom_slider(&camera_zoom);
}

void kw_next_mission(TriggerParse* p) { read_number(p, &next_mission_number); }
void kw_initial_phase(TriggerParse* p) { read_phase_number(p, &phase_plan.current_phase); }
void kw_last_phase(TriggerParse* p) { read_phase_number(p, &phase_plan.last_phase); }
// For words that are known but have no effect. The entry still ends the search in keyword_of, so
// no later entry can claim the line.
void kw_nothing(TriggerParse*) {}
void kw_fog(TriggerParse*) { trigger_switches.fog_mode = 1; }
void kw_max_resource_points(TriggerParse* p) { read_number(p, &trigger_switches.max_resource_points); }

void kw_skirmish_ai(TriggerParse* p) {
    // The position is the value stored, so the order is fixed: LAND gives 1, SEA gives 3. An
    // unknown word keeps the present kind.
    static const char* const kinds[] = {"STANDARD", "LAND", "AIR", "SEA"};
    char kind[LINE_SIZE] = "";
    std::sscanf(p->line, "%*s %255s", kind);
    for (i32 k = 0; k < 4; ++k)
        if (exact(kind, kinds[k])) trigger_switches.skirmish_ai_kind = k;
}

void kw_weather(TriggerParse* p) {
    // With fewer than three numbers only the leading ones are replaced.
    std::sscanf(p->line, "%*s %d %d %d", &mission_weather, &mission_weather_b, &mission_weather_c);
}

void kw_end_by_cbms(TriggerParse*) { trigger_switches.end_by_cbms = 1; }

// Lines past the pause screen's room are passed over.
void add_objective_line(char* text) {
    if (objective_line_count >= OBJECTIVE_LINE_SLOTS) return;
    const i32 indent = objective_line_count == 0 ? 0 : OBJECTIVE_INDENT;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    objective_lines[objective_line_count++] =
        popup_wrap_text(text, static_cast<i32>(std::strlen(text)), OBJECTIVE_WRAP_COLUMNS, indent);
}

// Reads on in the file by itself up to the end word, so the lines of the block are never looked up
// as keywords. If the end word is missing, the block runs to the end of the file. It uses its own,
// longer buffer.
void kw_objective_text(TriggerParse* p) {
    char line[OBJECTIVE_LINE_SIZE];
    while (read_piece(p, line, OBJECTIVE_LINE_SIZE)) {
        if (line[0] == ';' || line[0] == '/') continue;
        if (contains(line, "OBJECTIVETEXTEND")) return;
        // The line ends at its first control character; "\n" then becomes a
        // line break.
        i32 n = 0;
        while (static_cast<u8>(line[n]) >= ' ') ++n;
        // Terminated before the loop below, which looks one character ahead and must find a
        // terminator after the last one.
        line[n] = '\0';
        i32 out = 0;
        // Rewritten in place. Two characters become one or one stays one, so out never passes in.
        // Unlike in quoted_text, a doubled backslash is not reduced to one.
        for (i32 in = 0; in < n; ++in) {
            if (line[in] == '\\' && line[in + 1] == 'n') {
                line[out++] = '\n';
                ++in;
            } else {
                line[out++] = line[in];
            }
        }
        line[out] = '\0';
        // Blank lines, and lines that begin with a control character, take no slot.
        if (out == 0) continue;
        add_objective_line(line);
    }
}

// A mission with objectives points the popups at the objectives review
// page: the next popup that keeps the request's layout offers its page button.
void kw_objectives(TriggerParse* p) {
    read_name(p, trigger_switches.objectives_page);
    copy_cut(popup_request.page_name, POPUP_NAME_SIZE, "coas\\coarev2.qwt");
    popup_request.page_flag = 1;
    popup_request.mode = POPUP_MODE_PAGE;
}

void kw_start_clock(TriggerParse* p) { read_number(p, &main_clock); }

void kw_start_popup(TriggerParse* p) {
    char text[LINE_SIZE];
    // Without quotes the text is empty, and that is what gets handed over.
    quoted_text(p->line, text, LINE_SIZE - 1);
    shell_set_start_popup(text);
}

void kw_big_map(TriggerParse* p) { read_name(p, trigger_switches.big_map_name); }
void kw_win_scripts(TriggerParse* p) { read_name(p, trigger_switches.win_scripts_name); }

void kw_phase_name(TriggerParse* p) {
    i32 n = -1;
    // The number is tested only after the scan has succeeded. A line with a bad number is skipped
    // here without a message.
    if (std::sscanf(p->line, "%*s %d", &n) < 1 || n < 0 || n >= PHASE_SLOTS) return;
    quoted_text(p->line, phase_plan.names[n], PHASE_NAME_MAX);
}

void kw_phase_text(TriggerParse* p) {
    i32 n = -1;
    if (std::sscanf(p->line, "%*s %d", &n) < 1 || n < 0 || n >= PHASE_SLOTS) return;
    // quoted_text adds the terminator beyond its limit, hence the - 1.
    quoted_text(p->line, phase_plan.texts[n], PHASE_TEXT_SIZE - 1);
}

void kw_message(TriggerParse* p) { read_message(p); }
void kw_flag(TriggerParse* p) { read_flag(p); }
void kw_phase_trigger(TriggerParse* p) { read_phase_trigger(p); }

void kw_end_trigger(TriggerParse* p) {
    // LOSE_TRIGGER is tested first, so a word holding both is a lose trigger.
    read_end_trigger(p, !contains(p->word, "LOSE_TRIGGER"));
}

struct Keyword {
    // Places left out in the table are null, and keyword_of skips them.
    const char* words[3];  // any of them, by substring
    // Also the mark by which trig_count_mission_triggers knows a trigger line: it compares
    // handlers, not words. A trigger keyword given another handler would load but no longer be
    // counted.
    void (*handler)(TriggerParse*);
};

// In the order of the tests.
const Keyword keywords[] = {
    {{"GAME_STARTPOS"}, kw_start_position},
    {{"NEXTMISSION"}, kw_next_mission},
    {{"INITIAL_PHASE"}, kw_initial_phase},
    {{"LAST_PHASE"}, kw_last_phase},
    {{"PHASE_PAGE"}, kw_nothing},
    {{"LODGE_PHASE"}, kw_nothing},
    {{"FOWISON"}, kw_fog},
    {{"MAXRESPOINTS"}, kw_max_resource_points},
    {{"SKIRMISHAI"}, kw_skirmish_ai},
    {{"WEATHER"}, kw_weather},
    {{"NOT_PLAY_PAST_END"}, kw_nothing},
    {{"END_BY_CBMS"}, kw_end_by_cbms},
    {{"OBJECTIVETEXT"}, kw_objective_text},
    {{"OBJECTIVES"}, kw_objectives},
    {{"START_CLOCK"}, kw_start_clock},
    {{"START_POPUP"}, kw_start_popup},
    {{"TRANSPORT_LOCATION"}, kw_nothing},
    {{"BIGMAP"}, kw_big_map},
    {{"LOSE_SCRIPTS"}, kw_nothing},
    {{"WIN_SCRIPTS"}, kw_win_scripts},
    {{"PHASE_NAME"}, kw_phase_name},
    {{"PHASE_TXT"}, kw_phase_text},
    {{"SCORING_MESSAGE", "DOCTRINE_MESSAGE"}, kw_message},
    {{"SCORING_FLAG", "DOCTRINE_FLAG"}, kw_flag},
    {{"SCORING_TRIGGER", "SCORING_ALTERNATE", "DOCTRINE_TRIGGER"}, kw_phase_trigger},
    {{"LOSE_TRIGGER", "WIN_TRIGGER"}, kw_end_trigger},
};

// The first entry with a word contained in the line's first word wins, so the table's order
// matters. LAST_PHASE_NAME, for instance, would be taken by LAST_PHASE and never reach PHASE_NAME.
const Keyword* keyword_of(const char* word) {
    for (const Keyword& k : keywords)
        for (const char* w : k.words)
            if (w && contains(word, w)) return &k;
    return nullptr;
}

void handle_line(TriggerParse* p) {
    // A line whose word is not in the table is passed over without a message.
    if (const Keyword* k = keyword_of(p->word)) k->handler(p);
}

// Puts the results and counts of the previous mission back to their start before any line is read.
void reset_for_file() {
    // -1 stands for no group, since 0 is a real one.
    trigger_won_by_group = -1;
    trigger_lost_by_group = -1;
    trigger_switches.big_map_name[0] = '\0';
    std::memset(phase_trigger_flag, 0, sizeof phase_trigger_flag);
    std::memset(win_group_size, 0, sizeof win_group_size);
    std::memset(lose_group_size, 0, sizeof lose_group_size);
    win_trigger_count = 0;
    lose_trigger_count = 0;
    phase_trigger_count = 0;
    // The list points into the trigger tables, so it has to be emptied together with their counts.
    trigger_timer_count = 0;
    std::memset(psyops_counter_table, 0, sizeof psyops_counter_table);
    main_clock = 0;
    trigger_switches.end_by_cbms = 0;
    trigger_result = 0;
    // 0 stands for "not given"; finish_file turns it into 1.
    phase_plan.last_phase = 0;
    trigger_check_on = 1;
    // Only record 0 is dealt with here, because read_phase_trigger clears each following record
    // when it moves on to it.
    for (i32 kind = 0; kind < TRIGGER_TEXT_KINDS; ++kind)
        if (kind != TRIGGER_TEXT_VOICE) trigger_message_table[kind][0][0] = '\0';
    phase_plan.names[0][0] = '\0';
    trigger_flags_pending = 1;
    trig_free_objective_lines();
}

// Needs all lines read, since the phases may be given anywhere in the file and the total runs over
// the finished records.
void finish_file() {
    if (phase_plan.current_phase == 0) phase_plan.current_phase = 1;
    if (phase_plan.last_phase == 0) phase_plan.last_phase = 1;
    // Wide, so that a file's large scores cannot wrap the total.
    i64 total = 0;
    for (i32 i = 0; i < phase_trigger_count; ++i) {
        const TriggerRecord& r = phase_trigger_table[i];
        // Alternates are left out, as they stand in for a trigger already in the sum, and so are
        // scores of 0 or less. Scoring triggers of 10 and 5 with an alternate of 10 give 15.
        if (phase_trigger_kind[i] == PHASE_KIND_SCORING && r.word[TRIGGER_WORD_ALTERNATE] == 0 &&
            r.word[TRIGGER_WORD_PHASE] > 0)
            total += r.word[TRIGGER_WORD_PHASE];
    }
    // Held to INT_MAX, so the narrowing cast cannot change the value.
    phase_scoring_total = total > INT_MAX ? INT_MAX : static_cast<i32>(total);
}

}  // namespace

// Goes through the file without storing triggers, to tell how many there are and whether their
// groups and tables would be accepted. False means the loader would end the program on one of the
// win or lose lines; the counts then cover only the lines before it.
bool trig_count_mission_triggers(const char* path, TriggerCounts* out) {
    static TriggerParse p;  // large scratch buffers, one call at a time
    p = TriggerParse{};
    p.path = path;
    p.line_complete = true;
    p.last_scoring = -1;
    *out = TriggerCounts{};
    p.file = plat_open_archive_member(path, "r");
    // A file that does not open is no refusal: the counts are 0, and the loader too would add no
    // triggers.
    if (!p.file) return true;
    bool loads = true;
    while (loads && next_line(&p)) {
        const Keyword* k = keyword_of(p.word);
        if (!k) continue;
        if (k->handler == kw_phase_trigger) {
            // Stops at the same limit as read_phase_trigger, so the spare record is not counted.
            if (out->phase < TRIGGER_PHASE_COUNTED) ++out->phase;
        } else if (k->handler == kw_end_trigger) {
            TriggerLine t;
            read_trigger_line(&p, &t);
            // As read_end_trigger tells the two apart and refuses.
            i32& count = contains(p.word, "LOSE_TRIGGER") ? out->lose : out->win;
            const i32 group = t.number[8];
            // The first refused line ends the loop through loads. The file is still closed below.
            loads = group >= 0 && group < TRIGGER_GROUPS && count < TRIGGER_TABLE_SIZE;
            if (loads) ++count;
        }
    }
    plat_close_data_file(p.file);
    p.file = nullptr;
    return loads;
}

// Loads a mission's triggers into the globals in three steps that must keep this order: reset,
// lines, totals.
void trig_load_mission_triggers(const char* path) {
    static TriggerParse p;  // large scratch buffers, one call at a time
    p = TriggerParse{};
    p.path = path;
    p.line_complete = true;
    p.last_scoring = -1;
    // Done before the file is opened, so a file that cannot be opened still leaves no triggers of
    // the previous mission counted.
    reset_for_file();
    p.file = plat_open_archive_member(path, "r");
    if (p.file) {
        while (next_line(&p)) handle_line(&p);
        plat_close_data_file(p.file);
        p.file = nullptr;
    }
    // Runs without a file as well, so that the phases are never left at 0.
    finish_file();
}
