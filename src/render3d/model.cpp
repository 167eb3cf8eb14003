/*
 * Keeps the table of loaded models: finds a model's files by base name, claims a row, fills it
 * through the reader for the format, and gives its memory back. Loading a mesh runs in a fixed
 * order, with the row first, then the texture, the geometry and the normals, because later steps
 * use what earlier ones left in the row. A load that fails after claiming a row releases it and
 * returns -1. The shadow pictures live in a table of their own but are freed along with the
 * models.
 */
#include "render3d/model.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "media/sprite.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/bse.h"
#include "render3d/model_draw.h"
#include "render3d/model_source.h"
#include "render3d/model_texture.h"
#include "render3d/raster.h"
#include "render3d/textures.h"
#include "sim/rotation.h"

ModelRecord model_table[MODEL_TABLE_SIZE];
i32 requested_lod = 0;
f32 model_zero_depth = 0.0f;
i32 bucket_reset_pending = 0;
ImageRecord shadow_image_table[SHADOW_IMAGE_COUNT];
i32 shadow_textures_loaded = 0;
i32 r3d_art_changed = 0;

namespace {

constexpr i32 EXTENSION_ROOM = 4;  // ".BSE" and its kin

bool data_file_there(const char* path) { return plat_data_file_exists(path) != 0; }

// base + extension; the base was measured to leave room for it.
void with_extension(const char* base, const char* extension, char out[MODEL_NAME_SIZE]) {
    std::snprintf(out, MODEL_NAME_SIZE, "%s%s", base, extension);
}

i32 first_free_row() {
    for (i32 i = 0; i < MODEL_TABLE_SIZE; ++i)
        if (!model_table[i].in_use) return i;
    return -1;
}

// The row's memory goes back; the row itself is marked free.
void release_row(ModelRecord& m) {
    // The mesh goes before the images because its texture_pixels points into the first of them
    // without owning it.
    for (PolygonList*& p : m.lod_polygons) plat_free_ptr(p);
    mdl_free_mesh(&m.mesh);
    plat_free_ptr(m.frames);
    for (ImageRecord& t : m.textures) mdl_free_image(t);
    m.in_use = 0;
}

}  // namespace

void mdl_free_image(ImageRecord& r) {
    plat_free_ptr(r.image.pixels);
    tex_release(r.image.texture_id);
    r.image.texture_id = 0;
}

// Returns the first free row reset to defaults, or -1 when the table is full. The row counts as
// taken at once, so a caller whose load then fails must release it.
i32 mdl_claim_row(f32 scale, f32 below_ground_shadow) {
    const i32 row = first_free_row();
    if (row < 0) return -1;
    ModelRecord& m = model_table[row];
    m = ModelRecord{};
    m.in_use = 1;
    m.frame_count = 0;
    m.light_mode = MODEL_LIGHT_NONE;
    m.frame_steps = 0;
    m.below_ground_shadow = below_ground_shadow;
    // Drawn models are 35 percent larger than the scale asked for: a scale of 2 gives 2.7.
    // load_scale keeps the plain value.
    m.draw_scale = scale + scale * 0.35f;
    m.load_scale = scale;
    m.last_frame_drawn = -1;
    m.shadow_tolerance = 50.0f;
    for (i32 k = 0; k < 3; ++k) {
        m.light_colour[k] = 1.0f;
    }
    m.light_bands[0] = 512.0f;
    m.light_bands[1] = 400.0f;
    m.light_bands[2] = 640.0f;
    return row;
}

namespace {

void load_texture(const char* texture, ModelRecord& m) {
    // A model without a picture is allowed; its first image stays empty and the side file then
    // marks no face as textured.
    if (img_image_exists(texture)) tex_load_model_image(texture, &m.textures[0]);
}

// The face's cross product (P1 - P0) x (P2 - P0) and its length; the length
// is 0 for a face with no area.
f32 face_cross(const Mesh& mesh, const MeshFace& face, f32 n[3]) {
    // vertex_offset already counts floats, so it is added to the array without multiplying by 3.
    const f32* p0 = mesh.vertices + face.vertex_offset[0];
    const f32* p1 = mesh.vertices + face.vertex_offset[1];
    const f32* p2 = mesh.vertices + face.vertex_offset[2];
    const f32 d1x = p1[0] - p0[0], d1y = p1[1] - p0[1], d1z = p1[2] - p0[2];
    const f32 d2x = p2[0] - p0[0], d2y = p2[1] - p0[1], d2z = p2[2] - p0[2];
    n[0] = d1y * d2z - d1z * d2y;
    n[1] = d1z * d2x - d1x * d2z;
    n[2] = d1x * d2y - d1y * d2x;
    const f32 length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // An infinite or NaN length also becomes 0, so callers need a single test before they divide.
    return length > 0.0f && std::isfinite(length) ? length : 0.0f;
}

// A face whose corners lie outside the vertex array names nothing: the
// readers refuse such files, this keeps a hand-made mesh from reading past.
bool face_in_mesh(const Mesh& mesh, const MeshFace& face) {
    for (i32 off : face.vertex_offset)
        if (off < 0 || off % 3 != 0 || off / 3 >= mesh.vertex_count) return false;
    return true;
}

}  // namespace

// Copies the name up to a blank, a control or non-ASCII character, or a full stop from the third
// character on, so "tank.lwo" gives "tank" and a leading ".." survives. On failure it returns 0
// with out empty.
i32 mdl_base_name(const char* name, char out[MODEL_NAME_SIZE]) {
    out[0] = '\0';
    if (!name) return 0;
    i32 n = 0;
    for (;; ++n) {
        const u8 c = static_cast<u8>(name[n]);
        if (c <= ' ' || c >= 128 || (c == '.' && n >= 2)) break;
        // The longest base is MODEL_NAME_SIZE - 5 characters; a four-character extension and the
        // closing zero then fill the buffer exactly.
        if (n + EXTENSION_ROOM >= MODEL_NAME_SIZE - 1) {
            std::fprintf(stderr, "Model name too long: %.40s...\n", name);
            return 0;
        }
    }
    std::memcpy(out, name, static_cast<size_t>(n));
    out[n] = '\0';
    return n > 0 ? 1 : 0;
}

ModelRecord* mdl_row(i32 row) {
    if (row < 0 || row >= MODEL_TABLE_SIZE || !model_table[row].in_use) return nullptr;
    return &model_table[row];
}

i32 mdl_level_loaded(const ModelRecord& m, i32 level) {
    if (level < 0 || level >= MODEL_DETAIL_LEVELS || !m.in_use) return 0;
    if (m.lod_polygons[level]) return 1;
    // A mesh model has no polygon list, so its faces stand in for level 0.
    return level == 0 && m.mesh.faces ? 1 : 0;
}

// Mesh files win over a .QMD of the same name. The level and row arguments matter to the raw
// format; a mesh model claims a fresh row whatever row was passed. Returns -1 when nothing could
// be loaded.
i32 mdl_load(const char* name, f32 scale, i32 level, i32 row) {
    char base[MODEL_NAME_SIZE];
    if (!mdl_base_name(name, base)) return -1;
    char path[MODEL_NAME_SIZE];
    // The order of this list does not choose the format. Finding one of the three is enough, and
    // mdl_load_mesh decides which to read.
    for (const char* ext : {".BSE", ".LWO", ".ASE"}) {
        with_extension(base, ext, path);
        if (!data_file_there(path)) continue;
        // Only raw models keep further detail levels; a mesh model read
        // for one would be a row that no definition holds.
        if (level != 0) {
            mdl_refuse(path, "only raw models take detail levels");
            return -1;
        }
        return mdl_load_mesh(name, scale);
    }
    with_extension(base, ".QMD", path);
    if (data_file_there(path)) return mdl_load_qmd(name, scale, level, row);
    return -1;
}

i32 mdl_load_mesh(const char* name, f32 scale) {
    char base[MODEL_NAME_SIZE];
    if (!mdl_base_name(name, base)) return -1;
    char bse[MODEL_NAME_SIZE], lwo[MODEL_NAME_SIZE], ase[MODEL_NAME_SIZE], texture[MODEL_NAME_SIZE];
    with_extension(base, ".BSE", bse);
    with_extension(base, ".LWO", lwo);
    with_extension(base, ".ASE", ase);
    with_extension(base, ".TGA", texture);
    // The .BMP name is taken without a test, as load_texture checks that the picture exists.
    if (!img_image_exists(texture)) with_extension(base, ".BMP", texture);
    const bool has_ase = data_file_there(ase);
    const bool has_lwo = !has_ase && data_file_there(lwo);

    i32 row = -1;
    i32 read = 0;
    // The .BSE is read when it is preferred or when there is no source file beside it. Otherwise
    // the source is read, and an .ASE hides an .LWO of the same name.
    if (data_file_there(bse) && (mesh_loader_prefers_bse || !(has_ase || has_lwo))) {
        row = mdl_claim_row(scale, model_zero_depth);
        if (row < 0) return -1;
        load_texture(texture, model_table[row]);
        read = mdl_read_bse(bse, row);
    } else if (has_ase || has_lwo) {
        row = mdl_claim_row(scale, 0.0f);
        if (row < 0) return -1;
        // The texture must be in the row before the mesh is read, because the .LWO side file
        // copies the picture's pointer and size into the mesh.
        load_texture(texture, model_table[row]);
        f32 m[9];
        if (has_lwo) {
            mdl_orientation(AXIS_Y, 2048, AXIS_Z, -1024, m);
            // Vertices are stored already multiplied by draw_scale, so a load scale of 1 puts them
            // at 1.35 times the file's size.
            read = mdl_read_lwo_mesh(lwo, row, model_table[row].draw_scale, m);
        } else {
            mdl_ase_orientation(m);
            read = mdl_read_ase_mesh(ase, row, model_table[row].draw_scale, m);
        }
        // A source without a face has nothing to draw: refused, so its author hears of it.
        if (read && model_table[row].mesh.face_count == 0) read = mdl_refuse(has_lwo ? lwo : ase, "no geometry");
    } else {
        return -1;
    }
    ModelRecord& mr = model_table[row];
    if (!read) {
        // A file we could not use leaves no half-made model behind.
        release_row(mr);
        return -1;
    }
    mr.cache_pitch = mr.cache_heading = mr.cache_roll = -1;
    mr.cache_scale = -1.0f;
    mr.transform_dirty = 1;
    // The .BSE name is stored whichever file was read. The copy takes sizeof mr.name bytes, so
    // that field must not be larger than the bse buffer.
    std::memcpy(mr.name, bse, sizeof mr.name);
    // Normals are built from the finished vertices and faces; a mesh changed later needs both
    // calls again.
    mdl_compute_face_normals(&mr.mesh);
    mdl_compute_vertex_normals(&mr.mesh);
    bucket_reset_pending = 1;
    return row;
}

// Frees the arrays but not the picture they were textured with; release_row frees that through the
// row's images.
void mdl_free_mesh(Mesh* mesh) {
    if (!mesh) return;
    r3d_release_mesh_poses(mesh);
    plat_free_ptr(mesh->vertices);
    plat_free_ptr(mesh->vertex_normals);
    plat_free_ptr(mesh->transformed);
    plat_free_ptr(mesh->rotated_vertex_normals);
    plat_free_ptr(mesh->faces);
    plat_free_ptr(mesh->face_normals);
    plat_free_ptr(mesh->rotated_face_normals);
    plat_free_ptr(mesh->face_colours);
    plat_free_ptr(mesh->face_uvs);
    plat_free_ptr(mesh->face_flags);
    plat_free_ptr(mesh->animated_uvs);
    // The texture belongs to the row's first image.
    mesh->texture_pixels = nullptr;
}

void mdl_free(i32 row) {
    if (row < 0 || row >= MODEL_TABLE_SIZE) return;
    ModelRecord& m = model_table[row];
    // A row that is not in use is left alone, so freeing the same row twice does no harm.
    if (m.in_use) release_row(m);
    m.in_use = 0;
}

void mdl_free_all() {
    // Nothing waits here for the clock: a texture still in flight is the
    // texture table's to wait for.
    tex_release_all();
    r3d_init_fpu();
    r3d_build_heading_table();
    // A draw cut short can leave spans behind: the next one starts clean.
    r3d_reset_span_buffers();
    current_cammo_slot = -1;
    mdl_free_shadow_textures();
    r3d_free_software_depth_buffer();
    for (ModelRecord& m : model_table) {
        if (m.in_use) release_row(m);
        m.in_use = 0;
    }
}

void mdl_free_all_and_reset_bytes() { mdl_free_all(); }

void mdl_reset_all() {
    mdl_free_all();
    model_zero_depth = 0.0f;
    bucket_reset_pending = 0;
    requested_lod = 0;
}

void mdl_load_shadow_textures() {
    shadow_textures_loaded = 1;
    for (i32 n = 0; n < SHADOW_IMAGE_COUNT; ++n) {
        // The old picture goes first, so loading again does not leak it. A missing file leaves its
        // record without a picture and the loop goes on.
        mdl_free_image(shadow_image_table[n]);
        char path[64];
        std::snprintf(path, sizeof path, "data\\models\\shadow%d.tga", n);
        if (img_image_exists(path)) tex_load_model_image(path, &shadow_image_table[n]);
    }
}

void mdl_free_shadow_textures() {
    shadow_textures_loaded = 0;
    for (ImageRecord& r : shadow_image_table) mdl_free_image(r);
}

// Rebuilds one normal per face, stretched to MODEL_NORMAL_LENGTH: a cross product of (0, 0, 5) has
// length 5 and is stored as (0, 0, MODEL_NORMAL_LENGTH). A face without area or with corners
// outside the mesh gets zeros, which keeps the array in step with the face numbers.
void mdl_compute_face_normals(Mesh* mesh) {
    if (!mesh) return;
    plat_free_ptr(mesh->face_normals);
    if (mesh->face_count <= 0 || !mesh->faces) return;
    mesh->face_normals = static_cast<f32*>(plat_alloc(mesh->face_count * 3 * 4));
    for (i32 f = 0; f < mesh->face_count; ++f) {
        f32 n[3];
        const f32 length =
            mesh->vertices && face_in_mesh(*mesh, mesh->faces[f]) ? face_cross(*mesh, mesh->faces[f], n) : 0.0f;
        for (i32 k = 0; k < 3; ++k)
            mesh->face_normals[f * 3 + k] = length > 0.0f ? n[k] * MODEL_NORMAL_LENGTH / length : 0.0f;
    }
}

// Each vertex gets the mean of the unit normals of the faces around it, so a large face weighs no
// more than a small one. The mean is not brought back to unit length: (0, 0, 1) and (1, 0, 0) give
// (0.5, 0, 0.5) times MODEL_NORMAL_LENGTH.
void mdl_compute_vertex_normals(Mesh* mesh) {
    if (!mesh) return;
    plat_free_ptr(mesh->vertex_normals);
    if (mesh->vertex_count <= 0) return;
    mesh->vertex_normals = static_cast<f32*>(plat_alloc(mesh->vertex_count * 3 * 4));
    // The sums and counts are added to without being set first, so this relies on plat_alloc
    // returning zeroed memory.
    i32* counts = static_cast<i32*>(plat_alloc(mesh->vertex_count * 4));
    for (i32 f = 0; mesh->faces && mesh->vertices && f < mesh->face_count; ++f) {
        const MeshFace& face = mesh->faces[f];
        if (!face_in_mesh(*mesh, face)) continue;
        f32 n[3];
        const f32 length = face_cross(*mesh, face, n);
        for (i32 off : face.vertex_offset) {
            for (i32 k = 0; k < 3; ++k) mesh->vertex_normals[off + k] += length > 0.0f ? n[k] / length : 0.0f;
            // Offsets step by 3 floats per vertex, so offset 15 counts for vertex 5. A face
            // without area is counted too, though it adds nothing to the sum.
            ++counts[off / 3];
        }
    }
    // A vertex that no face uses has a count of 0; it is skipped to avoid dividing by zero and
    // keeps a zero normal.
    for (i32 v = 0; v < mesh->vertex_count; ++v)
        if (counts[v])
            for (i32 k = 0; k < 3; ++k)
                mesh->vertex_normals[v * 3 + k] = mesh->vertex_normals[v * 3 + k] / static_cast<f32>(counts[v]) *
                                                  MODEL_NORMAL_LENGTH;
    plat_free_ptr(counts);
}
