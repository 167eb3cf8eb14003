#include "render3d/model.h"

#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"

ModelRecord model_table[MODEL_TABLE_SIZE];
f32 model_load_value = 0.0f;
ModelLoadRequest model_request_log[MODEL_REQUEST_LOG];
i32 model_request_count = 0;
i32 r3d_art_changed = 0;

namespace {

void log_request(const char* file, f32 scale, i32 level, i32 model) {
    if (model_request_count < MODEL_REQUEST_LOG) {
        ModelLoadRequest& r = model_request_log[model_request_count];
        std::strncpy(r.file, file ? file : "", sizeof r.file - 1);
        r.file[sizeof r.file - 1] = '\0';
        r.scale = scale;
        r.level = level;
        r.model = model;
        r.load_value = model_load_value;
    }
    ++model_request_count;
}

bool file_exists(const char* file) { return file && *file && plat_data_file_size(file) > 0; }

}  // namespace

// stand-in: a model whose file exists gets a record without a mesh, and every
// request is logged.
i32 mdl_load(const char* file, f32 scale, i32 level, i32 model) {
    log_request(file, scale, level, model);
    if (!file_exists(file)) return -1;
    if (model > 0 && model < MODEL_TABLE_SIZE && model_table[model].in_use) {
        if (level >= 0 && level < MODEL_DETAIL_LEVELS) model_table[model].level_loaded[level] = 1;
        return model;
    }
    // Index 0 is never handed out: a graphic word of 0 names no model.
    for (i32 i = 1; i < MODEL_TABLE_SIZE; ++i) {
        ModelRecord& m = model_table[i];
        if (m.in_use) continue;
        m = ModelRecord{};
        m.in_use = 1;
        m.level_loaded[0] = 1;
        m.load_value = model_load_value;
        m.shadow_tolerance = 50.0f;
        return i;
    }
    return -1;
}

void mdl_free(i32 handle) {
    if (handle < 1 || handle >= MODEL_TABLE_SIZE || !model_table[handle].in_use) return;
    plat_free_ptr(model_table[handle].anim_frames);
    model_table[handle] = ModelRecord{};
}

i32 mdl_load_ase_animation(const char*, u8*, i32, i32, i32) { return 0; }  // stand-in: no animation is read.

void mdl_reset_all() {
    for (i32 i = 0; i < MODEL_TABLE_SIZE; ++i) mdl_free(i);
    model_request_count = 0;
}
