// Scene export mesh reader: any text must be read or refused without reading
// or writing outside it or the mesh, and every face must name vertices the
// mesh has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render3d/ase.h"
#include "render3d/model.h"
#include "render3d/model_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const i32 row = mdl_claim_row(1.0f, 0.0f);
    ModelRecord& m = model_table[row];
    static u16 pixels[128 * 4];
    m.textures[0].image.pixels = size > 0 && (data[0] & 1) ? pixels : nullptr;
    m.textures[0].image.width = 128;
    m.textures[0].image.height = 4;
    f32 turn[9];
    mdl_ase_orientation(turn);
    if (mdl_parse_ase(data, static_cast<u32>(size), row, 1.35f, turn, "fuzz.ase")) {
        for (i32 f = 0; f < m.mesh.face_count; ++f)
            for (i32 off : m.mesh.faces[f].vertex_offset)
                if (off < 0 || off / 3 >= m.mesh.vertex_count) std::abort();
        mdl_compute_face_normals(&m.mesh);
        mdl_compute_vertex_normals(&m.mesh);
    }
    m.textures[0].image.pixels = nullptr;  // not the table's to free
    mdl_free(row);
    return 0;
}
