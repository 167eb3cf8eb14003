#pragma once
// The model table: loaded 3D models, named in graphic words by their row.
// A row holds a mesh ready to draw (scaled, oriented, with its normals), its
// textures, its animation frames and what the draw pipeline caches between
// frames.
#include "host/types.h"
#include "media/image.h"

constexpr i32 MODEL_TABLE_SIZE = 250;
constexpr i32 MODEL_DETAIL_LEVELS = 3;
constexpr i32 MODEL_TEXTURES = 3;
// Bytes of one vertex of one animation frame (three floats).
constexpr i32 MODEL_FRAME_VERTEX_BYTES = 12;
constexpr i32 MODEL_NAME_SIZE = 256;
constexpr i32 SHADOW_IMAGE_COUNT = 32;
// Face normals are stored at this length.
constexpr f32 MODEL_NORMAL_LENGTH = 256.0f;

// Face flags.
constexpr u32 FACE_TEXTURED = 1;
constexpr u32 FACE_ALPHA_60 = 2;     // drawn at alpha 0.6
constexpr u32 FACE_UNFILTERED = 4;   // self-illuminated material: the batch's unfiltered mode
constexpr u32 FACE_ALPHA_35 = 16;    // drawn at alpha 0.35
constexpr u32 FACE_TRANSLUCENT = FACE_ALPHA_60 | FACE_ALPHA_35;

// Light modes.
constexpr i32 MODEL_LIGHT_NONE = 0;
constexpr i32 MODEL_LIGHT_FACE = 1;
constexpr i32 MODEL_LIGHT_VERTEX = 2;

// One triangle of a mesh; also the face record of the binary model file.
struct MeshFace {
    i32 vertex_offset[3];  // vertex index x 3: the float offset of the corner in `vertices`
    i32 material;          // material or surface number of the source; not drawn
    i32 model_row;         // the row owning the face, written when read
    i32 face_index;        // its position in the mesh, written when read
    i32 depth_link;        // next face of the same depth bucket, -1 at the end (draw time)
    i32 unused;
};
static_assert(sizeof(MeshFace) == 32, "a face record is 32 bytes");

// Every array is a tracked block owned by the mesh.
struct Mesh {
    i32 face_count;
    i32 vertex_count;
    f32* vertices;                // vertex_count x (x, y, z), already scaled and oriented
    f32* vertex_normals;          // vertex_count x 3
    f32* transformed;             // vertex_count x 3: the draw pipeline's cache
    f32* rotated_vertex_normals;  // vertex_count x 3
    MeshFace* faces;
    f32* face_normals;            // face_count x 3, length 256
    f32* rotated_face_normals;    // face_count x 3
    u8* face_colours;             // face_count x 9: r, g, b of corners 0, 1, 2
    u16* texture_pixels;          // image 0 of the row's textures (not owned)
    i32 texture_width;
    i32 texture_height;
    f32* face_uvs;                // face_count x 6: u, v of corners 0, 1, 2 (fractions)
    u32* face_flags;              // face_count x FACE_* bits
    f32* animated_uvs;            // optional: face_count x frame_count x 6
};

// The working polygon of the raw polygon lists, the software rasterizers,
// the shadow quad and the batch emitters.
struct PolygonRecord {
    u8 corners;    // bits 0..2 the corner count (3 or 4); bits 3..5 a shade amount, bit 6 brightens
    u8 textured;   // 255 when a texture applies
    u16 flags;     // 0x80 translucent; 0x200 and 0x800 further blend kinds
    f32 screen_x[4];
    f32 screen_y[4];
    f32 depth[4];
    f32 model_x[4];
    f32 model_y[4];
    f32 model_z[4];
    u16 red[4];
    u16 green[4];
    u16 blue[4];
    i32 texel_u[4];
    i32 texel_v[4];
    i32 model_row;
    i16 texture_width;
    i16 texture_height;
    i16 texture_pitch;
    u16* texture_pixels;
};

// A raw polygon list of one detail level: its polygons follow the header
// in the same block.
struct PolygonList {
    i32 count;
    PolygonRecord* polygons;
};

struct ModelRecord {
    i32 in_use;
    PolygonList* lod_polygons[MODEL_DETAIL_LEVELS];  // only raw models fill them
    Mesh mesh;
    ImageRecord textures[MODEL_TEXTURES];  // 0: the mesh's; 1, 2: detail levels 1 and 2
    i32 frame_steps;  // steps between two animation frames, written by the action sequences
    i32 cache_pitch;  // attitude of the last transform; -1 after loading
    i32 cache_heading;
    i32 cache_roll;
    f32 draw_scale;   // load scale x 1.35: model files are read at this factor
    f32 load_scale;
    f32 cache_scale;  // view scale of the last transform; -1 after loading
    f32 shadow_x[4];  // shadow quad corners of the last transform
    f32 shadow_y[4];
    f32 shadow_z[4];
    i32 cache_altitude;
    i32 transform_dirty;   // 1 forces the next draw to transform again
    i32 last_frame_drawn;  // animation position the world drawing last interpolated, -1 none
    i32 light_mode;        // MODEL_LIGHT_*
    f32 below_ground_shadow;  // nonzero: a shadow even below ground
    f32 max_z;                // largest model-space z, known once max_z_known
    f32 light_colour[3];      // red, green, blue factors of the vertex lighting
    f32 light_bands[3];       // middle divisor, upper threshold and divisor, lower divisor
    i32 max_z_known;
    char name[MODEL_NAME_SIZE];  // base name + ".BSE" (mesh models) or the raw file read
    i32 frame_count;
    f32* frames;  // frame_count x vertex_count x 3
    i32 shadow_image;  // row of shadow_image_table; negative: no shadow
    f32 shadow_tolerance;
};

extern ModelRecord model_table[MODEL_TABLE_SIZE];
// The definitions loader leaves here the value that a binary or raw model
// takes as its below-ground shadow; it sets it around one load.
extern f32 model_zero_depth;
// Set by every load: the draw pipeline starts its depth buckets afresh.
extern i32 bucket_reset_pending;

extern ImageRecord shadow_image_table[SHADOW_IMAGE_COUNT];
extern i32 shadow_textures_loaded;

// The base of a model name: up to the first "." at position 2 or later, or
// the first blank, control character or byte of 128 or more. 0 (and an
// empty out) when the base does not leave room for a four-letter extension
// in `name`.
i32 mdl_base_name(const char* name, char out[MODEL_NAME_SIZE]);

// Loads a model by base name into a new row and returns it, -1 when there is
// no file of any format or no free row. level and row are for raw models.
i32 mdl_load(const char* name, f32 scale, i32 level, i32 row);
i32 mdl_load_mesh(const char* name, f32 scale);
// A raw polygon-list model. Level 0 shares a row already holding the same
// file at the same scale, else takes a new one; levels 1 and 2 add their list
// and texture to `row`, which keeps its first level and its mesh. -1 for a
// level outside 0..2, a row holding no model, no texture, or a file refused.
i32 mdl_load_qmd(const char* name, f32 scale, i32 level, i32 row);
// The text source readers: the file into the row's mesh at draw_scale,
// turned by the orientation matrix (row-major 3 x 3). 1 when read, 0 (with
// the reason in the log) when refused.
i32 mdl_read_lwo_mesh(const char* file, i32 row, f32 draw_scale, const f32 orientation[9]);
i32 mdl_read_ase_mesh(const char* file, i32 row, f32 draw_scale, const f32 orientation[9]);
// The detail level a drawer asks for: 0 but around a portrait's draw.
extern i32 requested_lod;
// Claims a free row as every load does (cleared, in use, the draw scale
// from `scale`); -1 when none of the table is free.
i32 mdl_claim_row(f32 scale, f32 below_ground_shadow);

// Gives back a texture slot's pixels and its hardware texture.
void mdl_free_image(ImageRecord& r);
// Releases one row; an index past the table or a free row is only marked free.
void mdl_free(i32 row);
// Frees every row, the shadow images and the software depth buffer, and
// drops the current camouflage slot: before every mission, back at the
// menus and before a tool starts. The next load takes row 0.
void mdl_free_all();
void mdl_free_all_and_reset_bytes();
// The table reset of the world reset and the tests: the same as mdl_free_all.
void mdl_reset_all();
// Frees every array the mesh has and clears its pointers (the counts stay).
void mdl_free_mesh(Mesh* mesh);

// The row when it holds a model, else null: graphic words come from saved
// games and peers, so their index is checked before it is used.
ModelRecord* mdl_row(i32 row);
// Non-zero once the model has geometry at that detail level (level 0: its
// mesh or its first polygon list).
i32 mdl_level_loaded(const ModelRecord& m, i32 level);

void mdl_load_shadow_textures();
void mdl_free_shadow_textures();

// Face normals at length 256; vertex normals as the average of the unit
// normals of the faces around each vertex, times 256. A face with no area
// gets a zero normal and adds nothing to its vertices.
void mdl_compute_face_normals(Mesh* mesh);
void mdl_compute_vertex_normals(Mesh* mesh);

// Set when pictures were changed in place (the night tint), so that whatever
// the renderer and the world drawing cache from them is made again.
extern i32 r3d_art_changed;
