// LightWave object reader: the input is split into the object and its ".uv"
// side file (the first two bytes give the object's length). Any bytes must be
// read or refused without reading or writing outside them or the mesh, and
// every face must name points the object has.
#include <cstddef>
#include <cstdint>
#include <algorithm>

#include "render3d/lwo.h"
#include "model_fuzz.h"
#include "render3d/model.h"
#include "render3d/model_source.h"
#include "sim/rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const size_t split = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), size - 2);
    const uint8_t* object = data + 2;
    const uint8_t* side = object + split;
    const i32 row = fuzz_model_row((data[0] & 1) != 0);
    ModelRecord& m = model_table[row];
    f32 turn[9];
    mdl_orientation(AXIS_Y, 2048, AXIS_Z, -1024, turn);
    if (mdl_parse_lwo(object, static_cast<u32>(split), side, static_cast<u32>(size - 2 - split), row, 1.35f, turn,
                      "fuzz.lwo")) {
        fuzz_check_mesh(m.mesh);
    }
    fuzz_free_row(row);
    return 0;
}
