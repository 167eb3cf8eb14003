#include "ui/world_model_pose.h"

#include <algorithm>
#include <climits>

#include "render3d/model.h"
#include "render3d/model_draw.h"
#include "sim/objects.h"
#include "sim/sequences.h"

namespace {

// The frame table of a detail level and how many whole frames it holds.
const f32* frame_table(const DefGraphics& g, const Mesh& mesh, i32 slot, i32* frames) {
    *frames = 0;
    if (slot < 0 || slot >= DEF_DETAIL_LEVELS || !g.anim_buffer[slot] || mesh.vertex_count <= 0) return nullptr;
    *frames = g.anim_buffer_bytes[slot] / (mesh.vertex_count * MODEL_FRAME_VERTEX_BYTES);
    return reinterpret_cast<const f32*>(g.anim_buffer[slot]);
}

}  // namespace

void view_update_model_pose(i32 row, i32 model, const DefGraphics& g) {
    if (g.frame_count == 0 || !obj_row_in_table(row) || model < 0 || model >= MODEL_TABLE_SIZE ||
        !model_table[model].in_use)
        return;
    ModelRecord& m = model_table[model];
    i32* pose = object_table[row].seq_state;
    const i32 counter = object_table[row].seq_frame_2;
    const i32 slot = r3d_select_frame_slot(model);
    const i32 playing = pose[SEQ_PLAYING] >= 0 && pose[SEQ_PLAYING] < DEF_ACTION_SEQUENCES ? pose[SEQ_PLAYING] : 0;
    const ActionSequence& seq = g.actions[playing];
    // The sequence's numbers come from the definition file as written: held
    // where one more would not fit in a word.
    const i32 steps = std::clamp(seq.delay, 0, INT_MAX - 1);
    const i32 end_count = seq.end < INT_MAX ? seq.end + 1 : INT_MAX;
    m.frame_steps = steps;
    // Several objects share one mesh: it is posed again unless it still
    // shows this object's frame and nothing moved since.
    if (counter == pose[SEQ_DRAWN_AT] && m.last_frame_drawn == counter && pose[SEQ_BLEND_COUNT] <= 0 &&
        pose[SEQ_BLEND_LAST] == pose[SEQ_PLAYING]) {
        m.transform_dirty = 0;
        return;
    }
    if (pose[SEQ_BLEND_COUNT] > 0) --pose[SEQ_BLEND_COUNT];
    m.last_frame_drawn = counter;
    m.transform_dirty = 1;
    if (pose[SEQ_BLEND_LAST] >= 0 && pose[SEQ_BLEND_LAST] != pose[SEQ_PLAYING]) {
        // Out of the sequence shown before: blend from where it stood.
        pose[SEQ_BLEND_LAST] = pose[SEQ_PLAYING];
        pose[SEQ_BLEND_ORIGIN] = pose[SEQ_HELD_FRAME];
        pose[SEQ_BLEND_COUNT] = 1;
        m.last_frame_drawn = -1;
    } else if (pose[SEQ_BLEND_COUNT] <= 0) {
        pose[SEQ_BLEND_ORIGIN] = 0;
        pose[SEQ_HELD_FRAME] = counter / (steps + 1);
    }
    i32 frames = 0;
    const f32* table = frame_table(g, m.mesh, slot, &frames);
    if (table && m.mesh.vertices) {
        if (pose[SEQ_BLEND_COUNT] > 0) {
            mdl_interpolate_frame(&m.mesh, table, frames, counter / (steps + 1), pose[SEQ_BLEND_COUNT], 2, seq.start,
                                  pose[SEQ_BLEND_ORIGIN]);
            m.last_frame_drawn = -1;
        } else {
            mdl_interpolate_frame(&m.mesh, table, frames, counter, end_count, steps, seq.start,
                                  pose[SEQ_BLEND_ORIGIN]);
        }
    }
    pose[SEQ_DRAWN_AT] = counter;
}
