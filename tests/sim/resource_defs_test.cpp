/*
 * Tests the store of resource definitions: creating them from picture, sprite and model files,
 * linking further graphics, looking them up by name and unloading them. Each test writes its small
 * files into a temporary folder, then calls def_create_or_add_link(), which returns the
 * definition's index, or RESOURCE_DEF_MAX when it refuses. Passing definition 0 creates a new one;
 * another index adds a link to it. The table, its count and the current player, camouflage and
 * second-picture settings are globals, so the fixture resets them and checks that unloading
 * returns tracked memory to its starting level.
 */
#include "sim/resource_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/files.h"
#include "map/mission_load.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "media/sprite_writer.h"
#include "platform/memory.h"
#include "render3d/textures.h"
#include "support/harness.h"

namespace resource_defs_test_cpp {

namespace {

constexpr u16 KEY = 0x001F;  // the first pixel of every main picture below

// A 16-bit uncompressed, top-down TGA.
std::string tga(i32 w, i32 h, const std::vector<u16>& pixels) {
    // The TGA header is 18 bytes; the fields not set below stay zero, meaning no colour map and no
    // id text.
    std::string f(18, '\0');
    f[2] = 2;
    // Width and height are stored low byte first: a width of 300 would be 0x2C, then 0x01.
    f[12] = static_cast<char>(w & 0xFF);
    f[13] = static_cast<char>(w >> 8);
    f[14] = static_cast<char>(h & 0xFF);
    f[15] = static_cast<char>(h >> 8);
    f[16] = 16;
    // Marks the first row as the top one, so pixel indexes in the tests match those of the loaded
    // picture. Without it the rows would be read bottom first.
    f[17] = 0x20;
    for (u16 p : pixels) {
        f += static_cast<char>(p & 0xFF);
        f += static_cast<char>(p >> 8);
    }
    return f;
}

// Fixture that starts with an empty definition table and writes test files into its own folder.
// The tracked memory total is taken after the first unload and compared after the last, so each
// test also checks for blocks left behind or freed too often.
class DefStore : public ::testing::Test {
  protected:
    void SetUp() override {
        def_unload_all();
        // File lookups use remembered folder listings, which would miss files written since or
        // still name those of an earlier test.
        host_files_forget_listings();
        local_player_slot = 0;
        current_cammo_slot = -1;
        def_second_image_path[0] = '\0';
        // Taken last, so leftovers freed by the unload above don't count.
        baseline = memory_tracked_total;
    }
    void TearDown() override {
        def_unload_all();
        host_files_forget_listings();
        EXPECT_EQ(memory_tracked_total, baseline) << "definitions left blocks behind";
    }
    void file(const std::string& rel, const std::string& bytes) {
        folder.write(rel, bytes);
        // Lets a file written after a load be found by the next one.
        host_files_forget_listings();
    }
    // A 2 x 2 picture whose first pixel is the key.
    void picture(const std::string& rel, u16 b, u16 c, u16 d, i32 w = 2) {
        std::vector<u16> px = {KEY, b, c, d};
        // At width 3 the picture needs six pixels, so two fillers follow the four given. Used for
        // companions whose size must not match.
        px.resize(static_cast<size_t>(w) * 2, 0x1234);
        file(rel, tga(w, 2, px));
    }
    // A plain sprite file of six 2 x 2 frames.
    void sprite(const std::string& rel) {
        const u16 px[4] = {KEY, 0x0400, 0x0401, 0x0402};
        SpriteFrameSource frames[6];
        for (SpriteFrameSource& f : frames) f = SpriteFrameSource{2, 2, px, nullptr, 0, nullptr, nullptr};
        // The size is asked for first, so the builder gets a buffer of exact length and must
        // report the same number of bytes written.
        std::string bytes(img_sprite_file_size(SPRITE_FILE_PLAIN, frames, 6), '\0');
        ASSERT_GT(bytes.size(), 0u);
        ASSERT_EQ(img_build_sprite_file(SPRITE_FILE_PLAIN, frames, 6, reinterpret_cast<u8*>(bytes.data()),
                                        static_cast<u32>(bytes.size())),
                  bytes.size());
        file(rel, bytes);
    }
    i32 create(const char* path, i32 kind, const char* name, i32 slot = 1) {
        // The 0 in third place asks for a new definition instead of a link to an existing one.
        return def_create_or_add_link(path, kind, 0, name, slot, 1.0f);
    }

    TempFolder folder;
    i64 baseline = 0;
};

// Only stops after the last folder separator count: "data\v1.2\tank" keeps its whole name, while
// "name.tar.tga" is cut at "name".
TEST(DefCompanionName, TakesTheTextBeforeTheFileNamesFirstStop) {
    struct Case {
        const char* path;
        char letter;
        const char* expect;
    } cases[] = {
        {"data\\art\\tank.tga", 'a', "data\\art\\tanka.TGA"},
        {"data\\art\\tank.TGC", 'c', "data\\art\\tankc.TGA"},
        {"tank", 'm', "tankm.TGA"},
        {"tank.v2.tga", 'a', "tanka.TGA"},
        {".tga", 'c', "c.TGA"},
        {"data\\v1.2\\tank.tga", 'a', "data\\v1.2\\tanka.TGA"},
        {"data\\x.y\\sub\\name.tar.tga", 'm', "data\\x.y\\sub\\namem.TGA"},
        {"data\\v1.2\\tank", 'c', "data\\v1.2\\tankc.TGA"},
    };
    for (const Case& c : cases) {
        char out[256];
        def_companion_name(c.path, c.letter, out);
        EXPECT_STREQ(out, c.expect) << c.path;
    }
    // A path longer than the buffer is cut, never overrun.
    std::string long_path(600, 'x');
    char out[256];
    def_companion_name(long_path.c_str(), 'a', out);
    EXPECT_EQ(std::strlen(out), 255u);
    // The name is cut to 250 characters so that the letter and the four of ".TGA" still fit: 250 +
    // 5 = 255, plus the terminator in a 256-byte buffer.
    EXPECT_STREQ(out + 250, "a.TGA");
}

TEST_F(DefStore, ImageWithoutCompanionsLoadsAloneWithTheDefaults) {
    picture("data/art/tank.tga", 0x0400, DEF_EMPTY_PIXEL, 0x0021);
    local_player_slot = 3;
    const i32 i = create("data\\art\\tank.tga", DEF_LINK_IMAGE, "Tank", 1);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(resource_def_count, 1);
    const ResourceDef& d = resource_def_table[i];
    EXPECT_EQ(d.graphic, GFX_IMAGE);
    EXPECT_STREQ(d.name, "Tank");
    EXPECT_EQ(d.link_kind, DEF_LINK_IMAGE);
    EXPECT_EQ(d.anim_set, 1);
    // The owner is one less than the local player slot, so slot 3 gives 2, and slot 0 would give
    // -1.
    EXPECT_EQ(d.player, 2);
    EXPECT_EQ(d.visual_range, 128);
    EXPECT_EQ(d.stealth_factor, 100);
    EXPECT_EQ(d.obj_zoom, 1.0f);
    EXPECT_EQ(d.alt_delta_2, 6);
    EXPECT_EQ(d.building_list, -1);
    EXPECT_EQ(d.editor_value, 1);
    EXPECT_EQ(d.link_count, 0);
    EXPECT_EQ(d.empty_pixel, DEF_EMPTY_PIXEL);
    const f32 terrain[16] = {1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.9f,
                             0.85f, 0.0f, 0.0f, 0.0f, 0.16f, 0.95f, 0.8f, 0.0f};
    for (i32 t = 0; t < 16; ++t) EXPECT_EQ(d.terrain_speed[t], terrain[t]) << t;
    for (i32 s = 0; s < DEF_ORDNANCE_SLOTS; ++s) {
        EXPECT_EQ(d.shot_count[s], 1);
        EXPECT_EQ(d.linked_defs[s], 0);
        EXPECT_EQ(d.linked_names[s][0], '\0');
    }
    ASSERT_NE(d.link_image[0].pixels, nullptr);
    // No companion file exists beside the picture, so the second layer stays unloaded.
    EXPECT_EQ(d.link_image[1].pixels, nullptr);
    // Without a layer the empty pixel turns into the key; the rest stays.
    const u16 expect[4] = {KEY, 0x0400, KEY, 0x0021};
    for (i32 p = 0; p < 4; ++p) EXPECT_EQ(d.link_image[0].pixels[p], expect[p]) << p;
}

TEST_F(DefStore, SecondLayerTakesWhatItMarksWithZero) {
    picture("data/art/hq.tga", 0x0400, 0x0401, DEF_EMPTY_PIXEL);
    // Layer: key pixel (ignored), 0 takes the main pixel, non-zero is emptied.
    picture("data/art/hqc.tga", 0x0000, 0x7FFF, 0x0000);
    // Marker: differs from its first pixel only at pixel 1.
    file("data/art/hqm.tga", tga(2, 2, {0x0005, 0x0006, 0x0005, 0x0005}));
    const i32 i = create("data\\art\\hq.tga", DEF_LINK_IMAGE, "HQ");
    ASSERT_EQ(i, 0);
    const Image& main = resource_def_table[i].link_image[0];
    const Image& layer = resource_def_table[i].link_image[1];
    ASSERT_NE(layer.pixels, nullptr);
    // Pixel 1 has layer value 0, so its colour moves to the layer and the key is left in the main
    // picture. Pixel 2 has 0x7FFF, so it stays in the main picture and the layer is emptied. Pixel
    // 3 is marked 0 too but was already empty, so the main picture gets the key and the layer
    // stays empty.
    const u16 main_expect[4] = {KEY, KEY, 0x0401, KEY};
    // The marker differs at pixel 1, which sets bit 15 there: 0x0400 becomes 0x8400.
    const u16 layer_expect[4] = {DEF_EMPTY_PIXEL, 0x0400 | 0x8000, DEF_EMPTY_PIXEL, DEF_EMPTY_PIXEL};
    for (i32 p = 0; p < 4; ++p) {
        EXPECT_EQ(main.pixels[p], main_expect[p]) << p;
        EXPECT_EQ(layer.pixels[p], layer_expect[p]) << p;
    }
}

TEST_F(DefStore, CompanionsOfAnotherSizeAreDiscarded) {
    picture("data/art/hut.tga", 0x0400, 0x0401, 0x0402);
    picture("data/art/hutc.tga", 0, 0, 0, 3);
    picture("data/art/huta.tga", 0, 0, 0, 3);
    file("data/art/hutm.tga", tga(1, 1, {0}));
    const i32 i = create("data\\art\\hut.tga", DEF_LINK_IMAGE, "Hut");
    EXPECT_EQ(resource_def_table[i].link_image[1].pixels, nullptr);
    // A layer of matching size with 0 here would have taken this pixel; its colour staying shows
    // that the 3 x 2 layer was not applied.
    EXPECT_EQ(resource_def_table[i].link_image[0].pixels[1], 0x0400);
}

TEST_F(DefStore, CamouflageIsLaidThroughTheMaskOnlyWhenASlotIsChosen) {
    picture("data/art/cam.tga", 0x0400, 0x0400, 0x0400);
    // The mask is non-zero at pixels 1 and 3, so only those two may change.
    file("data/art/cama.tga", tga(2, 2, {0x0000, 0x7C00, 0x0000, 0x7C00}));
    picture("data/art/big.tga", 0x0400, 0x0400, 0x0400);
    file("data/art/biga.tga", tga(3, 2, {0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00, 0x7C00}));
    // Pattern: its first row is the colour table, the rest the picture.
    Image& pattern = cammo_image_table[0][0].image;
    // Four pixels of two bytes each. The test owns this block, as it is not part of a definition.
    pattern.pixels = static_cast<u16*>(plat_alloc(8));
    const u16 pattern_pixels[4] = {0x0000, 0x7C00, 0x4210, 0x4210};
    std::memcpy(pattern.pixels, pattern_pixels, sizeof pattern_pixels);
    pattern.width = pattern.height = 2;
    pattern.colour_key = 0x1234;
    const struct {
        i8 slot;
        const char* path;
        bool lit;
    } cases[] = {
        {0, "data\\art\\cam.tga", true},
        {-1, "data\\art\\cam.tga", false},
        {0, "data\\art\\big.tga", false},  // a mask of another size is discarded
    };
    for (const auto& c : cases) {
        current_cammo_slot = c.slot;
        const i32 i = create(c.path, DEF_LINK_IMAGE, "Cam");
        const u16* px = resource_def_table[i].link_image[0].pixels;
        // Any change from the original colour counts as camouflaged; the exact blend is not
        // checked.
        EXPECT_EQ(px[1] != 0x0400, c.lit) << c.path << " slot " << int(c.slot);
        EXPECT_EQ(px[2], 0x0400) << "unmasked pixels keep their colour";
        EXPECT_EQ(px[3] != 0x0400, c.lit);
    }
    current_cammo_slot = -1;
    // Freed here because unloading the definitions does not cover the pattern, and its 8 bytes
    // would fail the memory check in TearDown.
    plat_free_ptr(pattern.pixels);
}

TEST_F(DefStore, NamesOf32CharactersAreNotStored) {
    picture("data/art/a.tga", 1, 2, 3);
    // The name field holds 32 bytes with the terminator, so 31 characters fit. A longer name
    // leaves the field empty instead of being cut short.
    const std::string n31(31, 'n'), n32(32, 'n');
    const i32 a = create("data\\art\\a.tga", DEF_LINK_IMAGE, n31.c_str());
    const i32 b = create("data\\art\\a.tga", DEF_LINK_IMAGE, n32.c_str());
    EXPECT_EQ(std::string(resource_def_table[a].name), n31);
    EXPECT_EQ(resource_def_table[b].name[0], '\0');
}

TEST_F(DefStore, FullTableRefusesCreation) {
    resource_def_count = RESOURCE_DEF_MAX;
    // RESOURCE_DEF_MAX is one past the last valid index and doubles as the failure result, so
    // callers must compare before using it.
    EXPECT_EQ(create("data\\art\\none.tga", DEF_LINK_IMAGE, "X"), RESOURCE_DEF_MAX);
    EXPECT_EQ(resource_def_count, RESOURCE_DEF_MAX);
    // The rows were never filled, so the count goes back to zero before TearDown unloads the
    // table.
    resource_def_count = 0;
}

TEST_F(DefStore, GraphicWordOfEveryKind) {
    sprite("data/fx/boom.spr");
    picture("data/art/a.tga", 1, 2, 3);
    struct Case {
        i32 kind;
        const char* path;
        u32 word;
    } cases[] = {
        {DEF_LINK_IMAGE, "data\\art\\a.tga", GFX_IMAGE},
        {DEF_LINK_ANIM, "data\\fx\\boom.spr", GFX_ANIM},
        {DEF_LINK_IMAGE_MERGED, "data\\art\\a.tga", GFX_IMAGE_MERGED},
        {DEF_LINK_ANIM_MODE_1, "data\\fx\\boom.spr", GFX_ANIM_MODE_1},
        {DEF_LINK_ANIM_MODE_2, "data\\fx\\boom.spr", GFX_ANIM_MODE_2},
        {DEF_LINK_ANIM_MODE_3, "data\\fx\\boom.spr", GFX_ANIM_MODE_3},
        {DEF_LINK_ANIM_SET, "data\\fx\\boom.spr", GFX_ALT_SEQUENCE},
    };
    for (const Case& c : cases) {
        const i32 i = create(c.path, c.kind, "K");
        ASSERT_LT(i, RESOURCE_DEF_MAX);
        EXPECT_EQ(resource_def_table[i].graphic, c.word) << c.kind;
        EXPECT_EQ(resource_def_table[i].link_kind, c.kind);
        EXPECT_NE(resource_def_table[i].link_image[0].pixels, nullptr) << c.kind;
    }
    // One definition for each case, so the animation set created last has index 6.
    EXPECT_EQ(resource_def_count, 7);
    // The animation set's first picture doubles as link slot 0 (freed once).
    const ResourceDef& set = resource_def_table[6];
    EXPECT_NE(set.anim_slots[0].pixels, nullptr);
    EXPECT_EQ(set.link_image[0].pixels, set.anim_slots[0].pixels);
    // An unknown kind creates nothing.
    EXPECT_EQ(create("data\\art\\a.tga", 8, "K"), RESOURCE_DEF_MAX);
    EXPECT_EQ(create("data\\art\\a.tga", -1, "K"), RESOURCE_DEF_MAX);
    EXPECT_EQ(resource_def_count, 7);
}

TEST_F(DefStore, AModelThatDoesNotLoadNeverGivesTheFreeRowWord) {
    // No such model exists, so the load fails, but a row is still created.
    const i32 i = create("data\\models\\none", DEF_LINK_MODEL, "M");
    const u32 word = resource_def_table[i].graphic;
    // All bits set is the mark of a free row. A failed handle must therefore stay within its own
    // bits of the word, or the definition would look like an empty row.
    EXPECT_NE(word, 0xFFFFFFFFu);
    EXPECT_EQ(word & GFX_MODEL, GFX_MODEL);
}

TEST_F(DefStore, MergedImageBlendsWithTheSecondPictureOrItself) {
    picture("data/art/glow.tga", 0x7FFF, 0x7FFF, 0x7FFF);
    picture("data/art/glowmask.tga", 0x0000, 0x7FFF, 0x0000);
    picture("data/art/wide.tga", 0, 0, 0, 3);
    // A matching mask, none at all, one of the wrong size and a missing file: all four must still
    // give a usable merged picture.
    for (const char* second : {"data\\art\\glowmask.tga", "", "data\\art\\wide.tga", "data\\art\\gone.tga"}) {
        // Set again on each pass because creating a merged image clears the path.
        std::strcpy(def_second_image_path, second);
        const i32 i = create("data\\art\\glow.tga", DEF_LINK_IMAGE_MERGED, "Glow");
        ASSERT_LT(i, RESOURCE_DEF_MAX);
        EXPECT_EQ(def_second_image_path[0], '\0') << "the second path is used once";
        const Image& img = resource_def_table[i].link_image[0];
        ASSERT_NE(img.pixels, nullptr);
        // The colour plane stays in front of the alpha plane (bit 15 is alpha).
        EXPECT_EQ(img.pixels[1] & 0x7FFF, 0x7FFF) << second;
        // With 3D off no texture is made, so the id stays 0.
        EXPECT_EQ(resource_def_table[i].alpha_texture, 0);
    }
}

// With 3D asked for, a merged image draws through its texture, and still
// gets the alpha plane the software alpha drawer reads.
TEST_F(DefStore, MergedImageWithoutItsTextureStillDrawsBlended) {
    picture("data/art/glow.tga", 0x7FFF, 0x7FFF, 0x7FFF);
    picture("data/art/glowmask.tga", 0x0000, 0x7FFF, 0x0000);
    // On only while the image is created, so it takes the 3D path but the rest of the test does
    // not.
    hardware_3d_on = 1;
    std::strcpy(def_second_image_path, "data\\art\\glowmask.tga");
    const i32 i = create("data\\art\\glow.tga", DEF_LINK_IMAGE_MERGED, "Glow");
    hardware_3d_on = 0;
    ASSERT_LT(i, RESOURCE_DEF_MAX);
    Image& img = resource_def_table[i].link_image[0];
    ASSERT_NE(img.pixels, nullptr);
    EXPECT_EQ(img.texture_id, resource_def_table[i].alpha_texture);
    img.texture_id = 0;  // software drawing, as once 3D is given up
    std::vector<u16> frame(4, 0);
    // The new target points into a local vector, so the old one must be restored before that
    // vector goes away.
    const DrawTarget saved = draw_target;
    draw_target = DrawTarget{frame.data(), frame.data(), 2, 2, 0, 0, 2, 2};
    img_draw_alpha_scaled(&img, 0, 0, 2, 2);
    draw_target = saved;
    // The mask is 0 at pixel 1 and 0x7FFF at pixel 2, so the frame keeps its 0 at the first and
    // takes the full picture colour at the second.
    EXPECT_EQ(frame[1], 0) << "alpha 0 leaves the frame";
    EXPECT_EQ(frame[2], 0x7FFF) << "full alpha draws the picture";
}

TEST_F(DefStore, FurtherLinksUpToFourThenFatal) {
    picture("data/art/base.tga", 1, 2, 3);
    sprite("data/fx/turret.spr");
    create("data\\art\\base.tga", DEF_LINK_IMAGE, "Null");  // index 0 takes no links
    const i32 i = create("data\\art\\base.tga", DEF_LINK_IMAGE, "Base");
    const struct {
        i32 kind;
        const char* path;
        u32 word;
    } links[] = {
        {DEF_LINK_IMAGE, "data\\art\\base.tga", GFX_IMAGE},
        {DEF_LINK_ANIM_MODE_2, "data\\fx\\turret.spr", GFX_ANIM_MODE_2},
        {DEF_LINK_IMAGE_MERGED, "data\\art\\base.tga", GFX_IMAGE_MERGED},
        {DEF_LINK_MODEL, "data\\models\\gun", GFX_MODEL | GFX_MODEL_HANDLE_MASK},
    };
    // The graphics keywords mark the index with bit 31; a plain index works too.
    i32 k = 0;
    for (const auto& l : links) {
        // Odd passes set bit 31 on the index, so 1 is passed as 0x80000001. The call strips the
        // mark and returns the plain index.
        const i32 def = (k % 2) ? static_cast<i32>(0x80000000u | static_cast<u32>(i)) : i;
        EXPECT_EQ(def_create_or_add_link(l.path, l.kind, def, "ignored", 0, 1.0f), i);
        EXPECT_EQ(resource_def_table[i].link_graphic[k], l.word) << k;
        ++k;
        EXPECT_EQ(resource_def_table[i].link_count, k);
    }
    EXPECT_NE(resource_def_table[i].link_extra[0].pixels, nullptr);
    // A link leaves the definition's own name alone; the name passed with it has no effect.
    EXPECT_STREQ(resource_def_table[i].name, "Base");
    ExitGuard guard;
    // The fifth link goes past DEF_LINK_MAX and ends the program with code 1; the guard lets the
    // test catch that exit and go on.
    EXPECT_EQ(exit_code_of([&] {
                  def_create_or_add_link("data\\art\\base.tga", DEF_LINK_IMAGE, i, "", 0, 1.0f);
              }),
              1);
    EXPECT_EQ(resource_def_table[i].link_count, DEF_LINK_MAX);
    // The shutdown behind the fatal error freed every tracked block already.
    resource_def_count = 0;
    // The shutdown changed the tracked total, so TearDown has to compare with the present value
    // instead of the one from SetUp.
    baseline = memory_tracked_total;
}

TEST_F(DefStore, AnimationSetLinkClearsFurtherLinks) {
    picture("data/art/base.tga", 1, 2, 3);
    sprite("data/fx/walk.spr");
    create("data\\art\\base.tga", DEF_LINK_IMAGE, "Null");
    // Slot 0 leaves anim_set at 0, so the 1 checked below must come from the later animation set
    // link.
    const i32 i = create("data\\art\\base.tga", DEF_LINK_IMAGE, "Walker", 0);
    for (i32 n = 0; n < DEF_LINK_MAX; ++n)
        def_create_or_add_link("data\\art\\base.tga", DEF_LINK_IMAGE, i, "", 0, 1.0f);
    ASSERT_EQ(resource_def_table[i].link_count, DEF_LINK_MAX);
    EXPECT_EQ(def_create_or_add_link("data\\fx\\walk.spr", DEF_LINK_ANIM_SET, i, "", 5, 1.0f), i);
    const ResourceDef& d = resource_def_table[i];
    // The set replaces all four links, and their pictures must be freed with them or the memory
    // check in TearDown fails. The definition's main graphic is untouched.
    EXPECT_EQ(d.link_count, 0);
    EXPECT_EQ(d.anim_set, 1);
    EXPECT_EQ(d.graphic, GFX_IMAGE);
    EXPECT_NE(d.anim_slots[5].pixels, nullptr);
    // A slot outside the set (from the definition text) loads nothing.
    for (i32 slot : {-1, DEF_ANIM_SLOTS, 1000})
        EXPECT_EQ(def_create_or_add_link("data\\fx\\walk.spr", DEF_LINK_ANIM_SET, i, "", slot, 1.0f), i);
}

TEST_F(DefStore, LinksOnlyGoToDefinitionsThatExist) {
    picture("data/art/a.tga", 1, 2, 3);
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Zero");
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "One");
    // Only indexes 0 and 1 exist, so 2 is the first past the end. With bit 31 set, index 0 is
    // refused as a link target, although a plain 0 would create a new definition.
    for (i32 bad : {2, 758, 759, -5, static_cast<i32>(0x80000000u), static_cast<i32>(0x80000002u)})
        EXPECT_EQ(def_create_or_add_link("data\\art\\a.tga", DEF_LINK_IMAGE, bad, "", 0, 1.0f),
                  RESOURCE_DEF_MAX)
            << bad;
    EXPECT_EQ(resource_def_table[1].link_count, 0);
    EXPECT_EQ(resource_def_count, 2);
}

TEST_F(DefStore, NameLookups) {
    picture("data/art/a.tga", 1, 2, 3);
    local_player_slot = 0;
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Null", 0);  // index 0
    // Two definitions share this name under different owners, which is what separates the two
    // lookups.
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Tank", 0);  // 1, player -1
    local_player_slot = 3;
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Tank", 1);  // 2, player 2
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Jeep", 0);  // 3, player 2
    struct Case {
        const char* name;
        i32 player;
        i32 by_name;
        i32 for_player;
    } cases[] = {
        {"", 2, 0, 0},         {"Null", 2, 0, 0},       {"Tank", 2, 1, 2},
        {"Tank", 1, 1, 1},     {"Tank", -1, 1, 1},      {"Jeep", 0, 3, 3},
        {"tank", 2, 0, 0},     {"Tan", 2, 0, 0},        {"Tanks", 2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(def_find_by_name(c.name), c.by_name) << c.name;
        EXPECT_EQ(def_find_by_name_for_player(c.name, c.player), c.for_player) << c.name << c.player;
    }
    EXPECT_EQ(def_find_by_name(nullptr), 0);
    // The second "Tank" was created with slot 1 and has the flag, but the first match decides, so
    // the answer is 0 until that one is changed.
    EXPECT_EQ(def_anim_set_flag_by_name("Tank"), 0);
    EXPECT_EQ(def_anim_set_flag_by_name("Jeep"), 0);
    resource_def_table[1].anim_set = 1;
    EXPECT_EQ(def_anim_set_flag_by_name("Tank"), 1);
    EXPECT_EQ(def_anim_set_flag_by_name("Null"), 0);
    EXPECT_EQ(def_anim_set_flag_by_name("Nobody"), 0);
}

TEST_F(DefStore, UnloadFreesEveryGraphicOnceAndSparesSharedOnes) {
    picture("data/art/a.tga", 1, 2, 3);
    picture("data/art/ac.tga", 0, 0, 0);
    sprite("data/fx/walk.spr");
    // Takes index 0, which accepts no links, so that A gets an index the calls below can link to.
    create("data\\art\\a.tga", DEF_LINK_IMAGE, "Null");
    const i32 a = create("data\\art\\a.tga", DEF_LINK_IMAGE, "A");
    def_create_or_add_link("data\\fx\\walk.spr", DEF_LINK_ANIM, a, "", 0, 1.0f);
    def_create_or_add_link("data\\models\\m", DEF_LINK_MODEL, a, "", 0, 1.0f);
    const i32 set = create("data\\fx\\walk.spr", DEF_LINK_ANIM_SET, "Set", 1);
    def_create_or_add_link("data\\fx\\walk.spr", DEF_LINK_ANIM_SET, set, "", 3, 1.0f);
    // A copy that shares A's graphics, as LINKEDRESOURCE makes.
    ASSERT_LT(resource_def_count, RESOURCE_DEF_MAX);
    // Copying the row copies its picture pointers too, so two rows now name the same blocks.
    resource_def_table[resource_def_count] = resource_def_table[a];
    // Marks the copy as borrowing from A, so unloading must leave its graphics alone and free them
    // once, through A.
    resource_def_table[resource_def_count].linked_def = a;
    ++resource_def_count;
    EXPECT_GT(memory_tracked_total, baseline);
    def_unload_all();
    EXPECT_EQ(resource_def_count, 0);
    // A block left behind would keep the total above the baseline, and one counted off twice would
    // take it below.
    EXPECT_EQ(memory_tracked_total, baseline);
}

}  // namespace

}  // namespace resource_defs_test_cpp
