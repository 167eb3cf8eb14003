// The command-script compiler. Each statement is one line; its first word is
// matched against the keywords below in their order, most of them by
// substring, so the order is what keeps NOT_TARGETED from reading as
// TARGETED. Conditional lines carry a seven-word IF in front of the command
// they guard. Jumps name labels, which are numbered while the text is read
// and turned into word positions once the whole script is in.
#include "script/script_compiler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "map/packages.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "script/command_script.h"
#include "script/script_slots.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/package_table.h"

i32 script_compile_dropped_lines = 0;

namespace {

// Lines are read in pieces of at most 511 characters, as the scripts were
// always read; a longer line goes on as the next piece.
constexpr i32 LINE_SIZE = 512;
constexpr i32 WORD_SIZE = LINE_SIZE;
constexpr i32 LABEL_SLOTS = 96;
constexpr i32 LABEL_NAME_SIZE = 64;  // 63 characters and the terminator
constexpr i32 IF_WORDS = 8;          // the IF word, the condition word and six more
constexpr i32 IF_INSTRUCTION_WORDS = 7;
constexpr i32 QUESTION_QUOTE_SCAN = 256;
constexpr i32 QUESTION_TEXT_MAX = 254;
constexpr i32 POPUP_QUOTE_SCAN = 512;
constexpr i32 POPUP_TEXT_MAX = 510;
constexpr i32 SUPPLY_SCALE = 5;  // supply conditions are written in fifths

const char* const LABELS_FULL = "To Many Labels";
const char* const POPUP_STRINGS_FULL = "Too Many Popups in the mission files...";
const char* const STRINGS_FULL = "Too Many Script Strings in the mission files...";

struct Label {
    char name[LABEL_NAME_SIZE];
    i32 position;  // -1 while only jumped to
};
Label label_table[LABEL_SLOTS];
i32 label_count = 0;

// Restore mode writes the object's fields here, so that the objects keep the
// slot and position their saved game gave them.
ObjectRecord scratch_object;

// Where the next piece of a line comes from: a data file or text in memory.
struct LineSource {
    FILE* file = nullptr;
    const char* text = nullptr;
    const char* end = nullptr;
};

bool next_piece(LineSource& src, char* line) {
    if (src.file) return plat_read_data_line(line, LINE_SIZE, src.file) != nullptr;
    if (src.text >= src.end) return false;
    i32 n = 0;
    while (src.text < src.end && n < LINE_SIZE - 1) {
        const char c = *src.text++;
        line[n++] = c;
        if (c == '\n') break;
    }
    line[n] = '\0';
    return true;
}

// A script file as its compilation leaves it, kept until the mission's
// scripts are freed, so that every object that runs the file later gets a
// copy at once instead of reading and compiling it again in the middle of a
// step. The strings are listed in the order the compiler asks for them, each
// with the words that name it; the copy takes its own strings in that order.
struct KeptWord {
    i32 string;    // of the kept script's strings
    i32 position;  // the word that names it
    i32 plus;      // the word holds the string's number plus this
};
struct KeptScript {
    std::string path;
    std::vector<i32> words;  // the whole code, the end word included
    std::vector<std::string> strings;
    std::vector<KeptWord> string_words;  // in the order the compiler wrote them
    i32 dropped_lines = 0;
};
std::vector<KeptScript> kept_scripts;

struct Compiler {
    i32 slot;
    i32* code;
    i32 pos;         // words written
    i32 last_start;  // first word of the instruction written last; -1 none yet
    bool ended;      // END read
    // Compiling to keep: the strings are listed here, not taken from the
    // table, and a full label table spoils the kept form instead of ending
    // the program (the object's own compilation then meets it as before).
    KeptScript* keep;
    bool spoilt;
};

bool contains(const char* word, const char* key) { return std::strstr(word, key) != nullptr; }

// A decimal number as "atoi" reads it, held within 32 bits.
i32 number_of(const char* word) {
    const long v = std::strtol(word, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<i32>(v);
}

void emit(Compiler& c, const i32* words, i32 n) {
    c.last_start = c.pos;
    for (i32 k = 0; k < n; ++k) c.code[c.pos++] = words[k];
}

// A string for the slot; while compiling to keep, the string's number among
// the kept ones.
i32 new_string(const Compiler& c, const char* text, const char* full) {
    if (c.keep) {
        c.keep->strings.emplace_back(text);
        return static_cast<i32>(c.keep->strings.size()) - 1;
    }
    const i32 index = scr_alloc_string();
    if (index == SCRIPT_NO_STRING) plat_fatal(full);
    scr_set_string(index, c.slot, text);
    return index;
}

// --- Labels ----------------------------------------------------------------------

void label_name(const char* word, char* out) { std::snprintf(out, LABEL_NAME_SIZE, "%s", word); }

i32 find_label(const char* name) {
    for (i32 k = 0; k < label_count; ++k)
        if (std::strcmp(label_table[k].name, name) == 0) return k;
    return -1;
}

i32 append_label(Compiler& c, const char* name, i32 position) {
    if (label_count >= LABEL_SLOTS && c.keep) {
        c.spoilt = true;
        return 0;
    }
    if (label_count >= LABEL_SLOTS) plat_fatal(LABELS_FULL);
    Label& l = label_table[label_count];
    std::snprintf(l.name, sizeof l.name, "%s", name);
    l.position = position;
    return label_count++;
}

// A label already in the table takes the new position without needing room,
// even with all 96 in use: only a new name can overfill the table. (Refusing
// every label line once the table is full would end a script whose 96th label
// is jumped to before it is defined, which is what forward jumps do.)
void define_label(Compiler& c, const char* word, i32 position) {
    char name[LABEL_NAME_SIZE];
    label_name(word, name);
    const i32 k = find_label(name);
    if (k >= 0)
        label_table[k].position = position;
    else
        append_label(c, name, position);
}

i32 label_for_jump(Compiler& c, const char* word) {
    char name[LABEL_NAME_SIZE];
    label_name(word, name);
    const i32 k = find_label(name);
    return k >= 0 ? k : append_label(c, name, -1);
}

// Every GOTO and GOSUB gets its label's word position in place of the label's number.
void resolve_labels(Compiler& c) {
    for (i32 at = 0; at < c.pos;) {
        const i32 op = c.code[at];
        const i32 words = scr_opcode_words(op);
        if (op == SOP_END || words <= 0) break;
        if ((op == SOP_GOTO || op == SOP_GOSUB) && at + 1 < c.pos) {
            const i32 k = c.code[at + 1];
            c.code[at + 1] = k >= 0 && k < label_count ? label_table[k].position : -1;
        }
        at += words;
    }
}

// --- Quoted texts --------------------------------------------------------------------

// The text between the first pair of double quotes, the opening quote looked
// for within `scan` characters: "\\" gives a backslash and "\n" a line break;
// the text stops at the closing quote, the line's end or `max` characters
// (a tab between the quotes is part of the text). Returns what follows the
// closing quote (the end of the line when there is none), or null when the
// line has no opening quote.
const char* quoted_text(const char* line, i32 scan, char* out, i32 max) {
    out[0] = '\0';
    const size_t length = std::strlen(line);
    const char* quote =
        static_cast<const char*>(std::memchr(line, '"', length < static_cast<size_t>(scan) ? length : scan));
    if (!quote) return nullptr;
    const char* c = quote + 1;
    i32 n = 0;
    while (n < max && *c != '"' && *c != '\0' && *c != '\r' && *c != '\n') {
        if (c[0] == '\\' && (c[1] == '\\' || c[1] == 'n')) {
            out[n++] = c[1] == 'n' ? '\n' : '\\';
            c += 2;
            continue;
        }
        out[n++] = *c++;
    }
    out[n] = '\0';
    const char* close = std::strchr(c, '"');
    return close ? close + 1 : line + length;
}

// A popup's page ("data\mnc\name") or voice ("data\name"): the name as a new
// string, given as its number + 1, when the file is there and the name does
// not opt out; 0 otherwise, and for a name whose path would not fit.
i32 popup_file_word(const Compiler& c, const char* name, const char* folder, const char* opt_out) {
    if (!name[0]) return 0;
    char path[DATA_PATH_SIZE];
    const i32 n = std::snprintf(path, sizeof path, "%s%s", folder, name);
    if (n < 0 || n >= static_cast<i32>(sizeof path)) return 0;
    if (contains(path, opt_out) || !plat_data_file_exists(path)) return 0;
    return new_string(c, name, POPUP_STRINGS_FULL) + 1;
}

// --- Condition words -----------------------------------------------------------------

enum class Params { NONE, A, AB, ABC, A_TO_E, A_TIMES_5, DEF_OF_A, COUNT, UNIT_IN_AREA, FORCES };

struct ConditionWord {
    const char* word;
    i32 code;
    Params params;
};

// Substring tests in this order: every NOT_ form is tried before the word it
// contains. NOT_BUILDLAST comes after BUILDLAST and so reads as BUILDLAST;
// neither is ever true, so nothing depends on it.
const ConditionWord condition_words[] = {
    {"VALUE", SCOND_VALUE, Params::NONE},
    {"NOT_PATROLREADY", SCOND_NOT_PATROLREADY, Params::NONE},
    {"PATROLREADY", SCOND_PATROLREADY, Params::NONE},
    {"PATHOK", SCOND_PATHOK, Params::ABC},
    {"FORCESINAREA", SCOND_FORCESINAREA, Params::FORCES},
    {"LOOPCOUNT_LESSEQUAL", SCOND_LOOPCOUNT_LESSEQUAL, Params::A},
    {"LOOPCOUNT_GREATER", SCOND_LOOPCOUNT_GREATER, Params::A},
    {"LOOPCOUNT_EQUAL", SCOND_LOOPCOUNT_EQUAL, Params::A},
    {"NOT_DESTROYED", SCOND_NOT_DESTROYED, Params::A},
    {"NOT_ENEMYISBUILDING", SCOND_NOT_ENEMYISBUILDING, Params::A},
    {"ENEMYISBUILDING", SCOND_ENEMYISBUILDING, Params::A},
    {"DESTROYED", SCOND_DESTROYED, Params::A},
    {"SHOT_DOWN", SCOND_SHOT_DOWN, Params::A},
    {"ENEMY_SUPPLIES_LESS", SCOND_ENEMY_SUPPLY_LESS, Params::A_TIMES_5},
    {"FRIENDLY_SUPPLIES_LESS", SCOND_FRIENDLY_SUPPLY_LESS, Params::A_TIMES_5},
    {"ENEMY_SUPPLY_LESS", SCOND_ENEMY_SUPPLY_LESS, Params::A_TIMES_5},
    {"FRIENDLY_SUPPLY_LESS", SCOND_FRIENDLY_SUPPLY_LESS, Params::A_TIMES_5},
    {"UNIT_NOTIN_AREA", SCOND_UNIT_NOTIN_AREA, Params::A_TO_E},
    {"UNIT_IN_AREA", SCOND_UNIT_IN_AREA, Params::UNIT_IN_AREA},
    {"NOTIN_AREA", SCOND_NOTIN_AREA, Params::A_TO_E},
    {"IN_AREA", SCOND_IN_AREA, Params::A_TO_E},
    {"NOT_RESOURCE", SCOND_NOT_RESOURCE, Params::NONE},
    {"FOUND_RESOURCE", SCOND_FOUND_RESOURCE, Params::NONE},
    {"NOT_SKIRMISH_DIFFICULTY", SCOND_NOT_SKIRMISH_DIFFICULTY, Params::A},
    {"SKIRMISH_DIFFICULTY", SCOND_SKIRMISH_DIFFICULTY, Params::A},
    {"NOTKILLED_RESOURCE", SCOND_NOTKILLED_RESOURCE, Params::DEF_OF_A},
    {"KILLED_RESOURCE", SCOND_KILLED_RESOURCE, Params::DEF_OF_A},
    {"BUILDING_NOT_OK", SCOND_BUILDING_NOT_OK, Params::NONE},
    {"BUILDING_OK", SCOND_BUILDING_OK, Params::NONE},
    {"HEADTOHEAD", SCOND_HEADTOHEAD, Params::NONE},
    {"NOT_TARGETED", SCOND_NOT_TARGETED, Params::AB},
    {"NOT_TARGET", SCOND_NOT_TARGET, Params::NONE},
    {"NOTONPARENT", SCOND_NOTONPARENT, Params::A},
    {"INMAP", SCOND_INMAP, Params::A},
    {"NOTMFP", SCOND_NOTMFP, Params::A},
    {"MFP", SCOND_MFP, Params::A},
    {"NOT_SELECTED", SCOND_NOT_SELECTED, Params::AB},
    {"SELECTED", SCOND_SELECTED, Params::AB},
    {"TARGETED", SCOND_TARGETED, Params::AB},
    {"NOT_FLAG_OWNER", SCOND_NOT_FLAG_OWNER, Params::AB},
    {"FLAG_OWNER", SCOND_FLAG_OWNER, Params::AB},
    {"ATTACKED", SCOND_ATTACKED, Params::A},
    {"JAMMED", SCOND_JAMMED, Params::A},
    {"NOT_RECONNED", SCOND_NOT_RECONNED, Params::A},
    {"RECONNED", SCOND_RECONNED, Params::A},
    {"BUILDLAST", SCOND_BUILDLAST, Params::A},
    {"NOT_BUILDLAST", SCOND_NOT_BUILDLAST, Params::A},
    {"WON_BY", SCOND_WON_BY, Params::A},
    {"KEY_PRESSED", SCOND_KEY_PRESSED, Params::A},
    {"MAIN_CLOCK_AT", SCOND_MAIN_CLOCK_AT, Params::A},
    {"LOSE_BY", SCOND_LOSE_BY, Params::A},
    {"CLOCK_LESS", SCOND_CLOCK_LESS, Params::A},
    {"CLOCK_GREATER", SCOND_CLOCK_GREATER, Params::A},
    {"COUNT_GREATER", SCOND_COUNT_GREATER, Params::COUNT},
    {"COUNT_LESS", SCOND_COUNT_LESS, Params::COUNT},
    {"COUNT_EQUAL", SCOND_COUNT_EQUAL, Params::COUNT},
};

// A type name after an area count: a definition, else a package, else
// "typed" with a filter of 0, which the typed count reads as any unit. The
// side stays in the low bits.
u32 type_bits(const char* name) {
    const i32 def = def_find_by_name(name);
    if (def > 0) return SCRIPT_FORCES_TYPED | (static_cast<u32>(def) << 2);
    const i32 package = hud_find_package_by_name(name);
    if (package >= PACKAGE_RESERVED)
        return SCRIPT_FORCES_TYPED | ((static_cast<u32>(package) | static_cast<u32>(BUILD_PACKAGE_BIT)) << 2);
    return SCRIPT_FORCES_TYPED;
}

// Words 1..6 of an IF: the condition code and P1..P5, from the words of the line.
void compile_condition(char words[IF_WORDS][WORD_SIZE], i32 count, i32* out) {
    const char* condition = words[1];
    i32 n[6];
    for (i32 k = 0; k < 6; ++k) n[k] = number_of(words[2 + k]);
    const i32 a = n[0], b = n[1], c = n[2], d = n[3], e = n[4];
    // The eighth word names a type, unless the numbers ran short and it is THEN.
    const char* type = count >= IF_WORDS && !contains(words[7], "THEN") ? words[7] : nullptr;
    for (i32 k = 0; k < 6; ++k) out[k] = 0;
    out[0] = SCOND_VALUE;
    for (const ConditionWord& w : condition_words) {
        if (!contains(condition, w.word)) continue;
        out[0] = w.code;
        i32* p = out + 1;
        switch (w.params) {
        case Params::NONE: break;
        case Params::A: p[0] = a; break;
        case Params::AB: p[0] = a, p[1] = b; break;
        case Params::ABC: p[0] = a, p[1] = b, p[2] = c; break;
        case Params::A_TO_E: p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e; break;
        case Params::A_TIMES_5: p[0] = static_cast<i32>(static_cast<u32>(a) * SUPPLY_SCALE); break;
        case Params::DEF_OF_A: p[0] = def_find_by_name(words[2]); break;
        case Params::COUNT:
            p[0] = a, p[1] = b;
            p[2] = contains(words[4], "PHASE") ? SCOUNT_PHASE : contains(words[4], "POWER") ? SCOUNT_POWER : SCOUNT_SAME_TYPE;
            break;
        case Params::UNIT_IN_AREA:
            if (!type) {
                p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e;
                break;
            }
            // With a type it is a count of forces: the numbers are read in that order.
            out[0] = SCOND_FORCESINAREA;
            p[0] = c, p[1] = d, p[2] = e, p[3] = static_cast<i32>(static_cast<u32>(a) | type_bits(type)), p[4] = b;
            break;
        case Params::FORCES:
            p[0] = a, p[1] = b, p[2] = c, p[3] = d, p[4] = e;
            if (type) p[3] = static_cast<i32>(static_cast<u32>(d) | type_bits(type));
            break;
        }
        return;
    }
}

// --- Command keywords ----------------------------------------------------------------

enum class Form {
    NUMBERS,  // `reads` numbers after the keyword become words 1..reads; the rest are 0
    SEARCHTOBUILD,
    BUILD,
    SELECTMARKER,
    FINDARESOURCEID,
    WAITFORTIME,
    TURN_MISSION_ON,
    LABEL,
    JUMP,
    QABOX,
    QAMSG,
    POPUP,
    END,
};

struct Keyword {
    const char* word;
    bool exact;
    i32 opcode;
    i32 reads;
    Form form;
};

const Keyword keywords[] = {
    {"EXIT_SCENERIO", false, SOP_EXIT_SCENERIO, 1, Form::NUMBERS},
    {"BEGINSTREAM", true, SOP_BEGINSTREAM, 0, Form::NUMBERS},
    {"ENDSTREAM", true, SOP_ENDSTREAM, 0, Form::NUMBERS},
    {"PUSH_ID", true, SOP_PUSH_ID, 1, Form::NUMBERS},
    {"POP_ID", true, SOP_POP_ID, 1, Form::NUMBERS},
    {"SETPOSITION", false, SOP_SETPOSITION, 3, Form::NUMBERS},
    {"SEARCHTOBUILD", false, SOP_SEARCHTOBUILD, 0, Form::SEARCHTOBUILD},
    {"BUILD", false, SOP_BUILD, 0, Form::BUILD},
    {"SETSKIRMPTR", false, SOP_SETSKIRMPTR, 1, Form::NUMBERS},
    {"LOOPCOUNT", false, SOP_LOOPCOUNT, 1, Form::NUMBERS},
    {"REPEATIFEASY", false, SOP_REPEATIFEASY, 1, Form::NUMBERS},
    {"REPEAT", false, SOP_REPEAT, 1, Form::NUMBERS},
    {"RANDOM_SAD", false, SOP_RANDOM_SAD, 1, Form::NUMBERS},
    {"PTRLUNIT", false, SOP_PTRLUNIT, 1, Form::NUMBERS},
    {"PRTCTUNIT", false, SOP_PRTCTUNIT, 2, Form::NUMBERS},
    {"LOADUNIT", false, SOP_LOADUNIT, 2, Form::NUMBERS},
    {"DRPUNIT", false, SOP_DRPUNIT, 3, Form::NUMBERS},
    {"QTSPLYUNIT", false, SOP_QTSPLYUNIT, 1, Form::NUMBERS},
    {"SPLYUNIT", false, SOP_SPLYUNIT, 3, Form::NUMBERS},
    {"ATKUNIT", false, SOP_ATKUNIT, 2, Form::NUMBERS},
    {"RCNUNIT", false, SOP_RCNUNIT, 2, Form::NUMBERS},  // word 3 counts the retries
    {"PCKUNIT", false, SOP_PCKUNIT, 2, Form::NUMBERS},
    {"SAD_UNIT", false, SOP_SAD_UNIT, 3, Form::NUMBERS},
    {"MOVE_UNIT", false, SOP_MOVE_UNIT, 4, Form::NUMBERS},
    {"MOVEDEPLOYMENT", false, SOP_MOVEDEPLOYMENT, 4, Form::NUMBERS},
    {"MOVEDEPLOYSTART", false, SOP_MOVEDEPLOYSTART, 4, Form::NUMBERS},
    {"MAKE_PATROL_PATH", false, SOP_MAKE_PATROL_PATH, 4, Form::NUMBERS},
    {"ADD_UNIT_TO_PATROL", false, SOP_ADD_UNIT_TO_PATROL, 1, Form::NUMBERS},
    {"STOP_UNIT", false, SOP_STOP_UNIT, 1, Form::NUMBERS},
    {"RETURN_TO_BASE", false, SOP_RETURN_TO_BASE, 1, Form::NUMBERS},
    {"CLEAR_VECHICLE_MISSION", false, SOP_CLEAR_VECHICLE_MISSION, 1, Form::NUMBERS},
    {"SET_SUPPLY", false, SOP_SET_SUPPLY, 2, Form::NUMBERS},
    {"ARROWMARKER", false, SOP_ARROWMARKER, 2, Form::NUMBERS},
    {"SELECTMARKER", false, SOP_SELECTMARKER, 0, Form::SELECTMARKER},
    {"FINDARESOURCEID", false, SOP_FINDARESOURCEID, 0, Form::FINDARESOURCEID},
    {"CLEARARESOURCEID", false, SOP_CLEARARESOURCEID, 1, Form::NUMBERS},
    {"MULTICOMMANDS", false, SOP_MULTICOMMANDS, 1, Form::NUMBERS},
    {"RANDOMSEED", false, SOP_RANDOMSEED, 1, Form::NUMBERS},
    {"CAMERAPOS", false, SOP_CAMERAPOS, 2, Form::NUMBERS},
    {"CLEARTARGETS", false, SOP_CLEARTARGETS, 1, Form::NUMBERS},
    {"WAITFORTIME", false, SOP_WAITFORTIME, 0, Form::WAITFORTIME},
    {"CLEAR_WINSET", false, SOP_CLEAR_WINSET, 1, Form::NUMBERS},
    {"SET_MAIN_CLOCK", false, SOP_SET_MAIN_CLOCK, 1, Form::NUMBERS},
    {"CLEAR_LOSESET", false, SOP_CLEAR_LOSESET, 1, Form::NUMBERS},
    {"DISABLE_TRIGCHECK", false, SOP_DISABLE_TRIGCHECK, 0, Form::NUMBERS},
    {"ENABLE_TRIGCHECK", false, SOP_ENABLE_TRIGCHECK, 0, Form::NUMBERS},
    {"DISABLE_WINSET", false, SOP_DISABLE_WINSET, 1, Form::NUMBERS},
    {"DISABLE_LOSESET", false, SOP_DISABLE_LOSESET, 1, Form::NUMBERS},
    {"TURN_MISSION_ON", false, SOP_TURN_MISSION_ON, 0, Form::TURN_MISSION_ON},
    {"!", false, 0, 0, Form::LABEL},
    {"RETURN", false, SOP_RETURN, 0, Form::NUMBERS},
    {"GOTO", false, SOP_GOTO, 0, Form::JUMP},
    {"GOSUB", false, SOP_GOSUB, 0, Form::JUMP},
    {"QABOX", false, SOP_QABOX, 1, Form::QABOX},
    {"QAMSG", false, 0, 0, Form::QAMSG},
    {"POPUP_TRIGGER", false, SOP_POPUP_TRIGGER, 5, Form::NUMBERS},
    {"POPUP", false, SOP_POPUP, 0, Form::POPUP},
    {"NAVMAPON", false, SOP_NAVMAPON, 0, Form::NUMBERS},
    {"NAVMAPOFF", false, SOP_NAVMAPOFF, 0, Form::NUMBERS},
    {"NOOP", false, SOP_NOOP, 0, Form::NUMBERS},
    {"SHORESIDE", false, SOP_SHORESIDE, 1, Form::NUMBERS},
    {"PRINT_FOUND_ID", false, SOP_PRINT_FOUND_ID, 1, Form::NUMBERS},
    {"DELETE_OBJECT", false, SOP_DELETE_OBJECT, 1, Form::NUMBERS},
    {"DESELECT_UNIT", false, SOP_DESELECT_UNIT, 1, Form::NUMBERS},
    {"TARGET_BOARD_OFF", false, SOP_TARGET_BOARD_OFF, 0, Form::NUMBERS},
    {"TARGET_BOARD_ON", false, SOP_TARGET_BOARD_ON, 0, Form::NUMBERS},
    {"CBMS_IN_USE", false, SOP_CBMS_IN_USE, 0, Form::NUMBERS},
    {"CBMS_FREE", false, SOP_CBMS_FREE, 0, Form::NUMBERS},
    {"PDOCTRINE", false, SOP_PDOCTRINE, 0, Form::NUMBERS},
    {"CURRENT_COG", false, SOP_CURRENT_COG, 1, Form::NUMBERS},
    {"PTIMER", false, SOP_PTIMER, 1, Form::NUMBERS},
    {"DESELECT_ALL", false, SOP_DESELECT_ALL, 0, Form::NUMBERS},
    {"SET_UNITMENU", false, SOP_SET_UNITMENU, 1, Form::NUMBERS},
    {"SELECT_OBJECT", false, SOP_SELECT_OBJECT, 1, Form::NUMBERS},
    {"END", false, 0, 0, Form::END},
};

// TURN_MISSION_ON's mode names, tried by substring in this order.
const char* const mission_mode_names[] = {"IN_AREA", "ON_ATTACK", "ON_DESTROY", "RUN_C2", "RUN_SECC2", "RUN_GENC2"};
static_assert(sizeof mission_mode_names / sizeof mission_mode_names[0] == SCRIPT_MODE_RUN_GENC2 + 1);

// The build-list row whose unit is `name` as written or with its "_" read as
// blanks: its resolved definition or package; -1 when no row has it.
i32 build_row_unit(const char* name) {
    char spaced[BUILD_NAME_SIZE];
    const bool fits = std::strlen(name) < sizeof spaced;
    if (fits)
        for (size_t k = 0; k <= std::strlen(name); ++k) spaced[k] = name[k] == '_' ? ' ' : name[k];
    const i32 rows = build_row_count < BUILD_ROW_MAX ? build_row_count : BUILD_ROW_MAX;
    for (i32 r = 0; r < rows; ++r) {
        const char* unit = build_row_table[r].unit;
        if (std::strncmp(unit, name, BUILD_NAME_SIZE) == 0 ||
            (fits && std::strncmp(unit, spaced, BUILD_NAME_SIZE) == 0))
            return build_row_table[r].resolved_unit;
    }
    return -1;
}

enum class Outcome { WORDS, NONE, DROPPED, END };

// A word of an instruction that names a string: its number plus `plus`.
struct NamedWord {
    i32 word, plus;
};

// While compiling to keep: the word at `position` names kept string `word - plus`.
void note_string_word(Compiler& c, i32 position, i32 word, i32 plus) {
    if (c.keep) c.keep->string_words.push_back({word - plus, position, plus});
}

// Compiles one command line (not a conditional) whose first word is `word`.
Outcome compile_command(Compiler& c, const char* line, const char* word) {
    const Keyword* k = nullptr;
    for (const Keyword& key : keywords)
        if (key.exact ? std::strcmp(word, key.word) == 0 : contains(word, key.word)) {
            k = &key;
            break;
        }
    if (!k) return Outcome::DROPPED;

    i32 w[IF_INSTRUCTION_WORDS] = {k->opcode, 0, 0, 0, 0, 0, 0};
    NamedWord named[3];  // words of the instruction that name strings
    i32 names = 0;
    i32 n[5] = {0, 0, 0, 0, 0};
    char name[WORD_SIZE] = "";
    switch (k->form) {
    case Form::NUMBERS:
    case Form::QABOX:
        std::sscanf(line, "%*s %d %d %d %d %d", &n[0], &n[1], &n[2], &n[3], &n[4]);
        for (i32 r = 0; r < k->reads; ++r) w[1 + r] = n[r];
        if (k->form == Form::QABOX) w[2] = w[3] = SCRIPT_NO_STRING;  // until its QAMSG lines come
        break;
    case Form::WAITFORTIME:
        std::sscanf(line, "%*s %d", &n[0]);
        w[1] = w[2] = n[0];
        break;
    case Form::SEARCHTOBUILD: {
        std::sscanf(line, "%*s %d %d %511s %d %d", &n[0], &n[1], name, &n[2], &n[3]);
        const i32 unit = build_row_unit(name);
        if (unit < 0) return Outcome::DROPPED;
        w[1] = n[0], w[2] = n[1], w[3] = unit, w[4] = n[2], w[5] = n[3];
        break;
    }
    case Form::BUILD:
        std::sscanf(line, "%*s %d %d %d %511s", &n[0], &n[1], &n[2], name);
        w[1] = n[0], w[2] = n[1], w[3] = n[2], w[4] = new_string(c, name, STRINGS_FULL);
        named[names++] = {4, 0};
        break;
    case Form::SELECTMARKER: {
        std::sscanf(line, "%*s %d %d %511s", &n[0], &n[1], name);
        const i32 def = def_find_by_name(name);
        if (def <= 0) return Outcome::DROPPED;
        w[1] = n[0], w[2] = n[1], w[3] = def;
        break;
    }
    case Form::FINDARESOURCEID:
        std::sscanf(line, "%*s %511s %d %d %d %d %d", name, &n[0], &n[1], &n[2], &n[3], &n[4]);
        w[1] = n[0], w[2] = n[1], w[3] = n[2], w[4] = n[3], w[5] = new_string(c, name, STRINGS_FULL), w[6] = n[4];
        named[names++] = {5, 0};
        break;
    case Form::TURN_MISSION_ON: {
        std::sscanf(line, "%*s %511s %d %d", name, &n[0], &n[1]);
        i32 mode = -1;
        for (i32 m = 0; m <= SCRIPT_MODE_RUN_GENC2 && mode < 0; ++m)
            if (contains(name, mission_mode_names[m])) mode = m;
        if (mode < 0) return Outcome::DROPPED;
        if (contains(word, "TURN_MISSION_ON_ONCE")) w[0] = SOP_TURN_MISSION_ON_ONCE;
        w[1] = mode, w[2] = n[0], w[3] = n[1];
        break;
    }
    case Form::LABEL:
        std::sscanf(line, "%*s %511s", name);
        define_label(c, name, c.pos);
        return Outcome::NONE;
    case Form::JUMP:
        std::sscanf(line, "%*s %511s", name);
        w[1] = label_for_jump(c, name);
        break;
    case Form::QAMSG: {
        char text[QUESTION_TEXT_MAX + 1];
        // Without its opening quote the line has no text to keep: it is
        // dropped, where asking for a string of no bytes would end the game.
        if (!quoted_text(line, QUESTION_QUOTE_SCAN, text, QUESTION_TEXT_MAX)) return Outcome::DROPPED;
        const i32 s = new_string(c, text, STRINGS_FULL);
        const i32 at = contains(word, "QAMSG1") ? 2 : contains(word, "QAMSG2") ? 3 : 0;
        // Only a question box has room for its texts.
        if (at && c.last_start >= 0 && c.code[c.last_start] == SOP_QABOX) {
            c.code[c.last_start + at] = s;
            note_string_word(c, c.last_start + at, s, 0);
        }
        return Outcome::NONE;
    }
    case Form::POPUP: {
        w[0] = contains(word, "POPUP_ONCE")       ? SOP_POPUP_ONCE
               : contains(word, "INACTIVE_POPUP") ? SOP_INACTIVE_POPUP
               : contains(word, "ACTIVE_POPUP")   ? SOP_ACTIVE_POPUP
                                                  : SOP_POPUP;
        std::sscanf(line, "%*s %d %d", &n[0], &n[1]);
        char text[POPUP_TEXT_MAX + 1];
        const char* after = quoted_text(line, POPUP_QUOTE_SCAN, text, POPUP_TEXT_MAX);
        if (!after) return Outcome::DROPPED;  // no text, as for a question line above
        char page[WORD_SIZE] = "", voice[WORD_SIZE] = "";
        std::sscanf(after, "%511s %511s", page, voice);
        w[1] = new_string(c, text, POPUP_STRINGS_FULL);
        w[2] = n[0], w[3] = n[1];
        w[4] = popup_file_word(c, page, "data\\mnc\\", "NOPAGE");
        w[5] = popup_file_word(c, voice, "data\\", "NOSOUND");
        named[names++] = {1, 0};
        if (w[4]) named[names++] = {4, 1};
        if (w[5]) named[names++] = {5, 1};
        break;
    }
    case Form::END: return Outcome::END;
    }
    emit(c, w, scr_opcode_words(w[0]));
    for (i32 k2 = 0; k2 < names; ++k2)
        note_string_word(c, c.last_start + named[k2].word, w[named[k2].word], named[k2].plus);
    return Outcome::WORDS;
}

// "THEN" followed by a blank or the end of the line; null when there is none.
const char* find_then(const char* line) {
    for (const char* t = std::strstr(line, "THEN"); t; t = std::strstr(t + 1, "THEN")) {
        const char after = t[4];
        if (after == '\0' || after == ' ' || after == '\t' || after == '\r' || after == '\n') return t;
    }
    return nullptr;
}

void compile_line(Compiler& c, const char* line) {
    const u8 first = static_cast<u8>(line[0]);
    if (first == ';' || first == '/' || first < ' ' || first >= 0x80) return;
    char word[WORD_SIZE] = "";
    if (std::sscanf(line, "%511s", word) != 1 || word[0] == ';' || word[0] == '/') return;

    if (!contains(word, "IF")) {
        const Outcome o = compile_command(c, line, word);
        if (o == Outcome::END) c.ended = true;
        if (o == Outcome::DROPPED) ++script_compile_dropped_lines;
        return;
    }

    char words[IF_WORDS][WORD_SIZE] = {};
    const i32 count = std::sscanf(line, "%511s %511s %511s %511s %511s %511s %511s %511s", words[0], words[1],
                                  words[2], words[3], words[4], words[5], words[6], words[7]);
    const char* then = find_then(line);
    if (!then) {  // a condition that guards nothing is no statement
        ++script_compile_dropped_lines;
        return;
    }
    i32 w[IF_INSTRUCTION_WORDS];
    w[0] = contains(word, "IFONCE") ? SOP_IFONCE : SOP_IF;
    compile_condition(words, count, w + 1);
    emit(c, w, IF_INSTRUCTION_WORDS);

    const char* rest = then + 4;
    if (*rest) ++rest;
    char guarded[WORD_SIZE] = "";
    std::sscanf(rest, "%511s", guarded);
    const Outcome o = compile_command(c, rest, guarded);
    if (o == Outcome::END) c.ended = true;
    if (o == Outcome::DROPPED) ++script_compile_dropped_lines;
}

ObjectRecord& script_object(i32 row) {
    return row >= 0 && row < OBJ_TABLE_ROWS ? object_table[row] : scratch_object;
}

// Step 2 of a compilation: the slot takes the object, with a fresh code
// buffer. A restored slot keeps the registers its saved game brought back; a
// new script starts from none, not from what the slot's last script left.
ScriptSlot& open_slot(i32 slot, ObjectRecord& o, bool restoring) {
    scr_free_script_slot(slot);
    ScriptSlot& s = script_slot_table[slot];
    if (!restoring) {
        char path[SCRIPT_PATH_SIZE];
        std::memcpy(path, s.path, sizeof path);
        s = ScriptSlot{};
        std::memcpy(s.path, path, sizeof path);
    }
    script_slot_of(o) = slot;
    script_pc_of(o) = 0;
    o.script_number = 0;
    s.code = static_cast<i32*>(plat_alloc(SCRIPT_CODE_WORDS * static_cast<i32>(sizeof(i32))));
    s.length = 0;
    s.flags = 0;
    s.multi_order = 0;
    s.found_id = s.found_side = 0;
    s.second_id = s.second_side = 0;
    return s;
}

// Steps 3 to 6: the lines, the end word and the jumps' positions.
void compile_lines(Compiler& c, LineSource& src) {
    label_count = 0;
    script_compile_dropped_lines = 0;
    char line[LINE_SIZE];
    while (!c.ended && c.pos < SCRIPT_CODE_LIMIT && next_piece(src, line)) compile_line(c, line);
    c.code[c.pos++] = SOP_END;
    resolve_labels(c);
}

i32 compile_into(i32 slot, LineSource& src, ObjectRecord& o, bool restoring) {
    const AllocTagScope tag(ALLOC_TAG_DEFAULT);  // scripts live until the mission's end
    ScriptSlot& s = open_slot(slot, o, restoring);
    Compiler c{slot, s.code, 0, -1, false, nullptr, false};
    compile_lines(c, src);
    s.length = c.pos;
    o.script_flags |= SCRIPT_FLAG_COMPILED;
    return s.length;
}

// --- Kept scripts ------------------------------------------------------------------

// What the object's own compilation would find: no file (nothing is
// compiled), a kept form, or a file whose form cannot be kept (it is compiled
// as it stands, and meets its full label table there).
enum class Kept { NO_FILE, KEPT, NOT_KEPT };

const KeptScript* find_kept(const char* path) {
    for (const KeptScript& k : kept_scripts)
        if (k.path == path) return &k;
    return nullptr;
}

// The kept form of the file, compiled now when it is not kept yet. The
// count of dropped lines stays that of the last compilation into a slot.
Kept keep_file(const char* path, const KeptScript** out) {
    *out = find_kept(path);
    if (*out) return Kept::KEPT;
    if (!path[0] || plat_data_file_size(path) == 0) return Kept::NO_FILE;
    FILE* file = plat_open_data_file(path, "rb");
    if (!file) return Kept::NO_FILE;
    KeptScript k;
    k.path = path;
    std::vector<i32> code(SCRIPT_CODE_WORDS, 0);
    Compiler c{SCRIPT_NO_SLOT, code.data(), 0, -1, false, &k, false};
    LineSource src;
    src.file = file;
    const i32 dropped = script_compile_dropped_lines;
    compile_lines(c, src);
    plat_close_data_file(file);
    k.dropped_lines = script_compile_dropped_lines;
    script_compile_dropped_lines = dropped;
    if (c.spoilt) return Kept::NOT_KEPT;
    k.words.assign(code.begin(), code.begin() + c.pos);
    kept_scripts.push_back(std::move(k));
    *out = &kept_scripts.back();
    return Kept::KEPT;
}

// Strings the slot can have: the free ones and those of its last script,
// which go as it is compiled into.
size_t strings_for(i32 slot) {
    size_t n = 0;
    for (const ScriptString& str : script_string_table) n += !str.text || str.owner == slot;
    return n;
}

// The slot gets what compiling the kept form's file would give it: the same
// words, its strings taken from the table in the same order, and the object
// the same fields.
void copy_kept(i32 slot, const KeptScript& k, ObjectRecord& o) {
    const AllocTagScope tag(ALLOC_TAG_DEFAULT);
    ScriptSlot& s = open_slot(slot, o, false);
    std::memcpy(s.code, k.words.data(), k.words.size() * sizeof(i32));
    i32 taken[SCRIPT_STRINGS];
    for (size_t n = 0; n < k.strings.size(); ++n) {
        taken[n] = scr_alloc_string();
        scr_set_string(taken[n], slot, k.strings[n].c_str());
    }
    for (const KeptWord& w : k.string_words) s.code[w.position] = taken[w.string] + w.plus;
    s.length = static_cast<i32>(k.words.size());
    script_compile_dropped_lines = k.dropped_lines;
    o.script_flags |= SCRIPT_FLAG_COMPILED;
}

}  // namespace

void scr_script_file_name(const ObjectRecord& o, char* out, i32 size) {
    if (o.script_flags & SCRIPT_FLAG_SKIRMISH_SIDE) {
        const i32 k = skirmish_folder_index >= 0 && skirmish_folder_index < SKIRMISH_FOLDERS ? skirmish_folder_index : 0;
        std::snprintf(out, static_cast<size_t>(size), "DATA\\SBMS\\SKIRMISH\\%s\\CBMS%04d.qws",
                      skirmish_folder_table[k], o.script_number);
    } else if (o.script_flags & SCRIPT_FLAG_SKIRMISH_MAIN) {
        std::snprintf(out, static_cast<size_t>(size), "DATA\\SBMS\\SKIRMISH\\MAIN\\CBMS%04d.qws", o.script_number);
    } else {
        std::snprintf(out, static_cast<size_t>(size), "DATA\\SBMS\\LEVEL%02d\\CBMS%04d.qws", current_mission_number,
                      o.script_number);
    }
}

i32 scr_compile_text(i32 slot, const char* text, i32 length, i32 row) {
    if (slot < 0 || slot >= SCRIPT_SLOTS) return 0;
    LineSource src;
    src.text = text;
    src.end = text + (length > 0 ? length : 0);
    return compile_into(slot, src, script_object(row), false);
}

void scr_compile_object_script(i32 row) {
    const bool restoring = script_restore_slot > 0;
    char path[SCRIPT_PATH_SIZE] = "";
    i32 slot = SCRIPT_NO_SLOT;
    if (restoring) {
        slot = scr_alloc_code_slot();
        if (slot == SCRIPT_NO_SLOT) return;
        std::snprintf(path, sizeof path, "%s", script_slot_table[slot].path);
    } else {
        if (row < 0 || row >= OBJ_TABLE_ROWS) return;
        scr_script_file_name(object_table[row], path, sizeof path);
        slot = scr_alloc_code_slot();
        if (slot == SCRIPT_NO_SLOT) return;
        const KeptScript* k = nullptr;
        const Kept kept = keep_file(path, &k);
        if (kept == Kept::NO_FILE) return;
        // Too few strings left: the compilation below ends the program at
        // the string that does not fit, as it always did.
        if (kept == Kept::KEPT && strings_for(slot) >= k->strings.size()) {
            std::snprintf(script_slot_table[slot].path, SCRIPT_PATH_SIZE, "%s", path);
            copy_kept(slot, *k, object_table[row]);
            return;
        }
    }
    if (!path[0] || plat_data_file_size(path) == 0) return;
    FILE* file = plat_open_data_file(path, "rb");
    if (!file) return;
    std::snprintf(script_slot_table[slot].path, SCRIPT_PATH_SIZE, "%s", path);
    LineSource src;
    src.file = file;
    compile_into(slot, src, restoring ? scratch_object : object_table[row], restoring);
    plat_close_data_file(file);
}

void scr_keep_mission_scripts() {
    // Each file with the skirmish-side flag of the object that runs it, for
    // the files its own TURN_MISSION_ON lines name.
    struct Pending {
        char path[SCRIPT_PATH_SIZE];
        i32 side;
    };
    std::vector<Pending> files;
    const auto add = [&files](const char* path, i32 flags) {
        Pending p{};
        std::snprintf(p.path, sizeof p.path, "%s", path);
        p.side = flags & SCRIPT_FLAG_SKIRMISH_SIDE;
        for (const Pending& f : files)
            if (f.side == p.side && std::strcmp(f.path, p.path) == 0) return;
        files.push_back(p);
    };
    for (i32 r = 0, n = obj_used_rows(); r < n; ++r) {
        ObjectRecord& o = object_table[r];
        if ((o.script_flags & SCRIPT_FLAG_HAS_SCRIPT) == 0) continue;
        const i32 slot = script_slot_of(o);
        char path[SCRIPT_PATH_SIZE];
        if (o.script_flags & SCRIPT_FLAG_COMPILED) {
            if (slot < 0 || slot >= SCRIPT_SLOTS || !script_slot_table[slot].code) continue;
            std::snprintf(path, sizeof path, "%s", script_slot_table[slot].path);
        } else {
            scr_script_file_name(o, path, sizeof path);
        }
        add(path, o.script_flags);
    }
    // A file is kept once however many ask for it; the list ends.
    for (size_t f = 0; f < files.size() && f < static_cast<size_t>(SCRIPT_SLOTS); ++f) {
        const KeptScript* k = nullptr;
        if (keep_file(files[f].path, &k) != Kept::KEPT) continue;
        const i32 side = files[f].side;
        const i32 length = static_cast<i32>(k->words.size());
        for (i32 at = 0; at < length;) {
            const i32* w = k->words.data() + at;
            const i32 words = scr_opcode_words(w[0]);
            if (w[0] == SOP_END || words <= 0 || at + words > length) break;
            if ((w[0] == SOP_TURN_MISSION_ON || w[0] == SOP_TURN_MISSION_ON_ONCE) &&
                (w[1] == SCRIPT_MODE_RUN_C2 || w[1] == SCRIPT_MODE_RUN_SECC2 || w[1] == SCRIPT_MODE_RUN_GENC2)) {
                ObjectRecord o{};
                o.script_number = w[3];
                o.script_flags = SCRIPT_FLAG_HAS_SCRIPT | (w[1] == SCRIPT_MODE_RUN_GENC2 ? SCRIPT_FLAG_SKIRMISH_SIDE : side);
                char path[SCRIPT_PATH_SIZE];
                scr_script_file_name(o, path, sizeof path);
                add(path, o.script_flags);
            }
            at += words;
        }
    }
}

void scr_forget_kept_scripts() { std::vector<KeptScript>().swap(kept_scripts); }

i32 scr_kept_script_count() { return static_cast<i32>(kept_scripts.size()); }
