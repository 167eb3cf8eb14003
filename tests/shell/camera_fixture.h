#pragma once
// A mission view for the camera and key tests: the main window for input, a
// map of a chosen size, a 640 x 480 frame with the usual menu area, a few
// definitions and rows placed by hand, and helpers that press keys and move
// the mouse for one frame.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "host/keys.h"
#include "host/window.h"
#include "map/terrain.h"
#include "media/draw_target.h"
#include "platform/input.h"
#include "platform/translate.h"
#include "shell/camera.h"
#include "shell/modal.h"
#include "shell/shell_words.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/alert.h"
#include "ui/minimap.h"
#include "ui/selection.h"

struct CameraFixture : ::testing::Test {
    TempFolder folder;
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    std::vector<u16> frame = std::vector<u16>(640 * 480);
    std::vector<u32> held;

    // Definition slots the tests give a type.
    static constexpr i32 DEF_LAND = 1, DEF_SEA = 2, DEF_AIR = 3, DEF_SPECOPS = 4, DEF_BASE = 5, DEF_BARRIER = 6;

    void SetUp() override {
        ASSERT_TRUE(window.ok());
        plat_reset_translation();
        obj_reset_tables();
        map_set_size(100, 100);
        view_width = 640;
        view_height = 480;
        menu_area_width = 640;
        menu_area_height = 462;
        hud_offset_x = 0;
        hud_offset_y = 18;
        draw_target.image_pixels = draw_target.text_pixels = frame.data();
        draw_target.width = 640;
        draw_target.height = 480;
        img_set_clip_rect(0, 0, 640, 480);
        camera_x = camera_y = 1600;
        shell_reset_camera();
        command_list_camera_row = 0;
        hud_selected_unit = -1;
        hud_multi_selection_count = 0;
        attack_mode = hud_pick_pending = 0;
        hot_rect_count = 0;
        unit_category_filter = DEF_TYPE_LAND;
        last_task_force = 0;
        hud_alert_text[0] = '\0';
        const i32 types[] = {0, DEF_TYPE_LAND, DEF_TYPE_SEA, DEF_TYPE_AIR, DEF_TYPE_SPECOPS, DEF_TYPE_LANDBASE, DEF_TYPE_BARRIER};
        for (i32 d = 1; d <= DEF_BARRIER; ++d) {
            resource_def_table[d] = ResourceDef{};
            resource_def_table[d].type = types[d];
            resource_def_table[d].max_children = 4;
        }
        resource_def_count = DEF_BARRIER + 1;
        // Two rows of map objects below the units.
        static_object_count = object_count = 2;
        plat_pump_frame();
    }

    void TearDown() override {
        release_all();
        for (i32 d = 1; d <= DEF_BARRIER; ++d) resource_def_table[d] = ResourceDef{};
        resource_def_count = 0;
        obj_reset_tables();
        map_set_size(0, 0);
        draw_target = DrawTarget{};
        shell_reset_camera();
        camera_x = camera_y = 0;
        hud_selected_unit = -1;
        hud_multi_selection_count = 0;
        plat_reset_translation();
    }

    // A unit of side 1 (or the given side) at (x, y), drawn on screen at (100, 100).
    i32 unit(i32 def, f32 x, f32 y, u8 side = SIDE_OWN) {
        const i32 r = object_count++;
        object_table[r] = ObjectRecord{};
        object_table[r].def = def;
        object_table[r].id = static_cast<i32>(OBJ_ID_BASE) + r;
        object_table[r].primary_command = CMD_ATTACK;
        object_table[r].screen_x = object_table[r].screen_y = 100;
        placement_table[r] = PlacementRecord{};
        placement_table[r].x = x;
        placement_table[r].y = y;
        placement_table[r].side = side;
        placement_table[r].graphic = 0x40000000u;
        return r;
    }

    // Keys held for one frame: pressed now, so both held and newly pressed.
    void press(std::initializer_list<u32> keys) {
        for (u32 k : keys) {
            inject_key(k, true);
            held.push_back(k);
        }
        plat_pump_frame();
    }
    // Another frame with the same keys still held (held, no longer new).
    void hold_frame() { plat_pump_frame(); }
    void release_all() {
        for (u32 k : held) inject_key(k, false);
        held.clear();
        plat_pump_frame();
    }
    void mouse_to(i32 x, i32 y) {
        inject_mouse_move(x, y);
        plat_pump_frame();
    }
    void button(i32 host_button, bool down) {
        inject_mouse_button(host_button, down);
        plat_pump_frame();
    }
};
