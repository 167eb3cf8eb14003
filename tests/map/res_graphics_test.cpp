/*
 * Small resource texts, together with pictures, sprites and models made on the spot, are read
 * through def_parse_file, and the rows they leave in the definition, graphics and model tables are
 * compared with what the text asked for. Those tables are globals, so the fixture empties them
 * before and after each test and checks that the tracked memory returns to where it began.
 * Pictures are recognised by one marked pixel, or by pointer where two definitions share one. A
 * definition and its graphics lie at the same index of their two tables, and index 0 is kept for a
 * placeholder, because a search for an unknown name answers 0.
 */
#include "map/res_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "map/editor_state.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/image.h"
#include "media/sprite.h"
#include "media/sprite_writer.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "render3d/textures.h"
#include "support/bse_bytes.h"
#include "support/harness.h"

namespace res_graphics_test_cpp {

namespace {

// The first pixel of each generated picture and sprite frame, so the mark that tells pictures
// apart has to sit in pixel 1.
constexpr u16 KEY = 0x001F;

// A 16-bit TGA as the game writes them.
std::string tga(i32 w, i32 h, const std::vector<u16>& pixels) {
    u8 header[TGA_HEADER_SIZE];
    img_tga_header(header, w, h);
    std::string f(reinterpret_cast<const char*>(header), TGA_HEADER_SIZE);
    for (u16 p : pixels) {
        // Low byte first, as TGA stores 16-bit pixels: 0x0473 is written as 73 04.
        f += static_cast<char>(p & 0xFF);
        f += static_cast<char>(p >> 8);
    }
    return f;
}

class ResGraphics : public ::testing::Test {
  protected:
    // The release comes before the baseline is taken, so that blocks left by other tests are not
    // counted as this one's. Nothing may be parsed before that point.
    void SetUp() override {
        release();
        local_player_slot = 0;
        mission_editor_active = 0;
        map_editor_active = 0;
        current_cammo_slot = -1;
        baseline = memory_tracked_total;
        // Pictures whose second pixel tells them apart.
        for (const char* name : {"main", "n", "ne", "e", "shadow", "icon", "link"})
            picture(std::string("data\\art\\") + name + ".tga", static_cast<u16>(0x0400 + name[0]));
        // The lines name the models by any extension: the base finds the binary file.
        const std::string model = BseBytes::triangle().bytes();
        file("data\\models\\tank.bse", model);
        file("data\\models\\gun.bse", model);
        // This file really exists, so when TwoModelsGetTheirOwnSettings finds the further detail
        // level unloaded, a missing file is not the cause.
        file("data\\models\\tank1.bse", model);
        sprite("data\\art\\puff.spr");
    }
    // The total can only match once the tables have given their blocks back, so the release must
    // come before the comparison.
    void TearDown() override {
        release();
        EXPECT_EQ(memory_tracked_total, baseline) << "graphics left blocks behind";
    }
    // Besides SetUp and TearDown, BadIndexesAreSkippedWithTheFileAndLine calls this between its
    // cases, since a parse adds to the definitions already there instead of replacing them.
    static void release() {
        def_graphics_release_all();
        def_unload_all();
        mdl_reset_all();
        host_files_forget_listings();
    }
    // Takes the path as a resource line spells it and turns it into the form the folder wants. The
    // host's listings are dropped after each write, so that a listing taken earlier cannot hide
    // the new file.
    void file(std::string rel, const std::string& bytes) {
        for (char& c : rel)
            if (c == '\\') c = '/';
        folder.write(rel, bytes);
        host_files_forget_listings();
    }
    // SetUp passes 0x0400 plus the first letter of the name, so main.tga carries 0x046D. The names
    // n and ne share a letter and therefore a mark, 0x046E.
    void picture(const std::string& rel, u16 second) { file(rel, tga(2, 2, {KEY, second, 0x7FFF, 0x0001})); }
    // Both frames point at the same four pixels. The size is asked for first because the builder
    // writes into a buffer that the caller provides.
    void sprite(const std::string& rel) {
        const u16 px[4] = {KEY, 0x0400, 0x0401, 0x0402};
        SpriteFrameSource frames[2];
        for (SpriteFrameSource& f : frames) f = SpriteFrameSource{2, 2, px, nullptr, 0, nullptr, nullptr};
        std::string bytes(img_sprite_file_size(SPRITE_FILE_PLAIN, frames, 2), '\0');
        img_build_sprite_file(SPRITE_FILE_PLAIN, frames, 2, reinterpret_cast<u8*>(bytes.data()),
                              static_cast<u32>(bytes.size()));
        file(rel, bytes);
    }
    // Reads the text as a resource file; what it wrote to stderr.
    std::string parse(const std::string& text) {
        // The name t.res is what the reader's messages quote. Each call overwrites the file, but
        // definitions from an earlier call stay in the table, and ModelAnimationBuffers links to
        // one of them.
        file("data\\maps\\t.res", text);
        testing::internal::CaptureStderr();
        def_parse_file("data\\maps\\t.res", 0);
        return testing::internal::GetCapturedStderr();
    }
    // An unknown name yields index 0, so a misspelt one gives the placeholder's values instead of
    // a failure. Tests that depend on the block being there check the index first.
    static const ResourceDef& def(const char* name) { return resource_def_table[def_find_by_name(name)]; }
    static DefGraphics& gfx(const char* name) { return def_graphics_table[def_find_by_name(name)]; }
    // The mask reduces a definition's graphic word to a row of model_table.
    static ModelRecord& model(u32 word) { return model_table[word & GFX_MODEL_HANDLE_MASK]; }

    TempFolder folder;
    i64 baseline = 0;
};

// It needs its 2DFILE line, since a block without graphics makes no definition and the next block
// would then land at index 0. It is three lines long, which matters wherever a line number is
// expected.
const char* const PLACEHOLDER = "UNIQUE_RESOURCE None\n2DFILE data\\art\\main.tga\nEND_RESOURCE\n";

// Boom stands before Tank so that its name can already be found when Tank's lines refer to it.
TEST_F(ResGraphics, EachKeywordFillsItsField) {
    const std::string errors = parse(std::string(PLACEHOLDER) +
                                     "UNIQUE_RESOURCE Boom\n2DFILE data\\art\\main.tga\nEND_RESOURCE\n"
                                     "UNIQUE_RESOURCE Tank\n"
                                     "2DFILE data\\art\\main.tga\n"
                                     "2DFRAMES 6\n"
                                     "ACTION 3 1 2 5 4 2\n"
                                     "ANIMSPAWN Boom\n"
                                     "SHADOWIMAGE data\\art\\shadow.tga -4 7\n"
                                     "DEPLOYMENT 1 2 3\n"
                                     "CENTER 0 10 11 12\n"
                                     "CENTER 2 20 21 22\n"
                                     "GROUNDTRAIL Boom Nothing 9\n"
                                     "WAKETRAIL Nothing\n"
                                     "AIRTRAIL Boom 4\n"
                                     "FRAGFLAGS 5\n"
                                     "FIREDAMAGE -1 Boom 1 2 3 4 Boom\n"
                                     "FIREDAMAGE 3 Boom 5 6 7 8\n"
                                     "DAMAGELINK Boom\n"
                                     "ICON data\\art\\icon.tga\n"
                                     "END_RESOURCE\n");
    EXPECT_EQ(errors, "");
    // Boom follows the placeholder, so its index is 1. A trail naming it therefore stores 2, and
    // the negated fire damage entry stores -1.
    const i32 boom = def_find_by_name("Boom");
    ASSERT_GT(boom, 0);
    const ResourceDef& d = def("Tank");
    const DefGraphics& g = gfx("Tank");
    EXPECT_EQ(g.frame_count, 6);
    // The first operand of ACTION picks the sequence. The other five are start, loop, end, count
    // and delay, in that order.
    EXPECT_EQ(g.actions[3].start, 1);
    EXPECT_EQ(g.actions[3].loop, 2);
    EXPECT_EQ(g.actions[3].end, 5);
    EXPECT_EQ(g.actions[3].count, 4);
    EXPECT_EQ(g.actions[3].delay, 2);
    EXPECT_EQ(d.anim_spawn, boom);
    EXPECT_EQ(d.shadow_image.pixels[1], 0x0400 + 's');
    EXPECT_EQ(g.shadow_x, -4);
    EXPECT_EQ(g.shadow_y, 7);
    EXPECT_EQ(d.deployment[0], 1);
    EXPECT_EQ(d.deployment[2], 3);
    // CENTER 0 is the main part, with x and y in the definition and z in the graphics entry. Part
    // n above 0 goes to link_centres[n - 1], so CENTER 2 is found at index 1.
    EXPECT_EQ(d.center_x, 10);
    EXPECT_EQ(d.center_y, 11);
    EXPECT_EQ(g.main_centre_z, 12);
    EXPECT_EQ(g.link_centres[1].x, 20);
    EXPECT_EQ(g.link_centres[1].z, 22);
    // Ground trails store 0 for an unknown name, wake and air trails 1.
    EXPECT_EQ(d.ground_trail, boom + 1);
    EXPECT_EQ(g.ground_trail_2, 0);
    EXPECT_EQ(d.wake_trail, 1);
    EXPECT_EQ(d.air_trail, boom + 1);
    EXPECT_EQ(g.trail_value, 4);
    EXPECT_EQ(d.frag_flags, 5);
    // -1 fills entry 0 negated; 3 without a second name keeps none.
    EXPECT_EQ(g.fire_damage[0].def, -boom);
    EXPECT_EQ(g.fire_damage[0].def_2, boom);
    EXPECT_EQ(g.fire_damage[0].smoke_b_y, 4);
    EXPECT_EQ(g.fire_damage[3].def, boom);
    EXPECT_EQ(g.fire_damage[3].def_2, 0);
    EXPECT_EQ(g.fire_damage[3].smoke_a_x, 5);
    EXPECT_EQ(g.damage_link, static_cast<u32>(boom));
    EXPECT_EQ(d.damage_link_count, 5);  // entry 3 makes 4, the damage link one more
    EXPECT_EQ(d.icon.pixels[1], 0x0400 + 'i');
}

// The definition comes into being with the first graphics or link line, not with the block's name.
// ACTION 99 would be refused for its number inside a definition, so the empty error text shows
// that the line is dropped before its operands are looked at.
TEST_F(ResGraphics, LinesNeedingADefinitionAreIgnoredWithoutOne) {
    const std::string errors = parse(std::string(PLACEHOLDER) +
                                     "UNIQUE_RESOURCE Empty\nFRAGFLAGS 5\nACTION 99 1\nICON data\\art\\icon.tga\n"
                                     "GROUNDTRAILONLY\nEND_RESOURCE\n");
    EXPECT_EQ(errors, "");
    EXPECT_EQ(def_find_by_name("Empty"), 0);
    EXPECT_EQ(resource_def_count, 1);  // only the placeholder
}

// X is an unknown name, for which wake and air trails would store 1 in play. A 0 in both fields
// therefore means that the lines were not applied at all.
TEST_F(ResGraphics, EditorsIgnoreTrailAndDamageLinks) {
    mission_editor_active = 1;
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n2DFILE data\\art\\main.tga\nWAKETRAIL X\nAIRTRAIL X 3\nGROUNDTRAIL X X 1\n"
          "DAMAGELINK None\nEND_RESOURCE\n");
    // Switched off before the checks, as the flag is only wanted while the text is read.
    mission_editor_active = 0;
    const ResourceDef& d = def("Tank");
    EXPECT_EQ(d.wake_trail, 0);
    EXPECT_EQ(d.air_trail, 0);
    EXPECT_EQ(d.damage_link_count, 0);
}

// Slot k of the frames holds direction k and slot 8 + k holds its shadow. A DIRSHADOWIMAGE line
// belongs to the direction read just before it.
TEST_F(ResGraphics, DirectionFramesAndTheirShadows) {
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n"
          "2DDIRFILE data\\art\\e.tga\n"
          "2DDIRFILE data\\art\\ne.tga\n"
          "DIRSHADOWIMAGE data\\art\\shadow.tga\n"
          "2DDIRFILE data\\art\\n.tga\n"
          "END_RESOURCE\n"
          "UNIQUE_RESOURCE Plain\n2DFILE data\\art\\e.tga\nEND_RESOURCE\n"
          "UNIQUE_RESOURCE Copy\nLINKEDRESOURCE Plain\n"
          "2DDIRFILE data\\art\\main.tga\n"
          "2DDIRFILE data\\art\\n.tga\n"
          "END_RESOURCE\n"
          "UNIQUE_RESOURCE TankCopy\nLINKEDRESOURCE Tank\n"
          "2DDIRFILE data\\art\\main.tga\n"
          "END_RESOURCE\n");
    const ResourceDef& d = def("Tank");
    const DirectionFrames& f = gfx("Tank").directions[0];
    ASSERT_EQ(f.count, 3);
    EXPECT_EQ(f.frames[0].pixels, d.link_image[0].pixels) << "direction 0 is the main picture";
    EXPECT_EQ(f.frames[1].pixels[1], 0x0400 + 'n');  // ne.tga
    // The shadow line follows the second 2DDIRFILE, which is direction 1, so it lands in slot 8 +
    // 1 = 9.
    EXPECT_EQ(f.frames[9].pixels[1], 0x0400 + 's') << "shadow of the newest direction";
    EXPECT_EQ(f.frames[2].pixels[1], 0x0400 + 'n');
    // Direction 0 had no shadow line of its own, so its shadow slot stays empty.
    EXPECT_EQ(f.frames[8].pixels, nullptr);

    // A copy's first 2DDIRFILE takes the copied picture and loads nothing.
    const DirectionFrames& c = gfx("Copy").directions[0];
    ASSERT_EQ(c.count, 2);
    // The line names main.tga, yet slot 0 holds the very pointer of Plain's e.tga.
    EXPECT_EQ(c.frames[0].pixels, def("Plain").link_image[0].pixels);
    EXPECT_EQ(c.frames[1].pixels[1], 0x0400 + 'n');

    // A copy of a directional definition has its frames and adds after them,
    // without touching the root's.
    const DirectionFrames& t = gfx("TankCopy").directions[0];
    // Three directions come from Tank and one from the copy's own line, which takes the next slot,
    // 3. The shared slots hold equal pointers, so root and copy use the same pixel blocks and a
    // release has to give each block back only once.
    ASSERT_EQ(t.count, 4);
    for (i32 k = 0; k < 3; ++k) EXPECT_EQ(t.frames[k].pixels, f.frames[k].pixels) << k;
    EXPECT_EQ(t.frames[9].pixels, f.frames[9].pixels);
    EXPECT_EQ(t.frames[3].pixels[1], 0x0400 + 'm');
    // Looked at after the copy has grown: had both used one frame list, the root would now count 4
    // and show main.tga in slot 3.
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.frames[3].pixels, nullptr);
}

// A copy shares its root's graphics entry; pictures loaded in the copy's own
// block are its own and are given back with the rest (TearDown checks).
TEST_F(ResGraphics, CopiesShareGraphicsAndOwnWhatTheyLoad) {
    EXPECT_EQ(parse(std::string(PLACEHOLDER) +
                    "UNIQUE_RESOURCE Tank\n2DFILE data\\art\\main.tga\n2DFRAMES 6\nACTION 3 1 2 5 4 2\n"
                    "SHADOWIMAGE data\\art\\shadow.tga -4 7\nICON data\\art\\icon.tga\nEND_RESOURCE\n"
                    "UNIQUE_RESOURCE Copy\nLINKEDRESOURCE Tank\n"
                    "ICON data\\art\\link.tga\nSHADOWIMAGE data\\art\\n.tga 1 2\nEND_RESOURCE\n"
                    "UNIQUE_RESOURCE Same\nLINKEDRESOURCE Copy\nEND_RESOURCE\n"),
              "");
    const DefGraphics& root = gfx("Tank");
    for (const char* name : {"Copy", "Same"}) {
        const DefGraphics& g = gfx(name);
        EXPECT_EQ(g.copy, 1) << name;
        EXPECT_EQ(g.frame_count, 6) << name;
        EXPECT_EQ(g.actions[3].end, 5) << name;
    }
    EXPECT_EQ(root.copy, 0);
    EXPECT_EQ(root.shadow_x, -4);
    // The copy's SHADOWIMAGE line changes the offsets in its own entry only. The root above still
    // has -4.
    EXPECT_EQ(gfx("Copy").shadow_x, 1);
    EXPECT_EQ(def("Tank").icon.pixels[1], 0x0400 + 'i');
    EXPECT_EQ(def("Copy").icon.pixels[1], 0x0400 + 'l');
    EXPECT_EQ(def("Copy").shadow_image.pixels[1], 0x0400 + 'n');
    // Same links to Copy, but the link is followed on to Tank. Copy's own icon is therefore not
    // passed on, and the pointer equals Tank's.
    EXPECT_EQ(def("Same").icon.pixels, def("Tank").icon.pixels) << "copies are made from the root";
}

// Of the twenty lines the first sixteen count, and the last four are dropped without a message.
// TearDown also covers the surplus lines, as a picture loaded for one of them and not kept would
// leave a block behind.
TEST_F(ResGraphics, DirectionFramesStopAtSixteen) {
    std::string text = std::string(PLACEHOLDER) + "UNIQUE_RESOURCE Tank\n";
    for (i32 i = 0; i < 20; ++i) text += "2DDIRFILE data\\art\\n.tga\n";
    text += "END_RESOURCE\n";
    EXPECT_EQ(parse(text), "");
    EXPECT_EQ(gfx("Tank").directions[0].count, DEF_DIR_SLOTS);
}

// After the path, the first 3DFILE line gives the scale, the below-ground shadow, the light mode,
// three colours, three light bands and the shadow image.
TEST_F(ResGraphics, TwoModelsGetTheirOwnSettings) {
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n"
          "3DFILE data\\models\\tank.3ds 3.0 0.5 2 0.1 0.2 0.3 4 5 6 7\n"
          "3DFILE data\\models\\gun.3ds\n"
          "3DMIPS data\\models\\tank1.3ds 2.0 1\n"
          "ACTION 0 0 1 9 10 3\n"
          "END_RESOURCE\n");
    const ResourceDef& d = def("Tank");
    // The first model becomes the definition's main graphic and the second its first link, so two
    // 3DFILE lines give a link count of 1.
    ASSERT_EQ(d.link_count, 1);
    ModelRecord& main = model(d.graphic);
    ModelRecord& gun = model(d.link_graphic[0]);
    // Both files hold the same bytes, so the rows must be kept apart by path. With a shared row
    // the settings of one line would overwrite those of the other.
    ASSERT_NE(&main, &gun);
    EXPECT_EQ(main.light_mode, 2);
    EXPECT_FLOAT_EQ(main.light_colour[0], 0.1f);
    EXPECT_FLOAT_EQ(main.light_bands[2], 6.0f);
    EXPECT_EQ(main.shadow_image, 7);
    EXPECT_FLOAT_EQ(main.below_ground_shadow, 0.5f);
    // This is the last operand of the ACTION line for sequence 0. It reaches the main model
    // although the gun was read after it.
    EXPECT_EQ(main.frame_steps, 3);
    EXPECT_FLOAT_EQ(main.load_scale, 3.0f);
    // Missing operands take the defaults, not the first line's values.
    EXPECT_EQ(gun.light_mode, 0);
    EXPECT_FLOAT_EQ(gun.light_bands[0], 512.0f);
    EXPECT_FLOAT_EQ(gun.shadow_tolerance, 50.0f);
    EXPECT_FLOAT_EQ(gun.below_ground_shadow, 0.0f);
    EXPECT_FLOAT_EQ(gun.load_scale, 2.0f);
    EXPECT_FLOAT_EQ(model_zero_depth, 0.0f);
    // A binary model has only its mesh: a further detail level of it is not
    // read at all (it would be a row that no definition holds), and the level
    // marker stays clear.
    EXPECT_EQ(mdl_level_loaded(main, 0), 1);
    EXPECT_EQ(mdl_level_loaded(main, 1), 0);
    EXPECT_EQ(mdl_level_loaded(gun, 1), 0);
    // The placeholder has only a picture, so the two rows expected are the tank and the gun.
    i32 rows = 0;
    for (const ModelRecord& r : model_table) rows += r.in_use;
    EXPECT_EQ(rows, 2);
}

struct BadLine {
    const char* line;
    // A piece of the expected message, searched for anywhere in the error text.
    const char* why;
};

TEST_F(ResGraphics, BadIndexesAreSkippedWithTheFileAndLine) {
    const BadLine cases[] = {
        {"2DSPTANIM data\\art\\puff.spr 16", "slot outside 0..15"},
        {"2DSPTANIM data\\art\\puff.spr -1", "slot outside 0..15"},
        {"3DMIPS data\\models\\tank1.3ds 2.0 3", "detail level outside 0..2"},
        {"3DSFRAMES data\\models\\a.ase 10 3 0", "detail level outside 0..2"},
        {"3DSFRAMES data\\models\\a.ase 2000000000 0 0", "frame count outside"},
        {"3DSFRAMES data\\models\\a.ase 0 0 0", "frame count outside"},
        {"ACTION 12 1 2 3 4 5", "action sequence outside"},
        {"CENTER 4 1 2 3", "part centre outside"},
        {"FIREDAMAGE 6 Tank 1 2 3 4", "fire damage entry outside"},
        {"FIREDAMAGE -7 Tank 1 2 3 4", "fire damage entry outside"},
    };
    for (const BadLine& c : cases) {
        // Each case defines Tank anew. Without the release the definitions and model rows of the
        // earlier cases would pile up.
        release();
        const std::string errors = parse(std::string(PLACEHOLDER) +
                                         "UNIQUE_RESOURCE Tank\n3DFILE data\\models\\tank.3ds\n"
                                         "2DSPTANIM data\\art\\puff.spr 0\n" +
                                         c.line + "\nEND_RESOURCE\n");
        EXPECT_NE(errors.find("t.res line 7"), std::string::npos) << c.line << ": " << errors;
        EXPECT_NE(errors.find(c.why), std::string::npos) << c.line << ": " << errors;
    }
}

TEST_F(ResGraphics, ModelAnimationBuffers) {
    parse(std::string(PLACEHOLDER) + "UNIQUE_RESOURCE Tank\n3DFILE data\\models\\tank.3ds\nEND_RESOURCE\n");
    const i32 tank = def_find_by_name("Tank");
    // The copies made below use this same model record, so the vertex and frame counts set here by
    // hand are the ones the reader works with.
    ModelRecord& m = model(resource_def_table[tank].graphic);
    auto frames = [&](const std::string& line) {
        // The 3DMIPS line sets the marker of level 0, without which a 3DSFRAMES line gets no
        // buffer. No placeholder is needed, because the first parse left one in the table.
        const std::string errors = parse("UNIQUE_RESOURCE Anim\nLINKEDRESOURCE Tank\n"
                                         "3DMIPS data\\models\\tank.3ds 2.0 0\n" + line + "\nEND_RESOURCE\n");
        // Every call adds another definition called Anim, so the newest is taken from the end of
        // the table and not by its name.
        return std::make_pair(errors, &def_graphics_table[resource_def_count - 1]);
    };

    // Frames from the text size the buffer.
    m.mesh.vertex_count = 10;
    // The file a.ase is not written anywhere, and the reader does not complain: the counts come
    // from the line or from the model. Action 0 is set to run through all frames, here to 4 - 1 =
    // 3, looping from 1.
    auto [none, g] = frames("3DSFRAMES data\\models\\a.ase 4 0 7");
    EXPECT_EQ(none, "");
    EXPECT_EQ(g->frame_count, 4);
    EXPECT_EQ(g->actions[0].start, 0);
    EXPECT_EQ(g->actions[0].loop, 1);
    EXPECT_EQ(g->actions[0].end, 3);
    EXPECT_EQ(m.frame_steps, 7);
    // Each vertex takes 12 bytes, three floats, per frame: 10 x 4 x 12 = 480.
    EXPECT_EQ(g->anim_buffer_bytes[0], 10 * 4 * 12);
    EXPECT_EQ(g->frame_count_2, 0);

    // A stored animation decides the frames and is copied.
    m.frames = static_cast<f32*>(plat_alloc(10 * 2 * 12));
    // A marked byte, to be found at the same offset in the definition's buffer.
    reinterpret_cast<u8*>(m.frames)[5] = 42;
    m.frame_count = 2;
    auto [none2, g2] = frames("3DSFRAMES data\\models\\a.ase 9 0 0");
    EXPECT_EQ(none2, "");
    EXPECT_EQ(g2->frame_count_2, 2);
    // The line asks for 9 frames but the model has 2, so the buffer is 240 bytes and not 1080. The
    // size has to be right before a byte is read from it.
    ASSERT_EQ(g2->anim_buffer_bytes[0], 10 * 2 * 12);
    EXPECT_EQ(g2->anim_buffer[0][5], 42);
    // With no stored frames, the number on the line decides again in the cases that follow.
    m.frame_count = 0;

    // Vertices x frames x 12 that would wrap is refused.
    m.mesh.vertex_count = 0x10000000;
    auto [errors, g3] = frames("3DSFRAMES data\\models\\a.ase 4096 0 0");
    EXPECT_NE(errors.find("too large"), std::string::npos) << errors;
    EXPECT_EQ(g3->anim_buffer[0], nullptr);

    // Without the level's marker only the counts change.
    m.mesh.vertex_count = 10;
    // Level 2 is a valid number, so there is no message, but only level 0 was marked.
    auto [none4, g4] = frames("3DSFRAMES data\\models\\a.ase 5 2 0");
    EXPECT_EQ(none4, "");
    EXPECT_EQ(g4->frame_count, 5);
    EXPECT_EQ(g4->anim_buffer[2], nullptr);
}

// DIRSHADOWIMAGE contains SHADOWIMAGE, and GROUNDTRAILONLY contains GROUNDTRAIL. A reader that
// simply looked for the shorter word would take these lines for the wrong keyword.
TEST_F(ResGraphics, LongerKeywordsWinTheirSubstringTraps) {
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n"
          "2DDIRFILE data\\art\\e.tga\n"
          "DIRSHADOWIMAGE data\\art\\shadow.tga\n"
          "GROUNDTRAILONLY\n"
          "X_ICONS data\\art\\icon.tga\n"
          "END_RESOURCE\n");
    const ResourceDef& d = def("Tank");
    // The only direction so far is 0, so its shadow goes to slot 8.
    EXPECT_EQ(gfx("Tank").directions[0].frames[8].pixels[1], 0x0400 + 's');
    EXPECT_EQ(d.shadow_image.pixels, nullptr) << "DIRSHADOWIMAGE is not a SHADOWIMAGE line";
    EXPECT_EQ(d.ground_trail, 0) << "GROUNDTRAILONLY is not a GROUNDTRAIL line";
    EXPECT_NE(d.icon.pixels, nullptr) << "tested by containment";
}

TEST_F(ResGraphics, DirectionFramesOfAFurtherLink) {
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n"
          "2DFILE data\\art\\main.tga\n"
          "2DFILE data\\art\\link.tga\n"
          "2DDIRFILE data\\art\\e.tga\n"
          "2DDIRFILE data\\art\\n.tga\n"
          "END_RESOURCE\n");
    const ResourceDef& d = def("Tank");
    const DirectionFrames& f = gfx("Tank").directions[1];
    // Direction lines belong to the picture read last, here the first link, whose frames are at
    // directions[1]. The first of them takes over link.tga and the second adds n.tga, which makes
    // 2.
    ASSERT_EQ(f.count, 2);
    EXPECT_EQ(f.frames[0].pixels, d.link_extra[0].pixels) << "the link's own picture is direction 0";
    EXPECT_EQ(f.frames[1].pixels[1], 0x0400 + 'n');
    EXPECT_EQ(gfx("Tank").directions[0].count, 0);
}

// Each 2DANIM in a trail block makes a definition of its own under the block's name. The block
// ends at X_END_RESOURCE_X because the end word is looked for inside the line.
TEST_F(ResGraphics, TrailBlocks) {
    const std::string errors = parse(std::string(PLACEHOLDER) +
                                     "TRAIL_RESOURCE Smoke\n"
                                     "ARMOR 5\n"  // no definition yet: ignored
                                     "2DANIM data\\art\\puff.spr\n"
                                     "TYPE LAND\n"
                                     "2DANIM data\\art\\puff.spr\n"
                                     "OBJZOOM 2.5\n"
                                     "MOVESOUND 4\n"
                                     "CENTER 0 3 4 5\n"
                                     "X_END_RESOURCE_X\n"
                                     "TRAIL_RESOURCE Soot\n"
                                     "LINKEDRESOURCE Smoke\n"
                                     "ARMOR 7\n"
                                     "END_RESOURCE\n");
    EXPECT_EQ(errors, "");
    // The placeholder, two called Smoke, and Soot.
    ASSERT_EQ(resource_def_count, 4);
    const ResourceDef& first = resource_def_table[1];
    const ResourceDef& second = resource_def_table[2];
    EXPECT_STREQ(first.name, "Smoke");
    EXPECT_STREQ(second.name, "Smoke");
    // Only the definition current at the end gets its type and factors reset.
    EXPECT_FLOAT_EQ(first.terrain_speed[1], 0.0f);
    EXPECT_FLOAT_EQ(second.terrain_speed[1], 1.0f);
    EXPECT_EQ(second.type, DEF_TYPE_GENERIC);
    EXPECT_EQ(first.armor_class, ARMOR_NONE);
    // Lines act on the definition made last, so everything after the second 2DANIM goes to this
    // one.
    EXPECT_FLOAT_EQ(second.obj_zoom, 2.5f);
    EXPECT_EQ(second.move_sound, 4);
    EXPECT_EQ(second.center_x, 3);
    // The copy is made from the first of that name and keeps its own ARMOR line.
    const ResourceDef& soot = resource_def_table[3];
    EXPECT_STREQ(soot.name, "Soot");
    // Stored as index plus one, like the trails: the first Smoke is at 1, which gives 2.
    EXPECT_EQ(soot.linked_def, 2);
    EXPECT_EQ(soot.armor_class, 7);
}

// Sprites that only mark the ground keep their key pixels clear: the
// sprite links a block loads after its GROUNDTRAILONLY line mark the
// definition, in resource and trail blocks alike; pictures mark nothing.
TEST_F(ResGraphics, GroundTrailSpritesKeepTheirKeyPixels) {
    const std::string errors = parse(std::string(PLACEHOLDER) +
                                     "UNIQUE_RESOURCE Tracks\nGROUNDTRAILONLY\n2DTRANSANIM data\\art\\puff.spr\n"
                                     "END_RESOURCE\n"
                                     "UNIQUE_RESOURCE Smoke\n2DTRANSANIM data\\art\\puff.spr\nEND_RESOURCE\n"
                                     "UNIQUE_RESOURCE Wreck\n2DFILE data\\art\\main.tga\nGROUNDTRAILONLY\n"
                                     "2DTRANS2ANIM data\\art\\puff.spr\nEND_RESOURCE\n"
                                     "UNIQUE_RESOURCE Crater\nGROUNDTRAILONLY\n2DFILE data\\art\\main.tga\nEND_RESOURCE\n"
                                     "TRAIL_RESOURCE Dust\nGROUNDTRAILONLY\n2DANIM data\\art\\puff.spr\n"
                                     "END_RESOURCE\n"
                                     "TRAIL_RESOURCE Spray\n2DANIM data\\art\\puff.spr\nEND_RESOURCE\n");
    EXPECT_EQ(errors, "");
    struct Case {
        const char* name;
        // Wreck keeps the key although its picture came before the flag line, because its sprite
        // came after. Crater has the flag line but loads no sprite.
        bool keeps_key;
    } cases[] = {{"Tracks", true}, {"Smoke", false}, {"Wreck", true}, {"Crater", false}, {"Dust", true},
                 {"Spray", false}};
    // Smoke follows Tracks, and Spray follows Dust, with the same sprite file. A flag carried over
    // from the block before, or kept with the file, would show in them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(def_find_by_name(c.name), 0);
        EXPECT_EQ((def(c.name).sprite_flags & DEF_SPRITE_KEEPS_KEY) != 0, c.keeps_key);
    }
    EXPECT_EQ(def_ground_trail_only, 0) << "the flag belongs to one block";
}

TEST_F(ResGraphics, ShadowToleranceGoesToTheMainModel) {
    parse(std::string(PLACEHOLDER) +
          "UNIQUE_RESOURCE Tank\n3DFILE data\\models\\tank.3ds\nTOLORANCESHADOW 12.5\nEND_RESOURCE\n");
    // The keyword is read in the spelling used above. A model without such a line has 50, as the
    // gun in TwoModelsGetTheirOwnSettings does.
    EXPECT_FLOAT_EQ(model(def("Tank").graphic).shadow_tolerance, 12.5f);
}

}  // namespace

}  // namespace res_graphics_test_cpp
