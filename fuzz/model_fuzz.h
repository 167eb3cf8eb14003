#pragma once
// What the model reader targets share: a claimed row whose first texture is
// a fixed picture (or none), and the checks on whatever was read.
#include <cstdlib>

#include "render3d/model.h"

// A row as a load leaves it for a reader, with or without its picture.
inline i32 fuzz_model_row(bool textured) {
    static u16 pixels[128 * 4];
    const i32 row = mdl_claim_row(1.0f, 0.0f);
    Image& image = model_table[row].textures[0].image;
    image.pixels = textured ? pixels : nullptr;
    image.width = 128;
    image.height = 4;
    return row;
}

// Every face names vertices the mesh has, and the normals stay inside it.
inline void fuzz_check_mesh(Mesh& mesh) {
    for (i32 f = 0; f < mesh.face_count; ++f)
        for (i32 off : mesh.faces[f].vertex_offset)
            if (off < 0 || off / 3 >= mesh.vertex_count) std::abort();
    mdl_compute_face_normals(&mesh);
    mdl_compute_vertex_normals(&mesh);
}

// The row goes back; its picture was never the table's to free.
inline void fuzz_free_row(i32 row) {
    model_table[row].textures[0].image.pixels = nullptr;
    mdl_free(row);
}
