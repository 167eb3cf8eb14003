// Scene export animation reader: the text is read as a mesh first (which
// names the objects), then its frames into a block of a few frames; nothing
// may be read or written outside the text, the block or the coordinates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/memory.h"
#include "render3d/ase.h"
#include "model_fuzz.h"
#include "render3d/model.h"
#include "render3d/model_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) return 0;
    const i32 row = fuzz_model_row(true);
    ModelRecord& m = model_table[row];
    f32 turn[9];
    mdl_ase_orientation(turn);
    if (mdl_parse_ase(data, static_cast<u32>(size), row, 1.35f, turn, "fuzz.ase") && m.mesh.vertex_count <= 4096) {
        const i32 frames = 1 + (size > 0 ? data[size - 1] % 6 : 0);
        std::vector<f32> block(static_cast<size_t>(m.mesh.vertex_count) * 3 * frames);
        mdl_parse_ase_animation(data, static_cast<u32>(size), block.data(), m.mesh.vertex_count, 1.35f, frames,
                                m.mesh.face_count, &m.mesh.animated_uvs, row, "fuzz.ase");
    }
    fuzz_free_row(row);
    return 0;
}
