// Particle scripts at work: instructions, waits, motion, trails, water and
// the spawning family, over simulation steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "map/res_reader.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "support/scenario.h"
#include "ui/selection.h"

namespace particles_test_cpp {

namespace {

// Runs small particle scripts on real objects and checks the state they leave in the object tables
// and script registers. A test passes script text to the reader, spawns an object bound to one
// script by name, then steps it, either through the whole simulation or by calling fx_run_script
// directly so that nothing else moves. Scripts, effect switches, zoom and selection are globals
// shared between tests, so the fixture or the test itself has to put them back. Scripts mostly
// finish on a long WAIT, which keeps the object alive for the checks.
class Scripts : public testing::Test {
protected:
    Scenario world{7};
    // Definition numbers handed back by add_def. They serve both to look up spawned rows and as
    // text inside a script, as with the shell number after ORDSPAWN.
    i32 debris = 0, splash = 0, puff = 0, shell = 0, tank = 0, water = 0;

    void SetUp() override {
        world.flat_map(6, 6, TERRAIN_HARD_DIRT);
        debris = world.add_def(0, "Debris", DEF_TYPE_GENERIC, 0.0f);
        splash = world.add_def(1, "Splash", DEF_TYPE_GENERIC, 0.0f);
        puff = world.add_def(2, "SmokePuf", DEF_TYPE_GENERIC, 0.0f);
        shell = world.add_def(3, "Shell", DEF_TYPE_PROJECTILE, 10.0f);
        tank = world.add_def(4, "Tank", DEF_TYPE_LAND, 2.0f);
        water = world.add_def(5, "BigSplash", DEF_TYPE_GENERIC, 0.0f);
        // Smoke trails are laid only while this switch is on, so the trail tests depend on it
        // being set here.
        trail_effects_on = 1;
        effects_skip_frames = 0;
        fx_clear_scripts();
    }
    // These globals outlive the fixture, so whatever a test leaves in them would carry into the
    // next one.
    void TearDown() override {
        fx_clear_scripts();
        trail_effects_on = 0;
        net_state = NET_STATE_OFF;
    }
    // Puts a None script ahead of the caller's text. It takes index 0, so the first script a test
    // writes has index 1, and the register test counts on that.
    static void scripts(const std::string& text) {
        const std::string all = "PARTICLESTART None\nPARTICLE_END 0\n" + text;
        fx_read_scripts(all.data(), static_cast<u32>(all.size()));
    }
    // A script object running `name` at (x, y, altitude).
    i32 particle(const char* name, f32 x, f32 y, i32 altitude, i32 heading = 0) {
        // Set before obj_spawn, because the spawn context is read from a global and not passed as
        // an argument.
        spawn_context.effect_flag = SPAWN_PARTICLE_OBJECT;
        const i32 r = obj_spawn(debris, static_cast<i32>(x), static_cast<i32>(y), static_cast<i16>(heading),
                                fx_run_script, static_cast<i16>(altitude), SIDE_NEUTRAL);
        EXPECT_GT(r, 0);
        // The spawn call takes whole coordinates. Writing the floats again afterwards keeps any
        // fraction the caller asked for.
        placement_table[r].x = x;
        placement_table[r].y = y;
        placement_table[r].kind = PLACE_KIND_SMOKE;
        // The script is attached last, once position and kind are final. No instruction runs here;
        // the first one waits for the next call of fx_run_script or the next simulation step.
        fx_start_script(r, fx_find_script(name));
        return r;
    }
    // An ended object can still hold its row, with obj_state_end as its process, so a free row and
    // an ended one both count as dead.
    static bool dead(i32 row) { return obj_row_is_free(row) || object_table[row].process == obj_state_end; }
    // Returns live rows of one definition in ascending order, leaving out ended objects just as
    // dead() does. The result is a copy, so a caller may kill the rows while walking through it.
    static std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def && object_table[r].process != obj_state_end)
                rows.push_back(r);
        return rows;
    }
};

// With heading 0 the object moves along x by its speed: 400 becomes 402, 404, 406. The fourth step
// reaches PARTICLE_END and records no position, so the loop bound of 4 is three moves plus the
// death.
TEST_F(Scripts, WaitThreeThenEndMovesThreeStepsAndDies) {
    scripts("PARTICLESTART Fly\nSPEED 2\nWAIT 3\nPARTICLE_END 0\n");
    const i32 r = particle("Fly", 400.0f, 400.0f, 100);
    std::vector<f32> xs;
    for (i32 k = 0; k < 4 && !dead(r); ++k) {
        world.run(1);
        if (!dead(r)) xs.push_back(placement_table[r].x);
    }
    EXPECT_TRUE(dead(r));
    EXPECT_EQ(xs, (std::vector<f32>{402.0f, 404.0f, 406.0f}));
}

TEST_F(Scripts, KeepingEndStopsTheObjectUntilItLeavesTheScreen) {
    // PITCH 300 first makes target_roll non-zero, so the zero checked below can only come from the
    // keeping end clearing it.
    scripts("PARTICLESTART Stay\nPITCH 300\nPARTICLE_END 1\n");
    const i32 r = particle("Stay", 400.0f, 400.0f, 0);
    object_table[r].screen_x = object_table[r].screen_y = 0;
    EXPECT_EQ(fx_run_script(r), 1);
    EXPECT_EQ(object_table[r].process, obj_state_stop_or_kill_off_screen);
    EXPECT_EQ(object_table[r].target_roll, 0);
}

TEST_F(Scripts, EachInstructionDoesItsWork) {
    // A zoom other than 1 shows which instructions scale by it: ZOOM 1.5 gives 3.0, and ZOOM_RATE
    // 0.25 stores a delta of 0.5.
    mission_zoom = 2.0f;
    struct Case {
        const char* line;
        // Gets the row after one run of the script. The lambdas that compare with a definition
        // number capture the fixture; the others need only the global tables.
        std::function<void(i32)> check;
    };
    // Expected values include the motion of the first step, so a delta has already been applied
    // once: altitude 500 with ALTITUDE_DELTA 5 reads 505. Headings wrap at 4096, so 5000 becomes
    // 904 and -100 becomes 3996. The script's PITCH lands in the roll field and ROLL in the pitch
    // field. Random instructions are given arguments with a known result, or a result that can be
    // listed.
    const Case cases[] = {
        {"SPEED 3", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].base_speed, 3.0f); }},
        {"SPEED_DELTA 1.5", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].speed, 1.5f); }},
        {"SPEED_RATE 0.5", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_SPEED_RATE), 0.0f); }},
        {"ZOOM 1.5", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].zoom, 3.0f); }},
        {"ZOOM_DELTA 0.25", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].zoom, 1.5f); }},
        {"ZOOM_RATE 0.25", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_ZOOM_DELTA), 0.5f); }},
        {"YAW 5000", [](i32 r) { EXPECT_EQ(placement_table[r].heading, 5000 - 4096); }},
        {"YAWOFFSET -100", [](i32 r) { EXPECT_EQ(placement_table[r].heading, 4096 - 100); }},
        {"YAW_DELTA 10", [](i32 r) { EXPECT_EQ(placement_table[r].heading, 10); }},
        {"YAW_RATE 3", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_YAW_DELTA), 3.0f); }},
        {"PITCH 200", [](i32 r) { EXPECT_EQ(placement_table[r].roll, 200); EXPECT_EQ(object_table[r].target_roll, 200); }},
        {"PITCHOFFSET 20", [](i32 r) { EXPECT_EQ(placement_table[r].roll, 20); }},
        {"PITCH_DELTA 7", [](i32 r) { EXPECT_EQ(placement_table[r].roll, 7); }},
        {"PITCH_RATE 2", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_PITCH_DELTA), 2.0f); }},
        {"ROLL 300", [](i32 r) { EXPECT_EQ(placement_table[r].pitch, 300); }},
        {"ROLLOFFSET 30", [](i32 r) { EXPECT_EQ(placement_table[r].pitch, 30); }},
        {"ROLL_DELTA 9", [](i32 r) { EXPECT_EQ(placement_table[r].pitch, 9); }},
        {"ROLL_RATE 4", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_ROLL_DELTA), 4.0f); }},
        {"ALTITUDE 250", [](i32 r) { EXPECT_EQ(placement_table[r].altitude, 250); }},
        {"ALTITUDE_DELTA 5", [](i32 r) { EXPECT_EQ(placement_table[r].altitude, 505); }},
        {"ALTITUDE_RATE -2", [](i32 r) { EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_ALT_DELTA), -2.0f); }},
        {"ANIMATE 4", [](i32 r) { EXPECT_EQ(object_table[r].frame, 4); }},
        {"ANIMATE_RATE 6", [](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_ANIM_INTERVAL), 6); }},
        {"ANIMATE_DELTA 2", [](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_ANIM_FRAMES), 2); }},
        {"RANDOM_SPEED 0", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].speed, 0.0f); }},
        {"RANDOM_SPEED 1", [](i32 r) { EXPECT_FLOAT_EQ(object_table[r].speed, 0.0f); }},
        {"RANDOM_ALTITUDE 1", [](i32 r) { EXPECT_EQ(placement_table[r].altitude, 500); }},
        {"RANDOM_ALTITUDE", [](i32 r) { EXPECT_EQ(placement_table[r].altitude, 500); }},
        {"RANDOM_YAW 0", [](i32 r) { EXPECT_EQ(placement_table[r].heading, 0); }},
        {"RANDOM_OFFSETS 0", [](i32 r) { EXPECT_FLOAT_EQ(placement_table[r].x, 400.0f); }},
        {"RANDOM_OFFSETS 1", [](i32 r) {
             const f32 dx = placement_table[r].x - 400.0f;
             // An argument of 1 allows an offset of 0 or 1, so both are accepted and the actual
             // value is printed on failure.
             EXPECT_TRUE(dx == 0.0f || dx == 1.0f) << dx;
         }},
        {"WATER_EFFECT BigSplash", [this](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_WATER_EFFECT), water); }},
        {"YAWMOVEONLY 1", [](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_MOVE_MODE), 1); }},
        {"MOVEBACKWARDS", [](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_MOVE_MODE), -1); }},
        {"GROUNDOBJECT", [](i32 r) { EXPECT_EQ(placement_table[r].kind, PLACE_KIND_GROUND); }},
        {"SMOKEEFFECT SmokePuf 0.5 9", [this](i32 r) {
             EXPECT_EQ(fx_register_i(r, FX_REG_SMOKE_DEF), puff);
             EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_SMOKE_SPACING), 9.0f);
             // The trail starts from the object's own position, so the first puff is measured from
             // 400 and not from the map origin.
             EXPECT_EQ(fx_register_i(r, FX_REG_SMOKE_X), 400);
         }},
        {"Nothing", [](i32 r) { EXPECT_EQ(fx_register_i(r, FX_REG_PC), 1); }},
    };
    for (const Case& c : cases) {
        // The instruction under test is followed by a wait, so a single run executes it and then
        // stops with the object still alive.
        scripts(std::string("PARTICLESTART Op\n") + c.line + "\nWAIT 50\n");
        const i32 r = particle("Op", 400.0f, 400.0f, 500);
        // A fixed starting zoom makes the delta case exact: 1 + 0.25 * 2 = 1.5.
        object_table[r].zoom = 1.0f;
        fx_run_script(r);
        SCOPED_TRACE(c.line);
        c.check(r);
        EXPECT_FALSE(dead(r));
        obj_kill(r);
    }
    // TearDown does not restore the zoom, so this line has to be reached; an early return above it
    // would leave 2.0 for later tests.
    mission_zoom = 1.0f;
}

TEST_F(Scripts, WaitsEndOnTheirCondition) {
    struct Case {
        const char* line;
        i32 altitude_delta;
        // Counts the runs spent waiting, without the later run in which the marker instruction
        // executes.
        i32 steps;  // until the next instruction runs
    };
    const Case cases[] = {
        {"WAITFORGROUND", -30, 4},          // 100 -> 70 -> 40 -> 10 -> -20: ground
        {"WAITFORALTITUDELESS 50", -30, 2},  // 40 is at most 50
        {"WAITFORALTITUDEMORE 150", 30, 2},  // 160 is at least 150
        {"TESTFORGROUND", -60, 2},
        {"WAIT 0", 0, 1},
    };
    for (const Case& c : cases) {
        // ANIMATE 77 is the marker: frame 77 appears only once the wait before it has let the
        // script go on.
        scripts("PARTICLESTART W\nALTITUDE_DELTA " + std::to_string(c.altitude_delta) + "\n" + c.line +
                "\nANIMATE 77\nWAIT 100\n");
        const i32 r = particle("W", 400.0f, 400.0f, 100);
        i32 steps = 0;
        // The cap of 20 ends the loop if a wait never finishes, and the step count below then
        // fails with the name of the instruction.
        while (object_table[r].frame != 77 && steps < 20) {
            fx_run_script(r);
            ++steps;
        }
        // One run is taken off for the marker itself. From 100 at -30 a run, the ground wait ends
        // after run 4 at -20, and run 5 sets the frame, so 5 - 1 = 4. WAIT 0 still gives up the
        // rest of its run, which makes 2 - 1 = 1.
        EXPECT_EQ(steps - 1, c.steps) << c.line;
        obj_kill(r);
    }
}

TEST_F(Scripts, AnimateToLastWaitsForTheAnimationToEnd) {
    scripts("PARTICLESTART A\nANIMATE_DELTA 20\nANIMATETOLAST\nANIMATE 77\nWAIT 100\n");
    // The first 32-bit word of the image data is its frame count, so this stand-alone buffer
    // describes five frames, 0 to 4, without loading a real animation.
    u32 sprite[1] = {5};
    Image anim{};
    anim.pixels = reinterpret_cast<u16*>(sprite);
    const i32 r = particle("A", 400.0f, 400.0f, 100);
    object_table[r].link = &anim;
    placement_table[r].graphic = GFX_ANIM;
    // Raised by hand because the script is run directly here and not through the simulation step.
    // It is lowered again at the end, as TearDown does not touch it.
    anim_step_flag = 1;
    fx_run_script(r);
    // At most 8 frames a step: the wrap comes in the first step.
    EXPECT_EQ(object_table[r].frame, 4);
    // The wait is already cleared in the run that reached the last frame, yet the instruction
    // after it executes only in the next run.
    EXPECT_EQ(fx_register_i(r, FX_REG_WAIT), 0);
    fx_run_script(r);
    EXPECT_EQ(object_table[r].frame, 77);
    anim_step_flag = 0;
}

TEST_F(Scripts, WaterLandingSinksSlowObjectsAndSkipsFastOnes) {
    // Both landing spots at (100, 100) lie inside this patch of ocean; elsewhere the map is dirt.
    world.paint_rect(0, 0, 15, 15, TERRAIN_OCEAN);
    scripts("PARTICLESTART Fall\nALTITUDE_DELTA -15\nWAIT 100\n"
            "PARTICLESTART Own\nWATER_EFFECT BigSplash\nALTITUDE_DELTA -15\nWAIT 100\n");
    struct Case {
        const char* script;
        f32 speed;
        // True when the object bounces off the surface and lives on, false when it sinks and ends.
        bool skips;
        i32 splash_def;
    };
    // Speeds 2.0 and 2.5 sit on either side of the limit between sinking and skipping. The last
    // case names its own water effect, which replaces the default Splash.
    const Case cases[] = {{"Fall", 2.0f, false, splash}, {"Fall", 2.5f, true, splash}, {"Own", 1.0f, false, water}};
    for (const Case& c : cases) {
        // Starting at 10 and falling by 15, the object passes below the surface in its first run.
        const i32 r = particle(c.script, 100.0f, 100.0f, 10);
        object_table[r].speed = c.speed;
        // Splashes from earlier cases are still alive, so the check is on the increase and not on
        // the total.
        const size_t before = rows_of(c.splash_def).size();
        fx_run_script(r);
        EXPECT_EQ(rows_of(c.splash_def).size(), before + 1) << c.speed;
        EXPECT_EQ(dead(r), !c.skips) << c.speed;
        if (c.skips) {
            // A skip throws the object up again: altitude back to 0, a climb of 10, and a rate of
            // -1 that will bring it down later.
            EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_ALT_DELTA), 10.0f);
            EXPECT_FLOAT_EQ(fx_register_f(r, FX_REG_ALT_RATE), -1.0f);
            EXPECT_EQ(placement_table[r].altitude, 0);
            obj_kill(r);
        }
    }
}

TEST_F(Scripts, GroundWaitOverWaterLandsAsAFall) {
    world.paint_rect(0, 0, 15, 15, TERRAIN_OCEAN);
    scripts("PARTICLESTART Drop\nALTITUDE_DELTA -40\nWAITFORGROUND\nANIMATE 77\n");
    // From 30 at -40 the object is at -10 after one run. Over water the fall handling ends it with
    // a splash, so the ground wait never gets to release the marker instruction.
    const i32 r = particle("Drop", 100.0f, 100.0f, 30);
    for (i32 k = 0; k < 3 && !dead(r); ++k) fx_run_script(r);
    EXPECT_TRUE(dead(r));
    EXPECT_EQ(rows_of(splash).size(), 1u);
}

TEST_F(Scripts, SpawnedChildrenTakeWhatTheParentGives) {
    scripts("PARTICLESTART Child\nWAIT 100\n"
            "PARTICLESTART Parent\nSPEED 3\nALTITUDE_DELTA 4\nSPEED_DELTA 0.5\n"
            "SPAWN Splash 1024 10 2 -1 Child 5 20\n"
            "OBJECTSPAWN SmokePuf 0 0 1 7 Child 0 0\n"
            "SELFSPAWN None 0 0 1 1 Child 0 0\n"
            "WAIT 100\n");
    const i32 r = particle("Parent", 400.0f, 400.0f, 100);
    // Only the parent is run. The children have not taken a step of their own, so the values below
    // are exactly what they were given at the spawn.
    fx_run_script(r);
    const auto kids = rows_of(splash);
    // Stops the test here if nothing was spawned, since the next line indexes the list.
    ASSERT_EQ(kids.size(), 1u);
    const i32 k = kids[0];
    EXPECT_EQ(object_table[k].process, fx_run_script);
    EXPECT_EQ(fx_register_i(k, FX_REG_SCRIPT), fx_find_script("Child"));
    EXPECT_FLOAT_EQ(object_table[k].speed, 3.0f);  // -1: the parent's
    EXPECT_FLOAT_EQ(object_table[k].zoom, 2.0f);
    EXPECT_EQ(placement_table[k].heading, 1024);
    EXPECT_EQ(placement_table[k].target_heading, 1024);
    EXPECT_EQ(placement_table[k].kind, PLACE_KIND_SMOKE);
    // The parent stands at (400, 400, 100). The spawn line's 5 adds to x, its 10 takes away from y
    // and its 20 adds to altitude. The parent's own climb of 4 is not in the 120, because spawning
    // comes before the step's motion.
    EXPECT_NEAR(placement_table[k].x, 405.0f, 1.0f);
    EXPECT_NEAR(placement_table[k].y, 390.0f, 1.0f);
    EXPECT_EQ(placement_table[k].altitude, 120);
    EXPECT_FLOAT_EQ(fx_register_f(k, FX_REG_ALT_DELTA), 4.0f);
    EXPECT_FLOAT_EQ(fx_register_f(k, FX_REG_SPEED_DELTA), 0.5f);
    const auto objects = rows_of(puff);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(placement_table[objects[0]].kind, PLACE_KIND_OBJECT);
    EXPECT_FLOAT_EQ(object_table[objects[0]].speed, 7.0f);
    // SELFSPAWN without a PARTICLE companion makes its own definition again.
    EXPECT_EQ(rows_of(debris).size(), 2u);
}

TEST_F(Scripts, RandomChoicesNeverTouchTheSimulationGenerator) {
    // The four choices are identical, so the outcome can be checked whichever one is picked.
    scripts("PARTICLESTART Next\nWAIT 100\n"
            "PARTICLESTART R\nRANDOM_SPEED 5\nRANDOM_ALTITUDE 7\nRANDOM_YAW 9\nRANDOM_OFFSETS 4\n"
            "RANDOMSPAWN Splash Splash Splash Splash 0 0 1 1 Next 0 0\nRANDOMSCRIPT Next Next Next Next\n");
    sim_seed_random(99);
    const i32 expected = sim_random();
    // Seeding again rewinds the simulation generator. If the spawn or the script drew even one
    // number from it, the next draw would no longer equal the first one after the seed. This
    // matters because effects must not alter the simulation's own random sequence.
    sim_seed_random(99);
    const i32 r = particle("R", 400.0f, 400.0f, 100);
    fx_run_script(r);
    EXPECT_EQ(sim_random(), expected);
    EXPECT_EQ(fx_register_i(r, FX_REG_SCRIPT), fx_find_script("Next"));
    EXPECT_EQ(rows_of(splash).size(), 1u);
}

TEST_F(Scripts, BadRegistersStopTheScript) {
    scripts("PARTICLESTART Run\nSPEED 1\n");  // runs off its last slot
    struct Case {
        const char* what;
        i32 script, pc;
    };
    // Script 1 is Run, as None holds index 0. Slot 1495 is still valid and the counter runs off
    // after it, while 1496 is already outside.
    const Case cases[] = {
        {"script past the table", 128, 0}, {"negative script", -1, 0}, {"counter past the slots", 1, 1496},
        {"negative counter", 1, -4},       {"running off the end", 1, 1495},
    };
    for (const Case& c : cases) {
        const i32 r = particle("Run", 400.0f, 400.0f, 100);
        // Written after the script has started, since starting it sets these registers.
        fx_set_register_i(r, FX_REG_SCRIPT, c.script);
        fx_set_register_i(r, FX_REG_PC, c.pc);
        // Two runs are allowed because a bad value may be noticed only on the run after the last
        // valid slot.
        for (i32 k = 0; k < 2 && !dead(r); ++k) fx_run_script(r);
        EXPECT_TRUE(dead(r)) << c.what;
    }
}

TEST_F(Scripts, SavedWaitsAndTrailPointsAtTheirExtremesAreTakenSafely) {
    scripts("PARTICLESTART Hold\nSMOKEEFFECT SmokePuf 0.5 10\nWAIT 100\n");
    const i32 r = particle("Hold", 400.0f, 400.0f, 100);
    fx_run_script(r);
    // A height wait on the lowest condition, whose negation no integer holds:
    // no altitude reaches it, so the object waits on.
    fx_set_register_i(r, FX_REG_WAIT, FX_WAIT_HEIGHT);
    // The register says which kind of wait is on, and state_data_4 holds the altitude it compares
    // with.
    object_table[r].state_data_4 = std::numeric_limits<i32>::min();
    // The last smoke point at the far corner of the number range.
    fx_set_register_i(r, FX_REG_SMOKE_X, std::numeric_limits<i32>::min());
    fx_set_register_i(r, FX_REG_SMOKE_Y, std::numeric_limits<i32>::min());
    fx_run_script(r);
    EXPECT_FALSE(dead(r));
    EXPECT_EQ(fx_register_i(r, FX_REG_WAIT), FX_WAIT_HEIGHT);
    // The distance from such a point does not fit in 32 bits, yet the trail still catches up with
    // the object at 400, and the puffs stay within the limit of 64 for one step.
    EXPECT_EQ(fx_register_i(r, FX_REG_SMOKE_X), 400);
    EXPECT_EQ(fx_register_i(r, FX_REG_SMOKE_Y), 400);
    EXPECT_LE(rows_of(puff).size(), 64u);
}

TEST_F(Scripts, OrdnanceFiresOnlyDefinitionsThatExist) {
    const std::string good = "PARTICLESTART Fire\nORDSPAWN " + std::to_string(shell) + "\nWAIT 100\n";
    scripts(good + "PARTICLESTART Bad\nORDSPAWN 4000\nWAIT 100\nPARTICLESTART Negative\nORDSPAWN -3\nWAIT 100\n");
    // One number lies past the defined ones and one is below zero, so both ends of the range are
    // covered.
    for (const char* name : {"Bad", "Negative"}) {
        const i32 r = particle(name, 400.0f, 400.0f, 100);
        fx_run_script(r);
        EXPECT_TRUE(rows_of(shell).empty()) << name;
    }
    const i32 gun = world.spawn(tank, 300.0f, 300.0f, 0, SIDE_OWN);
    // The shooter faces along x, so the shell should appear at 300 + 20 = 320. The script object
    // itself is at 400, which shows that the shooter's position is the one used.
    object_table[gun].size_3 = 20.0f;
    const i32 r = particle("Fire", 400.0f, 400.0f, 100);
    object_table[r].shooter = gun;
    object_table[r].weapon_shots = 3;
    fx_run_script(r);
    const auto shells = rows_of(shell);
    ASSERT_EQ(shells.size(), 1u);
    EXPECT_EQ(object_table[shells[0]].process, fx_state_projectile);
    EXPECT_NEAR(placement_table[shells[0]].x, 320.0f, 1.0f);  // from the muzzle
    // Firing uses up the stored shot count of 3 in one go, while the list above holds a single
    // shell.
    EXPECT_EQ(object_table[r].weapon_shots, 0);
}

TEST_F(Scripts, ExplodeBlastsWithTheObjectsOwnReachAndEnds) {
    scripts("PARTICLESTART Boom\nEXPLODE\n");
    const i32 victim = world.spawn(tank, 410.0f, 400.0f, 0, SIDE_OTHER);
    // High enough that the victim outlasts the blast and its record can still be read.
    object_table[victim].unit_health = 1000;
    // Rebuilt after the victim is placed, so that the grid contains it when the blast looks for
    // objects near it.
    obj_grid_rebuild();
    const i32 r = particle("Boom", 400.0f, 400.0f, 0);
    object_table[r].weapon_p4 = 50;
    object_table[r].weapon_p2 = 30;
    fx_run_script(r);
    EXPECT_TRUE(dead(r));
    // A hit may be recorded as damage or as units lost, so the sum accepts either.
    EXPECT_GT(object_table[victim].unit_damage + object_table[victim].units_lost, 0);
}

TEST_F(Scripts, TrailLeavesAPuffEverySpacing) {
    scripts("PARTICLESTART Trail\nSMOKEEFFECT SmokePuf 0.5 10\nWAIT 100\n");
    struct Case {
        f32 move;
        i32 puffs;
    };
    // At a spacing of 10, a move of 100 leaves 10 puffs. A move of 5 is shorter than the spacing
    // but still leaves one, and 5000 would need 500 but is held to 64.
    const Case cases[] = {{100.0f, 10}, {0.0f, 0}, {5.0f, 1}, {5000.0f, 64}};
    for (const Case& c : cases) {
        const i32 r = particle("Trail", 400.0f, 400.0f, 100);
        // The first run only sets up the trail at 400. The object is then moved by hand, and the
        // second run fills the gap.
        fx_run_script(r);
        ASSERT_EQ(fx_register_i(r, FX_REG_SMOKE_DEF), puff);
        placement_table[r].x += c.move;
        const auto before = rows_of(puff);
        fx_run_script(r);
        std::vector<i32> frames;
        for (const i32 p : rows_of(puff)) {
            if (std::find(before.begin(), before.end(), p) != before.end()) continue;
            frames.push_back(object_table[p].frame);
            EXPECT_EQ(object_table[p].process, fx_state_anim_once);
            EXPECT_FLOAT_EQ(object_table[p].zoom, 0.5f);
        }
        ASSERT_EQ(static_cast<i32>(frames.size()), c.puffs) << c.move;
        // Puffs start on successive frames, 0, 1, 2 and so on along the trail. Comparing by index
        // relies on rows_of listing them in ascending row order.
        for (i32 i = 0; i < c.puffs; ++i) EXPECT_EQ(frames[i], i) << c.move;
        // The trail point moves the whole distance even when the puffs were cut off at 64, so the
        // rest is not made up in the next step.
        EXPECT_EQ(fx_register_i(r, FX_REG_SMOKE_X), static_cast<i32>(400.0f + c.move));
        obj_kill(r);
        // The check after the loop expects no puffs at all, so the ones from each case have to go.
        for (const i32 p : rows_of(puff)) obj_kill(p);
    }
    // The same move of 100 that gave 10 puffs above must give none once trails are switched off.
    trail_effects_on = 0;
    const i32 r = particle("Trail", 400.0f, 400.0f, 100);
    fx_run_script(r);
    placement_table[r].x += 100.0f;
    fx_run_script(r);
    EXPECT_TRUE(rows_of(puff).empty());
}

TEST_F(Scripts, ASelectedScriptObjectIsDropped) {
    scripts("PARTICLESTART S\nWAIT 100\n");
    const i32 r = particle("S", 400.0f, 400.0f, 100);
    object_table[r].selection = 1;
    // Both the object's own flag and the interface's globals are set, since dropping the selection
    // has to clear the two together.
    hud_selected_unit = r;
    hud_multi_selection_count = 3;
    fx_run_script(r);
    EXPECT_EQ(object_table[r].selection, 0);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_multi_selection_count, 0);
}

// A soldier walking to a transport that dies on the way (its death script
// takes it over) leaves the transport's list of passengers: the transport
// does not go on counting a passenger that never comes.
TEST_F(Scripts, ABoardingObjectLeavesItsCarrier) {
    // The death state looks this script up by name, so it has to exist. WAIT 5 outlasts the two
    // steps below, which keeps the walker in fx_run_script for the checks.
    scripts("PARTICLESTART RunUpHuman\nWAIT 5\nPARTICLE_END 0\n");
    const i32 soldier_def = world.add_def(6, "Soldier", DEF_TYPE_LAND, 1.0f, ARMOR_INFANTRY);
    const i32 carrier = world.spawn(tank, 600.0f, 400.0f, 0, SIDE_OWN);
    const i32 walker = world.spawn(soldier_def, 400.0f, 400.0f, 0, SIDE_OWN);
    const i32 rider = world.spawn(soldier_def, 600.0f, 400.0f, 0, SIDE_OWN);
    ObjectRecord& c = object_table[carrier];
    c.passengers[0] = rider;
    c.passengers[1] = walker;
    c.passenger_count = 2;
    // Carrier links are stored as row + 1, so that 0 can mean no carrier, whereas the passenger
    // list holds plain row numbers.
    object_table[rider].carrier = carrier + 1;
    object_table[walker].boarding_carrier = carrier + 1;

    object_table[walker].impact = 50;  // run over on the way
    object_table[walker].process = wpn_state_death;
    world.run(2);
    // Checked first and fatally: unless the script has taken the walker over, the checks below
    // would say nothing about it.
    ASSERT_EQ(object_table[walker].process, fx_run_script);
    EXPECT_EQ(object_table[walker].boarding_carrier, 0);
    // Only the walker is removed. The rider keeps its place at the front and the freed slot
    // returns to 0.
    EXPECT_EQ(c.passenger_count, 1);
    EXPECT_EQ(c.passengers[0], rider);
    EXPECT_EQ(c.passengers[1], 0);
}

TEST_F(Scripts, MoveModesTurnTheVelocity) {
    struct Case {
        const char* lines;
        f32 vx, vy;
    };
    // At heading 0 the plain velocity is (2, 0). MOVEBACKWARDS reverses it, and a roll delta turns
    // it a quarter to the side given by its sign. YAWMOVEONLY 1 makes motion ignore the roll
    // again, so the last case matches the first.
    const Case cases[] = {
        {"SPEED 2\n", 2.0f, 0.0f},
        {"SPEED 2\nMOVEBACKWARDS\n", -2.0f, 0.0f},
        {"SPEED 2\nROLL_DELTA 1\n", 0.0f, -2.0f},
        {"SPEED 2\nROLL_DELTA -1\n", 0.0f, 2.0f},
        {"SPEED 2\nROLL_DELTA 1\nYAWMOVEONLY 1\n", 2.0f, 0.0f},
    };
    for (const Case& c : cases) {
        scripts(std::string("PARTICLESTART M\n") + c.lines + "WAIT 100\n");
        const i32 r = particle("M", 400.0f, 400.0f, 300);
        fx_run_script(r);
        // A small tolerance, as a quarter turn worked out in floats need not give an exact 0.
        EXPECT_NEAR(object_table[r].vel_x, c.vx, 1e-4f) << c.lines;
        EXPECT_NEAR(object_table[r].vel_y, c.vy, 1e-4f) << c.lines;
        obj_kill(r);
    }
}

}  // namespace

}  // namespace particles_test_cpp
