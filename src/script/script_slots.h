#pragma once
// The command scripts' code slots and strings: what the compiler fills and the
// interpreter and its commands run on. A slot holds one object's compiled
// script with the registers the commands keep between ticks.
#include "host/types.h"
#include "sim/objects.h"

constexpr i32 SCRIPT_SLOTS = 256;
constexpr i32 SCRIPT_NO_SLOT = SCRIPT_SLOTS;   // what the allocator answers when none is free
constexpr i32 SCRIPT_CODE_WORDS = 4096;        // the code buffer of a slot
constexpr i32 SCRIPT_CODE_LIMIT = 4064;        // words compiled at most; the end word follows
constexpr i32 SCRIPT_STRINGS = 2048;
constexpr i32 SCRIPT_NO_STRING = SCRIPT_STRINGS;
constexpr i32 SCRIPT_PATH_SIZE = 512;
constexpr i32 SCRIPT_ID_RING = 16;
constexpr i32 SCRIPT_PATROL_POINTS = 16;
// A tick runs at most this many instructions; a stream that never reaches a
// waiting command ends its tick there.
constexpr i32 SCRIPT_TICK_LIMIT = 4096;

// Slot flags. BUILD and SEARCHTOBUILD report through the first three and
// SITE_FOUND (read by BUILDING_OK / BUILDING_NOT_OK).
enum : u32 {
    SCRIPT_SLOT_BUILD_REFUSED = 0x01,
    SCRIPT_SLOT_BUILD_2 = 0x02,
    SCRIPT_SLOT_BUILD_4 = 0x04,
    SCRIPT_SLOT_SEARCHING = 0x08,
    SCRIPT_SLOT_STREAM = 0x10,
    SCRIPT_SLOT_SITE_FOUND = 0x20,
};

struct ScriptSlot {
    i32* code;         // SCRIPT_CODE_WORDS words; null while the slot is free
    i32 length;        // words compiled, the end word included
    u32 flags;         // SCRIPT_SLOT_*
    i32 gosub_return;  // one level
    i32 found_id, found_side;    // operand -1
    i32 second_id, second_side;  // operand -1 in target positions, -3 / -5 in some
    i32 point_x, point_y;        // operand -1 in point positions
    i32 loop_count;
    i32 multi_order;  // MULTICOMMANDS: orders are added without clearing the unit's lists
    i32 id_ring[SCRIPT_ID_RING];
    i32 id_ring_index;
    i32 patrol_points[SCRIPT_PATROL_POINTS * 2];  // x, y pairs
    i32 patrol_index;                             // 0, 2 .. 30
    i32 patrol_kind;                              // 1..4
    i32 patrol_collecting;
    char path[SCRIPT_PATH_SIZE];  // for recompiling after a saved game is read
};
extern ScriptSlot script_slot_table[SCRIPT_SLOTS];

struct ScriptString {
    char* text;  // null while free
    i32 owner;   // the slot that frees it
};
extern ScriptString script_string_table[SCRIPT_STRINGS];

// Restore mode: the saved-game reader puts slot + 1 here; the next allocation
// takes that slot (and clears the word) and the compiler reads the slot's path.
extern i32 script_restore_slot;

// Skirmish script folders "DATA\SBMS\SKIRMISH\%s\", chosen by index.
constexpr i32 SKIRMISH_FOLDERS = 8;
extern const char* const skirmish_folder_table[SKIRMISH_FOLDERS];
extern i32 skirmish_folder_index;  // 0..7
// The rows the skirmish set-up chooses: the standard scripts, those for maps
// shown at another zoom, and those for open water near the computer's base.
constexpr i32 SKIRMISH_FOLDER_STANDARD = 0;
constexpr i32 SKIRMISH_FOLDER_BIG_MAPS = 1;
constexpr i32 SKIRMISH_FOLDER_SEA = 3;

// The first free slot (the restore slot in restore mode); SCRIPT_NO_SLOT when none.
i32 scr_alloc_code_slot();
// The first free string; SCRIPT_NO_STRING when all are in use.
i32 scr_alloc_string();
// A copy of text as string `index` owned by `slot` (index from scr_alloc_string).
void scr_set_string(i32 index, i32 slot, const char* text);
// The text of a string, "" for a free or out-of-range index.
const char* scr_string(i32 index);
// Frees the slot's code and every string it owns; nothing for a free slot.
void scr_free_script_slot(i32 slot);
// Every code and every string (mission start and end, editors, saved games).
void scr_free_all_scripts();

// The object's script slot and the position of its next instruction live in
// words of its script group that neither the effects (word 0) nor the
// command lists (word 3) use.
constexpr i32 SCRIPT_STATE_SLOT = 1;
constexpr i32 SCRIPT_STATE_PC = 2;
inline i32& script_slot_of(ObjectRecord& o) { return o.script_state[SCRIPT_STATE_SLOT]; }
inline i32& script_pc_of(ObjectRecord& o) { return o.script_state[SCRIPT_STATE_PC]; }

// Opcodes of compiled instructions.
enum : i32 {
    SOP_END = 1,
    SOP_WAITFORTIME = 2,
    SOP_WAITING = 3,  // written by the interpreter while WAITFORTIME waits
    SOP_POPUP = 4,
    SOP_TURN_MISSION_ON = 5,
    SOP_GOTO = 6,
    SOP_GOSUB = 7,
    SOP_RETURN = 8,
    SOP_EXIT_SCENERIO = 9,
    SOP_SETPOSITION = 10,
    SOP_ARROWMARKER = 11,
    SOP_IF = 12,
    SOP_NAVMAPON = 13,
    SOP_NAVMAPOFF = 14,
    SOP_NOOP = 15,
    SOP_TURN_MISSION_ON_ONCE = 16,
    SOP_POPUP_ONCE = 17,
    SOP_IFONCE = 19,
    SOP_DELETE_OBJECT = 20,
    SOP_PRINT_FOUND_ID = 21,
    SOP_CLEAR_WINSET = 22,
    SOP_CLEAR_LOSESET = 23,
    SOP_DISABLE_WINSET = 24,
    SOP_DISABLE_LOSESET = 25,
    SOP_SET_MAIN_CLOCK = 26,
    SOP_SELECT_OBJECT = 27,
    SOP_DESELECT_ALL = 28,
    SOP_SET_UNITMENU = 29,
    SOP_DISABLE_TRIGCHECK = 30,
    SOP_ENABLE_TRIGCHECK = 31,
    SOP_DESELECT_UNIT = 32,
    SOP_PTIMER = 33,
    SOP_PDOCTRINE = 34,
    SOP_CURRENT_COG = 35,
    SOP_TARGET_BOARD_OFF = 36,
    SOP_TARGET_BOARD_ON = 37,
    SOP_CBMS_IN_USE = 38,
    SOP_CBMS_FREE = 39,
    SOP_SET_SUPPLY = 40,
    SOP_CLEAR_VECHICLE_MISSION = 41,
    SOP_RETURN_TO_BASE = 42,
    SOP_STOP_UNIT = 43,
    SOP_MOVE_UNIT = 44,
    SOP_SAD_UNIT = 45,
    SOP_BUILD = 46,
    SOP_RANDOM_SAD = 47,
    SOP_FINDARESOURCEID = 48,
    SOP_CLEARARESOURCEID = 49,
    SOP_ATKUNIT = 50,
    SOP_PCKUNIT = 51,
    SOP_MULTICOMMANDS = 52,
    SOP_PRTCTUNIT = 53,
    SOP_PTRLUNIT = 54,
    SOP_DRPUNIT = 55,
    SOP_SPLYUNIT = 56,
    SOP_QTSPLYUNIT = 57,
    SOP_REPEAT = 58,
    SOP_CLEARTARGETS = 59,
    SOP_CAMERAPOS = 60,
    SOP_QABOX = 61,
    SOP_RCNUNIT = 62,
    SOP_RANDOMSEED = 63,
    SOP_MAKE_PATROL_PATH = 64,
    SOP_ADD_UNIT_TO_PATROL = 65,
    SOP_ACTIVE_POPUP = 66,
    SOP_INACTIVE_POPUP = 67,
    SOP_SHORESIDE = 68,
    SOP_LOADUNIT = 69,
    SOP_MOVEDEPLOYMENT = 70,
    SOP_SELECTMARKER = 71,
    SOP_POPUP_TRIGGER = 72,
    SOP_SETSKIRMPTR = 73,
    SOP_SEARCHTOBUILD = 74,
    SOP_MOVEDEPLOYSTART = 75,
    SOP_LOOPCOUNT = 76,
    SOP_PUSH_ID = 77,
    SOP_POP_ID = 78,
    SOP_BEGINSTREAM = 79,
    SOP_ENDSTREAM = 80,
    SOP_REPEATIFEASY = 81,
    SOP_COUNT = 82,
};
// Words of an instruction with that opcode, the opcode included; 0 for a code
// the compiler never writes (18, and anything out of range).
i32 scr_opcode_words(i32 opcode);

// Condition codes of IF and IFONCE (word 1 of the instruction; words 2..6
// are the parameters P1..P5).
enum : i32 {
    SCOND_VALUE = 1,
    SCOND_DESTROYED = 2,
    SCOND_IN_AREA = 3,
    SCOND_ATTACKED = 5,
    SCOND_WON_BY = 10,
    SCOND_LOSE_BY = 11,
    SCOND_MAIN_CLOCK_AT = 12,
    SCOND_KEY_PRESSED = 13,
    SCOND_SHOT_DOWN = 14,
    SCOND_NOT_RESOURCE = 15,
    SCOND_NOT_TARGET = 16,
    SCOND_FLAG_OWNER = 17,
    SCOND_NOT_FLAG_OWNER = 18,
    SCOND_NOTIN_AREA = 19,
    SCOND_INMAP = 20,
    SCOND_NOTONPARENT = 21,
    SCOND_MFP = 22,
    SCOND_NOTMFP = 23,
    SCOND_JAMMED = 24,
    SCOND_COUNT_GREATER = 25,
    SCOND_COUNT_LESS = 26,
    SCOND_COUNT_EQUAL = 27,
    SCOND_SELECTED = 28,
    SCOND_NOT_SELECTED = 29,
    SCOND_TARGETED = 30,
    SCOND_NOT_TARGETED = 31,
    SCOND_RECONNED = 32,
    SCOND_NOT_RECONNED = 33,
    SCOND_NOT_BUILDLAST = 34,
    SCOND_BUILDLAST = 35,
    SCOND_UNIT_IN_AREA = 36,
    SCOND_UNIT_NOTIN_AREA = 37,
    SCOND_HEADTOHEAD = 38,
    SCOND_BUILDING_OK = 39,
    SCOND_BUILDING_NOT_OK = 40,
    SCOND_ENEMY_SUPPLY_LESS = 41,
    SCOND_FRIENDLY_SUPPLY_LESS = 42,
    SCOND_LOOPCOUNT_LESSEQUAL = 43,
    SCOND_LOOPCOUNT_GREATER = 44,
    SCOND_PATHOK = 45,
    SCOND_FORCESINAREA = 46,
    SCOND_PATROLREADY = 47,
    SCOND_NOT_PATROLREADY = 48,
    SCOND_CLOCK_GREATER = 49,
    SCOND_CLOCK_LESS = 50,
    SCOND_NOT_DESTROYED = 51,
    SCOND_NOT_ENEMYISBUILDING = 52,
    SCOND_ENEMYISBUILDING = 53,
    SCOND_FOUND_RESOURCE = 54,
    SCOND_KILLED_RESOURCE = 55,
    SCOND_NOTKILLED_RESOURCE = 56,
    SCOND_SKIRMISH_DIFFICULTY = 57,
    SCOND_NOT_SKIRMISH_DIFFICULTY = 58,
    SCOND_LOOPCOUNT_EQUAL = 59,
};
// COUNT_* word P3: how the count is compared.
enum : i32 { SCOUNT_SAME_TYPE = 0, SCOUNT_PHASE = 1, SCOUNT_POWER = 2 };
// FORCESINAREA P4 with this bit carries a definition index or package
// number (bit 15) above the side's two bits.
constexpr u32 SCRIPT_FORCES_TYPED = 0x80000000u;

// --- Registers shared by the interpreter and the commands ----------------------

// Set while any script's SEARCHTOBUILD is searching (ENEMYISBUILDING).
extern i32 script_enemy_building;
// The last amount ENEMY_SUPPLY_LESS compared with, read by REPEATIFEASY.
extern i32 script_supply_threshold;

// An object operand as a row: -1 the slot's found id, -2 the scripted object
// (script_object_row), anything else an object id; 0 when none.
i32 scr_resolve_object(i32 slot, i32 operand);
// The second id's row, 0 when none.
i32 scr_second_row(i32 slot);

// Runs the instruction at the object's script_pc with its guard (false: the
// command is skipped unless it says otherwise); returns 1 when the interpreter is to run the next instruction
// in the same tick although no stream is open (a successful SEARCHTOBUILD).
i32 scr_execute_command(i32 slot, i32 row, i32 guard);
// Flow and registers: end of code, WAITFORTIME, jumps, REPEAT and
// REPEATIFEASY, streams, loop counter, NOOP, CBMS_IN_USE / CBMS_FREE,
// RANDOMSEED, EXIT_SCENERIO, the found and second ids and the id ring.
i32 scr_is_flow_opcode(i32 op);
i32 scr_run_flow_command(i32 slot, i32 row, i32 guard);
// Evaluates the condition of the IF or IFONCE instruction at `instr`
// (opcode, code, P1..P5) for the slot; 1 true.
i32 scr_evaluate_condition(i32 slot, const i32* instr);
