#pragma once
// Particle scripts: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

i32 fx_run_script(i32 row);

// The first two registers of a script object: its script and program counter.
constexpr i32 FX_REG_SCRIPT = 0;
constexpr i32 FX_REG_PC = 1;
// Starts script `script` on the object from its first instruction: registers
// cleared, process fx_run_script.
void fx_start_script(i32 row, i32 script);
