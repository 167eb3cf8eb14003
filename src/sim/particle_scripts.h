#pragma once
// The table of particle scripts: the small programs that move debris, bodies,
// sparks, trails and skipping splashes, read from a text file at start-up.
#include "host/types.h"

constexpr i32 FX_SCRIPT_MAX = 128;
constexpr i32 FX_SCRIPT_NAME_SIZE = 64;
constexpr i32 FX_SCRIPT_SLOTS = 1496;
// Lines are read in pieces of at most this many characters, as a fixed
// 256-byte line buffer reads them.
constexpr i32 FX_SCRIPT_LINE_SIZE = 256;
// Operands beyond this size (and any that is not finite) are refused: an
// index or a step count never needs more, and a float holds every integer
// up to it exactly.
constexpr f32 FX_OPERAND_LIMIT = 16777216.0f;
// Counts of WAIT above this are plain step counts no more: 16384 waits for the
// end of the animation, and the negative values wait on the altitude.
constexpr i32 FX_WAIT_STEPS_MAX = 8191;

// Instruction codes, in the order of their keywords.
enum FxOpcode : i32 {
    FX_OP_NOTHING = 0,
    FX_OP_SPAWN,
    FX_OP_OBJECTSPAWN,
    FX_OP_SELFSPAWN,
    FX_OP_RANDOMSPAWN,
    FX_OP_ORDSPAWN,
    FX_OP_RANDOMSCRIPT,
    FX_OP_SCRIPT,
    FX_OP_SPEED,
    FX_OP_SPEED_RATE,
    FX_OP_SPEED_DELTA,
    FX_OP_ZOOM,
    FX_OP_ZOOM_RATE,
    FX_OP_ZOOM_DELTA,
    FX_OP_YAW,
    FX_OP_YAWOFFSET,
    FX_OP_YAW_RATE,
    FX_OP_YAW_DELTA,
    FX_OP_PITCH,
    FX_OP_PITCHOFFSET,
    FX_OP_PITCH_RATE,
    FX_OP_PITCH_DELTA,
    FX_OP_ROLL,
    FX_OP_ROLLOFFSET,
    FX_OP_ROLL_RATE,
    FX_OP_ROLL_DELTA,
    FX_OP_ALTITUDE,
    FX_OP_ALTITUDE_RATE,
    FX_OP_ALTITUDE_DELTA,
    FX_OP_ANIMATE,
    FX_OP_ANIMATETOLAST,
    FX_OP_ANIMATE_RATE,
    FX_OP_ANIMATE_DELTA,
    FX_OP_WAIT,
    FX_OP_PARTICLE_END,
    FX_OP_RANDOM_SPEED,
    FX_OP_RANDOM_ALTITUDE,
    FX_OP_RANDOM_YAW,
    FX_OP_WAITFORGROUND,
    FX_OP_EXPLODE,
    FX_OP_RANDOM_OFFSETS,
    FX_OP_WATER_EFFECT,
    FX_OP_WAITFORALTITUDELESS,
    FX_OP_WAITFORALTITUDEMORE,
    FX_OP_YAWMOVEONLY,
    FX_OP_SMOKEEFFECT,
    FX_OP_TESTFORGROUND,
    FX_OP_MOVEBACKWARDS,
    FX_OP_GROUNDOBJECT,
    FX_OP_COUNT
};

// The keyword of an instruction code; null outside 0..48.
const char* fx_opcode_keyword(i32 code);
// The operand slots an instruction takes (at least 1).
i32 fx_opcode_operands(i32 code);

// One script: the instruction codes and, side by side, their operands. The
// operands of the instruction at slot i lie in operand[i], operand[i + 1],
// ...; the slots they cover keep code 0. Definition and script indices are
// stored as floats like every other operand.
struct ParticleScript {
    char name[FX_SCRIPT_NAME_SIZE];
    i32 opcode[FX_SCRIPT_SLOTS];
    f32 operand[FX_SCRIPT_SLOTS];
};

// Script 0 doubles as "none": a file starts with a placeholder.
extern ParticleScript particle_script_table[FX_SCRIPT_MAX];
// Stops at 127: every later script overwrites slot 127.
extern i32 particle_script_count;

// The script file the next load reads ("data\maps\particle.sct", or the
// lighter "data\maps\lowpart.sct" for slow machines).
constexpr i32 FX_SCRIPT_PATH_SIZE = 64;
extern char fx_script_path[FX_SCRIPT_PATH_SIZE];
void fx_set_script_path(const char* path);
// Clears the table and reads the stored script file; a missing file leaves
// the table empty.
void fx_load_scripts();
// Clears the table and reads scripts from text in memory (the loader's work).
void fx_read_scripts(const char* text, u32 size);
// Empties the table (every name empty, every slot 0).
void fx_clear_scripts();
// Index of the script with exactly this name (case counts); 0 when none.
i32 fx_find_script(const char* name);
// The name of script i; "" outside the table.
const char* fx_script_name(i32 i);
