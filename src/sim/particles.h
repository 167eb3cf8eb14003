#pragma once
// Particle scripts: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 fx_run_script(i32 row);

// The first two registers of a script object: its script and program counter.
constexpr i32 FX_REG_SCRIPT = 0;
constexpr i32 FX_REG_PC = 1;
// The altitude delta and rate registers (floats): a script's climb per step
// and its change; a shell's vertical speed and gravity.
constexpr i32 FX_REG_ALT_DELTA = 13;
constexpr i32 FX_REG_ALT_RATE = 14;
// Float registers by number, over both register blocks (0..23).
f32 fx_register_f(i32 row, i32 reg);
void fx_set_register_f(i32 row, i32 reg, f32 value);
// Starts script `script` on the object from its first instruction: registers
// cleared, process fx_run_script.
void fx_start_script(i32 row, i32 script);
