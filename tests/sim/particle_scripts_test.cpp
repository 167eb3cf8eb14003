// The particle script reader: what it keeps of a file, what it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace particle_scripts_test_cpp {

namespace {

// Feeds script text straight to the reader and looks at the global script table. The table and the
// path outlive a test, so both SetUp and TearDown clear the scripts and TearDown also puts the
// path back.
class ScriptReader : public testing::Test {
protected:
    Scenario world{1};
    i32 splash = 0, puff = 0;
    void SetUp() override {
        splash = world.add_def(0, "Splash", DEF_TYPE_GENERIC, 0.0f);
        puff = world.add_def(1, "SmokePuf", DEF_TYPE_GENERIC, 0.0f);
        fx_clear_scripts();
    }
    void TearDown() override {
        fx_clear_scripts();
        fx_set_script_path("data\\maps\\particle.sct");
    }
    static void read(const std::string& text) { fx_read_scripts(text.data(), static_cast<u32>(text.size())); }
    // An unknown name gives index 0, so a misspelt one returns the first script instead of
    // failing.
    static const ParticleScript& script(const char* name) { return particle_script_table[fx_find_script(name)]; }
};

// An instruction takes one slot for each operand. Its opcode and first operand share the first
// slot, and the slots of the other operands carry FX_OP_NOTHING as their opcode. SPAWN at slot 1
// has 8 operands, so SMOKEEFFECT starts at 9.
TEST_F(ScriptReader, KeepsInstructionsWithTheirOperandsInSlotOrder) {
    read("; a comment\n/ another\n\tindented lines are skipped too\n"
         "STRAY 1\nWAIT 5\n"  // before any script: ignored
         "PARTICLESTART None\nPARTICLE_END 0\n"
         "PARTICLESTART Debris\n"
         "SPEED 2.5\nNOTAKEYWORD 3\nspeed 9\n"
         "SPAWN Splash 10 20 1.5 -1 Debris 3 4\n"
         "SMOKEEFFECT SmokePuf 0.5 12\n"
         "WATER_EFFECT Splash\n"
         "RANDOMSCRIPT Debris Nowhere None Debris\n"
         "RANDOMSPAWN Splash SmokePuf Nothing Splash 1 2 3 4 Debris 5 6\n"
         "WAIT\n"
         "PARTICLE_END 1\n");
    // None takes index 0, which is also the answer for an unknown name, so Debris gets 1.
    EXPECT_EQ(particle_script_count, 2);
    EXPECT_EQ(fx_find_script("Debris"), 1);
    EXPECT_STREQ(fx_script_name(1), "Debris");
    const ParticleScript& s = particle_script_table[1];
    struct Slot {
        i32 at, code;
        f32 operands[11];
        i32 n;
    };
    // The unknown keyword and the lower-case "speed 9" take no slot, so SPAWN follows SPEED
    // directly. Debris finds itself as 1 because its name is entered before its lines are read.
    // Nowhere and Nothing become 0, and so does the operand that WAIT lacks.
    const Slot slots[] = {
        {0, FX_OP_SPEED, {2.5f}, 1},
        {1, FX_OP_SPAWN, {static_cast<f32>(splash), 10, 20, 1.5f, -1, 1, 3, 4}, 8},
        {9, FX_OP_SMOKEEFFECT, {static_cast<f32>(puff), 0.5f, 12}, 3},
        {12, FX_OP_WATER_EFFECT, {static_cast<f32>(splash)}, 1},
        {13, FX_OP_RANDOMSCRIPT, {1, 0, 0, 1}, 4},
        {17, FX_OP_RANDOMSPAWN, {static_cast<f32>(splash), static_cast<f32>(puff), 0, static_cast<f32>(splash), 1, 2, 3, 4, 1, 5, 6}, 11},
        {28, FX_OP_WAIT, {0}, 1},
        {29, FX_OP_PARTICLE_END, {1}, 1},
    };
    for (const Slot& e : slots) {
        EXPECT_EQ(s.opcode[e.at], e.code) << e.at;
        for (i32 i = 0; i < e.n; ++i) EXPECT_FLOAT_EQ(s.operand[e.at + i], e.operands[i]) << e.at << "+" << i;
        for (i32 i = 1; i < e.n; ++i) EXPECT_EQ(s.opcode[e.at + i], FX_OP_NOTHING) << e.at << "+" << i;
    }
    EXPECT_EQ(s.opcode[30], FX_OP_NOTHING);
}

// The keywords are written without operands, yet each still takes its full number of slots.
// Stepping by fx_opcode_operands therefore checks the counts too: a wrong one would make the next
// opcode turn up in the wrong slot.
TEST_F(ScriptReader, EveryKeywordIsKnownWithItsOperandCount) {
    std::string text = "PARTICLESTART None\n";
    i32 slot = 0;
    for (i32 c = 0; c < FX_OP_COUNT; ++c) {
        ASSERT_NE(fx_opcode_keyword(c), nullptr) << c;
        text += std::string(fx_opcode_keyword(c)) + "\n";
    }
    read(text);
    for (i32 c = 0; c < FX_OP_COUNT; ++c) {
        EXPECT_EQ(particle_script_table[0].opcode[slot], c) << fx_opcode_keyword(c);
        slot += fx_opcode_operands(c);
    }
    EXPECT_EQ(fx_opcode_keyword(FX_OP_COUNT), nullptr);
    EXPECT_EQ(fx_opcode_operands(FX_OP_RANDOMSPAWN), 11);
    EXPECT_EQ(fx_opcode_operands(FX_OP_SPAWN), 8);
}

TEST_F(ScriptReader, NamesResolveOnlyWhenTheirScriptCameFirst) {
    read("PARTICLESTART None\nPARTICLE_END 0\n"
         "PARTICLESTART First\nSPAWN Splash 0 0 1 1 Later 0 0\nSPAWN Splash 0 0 1 1 First 0 0\n"
         "PARTICLESTART Later\nSPAWN NoSuchDef 0 0 1 1 First 0 0\n");
    // The script name is operand 5 of SPAWN. The first SPAWN fills slots 0 to 7 and the second
    // starts at 8, so its script name is at 8 + 5 = 13.
    const ParticleScript& first = script("First");
    EXPECT_FLOAT_EQ(first.operand[5], 0.0f);  // forward: none
    EXPECT_FLOAT_EQ(first.operand[13], 1.0f);
    EXPECT_FLOAT_EQ(script("Later").operand[0], 0.0f);
    EXPECT_EQ(fx_find_script("first"), 0);  // case counts
    EXPECT_EQ(fx_find_script(""), 0);
    EXPECT_EQ(fx_find_script(nullptr), 0);
    EXPECT_STREQ(fx_script_name(-1), "");
    EXPECT_STREQ(fx_script_name(FX_SCRIPT_MAX), "");
}

TEST_F(ScriptReader, MalformedLinesAreDropped) {
    const std::string long_name(64, 'n');
    struct Case {
        const char* what;
        std::string line;
        i32 code;  // at slot 0 of script "T"
        f32 operand;
    };
    // A WAIT is clamped to 0..8191 and kept. For the other keywords here, a number beyond 2^24 in
    // size, one that is not finite or a name of 64 characters drops the line, while a word in
    // place of a number reads as 0 and the instruction stays.
    const Case cases[] = {
        {"a wait too long", "WAIT 9000", FX_OP_WAIT, 8191.0f},
        {"a negative wait", "WAIT -5", FX_OP_WAIT, 0.0f},
        {"a wait for the animation", "WAIT 16384", FX_OP_WAIT, 8191.0f},
        {"a number past 2^24", "SPEED 16777217", FX_OP_NOTHING, 0.0f},
        {"infinity", "SPEED inf", FX_OP_NOTHING, 0.0f},
        {"not a number", "ALTITUDE nan", FX_OP_NOTHING, 0.0f},
        {"a huge number", "ORDSPAWN 1e30", FX_OP_NOTHING, 0.0f},
        {"a long name operand", "WATER_EFFECT " + long_name, FX_OP_NOTHING, 0.0f},
        {"a long script operand", "RANDOMSCRIPT a b c " + long_name, FX_OP_NOTHING, 0.0f},
        {"words for a number", "SPEED fast", FX_OP_SPEED, 0.0f},
        {"2^24 itself", "SPEED -16777216", FX_OP_SPEED, -16777216.0f},
    };
    for (const Case& c : cases) {
        // A read starts again at script 0 with clean slots, so an instruction kept from one case
        // cannot pass for the result of the next.
        read("PARTICLESTART T\n" + c.line + "\n");
        EXPECT_EQ(particle_script_table[0].opcode[0], c.code) << c.what;
        EXPECT_FLOAT_EQ(particle_script_table[0].operand[0], c.operand) << c.what;
    }
    // A start line with too long a name opens no script, so the WAIT after it belongs to none and
    // is ignored.
    read("PARTICLESTART " + long_name + "\nWAIT 3\n");
    EXPECT_EQ(particle_script_count, 0);
    EXPECT_EQ(particle_script_table[0].opcode[0], FX_OP_NOTHING);
}

TEST_F(ScriptReader, InstructionsStopAtTheEndOfTheSlots) {
    std::string text = "PARTICLESTART Full\n";
    // One operand each, so these fill slots 0 to 1484.
    for (i32 i = 0; i < 1485; ++i) text += "SPEED 1\n";
    text += "SPAWN Splash 0 0 1 1 Full 0 0\n";  // would need slots 1485..1492: fits
    text += "RANDOMSPAWN Splash Splash Splash Splash 0 0 1 1 Full 0 0\n";  // 1493..1503: refused
    text += "WAIT 1\nWAIT 2\nWAIT 3\nWAIT 4\n";  // fill 1493..1495 and one too many
    text += "PARTICLESTART Next\nWAIT 7\n";  // the full script stops the reading
    read(text);
    const ParticleScript& s = particle_script_table[0];
    EXPECT_EQ(s.opcode[1485], FX_OP_SPAWN);
    // The refused RANDOMSPAWN used no slots and did not stop the reading, so the first WAIT lands
    // where it would have begun. The third WAIT takes slot 1495, the last one.
    EXPECT_EQ(s.opcode[1493], FX_OP_WAIT);
    EXPECT_FLOAT_EQ(s.operand[1495], 3.0f);
    EXPECT_EQ(particle_script_count, 1);
    EXPECT_EQ(fx_find_script("Next"), 0);
}

// S127, S128 and S129 all land in slot 127, each replacing the one before, and the count stays at
// 127. The WAIT 4 of S128 must be gone, so slot 127 holds just the WAIT 5 of S129.
TEST_F(ScriptReader, ScriptsPastTheTableShareTheLastSlotEachFromClean) {
    std::string text;
    for (i32 i = 0; i < 129; ++i) text += "PARTICLESTART S" + std::to_string(i) + "\n";
    text += "WAIT 4\n";
    text += "PARTICLESTART S129\nWAIT 5\n";
    read(text);
    EXPECT_EQ(particle_script_count, 127);
    EXPECT_STREQ(fx_script_name(126), "S126");
    EXPECT_STREQ(fx_script_name(127), "S129");
    EXPECT_EQ(fx_find_script("S128"), 0);
    EXPECT_EQ(particle_script_table[127].opcode[0], FX_OP_WAIT);
    EXPECT_FLOAT_EQ(particle_script_table[127].operand[0], 5.0f);
    EXPECT_EQ(particle_script_table[127].opcode[1], FX_OP_NOTHING);
}

TEST_F(ScriptReader, LongLinesAreReadInPieces) {
    // The rest of an overlong line reads as a line of its own.
    std::string line = "PARTICLESTART Piece\n" + std::string(255, 'x') + "WAIT 6\n";
    read(line);
    EXPECT_EQ(particle_script_table[0].opcode[0], FX_OP_WAIT);
    EXPECT_FLOAT_EQ(particle_script_table[0].operand[0], 6.0f);
}

TEST_F(ScriptReader, TheLoaderReadsTheStoredFileOrNothing) {
    TempFolder folder;
    folder.write("data/maps/lowpart.sct", "PARTICLESTART None\nPARTICLESTART Low\nWAIT 1\n");
    // The stored name has a capital P and forward slashes, while the path asked for below is in
    // lower case with backslashes. The loader has to find it all the same.
    folder.write("data/maps/Particle.sct", "PARTICLESTART None\nPARTICLESTART High\nWAIT 1\n");
    fx_set_script_path("data\\maps\\lowpart.sct");
    fx_load_scripts();
    EXPECT_EQ(fx_find_script("Low"), 1);
    fx_set_script_path("data\\maps\\particle.sct");
    fx_load_scripts();
    EXPECT_EQ(fx_find_script("High"), 1);
    EXPECT_EQ(fx_find_script("Low"), 0);
    // A missing file still empties the table, so the scripts of the previous load do not stay in
    // use.
    fx_set_script_path("data\\maps\\missing.sct");
    fx_load_scripts();
    EXPECT_EQ(particle_script_count, 0);
    for (const char* name : {"High", "None", "Low"}) EXPECT_EQ(fx_find_script(name), 0) << name;
}

}  // namespace

}  // namespace particle_scripts_test_cpp
