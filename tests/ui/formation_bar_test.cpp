// The formation bar as a player meets it: a multi-selection shows four icons
// in the deploy panel's place, the pointer brightens the icon under it, and a
// left press on an icon forms the selection (the blank icon dissolves it).
// Frames of the mission loop's order, with injected mouse input and the
// drawn frame read back.
#include <algorithm>
#include <vector>

#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "commands_fixture.h"
#include "sim/sim_step.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "platform/memory.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_panels.h"

namespace formation_bar_test_cpp {

namespace {

constexpr i32 W = 800, H = 600;
constexpr i32 ICON_W = 36, ICON_H = 30;
// The bar on an 800 x 600 view, whose lower panel starts 156 pixels left of it.
constexpr i32 BAR_X = 169 - 156, BAR_Y = 491;
constexpr u16 KEY = 0x781E;
constexpr u16 BACKGROUND = img_pixel(2, 9, 3);
constexpr u16 BACKING = img_pixel(4, 5, 7);

const char* const icon_names[FORMATION_TYPE_COUNT] = {"blank", "follform", "tight", "column",
                                                      "abrest3", "abrest5", "wing", "invwing"};
// Icon n is filled with a colour of its own, a key pixel in its corner.
constexpr u16 icon_colour(i32 type) { return img_pixel(6 + 3 * type, 20, 12); }

struct FormationBar : CommandWorld {
    TempFolder folder;
    std::vector<u16> frame_pixels = std::vector<u16>(static_cast<size_t>(W) * H, BACKGROUND);
    i32 heli_def = 0;

    void SetUp() override {
        CommandWorld::SetUp();
        folder.write("data/cmdicons/.keep", "");
        folder.write("data/tgas/.keep", "");
        for (i32 t = 0; t < FORMATION_TYPE_COUNT; ++t) {
            std::vector<u16> icon(ICON_W * ICON_H, icon_colour(t));
            icon[0] = KEY;
            const std::string path = "data\\cmdicons\\" + std::string(icon_names[t]) + ".tga";
            ASSERT_EQ(img_write_tga(path.c_str(), icon.data(), ICON_W, ICON_H), 1);
        }
        std::vector<u16> backing(266 * 108, BACKING);
        ASSERT_EQ(img_write_tga("data\\tgas\\infoimag.tga", backing.data(), 266, 108), 1);
        // The backing is the mission's art, loaded with it.
        ASSERT_NE(img_load_image("data\\tgas\\infoimag.tga", &hud_art[HUD_ART_INFO_BOX]), nullptr);
        hud_load_formation_icons();
        heli_def = add_def("Gunship", DEF_TYPE_AIR, 3, 3.0f);
        draw_target.image_pixels = draw_target.text_pixels = frame_pixels.data();
        draw_target.width = W;
        draw_target.height = H;
        img_set_clip_rect(0, 0, W, H);
        ui_reset_hot_rects();
    }
    void TearDown() override {
        hud_free_formation_icons();
        plat_free_ptr(hud_art[HUD_ART_INFO_BOX].pixels);
        hud_art[HUD_ART_INFO_BOX] = Image{};
        draw_target = {};
        ui_reset_hot_rects();
        net_state = NET_STATE_OFF;
        CommandWorld::TearDown();
    }

    // One frame of the mission loop: the bar's flag, the view's clicks
    // unless a panel claims the pointer, then the drawn passes.
    void bar_frame() {
        plat_pump_frame();
        // As the camera does: the pointer's world point is not taken over a
        // panel unless a box is being drawn.
        if (!ui_hot_rect_under_mouse() || drag_active) {
            mouse_world_x = mouse_x;
            mouse_world_y = mouse_y;
        }
        hud_show_formation_bar_for_selection();
        if (!ui_hot_rect_under_mouse()) {
            hud_handle_view_click();
            if (!ui_hot_rect_under_mouse() && !drag_active) {
                hud_click_hovered_unit(0);
                hud_handle_attack_click();
            }
        }
        ui_start_hot_rect_frame();
        std::fill(frame_pixels.begin(), frame_pixels.end(), BACKGROUND);
        hud_update_drag_box(0);
        hud_draw_deploy_panel(1);
        hud_update_hovered_object(0);
    }
    void bar_move(i32 x, i32 y) {
        inject_mouse_move(x, y);
        bar_frame();
    }
    void bar_left(bool down) {
        inject_mouse_button(HOST_BUTTON_LEFT, down);
        bar_frame();
    }
    u16 pixel(i32 x, i32 y) const { return frame_pixels[static_cast<size_t>(y) * W + x]; }
    // The middle of icon i of the bar.
    u16 icon_middle(i32 i) const { return pixel(BAR_X + i * ICON_W + ICON_W / 2, BAR_Y + ICON_H / 2); }
    static u16 dimmed(i32 type) {
        const u16 c = icon_colour(type);
        return img_pixel(std::max(0, img_red(c) - 4), std::max(0, img_green(c) - 4), std::max(0, img_blue(c) - 4));
    }
    // Two own units of `def` boxed with the mouse.
    void box_two(i32 def) {
        spawn(def, 300, 200, SIDE_OWN);
        spawn(def, 360, 240, SIDE_OWN);
        bar_move(250, 150);
        bar_left(true);
        bar_move(330, 220);
        bar_move(420, 300);
        bar_left(false);
        bar_move(600, 100);
    }
    // Everything standing between (250, 150) and (420, 300) boxed with the
    // mouse, then formed into a group with the bar's third icon.
    void box_and_form_group() {
        bar_move(250, 150);
        bar_left(true);
        bar_move(330, 220);
        bar_move(420, 300);
        bar_left(false);
        bar_move(BAR_X + 2 * ICON_W + 10, BAR_Y + 10);
        bar_left(true);
        bar_left(false);
    }
};

TEST_F(FormationBar, NoBarWithoutAMultiSelection) {
    tank(300, 200);
    click(300, 200);  // one tank selected
    ASSERT_EQ(hud_selected_unit, object_count - 1);
    bar_frame();
    EXPECT_EQ(formation_bar_shown, 0);
    // The information box stands in the bar's place: its backing, no icon.
    EXPECT_EQ(pixel(BAR_X + 10, BAR_Y + 10), BACKING);
    EXPECT_EQ(hot_rect_count, 0);
}

struct SetCase {
    const char* name;
    bool air;
    i32 icons[4];
};

TEST_F(FormationBar, LandAndAirSelectionsShowTheirOwnFourIcons) {
    const SetCase cases[] = {
        {"tanks", false, {FORMATION_NONE, FORMATION_FOLLOW, FORMATION_GROUP, FORMATION_3_ABREAST}},
        {"gunships", true, {FORMATION_NONE, FORMATION_5_ABREAST, FORMATION_WING, FORMATION_INVERTED_WING}},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (i32 r = static_object_count; r < object_count; ++r) obj_clear_row(r);
        hud_clear_selection_mark(MARK_SELECTED);
        box_two(c.air ? heli_def : tank_def);
        ASSERT_EQ(hud_multi_selection_count, 1);
        EXPECT_EQ(formation_bar_shown, 1);
        EXPECT_EQ(formation_icon_set, c.air ? 2 : 1);
        // The panel behind, then the icons: the one of the present formation
        // (none yet) bright, the others dimmed.
        EXPECT_EQ(pixel(BAR_X - 2, BAR_Y - 1), BACKING);
        for (i32 i = 0; i < 4; ++i)
            EXPECT_EQ(icon_middle(i), i == 0 ? icon_colour(c.icons[i]) : dimmed(c.icons[i])) << "icon " << i;
        // The dimming leaves a 3-pixel rim of the icon as it is.
        EXPECT_EQ(pixel(BAR_X + ICON_W + 1, BAR_Y + 1), icon_colour(c.icons[1]));
        ASSERT_EQ(hot_rect_count, 1);
        EXPECT_EQ(hot_rect_list[0].x0, BAR_X);
        EXPECT_EQ(hot_rect_list[0].y0, BAR_Y);
        EXPECT_EQ(hot_rect_list[0].x1, BAR_X + 4 * ICON_W);
        EXPECT_EQ(hot_rect_list[0].y1, BAR_Y + 4 * ICON_H);
    }
}

TEST_F(FormationBar, TheIconUnderThePointerIsBrightAndAPressFormsTheSelection) {
    box_two(tank_def);
    const i32 a = object_count - 2, b = object_count - 1;
    // The pointer on the group icon, 3 pixels in from its edge.
    bar_move(BAR_X + 2 * ICON_W + 3, BAR_Y + 3);
    EXPECT_EQ(icon_middle(2), icon_colour(FORMATION_GROUP));
    EXPECT_EQ(icon_middle(1), dimmed(FORMATION_FOLLOW));
    bar_left(true);
    bar_left(false);
    EXPECT_EQ(formation_type(object_table[a]), FORMATION_GROUP);
    EXPECT_EQ(formation_type(object_table[b]), FORMATION_GROUP);
    EXPECT_NE(formation_group(object_table[a]), 0);
    EXPECT_EQ(formation_group(object_table[a]), formation_group(object_table[b]));
    EXPECT_EQ(current_formation_type, FORMATION_GROUP);
    // The idle units were sent to their slots, the leader to where it
    // stands; the press gave no move order of its own and opened no box.
    EXPECT_EQ(order_of(b).code, ORDER_MOVE);
    EXPECT_EQ(order_of(a).code, ORDER_MOVE);
    EXPECT_EQ(order_of(a).x, 300);
    EXPECT_EQ(order_of(a).y, 200);
    EXPECT_EQ(drag_active, 0);
    // The selection stays, and so does the bar, the group icon now bright.
    EXPECT_EQ(hud_multi_selection_count, 1);
    bar_move(600, 100);
    EXPECT_EQ(formation_bar_shown, 1);
    EXPECT_EQ(icon_middle(2), icon_colour(FORMATION_GROUP));
    EXPECT_EQ(icon_middle(0), dimmed(FORMATION_NONE));
}

// A member waiting in any of the idle states is as free to take its slot as
// one with no orders at all.
TEST_F(FormationBar, MembersIdleInEveryWaitingStateAreSentToTheirSlots) {
    struct Member {
        const char* state;
        i32 x, y;
        ObjectProcess process;
    } const members[] = {
        {"waiting and defending", 330, 200, ai_state_wait_and_defend},
        {"waiting with radar", 360, 240, ai_state_wait_with_radar},
        {"doing nothing", 390, 260, ai_state_do_nothing},
    };
    const i32 leader = spawn(tank_def, 300, 200, SIDE_OWN);
    std::vector<i32> rows;
    for (const Member& m : members) {
        const i32 r = spawn(tank_def, m.x, m.y, SIDE_OWN);
        object_table[r].process = m.process;
        rows.push_back(r);
    }
    for (i32 r = leader; r < object_count; ++r) object_table[r].target = -1;
    box_and_form_group();
    ASSERT_EQ(formation_type(object_table[leader]), FORMATION_GROUP);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(members[i].state);
        EXPECT_EQ(formation_group(object_table[rows[i]]), formation_group(object_table[leader]));
        EXPECT_EQ(order_of(rows[i]).code, ORDER_MOVE);
    }
}

// Forming sends the idle units to their slots, the leader to where it
// stands, and leaves them all to be placed again: the next simulation step
// places them round the same leader, the first of them.
TEST_F(FormationBar, AfterFormingTheGroupIsPlacedRoundItsLeaderAgain) {
    const i32 a = spawn(tank_def, 300, 200, SIDE_OWN);
    const i32 b = spawn(tank_def, 330, 220, SIDE_OWN);
    const i32 c = spawn(tank_def, 360, 240, SIDE_OWN);
    for (i32 r : {a, b, c}) object_table[r].target = -1;
    box_and_form_group();
    ASSERT_EQ(formation_type(object_table[a]), FORMATION_GROUP);
    for (i32 r : {a, b, c}) EXPECT_EQ(formation_slot(object_table[r]), 0) << "row " << r;
    simulation_enabled = 1;
    obj_run_tick();  // the orders start, then the slots are placed
    EXPECT_EQ(formation_leader(object_table[b]), a);
    EXPECT_EQ(formation_leader(object_table[c]), a);
}

TEST_F(FormationBar, ThePressMustBeInsideTheIconsMargin) {
    box_two(tank_def);
    const i32 a = object_count - 2;
    bar_move(BAR_X + ICON_W + 2, BAR_Y + 10);  // on the follow icon's rim
    EXPECT_EQ(icon_middle(1), dimmed(FORMATION_FOLLOW));
    bar_left(true);
    bar_left(false);
    EXPECT_EQ(formation_type(object_table[a]), FORMATION_NONE);
    EXPECT_EQ(order_of(a).code, 0);  // the panel took the click from the view
}

TEST_F(FormationBar, APressOnTheBarOpensNoBoxFromWhereThePointerWasInTheView) {
    box_two(tank_def);
    const i32 a = object_count - 2, b = object_count - 1;
    bar_move(330, 100);  // the last point in the view: a box from here would take one tank
    bar_move(BAR_X + 2 * ICON_W + 10, BAR_Y + 10);
    bar_left(true);
    bar_move(BAR_X + 2 * ICON_W + 12, BAR_Y + 12);
    bar_left(false);
    EXPECT_EQ(hud_multi_selection_count, 1);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(object_table[a].selection, MARK_SELECTED);
    EXPECT_EQ(object_table[b].selection, MARK_SELECTED);
    EXPECT_EQ(formation_type(object_table[a]), FORMATION_GROUP);
}

TEST_F(FormationBar, TheBlankIconDissolvesTheFormation) {
    box_two(tank_def);
    const i32 a = object_count - 2, b = object_count - 1;
    bar_move(BAR_X + ICON_W + 10, BAR_Y + 10);
    bar_left(true);
    bar_left(false);
    ASSERT_EQ(formation_type(object_table[b]), FORMATION_FOLLOW);
    bar_move(BAR_X + 10, BAR_Y + 10);
    bar_left(true);
    bar_left(false);
    EXPECT_EQ(formation_type(object_table[a]), FORMATION_NONE);
    EXPECT_EQ(formation_type(object_table[b]), FORMATION_NONE);
}

TEST_F(FormationBar, NeitherShownNorUsableInANetworkGame) {
    box_two(tank_def);
    ASSERT_EQ(formation_bar_shown, 1);
    start_network_game(0);
    bar_move(BAR_X + 2 * ICON_W + 10, BAR_Y + 10);
    EXPECT_EQ(formation_bar_shown, 0);
    // The information box's backing, not the group icon.
    EXPECT_EQ(pixel(BAR_X + 2 * ICON_W + 10, BAR_Y + 10), BACKING);
    formation_bar_shown = 1;  // even when something sets it
    EXPECT_EQ(hud_draw_formation_icons(BAR_X, BAR_Y, 1), 0);
    EXPECT_EQ(formation_bar_shown, 0);
}

}  // namespace

}  // namespace formation_bar_test_cpp
