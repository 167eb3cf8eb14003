// The particle script reader over arbitrary text: the bytes become the script
// file in a scratch folder and are read as the start-up reads them; then every
// script found is run on an object for a few steps.
#include "host/files.h"
#include "scratch_folder.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/spawn.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/maps")) return 0;
    if (!fuzz_scratch::write_file("data/maps/particle.sct", data, size)) return 0;
    fx_set_script_path("data\\maps\\particle.sct");
    fx_load_scripts();
    host_files_close_all();
    if (particle_script_count < 0 || particle_script_count > FX_SCRIPT_MAX - 1) __builtin_trap();
    for (i32 i = 0; i < FX_SCRIPT_MAX; ++i) {
        const ParticleScript& s = particle_script_table[i];
        if (s.name[FX_SCRIPT_NAME_SIZE - 1] != '\0') __builtin_trap();
        for (i32 k = 0; k < FX_SCRIPT_SLOTS; ++k)
            if (s.opcode[k] < 0 || s.opcode[k] >= FX_OP_COUNT) __builtin_trap();
    }
    // Each script runs on a bare row for a few steps: no definitions, no map.
    obj_reset_tables();
    obj_reset_spawn_state();
    lodgements_placed = 1;
    for (i32 i = 0; i <= particle_script_count; ++i) {
        const i32 row = 1 + i;
        object_table[row].def = 0;
        placement_table[row].graphic = GFX_OVERLAY_MAX + 1;
        if (object_count <= row) object_count = row + 1;
        fx_start_script(row, i);
        for (i32 step = 0; step < 8 && object_table[row].process == fx_run_script; ++step) fx_run_script(row);
    }
    obj_reset_tables();
    return 0;
}
