#include "camera_fixture.h"
#include "sim/map_bounds.h"
#include "ui/hud_view_input.h"

namespace camera_test_cpp {

namespace {

using Camera = CameraFixture;

// The arrow keys' speeds hold for frames of a simulation step's length: at
// that frame rate each frame changes the speed by 4 (braking by 8) and moves
// the view by the speed.
constexpr u32 PACE_FRAME_MS = 50;

struct ClampCase {
    const char* name;
    i32 map_w, map_h;  // cells
    f32 zoom;
    i32 x, y;
    i32 want_x, want_y;
};

TEST_F(Camera, ClampKeepsTheViewInsideTheMap) {
    // Menu area 640 x 462: half of it is 320 x 231 at zoom 1.
    const ClampCase cases[] = {
        {"top-left corner", 10, 10, 1.0f, 0, 0, 320, 231},
        {"bottom-right corner", 10, 10, 1.0f, 3200, 3200, 2880, 2969},
        {"inside stays", 10, 10, 1.0f, 1000, 1200, 1000, 1200},
        {"zoomed out sees twice as much", 10, 10, 0.5f, 0, 0, 640, 462},
        {"zoomed in sees half", 10, 10, 2.0f, 3200, 0, 3040, 115},
        {"negative camera", 10, 10, 1.0f, -5000, -5000, 320, 231},
        // Left edge first, then the right edge pulls it back: a map narrower
        // than the view ends flush with the map's right and bottom edges.
        {"map narrower than the view", 1, 1, 1.0f, 100, 100, 0, 89},
        {"no zoom leaves it alone", 10, 10, 0.0f, -7, -9, -7, -9},
    };
    for (const ClampCase& c : cases) {
        map_set_size(c.map_w, c.map_h);
        i32 x = c.x, y = c.y;
        shell_clamp_camera(&x, &y, c.zoom);
        EXPECT_EQ(x, c.want_x) << c.name;
        EXPECT_EQ(y, c.want_y) << c.name;
    }
}

struct FollowCase {
    const char* name;
    i32 mode;
    bool row_selected;
    bool unit_selected;  // some unit is the selected unit
    i32 screen_x;        // where the world drawing last put the tracked row
    bool moves;          // the camera goes to the row
    i32 mode_after;
};

TEST_F(Camera, FollowModes) {
    const FollowCase cases[] = {
        {"follow while selected", CAMERA_FOLLOW, true, true, 100, true, CAMERA_FOLLOW},
        {"follow ends when deselected", CAMERA_FOLLOW, false, false, 100, false, CAMERA_FREE},
        {"locate jumps when off screen", CAMERA_LOCATE, false, true, 0, true, CAMERA_LOCATE},
        {"locate stays when on screen", CAMERA_LOCATE, false, true, 100, false, CAMERA_LOCATE},
        {"locate without a selection ends at once", CAMERA_LOCATE, false, false, -20, true, CAMERA_FREE},
        {"free does nothing", CAMERA_FREE, true, true, 0, false, CAMERA_FREE},
    };
    for (const FollowCase& c : cases) {
        shell_reset_camera();
        obj_reset_tables();
        static_object_count = object_count = 2;
        const i32 other = unit(DEF_LAND, 100.0f, 100.0f);
        const i32 r = unit(DEF_LAND, 2000.7f, 900.2f);
        object_table[r].selection = c.row_selected ? 1 : 0;
        object_table[r].screen_x = c.screen_x;
        hud_selected_unit = c.unit_selected ? (c.row_selected ? r : other) : -1;
        camera_follow_mode = c.mode;
        camera_followed_row = r;
        i32 x = 50, y = 60;
        shell_update_camera_follow(&x, &y);
        EXPECT_EQ(x, c.moves ? 2000 : 50) << c.name;
        EXPECT_EQ(y, c.moves ? 900 : 60) << c.name;
        EXPECT_EQ(camera_follow_mode, c.mode_after) << c.name;
    }
}

TEST_F(Camera, LocateLastsFortyCallsWhileAUnitIsSelected) {
    const i32 r = unit(DEF_LAND, 500.0f, 500.0f);
    hud_selected_unit = r;
    camera_follow_mode = CAMERA_LOCATE;
    camera_followed_row = r;
    i32 x = 0, y = 0;
    for (i32 call = 1; call < 40; ++call) {
        shell_update_camera_follow(&x, &y);
        ASSERT_EQ(camera_follow_mode, CAMERA_LOCATE) << call;
    }
    // Only the first call jumps: the player may scroll away meanwhile.
    object_table[r].screen_x = 0;
    x = y = 7;
    shell_update_camera_follow(&x, &y);
    EXPECT_EQ(camera_follow_mode, CAMERA_FREE);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(camera_locate_count, 0);
}

TEST_F(Camera, OverviewZoomsOutThenFollows) {
    map_set_size(10, 8);  // 3200 wide: the overview zoom is 2400 / 3200
    const i32 r = unit(DEF_LAND, 700.0f, 800.0f);
    command_list_camera_row = r;
    camera_follow_mode = CAMERA_OVERVIEW;
    camera_zoom = camera_zoom_target = 1.0f;
    i32 x = 0, y = 0;
    shell_update_camera_follow(&x, &y);
    EXPECT_FLOAT_EQ(camera_zoom_target, 0.75f);
    EXPECT_EQ(camera_follow_mode, CAMERA_OVERVIEW);
    camera_zoom = 0.75f;
    shell_update_camera_follow(&x, &y);
    EXPECT_FLOAT_EQ(camera_zoom_target, 1.0f);
    EXPECT_EQ(camera_follow_mode, CAMERA_FOLLOW);
    EXPECT_EQ(camera_followed_row, r);
}

TEST_F(Camera, TrackedObjectFollowsTheSelectedUnitAndLetsGoWhenItIsGone) {
    const i32 a = unit(DEF_LAND, 400.0f, 500.0f);
    const i32 b = unit(DEF_LAND, 1400.0f, 1500.0f);
    camera_tracked_id = object_table[a].id;
    i32 x = 0, y = 0;
    shell_update_camera_follow(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 500);
    hud_selected_unit = b;  // a selected unit replaces the tracked one
    shell_update_camera_follow(&x, &y);
    EXPECT_EQ(camera_tracked_id, object_table[b].id);
    EXPECT_EQ(x, 1400);
    hud_selected_unit = -1;
    object_table[b].id = 0;
    x = y = 3;
    shell_update_camera_follow(&x, &y);
    EXPECT_EQ(camera_tracked_id, 0);
    EXPECT_EQ(x, 3);
}

// An aircraft is drawn lifted by its altitude: the camera follows it where
// it is drawn. At altitude 500 and zoom 1 the drawers lift it by 158 pixels
// (the view zoom there is 1 + 8 / 30); at zoom 2 by 316 pixels, 158 units.
TEST_F(Camera, AFollowedAircraftIsCentredWhereItIsDrawn) {
    struct Case {
        const char* what;
        i16 altitude;
        f32 zoom;
        i32 y;
    } cases[] = {
        {"on the ground", 0, 1.0f, 900},
        {"at 500, zoom 1", 500, 1.0f, 900 - 158},
        {"at 500, zoom 2", 500, 2.0f, 900 - 158},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell_reset_camera();
        const i32 r = unit(DEF_AIR, 2000.0f, 900.0f);
        placement_table[r].altitude = c.altitude;
        camera_zoom = camera_zoom_target = c.zoom;
        camera_tracked_id = object_table[r].id;
        i32 x = 0, y = 0;
        shell_update_camera_follow(&x, &y);
        EXPECT_EQ(x, 2000);
        EXPECT_EQ(y, c.y);
        // Following the selected aircraft puts it at the same place.
        camera_tracked_id = 0;
        object_table[r].selection = 1;
        hud_selected_unit = r;
        camera_follow_mode = CAMERA_FOLLOW;
        camera_followed_row = r;
        x = y = 0;
        shell_update_camera_follow(&x, &y);
        EXPECT_EQ(y, c.y);
        hud_selected_unit = -1;
    }
}

TEST_F(Camera, SnapToThirtySeconds) {
    const struct {
        f32 in, out;
    } cases[] = {{1.0f, 1.0f}, {0.99f, 0.96875f}, {0.5f, 0.5f}, {0.53f, 0.5f}, {0.03f, 0.0f}, {2.0f, 2.0f}};
    for (auto c : cases) {
        f32 z = c.in;
        hud_snap_zoom_to_32nds(&z);
        EXPECT_FLOAT_EQ(z, c.out) << c.in;
    }
}

struct EaseCase {
    f32 zoom, target;
    i32 frame;
    f32 want;
};

TEST_F(Camera, ZoomEasesByEightHundredthsAndSnaps) {
    const EaseCase cases[] = {
        {1.0f, 0.5f, 2, 0.90625f},   // 0.92 snapped down
        {1.0f, 0.5f, 1, 1.0f},       // not before the third frame
        {0.5f, 1.0f, 5, 0.5625f},    // 0.58 snapped down
        {0.95f, 1.0f, 5, 1.0f},      // stops at the target
        {0.52f, 0.5f, 5, 0.5f},      // does not pass the target
        {0.75f, 0.75f, 5, 0.75f},    // resting
    };
    for (const EaseCase& c : cases) {
        camera_zoom = c.zoom;
        camera_zoom_target = c.target;
        shell_camera_frame(c.frame);
        EXPECT_FLOAT_EQ(camera_zoom, c.want) << c.zoom << " -> " << c.target << " frame " << c.frame;
    }
}

TEST_F(Camera, EasingToAnOddTargetSettlesOnTheThirtySecondBelowIt) {
    camera_zoom = 1.0f;
    camera_zoom_target = 0.7f;
    for (i32 f = 2; f < 20; ++f) shell_camera_frame(f);
    EXPECT_FLOAT_EQ(camera_zoom, 0.6875f);
    shell_camera_frame(21);
    EXPECT_FLOAT_EQ(camera_zoom, 0.6875f);
}

struct LimitCase {
    const char* name;
    i32 map_w, map_h;
    f32 zoom;
    f32 want;
};

TEST_F(Camera, AMapSmallerThanTheViewFillsIt) {
    const LimitCase cases[] = {
        {"wide map untouched", 10, 10, 1.0f, 1.0f},
        {"as wide as the area", 2, 10, 1.0f, 1.0f},
        {"narrower once zoomed out", 2, 10, 0.5f, 1.0f},
        {"one cell wide", 1, 10, 1.0f, 2.0f},
        {"short map", 10, 1, 1.0f, 462.0f / 320.0f},
    };
    for (const LimitCase& c : cases) {
        map_set_size(c.map_w, c.map_h);
        camera_zoom = camera_zoom_target = c.zoom;
        shell_camera_frame(0);
        EXPECT_FLOAT_EQ(camera_zoom, c.want) << c.name;
        EXPECT_FLOAT_EQ(camera_zoom_target, c.want) << c.name;
    }
    // The narrow map then fills the menu width exactly.
    map_set_size(2, 10);
    camera_zoom = camera_zoom_target = 0.5f;
    shell_camera_frame(0);
    camera_x = 900;
    shell_publish_camera();
    EXPECT_EQ(camera_x, 320);
    EXPECT_EQ(camera_view_left, 0);
}

TEST_F(Camera, AltOneResetsTheZoom) {
    camera_zoom = camera_zoom_target = 0.5f;
    hud_zoom_slider = 10;
    press({VK_MENU, '1'});
    shell_camera_frame(5);
    EXPECT_FLOAT_EQ(camera_zoom, 1.0f);
    EXPECT_FLOAT_EQ(camera_zoom_target, 1.0f);
    EXPECT_EQ(hud_zoom_slider, HUD_ZOOM_SLIDER_MAX);
    release_all();
    camera_zoom = camera_zoom_target = 0.5f;
    press({'1'});  // without Alt the key is a task force's
    shell_camera_frame(5);
    EXPECT_FLOAT_EQ(camera_zoom, 0.5f);
}

struct EdgeCase {
    const char* name;
    i32 mx, my;
    f32 zoom;
    bool tracked;
    i32 dx, dy;
};

TEST_F(Camera, EdgeScrolling) {
    const EdgeCase cases[] = {
        {"left edge", 0, 200, 1.0f, false, -32, 0},
        {"one pixel in still scrolls", 1, 200, 1.0f, false, -32, 0},
        {"right edge", 638, 200, 1.0f, false, 32, 0},
        {"top-left corner zoomed out", 1, 0, 0.5f, false, -64, -64},
        {"bottom edge", 300, 479, 1.0f, false, 0, 32},
        {"middle", 300, 300, 1.0f, false, 0, 0},
        {"two pixels in does not", 2, 200, 1.0f, false, 0, 0},
        {"tracking holds the camera", 0, 0, 1.0f, true, 0, 0},
    };
    const i32 r = unit(DEF_LAND, 1600.0f, 1600.0f);
    for (const EdgeCase& c : cases) {
        mouse_to(c.mx, c.my);
        camera_x = camera_y = 1600;
        camera_zoom = camera_zoom_target = c.zoom;
        camera_tracked_id = c.tracked ? object_table[r].id : 0;
        shell_camera_frame(5);
        EXPECT_EQ(camera_x - 1600, c.dx) << c.name;
        EXPECT_EQ(camera_y - 1600, c.dy) << c.name;
    }
}

// A view that starts far off the map (a trigger file may put it anywhere)
// scrolls, drags and is clamped without wrapping round the i32 range.
TEST_F(Camera, ScrollingFromTheEndsOfTheRangeStopsAtTheWorldsEdge) {
    const struct {
        i32 x, y, mx, my;
        i32 expect_x, expect_y;
    } cases[] = {
        {2147483647, -2147483647 - 1, 639, 0, OBJ_COORD_LIMIT, -OBJ_COORD_LIMIT},
        {-2147483647 - 1, 2147483647, 0, 479, -OBJ_COORD_LIMIT, OBJ_COORD_LIMIT},
        {OBJ_COORD_LIMIT, -OBJ_COORD_LIMIT, 639, 0, OBJ_COORD_LIMIT, -OBJ_COORD_LIMIT},
        {OBJ_COORD_LIMIT - 10, 5, 639, 0, OBJ_COORD_LIMIT, -27},
    };
    for (const auto& c : cases) {
        mouse_to(c.mx, c.my);
        camera_x = c.x;
        camera_y = c.y;
        camera_zoom = camera_zoom_target = 1.0f;
        shell_camera_frame(5);
        EXPECT_EQ(camera_x, c.expect_x) << c.x;
        EXPECT_EQ(camera_y, c.expect_y) << c.y;
        release_all();
        press({VK_RIGHT, VK_DOWN});
        for (i32 i = 0; i < 3; ++i) {
            clock.advance(PACE_FRAME_MS);
            shell_camera_arrow_keys();
        }
        shell_camera_mouse();
        shell_publish_camera();
        // Held to the map, as every view is before it is drawn.
        EXPECT_GE(camera_x, 0);
        EXPECT_LE(camera_x, map_width_cells * MAP_CELL_SIZE);
        EXPECT_GE(camera_y, 0);
        EXPECT_LE(camera_y, map_height_cells * MAP_CELL_SIZE);
        EXPECT_EQ(camera_view_left, camera_x - 320);
        release_all();
    }
}

TEST_F(Camera, EdgeScrollingStopsWhileThePointerIsOutsideTheWindow) {
    mouse_to(0, 200);  // on its way out through the left edge
    shell_camera_frame(5);
    EXPECT_EQ(camera_x, 1600 - 32);

    host_inject_pointer_leave();
    plat_pump_frame();
    EXPECT_EQ(mouse_in_window, 0);
    for (int frame = 0; frame < 3; ++frame) shell_camera_frame(5);
    EXPECT_EQ(camera_x, 1600 - 32) << "the pointer left the window on the edge";
    EXPECT_EQ(camera_y, 1600);

    mouse_to(0, 200);  // back in on the same edge
    EXPECT_EQ(mouse_in_window, 1);
    shell_camera_frame(5);
    EXPECT_EQ(camera_x, 1600 - 64);
}

TEST_F(Camera, RightButtonHeldAtTheEdgeDoesNotScroll) {
    mouse_to(3, 300);
    button(HOST_BUTTON_RIGHT, true);
    ASSERT_NE(mouse_buttons_held & MOUSE_RIGHT, 0);
    shell_camera_frame(5);
    EXPECT_EQ(camera_x, 1600);
    EXPECT_EQ(camera_y, 1600);
    button(HOST_BUTTON_RIGHT, false);
}

TEST_F(Camera, RightHoldAtTheBottomWaitsForTheRelease) {
    mouse_to(300, 475);
    button(HOST_BUTTON_RIGHT, true);
    // The release is already on its way when the hold is seen.
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    shell_camera_frame(5);
    EXPECT_EQ(mouse_buttons_held & MOUSE_RIGHT, 0);
    EXPECT_EQ(camera_y, 1600);
}

struct ArrowStep {
    std::initializer_list<u32> keys;  // held this frame
    i32 speed_x, speed_y;
};

TEST_F(Camera, ArrowKeysAccelerateAndBrake) {
    const ArrowStep steps[] = {
        {{VK_UP}, 0, -4},          {{VK_UP}, 0, -8},      {{VK_UP, VK_RIGHT}, 4, -12}, {{VK_RIGHT}, 8, -4},
        {{}, 0, 0},                {{VK_LEFT}, -4, 0},    {{VK_LEFT, VK_RIGHT}, -4, 0}, {{}, 0, 0},
    };
    i32 x = camera_x, y = camera_y;
    for (const ArrowStep& s : steps) {
        release_all();
        press(s.keys);
        clock.advance(PACE_FRAME_MS);
        shell_camera_arrow_keys();
        x += s.speed_x;
        y += s.speed_y;
        EXPECT_EQ(camera_scroll_speed_x, s.speed_x);
        EXPECT_EQ(camera_scroll_speed_y, s.speed_y);
        EXPECT_EQ(camera_x, x);
        EXPECT_EQ(camera_y, y);
    }
}

TEST_F(Camera, ArrowSpeedIsLimitedAndEndsFollowing) {
    camera_follow_mode = CAMERA_FOLLOW;
    press({VK_DOWN});
    for (i32 f = 0; f < 30; ++f) {
        clock.advance(PACE_FRAME_MS);
        shell_camera_arrow_keys();
        hold_frame();
    }
    EXPECT_EQ(camera_scroll_speed_y, 64);
    EXPECT_EQ(camera_follow_mode, CAMERA_FREE);
}

// Frames of frame_ms each for `ms` in all, the key as the window's events
// leave it; returns how far the view went along x.
i32 scroll_for(FakeClock& clock, u32 frame_ms, u32 ms) {
    const i32 from = camera_x;
    for (u32 t = 0; t < ms; t += frame_ms) {
        clock.advance(frame_ms);
        plat_pump_frame();
        shell_camera_arrow_keys();
    }
    return camera_x - from;
}

// A key held for a second and then let go takes the view as far at every
// frame rate: at a frame a step, the speed grows 4, 8 .. 64 and then brakes
// 56 .. 8, 1024 world units in all; a tap (down and up between two frames)
// moves it as one such frame does, whatever the frame rate.
TEST_F(Camera, ArrowKeysScrollAtOnePaceWhateverTheFrameRate) {
    const struct {
        u32 frame_ms;
        i32 held_min, held_max, tap_min, tap_max;
    } rates[] = {
        {PACE_FRAME_MS, 1024, 1024, 4, 4},
        {10, 1000, 1040, 3, 4},
        {17, 1000, 1040, 3, 4},
    };
    for (const auto& r : rates) {
        camera_x = camera_y = 1600;
        shell_reset_camera();
        inject_key(VK_RIGHT, true);
        const i32 held = scroll_for(clock, r.frame_ms, 1000);
        inject_key(VK_RIGHT, false);
        const i32 coasted = scroll_for(clock, r.frame_ms, 500);
        EXPECT_GE(held + coasted, r.held_min) << r.frame_ms << " ms frames";
        EXPECT_LE(held + coasted, r.held_max) << r.frame_ms << " ms frames";
        EXPECT_EQ(camera_scroll_speed_x, 0.0f);

        camera_x = 1600;
        inject_key_tap(VK_LEFT);
        const i32 tapped = -scroll_for(clock, r.frame_ms, 300);
        EXPECT_GE(tapped, r.tap_min) << r.frame_ms << " ms frames";
        EXPECT_LE(tapped, r.tap_max) << r.frame_ms << " ms frames";
        EXPECT_EQ(camera_y, 1600);
    }
}

// However slowly a frame comes, it moves the view no further than a slow
// frame would.
TEST_F(Camera, AStalledFrameDoesNotThrowTheView) {
    press({VK_DOWN});
    for (i32 f = 0; f < 20; ++f) {
        clock.advance(PACE_FRAME_MS);
        shell_camera_arrow_keys();
        hold_frame();
    }
    ASSERT_EQ(camera_scroll_speed_y, 64.0f);
    const i32 y = camera_y;
    clock.advance(5000);
    shell_camera_arrow_keys();
    EXPECT_LE(camera_y - y, 64 * 125 / 50 + 1);
}

struct WorldPointCase {
    i32 mx, my;
    f32 zoom;
    i32 wx, wy;
};

TEST_F(Camera, MouseWorldPoint) {
    const WorldPointCase cases[] = {
        {320, 249, 1.0f, 1000, 1000},  // the middle of the menu area
        {0, 18, 1.0f, 680, 769},
        {0, 18, 0.5f, 360, 538},
        {639, 479, 2.0f, 1159, 1115},
    };
    for (const WorldPointCase& c : cases) {
        mouse_to(c.mx, c.my);
        camera_x = camera_y = 1000;
        camera_zoom = c.zoom;
        shell_camera_mouse();
        EXPECT_EQ(mouse_world_x, c.wx) << c.mx << "," << c.my << " zoom " << c.zoom;
        EXPECT_EQ(mouse_world_y, c.wy) << c.mx << "," << c.my << " zoom " << c.zoom;
    }
}

TEST_F(Camera, ClickInTheViewIsSeenAndRemembered) {
    mouse_to(400, 300);
    button(HOST_BUTTON_LEFT, true);
    shell_camera_mouse();
    EXPECT_EQ(view_clicked, 1);
    EXPECT_EQ(mouse_press_world_x, 1600 + 80);
    EXPECT_EQ(mouse_press_world_y, 1600 + 51);
    button(HOST_BUTTON_LEFT, false);
    mouse_to(10, 300);
    shell_camera_mouse();
    EXPECT_EQ(view_clicked, 0);
    EXPECT_EQ(mouse_press_world_x, 1680);  // still the press
}

TEST_F(Camera, HoldFlagOnlyWithABaseSelected) {
    const i32 base = unit(DEF_BASE, 10.0f, 10.0f);
    const i32 tank = unit(DEF_LAND, 10.0f, 10.0f);
    mouse_to(300, 300);
    button(HOST_BUTTON_LEFT, true);
    hud_selected_unit = tank;
    shell_camera_mouse();
    EXPECT_EQ(view_hold_flag, 0);
    hud_selected_unit = base;
    shell_camera_mouse();
    EXPECT_EQ(view_hold_flag, 1);
    hud_hovered_object = tank + 1;  // over one of the player's units
    shell_camera_mouse();
    EXPECT_EQ(view_hold_flag, 0);
    hud_hovered_object = 0;
    button(HOST_BUTTON_LEFT, false);
    shell_camera_mouse();
    EXPECT_EQ(view_hold_flag, 0);
}

TEST_F(Camera, AltDragPansByTheMouseMovement) {
    const struct {
        f32 zoom;
        i32 dx, dy;
    } cases[] = {{1.0f, 40, 20}, {0.5f, 80, 40}};
    for (auto c : cases) {
        camera_x = camera_y = 1600;
        camera_zoom = c.zoom;
        camera_follow_mode = CAMERA_FOLLOW;
        mouse_to(300, 200);
        press({VK_MENU});
        button(HOST_BUTTON_RIGHT, true);
        shell_camera_mouse();  // the grab: nothing moves yet
        EXPECT_EQ(camera_x, 1600);
        EXPECT_EQ(camera_follow_mode, CAMERA_FOLLOW);
        mouse_to(260, 180);
        shell_camera_mouse();
        EXPECT_EQ(camera_x, 1600 + c.dx);
        EXPECT_EQ(camera_y, 1600 + c.dy);
        EXPECT_EQ(camera_follow_mode, CAMERA_FREE);
        button(HOST_BUTTON_RIGHT, false);
        release_all();
        // Let the grab run out before the next case.
        for (i32 f = 0; f < 4; ++f) shell_camera_mouse();
    }
}

TEST_F(Camera, RightDragWithoutAltDoesNotPan) {
    mouse_to(300, 200);
    button(HOST_BUTTON_RIGHT, true);
    shell_camera_mouse();
    mouse_to(200, 100);
    shell_camera_mouse();
    EXPECT_EQ(camera_x, 1600);
    EXPECT_EQ(camera_y, 1600);
    button(HOST_BUTTON_RIGHT, false);
}

TEST_F(Camera, PublishClampsAndGivesTheTopLeftCorner) {
    map_set_size(10, 10);
    camera_x = -100;
    camera_y = 5000;
    camera_zoom = 1.0f;
    shell_publish_camera();
    EXPECT_EQ(camera_x, 320);
    EXPECT_EQ(camera_y, 2969);
    EXPECT_EQ(camera_view_left, 0);
    EXPECT_EQ(camera_view_top, 2969 - 231);
}

TEST_F(Camera, VolumeFromSetting) {
    const struct {
        i32 v, level;
    } cases[] = {{0, 0}, {1, 13003}, {512, 14587}, {1024, 16174}, {-40, 0}, {1 << 30, 16174}};
    for (auto c : cases) EXPECT_EQ(shell_volume_from_setting(c.v), c.level) << c.v;
}

}  // namespace

}  // namespace camera_test_cpp
