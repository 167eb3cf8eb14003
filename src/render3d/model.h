#pragma once
// The model table: loaded 3D models, named in graphic words by their index.
#include "host/types.h"
#include "media/image.h"

constexpr i32 MODEL_TABLE_SIZE = 250;
constexpr i32 MODEL_DETAIL_LEVELS = 3;
constexpr i32 MODEL_TEXTURES = 3;
constexpr i32 MODEL_LIGHT_VALUES = 6;
// Bytes of one vertex of one animation frame (three floats).
constexpr i32 MODEL_FRAME_VERTEX_BYTES = 12;

// What the definition reader and the night tint touch of a model.
struct ModelRecord {
    i32 in_use;
    i32 level_loaded[MODEL_DETAIL_LEVELS];  // non-zero once that detail level has a mesh
    i32 vertex_count;
    i32 light_mode;  // 0 none, 1 per face, 2 per vertex
    f32 lighting[MODEL_LIGHT_VALUES];
    i32 flags;
    f32 shadow_tolerance;
    f32 load_value;
    i32 anim_value;
    i32 anim_frame_count;  // frames of the stored animation; 0 none
    u8* anim_frames;       // anim_frame_count x vertex_count x 12 bytes
    i32 frame_delay;
    ImageRecord textures[MODEL_TEXTURES];
};

extern ModelRecord model_table[MODEL_TABLE_SIZE];
// Handed to the model being loaded; the caller sets it around one load.
extern f32 model_load_value;

// Loads a model by base name and returns its index, -1 when no model file
// exists; with a model index, loads detail level 0..2 into that model.
i32 mdl_load(const char* file, f32 scale, i32 level, i32 model);
// Releases one model; indices that name no model are ignored.
void mdl_free(i32 handle);
// Reads the per-frame vertex positions of a model from an ASE file into
// buffer (vertex_count x frames x 12 bytes); the frames read.
i32 mdl_load_ase_animation(const char* file, u8* buffer, i32 vertex_count, i32 frames, i32 model);

// Until the model files are read, a load only claims a record for a file
// that exists and marks the detail level it was asked for; every request is
// kept here so that callers can be checked.
struct ModelLoadRequest {
    char file[128];
    f32 scale;
    i32 level;
    i32 model;
    f32 load_value;
};
constexpr i32 MODEL_REQUEST_LOG = 64;
extern ModelLoadRequest model_request_log[MODEL_REQUEST_LOG];
extern i32 model_request_count;  // all requests; the log keeps the first 64
void mdl_reset_all();

// Set when pictures were changed in place (the night tint), so that whatever
// the renderer and the world drawing cache from them is made again.
extern i32 r3d_art_changed;
