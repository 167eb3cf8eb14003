#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "map/res_graphics.h"
#include "map/terrain.h"
#include "object_world.h"
#include "placed_objects.h"
#include "render3d/model.h"
#include "sim/mission_state.h"
#include "sim/particles.h"
#include "sim/sequences.h"

namespace sequences_test_cpp {

namespace {

// A map of 4 x 3 cells: the grid is 10 x 8 cells of 160 units.
struct ObjectGrid : ObjectWorld {
    i32 def = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        map_set_size(4, 3);
        obj_grid_allocate();
        def = add_def("Jeep", DEF_TYPE_LAND);
    }
    void TearDown() override {
        obj_grid_free();
        map_reset_terrain_store();
        ObjectWorld::TearDown();
    }
    // A live object at (x, y) in the next row.
    i32 place(f32 x, f32 y) { return place_object(def, x, y); }
    // Rows chained in the cell whose head is `head`, in chain order.
    static std::vector<i32> chain(i32 head) {
        std::vector<i32> rows;
        for (i32 r = head; r != -1 && rows.size() < 16; r = object_table[r].next_in_cell) rows.push_back(r);
        return rows;
    }
    static std::vector<i32> chain_at(i32 x, i32 y) { return chain(obj_grid_head_at(x, y)); }
};

TEST(ObjectGridSize, CoversTheMapPlusOneCell) {
    struct Case {
        i32 w, h, columns, rows;
    };
    const Case cases[] = {{4, 3, 10, 8}, {1, 1, 4, 4}, {0, 0, 2, 2}, {64, 2, 130, 6}};
    for (const Case& c : cases) {
        map_set_size(c.w, c.h);
        obj_grid_allocate();
        ASSERT_NE(object_grid, nullptr) << c.w << "x" << c.h;
        EXPECT_EQ(object_grid_columns, c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(object_grid_rows, c.rows) << c.w << "x" << c.h;
        for (i32 i = 0; i < c.columns * c.rows; ++i) ASSERT_EQ(object_grid[i], OBJ_GRID_EMPTY) << i;
        obj_grid_free();
        EXPECT_EQ(object_grid, nullptr);
        EXPECT_EQ(object_grid_columns, 0);
        map_reset_terrain_store();
    }
}

TEST_F(ObjectGrid, InsertPutsEachPositionIntoItsCell) {
    struct Case {
        f32 x, y;
        i32 cell;
    };
    const Case cases[] = {
        {5, 5, 0},
        {165, 5, 1},
        {5, 165, 10},
        {1599, 1279, 79},      // the last cell
        {-5, 500, 30},         // truncation toward zero: still column 0
        {500, -5, 3},
        {-200, 500, 0},        // left of the grid
        {1600, 500, 0},        // right of it
        {500, 1280, 0},        // below it
        {1e30f, 5, 0},         // far too large to convert
        {NAN, 5, 0},
        {5, -INFINITY, 0},
    };
    for (const Case& c : cases) {
        i32 row = place(c.x, c.y);
        obj_grid_insert(row);
        EXPECT_EQ(object_grid[c.cell], row) << c.x << "," << c.y;
    }
}

TEST_F(ObjectGrid, ACellChainsItsRowsNewestFirst) {
    i32 a = place(10, 10), b = place(100, 150), c = place(170, 10);
    obj_grid_insert(a);
    obj_grid_insert(b);
    obj_grid_insert(c);
    EXPECT_EQ(chain_at(0, 0), (std::vector<i32>{b, a}));
    EXPECT_EQ(chain_at(160, 0), (std::vector<i32>{c}));
    EXPECT_EQ(object_table[a].next_in_cell, -1);
}

TEST_F(ObjectGrid, RebuildTakesOnlyObjectsThatStandOnTheMap) {
    i32 unit = place(50, 50);
    i32 part = place(60, 50);
    object_table[part].def = DEF_NONE;
    i32 script = place(70, 50);
    object_table[script].process = fx_run_script;
    i32 passenger = place(80, 50);
    object_table[passenger].carrier = unit + 1;
    i32 set_down = place(90, 50);
    object_table[set_down].carrier = unit + 1;
    object_table[set_down].ground_level = 2.0f;
    i32 beyond = place(100, 50);
    object_count = beyond;  // the row above the used count is not looked at

    // Stale chains from an earlier step must go.
    object_grid[5] = static_cast<u16>(unit);
    obj_grid_rebuild();
    EXPECT_EQ(chain_at(50, 50), (std::vector<i32>{set_down, unit}));
    EXPECT_EQ(obj_grid_head_at(5 * 160, 0), -1);
}

TEST_F(ObjectGrid, MovedObjectsStayInTheirCellUntilTheNextRebuild) {
    i32 row = place(50, 50);
    obj_grid_rebuild();
    placement_table[row].x = 700;
    placement_table[row].y = 900;
    EXPECT_EQ(obj_grid_head_at(50, 50), row);
    EXPECT_EQ(obj_grid_head_at(700, 900), -1);
    obj_grid_rebuild();
    EXPECT_EQ(obj_grid_head_at(50, 50), -1);
    EXPECT_EQ(obj_grid_head_at(700, 900), row);
}

TEST_F(ObjectGrid, CellOfAPoint) {
    i32 corner = place(10, 10);
    i32 inner = place(500, 500);
    obj_grid_rebuild();
    struct Case {
        i32 x, y, cell, head;
    };
    const Case cases[] = {
        {10, 10, 0, corner},
        {159, 159, 0, corner},
        {500, 500, 3 + 3 * 10, inner},
        {480, 480, 33, inner},
        {479, 480, 32, -1},  // an empty cell
        {1599, 1279, 79, -1},
        // Outside the grid: cell 0 and head 0, whatever cell 0 holds.
        {-5, 10, 0, 0},
        {10, -5, 0, 0},
        {-159, -159, 0, 0},
        {1600, 10, 0, 0},
        {10, 1280, 0, 0},
        {-2147483647 - 1, 0, 0, 0},
        {2147483647, 2147483647, 0, 0},
    };
    for (const Case& c : cases) {
        i32 head = 12345;
        EXPECT_EQ(obj_grid_cell_of(c.x, c.y, &head), c.cell) << c.x << "," << c.y;
        EXPECT_EQ(head, c.head) << c.x << "," << c.y;
    }
}

TEST_F(ObjectGrid, HeadAtAPoint) {
    i32 row = place(10, 10);
    obj_grid_rebuild();
    EXPECT_EQ(obj_grid_head_at(0, 0), row);
    EXPECT_EQ(obj_grid_head_at(159, 159), row);
    EXPECT_EQ(obj_grid_head_at(160, 0), -1);
    EXPECT_EQ(obj_grid_head_at(-5, 10), -1);
    EXPECT_EQ(obj_grid_head_at(10, -1), -1);
    EXPECT_EQ(obj_grid_head_at(1600, 10), -1);
}

// How the readers of the grid find neighbours: the cells under the nine points
// a cell apart around a spot, each chain walked in order.
TEST_F(ObjectGrid, NeighbourhoodIsFoundThroughTheNineCellsAround) {
    std::set<i32> near;
    near.insert(place(480, 480));  // the centre cell
    near.insert(place(330, 330));  // up and left
    near.insert(place(639, 639));  // down and right
    near.insert(place(500, 330));
    near.insert(place(790, 790));
    near.insert(place(795, 795));  // chained behind the one before
    i32 far_left = place(300, 500);
    i32 far_down = place(500, 800);
    obj_grid_rebuild();

    std::set<i32> found;
    for (i32 j = -1; j <= 1; ++j)
        for (i32 i = -1; i <= 1; ++i)
            for (i32 r : chain_at(500 + i * OBJ_GRID_CELL_SIZE, 500 + j * OBJ_GRID_CELL_SIZE)) found.insert(r);
    EXPECT_EQ(found, near);
    EXPECT_FALSE(found.count(far_left));
    EXPECT_FALSE(found.count(far_down));
}

TEST_F(ObjectGrid, WithoutAGridNothingHappens) {
    i32 row = place(10, 10);
    obj_grid_free();
    obj_grid_rebuild();
    obj_grid_insert(row);
    i32 head = 7;
    EXPECT_EQ(obj_grid_cell_of(10, 10, &head), 0);
    EXPECT_EQ(head, -1);
    EXPECT_EQ(obj_grid_head_at(10, 10), -1);
    obj_grid_free();  // twice is harmless
}

TEST_F(ObjectGrid, InsertIgnoresRowsOutsideTheTable) {
    obj_grid_insert(-1);
    obj_grid_insert(OBJ_TABLE_ROWS);
    for (i32 i = 0; i < object_grid_columns * object_grid_rows; ++i) ASSERT_EQ(object_grid[i], OBJ_GRID_EMPTY);
}

// --- Action sequences ----------------------------------------------------------

constexpr i32 MODEL = 7;

// A model unit with four sequences: 0 resting, 1 slow, 2 without a frame
// count, 3 missing; and an animation-set unit.
struct Sequences : ObjectWorld {
    i32 tank = 0, set = 0, row = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        anim_step_flag = 0;
        obj_last_frame_delay = 0;
        model_table[MODEL].in_use = 1;
        tank = add_def("Tank", DEF_TYPE_LAND);
        def_graphics_clear(tank);
        DefGraphics& g = def_graphics_table[tank];
        g.frame_count = 30;
        g.actions[0] = {0, 1, 9, 10, 0, 0};
        g.actions[1] = {10, 12, 14, 5, 2, 0};
        g.actions[2] = {20, 20, 22, 0, 3, 0};
        set = add_def("Soldier", DEF_TYPE_LAND);
        def_graphics_clear(set);
        DefGraphics& a = def_graphics_table[set];
        a.actions[0] = {0, 0, 3, 4, 2, 0};
        a.actions[1] = {5, 6, 8, 3, 1, 0};
        a.actions[2] = {9, 9, 11, 0, 2, 0};
        row = unit(tank, GFX_MODEL | MODEL);
    }
    void TearDown() override {
        def_graphics_clear(tank);
        def_graphics_clear(set);
        model_table[MODEL] = ModelRecord{};
        anim_step_flag = 0;
        ObjectWorld::TearDown();
    }
    static i32 unit(i32 def, u32 graphic) {
        const i32 r = place_object(def, 0, 0);
        placement_table[r].graphic = graphic;
        return r;
    }
    ObjectRecord& o() { return object_table[row]; }
    // Steps until the sequence reports its end; the steps taken.
    i32 steps_to_end(i32 r, i32 n, bool alt = false) {
        for (i32 k = 1; k < 1000; ++k)
            if (!(alt ? obj_step_sequence_alt(r, n) : obj_step_sequence(r, n))) return k;
        return -1;
    }
};

TEST_F(Sequences, StartingAModelSequence) {
    struct Case {
        i32 n, length, playing, counter, delay;
    };
    const Case cases[] = {
        {0, 10, 0, 0, 0},
        {1, 15, 1, 30, 2},   // (delay + 1) x count; the counter in delay units
        {2, 1, 2, 80, 3},    // no frame count: a length of 1
        {3, 0, 0, 0, 0},     // missing: sequence 0 instead, length 0
        {24, 0, 0, 0, 0},    // beyond the 24 a definition holds
        {-1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        o().seq_state[SEQ_PLAYING] = 9;
        o().seq_frame_2 = 999;
        model_table[MODEL].frame_steps = -5;
        EXPECT_EQ(obj_start_sequence(row, c.n), c.length) << c.n;
        EXPECT_EQ(o().seq_state[SEQ_PLAYING], c.playing) << c.n;
        EXPECT_EQ(o().seq_frame_2, c.counter) << c.n;
        EXPECT_EQ(model_table[MODEL].frame_steps, c.delay) << c.n;
        EXPECT_EQ(obj_last_frame_delay, c.delay) << c.n;
    }
}

TEST_F(Sequences, AnObjectWithoutSequencesPlaysNone) {
    def_graphics_table[tank].frame_count = 0;
    o().seq_state[SEQ_PLAYING] = 9;
    EXPECT_EQ(obj_start_sequence(row, 1), 0);
    EXPECT_EQ(obj_step_sequence(row, 1), 0);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 9);
    EXPECT_EQ(obj_start_sequence(-1, 0), 0);
    EXPECT_EQ(obj_step_sequence(OBJ_TABLE_ROWS, 0), 0);
}

TEST_F(Sequences, ASlowSequenceRunsItsLengthThenLoops) {
    const i32 length = obj_start_sequence(row, 1);
    EXPECT_EQ(steps_to_end(row, 1), length);
    EXPECT_EQ(o().seq_frame_2, 12 * 3);  // back at the loop frame
    // From the loop frame the next pass is shorter: frames 12..14.
    EXPECT_EQ(steps_to_end(row, 1), 9);
}

TEST_F(Sequences, AQuickSequenceAdvancesOnlyOnAnimationFrames) {
    obj_start_sequence(row, 0);
    for (i32 k = 0; k < 50; ++k) EXPECT_EQ(obj_step_sequence(row, 0), 1);
    EXPECT_EQ(o().seq_frame_2, 0);
    anim_step_flag = 1;
    EXPECT_EQ(steps_to_end(row, 0), 10);
    EXPECT_EQ(o().seq_frame_2, 1);
}

TEST_F(Sequences, SteppingAnotherSequenceStartsIt) {
    obj_start_sequence(row, 0);
    EXPECT_EQ(obj_step_sequence(row, 1), 1);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 1);
    EXPECT_EQ(o().seq_frame_2, 30);
    EXPECT_EQ(model_table[MODEL].frame_steps, 2);
    // A missing one falls back to the resting sequence and reports its end.
    EXPECT_EQ(obj_step_sequence(row, 3), 0);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 0);
    EXPECT_EQ(o().seq_frame_2, 0);
}

// A sequence put on by hand (the parachute of a drop, the slow-down of a
// ground unit) plays on even when the definition gives it no start frame:
// only a sequence that is not playing yet falls back to the resting one.
TEST_F(Sequences, APlayingSequenceWithoutAStartFrameStepsOn) {
    i32 soldier = unit(set, GFX_ALT_SEQUENCE | GFX_IMAGE);
    struct Case {
        i32 r;
        bool alt;
        i32 running;
    };
    const Case cases[] = {{row, false, 1}, {soldier, true, 0}};
    for (const Case& c : cases) {
        ObjectRecord& u = object_table[c.r];
        u.seq_state[SEQ_PLAYING] = 3;  // no start frame in either definition
        u.seq_frame_2 = 0;
        u.frame = 0;
        u.seq_alt_state = 0;
        // Frames 0..0: the model's stays on frame 0 (no delay, no animation
        // frame), the animation set's steps past its end and loops to 0.
        EXPECT_EQ(c.alt ? obj_step_sequence_alt(c.r, 3) : obj_step_sequence(c.r, 3), c.running) << c.alt;
        EXPECT_EQ(u.seq_state[SEQ_PLAYING], 3) << c.alt;
        EXPECT_EQ(u.seq_frame_2, 0) << c.alt;
        EXPECT_EQ(u.frame, 0) << c.alt;
    }
}

TEST_F(Sequences, ANegativeDelayFromTheDefinitionCountsAsNone) {
    def_graphics_table[tank].actions[4] = {5, 5, 6, 2, -1, 0};
    EXPECT_EQ(obj_start_sequence(row, 4), 2);
    EXPECT_EQ(o().seq_frame_2, 5);
    anim_step_flag = 1;
    EXPECT_EQ(steps_to_end(row, 4), 2);
}

TEST_F(Sequences, AnimationSets) {
    i32 soldier = unit(set, GFX_ALT_SEQUENCE | GFX_IMAGE);
    ObjectRecord& s = object_table[soldier];
    struct Case {
        i32 n, length, playing, frame;
    };
    const Case cases[] = {
        {1, 3, 1, 5},   // count x delay
        {2, 1, 2, 9},   // no frame count: 1
        {0, 8, 0, 0},
        {3, 0, 0, 0},   // missing: sequence 0's start, length 0
        {40, 0, 0, 0},
    };
    for (const Case& c : cases) {
        s.seq_alt_state = 5;
        s.frame = 77;
        EXPECT_EQ(obj_start_sequence(soldier, c.n), c.length) << c.n;
        EXPECT_EQ(s.seq_state[SEQ_PLAYING], c.playing) << c.n;
        EXPECT_EQ(s.frame, c.frame) << c.n;
        EXPECT_EQ(s.seq_alt_state, 0) << c.n;
    }

    // Sequence 1: a frame a step (delay 1) from 5; at 8 it ends and loops to 6.
    obj_start_sequence(soldier, 1);
    std::vector<i32> frames;
    for (i32 k = 0; k < 4; ++k) {
        i32 running = obj_step_sequence(soldier, 1);
        frames.push_back(running ? s.frame : -s.frame);
    }
    EXPECT_EQ(frames, (std::vector<i32>{6, 7, -6, 7}));
    // Sequence 0 waits two steps a frame.
    obj_start_sequence(soldier, 0);
    EXPECT_EQ(steps_to_end(soldier, 0, true), 6);
}

TEST_F(Sequences, AnAnimationSetMayPlayAnotherDefinitionsSequences) {
    i32 soldier = unit(tank, GFX_ALT_SEQUENCE | GFX_IMAGE);
    object_table[soldier].seq_def = set;
    EXPECT_EQ(obj_start_sequence(soldier, 1), 3);
    EXPECT_EQ(object_table[soldier].frame, 5);
    object_table[soldier].seq_def = 0;  // below 1: its own
    EXPECT_EQ(obj_start_sequence(soldier, 1), 10);  // 5 frames x delay 2
    EXPECT_EQ(object_table[soldier].frame, 10);
}

TEST_F(Sequences, ALaunchRunsItsCountdownThenFires) {
    obj_start_sequence(row, 1);  // slow: the countdown drops every step
    o().launch_countdown = 4;
    for (i32 k = 0; k < 3; ++k) {
        EXPECT_EQ(obj_step_launch_sequence(row), 1);
        EXPECT_EQ(o().launch_countdown, 3 - k);
    }
    obj_step_launch_sequence(row);
    EXPECT_EQ(o().launch_countdown, -1);
}

TEST_F(Sequences, ALaunchEndsWithItsSequence) {
    obj_start_sequence(row, 1);
    o().launch_countdown = 1000;
    i32 steps = 0;
    while (o().launch_countdown > 0 && steps < 100) {
        obj_step_launch_sequence(row);
        ++steps;
    }
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(o().launch_countdown, -1);
}

TEST_F(Sequences, AQuickLaunchCountsDownOnlyOnAnimationFrames) {
    obj_start_sequence(row, 0);
    o().launch_countdown = 5;
    obj_step_launch_sequence(row);
    EXPECT_EQ(o().launch_countdown, 5);
    anim_step_flag = 1;
    obj_step_launch_sequence(row);
    EXPECT_EQ(o().launch_countdown, 4);
}

TEST_F(Sequences, AfterTheLaunchTheLauncherComesToRestWithoutBlending) {
    obj_start_sequence(row, 1);
    o().launch_countdown = -1;
    o().seq_state[SEQ_BLEND_COUNT] = 4;
    o().seq_state[SEQ_BLEND_LAST] = 1;
    i32 steps = 0;
    while (o().launch_countdown != 0 && steps < 100) {
        EXPECT_EQ(obj_finish_launch_sequence(row), 1);
        ++steps;
    }
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 0);
    EXPECT_EQ(o().seq_frame_2, 0);
    EXPECT_EQ(o().seq_state[SEQ_BLEND_COUNT], 0);
    EXPECT_EQ(o().seq_state[SEQ_BLEND_LAST], 0);
    EXPECT_EQ(model_table[MODEL].frame_steps, 0);
}

// A launch whose sequence the definition lacks plays it as frames 0..0: it
// holds until the next animation frame moves it past its end, then rests.
TEST_F(Sequences, ALaunchWhoseSequenceIsMissingComesToRestOnTheNextAnimationFrame) {
    o().seq_state[SEQ_PLAYING] = 3;
    o().seq_frame_2 = 0;
    o().launch_countdown = -1;
    obj_finish_launch_sequence(row);
    EXPECT_EQ(o().launch_countdown, -1);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 3);
    anim_step_flag = 1;
    obj_finish_launch_sequence(row);
    EXPECT_EQ(o().launch_countdown, 0);
    EXPECT_EQ(o().seq_state[SEQ_PLAYING], 0);
}

}  // namespace

}  // namespace sequences_test_cpp
