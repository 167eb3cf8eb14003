#include "sim/particles.h"

#include <cstring>

#include "sim/objects.h"

// stand-in: leaves the object as it is and lets it go on.
i32 fx_run_script(i32) { return 1; }

void fx_start_script(i32 row, i32 script) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    std::memset(o.particle_registers, 0, sizeof o.particle_registers);
    std::memset(o.particle_registers_2, 0, sizeof o.particle_registers_2);
    o.particle_registers[FX_REG_SCRIPT] = script;
    o.particle_registers[FX_REG_PC] = 0;
    o.process = fx_run_script;
}
