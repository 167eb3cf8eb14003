// The model viewer played with injected keys and clicks on models written
// here, on an outside scene export (tests/render3d/fixtures, from Debian's
// assimp-testmodels) and on the demo set's animated radar.
#include "tools/model_viewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/clock.h"
#include "media/sprite.h"
#include "platform/startup.h"
#include "render3d/cammo.h"
#include "render3d/model_draw.h"
#include "sim/rotation.h"
#include "tool_fixture.h"

namespace model_viewer_test_cpp {

namespace {

using namespace tool_test;

// A four-sided solid whose first corner rises one unit a frame.
std::string tetra_ase(i32 frames) {
    const f32 corners[4][3] = {{0, 0, -10}, {10, 0, 0}, {-5, 8, 0}, {-5, -8, 0}};
    auto vertex_list = [&](f32 lift) {
        std::string s = "\t\t*MESH_VERTEX_LIST {\n";
        for (i32 i = 0; i < 4; ++i) {
            char line[96];
            std::snprintf(line, sizeof line, "\t\t\t*MESH_VERTEX %d\t%.4f\t%.4f\t%.4f\n", i, corners[i][0], corners[i][1],
                          corners[i][2] - (i == 0 ? lift : 0.0f));
            s += line;
        }
        return s + "\t\t}\n";
    };
    std::string s = "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"Tetra\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n"
                    "\t\t*MESH_NUMVERTEX 4\n\t\t*MESH_NUMFACES 4\n" +
                    vertex_list(0) + "\t\t*MESH_FACE_LIST {\n";
    const i32 faces[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}};
    for (i32 f = 0; f < 4; ++f)
        s += "\t\t\t*MESH_FACE " + std::to_string(f) + ": A: " + std::to_string(faces[f][0]) + " B: " +
             std::to_string(faces[f][1]) + " C: " + std::to_string(faces[f][2]) + " AB: 1 BC: 1 CA: 1\t*MESH_MTLID 0\n";
    s += "\t\t}\n\t}\n";
    if (frames > 0) {
        s += "\t*MESH_ANIMATION {\n";
        for (i32 k = 0; k < frames; ++k)
            s += "\t\t*MESH {\n\t\t\t*TIMEVALUE " + std::to_string(k * 160) + "\n" + vertex_list(static_cast<f32>(k)) +
                 "\t\t}\n";
        s += "\t}\n";
    }
    return s + "}\n";
}

std::vector<f32> vertices_of(i32 row) {
    const ModelRecord* m = mdl_row(row);
    if (!m) return {};
    return std::vector<f32>(m->mesh.vertices, m->mesh.vertices + m->mesh.vertex_count * 3);
}
std::vector<f32> frames_of(i32 row) {
    const ModelRecord* m = mdl_row(row);
    if (!m || !m->frames) return {};
    return std::vector<f32>(m->frames, m->frames + static_cast<size_t>(m->frame_count) * m->mesh.vertex_count * 3);
}
f32 largest_difference(const std::vector<f32>& a, const std::vector<f32>& b) {
    EXPECT_EQ(a.size(), b.size());
    f32 worst = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}
std::string viewer_text() {
    char text[256];
    tool_model_viewer_text(text, sizeof text);
    return text;
}

class ModelViewerScreen : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        r3d_build_rotation_tables();
        mdl_free_all();
        mesh_loader_prefers_bse = 1;
        write_text("data/models/tetra.ase", tetra_ase(10));
        write_text("data/models/still.ase", tetra_ase(0));
    }
    void TearDown() override {
        mdl_free_all();
        mesh_loader_prefers_bse = 1;
        for (auto& slot : cammo_names) slot[0][0] = slot[1][0] = '\0';
        ToolScreen::TearDown();
    }

    // Runs the viewer; Escape goes down at frame `end`.
    void run(i32 end, const std::function<void(i32)>& script) {
        frame_number = 0;
        frame_script = [=](i32 f) {
            script(f);
            if (f == end) inject_key(VK_ESCAPE, true);
        };
        tool_run_model_viewer();
        inject_key(VK_ESCAPE, false);
        plat_pump_frame();
    }
    // L pressed at frame `at`: the open dialog answers `name`.
    static void open_at(i32 f, i32 at, const char* name) {
        if (f == at) answer_dialog(name);
        key(f, at, 'L');
    }
    static ModelRecord* shown() { return mdl_row(model_viewer.model); }
};

// Holding P changes the lighting once, when it is let go.
TEST_F(ModelViewerScreen, PChangesTheLightingOncePerPress) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::vector<i32> modes;
    run(20, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        key(f, 4, 'P', 6);
        key(f, 13, 'P', 2);
        modes.push_back(model_viewer.light_mode);
    });
    // Input given at frame f is pumped at the start of frame f + 1 and acted
    // on at its end: frame f + 2 shows it.
    const std::vector<i32> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};
    EXPECT_EQ(modes, expected);
    EXPECT_EQ(model_viewer.model, -1) << "the model is freed at the end";
}

// Ten frames at interpolation 3: the counter runs 0..39 and wraps, the key
// frame shown is the counter / 4, and at each multiple of 4 the mesh stands
// on that frame.
TEST_F(ModelViewerScreen, AnimationStepsThroughEveryInterpolatedPosition) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::vector<i32> counters;
    std::vector<std::string> texts;
    f32 worst = 0;
    i32 frames = 0;
    run(60, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        key(f, 4, VK_DOWN, 3);
        key(f, 10, 'A', 42);
        if (f == 3) frames = shown() ? shown()->frame_count : -1;
        if (f >= 12 && f <= 53) {
            counters.push_back(model_viewer.counter);
            texts.push_back(viewer_text());
            const ModelRecord* m = shown();
            if (m && model_viewer.counter % 4 == 0) {
                const i32 k = model_viewer.counter / 4;
                const std::vector<f32> frame(m->frames + k * 12, m->frames + k * 12 + 12);
                worst = std::max(worst, largest_difference(vertices_of(model_viewer.model), frame));
            }
        }
    });
    ASSERT_EQ(frames, 10);
    EXPECT_EQ(model_viewer.interpolation, 3);
    ASSERT_EQ(counters.size(), 42u);
    for (size_t i = 0; i < counters.size(); ++i) {
        EXPECT_EQ(counters[i], static_cast<i32>((i + 1) % 40)) << i;
        EXPECT_EQ(texts[i], "Key Frame = " + std::to_string(counters[i] / 4) +
                                "\nZOOM = 1.00\nInterpolation = 3\nLgt = Face, 512,400,640")
            << i;
    }
    EXPECT_LT(worst, 1e-5f);
}

// Four quarter turns, about either axis, bring every vertex and every frame
// vertex back within 1e-5; the scale steps add up in the shown scale.
TEST_F(ModelViewerScreen, TurnsComeBackAndScaleStepsAccumulate) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::vector<f32> start, start_frames, after_one, after_four, flipped_four, scaled;
    f32 shown_scale = 0, shown_centre = 0;
    std::string scale_text;
    run(60, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        if (f == 4) {
            start = vertices_of(model_viewer.model);
            start_frames = frames_of(model_viewer.model);
        }
        for (i32 k = 0; k < 4; ++k) key(f, 5 + 3 * k, 'R');
        if (f == 8) after_one = vertices_of(model_viewer.model);
        if (f == 18) after_four = vertices_of(model_viewer.model);
        for (i32 k = 0; k < 4; ++k) key(f, 20 + 3 * k, 'F');
        if (f == 33) flipped_four = vertices_of(model_viewer.model);
        key(f, 35, VK_ADD, 2);
        if (f == 40) {
            scaled = vertices_of(model_viewer.model);
            shown_scale = model_viewer.shown_scale;
            char text[64];
            std::snprintf(text, sizeof text, "Scale = %f", static_cast<f64>(model_viewer.shown_scale));
            scale_text = text;
        }
        key(f, 42, VK_LEFT, 3);
        if (f == 47) shown_centre = model_viewer.shown_centre;
    });
    EXPECT_GT(largest_difference(after_one, start), 1.0f);
    EXPECT_LT(largest_difference(after_four, start), 1e-5f);
    EXPECT_LT(largest_difference(flipped_four, start), 1e-5f);
    EXPECT_NEAR(shown_scale, 1.0201f, 1e-6f);
    EXPECT_EQ(scale_text, "Scale = 1.020100");
    for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(scaled[i], start[i] * 1.0201f, 1e-4f) << i;
    EXPECT_NEAR(shown_centre, -0.003f, 1e-6f);
}

// The frames are turned with the mesh.
TEST_F(ModelViewerScreen, EditsReachTheAnimationFrames) {
    const i32 row = mdl_load("data\\models\\tetra.ase", 1.0f, 0, -1);
    ASSERT_GE(row, 0);
    tool_reset_model_viewer();
    model_viewer.model = row;
    host_dialog_script_answer(HOST_ANSWER_NO);
    mdl_free(row);
    tool_open_model_file("data\\models\\tetra.ase");
    const i32 shown_row = model_viewer.model;
    const std::vector<f32> frames = frames_of(shown_row);
    ASSERT_EQ(frames.size(), 10u * 4 * 3);
    tool_rotate_model(shown_row);
    tool_shift_model(shown_row, 0.5f);
    const std::vector<f32> moved = frames_of(shown_row);
    Matrix3 turn;
    r3d_get_rotation_matrix(&turn, AXIS_Z, -1024);
    for (size_t i = 0; i < frames.size(); i += 3) {
        f32 x = frames[i], y = frames[i + 1], z = frames[i + 2];
        r3d_rotate_vector(&turn, &x, &y, &z);
        EXPECT_NEAR(moved[i], x + 0.5f, 1e-5f) << i;
        EXPECT_NEAR(moved[i + 1], y, 1e-5f) << i;
        EXPECT_NEAR(moved[i + 2], z, 1e-5f) << i;
    }
    mdl_free(shown_row);
}

// A picture asks whether it is the camouflage; either way the last model
// comes back. After a scene export not saved there is no last model.
TEST_F(ModelViewerScreen, APictureSetsTheCamouflageAndReloadsTheLastModel) {
    write_text("data/models/camo.tga", "");
    host_dialog_script_answer(HOST_ANSWER_YES);  // save tetra as a binary model
    host_dialog_script_answer(HOST_ANSWER_NO);   // not the camouflage
    host_dialog_script_answer(HOST_ANSWER_YES);  // the camouflage
    host_dialog_script_answer(HOST_ANSWER_NO);   // still.ase not saved
    host_dialog_script_answer(HOST_ANSWER_NO);   // not the camouflage
    std::string after_no, after_yes, last_after_export;
    i32 model_after_none = 0;
    char mask[CAMMO_NAME_SIZE] = "";
    run(30, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        open_at(f, 5, "data\\models\\camo.tga");
        if (f == 8) after_no = shown() ? shown()->name : "none";
        open_at(f, 10, "data\\models\\camo.tga");
        if (f == 13) {
            after_yes = shown() ? shown()->name : "none";
            std::snprintf(mask, sizeof mask, "%s", cammo_names[0][1]);
        }
        open_at(f, 15, "data\\models\\still.ase");
        if (f == 18) last_after_export = model_viewer.last_model;
        open_at(f, 20, "data\\models\\camo.tga");
        if (f == 23) model_after_none = model_viewer.model;
    });
    EXPECT_EQ(after_no, "data\\models\\tetra.BSE");
    EXPECT_EQ(after_yes, "data\\models\\tetra.BSE");
    EXPECT_STREQ(cammo_names[0][0], "data\\models\\camo.tga");
    EXPECT_STREQ(mask, "data\\models\\camoa.tga");
    EXPECT_EQ(current_cammo_slot, 0);
    EXPECT_EQ(last_after_export, "none.non");
    EXPECT_EQ(model_after_none, -1);
    EXPECT_TRUE(std::filesystem::exists(root() + "/data/models/tetra.BSE"));
}

// The mask's name is built within its buffer: a picture name that leaves no
// room for the "a" is refused with a message, and the slot keeps its names.
TEST_F(ModelViewerScreen, ACamouflageNameTooLongForItsMaskIsRefused) {
    const std::string folder = "data\\" + std::string(CAMMO_NAME_SIZE - 15, 'c');
    const std::string name = folder + "\\camo.tga";
    ASSERT_EQ(name.size(), static_cast<size_t>(CAMMO_NAME_SIZE - 1));
    tex_set_cammo_names("old.tga", "olda.tga", 0);
    tool_reset_model_viewer();
    host_dialog_script_answer(HOST_ANSWER_YES);
    tool_open_model_file(name.c_str());
    EXPECT_NE(std::strstr(host_dialog_last_text(), "too long"), nullptr);
    EXPECT_STREQ(cammo_names[0][0], "old.tga");
    EXPECT_STREQ(cammo_names[0][1], "olda.tga");
}

// S saves under a chosen name; the file loads back to the same mesh.
TEST_F(ModelViewerScreen, SSavesTheModelUnderAChosenName) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::vector<f32> shown_vertices;
    std::string open_title, open_filter;
    run(12, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        if (f == 3) {
            open_title = host_dialog_last_file_dialog_title();
            open_filter = host_dialog_last_file_dialog_filter();
        }
        if (f == 4) answer_dialog("data\\models\\saved.bse");
        key(f, 4, 'S');
        if (f == 8) shown_vertices = vertices_of(model_viewer.model);
    });
    EXPECT_EQ(open_title, "Open A Model File.");
    EXPECT_EQ(open_filter, "ALL Model Files: *.ASE;*.QMD;*.BSE;*.TGA;");
    ASSERT_EQ(host_dialog_file_dialog_count(), 2);
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Save A BSE Model File.");
    EXPECT_STREQ(host_dialog_last_file_dialog_filter(), "BSE Files .BSE");
    host_files_forget_listings();
    const i32 row = mdl_load("data\\models\\saved.BSE", 1.0f, 0, -1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(mdl_row(row)->frame_count, 10);
    EXPECT_LT(largest_difference(vertices_of(row), shown_vertices), 1e-6f);
}

// The mouse turns, moves and zooms the view; F1 puts it all back.
TEST_F(ModelViewerScreen, TheMouseMovesTheViewAndF1ResetsIt) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    ModelViewer dragged{}, zoomed{}, reset{};
    run(30, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        if (f == 4) inject_mouse_move(100, 100);
        if (f == 5) inject_mouse_button(HOST_BUTTON_RIGHT, true);
        if (f == 6) inject_mouse_move(110, 95);
        if (f == 7) inject_mouse_button(HOST_BUTTON_RIGHT, false);
        if (f == 9) dragged = model_viewer;
        if (f == 10) {
            inject_key(VK_CONTROL, true);
            inject_mouse_button(HOST_BUTTON_RIGHT, true);
        }
        if (f == 11) inject_mouse_move(78, 95);
        if (f == 12) {
            inject_mouse_button(HOST_BUTTON_RIGHT, false);
            inject_key(VK_CONTROL, false);
        }
        if (f == 14) zoomed = model_viewer;
        key(f, 16, VK_F1);
        if (f == 18) reset = model_viewer;
    });
    EXPECT_EQ(dragged.angle[0], 4 * 5);
    EXPECT_EQ(dragged.angle[1], 4 * -10);
    EXPECT_FLOAT_EQ(zoomed.zoom, 1.0f + 32.0f / 64.0f);
    EXPECT_EQ(reset.angle[0], 0);
    EXPECT_EQ(reset.angle[1], 0);
    EXPECT_FLOAT_EQ(reset.zoom, 1.0f);
    EXPECT_EQ(reset.x, 320);
    EXPECT_EQ(reset.y, 240);
}

// The left button alone carries the model with the hand; with Ctrl it rolls
// the view by four units a pixel.
TEST_F(ModelViewerScreen, TheLeftButtonMovesTheModelAndWithCtrlRollsIt) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    ModelViewer moved{}, rolled{};
    run(20, [&](i32 f) {
        open_at(f, 1, "data\\models\\still.ase");
        if (f == 4) inject_mouse_move(300, 200);
        if (f == 5) inject_mouse_button(HOST_BUTTON_LEFT, true);
        if (f == 6) inject_mouse_move(340, 230);
        if (f == 7) inject_mouse_button(HOST_BUTTON_LEFT, false);
        if (f == 9) moved = model_viewer;
        if (f == 10) {
            inject_key(VK_CONTROL, true);
            inject_mouse_button(HOST_BUTTON_LEFT, true);
        }
        if (f == 11) inject_mouse_move(330, 230);
        if (f == 12) {
            inject_mouse_button(HOST_BUTTON_LEFT, false);
            inject_key(VK_CONTROL, false);
        }
        if (f == 14) rolled = model_viewer;
    });
    EXPECT_EQ(moved.x, 320 + 40);
    EXPECT_EQ(moved.y, 240 + 30);
    EXPECT_EQ(moved.angle[2], 0);
    EXPECT_EQ(rolled.angle[2], 4 * 10);
    EXPECT_EQ(rolled.x, moved.x) << "a roll does not move the model";
    EXPECT_EQ(rolled.angle[0], 0);
}

// Ctrl with Up / Down, Left / Right and 1 / 2 steps the three light factors
// by one a frame while held; without Ctrl, Right recentres and keypad minus
// scales down, and Up / Down leave a model without frames alone.
TEST_F(ModelViewerScreen, CtrlStepsTheLightFactorsAndTheKeysAloneEditTheModel) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::string lit;
    std::vector<f32> start, edited;
    f32 centre = 0, scale = 0;
    i32 interpolation = -1;
    run(32, [&](i32 f) {
        open_at(f, 1, "data\\models\\still.ase");
        if (f == 3) start = vertices_of(model_viewer.model);
        if (f == 4) inject_key(VK_CONTROL, true);
        key(f, 5, VK_UP, 3);
        key(f, 9, VK_RIGHT, 2);
        key(f, 12, '1', 1);
        key(f, 14, '2', 4);
        if (f == 19) inject_key(VK_CONTROL, false);
        if (f == 21) lit = viewer_text();
        key(f, 22, VK_RIGHT, 2);
        key(f, 22, VK_SUBTRACT, 1);
        key(f, 22, VK_DOWN, 2);
        if (f == 27) {
            centre = model_viewer.shown_centre;
            scale = model_viewer.shown_scale;
            interpolation = model_viewer.interpolation;
            edited = vertices_of(model_viewer.model);
        }
    });
    EXPECT_EQ(lit, "Key Frame = 0\nZOOM = 1.00\nInterpolation = 0\nLgt = Face, 515,398,637");
    EXPECT_NEAR(centre, 0.002f, 1e-6f);
    EXPECT_NEAR(scale, 0.99f, 1e-6f);
    EXPECT_EQ(interpolation, 0);
    ASSERT_EQ(edited.size(), start.size());
    for (size_t i = 0; i < start.size(); i += 3) {
        EXPECT_NEAR(edited[i], (start[i] + 0.02f) * 0.99f, 1e-3f) << i;
        EXPECT_NEAR(edited[i + 1], start[i + 1] * 0.99f, 1e-4f) << i;
    }
}

// A cancelled dialog changes nothing: L keeps the model shown, and S with
// nothing chosen writes no file.
TEST_F(ModelViewerScreen, ACancelledDialogChangesNothing) {
    host_dialog_script_answer(HOST_ANSWER_NO);
    i32 before = -2, after = -2;
    std::vector<f32> vertices_before, vertices_after;
    run(14, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        if (f == 4) {
            before = model_viewer.model;
            vertices_before = vertices_of(model_viewer.model);
        }
        open_at(f, 5, "");
        key(f, 8, 'S');  // nothing queued: cancelled
        if (f == 12) {
            after = model_viewer.model;
            vertices_after = vertices_of(model_viewer.model);
        }
    });
    EXPECT_GE(before, 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(vertices_after, vertices_before);
    EXPECT_EQ(host_dialog_file_dialog_count(), 3);
    EXPECT_STREQ(host_dialog_last_file_dialog_title(), "Save A BSE Model File.");
    for (const auto& e : std::filesystem::directory_iterator(root() + "/data/models"))
        EXPECT_NE(e.path().extension(), ".BSE") << e.path();
}

// A model that fails to load leaves the viewer without one: only the empty
// viewer's lines are shown.
TEST_F(ModelViewerScreen, AModelThatFailsToLoadLeavesNone) {
    write_text("data/models/broken.bse", "not a model at all");
    host_dialog_script_answer(HOST_ANSWER_NO);
    i32 model = -2;
    std::string text;
    run(12, [&](i32 f) {
        open_at(f, 1, "data\\models\\tetra.ase");
        open_at(f, 5, "data\\models\\broken.bse");
        if (f == 9) {
            model = model_viewer.model;
            text = viewer_text();
        }
    });
    EXPECT_EQ(model, -1);
    EXPECT_EQ(text, "Key Frame = 0\nZOOM = 1.00\nInterpolation = 0\nLight Type = Face");
}

// Each frame takes 32 ms of the clock, waited for and not spun: on the fake
// clock the viewer's waits move it on by exactly that.
TEST_F(ModelViewerScreen, FramesArePacedOnTheClock) {
    u32 first = 0, last = 0;
    run(12, [&](i32 f) {
        if (f == 1) first = host_tick_ms();
        if (f == 11) last = host_tick_ms();
    });
    EXPECT_EQ(last - first, 10u * 32u);
}

// An animation whose frames would take more than the game's animation
// buffers hold is refused with a message; the model itself stays.
TEST_F(ModelViewerScreen, AnAnimationTooLargeIsRefused) {
    // 2731 vertices x 2048 frames x 12 bytes is just over 64 MiB.
    std::string s = "*3DSMAX_ASCIIEXPORT\t200\n*GEOMOBJECT {\n\t*NODE_NAME \"Many\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n"
                    "\t\t*MESH_NUMVERTEX 2731\n\t\t*MESH_NUMFACES 1\n\t\t*MESH_VERTEX_LIST {\n";
    for (i32 i = 0; i < 2731; ++i)
        s += "\t\t\t*MESH_VERTEX " + std::to_string(i) + "\t" + std::to_string(i % 50) + "\t" + std::to_string(i / 50) +
             "\t0\n";
    s += "\t\t}\n\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0: A: 0 B: 1 C: 60 AB: 1 BC: 1 CA: 1\t*MESH_MTLID 0\n\t\t}\n\t}\n"
         "\t*MESH_ANIMATION {\n";
    for (i32 k = 0; k < VIEWER_ASE_FRAMES_MAX; ++k) s += "\t\t*MESH {\n\t\t\t*TIMEVALUE " + std::to_string(k) + "\n\t\t}\n";
    s += "\t}\n}\n";
    write_text("data/models/many.ase", s);
    tool_reset_model_viewer();
    host_dialog_script_answer(HOST_ANSWER_OK);
    host_dialog_script_answer(HOST_ANSWER_NO);
    tool_open_model_file("data\\models\\many.ase");
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->frame_count, 0);
    EXPECT_EQ(shown()->frames, nullptr);
    EXPECT_EQ(host_dialog_count(), 2);
    mdl_free(model_viewer.model);
}

// A scene export nobody here wrote, saved as a binary model, loads back to
// the same vertices and faces.
TEST_F(ModelViewerScreen, AnOutsideSceneExportBecomesABinaryModel) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/../../render3d/fixtures/ThreeCubesGreen.ASE", std::ios::binary);
    ASSERT_TRUE(in.good());
    write_text("data/models/cubes.ase", std::string(std::istreambuf_iterator<char>(in), {}));
    tool_reset_model_viewer();
    host_dialog_script_answer(HOST_ANSWER_YES);
    tool_open_model_file("data\\models\\cubes.ase");
    const ModelRecord* from_ase = shown();
    ASSERT_NE(from_ase, nullptr);
    EXPECT_STREQ(host_dialog_last_text(), "Do you want to save\ndata\\models\\cubes.BSE?");
    EXPECT_STREQ(model_viewer.last_model, "data\\models\\cubes.BSE");
    const std::vector<f32> vertices = vertices_of(model_viewer.model);
    const std::vector<MeshFace> faces(from_ase->mesh.faces, from_ase->mesh.faces + from_ase->mesh.face_count);
    ASSERT_GT(faces.size(), 0u);

    host_files_forget_listings();
    const i32 row = mdl_load("data\\models\\cubes.BSE", 1.0f, 0, -1);
    const ModelRecord* from_bse = mdl_row(row);
    ASSERT_NE(from_bse, nullptr);
    EXPECT_EQ(largest_difference(vertices_of(row), vertices), 0.0f);
    ASSERT_EQ(from_bse->mesh.face_count, static_cast<i32>(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i)
        for (i32 k = 0; k < 3; ++k) EXPECT_EQ(from_bse->mesh.faces[i].vertex_offset[k], faces[i].vertex_offset[k]);
    mdl_free(row);
    mdl_free(model_viewer.model);
}

// The demo's radar keeps its animation through the binary model: the same
// frames come back from the saved file.
TEST_F(ModelViewerScreen, TheDemoRadarKeepsItsFrames) {
    ASSERT_TRUE(copy_demo_data(root()));
    host_files_forget_listings();
    tool_reset_model_viewer();
    host_dialog_script_answer(HOST_ANSWER_YES);
    tool_open_model_file("data\\models\\radar.ase");
    ASSERT_NE(shown(), nullptr);
    const std::vector<f32> frames = frames_of(model_viewer.model);
    EXPECT_EQ(shown()->frame_count, 16);
    mdl_free(model_viewer.model);
    host_files_forget_listings();
    const i32 row = mdl_load("data\\models\\radar.BSE", 1.0f, 0, -1);
    ASSERT_GE(row, 0);
    EXPECT_EQ(mdl_row(row)->frame_count, 16);
    EXPECT_EQ(largest_difference(frames_of(row), frames), 0.0f);
    mdl_free(row);
}

// A model finds its texture (and the texture its camouflage mask) by its own
// name: saved under another, in another folder, the demo's textured armour
// takes copies of both along and reopens with the same texture.
TEST_F(ModelViewerScreen, AModelSavedUnderANewNameKeepsItsTexture) {
    ASSERT_TRUE(copy_demo_data(root()));
    host_files_forget_listings();
    tool_reset_model_viewer();
    tool_open_model_file("data\\models\\armour.bse");
    ASSERT_NE(shown(), nullptr);
    const Image& texture = shown()->textures[0].image;
    ASSERT_NE(texture.pixels, nullptr) << "the demo's armour has a texture";
    const std::vector<u16> pixels(texture.pixels, texture.pixels + texture.width * texture.height);
    std::filesystem::create_directories(root() + "/data/mine");
    host_files_forget_listings();
    // Models go by one word: a name with a blank is refused, not written.
    host_dialog_script_file_name("data\\mine\\Heavy Tank.bse");
    tool_save_model_dialog(model_viewer.model);
    EXPECT_STREQ(host_dialog_last_text(), "Heavy Tank.bse\nA model's name cannot hold a blank.");
    EXPECT_FALSE(std::filesystem::exists(root() + "/data/mine/Heavy Tank.BSE"));
    host_dialog_script_file_name("data\\mine\\HeavyTank.bse");
    tool_save_model_dialog(model_viewer.model);
    for (const char* file : {"HeavyTank.BSE", "HeavyTank.tga", "HeavyTanka.tga"})
        EXPECT_TRUE(std::filesystem::exists(root() + "/data/mine/" + file)) << file;
    mdl_free_all();
    host_files_forget_listings();
    tool_open_model_file("data\\mine\\HeavyTank.BSE");
    ASSERT_NE(shown(), nullptr);
    const Image& again = shown()->textures[0].image;
    ASSERT_NE(again.pixels, nullptr) << "the saved model reopens with its texture";
    EXPECT_EQ(std::vector<u16>(again.pixels, again.pixels + again.width * again.height), pixels);
}

// The viewer as a designer sees it: the radar turned a little, its texts
// and the help.
TEST_F(ModelViewerScreen, GoldenFrame) {
    ASSERT_TRUE(copy_demo_data(root()));
    host_files_forget_listings();
    host_dialog_script_answer(HOST_ANSWER_NO);
    std::vector<u16> picture;
    run(20, [&](i32 f) {
        open_at(f, 1, "data\\models\\radar.ase");
        if (f == 4) inject_mouse_move(200, 200);
        if (f == 5) inject_mouse_button(HOST_BUTTON_RIGHT, true);
        if (f == 6) inject_mouse_move(170, 180);
        if (f == 7) inject_mouse_button(HOST_BUTTON_RIGHT, false);
        key(f, 8, 'A', 3);
        if (f == 12) {
            inject_key(VK_CONTROL, true);
            inject_mouse_button(HOST_BUTTON_RIGHT, true);
        }
        if (f == 13) inject_mouse_move(42, 180);  // zoom 1 + 128 / 64
        if (f == 14) {
            inject_mouse_button(HOST_BUTTON_RIGHT, false);
            inject_key(VK_CONTROL, false);
        }
        if (f == 18) picture = frame_pixels();
    });
    expect_golden("model_viewer", picture, 800, 600);
}

// The kind is the file name's own: a binary model in a folder whose name
// holds ".tga" is opened as a model, without the camouflage question.
TEST_F(ModelViewerScreen, TheFileNameDecidesTheKindNotItsFolder) {
    tool_reset_model_viewer();
    tool_open_model_file("data\\skins.tga\\tank.bse");
    EXPECT_EQ(host_dialog_count(), 0);
    EXPECT_STREQ(model_viewer.last_model, "data\\skins.tga\\tank.bse");
    EXPECT_EQ(cammo_names[0][0][0], '\0');
}

// A name in a folder that is not there cannot be written: the viewer says
// so rather than going on as if the model were saved.
TEST_F(ModelViewerScreen, ASaveThatFailsIsSaid) {
    tool_reset_model_viewer();
    host_dialog_script_answer(HOST_ANSWER_NO);
    tool_open_model_file("data\\models\\tetra.ase");
    ASSERT_NE(shown(), nullptr);
    answer_dialog("data\\nowhere\\tetra.bse");
    tool_save_model_dialog(model_viewer.model);
    EXPECT_STREQ(host_dialog_last_text(), "data\\nowhere\\tetra.bse\nCould Not Be Saved.");
    mdl_free(model_viewer.model);
}

}  // namespace

}  // namespace model_viewer_test_cpp
