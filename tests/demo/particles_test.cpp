// The demo's particle scripts: both files read without a message, the full
// one uses the whole language, the names the game and the resources ask for
// are there; and what the scripts draw never changes the battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace particles_test_cpp {

namespace {

// Checks particle scripts through the global tables the loaders fill. The fixture tests start from
// a copy of the demo data with definitions and graphics unloaded, load a script file, and then
// look up scripts and definitions by name in those tables. The battle test stands outside the
// fixture: it plays one mission under four effect settings and compares a digest of the armies
// after each run.
class DemoParticles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_demo_data(folder.root()));
        net_state = NET_STATE_OFF;
        def_unload_all();
        def_graphics_release_all();
    }
    void TearDown() override {
        def_graphics_release_all();
        def_unload_all();
        fx_clear_scripts();
        // The script path outlives a test, so the default is put back for whatever runs next.
        fx_set_script_path("data\\maps\\particle.sct");
    }
    static std::string load_scripts(const char* path) {
        fx_set_script_path(path);
        ::testing::internal::CaptureStderr();
        fx_load_scripts();
        return ::testing::internal::GetCapturedStderr();
    }
    TempFolder folder;
};

TEST_F(DemoParticles, BothFilesReadWithoutAMessageAndKeepTheNamedScripts) {
    for (const char* path : {"data\\maps\\particle.sct", "data\\maps\\lowpart.sct"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(load_scripts(path), "");
        // Row 0 is the placeholder, so a named script must be found above 0.
        EXPECT_STREQ(fx_script_name(0), "None");
        for (const char* name : {"FlipLeft", "FlipRight", "BlowOut", "NukeExplosion", "RunUpHuman", "BlowUpHuman",
                                 "ThrowUpHuman", "ShootUpHuman", "TankDeath", "SmokeStack", "Chunk"})
            EXPECT_GT(fx_find_script(name), 0) << name;
    }
}

TEST_F(DemoParticles, TheFullFileUsesEveryInstruction) {
    load_scripts("data\\maps\\particle.sct");
    std::vector<bool> used(FX_OP_COUNT, false);
    for (i32 s = 0; s <= particle_script_count; ++s) {
        const ParticleScript& p = particle_script_table[s];
        // Operands share the slots with opcodes, so the walk jumps by the count for each code: a
        // count of 3 at slot 4 leads to slot 7. A count of 0 would never end the loop.
        for (i32 at = 0; at < FX_SCRIPT_SLOTS;) {
            const i32 code = p.opcode[at];
            used[code] = true;
            at += fx_opcode_operands(code);
        }
    }
    for (i32 c = 0; c < FX_OP_COUNT; ++c) EXPECT_TRUE(used[c]) << fx_opcode_keyword(c);
}

TEST_F(DemoParticles, ResourcesFindTheirScriptsAndScriptsTheirDefinitions) {
    // Scripts and definitions name each other, so the scripts go in first for the resources to
    // find, and are read again below once the definitions exist.
    load_scripts("data\\maps\\particle.sct");
    ::testing::internal::CaptureStderr();
    def_parse_file("data\\maps\\global.res", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    const i32 chunk = def_find_by_name("Chunk");
    ASSERT_GT(chunk, 0);
    EXPECT_EQ(resource_def_table[chunk].armor_class, ARMOR_PARTICLE);
    EXPECT_EQ(resource_def_table[chunk].particle_script, fx_find_script("Chunk"));
    EXPECT_EQ(resource_def_table[chunk].particle_def, def_find_by_name("SmokePuf"));
    EXPECT_EQ(resource_def_table[def_find_by_name("BigBlast")].anim_spawn, def_find_by_name("Crater"));
    for (const char* name : {"ParticleCloud", "NukeParticle", "SmokeStack"}) EXPECT_GT(def_find_by_name(name), 0) << name;
    // The link holds the script's index with a flag bit set beside it.
    const u32 link = def_graphics_table[def_find_by_name("Tank")].damage_link;
    EXPECT_EQ(link, static_cast<u32>(fx_find_script("TankDeath")) | DEF_DAMAGE_LINK_SCRIPT);
    // Read again with the definitions there, the spawns name them.
    load_scripts("data\\maps\\particle.sct");
    const ParticleScript& death = particle_script_table[fx_find_script("TankDeath")];
    EXPECT_EQ(death.opcode[0], FX_OP_SPAWN);
    EXPECT_EQ(static_cast<i32>(death.operand[0]), def_find_by_name("GrndBomb"));
}

// Positions, headings and health of both armies, by object id.
u64 armies_digest() {
    std::vector<std::vector<i64>> rows;
    for (i32 r = 0; r < obj_used_rows(); ++r) {
        const PlacementRecord& p = placement_table[r];
        const ObjectRecord& o = object_table[r];
        // Objects belonging to neither army are left out, so effects may differ between runs
        // without touching the digest.
        if (obj_row_is_free(r) || (p.side != SIDE_OWN && p.side != SIDE_OTHER) || o.id == 0) continue;
        // Positions are cut to sixteenths: 100.03 becomes 1600, so a smaller drift can go unseen.
        rows.push_back({o.id, static_cast<i64>(p.x * 16.0f), static_cast<i64>(p.y * 16.0f), p.heading, p.altitude,
                        o.unit_health, o.units_lost, o.unit_damage});
    }
    // Sorting by id, the first value of each row, makes the digest independent of which table rows
    // the objects took.
    std::sort(rows.begin(), rows.end());
    u64 h = 1469598103934665603ull;
    for (const auto& row : rows)
        for (const i64 v : row) h = (h ^ static_cast<u64>(v)) * 1099511628211ull;
    return h;
}

TEST(DemoBattle, TrailsAndTheScriptFileNeverChangeTheArmies) {
    struct Run {
        const char* file;
        i32 trails;
    };
    const Run runs[] = {{"data\\maps\\particle.sct", 1}, {"data\\maps\\particle.sct", 0},
                        {"data\\maps\\lowpart.sct", 1}, {"data\\maps\\lowpart.sct", 0}};
    std::vector<u64> digests;
    for (const Run& r : runs) {
        Scenario world{11};
        // Set before the mission loads, since this test never calls fx_load_scripts itself.
        fx_set_script_path(r.file);
        ASSERT_TRUE(world.load_demo_mission());
        trail_effects_on = r.trails;
        anim_step_flag = 1;
        i32 scripted = 0;  // script objects over the steps: the effects did run
        for (i32 step = 0; step < 200; ++step) {
            world.run(1);
            // Counts once per step, so an object alive for ten steps adds ten.
            for (i32 row = 0; row < obj_used_rows(); ++row)
                if (!obj_row_is_free(row) && object_table[row].process == fx_run_script) ++scripted;
        }
        // Without this, equal digests could just mean that no effect ever ran.
        EXPECT_GT(scripted, 0) << r.file;
        digests.push_back(armies_digest());
    }
    fx_set_script_path("data\\maps\\particle.sct");
    trail_effects_on = 1;
    anim_step_flag = 0;
    // Each run added one digest, so the index also names the run that differs from the first.
    for (size_t i = 1; i < digests.size(); ++i) EXPECT_EQ(digests[i], digests[0]) << runs[i].file << " " << runs[i].trails;
}

}  // namespace

}  // namespace particles_test_cpp
