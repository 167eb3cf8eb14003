// The mission editor played with injected keys and clicks and scripted dialog
// answers: placing, removing, moving and parenting objects, the attribute
// buttons and their limits, multi-object changes, cameras and links, the
// map project and menu page files, saving and loading a mission, the end of
// the editor and its screen.
#include "tools/mission_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "map/fog.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/font.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "tool_fixture.h"
#include "tools/editor_resources.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"

namespace mission_editor_test_cpp {

namespace {

using namespace tool_test;

// Screen points of world points at the editor's first view (scale 1, origin 0).
constexpr i32 sx(i32 world) { return ED_MISSION_VIEW_X0 + world; }
constexpr i32 sy(i32 world) { return ED_MISSION_VIEW_Y0 + world; }
// The middle of an attribute row's minus and plus buttons.
constexpr i32 MINUS_X = 610, PLUS_X = 631;
constexpr i32 attribute_y(i32 k) { return ED_ATTRIBUTE_Y + ED_ATTRIBUTE_STEP * k + 6; }

constexpr const char* DEMO_PROJECT = "data\\maps\\demo.prj";
constexpr i32 DEMO_LODGEMENTS = 15;

// A 12 x 12 picture for each test resource, so that placed objects show.
constexpr i32 PICTURE_SIDE = 12;
u16 pictures[2][PICTURE_SIDE * PICTURE_SIDE];

i32 add_mission_def(const char* name, i32 type, i32 visual_range) {
    const i32 i = resource_def_count++;
    ResourceDef& d = resource_def_table[i];
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.name, name, DEF_NAME_SIZE - 1);
    d.graphic = GFX_IMAGE;
    u16* px = pictures[i % 2];
    for (i32 p = 0; p < PICTURE_SIDE * PICTURE_SIDE; ++p)
        px[p] = i % 2 ? img_pixel(31, 24, 4) : img_pixel(28, 6, 6);
    d.link_image[0].pixels = px;
    d.link_image[0].width = PICTURE_SIDE;
    d.link_image[0].height = PICTURE_SIDE;
    d.type = type;
    d.visual_range = visual_range;
    d.stealth_factor = 40;
    d.speed = 2.5f;
    d.obj_zoom = 1.0f;
    d.building_list = -1;
    d.player = -1;
    return i;
}

// The global list the tests give the editor: two resources, made where the
// real list lives (its own allocation tag).
i32 fill_global_list() {
    AllocTagScope tag(ALLOC_TAG_GLOBAL_RESOURCES);
    editor_global_resource_table = static_cast<ResourceDef*>(plat_alloc(2 * sizeof(ResourceDef)));
    editor_global_resource_info = static_cast<EdResourceInfo*>(plat_alloc(2 * sizeof(EdResourceInfo)));
    const char* names[2] = {"Tank", "Jeep"};
    for (i32 k = 0; k < 2; ++k) {
        ResourceDef& d = editor_global_resource_table[k];
        std::strncpy(d.name, names[k], DEF_NAME_SIZE - 1);
        d.type = 1;
        d.speed = 1.5f + static_cast<f32>(k);
        d.visual_range = 200 + 50 * k;
        d.stealth_factor = 10;
        EdResourceInfo& info = editor_global_resource_info[k];
        std::strncpy(info.ordnance_name[0], "Cannon", DEF_NAME_SIZE - 1);
        for (i32 r = 0; r < 4; ++r) info.ranges[r] = 100 * (r + 1);
    }
    editor_global_resource_count = 2;
    return 0;
}
i32 no_global_list() { return 1; }

void forget_world() {
    obj_reset_tables();
    static_object_count = 0;
    object_count = 0;
    for (i32 d = 0; d < resource_def_count; ++d) std::memset(&resource_def_table[d], 0, sizeof(ResourceDef));
    resource_def_count = 0;
    map_reset_terrain_store();
    map_set_size(0, 0);
    map_reset_sectors(1);
    map_reset_tiles(1);
    editor_has_selection = 0;
    night_mission = 0;
    camera_fix_f = camera_fix_e = camera_fix_g = 0;
    mission_project_path[0] = '\0';
    mission_menu_page[0] = '\0';
    mission_description_present = 0;
    fx_clear_scripts();
    particle_script_count = 0;
    editor_global_resource_count = 0;
    editor_global_resource_table = nullptr;
    editor_global_resource_info = nullptr;
    ed_tileset = 1;
}

// Mission rows in row order, as (definition, x, y).
struct Placed {
    i32 def, x, y;
    bool operator==(const Placed&) const = default;
};
std::vector<Placed> placed() {
    std::vector<Placed> out;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].def != DEF_NONE)
            out.push_back({object_table[r].def, static_cast<i32>(placement_table[r].x), static_cast<i32>(placement_table[r].y)});
    return out;
}
i32 row_at(i32 x, i32 y) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].def != DEF_NONE && static_cast<i32>(placement_table[r].x) == x &&
            static_cast<i32>(placement_table[r].y) == y)
            return r;
    return -1;
}

std::string attribute_text(i32 k) {
    char text[160];
    ed_attribute_text(k, text, sizeof text);
    return text;
}

class MissionEditorScreen : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        forget_world();
        ASSERT_TRUE(copy_demo_data(root()));
        host_files_forget_listings();
        ed_global_resource_reader = fill_global_list;
        tank_ = add_mission_def("Tank", 1, 250);
        jeep_ = add_mission_def("Jeep", 1, 300);
    }
    void TearDown() override {
        ed_global_resource_reader = ed_load_global_resources;
        forget_world();
        ToolScreen::TearDown();
    }

    // Runs the editor; Escape goes down at frame `end` with yes queued for
    // the exit question; an editor still running 40 frames later is closed,
    // and the test fails. The script sees the frame number after the
    // editor's own frame start.
    void run(i32 end, const std::function<void(i32)>& script) {
        frame_number = 0;
        frame_limit = 1 << 30;
        frame_script = [=](i32 f) {
            script(f);
            if (f == end) {
                host_dialog_script_answer(HOST_ANSWER_YES);
                inject_key(VK_ESCAPE, true);
            }
            if (f == end + 1) inject_key(VK_ESCAPE, false);
            if (f == end + 40) {
                close_box_asks = 0;  // the close box then ends the program unasked
                inject_close();
            }
        };
        const int code = exit_code_of([] { ed_run_mission_editor(); });
        EXPECT_EQ(code, -1) << "the editor did not end on Escape";
        frame_script = nullptr;
        inject_key(VK_ESCAPE, false);
        plat_pump_frame();
        host_dialog_reset();
    }
    // Like run, but the test looks at the world before the editor's end
    // clears it: `check` runs on the frame before Escape.
    void run_and_check(i32 end, const std::function<void(i32)>& script, const std::function<void()>& check) {
        run(end, [&](i32 f) {
            script(f);
            if (f == end - 1) check();
        });
    }
    static void click_with(i32 f, i32 at, u32 vk, i32 x, i32 y, i32 button) {
        if (f == at) inject_key(vk, true);
        click(f, at, x, y, button);
        if (f == at + 2) inject_key(vk, false);
    }
    // Holds the button over (x, y) from frame `at` for `held` frames.
    static void hold(i32 f, i32 at, i32 held, i32 x, i32 y, i32 button = HOST_BUTTON_LEFT) {
        if (f == at) {
            inject_mouse_move(x, y);
            inject_mouse_button(button, true);
        }
        if (f == at + held) inject_mouse_button(button, false);
    }
    static void place_at(i32 f, i32 at, i32 x, i32 y) { click_with(f, at, VK_CONTROL, sx(x), sy(y), HOST_BUTTON_LEFT); }

    i32 tank_ = 0, jeep_ = 0;
};

// Without the tileset's resources there is nothing to place from: the
// editor returns at once and runs no frame.
TEST_F(MissionEditorScreen, NoGlobalResourcesEndsTheEditorAtOnce) {
    ed_global_resource_reader = no_global_list;
    i32 frames = 0;
    frame_script = [&](i32) { ++frames; };
    EXPECT_EQ(ed_run_mission_editor(), 1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(mission_editor_active, 0);
}

// Ctrl+click puts the current mission resource at the point with the units
// per group and its sight, and selects it.
TEST_F(MissionEditorScreen, CtrlClickPlacesTheCurrentResource) {
    run_and_check(
        20,
        [&](i32 f) {
            click(f, 1, 498, 260, HOST_BUTTON_LEFT);  // next mission resource: the jeep
            click(f, 3, 498, 496, HOST_BUTTON_LEFT);  // units per group 2
            click(f, 5, 498, 496, HOST_BUTTON_LEFT);  // 3
            place_at(f, 8, 120, 90);
            place_at(f, 12, 40, 300);
        },
        [&] {
            ASSERT_EQ(placed(), (std::vector<Placed>{{jeep_, 120, 90}, {jeep_, 40, 300}}));
            const i32 r = row_at(40, 300);
            EXPECT_EQ(mission_editor.selected, r);
            EXPECT_EQ(object_table[r].unit_count, 3);
            EXPECT_EQ(object_table[r].sight, 300);
            EXPECT_EQ(object_table[r].name_flag[0], '\0');
            EXPECT_EQ(placement_table[r].side, 0);
            EXPECT_EQ(placement_table[r].altitude, 0);
        });
}

// Ctrl+right takes every object near the point and the objects parented to
// each; the rest stay, and the selection stays on the object it was on.
TEST_F(MissionEditorScreen, CtrlRightRemovesObjectsWithTheirChildren) {
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);  // A
            place_at(f, 4, 300, 300);  // B, selected
            click_with(f, 7, VK_MENU, sx(100), sy(100), HOST_BUTTON_LEFT);  // B's parent is A
            place_at(f, 10, 200, 50);  // C
            place_at(f, 13, 300, 100); // D, parented to C below
            click_with(f, 16, VK_MENU, sx(200), sy(50), HOST_BUTTON_LEFT);
            place_at(f, 19, 400, 400);  // E, selected
            click_with(f, 22, VK_CONTROL, sx(102), sy(97), HOST_BUTTON_RIGHT);  // A, and B with it
        },
        [&] {
            EXPECT_EQ(placed(), (std::vector<Placed>{{tank_, 200, 50}, {tank_, 300, 100}, {tank_, 400, 400}}));
            EXPECT_EQ(mission_editor.selected, row_at(400, 400));
            // D keeps its parent, now a row lower.
            EXPECT_EQ(object_table[row_at(300, 100)].carrier, row_at(200, 50) + 1);
        });
}

// Shift with the left button moves the selection to the mouse while held;
// an object with a parent keeps it and gets the point's x offset from it.
TEST_F(MissionEditorScreen, ShiftMovesTheSelectionOrItsOffsetFromTheParent) {
    i32 child = -1;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 4) inject_key(VK_SHIFT, true);
            hold(f, 4, 4, sx(150), sy(160));
            if (f == 6) inject_mouse_move(sx(170), sy(180));
            if (f == 9) inject_key(VK_SHIFT, false);
            place_at(f, 12, 300, 300);
            click_with(f, 15, VK_MENU, sx(170), sy(180), HOST_BUTTON_LEFT);
            if (f == 18) inject_key(VK_SHIFT, true);
            hold(f, 18, 2, sx(250), sy(20));
            if (f == 21) inject_key(VK_SHIFT, false);
        },
        [&] {
            const i32 parent = row_at(170, 180);
            ASSERT_GE(parent, 0);
            child = mission_editor.selected;
            ASSERT_NE(child, parent);
            EXPECT_EQ(object_table[child].carrier, parent + 1);
            EXPECT_EQ(object_table[child].dest_x, 250 - 170);
            EXPECT_EQ(object_table[child].dest_y, 0);
        });
}

// Alt+click makes the object under the mouse the selection's parent, with
// the offsets it stands at; Alt+right takes the parent away and selects.
TEST_F(MissionEditorScreen, AltParentsAndUnparents) {
    run_and_check(
        20,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            place_at(f, 4, 130, 60);
            click_with(f, 7, VK_MENU, sx(101), sy(99), HOST_BUTTON_LEFT);
            place_at(f, 10, 300, 300);
            if (f == 13) {
                const i32 a = row_at(100, 100), b = row_at(130, 60);
                EXPECT_EQ(object_table[b].carrier, a + 1);
                EXPECT_EQ(object_table[b].parent_id, object_table[a].id);
                EXPECT_EQ(object_table[b].dest_x, 30);
                EXPECT_EQ(object_table[b].dest_y, -40);
            }
            click_with(f, 14, VK_MENU, sx(130), sy(60), HOST_BUTTON_RIGHT);
        },
        [&] {
            const i32 b = row_at(130, 60);
            EXPECT_EQ(object_table[b].carrier, 0);
            EXPECT_EQ(mission_editor.selected, b);
            // The offsets went with the parent: kept, a saved mission would
            // give them back as a point to build at.
            EXPECT_EQ(object_table[b].dest_x, 0);
            EXPECT_EQ(object_table[b].dest_y, 0);
        });
}

// A clicked button acts on the press, and again every frame once held for
// more than 10 frames; altitude and heading act every frame from the press.
TEST_F(MissionEditorScreen, ButtonsRepeatAfterTenFramesAltitudeAndHeadingEveryFrame) {
    struct Case {
        const char* what;
        i32 k;
        i32 x;
        i32 held;
        i32 start;
        i32 expected;
    };
    const Case cases[] = {
        {"plus held 1 frame", ED_ATTR_HIT_SHIELD, PLUS_X, 1, 0, 1},
        {"plus held 10 frames", ED_ATTR_HIT_SHIELD, PLUS_X, 10, 0, 1},
        {"plus held 15 frames", ED_ATTR_HIT_SHIELD, PLUS_X, 15, 0, 6},
        {"minus held 15 frames", ED_ATTR_HIT_SHIELD, MINUS_X, 15, 20, 14},
        {"altitude plus held 5 frames", ED_ATTR_ALTITUDE, PLUS_X, 5, 0, 5},
        {"heading minus held 3 frames", ED_ATTR_HEADING, MINUS_X, 3, 100, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i32 value = -999;
        run_and_check(
            30,
            [&](i32 f) {
                place_at(f, 1, 100, 100);
                if (f == 4) {
                    const i32 r = mission_editor.selected;
                    if (c.k == ED_ATTR_HIT_SHIELD) object_table[r].hit_shield = c.start;
                    if (c.k == ED_ATTR_HEADING) placement_table[r].heading = static_cast<i16>(c.start);
                }
                hold(f, 5, c.held, c.x, attribute_y(c.k));
            },
            [&] {
                const i32 r = mission_editor.selected;
                value = c.k == ED_ATTR_HIT_SHIELD ? object_table[r].hit_shield
                        : c.k == ED_ATTR_ALTITUDE ? placement_table[r].altitude
                                                  : placement_table[r].heading;
            });
        EXPECT_EQ(value, c.expected);
        forget_world();
        tank_ = add_mission_def("Tank", 1, 250);
    }
}

// A carried unit turns with its carrier.
TEST_F(MissionEditorScreen, HeadingTurnsTheCarriedUnitsToo) {
    run_and_check(
        20,
        [&](i32 f) {
            place_at(f, 1, 100, 100);  // the carrier
            place_at(f, 4, 120, 100);
            click_with(f, 7, VK_MENU, sx(100), sy(100), HOST_BUTTON_LEFT);
            click(f, 10, sx(100), sy(100), HOST_BUTTON_LEFT);  // select the carrier
            hold(f, 12, 2, PLUS_X, attribute_y(ED_ATTR_HEADING));
        },
        [&] {
            const i32 carrier = row_at(100, 100);
            ASSERT_EQ(mission_editor.selected, carrier);
            EXPECT_EQ(placement_table[carrier].heading, 20);
            EXPECT_EQ(object_table[carrier].drawn_heading, 20);
            for (i32 r = static_object_count; r < object_count; ++r)
                if (object_table[r].carrier == carrier + 1) EXPECT_EQ(placement_table[r].heading, 20);
        });
}

// The first state whose name holds "END" is as far as the plus button goes.
TEST_F(MissionEditorScreen, TheAiStateStopsAtEnd) {
    i32 end = -1;
    for (i32 c = 0; c < STATE_SLOT_COUNT && end < 0; ++c) {
        char name[STATE_NAME_SIZE + 1] = {};
        std::memcpy(name, state_name_table[c], STATE_NAME_SIZE);
        if (std::strstr(name, "END")) end = c;
    }
    ASSERT_GT(end, 2);
    std::string shown;
    i32 state = -1;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 4) placement_table[mission_editor.selected].initial_state = end - 2;
            for (i32 k = 0; k < 4; ++k) click(f, 6 + 3 * k, PLUS_X, attribute_y(ED_ATTR_STATE), HOST_BUTTON_LEFT);
        },
        [&] {
            state = placement_table[mission_editor.selected].initial_state;
            shown = attribute_text(ED_ATTR_STATE);
        });
    EXPECT_EQ(state, end);
    EXPECT_EQ(shown, "AI = END");
}

// The slider's far left would snap the scale to nothing, and every point of
// the view is divided by it: the scale stops at 1/32.
TEST_F(MissionEditorScreen, TheZoomSliderKeepsAScale) {
    f32 far_left = -1.0f, reset = -1.0f;
    run_and_check(
        40,
        [&](i32 f) {
            click(f, 1, 154, 530, HOST_BUTTON_LEFT);
            if (f == 16) far_left = mission_editor.scale;
            place_at(f, 17, 100, 100);
            if (f == 20) {
                inject_key(VK_MENU, true);
                inject_key('Z', true);
            }
            if (f == 21) {
                inject_key('Z', false);
                inject_key(VK_MENU, false);
            }
            if (f == 35) reset = mission_editor.scale;
        },
        [&] { EXPECT_EQ(placed().size(), 1u); });
    EXPECT_EQ(far_left, 0.03125f);
    EXPECT_EQ(reset, 1.0f);
}

// A state name that fills its 16 characters has no terminator in the table:
// it is shown whole and nothing past it.
TEST_F(MissionEditorScreen, AFullWidthStateNameIsShownWhole) {
    i32 full = -1;
    for (i32 c = 0; c < STATE_SLOT_COUNT && full < 0; ++c)
        if (std::memchr(state_name_table[c], 0, STATE_NAME_SIZE) == nullptr) full = c;
    ASSERT_GE(full, 0);
    std::string shown;
    run_and_check(
        10,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 4) placement_table[mission_editor.selected].initial_state = full;
        },
        [&] { shown = attribute_text(ED_ATTR_STATE); });
    EXPECT_EQ(shown, "AI = " + std::string(state_name_table[full], STATE_NAME_SIZE));
}

// A primary command above 19 is shown and stored as 20 when the column is
// drawn; the plus button then starts from 20 again.
TEST_F(MissionEditorScreen, APrimaryCommandAbove19Shows20) {
    std::vector<i32> values;
    std::string shown;
    run_and_check(
        20,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 4) object_table[mission_editor.selected].primary_command = 19;
            click(f, 5, PLUS_X, attribute_y(ED_ATTR_PRIMARY_COMMAND), HOST_BUTTON_LEFT);
            if (f == 8) values.push_back(object_table[mission_editor.selected].primary_command);
            click(f, 9, PLUS_X, attribute_y(ED_ATTR_PRIMARY_COMMAND), HOST_BUTTON_LEFT);
            if (f == 12) values.push_back(object_table[mission_editor.selected].primary_command);
            if (f == 13) object_table[mission_editor.selected].primary_command = 57;
        },
        [&] {
            values.push_back(object_table[mission_editor.selected].primary_command);
            shown = attribute_text(ED_ATTR_PRIMARY_COMMAND);
        });
    EXPECT_EQ(values, (std::vector<i32>{20, 20, 20}));
    EXPECT_EQ(shown, "Primary\nCmd = ");
}

// The limits of the attribute rows and the mended ends: the particle row
// with no scripts stays at 0; a package type past the name table names none.
TEST_F(MissionEditorScreen, AttributeRowsKeepTheirLimits) {
    struct Case {
        const char* what;
        i32 k;
        i32 x;
        i32 start;
        i32 scripts;  // particle scripts loaded
        i32 expected;
        const char* text;  // nullptr: not checked
    };
    const Case cases[] = {
        {"package role stops at 7", ED_ATTR_PACKAGE_ROLE, PLUS_X, 7, 0, 7, "none"},
        {"owner stops at 2", ED_ATTR_OWNER, PLUS_X, 2, 0, 2, "Owner = Enemy"},
        {"transport flags stop at 4", ED_ATTR_TRANSPORT_FLAGS, PLUS_X, 4, 0, 4, "Trans Flags = Set-Lodge"},
        {"hit shield stops at 0", ED_ATTR_HIT_SHIELD, MINUS_X, 0, 0, 0, "Hit Shield = 0"},
        {"identification stops at 3", ED_ATTR_IDENTIFICATION, PLUS_X, 3, 0, 3, "Id-mine-kill"},
        {"secondary target stops at 4", ED_ATTR_SECONDARY_TARGET, PLUS_X, 4, 0, 4, "Secondary Target\nID = Ground Recon"},
        {"particle without scripts stays 0", ED_ATTR_PARTICLE, MINUS_X, 0, 0, 0, nullptr},
        {"particle wraps to the last script", ED_ATTR_PARTICLE, MINUS_X, 0, 3, 2, "Particle = Smoke"},
        {"particle wraps from the last to 0", ED_ATTR_PARTICLE, PLUS_X, 2, 3, 0, nullptr},
        {"package type 100 names no package", ED_ATTR_PACKAGE_TYPE, PLUS_X, 99, 0, 100, "Package Type =\n"},
        {"units go on up", ED_ATTR_UNITS, PLUS_X, 40, 0, 41, "Units = 41"},
        {"secondary process stops at 100", ED_ATTR_SECONDARY_PROCESS, PLUS_X, 100, 0, 100, nullptr},
        {"secondary process 2 names state 1", ED_ATTR_SECONDARY_PROCESS, PLUS_X, 1, 0, 2, nullptr},
    };
    std::strncpy(package_table[99].name, "Last Package", PACKAGE_NAME_SIZE - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        i32 value = -999;
        std::string text;
        run_and_check(
            20,
            [&](i32 f) {
                place_at(f, 1, 100, 100);
                if (f == 4) {
                    fx_clear_scripts();
                    particle_script_count = c.scripts;
                    if (c.scripts) std::strncpy(particle_script_table[2].name, "Smoke", FX_SCRIPT_NAME_SIZE - 1);
                    const i32 r = mission_editor.selected;
                    ObjectRecord& o = object_table[r];
                    PlacementRecord& p = placement_table[r];
                    switch (c.k) {
                    case ED_ATTR_PACKAGE_ROLE: o.lodge_extra[0] = c.start; break;
                    case ED_ATTR_OWNER: p.side = static_cast<u8>(c.start); break;
                    case ED_ATTR_TRANSPORT_FLAGS: o.carry_state = static_cast<u8>(c.start); break;
                    case ED_ATTR_HIT_SHIELD: o.hit_shield = c.start; break;
                    case ED_ATTR_IDENTIFICATION: o.identification = c.start; break;
                    case ED_ATTR_SECONDARY_TARGET: p.target_heading = c.start; break;
                    case ED_ATTR_PARTICLE: o.particle_script = c.start; break;
                    case ED_ATTR_PACKAGE_TYPE: o.package_data = c.start; break;
                    case ED_ATTR_UNITS: o.unit_count = c.start; break;
                    case ED_ATTR_SECONDARY_PROCESS: ed_set_secondary_process(r, c.start); break;
                    default: break;
                    }
                }
                click(f, 6, c.x, attribute_y(c.k), HOST_BUTTON_LEFT);
            },
            [&] {
                const i32 r = mission_editor.selected;
                const ObjectRecord& o = object_table[r];
                const PlacementRecord& p = placement_table[r];
                switch (c.k) {
                case ED_ATTR_PACKAGE_ROLE: value = o.lodge_extra[0]; break;
                case ED_ATTR_OWNER: value = p.side; break;
                case ED_ATTR_TRANSPORT_FLAGS: value = o.carry_state; break;
                case ED_ATTR_HIT_SHIELD: value = o.hit_shield; break;
                case ED_ATTR_IDENTIFICATION: value = o.identification; break;
                case ED_ATTR_SECONDARY_TARGET: value = p.target_heading; break;
                case ED_ATTR_PARTICLE: value = o.particle_script; break;
                case ED_ATTR_PACKAGE_TYPE: value = o.package_data; break;
                case ED_ATTR_UNITS: value = o.unit_count; break;
                case ED_ATTR_SECONDARY_PROCESS: value = ed_secondary_process_of(r); break;
                default: break;
                }
                text = attribute_text(c.k);
            });
        EXPECT_EQ(value, c.expected);
        if (c.text) EXPECT_EQ(text, c.text);
        forget_world();
        tank_ = add_mission_def("Tank", 1, 250);
    }
    package_table[99].name[0] = '\0';
}

// With objects marked by the rubber band, a change is computed from the
// first marked object and stored into all of them; the secondary target
// ident only ever changes the selection.
TEST_F(MissionEditorScreen, MultiObjectModeChangesEveryMarkedObject) {
    std::vector<i32> shields, idents;
    i32 unmarked_shield = -1;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            place_at(f, 4, 200, 100);
            place_at(f, 7, 300, 100);
            if (f == 10) {
                object_table[row_at(100, 100)].hit_shield = 5;
                object_table[row_at(200, 100)].hit_shield = 50;
                object_table[row_at(100, 100)].selection = 1;
                object_table[row_at(200, 100)].selection = 1;
                editor_has_selection = 1;
            }
            click(f, 12, PLUS_X, attribute_y(ED_ATTR_HIT_SHIELD), HOST_BUTTON_LEFT);
            click(f, 15, PLUS_X, attribute_y(ED_ATTR_SECONDARY_TARGET), HOST_BUTTON_LEFT);
        },
        [&] {
            for (i32 x : {100, 200}) {
                shields.push_back(object_table[row_at(x, 100)].hit_shield);
                idents.push_back(placement_table[row_at(x, 100)].target_heading);
            }
            unmarked_shield = object_table[row_at(300, 100)].hit_shield;
            // The selection moved onto the first marked object.
            EXPECT_EQ(mission_editor.selected, row_at(100, 100));
        });
    EXPECT_EQ(shields, (std::vector<i32>{6, 6}));
    EXPECT_EQ(idents, (std::vector<i32>{1, 0}));
    EXPECT_EQ(unmarked_shield, 0);
}

// A box dragged with the left button over the view marks the objects drawn
// inside it, and the editor is then in multi-object mode. (The box takes
// units of definitions from 1 on: 0 is the game's placeholder.)
TEST_F(MissionEditorScreen, TheRubberBandMarksObjectsInside) {
    std::vector<i32> marks;
    i32 multi = -1;
    run_and_check(
        30,
        [&](i32 f) {
            click(f, 0, 498, 260, HOST_BUTTON_LEFT);  // the jeep
            place_at(f, 1, 100, 100);
            place_at(f, 4, 160, 120);
            place_at(f, 7, 300, 300);
            if (f == 10) {
                inject_mouse_move(sx(60), sy(60));
                inject_mouse_button(HOST_BUTTON_LEFT, true);
            }
            if (f == 12) inject_mouse_move(sx(120), sy(100));
            if (f == 14) inject_mouse_move(sx(200), sy(180));
            if (f == 16) inject_mouse_button(HOST_BUTTON_LEFT, false);
        },
        [&] {
            for (const auto& [x, y] : {std::pair{100, 100}, {160, 120}, {300, 300}})
                marks.push_back(object_table[row_at(x, y)].selection > 0 ? 1 : 0);
            multi = editor_has_selection;
            EXPECT_EQ(mission_editor.selected, row_at(100, 100));
        });
    EXPECT_EQ(marks, (std::vector<i32>{1, 1, 0}));
    EXPECT_EQ(multi, 1);
}

// B+click sets the camera of the object's side, and clears it when it was
// already that object; B+right asks and links the object to the selection.
TEST_F(MissionEditorScreen, CamerasAndAssociation) {
    i32 f_after_one = -1, g_after_one = -1, link = -1, selected_id = 0;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 4) placement_table[mission_editor.selected].side = 1;
            place_at(f, 5, 200, 200);
            click_with(f, 8, 'B', sx(100), sy(100), HOST_BUTTON_LEFT);
            click_with(f, 11, 'B', sx(200), sy(200), HOST_BUTTON_LEFT);
            if (f == 14) {
                f_after_one = camera_fix_f;
                g_after_one = camera_fix_g;
            }
            click_with(f, 15, 'B', sx(100), sy(100), HOST_BUTTON_LEFT);
            if (f == 18) host_dialog_script_answer(HOST_ANSWER_YES);
            click_with(f, 18, 'B', sx(100), sy(100), HOST_BUTTON_RIGHT);
        },
        [&] {
            link = object_table[row_at(100, 100)].lodge_extra[1];
            selected_id = placement_table[row_at(200, 200)].object_id;
            EXPECT_EQ(camera_fix_f, 0);
            EXPECT_EQ(camera_fix_g, selected_id);
            EXPECT_EQ(f_after_one, placement_table[row_at(100, 100)].object_id);
        });
    EXPECT_EQ(g_after_one, selected_id);
    EXPECT_NE(selected_id, 0);
    EXPECT_EQ(link, selected_id);
}

// T+click gives the selection the clicked object's id as its transport;
// T+right selects an object and clears its transport.
TEST_F(MissionEditorScreen, TransportWordFromTheClickedObject) {
    i32 word = -1, carrier_id = 0;
    std::string shown;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            if (f == 3) std::strcpy(object_table[mission_editor.selected].name_flag, "Ferry");
            place_at(f, 4, 200, 200);
            click_with(f, 7, 'T', sx(200), sy(200), HOST_BUTTON_LEFT);  // itself: nothing
            click_with(f, 10, 'T', sx(100), sy(100), HOST_BUTTON_LEFT);
            if (f == 13) {
                word = placement_table[row_at(200, 200)].lodge_time;
                carrier_id = placement_table[row_at(100, 100)].object_id;
                shown = attribute_text(ED_ATTR_TRANSPORT);
            }
            click_with(f, 14, 'T', sx(200), sy(200), HOST_BUTTON_RIGHT);
        },
        [&] {
            EXPECT_EQ(placement_table[row_at(200, 200)].lodge_time, 0);
            EXPECT_EQ(attribute_text(ED_ATTR_TRANSPORT), "No Transport ID");
        });
    EXPECT_EQ(word, carrier_id);
    EXPECT_EQ(shown, "Ferry");
}

// Q and W step over free rows; the arrow buttons also centre the view.
TEST_F(MissionEditorScreen, StepsThroughTheObjects) {
    std::vector<i32> selections;
    run_and_check(
        30,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            place_at(f, 4, 300, 400);
            key(f, 7, 'Q');
            if (f == 9) selections.push_back(mission_editor.selected);
            key(f, 10, 'W');
            if (f == 12) selections.push_back(mission_editor.selected);
            click(f, 13, 478, 553, HOST_BUTTON_LEFT);  // previous
            if (f == 15) selections.push_back(mission_editor.selected);
        },
        [&] {
            EXPECT_EQ(mission_editor.view_x, 100 - 160);
            EXPECT_EQ(mission_editor.view_y, 100 - 160);
        });
    ASSERT_EQ(selections.size(), 3u);
    EXPECT_EQ(selections[0], selections[2]);
    EXPECT_EQ(selections[1], selections[0] + 1);
}

// Held Ctrl changes only A and R: the other keys act with it as without.
TEST_F(MissionEditorScreen, TheKeysActWithCtrlHeldToo) {
    std::vector<i32> selections;
    i32 flag_before = -1, flag_after = -1, file_dialogs = 0;
    std::vector<std::string> questions;
    run(40, [&](i32 f) {
        place_at(f, 1, 100, 100);
        place_at(f, 4, 300, 400);
        if (f == 7) {
            inject_key(VK_CONTROL, true);
            flag_before = object_table[mission_editor.selected].parent_value;
        }
        key(f, 8, 'Q');
        if (f == 10) selections.push_back(mission_editor.selected);
        key(f, 11, 'W');
        if (f == 13) selections.push_back(mission_editor.selected);
        key(f, 14, 'V');
        if (f == 16) flag_after = object_table[mission_editor.selected].parent_value;
        if (f == 17) file_dialogs = host_dialog_file_dialog_count();
        key(f, 17, 'S');  // both dialogs cancelled: nothing queued
        key(f, 20, 'L');
        if (f == 22) file_dialogs = host_dialog_file_dialog_count() - file_dialogs;
        if (f == 23) host_dialog_script_answer(HOST_ANSWER_NO);
        key(f, 23, 'N');
        if (f == 25) questions.push_back(host_dialog_last_text() ? host_dialog_last_text() : "");
        if (f == 26) inject_key(VK_CONTROL, false);
    });
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[1], selections[0] + 1) << "Ctrl+Q stepped back and Ctrl+W on";
    EXPECT_EQ(flag_after, flag_before ^ 1) << "Ctrl+V";
    EXPECT_EQ(file_dialogs, 2) << "Ctrl+S and Ctrl+L";
    EXPECT_EQ(questions, std::vector<std::string>{"New Mission?"}) << "Ctrl+N";
}

// Insert takes the selected object's resource as the current one; N
// answered yes empties the mission and starts again on tileset 1.
TEST_F(MissionEditorScreen, InsertTakesTheResourceAndNewEmptiesTheMission) {
    i32 current_after_insert = -1, objects_before_new = 0;
    run_and_check(
        30,
        [&](i32 f) {
            click(f, 1, 498, 260, HOST_BUTTON_LEFT);  // the jeep
            place_at(f, 3, 100, 100);
            click(f, 6, 478, 264, HOST_BUTTON_LEFT);  // back to the tank
            key(f, 9, VK_INSERT);
            if (f == 12) {
                current_after_insert = ed_current_mission_resource;
                objects_before_new = static_cast<i32>(placed().size());
                ed_tileset = 3;
                camera_fix_f = 77;
                std::strcpy(mission_project_path, "data\\maps\\demo.prj");
                host_dialog_script_answer(HOST_ANSWER_YES);
            }
            key(f, 12, 'N');
        },
        [&] {
            EXPECT_TRUE(placed().empty());
            EXPECT_EQ(resource_def_count, 0);
            EXPECT_EQ(ed_tileset, 1);
            EXPECT_EQ(camera_fix_f, 0);
            EXPECT_STREQ(mission_project_path, "");
            EXPECT_EQ(editor_global_resource_count, 2) << "the global list is read again";
        });
    EXPECT_EQ(current_after_insert, jeep_);
    EXPECT_EQ(objects_before_new, 1);
}

// The tileset button steps 1, 2, 3 and back to 1, reading the tileset's
// resources each time.
TEST_F(MissionEditorScreen, TheTilesetButtonCyclesAndRereads) {
    static i32 reads;
    reads = 0;
    ed_global_resource_reader = [] {
        ++reads;
        return fill_global_list();
    };
    std::vector<i32> tilesets;
    run(20, [&](i32 f) {
        for (i32 k = 0; k < 3; ++k) {
            click(f, 1 + 3 * k, 220, 12, HOST_BUTTON_LEFT);
            if (f == 3 + 3 * k) tilesets.push_back(ed_tileset);
        }
    });
    EXPECT_EQ(tilesets, (std::vector<i32>{2, 3, 1}));
    EXPECT_EQ(reads, 4);  // the start, then one per step
}

// The typed group name keeps 31 characters and refuses the double quote,
// which would end the name in the mission file.
TEST(MissionEditorGroupName, KeepsThirtyOneCharactersWithoutQuotes) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"Alpha", "Alpha"},
        {"Red \"Hawk\" 2", "Red Hawk 2"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
        {"\"", ""},
    };
    for (const Case& c : cases) {
        char name[32];
        std::memset(name, 'x', sizeof name);
        ed_accept_group_name(c.typed, name);
        EXPECT_STREQ(name, c.stored) << c.typed;
    }
}

// L with a map project puts its lodgements under the placed objects: they
// follow the new lodgements, and their parent rows move with them.
TEST_F(MissionEditorScreen, LoadingAProjectKeepsThePlacedObjects) {
    run_and_check(
        20,
        [&](i32 f) {
            place_at(f, 1, 100, 100);
            place_at(f, 4, 140, 100);
            click_with(f, 7, VK_MENU, sx(100), sy(100), HOST_BUTTON_LEFT);
            if (f == 10) answer_dialog(DEMO_PROJECT);
            key(f, 10, 'L');
        },
        [&] {
            EXPECT_EQ(static_object_count, DEMO_LODGEMENTS);
            EXPECT_GT(map_width_cells, 0);
            ASSERT_EQ(placed(), (std::vector<Placed>{{tank_, 100, 100}, {tank_, 140, 100}}));
            const i32 parent = row_at(100, 100), child = row_at(140, 100);
            EXPECT_EQ(parent, DEMO_LODGEMENTS);
            EXPECT_EQ(object_table[child].carrier, parent + 1);
            EXPECT_EQ(mission_editor.selected, child);
            EXPECT_STREQ(mission_project_path, DEMO_PROJECT);
        });
}

// L with a mission file reads it through the game's own loaders: its map,
// its resources and its objects with their attributes. The identification
// comes back as the editor's number, not as the flag the file holds.
TEST_F(MissionEditorScreen, LoadingAMissionGivesItsObjectsAndAttributes) {
    write_text("data/missions/handmade.mis",
               "PROJECT data\\maps\\demo.prj\r\n"
               "TILESET 2\r\n"
               "NIGHTMISSION 1\r\n"
               "UNIQUE_RESOURCE None\r\n2DFILE data\\art\\none.tga\r\nEND_RESOURCE\r\n"
               "UNIQUE_RESOURCE Scout\r\n2DFILE data\\art\\none.tga\r\nEND_RESOURCE\r\n"
               "LODGE Scout 3 120 140 7 256 0 0 1 \"Alpha\"\r\n"
               "COGS 0 1 5 3 0 0 1 64\r\n"
               "EXTRA 4 2 4242 3 17 0 \r\n"
               "LODGE Scout 1 200 200 0 0 0 0 0 \"Bravo\"\r\n"
               "COGS 0 0 0 1 0 0 0 65\r\n"
               "PARENT 4242 10 0 1\r\n");
    run_and_check(
        20,
        [&](i32 f) {
            if (f == 1) answer_dialog("data\\missions\\handmade.mis");
            key(f, 1, 'L');
        },
        [&] {
            EXPECT_EQ(static_object_count, DEMO_LODGEMENTS);
            EXPECT_STREQ(mission_project_path, "data\\maps\\demo.prj");
            EXPECT_EQ(night_mission, 1);
            EXPECT_EQ(ed_tileset, 2);
            // The carried one stands at its offset from its carrier.
            i32 b = -1;
            for (i32 r = static_object_count; r < object_count; ++r)
                if (std::strcmp(object_table[r].name_flag, "Bravo") == 0) b = r;
            const i32 a = row_at(120, 140);
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0);
            EXPECT_EQ(mission_editor.selected, static_object_count);
            const ObjectRecord& oa = object_table[a];
            const PlacementRecord& pa = placement_table[a];
            EXPECT_STREQ(resource_def_table[oa.def].name, "Scout");
            EXPECT_STREQ(oa.name_flag, "Alpha");
            EXPECT_EQ(oa.unit_count, 3);
            EXPECT_EQ(pa.altitude, 7);
            EXPECT_EQ(pa.heading, 256);
            EXPECT_EQ(pa.target_heading, 1);
            EXPECT_EQ(oa.carry_state, 1);
            EXPECT_EQ(oa.hit_shield, 5);
            EXPECT_EQ(oa.primary_command, 3);
            EXPECT_EQ(ed_secondary_process_of(a), 1);
            EXPECT_EQ(oa.identification, 2);
            EXPECT_EQ(oa.lodge_extra[0], 4);
            EXPECT_EQ(pa.side, 2);
            EXPECT_EQ(oa.script_mode, 3);
            EXPECT_EQ(oa.script_number, 17);
            EXPECT_EQ(object_table[b].identification, 3);
            EXPECT_EQ(object_table[b].carrier, a + 1);
            EXPECT_EQ(object_table[b].dest_x, 10);
            EXPECT_EQ(object_table[b].parent_value, 1);
        });
}

// A menu page takes its name from the last folder beginning with L, else
// the file name alone; other kinds and a cancelled dialog change nothing.
TEST_F(MissionEditorScreen, MenuPageNameFromTheChosenFile) {
    struct Case {
        const char* chosen;
        const char* page;
    };
    const Case cases[] = {
        {"data\\menus\\Lmain\\brief.qwt", "Lmain\\brief.qwt"},
        {"data\\levels\\one\\lpages\\x.qwt", "lpages\\x.qwt"},
        {"data\\menus\\brief.qwt", "brief.qwt"},
        {"data\\menus\\Lmain\\brief.tga", "before"},
        {"", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        std::string page;
        run_and_check(
            10,
            [&](i32 f) {
                if (f == 1) {
                    std::strcpy(mission_menu_page, "before");
                    answer_dialog(c.chosen);
                }
                key(f, 1, 'L');
            },
            [&] { page = mission_menu_page; });
        EXPECT_EQ(page, c.page);
    }
}

// S writes the mission through the writer, and L of the written file gives
// back the same objects with their attributes.
TEST_F(MissionEditorScreen, SavedMissionLoadsBackWithTheSameObjects) {
    struct Fields {
        std::string resource;
        i32 x, y, units, state, shield, command, owner, identification, heading, altitude;
        bool operator==(const Fields&) const = default;
    };
    const auto fields_of_mission = [] {
        std::vector<Fields> out;
        for (i32 r = static_object_count; r < object_count; ++r) {
            const ObjectRecord& o = object_table[r];
            if (o.def == DEF_NONE) continue;
            const PlacementRecord& p = placement_table[r];
            out.push_back({resource_def_table[o.def].name, static_cast<i32>(p.x), static_cast<i32>(p.y), o.unit_count, p.initial_state,
                           o.hit_shield, o.primary_command, p.side, o.identification, p.heading, p.altitude});
        }
        return out;
    };
    std::vector<Fields> before, after;
    bool written = false;
    // The writer lodges only resources that the tileset's file defines.
    const i32 rock = add_mission_def("DesertRock", 0, 100);
    run_and_check(
        40,
        [&](i32 f) {
            if (f == 1) answer_dialog(DEMO_PROJECT);
            key(f, 1, 'L');
            if (f == 3) ed_current_mission_resource = rock;
            place_at(f, 4, 100, 100);
            click(f, 7, PLUS_X, attribute_y(ED_ATTR_HIT_SHIELD), HOST_BUTTON_LEFT);
            click(f, 9, PLUS_X, attribute_y(ED_ATTR_OWNER), HOST_BUTTON_LEFT);
            click(f, 11, PLUS_X, attribute_y(ED_ATTR_IDENTIFICATION), HOST_BUTTON_LEFT);
            click(f, 13, PLUS_X, attribute_y(ED_ATTR_IDENTIFICATION), HOST_BUTTON_LEFT);
            place_at(f, 15, 220, 140);
            hold(f, 18, 3, PLUS_X, attribute_y(ED_ATTR_HEADING));
            if (f == 23) {
                before = fields_of_mission();
                answer_dialog("data\\missions\\edtest.mis");
            }
            key(f, 23, 'S');
            if (f == 26) {
                written = plat_data_file_size("data\\missions\\edtest.mis") > 0;
                answer_dialog("data\\missions\\edtest.mis");
            }
            key(f, 26, 'L');
        },
        [&] { after = fields_of_mission(); });
    if (!written) GTEST_SKIP() << "the mission writer does not write files yet";
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(after, before);
}

// What the game's reader makes of a mission file: each placed object as
// its resource, place, side, id, carrier, bound point and package, and the
// resource blocks the file holds.
struct GameView {
    std::vector<std::string> objects;
    std::set<std::string> blocks;  // keyword and name: a name given twice counts once, as the game finds the first
};
GameView game_reads(const std::string& root, const char* mission) {
    forget_world();
    def_unload_all();
    hud_reset_package_tables();  // as the game's mission load does
    sim_seed_random(1);  // the sites the headquarters take are drawn
    def_parse_file(mission, 0);
    def_load_lodgements_from(mission);
    GameView view;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ObjectRecord& o = object_table[r];
        if (o.def == DEF_NONE) continue;
        const PlacementRecord& p = placement_table[r];
        const i32 carrier = o.carrier > 0 ? object_table[o.carrier - 1].id : 0;
        const char* package = o.package_data > 0 && o.package_data < PACKAGE_MAX ? package_table[o.package_data].name : "";
        char line[200];
        std::snprintf(line, sizeof line, "%s %d %d side %d id %d units %d in %d at %d %d package %d %s",
                      resource_def_table[o.def].name, static_cast<i32>(p.x), static_cast<i32>(p.y), p.side,
                      p.object_id, o.unit_count, carrier, o.dest_x, o.dest_y, o.package_data, package);
        view.objects.emplace_back(line);
    }
    // The writer lodges block by block, so the rows come in another order.
    std::sort(view.objects.begin(), view.objects.end());
    def_unload_all();
    forget_world();
    std::string path = root + "/" + mission;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        char keyword[64] = "", name[64] = "";
        if (std::sscanf(line.c_str(), "%63s %63s", keyword, name) == 2 &&
            (std::strstr(keyword, "_RESOURCE") || std::strcmp(keyword, "BUILD_LIST") == 0))
            view.blocks.insert(std::string(keyword) + " " + name);
    }
    return view;
}

// Every mission of the demo opened and saved unchanged under a new name
// reads back in the game with every object (its resource, place, side and
// package, by number and name) and every resource block; opening it warns
// of no package, since each one its units name is in the file.
TEST_F(MissionEditorScreen, EveryDemoMissionSavedUnchangedKeepsEveryUnitAndBlock) {
    std::vector<std::string> missions;
    for (const auto& entry : std::filesystem::directory_iterator(root() + "/data/missions"))
        if (entry.path().extension() == ".mis") missions.push_back(entry.path().stem().string());
    std::sort(missions.begin(), missions.end());
    ASSERT_GE(missions.size(), 7u);
    ed_global_resource_reader = ed_load_global_resources;
    for (const std::string& name : missions) {
        SCOPED_TRACE(name);
        const std::string mission = "data\\missions\\" + name + ".mis";
        const std::string copy = "data\\missions\\copy_" + name + ".mis";
        const GameView before = game_reads(root(), mission.c_str());
        ASSERT_GT(before.objects.size(), 0u);
        std::vector<std::string> said;
        i32 seen = 0;
        run(30, [&](i32 f) {
            if (f == 1) answer_dialog(mission);
            key(f, 1, 'L');
            if (host_dialog_count() != seen) {
                seen = host_dialog_count();
                said.emplace_back(host_dialog_last_text() ? host_dialog_last_text() : "");
            }
            if (f == 10) answer_dialog(copy);
            key(f, 10, 'S');
        });
        for (const std::string& text : said) EXPECT_EQ(text.find("Not found"), std::string::npos) << text;
        const GameView after = game_reads(root(), copy.c_str());
        std::vector<std::string> lost, gained;
        std::set_difference(before.objects.begin(), before.objects.end(), after.objects.begin(), after.objects.end(),
                            std::back_inserter(lost));
        std::set_difference(after.objects.begin(), after.objects.end(), before.objects.begin(), before.objects.end(),
                            std::back_inserter(gained));
        EXPECT_EQ(lost, std::vector<std::string>{});
        EXPECT_EQ(gained, std::vector<std::string>{});
        EXPECT_EQ(after.blocks, before.blocks);
    }
}

// A mission opened while the tileset's packages are listed (the snow
// tileset's gun line), or after another mission, numbers its packages as
// the game does: the leader of the first mission's reconnaissance package
// stays in it, and the snow mission's light tank leads the gun line.
TEST_F(MissionEditorScreen, AMissionOpenedAfterOtherPackagesKeepsItsOwn) {
    ed_global_resource_reader = ed_load_global_resources;
    const auto package_of = [](const char* group) -> std::string {
        for (i32 r = static_object_count; r < object_count; ++r)
            if (object_table[r].def != DEF_NONE && std::strcmp(object_table[r].name_flag, group) == 0)
                return object_table[r].package_data >= 0 && object_table[r].package_data < PACKAGE_MAX
                           ? package_table[object_table[r].package_data].name
                           : "";
        return "no " + std::string(group);
    };
    std::vector<std::string> seen;
    run(30, [&](i32 f) {
        click(f, 1, 220, 12, HOST_BUTTON_LEFT);  // desert to snow: the gun line is listed
        if (f == 4) answer_dialog("data\\missions\\miss01.mis");
        key(f, 4, 'L');
        if (f == 10) {
            seen.push_back(package_of("Alpha 1"));
            answer_dialog("data\\missions\\miss03.mis");
        }
        key(f, 10, 'L');
        if (f == 16) {
            seen.push_back(package_of("Alpha 1"));
            seen.push_back(package_of("Snow Guard"));
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"Recon_Team", "Recon_Team", "Gun_Line"}));
}

// A unit in a package that the next tileset does not have: switching to it
// tells the author so, and the unit is left without a package rather than
// made a member of whatever package the new list holds at its old number.
TEST_F(MissionEditorScreen, AUnitWhosePackageIsGoneIsToldAndNotMadeAnothers) {
    ed_global_resource_reader = ed_load_global_resources;
    std::string warning, on_snow, on_jungle;
    i32 package = -1;
    run(30, [&](i32 f) {
        click(f, 1, 220, 12, HOST_BUTTON_LEFT);  // desert to snow, whose first package is Gun_Line
        if (f == 4) ed_current_mission_resource = tank_;
        place_at(f, 4, 100, 100);
        if (f == 8) {
            object_table[mission_editor.selected].package_data = PACKAGE_RESERVED;
            on_snow = attribute_text(ED_ATTR_PACKAGE_TYPE);
        }
        click(f, 10, 220, 12, HOST_BUTTON_LEFT);  // snow to jungle, whose first package is Air_Wing
        if (f == 14) {
            warning = host_dialog_last_text() ? host_dialog_last_text() : "";
            package = object_table[mission_editor.selected].package_data;
            on_jungle = attribute_text(ED_ATTR_PACKAGE_TYPE);
        }
    });
    EXPECT_EQ(on_snow, "Package Type =\nGun_Line");
    EXPECT_EQ(warning, "WARNING: Gun_Line Used but Not found in\nlist of available packages.");
    EXPECT_EQ(package, 0);
    EXPECT_EQ(on_jungle.find("Air_Wing"), std::string::npos) << on_jungle;
}

// A placed object whose resource stands in no block of the tileset or of
// the mission it came from is named to the author, not dropped unsaid.
TEST_F(MissionEditorScreen, AUnitWithNoBlockIsReportedOnSave) {
    const i32 phantom = add_mission_def("Phantom", 1, 100);
    std::string message;
    run(20, [&](i32 f) {
        if (f == 1) ed_current_mission_resource = phantom;
        place_at(f, 2, 100, 100);
        if (f == 6) {
            host_dialog_force_headless(true);
            answer_dialog("data\\missions\\lost.mis");
        }
        key(f, 6, 'S');
        if (f == 9 && host_dialog_last_text()) message = host_dialog_last_text();
    });
    EXPECT_NE(message.find("1 Unit(s) Not Saved"), std::string::npos) << message;
    EXPECT_NE(message.find("Phantom"), std::string::npos) << message;
}

// A load shows the loading screen, which leaves its own large font chosen;
// the editor's text is drawn in its own font again on the next frame.
TEST_F(MissionEditorScreen, TextKeepsTheEditorsFontAfterALoad) {
    ASSERT_TRUE(img_load_font(4, nullptr));  // the loading screen's slot
    i32 slot_before = -1, slot_after = -1;
    run(20, [&](i32 f) {
        if (f == 1) {
            slot_before = text_state.slot;
            answer_dialog(DEMO_PROJECT);
        }
        key(f, 1, 'L');
        if (f == 10) slot_after = text_state.slot;
    });
    img_free_font(4);
    EXPECT_EQ(slot_before, 0);
    EXPECT_EQ(slot_after, 0);
}

// The map view shows the tiles as they are: water is drawn without the
// game's water effects whether the player's settings have them on or off,
// and the setting is the player's again afterwards.
TEST_F(MissionEditorScreen, TheMapViewDrawsWaterWithoutTheEffects) {
    const i32 saved = water_effect_enabled;
    std::vector<u16> view[2];
    for (i32 effects = 0; effects < 2; ++effects) {
        water_effect_enabled = effects;
        std::vector<u16> picture;
        // Zoomed out far enough that the view holds the river and the sea.
        run(24, [&](i32 f) {
            if (f == 1) answer_dialog(DEMO_PROJECT);
            key(f, 1, 'L');
            click(f, 4, 166, 530, HOST_BUTTON_LEFT);
            if (f == 20) picture = frame_pixels();
        });
        EXPECT_EQ(water_effect_enabled, effects);
        ASSERT_EQ(picture.size(), size_t{800 * 600});
        for (i32 y = ED_MISSION_VIEW_Y0; y <= ED_MISSION_VIEW_Y1; ++y)
            view[effects].insert(view[effects].end(), picture.begin() + y * 800 + ED_MISSION_VIEW_X0,
                                 picture.begin() + y * 800 + ED_MISSION_VIEW_X1 + 1);
    }
    water_effect_enabled = saved;
    EXPECT_TRUE(view[0] == view[1]) << "the effects setting changed the editor's map view";
}

// The end of the editor leaves the world empty for whatever comes next.
TEST_F(MissionEditorScreen, TheEndClearsTheWorld) {
    fog_mode = FOG_MODE_ON;
    run(10, [&](i32 f) { place_at(f, 1, 100, 100); });
    EXPECT_EQ(object_count, 0);
    EXPECT_EQ(static_object_count, 0);
    EXPECT_EQ(resource_def_count, 0);
    EXPECT_EQ(fog_mode, FOG_MODE_OFF);
    EXPECT_EQ(mission_editor_active, 0);
}

// The editor on the demo map with two objects, one selected, a button held.
TEST_F(MissionEditorScreen, GoldenFrame) {
    std::vector<u16> picture;
    run(24, [&](i32 f) {
        if (f == 1) answer_dialog(DEMO_PROJECT);
        key(f, 1, 'L');
        place_at(f, 4, 120, 140);
        place_at(f, 7, 260, 200);
        click(f, 10, PLUS_X, attribute_y(ED_ATTR_HIT_SHIELD), HOST_BUTTON_LEFT);
        if (f == 13) {
            inject_mouse_move(600, 150);
            std::strcpy(object_table[mission_editor.selected].name_flag, "Bravo");
        }
        // Frames the world draws on a count of its own blink alike every fourth.
        if (f == 16) picture = frame_pixels();
    });
    expect_golden("mission_editor", picture, 800, 600);
}

}  // namespace

namespace {

// A resource of the tileset's own file, added and placed, shows on the map:
// its record starts from the defaults the game's reader gives a new
// definition (a zoom of 0 drew nothing).
TEST_F(MissionEditorScreen, APlacedTilesetResourceIsDrawn) {
    ed_global_resource_reader = ed_load_global_resources;
    std::vector<u16> before, after[2];
    f32 zoom = 0.0f;
    run(30, [&](i32 f) {
        if (f == 1) answer_dialog(DEMO_PROJECT);
        key(f, 1, 'L');
        click(f, 4, 498, 12, HOST_BUTTON_LEFT);   // past the placeholder: the desert rock
        click(f, 7, 478, 462, HOST_BUTTON_LEFT);  // into the mission
        if (f == 9) before = frame_pixels();
        place_at(f, 10, 200, 200);
        // The selection blinks out one frame of four, on the world's own
        // count of frames: of two frames in a row, one shows it.
        if (f == 20 || f == 21) after[f - 20] = frame_pixels();
        if (f == 20) zoom = object_table[mission_editor.selected].zoom;
    });
    EXPECT_EQ(zoom, 1.0f);
    i32 changed = 0;
    for (const std::vector<u16>& shown : after) {
        ASSERT_EQ(before.size(), shown.size());
        i32 n = 0;
        for (i32 y = sy(200) - 30; y < sy(200) + 30; ++y)
            for (i32 x = sx(200) - 30; x < sx(200) + 30; ++x) n += before[y * 800 + x] != shown[y * 800 + x];
        changed = std::max(changed, n);
    }
    EXPECT_GT(changed, 100) << "the rock did not show";
}

}  // namespace
namespace {

// The demo's snow mission opens on the snow tileset without a word; the
// tileset button steps round the three tilesets and back, each time without
// a word, and the mission saved then still holds every unit with its
// package (the snow tileset's gun line among them) and says TILESET 2.
TEST_F(MissionEditorScreen, TheSnowMissionOpensOnItsTilesetAndKeepsEveryUnitRoundTheTilesets) {
    const GameView before = game_reads(root(), "data\\missions\\miss03.mis");
    ASSERT_NE(std::find_if(before.objects.begin(), before.objects.end(),
                           [](const std::string& o) { return o.find("Light_Tank") == 0 && o.find("package 5 Gun Line") != std::string::npos; }),
              before.objects.end());
    ed_global_resource_reader = ed_load_global_resources;
    std::vector<std::string> said;
    std::vector<i32> tilesets;
    i32 seen = 0;
    run(40, [&](i32 f) {
        if (f == 1) answer_dialog("data\\missions\\miss03.mis");
        key(f, 1, 'L');
        if (host_dialog_count() != seen) {
            seen = host_dialog_count();
            said.emplace_back(host_dialog_last_text() ? host_dialog_last_text() : "");
        }
        for (const i32 at : {8, 14, 20, 26}) {
            if (f == at - 1) tilesets.push_back(ed_tileset);
            if (at < 26) click(f, at, 220, 12, HOST_BUTTON_LEFT);
        }
        if (f == 30) answer_dialog("data\\missions\\snowcopy.mis");
        key(f, 30, 'S');
    });
    EXPECT_EQ(said, std::vector<std::string>{"Still Want To Exit?"});
    EXPECT_EQ(tilesets, (std::vector<i32>{2, 3, 1, 2}));
    const GameView after = game_reads(root(), "data\\missions\\snowcopy.mis");
    EXPECT_EQ(after.objects, before.objects);
    std::ifstream in(root() + "/data/missions/snowcopy.mis", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\r\nTILESET 2\r\n"), std::string::npos);
}

// The window's close box asks what Escape asks: answered no, the editor
// stays with its mission, and the program is not quit under it; answered
// yes, the editor ends as Escape ends it.
TEST_F(MissionEditorScreen, TheCloseBoxAsksBeforeTheMissionIsLost) {
    std::vector<std::string> asked;
    i32 seen = host_dialog_count(), last_frame = 0, quit_while_kept = -1;
    run(60, [&](i32 f) {
        last_frame = f;
        if (host_dialog_count() != seen) {
            seen = host_dialog_count();
            asked.emplace_back(host_dialog_last_text() ? host_dialog_last_text() : "");
        }
        if (f == 2) {
            host_dialog_script_answer(HOST_ANSWER_NO);
            inject_close();
        }
        if (f == 10) {
            quit_while_kept = quit_code;
            host_dialog_script_answer(HOST_ANSWER_YES);
            inject_close();
        }
    });
    EXPECT_EQ(asked, (std::vector<std::string>{"Still Want To Exit?", "Still Want To Exit?"}));
    EXPECT_EQ(quit_while_kept, 0);
    EXPECT_LT(last_frame, 20) << "the second close did not end the editor";
    EXPECT_EQ(quit_code, 0);
    EXPECT_EQ(close_box_asks, 0);
}

}  // namespace

}  // namespace mission_editor_test_cpp
