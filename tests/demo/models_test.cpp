// The demo's 3D models: their files agree with an independent reader written
// from the block table, and the mission's definitions load them with each
// side's camouflage, the bitmap texture, the shadows and the animation.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "demo_definitions.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "render3d/bse.h"
#include "render3d/cammo.h"
#include "render3d/model.h"
#include "sim/resource_defs.h"
#include "support/harness.h"

namespace models_test_cpp {

namespace {

// What the reader in tests/render3d prints for a file; empty when it refused it.
std::string python_reads(const std::string& file) {
    // DUNMERE_FIXTURES is tests/demo/fixtures, a folder that need not exist.
    const std::string fixtures = DUNMERE_FIXTURES;
    const std::string script = fixtures.substr(0, fixtures.rfind("/demo/fixtures")) + "/render3d/read_bse.py";
    if (!std::filesystem::exists(script)) return "no reader at " + script;
    const std::string command = "python3 '" + script + "' '" + file + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    return pclose(p) == 0 ? out : "refused: " + out;
}

u32 fnv1a(u32 h, const void* data, size_t n) {
    const u8* b = static_cast<const u8*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

// The same hash over what the game's reader put into the row.
u32 checksum_of(const ModelRecord& m) {
    const Mesh& mesh = m.mesh;
    const size_t F = static_cast<size_t>(mesh.face_count), V = static_cast<size_t>(mesh.vertex_count);
    u32 h = 2166136261u;
    h = fnv1a(h, mesh.vertices, V * 12);
    for (size_t f = 0; f < F; ++f) h = fnv1a(h, &mesh.faces[f], 16);
    h = fnv1a(h, mesh.face_colours, F * 9);
    h = fnv1a(h, mesh.face_uvs, F * 24);
    h = fnv1a(h, mesh.face_flags, F * 4);
    if (m.frame_count > 0) h = fnv1a(h, m.frames, V * static_cast<size_t>(m.frame_count) * 12);
    if (mesh.animated_uvs) h = fnv1a(h, mesh.animated_uvs, F * static_cast<size_t>(m.frame_count) * 24);
    return h;
}

TEST(DemoModels, EveryModelFileReadsAlikeInBothReaders) {
    const std::string folder = demo_data_folder() + "/data/models";
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    mdl_reset_all();
    i32 files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string path = entry.path().string();
        if (entry.path().extension() != ".BSE") continue;
        SCOPED_TRACE(path);
        ++files;
        const std::string independent = python_reads(path);
        i32 F = -1, V = -1, N = -1;
        char scale[32] = {};
        unsigned long sum = 0;
        ASSERT_EQ(std::sscanf(independent.c_str(), "faces %d vertices %d frames %d scale %31s checksum %lu", &F, &V, &N,
                              scale, &sum),
                  5)
            << independent;
        // Read at the scale written, so that nothing is rescaled.
        ModelRecord& m = model_table[0];
        m = ModelRecord{};
        m.in_use = 1;
        m.draw_scale = std::strcmp(scale, "none") == 0 ? 1.35f : std::stof(scale);
        ASSERT_EQ(mdl_read_bse(path.c_str(), 0), 1);
        EXPECT_EQ(m.mesh.face_count, F);
        EXPECT_EQ(m.mesh.vertex_count, V);
        EXPECT_EQ(m.frame_count, N);
        EXPECT_EQ(checksum_of(m), static_cast<u32>(sum));
        mdl_free(0);
    }
    EXPECT_EQ(files, 6);
}

TEST(DemoModels, TheIndependentReaderRefusesADamagedFile) {
    TempFolder folder;
    const std::string good = demo_data_folder() + "/data/models/jet.BSE";
    const std::string cut = folder.root() + "/cut.BSE";
    std::filesystem::copy_file(good, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(good) - 100);
    const std::string out = python_reads(cut);
    EXPECT_EQ(out.rfind("refused: bad model file", 0), 0u) << out;
}

class DemoModelMission : public DemoDefinitions {
  protected:
    void SetUp() override {
        DemoDefinitions::SetUp();
        mdl_reset_all();
        messages = load("data\\missions\\miss01.mis");
    }
    void TearDown() override {
        DemoDefinitions::TearDown();
        mdl_reset_all();
        for (i32 slot = 0; slot < CAMMO_SLOTS; ++slot) {
            tex_set_cammo_names("", "", slot);
            tex_reload_cammo_texture(slot);
        }
    }
    std::string messages;
};

TEST_F(DemoModelMission, EachSideWearsItsOwnCamouflage) {
    EXPECT_EQ(messages, "");
    ModelRecord* us = model_of("Armour_US");
    ModelRecord* ila = model_of("Armour_ILA");
    ASSERT_NE(us, nullptr);
    ASSERT_NE(ila, nullptr);
    ASSERT_NE(us, ila);
    EXPECT_EQ(us->mesh.face_count, 60);
    EXPECT_EQ(us->light_mode, MODEL_LIGHT_VERTEX);
    const Image& a = us->textures[0].image;
    const Image& b = ila->textures[0].image;
    ASSERT_NE(a.pixels, nullptr);
    ASSERT_NE(b.pixels, nullptr);
    ASSERT_EQ(a.width, 128);
    ASSERT_EQ(b.height, a.height);
    // The same file under two patterns: the plates differ, the seams the
    // mask keeps clear do not.
    i32 differ = 0;
    for (i32 i = 0; i < a.width * a.height; ++i) differ += a.pixels[i] != b.pixels[i];
    EXPECT_GT(differ, a.width * a.height / 2);
    EXPECT_EQ(a.pixels[0], b.pixels[0]);
    EXPECT_EQ(us->mesh.texture_pixels, a.pixels);
    EXPECT_EQ(current_cammo_slot, -1);
}

TEST_F(DemoModelMission, TheOtherModelsCarryTheirSettings) {
    ModelRecord* hangar = model_of("Hangar");
    ASSERT_NE(hangar, nullptr);
    // The bitmap texture, its black kept visible.
    EXPECT_STREQ(hangar->textures[0].path, "DATA\\MODELS\\HANGAR.BMP");
    ASSERT_NE(hangar->mesh.texture_pixels, nullptr);
    EXPECT_EQ(hangar->mesh.texture_height, 64);
    EXPECT_EQ(hangar->mesh.texture_pixels[(36 + 13) * 128 + 50], 1);
    EXPECT_EQ(hangar->shadow_image, 1);

    ModelRecord* jet = model_of("Jet");
    ASSERT_NE(jet, nullptr);
    EXPECT_EQ(jet->shadow_image, 2);
    i32 glass = 0;
    for (i32 f = 0; f < jet->mesh.face_count; ++f) glass += (jet->mesh.face_flags[f] & FACE_TRANSLUCENT) != 0;
    EXPECT_EQ(glass, 12);

    // The windmill's sails turn through four stored frames, which the
    // definition copies.
    ModelRecord* mill = model_of("Windmill");
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->frame_count, 4);
    EXPECT_EQ(mill->frame_steps, 3);
    const DefGraphics& g = def_graphics_table[def_find_by_name("Windmill")];
    EXPECT_EQ(g.frame_count_2, 4);
    EXPECT_EQ(g.anim_buffer_bytes[0], mill->mesh.vertex_count * 4 * 12);

    // The first model draw loads the shadow pictures.
    mdl_load_shadow_textures();
    for (i32 n = 0; n < 3; ++n) EXPECT_NE(shadow_image_table[n].image.pixels, nullptr) << n;
    EXPECT_EQ(shadow_image_table[3].image.pixels, nullptr);
}

}  // namespace

}  // namespace models_test_cpp
