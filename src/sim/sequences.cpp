#include "sim/sequences.h"

#include "ai/launchers.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/weapons.h"

i32 obj_last_frame_delay = 0;

u16* object_grid = nullptr;
i32 object_grid_columns = 0;
i32 object_grid_rows = 0;

namespace {

// One grid cell per 160 units over the map plus one map cell, so a unit that
// strays a little past the far edges still has a cell of its own.
i64 grid_side(i32 map_cells) {
    return (static_cast<i64>(map_cells) * MAP_CELL_SIZE + MAP_CELL_SIZE) / OBJ_GRID_CELL_SIZE;
}

void empty_all_cells() {
    for (i64 i = 0, n = static_cast<i64>(object_grid_columns) * object_grid_rows; i < n; ++i)
        object_grid[i] = OBJ_GRID_EMPTY;
}

i32 head_as_row(u16 head) { return head == OBJ_GRID_EMPTY ? -1 : head; }

// --- Sequences ---

bool plays_animation_set(i32 row) {
    const u32 g = placement_table[row].graphic;
    return g != GFX_FREE && g > GFX_OVERLAY_MAX && (g & GFX_ALT_SEQUENCE) != 0;
}

// The sequences of a definition index; null outside the table.
const DefGraphics* sequences_of(i32 def) {
    return def >= 0 && def < RESOURCE_DEF_MAX ? &def_graphics_table[def] : nullptr;
}

// Sequence n, or null for a number no definition holds (which then plays as
// a missing sequence).
const ActionSequence* sequence(const DefGraphics& g, i32 n) {
    return n >= 0 && n < DEF_ACTION_SEQUENCES ? &g.actions[n] : nullptr;
}

bool has_start(const ActionSequence* s, i32 n) { return s && (s->start != 0 || n == 0); }

ModelRecord* model_of_row(i32 row) {
    const i32 h = def_model_of_word(placement_table[row].graphic);
    return h < 0 ? nullptr : &model_table[h];
}

i32 clamp_i32(i64 v) {
    if (v > 0x7FFFFFFF) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFFLL - 1) return -0x7FFFFFFF - 1;
    return static_cast<i32>(v);
}

// Steps a frame lasts. The delay comes from a definition file; a negative
// one is taken as 0 so that the counter never divides by zero or less.
i64 steps_per_frame(const ActionSequence& s) { return s.delay < 0 ? 1 : static_cast<i64>(s.delay) + 1; }

// Puts a model sequence on at its start frame: the counter, the playing
// number and the frame delay the model and the drawing read.
void put_model_sequence(i32 row, const ActionSequence& s, i32 n) {
    ObjectRecord& o = object_table[row];
    o.seq_frame_2 = clamp_i32(s.start * steps_per_frame(s));
    o.seq_state[SEQ_PLAYING] = n;
    if (ModelRecord* m = model_of_row(row)) m->frame_steps = s.delay;
    obj_last_frame_delay = s.delay;
}

void put_alt_sequence(i32 row, const ActionSequence& s, i32 n) {
    ObjectRecord& o = object_table[row];
    o.frame = s.start;
    o.seq_state[SEQ_PLAYING] = n;
    o.seq_alt_state = 0;
}

// The definition whose sequences an animation set plays.
const DefGraphics* alt_sequences_of(i32 row) {
    const ObjectRecord& o = object_table[row];
    return sequences_of(o.seq_def >= 1 ? o.seq_def : o.def);
}

// The model's frame delay, or without a model that of the sequence playing.
i32 playing_delay(i32 row) {
    if (const ModelRecord* m = model_of_row(row)) return m->frame_steps;
    const DefGraphics* g = sequences_of(object_table[row].def);
    const ActionSequence* s = g ? sequence(*g, object_table[row].seq_state[SEQ_PLAYING]) : nullptr;
    return s ? s->delay : 0;
}

}  // namespace

void obj_grid_allocate() {
    obj_grid_free();
    const i64 columns = grid_side(map_width_cells);
    const i64 rows = grid_side(map_height_cells);
    // The map store refuses sizes whose heights would not fit an i32, so the
    // grid (about eight bytes a map cell) always does; check it all the same.
    if (columns < 1 || rows < 1 || columns * rows * 2 > 0x7FFFFFFF) return;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    object_grid = static_cast<u16*>(plat_alloc(static_cast<i32>(columns * rows * 2)));
    object_grid_columns = static_cast<i32>(columns);
    object_grid_rows = static_cast<i32>(rows);
    empty_all_cells();
}

void obj_grid_free() {
    plat_free_ptr(object_grid);
    object_grid = nullptr;
    object_grid_columns = 0;
    object_grid_rows = 0;
}

void obj_grid_rebuild() {
    if (!object_grid) return;
    empty_all_cells();
    const i32 count = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    for (i32 row = 0; row < count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (o.def == DEF_NONE || o.process == fx_run_script) continue;
        // A passenger rides inside its carrier and is found through it; one
        // set down on the ground (a ground level) stands on its own.
        if (o.carrier != 0 && o.ground_level == 0.0f) continue;
        obj_grid_insert(row);
    }
}

void obj_grid_insert(i32 row) {
    if (!object_grid || row < 0 || row >= OBJ_TABLE_ROWS) return;
    const PlacementRecord& p = placement_table[row];
    // Truncation toward zero puts -5 into column 0 like +5; a position that is
    // not a number or lies beyond the grid is never converted at all.
    const f32 fx = p.x * 0.00625f;
    const f32 fy = p.y * 0.00625f;
    i64 cell = 0;
    if (fx > -1.0f && fx < static_cast<f32>(object_grid_columns) && fy > -1.0f &&
        fy < static_cast<f32>(object_grid_rows))
        cell = static_cast<i32>(fx) + static_cast<i64>(static_cast<i32>(fy)) * object_grid_columns;
    object_table[row].next_in_cell = static_cast<i16>(head_as_row(object_grid[cell]));
    object_grid[cell] = static_cast<u16>(row);
}

i32 obj_grid_cell_of(i32 x, i32 y, i32* head) {
    const i64 cell = obj_grid_cell_index(x, y);
    if (cell < 0) {
        if (head) *head = object_grid ? 0 : -1;
        return 0;
    }
    if (head) *head = head_as_row(object_grid[cell]);
    return static_cast<i32>(cell);
}

// --- Action sequences -------------------------------------------------------------

i32 obj_start_sequence(i32 row, i32 n) {
    if (!obj_row_in_table(row)) return 0;
    if (plays_animation_set(row)) return obj_set_sequence_alt(row, n);
    const DefGraphics* g = sequences_of(object_table[row].def);
    if (!g || g->frame_count == 0) return 0;
    const ActionSequence* s = sequence(*g, n);
    if (!has_start(s, n)) {
        put_model_sequence(row, g->actions[0], 0);
        return 0;
    }
    put_model_sequence(row, *s, n);
    return s->count == 0 ? 1 : clamp_i32(steps_per_frame(*s) * s->count);
}

i32 obj_step_sequence(i32 row, i32 n) {
    if (!obj_row_in_table(row)) return 0;
    if (plays_animation_set(row)) return obj_step_sequence_alt(row, n);
    const DefGraphics* g = sequences_of(object_table[row].def);
    if (!g || g->frame_count == 0) return 0;
    ObjectRecord& o = object_table[row];
    const ActionSequence* s = sequence(*g, n);
    // The sequence playing steps on even without a start frame of its own
    // (one put on directly, as a drop's parachute is); only one that is not
    // playing yet falls back to the resting sequence.
    if (!s || o.seq_state[SEQ_PLAYING] != n) {
        if (!has_start(s, n)) {
            put_model_sequence(row, g->actions[0], 0);
            return 0;
        }
        put_model_sequence(row, *s, n);
        return 1;
    }
    // Slow sequences (a delay above 1) count every step; quick ones only on
    // the frames the mission loop lets animations advance.
    if (s->delay > 1 || anim_step_flag) o.seq_frame_2 = clamp_i32(static_cast<i64>(o.seq_frame_2) + 1);
    const i64 per_frame = steps_per_frame(*s);
    if (o.seq_frame_2 / per_frame < static_cast<i64>(s->end) + 1) return 1;
    o.seq_frame_2 = clamp_i32(s->loop * per_frame);
    return 0;
}

i32 obj_set_sequence_alt(i32 row, i32 n) {
    if (!obj_row_in_table(row)) return 0;
    const DefGraphics* g = alt_sequences_of(row);
    if (!g) return 0;
    const ActionSequence* s = sequence(*g, n);
    if (!has_start(s, n)) {
        put_alt_sequence(row, g->actions[0], 0);
        return 0;
    }
    put_alt_sequence(row, *s, n);
    return s->count == 0 ? 1 : clamp_i32(static_cast<i64>(s->count) * s->delay);
}

i32 obj_step_sequence_alt(i32 row, i32 n) {
    if (!obj_row_in_table(row)) return 0;
    const DefGraphics* g = alt_sequences_of(row);
    if (!g) return 0;
    ObjectRecord& o = object_table[row];
    const ActionSequence* s = sequence(*g, n);
    if (!s || o.seq_state[SEQ_PLAYING] != n) {
        if (!has_start(s, n)) {
            put_alt_sequence(row, g->actions[0], 0);
            return 0;
        }
        put_alt_sequence(row, *s, n);
        return 1;
    }
    if (++o.seq_alt_state >= s->delay) {
        o.seq_alt_state = 0;
        ++o.frame;
    }
    if (o.frame < s->end) return 1;
    o.frame = s->loop;
    o.seq_alt_state = 0;
    return 0;
}

i32 obj_step_launch_sequence(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    if (playing_delay(row) > 1 || anim_step_flag) --o.launch_countdown;
    ai_spawn_launch_smoke(row);
    const i32 running = obj_step_sequence(row, o.seq_state[SEQ_PLAYING]);
    if (!running || o.launch_countdown == 0) {
        o.launch_countdown = -1;
        wpn_fire(row);
    }
    return 1;
}

i32 obj_finish_launch_sequence(i32 row) {
    if (!obj_row_in_table(row)) return 1;
    ObjectRecord& o = object_table[row];
    const i32 playing = o.seq_state[SEQ_PLAYING];
    if (!obj_step_sequence(row, playing) || o.seq_state[SEQ_PLAYING] != playing) o.launch_countdown = 0;
    if (o.launch_countdown == 0) {
        obj_start_sequence(row, 0);
        obj_step_sequence(row, 0);
        // Straight back to rest, without blending out of the launch.
        o.seq_state[SEQ_BLEND_COUNT] = 0;
        o.seq_state[SEQ_BLEND_LAST] = 0;
        ai_spawn_launcher_projectile(row);
    }
    return 1;
}
