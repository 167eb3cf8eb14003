// Drawn positions that follow the simulation smoothly, foot soldiers in
// water, the goal distance, the proximity queries, fly-off, and the box,
// route and flash drawers of the mission view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ai/behaviour_aircraft.h"
#include "ai/display_smoothing.h"
#include "ai/unit_services.h"
#include "map/draw_fixture.h"
#include "map/editor_state.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "platform/display.h"
#include "render3d/batch.h"
#include "sim/blast.h"
#include "sim/motion.h"
#include "sim/effects.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "support/scenario.h"
#include "ui/hud_clocks.h"
#include "ui/patrol_paths.h"

namespace display_smoothing_test_cpp {

namespace {

// Serves as a do-nothing process: a unit running it stays where it is. It also works as a marker,
// since the loop test below knows a journey is over when the process is halt again.
i32 halt(i32 row) {
    object_table[row].vel_x = object_table[row].vel_y = 0.0f;
    return 1;
}

// A world with a tank, a jet, a helicopter and a boat, and one smoothing of
// one row at a time.
class Smoothing : public testing::Test {
protected:
    Scenario world{7};
    i32 tank_def = 0, jet_def = 0, boat_def = 0;

    void SetUp() override {
        world.flat_map(2, 2, TERRAIN_HARD_DIRT);
        // The three definitions cover the kinds of movement the smoothing tells apart. A test may
        // still use the tank for a flying case, because it sets altitude and mode_byte on the row
        // itself.
        tank_def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f);
        jet_def = world.add_def(1, "Jet", DEF_TYPE_AIR, 2.0f);
        boat_def = world.add_def(2, "Boat", DEF_TYPE_SEA, 1.0f);
        mission_editor_active = 0;
    }
    // The editor flag is a global that makes the smoothing copy positions exactly, so a test that
    // stopped while it was set would spoil the easing tests after it.
    void TearDown() override { mission_editor_active = 0; }

    // A row already drawn at (100, 100) with its placement dx further along x.
    i32 drawn_row(i32 def, f32 dx, i32 altitude, i32 drawn_altitude) {
        const i32 row = world.spawn(def, 100, 100, 0, SIDE_OWN, altitude);
        EXPECT_GT(row, 0);
        ObjectRecord& o = object_table[row];
        // A drawn point of -1, -1 stands for a row never drawn, which is put on its place at once.
        // Setting a real point here is what makes the next smoothing ease.
        o.drawn_x = o.drawn_y = 100;
        o.drawn_altitude = drawn_altitude;
        // With halt as the process the row is neither a projectile, a script nor a plane taking
        // off or landing, so a test gets plain easing unless it sets another process.
        o.process = halt;
        placement_table[row].x = 100.0f + dx;
        placement_table[row].y = 100.0f;
        return row;
    }
};

// The step is a share of the gap plus one, with the fraction dropped. A gap of 60 gives 60/6 + 1 =
// 11 on the ground and 60/5 + 1 = 13 in the air, while a gap of 3 gives 1.5 and so moves 1.
// Without the plus one a short gap would never close.
TEST_F(Smoothing, DrawnPointMovesBySixthOrFifthOfTheGapPlusOne) {
    struct Case {
        const char* what;
        f32 gap;
        i32 altitude, drawn_altitude;
        // These two fields choose the divisor together with the altitudes: move_mode 2 is the
        // naval case, and mode_byte 1 is a plane where 2 is a helicopter. Only the plane gets the
        // air divisor while taking off or landing low.
        i32 move_mode, mode_byte;
        ObjectProcess process;
        i32 moved;
    };
    const Case cases[] = {
        {"ground unit, 60 away: 60/6 + 1", 60.0f, 0, 0, 0, 0, halt, 11},
        {"flying unit, 60 away: 60/5 + 1", 60.0f, 200, 200, 0, 1, halt, 13},
        {"naval unit always 60/6 + 1", 60.0f, 0, 0, 2, 0, halt, 11},
        {"plane taking off low is eased as in the air", 60.0f, 0, 50, 0, 1, ai_state_plane_take_off, 13},
        {"plane landing low is eased as in the air", 60.0f, 0, 100, 0, 1, ai_state_land_at_base, 13},
        {"plane taking off but still high counts as on the ground", 60.0f, 0, 150, 0, 1, ai_state_plane_take_off, 11},
        {"a helicopter is no plane", 60.0f, 0, 50, 0, 2, ai_state_plane_take_off, 11},
        {"a short gap is closed, never overshot", 3.0f, 0, 0, 0, 0, halt, 1},
        {"less than one unit away: no move", 0.3f, 0, 0, 0, 0, halt, 0},
    };
    for (const Case& c : cases) {
        const i32 row = drawn_row(c.move_mode == 2 ? boat_def : tank_def, c.gap, c.altitude, c.drawn_altitude);
        object_table[row].move_mode = static_cast<u8>(c.move_mode);
        object_table[row].mode_byte = static_cast<u8>(c.mode_byte);
        object_table[row].process = c.process;
        ai_smooth_display_position(row);
        // The row was drawn at 100, so the difference is exactly the step of this one call. The
        // gap runs along x alone, and y must not move.
        EXPECT_EQ(object_table[row].drawn_x - 100, c.moved) << c.what;
        EXPECT_EQ(object_table[row].drawn_y, 100) << c.what;
        obj_clear_row(row);
    }
}

// A position that is not a number or lies beyond the i32 range (damaged
// data that got into the world) leaves the drawn point inside the range.
TEST_F(Smoothing, PositionsBeyondTheRangeHoldTheDrawnPointAtItsEnds) {
    const f32 inf = std::numeric_limits<f32>::infinity();
    const struct {
        f32 x;
        bool fresh;  // drawn for the first time: put on the point at once
        // The lowest i32 is written as -2147483647 - 1 because 2147483648 does not fit an int, and
        // the minus sign would only be applied afterwards.
        i32 drawn_x;
    } cases[] = {
        {3.0e9f, true, 2147483647},      {-3.0e9f, true, -2147483647 - 1}, {inf, true, 2147483647},
        {-inf, true, -2147483647 - 1},   {std::nanf(""), true, -2147483647 - 1},
        {3.0e9f, false, 100 + 2147483647 / 6 + 1},
        {std::nanf(""), false, 100},
    };
    for (const auto& c : cases) {
        const i32 row = drawn_row(tank_def, 0.0f, 0, 0);
        placement_table[row].x = c.x;
        // Both coordinates go to -1 to make the row count as never drawn, which leads to the
        // direct placing instead of the easing.
        if (c.fresh) object_table[row].drawn_x = object_table[row].drawn_y = -1;
        ai_smooth_display_position(row);
        if (!c.fresh) {
            // Eased: no further than the range's end however far the gap.
            EXPECT_LE(object_table[row].drawn_x, 2147483647) << c.x;
            // An eased point starts at 100 and may only move towards larger x here, so a value
            // below 100 would show that the sum had wrapped round or that not-a-number had been
            // used.
            EXPECT_GE(object_table[row].drawn_x, 100) << c.x;
        } else {
            EXPECT_EQ(object_table[row].drawn_x, c.drawn_x) << c.x;
        }
        obj_clear_row(row);
    }
}

// Outside the snapping band the step is the gap plus a half, divided by five, its fraction dropped
// towards zero. Landing from 40 to 0 gives -39.5 / 5 = -7.9, a step of -7, hence 33. From 94 up to
// 100 it is 6.5 / 5 = 1.3, hence 95.
TEST_F(Smoothing, DrawnAltitudeSnapsWhenCloseAndEasesByAFifthOtherwise) {
    struct Case {
        i32 altitude, drawn, expected;
    };
    const Case cases[] = {
        {100, 97, 100},  // 3 below snaps
        {100, 94, 95},   // 6 below: a fifth of 6.5 is 1.3
        {100, 106, 105}, // 6 above: a fifth of -5.5
        {0, 40, 33},     // landing: a fifth of -39.5
        {8, 11, 8},      // within the band: snaps
        {5, 3, 5},       // both low: snaps however far
        {10, 0, 10},
    };
    for (const Case& c : cases) {
        const i32 row = drawn_row(jet_def, 0.0f, c.altitude, c.drawn);
        ai_smooth_display_position(row);
        EXPECT_EQ(object_table[row].drawn_altitude, c.expected) << c.altitude << " drawn " << c.drawn;
        obj_clear_row(row);
    }
}

// Each case has one reason to skip the easing, and any single one is enough. Coordinates are
// rounded to the nearest unit, so 123.4 becomes 123 and 456.6 becomes 457, while the angles and
// the altitude are copied as they are.
TEST_F(Smoothing, NewEffectAndEditorRowsAreDrawnExactlyWhereTheyAre) {
    struct Case {
        const char* what;
        bool fresh;
        u8 kind;
        ObjectProcess process;
        i32 editor;
    };
    const Case cases[] = {
        {"never drawn", true, PLACE_KIND_OBJECT, halt, 0},
        {"placement kind other than 0", false, PLACE_KIND_SMOKE, halt, 0},
        {"projectile in flight", false, PLACE_KIND_OBJECT, fx_state_projectile, 0},
        {"guided missile", false, PLACE_KIND_OBJECT, fx_state_guided_missile, 0},
        {"particle script", false, PLACE_KIND_OBJECT, fx_run_script, 0},
        {"mission editor running", false, PLACE_KIND_OBJECT, halt, 1},
    };
    for (const Case& c : cases) {
        // The drawn altitude starts at 0 under a real one of 37, a gap wide enough that easing
        // would stop well short. Reaching 37 in one call therefore proves the direct copy.
        const i32 row = drawn_row(tank_def, 0.0f, 37, 0);
        ObjectRecord& o = object_table[row];
        PlacementRecord& p = placement_table[row];
        p.x = 123.4f;
        p.y = 456.6f;
        p.heading = 1000;
        p.roll = 12;
        p.pitch = -7;
        p.kind = c.kind;
        o.process = c.process;
        if (c.fresh) o.drawn_x = o.drawn_y = -1;
        mission_editor_active = c.editor;
        ai_smooth_display_position(row);
        EXPECT_EQ(o.drawn_x, 123) << c.what;
        EXPECT_EQ(o.drawn_y, 457) << c.what;
        EXPECT_EQ(o.drawn_heading, 1000) << c.what;
        EXPECT_EQ(o.drawn_roll, 12) << c.what;
        EXPECT_EQ(o.drawn_pitch, -7) << c.what;
        EXPECT_EQ(o.drawn_altitude, 37) << c.what;
        // The flag is cleared inside the loop so that a case added after the editor one is still
        // tested for its own reason.
        mission_editor_active = 0;
        obj_clear_row(row);
    }
}

// Headings count 4096 to the full circle. From 4000 to 100 the short way is 196 forward through
// zero, not 3900 back. The turn still left is divided by a number that depends on how the unit
// moves, and a divisor of 1 makes the drawing follow at once.
TEST_F(Smoothing, DrawnHeadingTurnsTheShortWayByTheMovementDivisor) {
    struct Case {
        const char* what;
        i32 def;
        // The gap matters to the heading because the size of the position step feeds the divisor.
        // A gap of 59.5 with the rounding half is 60, so the step is 60/6 + 1 = 11; the divisor is
        // then 6.5, and 651 / 6.5 gives 100.
        f32 gap;
        i32 altitude, drawn_altitude, mode_byte;
        i32 heading, drawn_heading, expected;
    };
    const Case cases[] = {
        {"standing on the ground: follows at once", 0, 0.0f, 0, 0, 0, 1000, 0, 1000},
        {"through north of zero, not the long way", 0, 0.0f, 0, 0, 0, 100, 4000, 100},
        {"a wound-up heading is unwound first", 0, 0.0f, 0, 0, 0, 4196, 100, 4196},
        {"moving on the ground: step 11, divisor 6.5", 0, 59.5f, 0, 0, 0, 651, 0, 100},
        {"helicopter aloft: divisor 8", 1, 0.0f, 200, 200, 2, 800, 0, 100},
        {"plane aloft, standing still: divisor 1", 1, 0.0f, 200, 200, 1, 800, 0, 800},
        {"naval on the ground: (0 + 1) x 1.5", 2, 0.0f, 0, 0, 0, 300, 0, 200},
    };
    // The def number in a case is an index into this array and not a definition number: 0 is the
    // tank, 1 the jet and 2 the boat. Index 2 is also what switches the row to move_mode 2 below.
    const i32 defs[] = {tank_def, jet_def, boat_def};
    for (const Case& c : cases) {
        const i32 row = drawn_row(defs[c.def], c.gap, c.altitude, c.drawn_altitude);
        ObjectRecord& o = object_table[row];
        o.mode_byte = static_cast<u8>(c.mode_byte);
        o.move_mode = c.def == 2 ? 2 : 0;
        placement_table[row].heading = static_cast<i16>(c.heading);
        o.drawn_heading = c.drawn_heading;
        ai_smooth_display_position(row);
        EXPECT_EQ(o.drawn_heading, c.expected) << c.what;
        obj_clear_row(row);
    }
}

TEST_F(Smoothing, FreeRowsAreLeftAloneAndEveryUsedRowRemembersItsDrawnAltitude) {
    const i32 a = drawn_row(jet_def, 30.0f, 200, 150);
    const i32 b = drawn_row(tank_def, 30.0f, 0, 0);
    obj_clear_row(b);
    // The row is marked after it has been cleared, so the pass over all rows would have to write
    // to a free row to change these values.
    object_table[b].drawn_x = 5;
    object_table[b].drawn_y = 6;
    ai_smooth_all_display_positions();
    // The remembered altitude is the one from before this pass. The row then eases from 150
    // towards 200 by 50.5 / 5, a step of 10, which gives 160.
    EXPECT_EQ(previous_drawn_altitude[a], 150);
    EXPECT_EQ(object_table[a].drawn_altitude, 160);
    EXPECT_EQ(object_table[b].drawn_x, 5);
    EXPECT_EQ(object_table[b].drawn_y, 6);
}

// The simulation reads the drawn point (wakes, weapons, altitudes) between
// steps; driven with one smoothing per step as the mission loop does, a unit
// sent round a wall is drawn on a smooth trail behind it and ends exactly
// where it stands.
TEST(SmoothingInTheLoop, AUnitOnAPathIsDrawnSmoothlyBetweenSteps) {
    Scenario world(9);
    world.flat_map(2, 2, TERRAIN_SOFT_DIRT);
    // A wall hanging from the top edge: the way round passes below it.
    world.paint_rect(8, 0, 8, 14, TERRAIN_CLIFF);
    // The grid is built from the terrain, so this has to come after the wall is painted; otherwise
    // the route would be planned straight through it.
    path_rebuild_grid();
    // Fast enough that the drawing trails it by more than a few units.
    const i32 jeep = world.add_def(4, "Jeep", DEF_TYPE_LAND, 4.0f, 0, 6.0f);
    // The start and the goal are tile centres in the same row of tiles on opposite sides of the
    // wall. The straight line between them is blocked, so the unit has to turn on its way and the
    // drawing is tested round corners too.
    const i32 row = world.spawn(jeep, 3 * 32 + 16, 6 * 32 + 16);
    ASSERT_GT(row, 0);
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    // The process is set before the move is ordered because halt is what the unit is expected to
    // go back to on arrival, and the loop below waits for exactly that.
    o.process = halt;
    o.counted = 1;
    const i32 gx = 14 * 32 + 16, gy = 6 * 32 + 16;
    o.aim_x = o.dest_x = gx;
    o.aim_y = o.dest_y = gy;
    ASSERT_EQ(path_start_move(row, gx, gy), 1);
    // The spawned row has not been drawn yet, so this first call puts the drawn point on the unit.
    // The gaps measured in the loop then start from nearly nothing.
    ai_smooth_all_display_positions();
    EXPECT_EQ(o.drawn_x, static_cast<i32>(p.x + 0.5f)) << "the first frame shows it where it is";
    f32 widest_gap = 0.0f, fastest = 0.0f;
    i32 steps = 0;
    // The cap of 600 steps keeps a unit that gets stuck from hanging the test; the assertion after
    // the loop turns that case into a failure.
    while (o.process != halt && steps < 600) {
        const f32 px = p.x, py = p.y;
        const i32 bx = o.drawn_x, by = o.drawn_y;
        // The half matches the rounding of the drawn point, so a unit at rest shows a gap below
        // one unit on each axis instead of a bias to one side.
        const f32 before_gap = std::hypot(px + 0.5f - bx, py + 0.5f - by);
        world.run(1);
        ai_smooth_all_display_positions();
        ++steps;
        const f32 travelled = std::hypot(p.x - px, p.y - py);
        fastest = std::max(fastest, travelled);
        const f32 moved = std::hypot(static_cast<f32>(o.drawn_x - bx), static_cast<f32>(o.drawn_y - by));
        const f32 gap = std::hypot(p.x + 0.5f - o.drawn_x, p.y + 0.5f - o.drawn_y);
        widest_gap = std::max(widest_gap, gap);
        // Never a jump: a frame closes at most a sixth of the gap plus one...
        EXPECT_LE(moved, (before_gap + travelled) / 6.0f + 1.5f) << "step " << steps;
        // ...and the drawing settles six steps of travel behind a steady unit.
        EXPECT_LE(gap, 6.0f * fastest + 2.0f) << "step " << steps;
    }
    ASSERT_LT(steps, 600);
    EXPECT_GT(widest_gap, 1.0f) << "the drawn point trailed the moving unit";
    // The unit has stopped, and each further step closes a sixth of the gap plus one, so forty
    // steps are ample for the remaining trail to run out.
    for (i32 i = 0; i < 40; ++i) {
        world.run(1);
        ai_smooth_all_display_positions();
    }
    EXPECT_LE(std::abs(o.drawn_x - static_cast<i32>(p.x + 0.5f)), 1);
    EXPECT_LE(std::abs(o.drawn_y - static_cast<i32>(p.y + 0.5f)), 1);
    // The grid is shared by the whole program and is not part of the scenario, so the test that
    // built it gives it back.
    path_free_grid();
}

// --- Wading ------------------------------------------------------------------

class Wading : public testing::Test {
protected:
    Scenario world{5};
    i32 soldier_def = 0, swimmer_def = 0, climber_def = 0, wake_def = 0;

    void SetUp() override {
        world.flat_map(2, 2, TERRAIN_HARD_DIRT);
        // One row of tiles holds every kind of ground the wading tests need: ocean at 2, river at
        // 3 and cliff at 4. Tile 6 keeps the hard dirt and serves as dry land.
        world.paint(2, 2, TERRAIN_OCEAN);
        world.paint(3, 2, TERRAIN_RIVER);
        world.paint(4, 2, TERRAIN_CLIFF);
        swimmer_def = world.add_def(1, "Swimmer", DEF_TYPE_LAND, 0.5f);
        climber_def = world.add_def(2, "Wader", DEF_TYPE_LAND, 0.5f);
        wake_def = world.add_def(3, "Ripple", DEF_TYPE_GENERIC, 0.0f);
        soldier_def = world.add_def(0, "Rifles", DEF_TYPE_LAND, 0.5f, ARMOR_INFANTRY_WADER);
        resource_def_table[soldier_def].swimmer_def = swimmer_def;
        resource_def_table[soldier_def].climber_def = climber_def;
        // The wake is stored as the definition number plus one, unlike the swimmer and climber
        // numbers above it, which are stored as they are. Leaving out the one would name a
        // different definition.
        resource_def_table[soldier_def].wake_trail = wake_def + 1;
    }

    i32 soldier_at_tile(i32 tx, i32 side = SIDE_OWN) {
        const i32 row = world.spawn(soldier_def, tx * 32 + 16, 2 * 32 + 16, 0, side);
        EXPECT_GT(row, 0);
        // The drawn point is set along with the placement, so the soldier stands on the same tile
        // whichever of the two is read. Tile 2 has its centre at 2 x 32 + 16 = 80.
        object_table[row].drawn_x = tx * 32 + 16;
        object_table[row].drawn_y = 2 * 32 + 16;
        return row;
    }

    // Wakes are recognised by their process alone. That is enough here because nothing else in
    // these small worlds starts an effect with it.
    static i32 wakes() {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].process == fx_state_wreck_anim) ++n;
        return n;
    }
};

TEST_F(Wading, WaterGivesTheWadingSequenceAndItsFrames) {
    for (i32 tx : {2, 3}) {
        const i32 row = soldier_at_tile(tx);
        ObjectRecord& o = object_table[row];
        // A frame and a zoom that differ from the expected results are put in first, so the checks
        // show that the change of sequence really reset them.
        o.frame = 9;
        o.zoom = 0.5f;
        ai_update_wading_state(row);
        EXPECT_EQ(o.seq_state[SEQ_PLAYING], 6) << tx;
        EXPECT_EQ(o.seq_def, climber_def) << tx;
        EXPECT_EQ(o.frame, 0) << "a new sequence starts at its first frame";
        EXPECT_EQ(o.zoom, 1.0f);
        EXPECT_EQ(o.move_count, 1);
        // The second call finds the soldier already in sequence 6. Restarting the frames on every
        // step would freeze the animation on its first picture.
        o.frame = 4;
        ai_update_wading_state(row);
        EXPECT_EQ(o.frame, 4) << "staying in the sequence keeps the frame";
        obj_clear_row(row);
    }
}

// These four sequences are not replaced by the wading one. The soldier also collects no wading
// steps meanwhile, so move_count stays at 0 and no wake falls due.
TEST_F(Wading, SwimmingAndClimbingSequencesHoldInWater) {
    for (i32 seq : {4, 5, 10, 11}) {
        const i32 row = soldier_at_tile(2);
        ObjectRecord& o = object_table[row];
        o.seq_state[SEQ_PLAYING] = seq;
        // A leftover number stands in the frame source so that its return to 0 can be seen;
        // otherwise old frames would stay in use after the sequence that needed them.
        o.seq_def = 123;
        ai_update_wading_state(row);
        EXPECT_EQ(o.seq_state[SEQ_PLAYING], seq);
        EXPECT_EQ(o.seq_def, 0) << "the frame source is reset every step";
        EXPECT_EQ(o.move_count, 0);
        obj_clear_row(row);
    }
}

TEST_F(Wading, CliffTakesTheSwimmerFramesAndOnlyTheMovingStepSwitches) {
    const i32 row = soldier_at_tile(4);
    ObjectRecord& o = object_table[row];
    // The slow form has to be tried first: it takes the swimmer frames but leaves sequence 0
    // alone, while the moving form goes on to sequence 5 and would hide that difference.
    ai_update_wading_state_slow(row);
    EXPECT_EQ(o.seq_def, swimmer_def);
    EXPECT_EQ(o.seq_state[SEQ_PLAYING], 0);
    ai_update_wading_state(row);
    EXPECT_EQ(o.seq_def, swimmer_def);
    EXPECT_EQ(o.seq_state[SEQ_PLAYING], 5);
}

TEST_F(Wading, LeavingTheWaterClimbsOutThenStands) {
    struct Case {
        i32 seq, after;
    };
    // The test definitions have no ACTION rows: every played-out sequence ends at once.
    const Case cases[] = {{6, 9}, {9, 0}, {10, 0}, {11, 0}, {3, 0}};
    for (const Case& c : cases) {
        const i32 row = soldier_at_tile(6);
        ObjectRecord& o = object_table[row];
        o.seq_state[SEQ_PLAYING] = c.seq;
        o.frame = 5;
        ai_update_wading_state(row);
        EXPECT_EQ(o.seq_state[SEQ_PLAYING], c.after) << c.seq;
        EXPECT_EQ(o.frame, 0) << c.seq;
        obj_clear_row(row);
    }
    const i32 row = soldier_at_tile(6);
    object_table[row].frame = 5;
    ai_update_wading_state(row);
    EXPECT_EQ(object_table[row].frame, 5) << "standing on land is no change of sequence";
}

// The interval is counted in wading calls: 16 moving steps give 16 / 8 = 2 wakes and 7 give none,
// while standing needs 64 / 32 = 2 and 31 are one short.
TEST_F(Wading, WakesEveryEighthStepOrEveryThirtySecondStandingAndOnlyForSideOne) {
    struct Case {
        bool slow;
        i32 side;
        i32 steps, expected;
    };
    const Case cases[] = {{false, SIDE_OWN, 16, 2}, {false, SIDE_OWN, 7, 0}, {true, SIDE_OWN, 31, 0},
                          {true, SIDE_OWN, 64, 2},  {false, SIDE_OTHER, 16, 0}};
    for (const Case& c : cases) {
        const i32 row = soldier_at_tile(2, c.side);
        // The count is taken after the soldier is placed, so only wakes left by the calls below
        // are compared. The world itself is not stepped in between.
        const i32 before = wakes();
        for (i32 i = 0; i < c.steps; ++i) {
            if (c.slow) {
                ai_update_wading_state_slow(row);
            } else {
                ai_update_wading_state(row);
            }
        }
        EXPECT_EQ(wakes() - before, c.expected) << c.slow << " side " << c.side << " steps " << c.steps;
        // Every wake is checked and then cleared, which gives the next case an empty world again.
        // The altitude of -1 puts it just under the surface level, and side neutral means it
        // belongs to no player.
        for (i32 r = 0; r < object_count; ++r) {
            if (obj_row_is_free(r) || object_table[r].process != fx_state_wreck_anim) continue;
            EXPECT_EQ(placement_table[r].kind, PLACE_KIND_SMOKE);
            EXPECT_EQ(placement_table[r].side, SIDE_NEUTRAL);
            EXPECT_EQ(placement_table[r].altitude, -1);
            EXPECT_EQ(object_table[r].move_mode, 2);
            EXPECT_FLOAT_EQ(object_table[r].zoom, 0.1f);
            EXPECT_EQ(object_table[r].vel_x, 0.0f);
            obj_clear_row(r);
        }
        obj_clear_row(row);
    }
}

// A WAKETRAIL line naming a definition that is not there stores "none" as the
// reader does (the lookup's 0, plus one): the soldier wades without wakes,
// as the movement code's trails treat the same word.
TEST_F(Wading, AWakeNamingNoDefinitionLeavesNothingBehind) {
    resource_def_table[soldier_def].wake_trail = def_find_by_name("NoSuchRipple") + 1;
    const i32 row = soldier_at_tile(2);
    // All used rows are counted here and not just wakes, so an object made from a wrong definition
    // would be noticed whatever process it ran.
    auto used = [] {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r) n += obj_row_is_free(r) ? 0 : 1;
        return n;
    };
    const i32 before = used();
    // Sixteen moving steps would leave two wakes with a valid definition, so an unchanged count
    // does not come from stopping too early.
    for (i32 i = 0; i < 16; ++i) ai_update_wading_state(row);
    EXPECT_EQ(object_table[row].move_count, 16) << "it waded all the while";
    EXPECT_EQ(used(), before);
}

// --- Goal distance, proximity, fly-off -----------------------------------------

TEST_F(Smoothing, GoalDistanceIsKeptForUnitsOnly) {
    struct Case {
        u8 kind;
        ObjectProcess process;
        bool kept;
    };
    const Case cases[] = {{0, halt, true},           {1, halt, false},           {2, halt, false},
                          {10, halt, false},         {11, halt, false},          {12, halt, true},
                          {0, fx_run_script, false}, {0, wpn_state_death, false}, {0, fx_state_smoke_puff, false}};
    for (const Case& c : cases) {
        const i32 row = drawn_row(tank_def, 0.0f, 0, 0);
        placement_table[row].kind = c.kind;
        object_table[row].process = c.process;
        object_table[row].aim_x = 130;
        object_table[row].aim_y = 140;
        // A distance can never be -1, so the value surviving shows that the row was skipped. For a
        // kept row the point (130, 140) lies 30 and 40 away from (100, 100), which makes 50.
        object_table[row].goal_distance = -1.0f;
        ai_update_goal_distance(row);
        EXPECT_FLOAT_EQ(object_table[row].goal_distance, c.kept ? 50.0f : -1.0f) << int(c.kind);
        obj_clear_row(row);
    }
}

// The answer is a row number and 0 means nothing was found, which is why row 0 can never be
// returned.
TEST_F(Smoothing, ObjectNearPointTakesTheFirstUsedRowWithinSixtyFour) {
    EXPECT_EQ(ai_object_near_point(100, 100), 0) << "an empty world";
    // Row 0 is made a used row by hand, right on the point asked about. The 0 that comes back is
    // then the rule for row 0 and not just an empty table.
    object_count = 1;
    placement_table[0].x = placement_table[0].y = 100.0f;
    object_table[0].def = tank_def;
    placement_table[0].graphic = 1;
    EXPECT_EQ(ai_object_near_point(100, 100), 0) << "row 0 is never the answer";
    const i32 far = drawn_row(tank_def, 0.0f, 0, 0);
    placement_table[far].x = 164.6f;
    const i32 near = drawn_row(tank_def, 0.0f, 0, 0);
    placement_table[near].x = 164.4f;
    EXPECT_EQ(ai_object_near_point(100, 100), near) << "64.4 rounds to 64, 64.6 to 65";
    // Now both rows are in range. The one found is the first in row order, even though neither was
    // compared for being closer.
    placement_table[far].x = 150.0f;
    EXPECT_EQ(ai_object_near_point(100, 100), far) << "the lower row wins";
    obj_clear_row(far);
    // Clearing a row leaves its placement at (0, 0), so a search there would hit every free row if
    // it did not test for them first.
    EXPECT_EQ(ai_object_near_point(0, 0), 0) << "a free row's cleared placement is no object";
    EXPECT_EQ(ai_object_near_point(100, 100), near);
}

TEST_F(Smoothing, BridgeNearIgnoresClass70AndCountsStrictlyBelowSixtyFour) {
    const i32 bridge_def = world.add_def(5, "Bridge", DEF_TYPE_BRIDGE, 0.0f);
    const i32 ramp_def = world.add_def(6, "Ramp", DEF_TYPE_BRIDGE, 0.0f, ARMOR_INERT);
    struct Case {
        // The answer is 1 or 0 and not a row number, unlike the search above. The limit differs as
        // well: exactly 64 is already too far here.
        i32 def;
        f32 dx;
        i32 found;
    };
    const Case cases[] = {{bridge_def, 63.0f, 1}, {bridge_def, 64.0f, 0}, {ramp_def, 10.0f, 0}, {tank_def, 10.0f, 0}};
    for (const Case& c : cases) {
        const i32 row = drawn_row(c.def, c.dx, 0, 0);
        EXPECT_EQ(ai_kind8_object_near(100, 100), c.found) << c.def << " at " << c.dx;
        obj_clear_row(row);
    }
}

TEST_F(Smoothing, FlyOffHeadsForTheAimPointAndEndsThere) {
    const i32 row = drawn_row(jet_def, 0.0f, 200, 200);
    ObjectRecord& o = object_table[row];
    o.aim_x = 100;
    o.aim_y = 1100;
    o.speed = 6.0f;
    // Two flags are set so the test can tell clearing 0x4 alone from wiping the whole word; 0x100
    // has to survive.
    o.state_flags = 0x4 | 0x100;
    EXPECT_EQ(ai_always_false(row), 0);
    EXPECT_EQ(ai_state_fly_off(row), 1);
    EXPECT_EQ(o.state_counter, 1);
    EXPECT_EQ(o.state_flags, 0x100u) << "the descend flag is cleared";
    // The aim point is 1000 units further along y with the same x. Three quarters of the 4096
    // circle is 3072, so that heading points to larger y, which is down the map.
    EXPECT_EQ(obj_normalise_angle(placement_table[row].target_heading), 3072) << "straight down the map";
    const f32 v = std::hypot(o.vel_x, o.vel_y);
    EXPECT_NEAR(v, 6.0f, 1e-3);
    // Turning on the ground: a third of the speed.
    placement_table[row].altitude = 0;
    placement_table[row].heading = 0;
    o.mode_byte = 1;
    ai_state_fly_off(row);
    // One call may be enough to finish the turn, and then the reduced speed no longer applies.
    // While it is still turning, a speed of 6 drops to 6 / 3 = 2.
    if (placement_table[row].heading != placement_table[row].target_heading) {
        EXPECT_NEAR(std::hypot(o.vel_x, o.vel_y), 2.0f, 1e-3);
    }
    placement_table[row].x = 100.0f;
    // The aim point is at y 1100, so 1068 leaves exactly 32: the limit itself counts as arrived.
    placement_table[row].y = 1068.0f;
    ai_state_fly_off(row);
    EXPECT_EQ(placement_table[row].side, SIDE_NEUTRAL) << "within 32 of the aim point it is gone";
}

// --- Drawers ---------------------------------------------------------------------

// A frame of our own as the draw target, let go at the end.
struct Frame : TestFrame {
    using TestFrame::TestFrame;
    // The draw target is a global that refers to this frame's pixels, so it must be emptied before
    // they are gone.
    ~Frame() { draw_target = {}; }
};

// The inner box grows by 4 each phase up to 32 and shrinks again. Sixteen phases of two calls make
// 32 calls, so the 34 calls here run through a whole cycle and the first phase of the next.
TEST(Drawers, PulsingBoxGrowsAndShrinksOnSixteenPhasesOfTwoCalls) {
    // The phase is kept between calls, so it has to start from zero for the table to line up with
    // the call number.
    ai_reset_display_state();
    const u16 grey = img_pixel(16, 16, 16);
    // The inner box's half width by call, w = h = 64: phase = calls / 2.
    std::vector<i32> inner;
    for (i32 call = 0; call < 34; ++call) {
        // A new frame for every call keeps the tints from adding up on the same pixels. The box is
        // 64 wide round 50, so it starts at 18 and 17 is just outside.
        Frame f(100, 100, grey);
        EXPECT_EQ(ai_draw_pulsing_box(50, 50, 64, 64, 2), 1);
        EXPECT_EQ(f.at(17, 50), grey) << "outside the box";
        i32 half = 0;
        while (half < 32 && f.at(50 + half, 50) == img_pixel(8, 12, 8)) ++half;
        inner.push_back(half);
        // At a half width of 32 the inner box covers the outer one completely, and the corner then
        // has the inner colour instead of the outer one.
        if (half < 32) {
            EXPECT_EQ(f.at(18, 18), img_pixel(12, 14, 12)) << "outer box, green tint";
        }
    }
    const std::vector<i32> expected = {0,  0,  4,  4,  8,  8,  12, 12, 16, 16, 20, 20, 24, 24, 28, 28, 32,
                                       32, 28, 28, 24, 24, 20, 20, 16, 16, 12, 12, 8,  8,  4,  4,  0,  0};
    EXPECT_EQ(inner, expected);
    Frame f(100, 100, grey);
    ai_draw_pulsing_box(50, 50, 64, 64, 1);
    EXPECT_EQ(f.at(18, 18), img_pixel(19, 10, 10)) << "any other mode tints red";
    ai_reset_display_state();
}

TEST(Drawers, PatrolRouteIsADottedClosedLineInsideTheView) {
    // The marker count is shared with the mission view, so it is put back at the end of the test.
    const i32 saved_count = patrol_marker_count;
    patrol_marker_count = 3;
    const i32 points[3][2] = {{1010, 2050}, {1210, 2050}, {1110, 2150}};
    for (i32 i = 0; i < 3; ++i) {
        hud_patrol_marker_list[i][0] = points[i][0];
        hud_patrol_marker_list[i][1] = points[i][1];
    }
    Frame f(200, 100, 0);
    // Scale 0.5 from camera (1000, 2000): the points fall at (15, 25), (115, 25)
    // and (65, 75); the view runs from x 10 to 100.
    ai_draw_patrol_route(10, 0, 90, 100, 1000, 2000, 0.5f);
    const u16 route = img_pixel(31, 31, 0);
    // The line is five steps off and five on. Checking starts at 20 because the frame round the
    // first point reaches 15 pixels to its right, and it ends before the edge of the view at 100.
    for (i32 j = 20; j < 80; ++j) {
        const bool dot = j % 10 > 4;
        EXPECT_EQ(f.at(15 + j, 25) == route, dot) << "step " << j;
    }
    for (i32 x = 100; x < 200; ++x) EXPECT_NE(f.at(x, 25), route) << "outside the view at " << x;
    EXPECT_EQ(f.at(15 + 16 - 1, 20), route) << "a marker frames the first point";
    // This pixel is halfway between the first point (15, 25) and the third (65, 75), so it is only
    // coloured if the route is closed.
    EXPECT_EQ(f.at(40, 50), route) << "the closing line runs back from the third point";
    patrol_marker_count = 0;
    Frame g(200, 100, 0);
    ai_draw_patrol_route(10, 0, 90, 100, 1000, 2000, 0.5f);
    EXPECT_EQ(std::count(g.pixels.begin(), g.pixels.end(), route), 0) << "no route, nothing drawn";
    patrol_marker_count = saved_count;
}

TEST(Drawers, FlashCountsDownSlowlyAboveSixteenHundredThenFast) {
    const i32 saved = screen_flash;
    Frame f(8, 8, 0);
    struct Case {
        i32 before, after;
    };
    // The slow part ends at 1598: 1599 still loses one, while 1598 already loses forty. At the
    // bottom 30 stops at 0 and does not go negative.
    const Case cases[] = {{1700, 1699}, {1600, 1599}, {1599, 1598}, {1598, 1558}, {30, 0}, {0, 0}};
    for (const Case& c : cases) {
        screen_flash = c.before;
        ai_fade_screen_overlay();
        EXPECT_EQ(screen_flash, c.after) << c.before;
    }
    screen_flash = 1700;
    i32 frames = 0;
    // The loop is capped at 200 frames so that a flash that stopped counting fails the check below
    // instead of running forever.
    while (screen_flash > 1598 && frames < 200) {
        ai_fade_screen_overlay();
        ++frames;
    }
    EXPECT_EQ(frames, 102) << "one a frame from 1700 down to 1598";
    ai_fade_screen_overlay();
    EXPECT_EQ(screen_flash, 1558) << "then forty a frame";
    screen_flash = saved;
}

TEST(Drawers, FlashBrightensTheWholeScreenThroughTheLightFilter) {
    const i32 saved = screen_flash;
    const Image saved_filter = hud_light_filter_day;
    std::vector<u16> white(16 * 16, img_pixel(31, 31, 31));
    white[0] = 0;  // the key: the filter's first pixel
    // The image only points at the pixels in the vector, so the saved filter has to be put back
    // before the vector goes out of scope.
    hud_light_filter_day = Image{white.data(), 16, 16, 0, 0, 0, 0};
    const i32 saved_3d = hardware_3d_on;
    // With the 3D hardware off the flash is drawn into the frame's own pixels, where the checks
    // can read it.
    hardware_3d_on = 0;
    Frame f(64, 48, 0);
    // The clip is narrowed on purpose. The pixel at (1, 1) lies left of it and can only turn white
    // if the flash resets the clip first.
    draw_target.clip_left = 10;  // the flash takes the whole screen back
    screen_flash = 1600;
    ai_fade_screen_overlay();
    EXPECT_EQ(f.at(32, 24), img_pixel(31, 31, 31)) << "a fresh flash is white";
    EXPECT_EQ(f.at(1, 1), img_pixel(31, 31, 31));
    EXPECT_EQ(draw_target.clip_left, 0);
    screen_flash = 0;
    Frame g(64, 48, 0);
    ai_fade_screen_overlay();
    EXPECT_EQ(g.at(32, 24), 0) << "no flash, nothing drawn";
    hud_light_filter_day = saved_filter;
    hardware_3d_on = saved_3d;
    screen_flash = saved;
}

}  // namespace

}  // namespace display_smoothing_test_cpp
