// The mini-map window as a player meets it: its size for the map, where it
// first stands, the zoom slider and the mouse wheel, a right press jumping
// the view, a left click sending the selection, dragging it by its handle
// across a wide screen, the camera's outline, and the buttons beside it.
#include <algorithm>
#include <vector>

#include "commands_fixture.h"
#include "map/terrain.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "sim/spawn.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/minimap.h"
#include "ui/patrol_paths.h"

namespace minimap_test_cpp {

namespace {

constexpr u16 BACKGROUND = img_pixel(2, 9, 3);

struct Minimap : CommandWorld {
    TempFolder folder;
    i32 w = 800, h = 600;
    std::vector<u16> frame_pixels;
    f32 zoom_target = 1.0f;
    i32 cam_x = 0, cam_y = 0;
    i32 saved_w = 0, saved_h = 0;

    void SetUp() override {
        CommandWorld::SetUp();
        // The window's frame.
        folder.write("data/tgas/.keep", "");
        std::vector<u16> border(32 * 32, img_pixel(25, 25, 25));
        border[0] = 0;
        ASSERT_EQ(img_write_tga("data\\tgas\\border.tga", border.data(), 32, 32), 1);
        saved_w = map_width_cells;
        saved_h = map_height_cells;
        cells(64, 64);
        screen(800, 600);
        hud_free_minimap_buffers();
        minimap_shown = 1;
        minimap_reposition = 0;
        hud_set_minimap_position(10, -1);
        hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
        side_panel_offset = 0;
        panel_x = -156;
        panel_y = view_height - 600;
        sticky_attack_request = 0;
        attack_mode = 0;
        hud_command_mode = 0;
    }
    void TearDown() override {
        hud_free_minimap_buffers();
        hud_free_minimap_button_images();
        img_free_border();
        map_width_cells = saved_w;
        map_height_cells = saved_h;
        draw_target = {};
        ui_reset_hot_rects();
        camera_follow_mode = CAMERA_FREE;
        hud_set_minimap_position(10, -1);
        CommandWorld::TearDown();
    }
    void cells(i32 cw, i32 ch) {
        map_width_cells = cw;
        map_height_cells = ch;
        hud_free_minimap_buffers();
    }
    void screen(i32 width, i32 height) {
        w = width;
        h = height;
        view_width = width;
        view_height = height;
        frame_pixels.assign(static_cast<size_t>(w) * h, BACKGROUND);
        draw_target.image_pixels = draw_target.text_pixels = frame_pixels.data();
        draw_target.width = w;
        draw_target.height = h;
        img_set_clip_rect(0, 0, w, h);
        ui_reset_hot_rects();
    }
    // One frame of the mission loop's mini-map passes after the pump.
    void minimap_frame() {
        plat_pump_frame();
        minimap_mouse_over = 0;
        hud_draw_minimap(-1, &zoom_target, &cam_x, &cam_y, nullptr);
        f32 step = 0.0f;
        hud_draw_minimap(1, &zoom_target, &cam_x, &cam_y, &step);
        f32 l = 0.0f;
        i32 mw = 0, mh = 0;
        if (hud_minimap_scale(&l, &mw, &mh)) EXPECT_EQ(step, 0.05f);
    }
    void press(i32 button, i32 x, i32 y) {
        inject_mouse_move(x, y);
        inject_mouse_button(button, true);
        minimap_frame();
    }
    void release(i32 button) {
        inject_mouse_button(button, false);
        minimap_frame();
    }
    u16 at(i32 x, i32 y) const { return frame_pixels[static_cast<size_t>(y) * w + x]; }
};

TEST_F(Minimap, ThePictureKeepsTheMapsShapeInAtMostOneHundredAndTwentyEightPixels) {
    struct Case {
        i32 cw, ch;
        i32 mw, mh;
    };
    // 40 x 20: the scale 128 / 12,800 is stored as a float just below 0.01.
    const Case cases[] = {{40, 20, 127, 63}, {64, 64, 128, 128}, {20, 40, 63, 127}, {1, 1, 128, 128}, {128, 32, 128, 32}};
    for (const Case& c : cases) {
        cells(c.cw, c.ch);
        f32 l = 0.0f;
        i32 mw = 0, mh = 0;
        ASSERT_EQ(hud_minimap_scale(&l, &mw, &mh), 1);
        EXPECT_EQ(mw, c.mw) << c.cw << "x" << c.ch;
        EXPECT_EQ(mh, c.mh) << c.cw << "x" << c.ch;
        minimap_frame();
        EXPECT_EQ(minimap_image.width, c.mw);
        EXPECT_EQ(minimap_image.height, c.mh);
    }
    // A map without cells has no mini-map and divides by nothing.
    for (auto [cw, ch] : {std::pair{0, 0}, std::pair{0, 20}, std::pair{40, 0}}) {
        cells(cw, ch);
        f32 l = 0.0f;
        i32 mw = 0, mh = 0;
        EXPECT_EQ(hud_minimap_scale(&l, &mw, &mh), 0);
        minimap_frame();
        EXPECT_EQ(minimap_image.pixels, nullptr);
    }
}

TEST_F(Minimap, TheFirstCallPutsTheWindowAboveTheBottomOfTheView) {
    view_height = 500;  // the view above a lower panel
    minimap_frame();
    EXPECT_EQ(minimap_x, 12);  // kept 12 inside the screen
    EXPECT_EQ(minimap_y, 500 - 128 - 8);
    // After a display-mode change it goes to the lower panel's place.
    view_height = 600;
    minimap_reposition = 1;
    minimap_frame();
    EXPECT_EQ(minimap_x, 788 - 128);
    EXPECT_EQ(minimap_y, 600 - 128 - 24);
}

TEST_F(Minimap, TheSliderAndTheWheelSetTheZoom) {
    struct Case {
        const char* what;
        i32 slider_x;  // held on the slider at this knob position, or -1
        i32 notches;
        i32 start;
        i32 slider;
        f32 zoom;
    };
    const Case cases[] = {
        {"knob at 0", 0, 0, 58, 0, 0.4375f},
        {"knob at 54", 54, 0, 58, 54, 1.0f},
        {"knob at 53", 53, 0, 58, 53, 30.0f / 32.0f},
        {"knob at 57", 57, 0, 0, 57, 1.0f},
        {"past the end of the groove", 60, 0, 0, 58, 1.0f},
        // Both passes of a frame see the wheel: 5 each a notch.
        {"one notch up", -1, 1, 20, 30, 23.0f / 32.0f},
        {"two notches down", -1, -2, 30, 10, 17.0f / 32.0f},
        {"down past the end", -1, -3, 10, 0, 0.4375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hud_zoom_slider = c.start;
        if (c.slider_x >= 0) {
            press(HOST_BUTTON_LEFT, panel_x + 346 + c.slider_x, panel_y + 475);
            release(HOST_BUTTON_LEFT);
        } else {
            inject_mouse_move(400, 300);
            inject_mouse_wheel(c.notches);
            minimap_frame();
        }
        EXPECT_EQ(hud_zoom_slider, c.slider);
        EXPECT_EQ(zoom_target, c.zoom);
    }
}

TEST_F(Minimap, ARightPressJumpsTheViewButNotFromTheGap) {
    cells(40, 20);  // a 127 x 63 picture in the 128 x 128 square
    minimap_frame();
    const i32 x = minimap_x, y = minimap_y;
    cam_x = cam_y = 777;
    camera_follow_mode = CAMERA_FOLLOW;
    press(HOST_BUTTON_RIGHT, x + 64, y + 32);
    EXPECT_EQ(camera_follow_mode, CAMERA_FREE);
    EXPECT_EQ(cam_x, static_cast<i32>(64 / static_cast<f64>(128.0f / 12800.0f)));
    EXPECT_EQ(cam_y, static_cast<i32>(32 / static_cast<f64>(128.0f / 12800.0f)));
    release(HOST_BUTTON_RIGHT);
    cam_x = cam_y = 777;
    press(HOST_BUTTON_RIGHT, x + 64, y + 100);  // below the picture
    release(HOST_BUTTON_RIGHT);
    EXPECT_EQ(cam_x, 777);
    // Hidden, it takes nothing, but the slider still works.
    minimap_shown = 0;
    press(HOST_BUTTON_RIGHT, x + 64, y + 32);
    release(HOST_BUTTON_RIGHT);
    EXPECT_EQ(cam_x, 777);
    press(HOST_BUTTON_LEFT, panel_x + 346 + 10, panel_y + 475);
    release(HOST_BUTTON_LEFT);
    EXPECT_EQ(hud_zoom_slider, 10);
}

TEST_F(Minimap, ALeftClickSendsTheSelectionToThePoint) {
    cells(40, 20);
    minimap_frame();
    const i32 x = minimap_x, y = minimap_y;
    const i32 row = tank(300, 300);
    const f64 l = 128.0f / 12800.0f;
    // Nothing selected: nothing ordered.
    press(HOST_BUTTON_LEFT, x + 20, y + 10);
    release(HOST_BUTTON_LEFT);
    EXPECT_EQ(order_of(row).code, 0);
    hud_selected_unit = row;
    press(HOST_BUTTON_LEFT, x + 100, y + 90);  // the gap
    release(HOST_BUTTON_LEFT);
    EXPECT_EQ(order_of(row).code, 0);
    press(HOST_BUTTON_LEFT, x + 20, y + 10);
    release(HOST_BUTTON_LEFT);
    const GivenOrder g = order_of(row);
    EXPECT_EQ(g.code, ORDER_MOVE);
    EXPECT_EQ(g.x, static_cast<i32>(20 / l));
    EXPECT_EQ(g.y, static_cast<i32>(10 / l));
    hud_selected_unit = -1;
}

// A click on the map completes the open command there as a click in the view
// would, through the panel that owns it: the move of a unit with its group
// words, a supply unit's new home, recon, a drop, a patrol.
TEST_F(Minimap, ALeftClickCompletesTheOpenCommand) {
    cells(40, 20);
    minimap_frame();
    const i32 x = minimap_x, y = minimap_y;
    const f64 l = 128.0f / 12800.0f;
    const i32 wx = static_cast<i32>(20 / l), wy = static_cast<i32>(10 / l);
    struct Case {
        const char* what;
        i32 command, mode;
        i32 code;
        i32 mode_after;
    };
    const Case cases[] = {
        {"no command: a move", CMD_ATTACK, 0, ORDER_MOVE, 0},
        {"Move", CMD_SUPPLY, 5, ORDER_MOVE, 0},
        {"Recon", CMD_RECON, 7, ORDER_RECON, 0},
        {"Drop", CMD_DROP, 9, ORDER_GO_BUILD, 0},
        {"Patrol", CMD_ATTACK, 4, ORDER_PATROL, 0},
    };
    for (const Case& c : cases) {
        const i32 row = tank(300, 300);
        object_table[row].primary_command = c.command;
        object_table[row].attack_wave = 7;
        hud_selected_unit = row;
        hud_command_mode = c.mode;
        press(HOST_BUTTON_LEFT, x + 20, y + 10);
        release(HOST_BUTTON_LEFT);
        EXPECT_EQ(hud_command_mode, c.mode_after) << c.what;
        EXPECT_EQ(location_chosen, 0) << c.what;
        const GivenOrder g = order_of(row);
        EXPECT_EQ(g.code, c.code) << c.what;
        // A patrol order names its path; the point went into the path.
        if (c.code != ORDER_PATROL) {
            EXPECT_EQ(g.x, wx) << c.what;
            EXPECT_EQ(g.y, wy) << c.what;
            EXPECT_EQ(object_table[row].attack_wave, -1) << c.what;
        }
        if (c.command == CMD_SUPPLY) {
            EXPECT_EQ(object_table[row].home_x, wx);
            EXPECT_EQ(object_table[row].home_y, wy);
        }
        hud_reset_patrol_paths();
        hud_command_mode = 0;
        hud_selected_unit = -1;
        obj_delete_row(row);
    }
}

// A right press on the map moves the camera; the selection stays, since the
// hover search later in the frame sees the pointer is over the map.
TEST_F(Minimap, ARightPressOnTheMapKeepsTheSelection) {
    cells(40, 20);
    minimap_frame();
    const i32 row = tank(300, 300);
    hud_selected_unit = row;
    object_table[row].selection = MARK_SELECTED;
    const auto frame_with_hover = [&] {
        minimap_frame();
        hud_update_hovered_object(0);
    };
    inject_mouse_move(minimap_x + 20, minimap_y + 10);
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    frame_with_hover();
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    frame_with_hover();
    EXPECT_EQ(hud_selected_unit, row);
    EXPECT_EQ(object_table[row].selection, MARK_SELECTED);
    EXPECT_GT(cam_x, 0) << "the camera jumped";
    // The same press in the view drops it.
    inject_mouse_move(400, 100);
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    frame_with_hover();
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    frame_with_hover();
    EXPECT_EQ(hud_selected_unit, -1);
}

TEST_F(Minimap, TheHandleDragsTheWindowAcrossAWideScreen) {
    screen(1280, 960);
    panel_y = view_height - 600;
    minimap_frame();
    const i32 x0 = minimap_x, y0 = minimap_y;
    press(HOST_BUTTON_RIGHT, x0 - 4, y0 - 4);  // the handle's square
    EXPECT_EQ(hud_minimap_being_dragged(), 1);
    for (i32 step = 1; step <= 12; ++step) {
        inject_mouse_move(x0 - 4 + 100 * step, y0 - 4 - 20 * step);
        minimap_frame();
    }
    // Past x 1024 it still follows, and stops 12 inside the right edge.
    EXPECT_EQ(minimap_x, 1280 - 128 - 12);
    EXPECT_EQ(minimap_y, y0 - 240);
    release(HOST_BUTTON_RIGHT);
    EXPECT_EQ(hud_minimap_being_dragged(), 0);
}

TEST_F(Minimap, TheOutlineShowsWhatTheCameraSees) {
    minimap_frame();  // 64 x 64 cells: l = 0.00625
    const i32 x = minimap_x, y = minimap_y;
    cam_x = 10240;
    cam_y = 10240;
    hud_zoom_slider = HUD_ZOOM_SLIDER_MAX;
    std::fill(frame_pixels.begin(), frame_pixels.end(), BACKGROUND);
    minimap_frame();
    const i32 cw = static_cast<i32>(800 / 1.0f * 0.00625f), ch = static_cast<i32>((600 - 18) / 1.0f * 0.00625f);
    const i32 left = x + 64 - cw / 2, top = y + 64 - ch / 2;
    EXPECT_EQ(at(left, top), 0x7000);
    EXPECT_EQ(at(left + cw - 1, top + ch - 1), 0x7000);
    EXPECT_NE(at(left + 1, top + 1), 0x7000);
    // In a corner it is cut at the window's edge.
    cam_x = cam_y = 0;
    minimap_frame();
    EXPECT_EQ(at(x, y), 0x7000);
    EXPECT_NE(at(x - 1, y), 0x7000);
}

TEST_F(Minimap, TheButtonsToggleTheMapAndTheStickyAttack) {
    folder.write("data/tgas/.keep", "");
    for (const char* n : {"but1", "buts1", "buts2", "buts3"}) {
        std::vector<u16> px(16 * 16, img_pixel(20, 20, 20));
        ASSERT_EQ(img_write_tga((std::string("data\\tgas\\") + n + ".tga").c_str(), px.data(), 16, 16), 1);
    }
    const auto click = [&](i32 bx, i32 by) {
        inject_mouse_move(bx, by);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        plat_pump_frame();
        hud_draw_minimap_toggle(1);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
        hud_draw_minimap_toggle(1);
    };
    click(panel_x + 440, panel_y + 470);
    EXPECT_EQ(minimap_shown, 0);
    click(panel_x + 440, panel_y + 470);
    EXPECT_EQ(minimap_shown, 1);
    // Attack with nothing selected: remembered until units are selected.
    click(panel_x + 770, panel_y + 470);
    EXPECT_EQ(sticky_attack_request, 1);
    EXPECT_EQ(attack_mode, 0);
    hud_selected_unit = tank(300, 300);
    hud_draw_minimap_toggle(0);
    EXPECT_EQ(sticky_attack_request, 0);
    EXPECT_EQ(attack_mode, 1);
    EXPECT_EQ(hud_command_mode, 20);
    // Pressed again with the selection: attack mode ends.
    click(panel_x + 770, panel_y + 470);
    EXPECT_EQ(attack_mode, 0);
    hud_selected_unit = -1;
}

}  // namespace

}  // namespace minimap_test_cpp
