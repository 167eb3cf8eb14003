// The editor's resource preview box, drawn into the 800 x 600 display: the
// picture scaled into the box, the sprite playing frame by frame, the model
// turning, and nothing of any of them outside the box.
#include <filesystem>
#include <string>
#include <vector>

#include "media/image.h"
#include "media/sprite_writer.h"
#include "platform/display.h"
#include "platform/input.h"
#include "render3d/model.h"
#include "support/bse_bytes.h"
#include "tool_fixture.h"
#include "tools/editor_resources.h"

namespace editor_preview_test_cpp {

namespace {

using tool_test::frame_pixels;

constexpr i32 BOX_X = 472, BOX_Y = 56, BOX_W = 124, BOX_H = 124;
// The name's glyphs reach this far above the box.
constexpr i32 NAME_ROWS = 24;

class EditorPreview : public tool_test::ToolScreen {
  protected:
    void SetUp() override {
        ToolScreen::SetUp();
        picture("data/art/wide.tga", 300, 100, 0x03E0);
        picture("data/art/icon.tga", 8, 8, 0x7C00);
        // A sprite of three frames, each of its own colour round a keyed corner.
        std::vector<std::vector<u16>> px;
        std::vector<SpriteFrameSource> frames;
        for (u16 c : {u16{0x001F}, u16{0x03E0}, u16{0x7C00}}) {
            px.emplace_back(10 * 10, c);
            px.back()[0] = 0;
        }
        for (const auto& p : px)
            frames.push_back({10, 10, p.data(), nullptr, 0, nullptr, nullptr});
        std::filesystem::create_directories("data/art");
        ASSERT_EQ(img_write_sprite_file("data/art/three.spr", SPRITE_FILE_PLAIN, frames.data(), 3), 1);
        write_text("data/models/tri.bse", BseBytes::triangle().bytes());
    }
    void TearDown() override {
        ed_free_global_resources();
        mdl_free_all();
        ToolScreen::TearDown();
    }
    static void picture(const std::string& path, i32 w, i32 h, u16 colour) {
        std::vector<u16> px(static_cast<size_t>(w * h), colour);
        px[0] = 0; // the key
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(img_write_tga(path.c_str(), px.data(), w, h), 1);
    }
    static ResourceDef* resource(const char* path, i32 kind, const char* name) {
        const i32 i = ed_add_global_resource(path, kind, 0, name, 0);
        return &editor_global_resource_table[i];
    }
    // Draws the preview on a cleared frame; the pixels that changed, as
    // counts inside the box, above it (name and icon) and anywhere else.
    struct Drawn {
        i32 inside = 0, above = 0, elsewhere = 0;
        u16 centre = 0;
    };
    static Drawn draw(ResourceDef* r, i32 x = BOX_X, i32 y = BOX_Y, i32 w = BOX_W, i32 h = BOX_H) {
        plat_clear_frame_buffer();
        ed_draw_resource_preview(x, y, w, h, r);
        const std::vector<u16> px = frame_pixels();
        Drawn d;
        for (i32 py = 0; py < 600; ++py)
            for (i32 pxl = 0; pxl < 800; ++pxl) {
                if (px[static_cast<size_t>(py) * 800 + pxl] == 0) continue;
                if (pxl >= x && pxl < x + w && py >= y && py < y + h)
                    ++d.inside;
                else if (py >= y - NAME_ROWS && py < y && pxl >= x && pxl < x + w)
                    ++d.above;
                else
                    ++d.elsewhere;
            }
        d.centre = px[static_cast<size_t>(y + h / 2) * 800 + x + w / 2];
        return d;
    }
};

TEST_F(EditorPreview, PictureIsScaledIntoTheBoxWithNameAndIconAbove) {
    ResourceDef* r = resource("data\\art\\wide.tga", DEF_LINK_IMAGE, "Wide");
    ASSERT_TRUE(img_load_image("data\\art\\icon.tga", &r->icon));
    const Drawn d = draw(r);
    // 300 x 100 into 108 x 108: 108 x 36 of green.
    EXPECT_GT(d.inside, 108 * 36 - 200);
    EXPECT_LE(d.inside, 108 * 36);
    EXPECT_GT(d.above, 0);
    EXPECT_EQ(d.elsewhere, 0);
    EXPECT_EQ(d.centre, 0x03E0);
}

TEST_F(EditorPreview, SpritePlaysOneFramePerCallAndStartsAgain) {
    ResourceDef* r = resource("data\\art\\three.spr", DEF_LINK_ANIM, "Three");
    const u16 expected[] = {0x001F, 0x03E0, 0x7C00, 0x001F};
    for (u16 colour : expected) {
        const Drawn d = draw(r);
        EXPECT_EQ(d.centre, colour);
        EXPECT_EQ(d.elsewhere, 0);
    }
}

TEST_F(EditorPreview, ModelTurnsInsideTheBoxAndNothingLeavesIt) {
    ResourceDef* r = resource("data\\models\\tri", DEF_LINK_MODEL, "Tri");
    ASSERT_TRUE(mdl_row(static_cast<i32>(r->graphic & GFX_MODEL_HANDLE_MASK)));
    std::vector<i32> inside;
    std::vector<u16> first;
    for (i32 call = 0; call < 3; ++call) {
        const Drawn d = draw(r);
        EXPECT_GT(d.inside, 0);
        EXPECT_EQ(d.elsewhere, 0);
        if (call == 0) first = frame_pixels();
    }
    EXPECT_NE(frame_pixels(), first); // it turned
    // A box smaller than what a picture would fill keeps everything inside.
    ResourceDef* wide = resource("data\\art\\wide.tga", DEF_LINK_IMAGE, "Wide");
    const Drawn small = draw(wide, 100, 300, 20, 20);
    EXPECT_GT(small.inside, 0);
    EXPECT_EQ(small.elsewhere, 0);
}

// The 9 key steps an animated model, once for each press when it is let go,
// and the position wraps after the last frame.
TEST_F(EditorPreview, NineKeyStepsAnAnimatedModel) {
    BseBytes b = BseBytes::triangle();
    b.frame_count = 2;
    b.frames = {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 0, 20, 0, 0, 0, 20, 0};
    write_text("data/models/anim.bse", b.bytes());
    ResourceDef* r = resource("data\\models\\anim", DEF_LINK_MODEL, "Anim");
    ModelRecord* m = mdl_row(static_cast<i32>(r->graphic & GFX_MODEL_HANDLE_MASK));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->frame_count, 2);
    auto x_of_corner_1 = [&] { return m->mesh.vertices[3]; };
    draw(r);
    const f32 at_start = x_of_corner_1();
    std::vector<f32> seen;
    for (i32 press = 0; press < 4; ++press) {
        inject_key('9', true);
        plat_pump_frame();
        draw(r);
        EXPECT_EQ(x_of_corner_1(), seen.empty() ? at_start : seen.back()) << "moves only when let go";
        inject_key('9', false);
        plat_pump_frame();
        draw(r);
        seen.push_back(x_of_corner_1());
    }
    EXPECT_NE(seen[0], at_start);
    EXPECT_NE(seen[1], seen[0]);
    EXPECT_EQ(seen[3], at_start); // two frames, one step between: four positions
}

TEST_F(EditorPreview, NoResourceDrawsNothing) {
    const Drawn d = draw(nullptr);
    EXPECT_EQ(d.inside + d.above + d.elsewhere, 0);
}

} // namespace

}  // namespace editor_preview_test_cpp
