// Scene export mesh reader: any text must be read or refused without reading
// or writing outside it or the mesh, and every face must name vertices the
// mesh has.
#include <cstddef>
#include <cstdint>

#include "render3d/ase.h"
#include "model_fuzz.h"
#include "render3d/model.h"
#include "render3d/model_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const i32 row = fuzz_model_row(size > 0 && (data[0] & 1) != 0);
    ModelRecord& m = model_table[row];
    f32 turn[9];
    mdl_ase_orientation(turn);
    if (mdl_parse_ase(data, static_cast<u32>(size), row, 1.35f, turn, "fuzz.ase")) {
        fuzz_check_mesh(m.mesh);
    }
    fuzz_free_row(row);
    return 0;
}
