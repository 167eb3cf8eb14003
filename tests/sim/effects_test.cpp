// Effect processes: one-shot and looping animations, smoke, fire, billows,
// the particle cloud, the nuclear blast and the particle spawner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/construction.h"
#include "ai/damage.h"
#include "map/terrain_classes.h"
#include "media/image.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "support/scenario.h"

namespace effects_test_cpp {

namespace {

// Effects made in one test share a single frame count, because sprite and anim belong to the
// fixture and each animated row links to the same anim. A later call of effect with another
// positive count would change the length of the earlier animations too, so the tests either play
// one effect out before making the next or reuse the same count.
class Effects : public testing::Test {
protected:
    Scenario world{3};
    i32 puff = 0, bomb = 0, dummy = 0, nuke_particle = 0, cloud = 0;
    // A sprite file head: the frame count is all an effect reads of it.
    u32 sprite[2] = {};
    Image anim{};

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        puff = world.add_def(0, "Puff", DEF_TYPE_GENERIC, 0.0f);
        bomb = world.add_def(1, "GrndBomb", DEF_TYPE_GENERIC, 0.0f);
        dummy = world.add_def(2, "Dummy", DEF_TYPE_GENERIC, 0.0f);
        nuke_particle = world.add_def(3, "NukeParticle", DEF_TYPE_GENERIC, 0.0f);
        cloud = world.add_def(4, "ParticleCloud", DEF_TYPE_GENERIC, 0.0f);
        anim_step_flag = 1;
        smoke_effects_on = 1;
        screen_flash = 0;
        // These counts are globals that outlive the fixture, and the nuclear blast test writes to
        // them, so they are cleared both before and after each test.
        for (i32& c : area_weapon_count) c = 0;
        // The script checks below rely on an empty store: the first script read is then number 0
        // and the second number 1.
        fx_clear_scripts();
    }
    void TearDown() override {
        anim_step_flag = 0;
        screen_flash = 0;
        for (i32& c : area_weapon_count) c = 0;
        fx_clear_scripts();
        // One test switches to hosting; without this line the tests after it would run as a host.
        net_state = NET_STATE_OFF;
    }

    // An effect of `frames` frames (0: a still picture) running `process`.
    i32 effect(ObjectProcess process, i32 frames, i32 def = 0) {
        const i32 r = obj_spawn(def ? def : puff, 300, 300, 0, process, 0, SIDE_NEUTRAL);
        EXPECT_GT(r, 0);
        if (frames > 0) {
            sprite[0] = static_cast<u32>(frames);
            // The row reads the sprite head through the pixel pointer, so the two words of sprite
            // stand in for a whole picture file and must live as long as the row is stepped.
            anim.pixels = reinterpret_cast<u16*>(sprite);
            object_table[r].link = &anim;
            placement_table[r].graphic = GFX_ANIM;
        } else {
            placement_table[r].graphic = GFX_IMAGE;
        }
        // The counters start from zero whatever the spawn left in them, since the tests count
        // calls exactly.
        object_table[r].state_counter = 0;
        object_table[r].frame = 0;
        object_table[r].fade = 0.0f;
        return r;
    }
    // An effect ends by handing its row to obj_state_end, and the row stays taken until that
    // process has run. This is why count_rows_of has to skip dead rows as well as free ones.
    static bool dead(i32 row) { return object_table[row].process == obj_state_end; }
    // Calls the row's process until it dies (at most `limit` calls); the calls it lived.
    static i32 life(i32 row, i32 limit) {
        // Counting from 1 includes the call on which the effect dies. The process is fetched from
        // the table again on each pass, so a change of process is followed, and -1 means the
        // effect outlived the limit.
        for (i32 n = 1; n <= limit; ++n) {
            object_table[row].process(row);
            if (dead(row)) return n;
        }
        return -1;
    }
    static i32 count_rows_of(i32 def) {
        i32 n = 0;
        for (i32 r = 0; r < obj_used_rows(); ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def && !dead(r)) ++n;
        return n;
    }
};

TEST_F(Effects, OneShotAnimationsLiveTheirFramesAndEnd) {
    struct Case {
        const char* what;
        ObjectProcess process;
        i32 frames;
        i32 calls;  // the call on which the effect dies
    };
    // The calls follow from frames and pace: 6 frames at a frame every 2nd step take 12 calls, and
    // every 4th step 24. At 4 frames a step, 8 frames are through in 2 calls and 9 need a third. A
    // still picture ends on its first call.
    const Case cases[] = {
        {"still picture, once", fx_state_anim_once, 0, 1},
        {"still picture, successor", fx_state_anim_once_successor, 0, 1},
        {"still picture, smoke puff", fx_state_smoke_puff, 0, 1},
        {"6 frames, once", fx_state_anim_once, 6, 6},
        {"6 frames, successor", fx_state_anim_once_successor, 6, 6},
        {"6 frames, every 2nd step", fx_state_anim_once_half, 6, 12},
        {"6 frames, every 4th step", fx_state_anim_once_quarter, 6, 24},
        {"8 frames, 4 a step", fx_state_anim_fast, 8, 2},
        {"9 frames, 4 a step", fx_state_anim_fast_fade, 9, 3},
        {"5 frames, smoke puff", fx_state_smoke_puff, 5, 5},
        {"5 frames, wake", fx_state_wreck_anim, 5, 5},
        {"4 frames, billow", fx_state_rising_debris, 4, 8},
    };
    for (const Case& c : cases) {
        const i32 r = effect(c.process, c.frames);
        EXPECT_EQ(life(r, 200), c.calls) << c.what;
    }
}

TEST_F(Effects, GatedAnimationsHoldTheirFrameButCountSteps) {
    anim_step_flag = 0;
    const i32 once = effect(fx_state_anim_once, 4);
    const i32 half = effect(fx_state_anim_once_half, 4);
    // A count of 0 leaves sprite untouched, so the two animations above keep their 4 frames.
    const i32 still = effect(fx_state_anim_once, 0);
    for (i32 k = 0; k < 50; ++k) {
        for (const i32 r : {once, half, still}) object_table[r].process(r);
    }
    for (const i32 r : {once, half, still}) {
        EXPECT_FALSE(dead(r)) << r;
        EXPECT_EQ(object_table[r].frame, 0) << r;
    }
    // The half-speed effect counts its calls even while the flag holds its frame, so the 50 calls
    // show here although the frame is still 0.
    EXPECT_EQ(object_table[half].state_counter, 50);
    anim_step_flag = 1;
    EXPECT_EQ(life(still, 5), 1);
    // The held effect lost nothing by waiting: from frame 0 it still needs all 4 calls.
    EXPECT_EQ(life(once, 10), 4);
}

TEST_F(Effects, FrameOutsideTheAnimationCountsAsFinished) {
    const i32 r = effect(fx_state_anim_once, 4);
    // The frames run from 0 to 3, so both 17 and the -3 below are out of range. Either one must
    // end the effect on its next call and not be used to pick a picture.
    object_table[r].frame = 17;
    EXPECT_EQ(life(r, 5), 1);
    const i32 n = effect(fx_state_anim_once, 4);
    object_table[n].frame = -3;
    EXPECT_EQ(life(n, 5), 1);
}

TEST_F(Effects, LoopsWrapAndReportTheCount) {
    const i32 r = effect(fx_advance_frame, 3);
    std::vector<i32> results, frames;
    for (i32 k = 0; k < 6; ++k) {
        // The return value is 0 while the animation runs on and the frame count on the call that
        // wraps to frame 0, which is how a caller learns that a round is complete.
        results.push_back(fx_advance_frame(r));
        frames.push_back(object_table[r].frame);
    }
    EXPECT_EQ(results, (std::vector<i32>{0, 0, 3, 0, 0, 3}));
    EXPECT_EQ(frames, (std::vector<i32>{1, 2, 0, 1, 2, 0}));
    const i32 loop = effect(fx_state_loop_anim, 3);
    for (i32 k = 0; k < 100; ++k) fx_state_loop_anim(loop);
    EXPECT_FALSE(dead(loop));
    // 99 of the 100 calls make 33 full rounds of 3 frames, and the last one moves on to frame 1.
    EXPECT_EQ(object_table[loop].frame, 100 % 3);
}

TEST_F(Effects, AnimateAlwaysStepsOnceEveryIntervalLessSix) {
    const i32 r = effect(fx_state_animate_always, 50);
    object_table[r].script_state[0] = 10;
    for (i32 k = 0; k < 12; ++k) fx_state_animate_always(r);
    // Every 4th call (10 - 6) the frame moves on.
    EXPECT_EQ(object_table[r].frame, 3);
}

TEST_F(Effects, SuccessorHoldKeepsTheLastFrameWithoutASuccessor) {
    const i32 r = effect(fx_state_anim_successor_hold, 3);
    for (i32 k = 0; k < 10; ++k) fx_state_anim_successor_hold(r);
    EXPECT_FALSE(dead(r));
    EXPECT_EQ(object_table[r].frame, 2);
    // The successor belongs to the definition, so it would apply to the first effect too; it is
    // set only after that one has been checked. With a successor the same process ends after its 3
    // frames instead of holding frame 2.
    resource_def_table[puff].anim_spawn = bomb;
    const i32 s = effect(fx_state_anim_successor_hold, 3);
    EXPECT_EQ(life(s, 10), 3);
}

TEST_F(Effects, SmokeColumnLives1025StepsAndThinsFromStep901) {
    const i32 r = effect(fx_state_smoke_column, 4);
    for (i32 k = 0; k < 901; ++k) fx_state_smoke_column(r);
    EXPECT_FLOAT_EQ(object_table[r].zoom, 1.0f);
    fx_state_smoke_column(r);
    // The zoom drops at once from 1 to 124/901 on the 902nd call. The 124 is what is left of the
    // 1025 steps after 901.
    EXPECT_FLOAT_EQ(object_table[r].zoom, 124.0f / 901.0f);
    // The 902 calls already made count as lived, and the loop adds only calls that leave the
    // column alive. A result of 1025 therefore means that the 1026th call ends it.
    i32 lived = 902;
    while (!dead(r) && lived < 2000) {
        fx_state_smoke_column(r);
        if (!dead(r)) ++lived;
    }
    EXPECT_EQ(lived, 1025);
}

TEST_F(Effects, SmokePuffCountsDownStopsLowAndLeavesItsFireEffect) {
    resource_def_table[puff].fire_effect = bomb;
    const i32 r = effect(fx_state_smoke_puff, 3);
    object_table[r].state_counter = 2;
    object_table[r].vel_x = 3.0f;
    fx_state_smoke_puff(r);
    EXPECT_EQ(object_table[r].state_counter, 1);
    EXPECT_EQ(object_table[r].vel_x, 0.0f);
    EXPECT_EQ(count_rows_of(bomb), 0);
    // One of the 3 frames has already been used by the call above, so 2 calls remain, and the fire
    // effect appears only with the last.
    EXPECT_EQ(life(r, 5), 2);
    EXPECT_EQ(count_rows_of(bomb), 1);
}

TEST_F(Effects, BurningFlashesEvery16thStepOnScreenAndDiesAfter79) {
    const i32 r = effect(fx_state_burning, 0);
    object_table[r].drawn_x = 300;
    object_table[r].drawn_y = 300;
    object_table[r].screen_x = object_table[r].screen_y = 0;  // on screen
    EXPECT_EQ(life(r, 200), 80);
    // One flash in 16 steps makes 5 over 80 calls. The flashes themselves are never stepped here,
    // so all of them are still there to be counted.
    EXPECT_EQ(count_rows_of(bomb), 5);
    smoke_effects_on = 0;
    const i32 quiet = effect(fx_state_burning, 0);
    // The 5 flashes of the first fire are still in the table, so the quiet fire is measured
    // against this count and not against zero.
    const i32 before = count_rows_of(bomb);
    EXPECT_EQ(life(quiet, 200), 80);
    EXPECT_EQ(count_rows_of(bomb), before);
}

TEST_F(Effects, LingerHoldsItsLastFrameThenFadesWhenUnseen) {
    const i32 r = effect(fx_state_linger_fade, 3);
    object_table[r].screen_x = -1;  // off screen
    for (i32 k = 0; k < 3; ++k) fx_state_linger_fade(r);
    EXPECT_EQ(object_table[r].state_counter, 0);
    EXPECT_EQ(object_table[r].frame, 2);
    // The 3 calls above only play the animation, with the counter still at 0; the 320 counted here
    // are the hold and the fade that follow.
    EXPECT_EQ(life(r, 1000), 320);
}

TEST_F(Effects, ParticleCloudSpawnsOnceAndEndsWithItsAnimation) {
    const i32 r = effect(fx_state_particle_cloud, 2);
    // 2 frames last 8 calls, which is 4 calls a frame, and the cloud is spawned on just one of
    // them.
    EXPECT_EQ(life(r, 100), 8);
    EXPECT_EQ(count_rows_of(cloud), 1);
    EXPECT_EQ(area_blast_kind, 0);
}

TEST_F(Effects, NuclearBlastGrowsFromItsStrengthToItsLimit) {
    struct Case {
        i32 count;      // area weapons of its army
        i32 radius_0;   // as it begins
        i32 growth;
    };
    const Case cases[] = {{10, 240, 5}, {25, 240, 5}, {3, 72, 3}, {0, 0, 2}};
    for (const Case& c : cases) {
        // The strength is read from the slot one above the army, so army 1 uses slot 2. Each
        // weapon adds 24 to the starting radius up to ten weapons: 3 give 72, while 10 and 25 both
        // give 240.
        area_weapon_count[2] = c.count;
        const i32 r = effect(fx_state_nuclear_explosion, 0);
        object_table[r].army = 1;
        // It grows from the very half-step it begins in.
        fx_state_nuclear_explosion(r);
        EXPECT_EQ(object_table[r].weapon_p4, c.radius_0 + 2 * c.growth) << c.count;
        fx_state_nuclear_explosion(r);
        EXPECT_EQ(object_table[r].weapon_p4, c.radius_0 + 4 * c.growth) << c.count;
        EXPECT_EQ(screen_flash, 1600);
        // Each call grows the radius twice, so even the slowest growth of 2 would take 1598 to
        // 1602, and the result must be cut to 1600. With the three calls made by then, the 73
        // below puts the end on the 76th call.
        object_table[r].weapon_p4 = 1598;
        fx_state_nuclear_explosion(r);
        EXPECT_EQ(object_table[r].weapon_p4, 1600) << c.count;
        // 40 + 2 a call up to 190.
        EXPECT_EQ(life(r, 200), 73) << c.count;
    }
    EXPECT_EQ(area_blast_kind, 0);
}

TEST_F(Effects, NuclearBlastStartsItsParticleScriptAndReadsNoSlotOutsideTheTable) {
    // None takes number 0, so the script under test is number 1. Its long wait keeps it running
    // while the rows are looked at.
    const char text[] = "PARTICLESTART None\nPARTICLE_END 0\nPARTICLESTART NukeExplosion\nWAIT 100\n";
    fx_read_scripts(text, sizeof text - 1);
    const i32 r = effect(fx_state_nuclear_explosion, 0);
    object_table[r].army = 7;  // strength slot 8: outside the table, reads 0
    fx_state_nuclear_explosion(r);
    EXPECT_EQ(object_table[r].weapon_p4, 4);
    // The loop below checks nothing if no particle row exists, so the test has to stop here in
    // that case.
    ASSERT_EQ(count_rows_of(nuke_particle), 1);
    for (i32 n = 0; n < obj_used_rows(); ++n)
        if (object_table[n].def == nuke_particle) {
            EXPECT_EQ(object_table[n].process, fx_run_script);
            EXPECT_EQ(fx_register_i(n, FX_REG_SCRIPT), 1);
        }
    net_state = NET_STATE_HOST;
    // A negative owner is no usable player index. Nothing is checked after the call; it only has
    // to return while hosting.
    object_table[r].owner = -4;
    fx_state_nuclear_explosion(r);
}

TEST_F(Effects, SpawnerStartsItsScriptOnADummyEveryInterval) {
    const char text[] = "PARTICLESTART None\nPARTICLE_END 0\nPARTICLESTART Fountain\nWAIT 100\n";
    fx_read_scripts(text, sizeof text - 1);
    const i32 r = effect(fx_state_spawn_particles, 0);
    object_table[r].script_state[0] = 5;
    // Number 1 is Fountain, the second script read. With an interval of 5, 12 calls start it
    // twice.
    object_table[r].particle_script = 1;
    for (i32 k = 0; k < 12; ++k) fx_state_spawn_particles(r);
    EXPECT_EQ(count_rows_of(dummy), 2);
    for (i32 n = 0; n < obj_used_rows(); ++n)
        if (object_table[n].def == dummy) {
            EXPECT_EQ(object_table[n].process, fx_run_script);
            EXPECT_EQ(fx_register_i(n, FX_REG_SCRIPT), 1);
            // A full circle is 4096, so 1024 is a quarter turn.
            EXPECT_EQ(placement_table[n].heading, 1024);
        }
}

}  // namespace

}  // namespace effects_test_cpp
