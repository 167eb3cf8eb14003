// Angles, turning and the movement of one object over the map: terrain
// factors, impassable ground, blocking and the search for a free heading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "ai/behaviour_move.h"
#include "ai/ground_movement.h"
#include "map/path_requests.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "net/net_state.h"
#include "render3d/lights.h"
#include "support/scenario.h"
#include "sim/motion.h"
#include "sim/objects.h"
#include "map/fog.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/random.h"
#include "sim/sequences.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "sim/command_lists.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/formations.h"

namespace motion_test_cpp {

namespace {

TEST(Angles, NormaliseIntoOneTurn) {
    struct Case {
        i32 in, out;
    };
    const Case cases[] = {{0, 0},     {4095, 4095}, {4096, 0},    {5000, 904}, {8192, 0},
                          {-1, 4095}, {-100, 3996}, {-4096, 0},   {-4097, 4095}, {-8192, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(obj_normalise_angle(c.in), c.out) << c.in;
        EXPECT_EQ(angle_word, c.out) << c.in;
        EXPECT_NEAR(angle_radians, c.out * 2.0 * 3.14159265358979 / 4096.0, 1e-9) << c.in;
    }
}

class Turning : public testing::Test {
protected:
    Scenario world;
    i32 tank_def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f);
    i32 foot_def = world.add_def(1, "Rifles", DEF_TYPE_LAND, 0.5f, ARMOR_INFANTRY);
    i32 plane_def = world.add_def(2, "Jet", DEF_TYPE_AIR, 2.0f);
    i32 fixed_def = world.add_def(3, "Mast", DEF_TYPE_BUILDING, 0.0f, ARMOR_NO_TURN);

    i32 place(i32 def, i32 heading, i32 target, i32 altitude = 0, i32 mode = 0) {
        const i32 row = world.spawn(def, 500, 500, heading, SIDE_OWN, altitude);
        EXPECT_GT(row, 0);
        placement_table[row].target_heading = target;
        object_table[row].mode_byte = static_cast<u8>(mode);
        return row;
    }
};

TEST_F(Turning, TheShortWayRoundThroughNorthOfZero) {
    const i32 row = place(tank_def, 4000, 100);
    object_table[row].speed = 2.0f;  // moving: no stationary boost
    EXPECT_EQ(obj_heading_error(row), 196);
    EXPECT_EQ(placement_table[row].target_heading, 4196);
    for (i32 i = 0; i < 20 && placement_table[row].heading != placement_table[row].target_heading; ++i) {
        const i32 before = placement_table[row].heading;
        obj_turn_step(row);
        EXPECT_GT(placement_table[row].heading, before) << "turned the long way";
    }
    EXPECT_EQ(placement_table[row].heading, 4196);
    EXPECT_EQ(obj_heading_error(row), 0);
    EXPECT_EQ(placement_table[row].heading, 100) << "the next look normalises the heading";
    // A new aim along +x from just below a full turn unwraps to 4096.
    placement_table[row].heading = 4000;
    EXPECT_EQ(obj_turn_toward_vector(row, 50.0f, 0.0f), 96);
    EXPECT_EQ(placement_table[row].target_heading, 4096);
    // Straight down the screen is 3072: from 100 the short way runs below zero.
    placement_table[row].heading = 100;
    EXPECT_EQ(obj_turn_toward_vector(row, 0.0f, 50.0f), 1124);
    EXPECT_EQ(placement_table[row].target_heading, -1024);
}

TEST_F(Turning, EdgeCases) {
    struct Case {
        const char* what;
        i32 def, altitude, mode, roll;
        f32 speed;
        i32 expected_step;  // heading change of one step; -1: computed below
    };
    const Case cases[] = {
        {"infantry on the ground turns at once", foot_def, 0, 0, 0, 1.25f, 1500},
        {"an unbanked plane turns one unit", plane_def, 200, 1, 0, 6.0f, 1},
        {"a fully banked plane turns its rate + 1", plane_def, 200, 1, 350, 6.0f, -1},
        {"a stationary tank turns six times its rate", tank_def, 0, 0, 0, 1.0f, -2},
        {"a never-turning mast stays", fixed_def, 0, 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const i32 row = place(c.def, 0, 1500, c.altitude, c.mode);
        object_table[row].speed = c.speed;
        placement_table[row].roll = static_cast<i16>(c.roll);
        i32 expected = c.expected_step;
        if (expected == -1) expected = static_cast<i32>(ai_get_turn_rate(row, nullptr) + 1.0f) + 1;  // boost 1 in the air
        if (expected == -2) {
            const i32 rate = static_cast<i32>(ai_get_turn_rate(row, nullptr) + 2.0f);  // boost 2 on the ground
            expected = (rate > 10 ? rate : 10) * 6;
            EXPECT_GE(expected, 60) << c.what;
        }
        obj_turn_step(row);
        EXPECT_EQ(placement_table[row].heading, expected) << c.what;
        obj_clear_row(row);
    }
}

TEST_F(Turning, PlanesBankIntoTheTurnAndLevelOutAfterIt) {
    const i32 row = place(plane_def, 0, 1000, 200, 1);
    object_table[row].speed = 6.0f;
    i32 bank = 0;
    ai_get_turn_rate(row, &bank);
    ASSERT_GT(bank, 0);
    obj_turn_step(row);
    EXPECT_EQ(placement_table[row].roll, bank);
    placement_table[row].target_heading = placement_table[row].heading - 1000;  // now the other way
    obj_turn_step(row);
    EXPECT_EQ(placement_table[row].roll, 0);
    // Once the heading is reached the wings come level by 20 a step.
    struct Case {
        i32 roll, after;
    };
    const Case cases[] = {{100, 80}, {-100, -80}, {15, 0}, {-15, 0}, {5000, 884}, {-5000, -884}, {3000, -1076}};
    for (const Case& c : cases) {
        placement_table[row].heading = 7;
        placement_table[row].target_heading = 7;
        placement_table[row].roll = static_cast<i16>(c.roll);
        obj_relax_bank(row);
        EXPECT_EQ(placement_table[row].roll, c.after) << c.roll;
    }
    placement_table[row].altitude = 1;  // on the ground nothing levels
    placement_table[row].roll = 100;
    obj_relax_bank(row);
    EXPECT_EQ(placement_table[row].roll, 100);
}

TEST_F(Turning, TurnBoostGrowsOnlyInSinglePlay) {
    const i32 row = place(tank_def, 0, 2000);
    object_table[row].speed = 3.0f;
    obj_turn_step(row);
    obj_turn_step(row);
    EXPECT_FLOAT_EQ(object_table[row].turn_boost, 4.0f);
    net_state = NET_STATE_CLIENT;
    obj_turn_step(row);
    net_state = NET_STATE_OFF;
    EXPECT_FLOAT_EQ(object_table[row].turn_boost, 0.0f);
}

// --- Movement over the map ---------------------------------------------------------------

class Movement : public testing::Test {
protected:
    void SetUp() override {
        world.flat_map(2, 2, TERRAIN_HARD_DIRT);
        tank_def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f, 0, 8.0f);
    }
    // A tank at tile centre (tx, ty) heading east at `speed` per step.
    i32 tank_at(i32 tx, i32 ty, f32 speed, i32 heading = 0) {
        const i32 row = world.spawn(tank_def, tx * 32 + 16, ty * 32 + 16, heading);
        EXPECT_GT(row, 0);
        ObjectRecord& o = object_table[row];
        o.speed = o.max_speed = speed;
        ai_set_velocity_from_heading(row);
        return row;
    }
    Scenario world;
    i32 tank_def = 0;
};

TEST_F(Movement, EachTerrainFactorScalesTheStep) {
    struct Case {
        i32 cls;
        f32 factor;  // the tank's factor on that class
        f32 kept;    // share of the velocity that moves it
    };
    const Case cases[] = {
        {TERRAIN_ROAD, 1.0f, 1.0f},       {TERRAIN_SOFT_DIRT, 0.9f, 0.9f}, {TERRAIN_ICEPACK, 0.5f, 0.5f},
        {TERRAIN_STREAM, 0.16f, 0.16f},   {TERRAIN_HARD_SNOW, 0.15f, 0.15f},      {TERRAIN_SOFT_SNOW, 0.05f, 0.15f},
    };
    for (const Case& c : cases) {
        world.paint_rect(0, 0, 19, 19, c.cls);
        resource_def_table[tank_def].terrain_speed[c.cls] = c.factor;
        const i32 row = tank_at(5, 5, 4.0f);
        const f32 x0 = placement_table[row].x;
        obj_move_step(row);
        EXPECT_NEAR(placement_table[row].x - x0, 4.0f * c.kept, 1e-4f) << c.cls;
        EXPECT_EQ(object_table[row].terrain, c.cls) << c.cls;
        obj_clear_row(row);
    }
}

// Trails are laid only where this machine looks. Laying them must leave the
// simulation's generator alone, or machines looking at different places
// drift apart.
TEST_F(Movement, TrailsOnTheScreenLeaveTheSimulationsGeneratorAlone) {
    const i32 dust = world.add_def(1, "Dust", DEF_TYPE_GENERIC, 0.0f);
    resource_def_table[tank_def].ground_trail = dust + 1;
    def_graphics_table[tank_def].trail_value = 0;  // a trail on every move
    trail_effects_on = 1;
    effects_skip_frames = 0;
    night_mission = 0;
    draw_target.width = 640;
    draw_target.height = 480;
    const i32 row = tank_at(5, 5, 4.0f);
    object_table[row].screen_x = object_table[row].screen_y = 100;
    sim_seed_random(3);
    for (i32 k = 0; k < 40; ++k) obj_move_step(row);
    i32 trails = 0;
    for (i32 r = 0; r < object_count; ++r) trails += !obj_row_is_free(r) && object_table[r].def == dust;
    EXPECT_GT(trails, 0);
    const i32 next = sim_random();
    sim_seed_random(3);
    EXPECT_EQ(next, sim_random());
    draw_target = {};
}

TEST_F(Movement, ImpassableGroundUnderAUnitLetsItLeave) {
    world.paint(5, 5, TERRAIN_NOPASS);
    const i32 row = tank_at(5, 5, 4.0f);
    const f32 x0 = placement_table[row].x;
    obj_move_step(row);
    EXPECT_NEAR(placement_table[row].x - x0, 4.0f * 0.6f, 1e-4f);
    EXPECT_EQ(object_table[row].blocked_steps, 0);
}

TEST_F(Movement, ASelfDestructingVehicleExplodesOnImpassableGround) {
    const i32 mine_def = world.add_def(1, "Crawler", DEF_TYPE_LAND, 1.0f, ARMOR_TORPEDO);
    world.paint(6, 5, TERRAIN_CLIFF);
    const i32 row = world.spawn(mine_def, 5 * 32 + 30, 5 * 32 + 16, 0);
    ASSERT_GT(row, 0);
    object_table[row].speed = object_table[row].max_speed = 4.0f;
    ai_set_velocity_from_heading(row);
    obj_move_step(row);
    EXPECT_TRUE(obj_row_is_free(row) || object_table[row].process == obj_state_end);
}

TEST_F(Movement, AWallAheadStartsAnAvoidanceToTheLeftFirst) {
    // A wall across the way east, open on both sides: the first free heading of
    // the fan on the plus side (counter-clockwise, to the left) wins.
    world.paint_rect(8, 0, 8, 19, TERRAIN_NOPASS);
    world.paint_rect(8, 0, 8, 3, TERRAIN_HARD_DIRT);
    world.paint_rect(8, 16, 8, 19, TERRAIN_HARD_DIRT);
    const i32 row = tank_at(7, 10, 4.0f);
    placement_table[row].x = 7 * 32 + 28;
    obj_move_step(row);
    const ObjectRecord& o = object_table[row];
    EXPECT_EQ(o.blocked_steps, 1);
    EXPECT_EQ(o.avoid_count, 32);
    EXPECT_EQ(o.avoid_side, 1);
    EXPECT_EQ(o.process, path_follow_handler);
    EXPECT_GT(placement_table[row].target_heading, 0);
    EXPECT_LE(placement_table[row].target_heading, 2048);
    EXPECT_EQ(placement_table[row].target_heading % 32, 0);
}

TEST_F(Movement, ABoxedInUnitStaysBlockedAndCountsIt) {
    world.paint_rect(3, 3, 9, 9, TERRAIN_NOPASS);
    world.paint(6, 6, TERRAIN_HARD_DIRT);
    const i32 row = tank_at(6, 6, 4.0f);
    placement_table[row].x = 6 * 32 + 28;
    for (i32 step = 1; step <= 3; ++step) {
        object_table[row].vel_x = 4.0f;
        obj_move_step(row);
        EXPECT_EQ(object_table[row].blocked_steps, step);
        EXPECT_EQ(object_table[row].avoid_count, 0);
    }
    EXPECT_NEAR(placement_table[row].x, 6 * 32 + 28, 1e-4f);
}

// A formation member blocked on the way to its station asks for a path to
// the station, not to its aim point: here the aim point lies back west in the
// open (a straight way, so no path), the station east behind a wall with a
// gap to the south.
TEST_F(Movement, ABlockedFormationMemberFindsAWayToItsStation) {
    // Formations are made of units of a real definition (index above 0).
    tank_def = world.add_def(2, "Tank", DEF_TYPE_LAND, 1.0f, 0, 8.0f);
    const i32 leader = tank_at(11, 4, 4.0f);
    const i32 row = tank_at(7, 4, 4.0f);
    placement_table[row].x = 7 * 32 + 28;
    // The member is on its way somewhere: it joins the group where it is.
    object_table[row].process = ai_state_go_to_location;
    for (i32 r : {leader, row}) object_table[r].selection = 1;
    hud_form_group_from_selection(FORMATION_GROUP);
    // A wall goes up between the member and its station, and the aim point
    // is an old one, west.
    world.paint_rect(8, 0, 8, 15, TERRAIN_NOPASS);
    path_create_grid();
    object_table[row].aim_x = 2 * 32 + 16;
    object_table[row].aim_y = 4 * 32 + 16;
    const ObjectRecord& o = object_table[row];
    ASSERT_EQ(formation_slot(o), 2);
    ASSERT_GT(formation_slot_x(o), 8 * 32 + 32) << "the station lies beyond the wall";
    ASSERT_EQ(hud_is_in_formation(row), 1);
    // Blocked once already, with no avoidance running: this time it plans.
    object_table[row].blocked_steps = 1;
    object_table[row].vel_x = 4.0f;
    obj_move_step(row);
    EXPECT_EQ(o.process, path_follow_handler);
    EXPECT_NE(o.path_id, 0) << "a stored path, not a turn aside";
    EXPECT_EQ(o.avoid_count, 0);
    EXPECT_GT(o.avoid_y, 4 * 32 + 16) << "south, round the wall's end";
    hud_reset_formations();
    path_free_grid();
}

TEST_F(Movement, AnAvoidanceInProgressStopsTheUnitInsteadOfSearchingAgain) {
    world.paint_rect(8, 0, 8, 19, TERRAIN_NOPASS);
    const i32 row = tank_at(7, 10, 4.0f);
    placement_table[row].x = 7 * 32 + 28;
    object_table[row].avoid_count = 5;
    object_table[row].avoid_side = 2;
    obj_move_step(row);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
    EXPECT_EQ(object_table[row].avoid_side, 2);
}

TEST_F(Movement, TurningOnTheSpotDampsTheVelocity) {
    const i32 row = tank_at(5, 5, 4.0f);
    placement_table[row].target_heading = 1000;
    object_table[row].turn_flags = 1;
    const f32 x0 = placement_table[row].x;
    obj_move_step(row);
    EXPECT_NEAR(placement_table[row].x - x0, 4.0f * 0.05f, 1e-4f);
}

TEST_F(Movement, AStopRequestClearsTheVelocity) {
    const i32 row = tank_at(5, 5, 4.0f);
    object_table[row].move_flags = 1;
    object_table[row].vel_z = 1.0f;
    obj_move_step(row);
    EXPECT_EQ(object_table[row].move_flags, 0);
    EXPECT_EQ(object_table[row].vel_x, 0.0f);
    EXPECT_EQ(object_table[row].vel_z, 0.0f);
}

TEST_F(Movement, LastStepsBlockerCarriesOverOnlyWhenItNamesARow) {
    const i32 row = tank_at(5, 5, 0.0f);
    const struct {
        i32 blocker, want;
    } cases[] = {{-5, 5}, {-OBJ_TABLE_ROWS, OBJ_TABLE_ROWS}, {-OBJ_TABLE_ROWS - 1, 0}, {INT32_MIN, 0}, {7, 0}, {0, 0}};
    for (const auto& c : cases) {
        object_table[row].blocker = c.blocker;
        obj_move_step(row);
        EXPECT_EQ(object_table[row].blocker, c.want) << c.blocker;
    }
}

TEST_F(Movement, AUnitFoundInTheWayStaysRecordedForTheNextHandler) {
    // Nose to nose: the standing tank's box meets the front of the moving one.
    const i32 standing = tank_at(6, 5, 0.0f);
    const i32 row = tank_at(5, 5, 4.0f);
    object_table[row].size_2 = 8.0f;
    object_table[standing].size_2 = 8.0f;
    placement_table[standing].x = placement_table[row].x + 20.0f;
    obj_move_step(row);
    EXPECT_EQ(object_table[row].blocker, standing + 1);
    // The next move step forgets it unless it is found again.
    object_table[row].vel_x = object_table[row].vel_y = 0.0f;
    obj_move_step(row);
    EXPECT_EQ(object_table[row].blocker, 0);
}

TEST_F(Movement, ClimbAndListStayInsideTheirWords) {
    // Speeds and vertical speeds from a save or a peer can be anything.
    struct Case {
        const char* name;
        i32 altitude;
        f32 vel_z, speed;
        i32 want_altitude, want_roll;
    } const cases[] = {
        {"an ordinary climb", 10, 2.5f, 3.0f, 12, 30},
        {"an ordinary descent", 10, -2.5f, 0.5f, 7, 5},
        {"past the top", 32000, 1000.0f, 4000.0f, 32767, 32767},
        {"a huge climb", 0, 3.0e38f, 1.0e30f, 32767, 32767},
        {"a huge climb backwards", 0, 3.0e38f, -1.0e30f, 32767, -32768},
        {"a huge fall", 0, -3.0e38f, 0.0f, -32768, 0},
        {"not a number", 25, std::nanf(""), std::nanf(""), 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 row = tank_at(5, 5, 0.0f);
        object_table[row].move_mode = MOVE_MODE_NAVAL;
        placement_table[row].altitude = static_cast<i16>(c.altitude);
        object_table[row].vel_z = c.vel_z;
        object_table[row].speed = c.speed;
        obj_move_step(row);
        EXPECT_EQ(placement_table[row].altitude, c.want_altitude);
        EXPECT_EQ(placement_table[row].roll, c.want_roll);
        obj_clear_row(row);
    }
}

TEST_F(Movement, FadingInReachesFullSizeAndStops) {
    const i32 row = tank_at(5, 5, 0.0f);
    object_table[row].flags |= OBJF_FADING_IN;
    object_table[row].zoom = 0.75f;
    obj_move_step(row);
    EXPECT_NEAR(object_table[row].zoom, 0.85f, 1e-5f);
    obj_move_step(row);
    obj_move_step(row);
    EXPECT_EQ(object_table[row].zoom, 1.0f);
    EXPECT_EQ(object_table[row].flags & OBJF_FADING_IN, 0u);
}

TEST_F(Movement, AircraftFlyOverImpassableGround) {
    world.paint_rect(0, 0, 19, 19, TERRAIN_CLIFF);
    const i32 jet_def = world.add_def(2, "Jet", DEF_TYPE_AIR, 2.0f);
    const i32 row = world.spawn(jet_def, 200, 200, 0, SIDE_OWN, 300);
    object_table[row].speed = object_table[row].max_speed = 6.0f;
    object_table[row].mode_byte = 1;
    ai_set_velocity_from_heading(row);
    obj_move_step(row);
    EXPECT_NEAR(placement_table[row].x, 206.0f, 1e-4f);
    EXPECT_EQ(object_table[row].move_count, 1);
}

// What an object holds a light for (a missile's exhaust, a flare, a burning
// craft) glows where the object is now, not where the light was made.
TEST_F(Movement, AHeldLightGoesWithItsObject) {
    const i32 jet_def = world.add_def(2, "Jet", DEF_TYPE_AIR, 2.0f);
    const i32 lights_were = dynamic_lights_on;
    dynamic_lights_on = 1;
    struct Case {
        const char* what;
        i32 kind, fixed, height, altitude, offset;
        i32 x, y, new_height;
    };
    const Case cases[] = {
        {"a glow of its own stands over the object", LIGHT_STEADY + LIGHT_STANDALONE, 0, 0, 300, 10, 206, 200, 300},
        {"a glow drawn with the object sits at the offset", LIGHT_STEADY, 0, 0, 10, 10, 226, 200, 10},
        {"no offset: on the object", LIGHT_FLICKER, 0, 0, 10, 0, 206, 200, 10},
        {"low down the glow is lifted by 2", LIGHT_STEADY + LIGHT_STANDALONE, 0, 0, 1, 0, 206, 200, 2},
        {"a muzzle flash stays at the muzzle", LIGHT_STEADY, 1, 5, 10, 0, 200, 200, 5},
        {"a glow left on the ground stays", LIGHT_STEADY + LIGHT_STANDALONE, 0, -1, 10, 0, 200, 200, -1},
    };
    for (const Case& c : cases) {
        resource_def_table[jet_def].light[4] = c.offset;
        const i32 row = world.spawn(jet_def, 200, 200, 0, SIDE_OWN, c.altitude);
        ASSERT_GT(row, 0) << c.what;
        object_table[row].speed = object_table[row].max_speed = 6.0f;
        object_table[row].mode_byte = 1;
        ai_set_velocity_from_heading(row);
        const i32 slot = r3d_add_light(200, 200, c.kind, 10, 10, 10, 50, c.height);
        ASSERT_GT(slot, 0) << c.what;
        light_table[slot][LIGHT_WORD_FIXED] = c.fixed;
        object_table[row].light_slot = slot;
        obj_move_step(row);
        EXPECT_EQ(light_table[slot][LIGHT_WORD_X], c.x) << c.what;
        EXPECT_EQ(light_table[slot][LIGHT_WORD_Y], c.y) << c.what;
        EXPECT_EQ(light_table[slot][LIGHT_WORD_HEIGHT], c.new_height) << c.what;
        light_table[slot][LIGHT_WORD_KIND] = 0;
        obj_clear_row(row);
    }
    dynamic_lights_on = lights_were;
}


// --- Action sequences while moving and standing ---------------------------------------

// Sequences 0 (resting) and 2 starting at the given frames, and 3 at frame
// 20: ten frames each, two steps a frame.
void give_sequences(i32 def, i32 rest_start, i32 two_start) {
    DefGraphics& g = def_graphics_table[def];
    g.frame_count = 40;
    g.actions[0] = {rest_start, rest_start, rest_start + 9, 10, 1, 0};
    g.actions[2] = {two_start, two_start, two_start + 9, 10, 1, 0};
    g.actions[3] = {20, 20, 29, 10, 1, 0};
}

// The movement step changes sequences without a blend: the drawing is told
// the sequence it shows is the one playing. A live ship between half and
// full speed plays sequence 2, and one turning on the spot starts it; one
// standing with its heading set goes back to rest as any other object does,
// and a dead one that still drifts steps its resting sequence.
TEST_F(Movement, AShipsSequencesAreShownWithoutABlend) {
    const i32 ship_def = world.add_def(3, "Gunboat", DEF_TYPE_SEA, 1.0f);
    give_sequences(ship_def, 0, 10);
    struct Case {
        const char* what;
        u8 side;
        f32 speed;  // of a top speed of 4
        i32 target_heading, playing, counter, after;
    };
    const Case cases[] = {
        {"cruising on sequence 2", SIDE_OWN, 3.0f, 0, 2, 22, 2},
        {"turning on the spot starts sequence 2", SIDE_OWN, 0.0f, 1000, 0, 4, 2},
        {"a live ship standing after a shot", SIDE_OWN, 0.0f, 0, 3, 50, 0},
        {"a dead ship drifting", SIDE_NEUTRAL, 3.0f, 0, 2, 50, 0},
    };
    for (const Case& c : cases) {
        const i32 row = world.spawn(ship_def, 200, 200);
        ASSERT_GT(row, 0) << c.what;
        ObjectRecord& o = object_table[row];
        placement_table[row].side = c.side;
        o.max_speed = 4.0f;
        o.speed = c.speed;
        o.speed_step = 2.0f;  // cruising: the step keeps its speed ...
        o.id = 0;             // ... which one with an id on the ground would not
        ai_set_velocity_from_heading(row);
        placement_table[row].target_heading = c.target_heading;
        o.seq_state[SEQ_PLAYING] = c.playing;
        o.seq_frame_2 = c.counter;
        o.seq_state[SEQ_BLEND_LAST] = -1;
        o.seq_state[SEQ_BLEND_COUNT] = 3;
        obj_move_step(row);
        EXPECT_EQ(o.seq_state[SEQ_PLAYING], c.after) << c.what;
        EXPECT_EQ(o.seq_state[SEQ_BLEND_LAST], c.after) << c.what;
        EXPECT_EQ(o.seq_state[SEQ_BLEND_COUNT], 0) << c.what;
        obj_clear_row(row);
    }
    def_graphics_clear(ship_def);
}

// A standing unit goes back to its resting sequence once its count has come
// as far as where that sequence starts (frame 10, two steps a frame: a
// counter of 18), not before; a dropping unit that shows sequence 2 past
// that start is set back to rest, one still before it is left alone.
TEST_F(Movement, BackToRestOnceTheCountPassesTheRestingStart) {
    give_sequences(tank_def, 10, 0);
    struct Case {
        const char* what;
        f32 speed;
        i32 dropping, playing, counter, after;
    };
    const Case cases[] = {
        {"standing, early in sequence 3", 0.0f, 0, 3, 17, 3},
        {"standing, sequence 3 has come far enough", 0.0f, 0, 3, 18, 0},
        {"coming down, sequence 2 past the resting start", 2.0f, 1, 2, 22, 0},
        {"coming down, sequence 2 before the resting start", 2.0f, 1, 2, 18, 2},
    };
    for (const Case& c : cases) {
        const i32 row = tank_at(5, 5, c.speed);
        ObjectRecord& o = object_table[row];
        o.dropping = c.dropping;
        o.seq_state[SEQ_PLAYING] = c.playing;
        o.seq_frame_2 = c.counter;
        obj_move_step(row);
        EXPECT_EQ(o.seq_state[SEQ_PLAYING], c.after) << c.what;
        obj_clear_row(row);
    }
    def_graphics_clear(tank_def);
}

}  // namespace

}  // namespace motion_test_cpp
