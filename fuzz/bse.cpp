// Binary model reader: any bytes must be read or refused without reading or
// writing outside the file and the arrays made from it, and the normals of
// whatever was read must stay inside the mesh.
#include <cstddef>
#include <cstdint>

#include "render3d/bse.h"
#include "render3d/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    ModelRecord& m = model_table[0];
    m = ModelRecord{};
    m.in_use = 1;
    m.draw_scale = 2.7f;
    if (mdl_parse_bse(data, static_cast<u32>(size), 0)) {
        mdl_compute_face_normals(&m.mesh);
        mdl_compute_vertex_normals(&m.mesh);
    }
    mdl_free(0);
    return 0;
}
