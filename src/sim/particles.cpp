#include "sim/particles.h"

#include <cstring>

#include "sim/objects.h"

// stand-in: leaves the object as it is and lets it go on.
i32 fx_run_script(i32) { return 1; }

namespace {

i32* register_word(i32 row, i32 reg) {
    ObjectRecord& o = object_table[row];
    constexpr i32 first = static_cast<i32>(sizeof o.particle_registers / sizeof(i32));
    constexpr i32 second = static_cast<i32>(sizeof o.particle_registers_2 / sizeof(i32));
    if (reg >= 0 && reg < first) return &o.particle_registers[reg];
    if (reg >= first && reg < first + second) return &o.particle_registers_2[reg - first];
    return nullptr;
}

}  // namespace

f32 fx_register_f(i32 row, i32 reg) {
    const i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr;
    f32 v = 0.0f;
    if (w) std::memcpy(&v, w, sizeof v);
    return v;
}

void fx_set_register_f(i32 row, i32 reg, f32 value) {
    i32* w = obj_row_in_table(row) ? register_word(row, reg) : nullptr;
    if (w) std::memcpy(w, &value, sizeof value);
}

void fx_start_script(i32 row, i32 script) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    std::memset(o.particle_registers, 0, sizeof o.particle_registers);
    std::memset(o.particle_registers_2, 0, sizeof o.particle_registers_2);
    o.particle_registers[FX_REG_SCRIPT] = script;
    o.particle_registers[FX_REG_PC] = 0;
    o.process = fx_run_script;
}
