// LightWave object reader: the input is split into the object and its ".uv"
// side file (the first two bytes give the object's length). Any bytes must be
// read or refused without reading or writing outside them or the mesh, and
// every face must name points the object has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "render3d/lwo.h"
#include "render3d/model.h"
#include "render3d/model_source.h"
#include "sim/rotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20)) return 0;
    const size_t split = std::min<size_t>(static_cast<size_t>(data[0] | data[1] << 8), size - 2);
    const uint8_t* object = data + 2;
    const uint8_t* side = object + split;
    const i32 row = mdl_claim_row(1.0f, 0.0f);
    ModelRecord& m = model_table[row];
    static u16 pixels[128 * 4];
    m.textures[0].image.pixels = (data[0] & 1) ? pixels : nullptr;
    m.textures[0].image.width = 128;
    m.textures[0].image.height = 4;
    f32 turn[9];
    mdl_orientation(AXIS_Y, 2048, AXIS_Z, -1024, turn);
    if (mdl_parse_lwo(object, static_cast<u32>(split), side, static_cast<u32>(size - 2 - split), row, 1.35f, turn,
                      "fuzz.lwo")) {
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
