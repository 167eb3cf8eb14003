#pragma once
// A small battlefield for the player's commands: a hidden main window that
// takes injected mouse and key events, tanks spawned into the object tables
// with their screen boxes where the world drawing would put them (the view
// shows world point (x, y) at pixel (x, y)), and one frame of the view's
// click handlers run in the mission loop's order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/orders.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/fog.h"
#include "platform/input.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/object_world.h"
#include "sim/queued_orders.h"
#include "support/harness.h"
#include "ui/formations.h"
#include "ui/group_orders.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

struct GivenOrder {
    i32 code = 0;
    i32 x = 0, y = 0;
    i32 target_id = 0;
    bool queued = false;
};

struct CommandWorld : ObjectWorld {
    FakeClock clock;
    ExitGuard exits;
    MainWindow window;
    i32 tank_def = 0, man_def = 0, carrier_def = 0;

    void SetUp() override {
        ObjectWorld::SetUp();
        ASSERT_TRUE(window.ok());
        inject_focus(true);
        obj_reset_command_lists();
        obj_clear_order_queue();
        hud_reset_selection();
        hud_reset_view_input();
        hud_reset_group_orders();
        hud_reset_formations();
        hud_reset_package_tables();
        patrol_marker_count = 0;
        patrol_history_next = 0;
        fog_mode = FOG_MODE_OFF;
        view_width = 800;
        view_height = 600;
        hud_reset_side_panel();  // the lower panel's origin, as the menu bar lays it out
        camera_zoom = 1.0f;
        last_order_queued = 0;
        order_ack_voice = 0;
        tank_def = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        man_def = add_def("Rifles", DEF_TYPE_LAND, ARMOR_INFANTRY, 1.0f);
        carrier_def = add_def("Truck", DEF_TYPE_LAND, 3, 2.0f);
        // The rows below the first unit stand for the map's static objects
        // (row 0 is never an object of play).
        static_object_count = spawn(tank_def, 0, 0, SIDE_NEUTRAL) + 1;
        frame();
    }
    void TearDown() override {
        for (i32 vk : held_keys) inject_key(static_cast<u32>(vk), false);
        obj_reset_command_lists();
        obj_clear_order_queue();
        hud_reset_selection();
        hud_reset_view_input();
        ObjectWorld::TearDown();
    }

    i32 spawn(i32 def, i32 x, i32 y, u8 side, i32 command = CMD_ATTACK) {
        const i32 row = obj_spawn(def, x, y, 0, nullptr, 0, side);
        EXPECT_GE(row, 0);
        ObjectRecord& o = object_table[row];
        o.primary_command = command;
        o.max_speed = 2.0f;
        o.speed = 1.0f;  // the box takes units that can move
        o.screen_x = x;
        o.screen_y = y;
        o.screen_w = o.screen_h = 64;  // a hit box of 16 pixels each way
        return row;
    }
    i32 tank(i32 x, i32 y, u8 side = SIDE_OWN) { return spawn(tank_def, x, y, side); }

    // One frame: the pump, the camera's world point, then the handlers.
    void frame() {
        plat_pump_frame();
        mouse_world_x = mouse_x;
        mouse_world_y = mouse_y;
        hud_handle_view_click();
        if (!drag_active) {
            hud_click_hovered_unit(0);
            hud_handle_attack_click();
        }
        if (!plat_key_down(VK_SHIFT) || !hud_has_selection()) hud_update_drag_box(0);
        hud_update_hovered_object(0);
    }
    void frames(i32 n) {
        for (i32 i = 0; i < n; ++i) frame();
    }
    void move(i32 x, i32 y) {
        inject_mouse_move(x, y);
        frame();
    }
    void left(bool down) {
        inject_mouse_button(HOST_BUTTON_LEFT, down);
        frame();
    }
    void right_click() {
        inject_mouse_button(HOST_BUTTON_RIGHT, true);
        frame();
        inject_mouse_button(HOST_BUTTON_RIGHT, false);
        frame();
    }
    // Hover, press and release at (x, y).
    void click(i32 x, i32 y) {
        move(x, y);
        left(true);
        left(false);
    }
    void drag(i32 x0, i32 y0, i32 x1, i32 y1) {
        move(x0, y0);
        left(true);
        move((x0 + x1) / 2, (y0 + y1) / 2);
        move(x1, y1);
        left(false);
    }
    std::vector<i32> held_keys;
    void key(i32 vk, bool down) {
        inject_key(static_cast<u32>(vk), down);
        if (down) held_keys.push_back(vk);
        plat_pump_frame();
    }

    // The order the row was last given: the newest command list naming it,
    // or its queued order.
    static GivenOrder order_of(i32 row) {
        GivenOrder g;
        const i32 id = object_table[row].id;
        for (i32 i = 0; i < queued_order_count; ++i)
            if (queued_order_list[i].actor_id == id) {
                const QueuedOrder& q = queued_order_list[i];
                g = GivenOrder{q.order_code, q.x, q.y, q.target_id, true};
            }
        if (g.queued) return g;
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l) {
            if (list_step[l] >= CMD_STEP_IDLE) continue;
            for (const CommandListEntry& e : command_list_table[l].entries[0])
                if (e.actor_id == id) g = GivenOrder{e.order_code, e.x, e.y, e.target_id, false};
        }
        return g;
    }
    static i32 busy_lists() {
        i32 n = 0;
        for (i32 l = 0; l < CMD_LIST_COUNT; ++l) n += list_step[l] < CMD_STEP_IDLE;
        return n;
    }
    static std::vector<i32> selected_rows() {
        std::vector<i32> rows;
        for (i32 r = static_object_count; r < object_count; ++r)
            if (object_table[r].selection > 0) rows.push_back(r);
        return rows;
    }
};
