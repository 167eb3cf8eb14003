// The rules panel as a player meets it: a real (hidden) window on the demo
// data set, the fake clock, and the mouse moved, pressed and turned as window
// events before each pass.
//
// After a deliberate change to the drawing, look at the frame and write the
// golden again: tests/support/make_goldens.sh test_script 'RulesPanel.*'
// /tmp/rules_panel_frames 560x180.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys.h"
#include "host/window.h"
#include "media/blit.h"
#include "media/font.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "support/golden_frames.h"
#include "support/harness.h"

namespace roe_panel_test_cpp {

namespace {

constexpr i32 W = 800, H = 600;
// Where and how large the skirmish set-up and the lobby show it.
constexpr i32 PX = 248, PY = 181, PW = 510, PH = 118;
constexpr i32 KNOB = 10;  // the demo knob's width
constexpr i32 SLIDER_LEFT = PX + KNOB / 2;
constexpr i32 PAYLOAD_Y = PY + PH + 17, ARMOUR_Y = PY + PH + 41;

i32 row_middle(i32 row, i32 scroll = 0) { return PY - scroll + 4 + 18 * row + 8; }

class RulesPanel : public testing::Test {
protected:
    TempFolder folder;
    FakeClock clock{1000};
    ExitGuard exits;
    MainWindow window;
    bool ready = false;
    f32 saved_rating = cpu_rating;

    void SetUp() override {
        if (!copy_demo_data(folder.root())) GTEST_SKIP() << "no demo data set";
        ASSERT_TRUE(window.ok());
        hardware_3d_on = 0;
        // A machine fast enough for smoothed text, as the panel asks for it.
        cpu_rating = 400.0f;
        ASSERT_EQ(plat_open_windowed_display(W, H, 16), 1);
        plat_reset_translation();
        img_load_font(4, "data\\fonts\\fontk16.tga");
        roe_reset_defaults();
        roe_panel.hovered_row = -1;
        inject_focus(true);
        plat_pump_frame();
        roe_load_panel_images(PW, PH);
        ready = true;
    }
    void TearDown() override {
        cpu_rating = saved_rating;
        if (!ready) return;
        roe_free_panel_images();
        img_free_all_fonts();
        plat_close_display();
        roe_reset_defaults();
        roe_panel = {0, 0, 0, -1};
        net_state = NET_STATE_OFF;
        net_local_player_id = net_host_player_id = 0;
        mission_editor_active = map_editor_active = 0;
    }

    // One frame of the caller's screen with the mouse at (x, y): the pump
    // takes the events, the panel runs once.
    static i32 pass_at(i32 x, i32 y) {
        inject_mouse_move(x, y);
        plat_pump_frame();
        return roe_run_panel(PX, PY);
    }
    static i32 press_at(i32 x, i32 y) {
        inject_mouse_move(x, y);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        plat_pump_frame();
        return roe_run_panel(PX, PY);
    }
    static void release() {
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        plat_pump_frame();
        roe_run_panel(PX, PY);
    }
    static i32 wheel_at(i32 x, i32 y, i32 notches) {
        inject_mouse_move(x, y);
        inject_mouse_wheel(notches);
        plat_pump_frame();
        return roe_run_panel(PX, PY);
    }
};

TEST_F(RulesPanel, TheSlidersGiveTheirWholeRangeAtTheirEnds) {
    struct Case {
        const char* what;
        i32 x, y;
        const i32* value;
        i32 expected;
    };
    const Case cases[] = {
        {"payload, left end", SLIDER_LEFT, PAYLOAD_Y, &roe_supply_amount, 0},
        {"payload, right end", SLIDER_LEFT + 100, PAYLOAD_Y, &roe_supply_amount, 4},
        {"payload, middle", SLIDER_LEFT + 50, PAYLOAD_Y, &roe_supply_amount, 2},
        {"payload, just short of the first notch", SLIDER_LEFT + 13, PAYLOAD_Y, &roe_supply_amount, 0},
        {"payload, at the first notch", SLIDER_LEFT + 14, PAYLOAD_Y, &roe_supply_amount, 1},
        {"armour, left end", SLIDER_LEFT, ARMOUR_Y, &roe_supply_damage, 0},
        {"armour, right end", SLIDER_LEFT + 100, ARMOUR_Y, &roe_supply_damage, 100},
        {"armour, middle", SLIDER_LEFT + 37, ARMOUR_Y, &roe_supply_damage, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        roe_supply_amount = 2;
        roe_supply_damage = 50;
        EXPECT_EQ(press_at(c.x, c.y), 1);
        EXPECT_EQ(*c.value, c.expected);
        release();
    }
    // Outside the zone a held button changes nothing.
    roe_supply_amount = 3;
    EXPECT_EQ(press_at(SLIDER_LEFT + 101, PAYLOAD_Y), 0);
    EXPECT_EQ(roe_supply_amount, 3);
    release();
}

i32 selection_sounds = 0;
void count_selection_sound() { ++selection_sounds; }

TEST_F(RulesPanel, AClickSwitchesARowOffAndOn) {
    const RoePanelHooks saved_hooks = roe_panel_hooks;
    roe_panel_hooks.play_selection_sound = count_selection_sound;
    selection_sounds = 0;
    const i32 x = PX + 100;
    EXPECT_EQ(pass_at(x, row_middle(1)), 0);
    EXPECT_EQ(roe_panel.hovered_row, 1);
    // A mission file may leave a 2: the click turns it off, not into 3.
    roe_table[1].value = 2;
    EXPECT_EQ(press_at(x, row_middle(1)), 1);
    EXPECT_EQ(roe_table[1].value, 0);
    release();
    EXPECT_EQ(press_at(x, row_middle(1)), 1);
    EXPECT_EQ(roe_table[1].value, 1);
    // Held on, the button does not switch it again.
    plat_pump_frame();
    EXPECT_EQ(roe_run_panel(PX, PY), 0);
    EXPECT_EQ(roe_table[1].value, 1);
    release();
    // Only the row under the mouse changed, with the page's sound at each click.
    for (i32 i = 0; i < roe_rule_count; ++i) EXPECT_EQ(roe_table[i].value, 1) << "row " << i;
    EXPECT_EQ(selection_sounds, 2);
    roe_panel_hooks = saved_hooks;
    // Away from the rows nothing is hovered.
    pass_at(10, 10);
    EXPECT_EQ(roe_panel.hovered_row, -1);
}

TEST_F(RulesPanel, OnAClientNothingReacts) {
    struct Case {
        i32 state, own_id;
        bool editable;
    };
    const Case cases[] = {{NET_STATE_OFF, 0, true}, {NET_STATE_HOST, 11, true}, {NET_STATE_CLIENT, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        roe_reset_defaults();
        net_state = c.state;
        net_local_player_id = c.own_id;
        net_host_player_id = c.state == NET_STATE_OFF ? 0 : 11;

        const i32 row_changed = press_at(PX + 100, row_middle(2));
        EXPECT_EQ(roe_panel.hovered_row, c.editable ? 2 : -1);
        EXPECT_EQ(roe_table[2].value, c.editable ? 0 : 1);
        release();
        const i32 slider_changed = press_at(SLIDER_LEFT + 100, PAYLOAD_Y) | press_at(SLIDER_LEFT + 100, ARMOUR_Y);
        release();
        EXPECT_EQ(row_changed | slider_changed, c.editable ? 1 : 0);
        EXPECT_EQ(roe_supply_amount, c.editable ? 4 : 0);
        EXPECT_EQ(roe_supply_damage, c.editable ? 100 : 0);
        pass_at(PX + 100, row_middle(3));
        EXPECT_EQ(roe_panel.hovered_row, c.editable ? 3 : -1);
    }
}

TEST_F(RulesPanel, TheWheelAndTheArrowsScrollWithinTheList) {
    // Ten rows of 18 pixels in a list 118 high: at most 62 pixels down.
    const i32 in_list = PX + 100, mid = PY + 50;
    EXPECT_EQ(wheel_at(in_list, mid, -1), 0);
    EXPECT_EQ(roe_panel.scroll, 9);
    for (i32 i = 0; i < 10; ++i) wheel_at(in_list, mid, -1);
    EXPECT_EQ(roe_panel.scroll, 62);
    wheel_at(in_list, mid, 1);
    EXPECT_EQ(roe_panel.scroll, 53);
    // The wheel outside the panel leaves it.
    wheel_at(PX - 20, mid, 1);
    EXPECT_EQ(roe_panel.scroll, 53);

    // The up arrow, held, climbs 9 a frame and stops at the top.
    press_at(PX + PW + 6, PY + 8);
    EXPECT_EQ(roe_panel.scroll, 44);
    for (i32 i = 0; i < 8; ++i) roe_run_panel(PX, PY);
    EXPECT_EQ(roe_panel.scroll, 0);
    release();
    // The down arrow, held, goes down to the end of the list.
    press_at(PX + PW + 6, PY + PH - 20);
    EXPECT_EQ(roe_panel.scroll, 9);
    for (i32 i = 0; i < 12; ++i) roe_run_panel(PX, PY);
    EXPECT_EQ(roe_panel.scroll, 62);
    release();

    // Scrolled, the rows move under the mouse.
    pass_at(in_list, row_middle(8, 62));
    EXPECT_EQ(roe_panel.hovered_row, 8);
    pass_at(in_list, row_middle(4, 62));
    EXPECT_EQ(roe_panel.hovered_row, 4);

    // A list shorter than the panel does not scroll.
    roe_rule_count = 3;
    wheel_at(in_list, mid, -1);
    EXPECT_EQ(roe_panel.scroll, 0);
}

TEST_F(RulesPanel, InTheMissionEditorItIsAScreenOfItsOwnUntilEsc) {
    roe_free_panel_images();
    mission_editor_active = 1;
    // The editor's picture under the panel.
    const u16 editor_colour = img_pixel(3, 9, 20);
    img_fill_rect(0, 0, W, H, editor_colour);
    roe_load_panel_images(300, 200);
    img_fill_rect(0, 0, W, H, 0);
    roe_panel.scroll = 40;

    // Row 0 clicked on the third frame, Esc on the sixth.
    inject_click_at(3, 120 + 100, 120 + 4 + 9);
    inject_key_at(6, VK_ESCAPE, true);
    inject_key_at(9, VK_ESCAPE, false);
    EXPECT_EQ(roe_run_panel(120, 120), 1);
    EXPECT_EQ(roe_table[0].value, 0);
    EXPECT_EQ(plat_key_down(VK_ESCAPE), 0) << "returned before Esc was let go";
    i32 w = 0, h = 0;
    const u16* frame = plat_get_frame_buffer(&w, &h);
    ASSERT_NE(frame, nullptr);
    // Beside the panel the editor's picture is back.
    EXPECT_EQ(frame[10 * w + 10] & 0x7FFF, editor_colour);
    EXPECT_EQ(frame[(H - 10) * w + (W - 10)] & 0x7FFF, editor_colour);
}

TEST_F(RulesPanel, TheLobbysPanelMatchesTheGolden) {
    constexpr i32 AREA_X = PX - 8, AREA_Y = PY - 8, AREA_W = 560, AREA_H = 180;
    img_fill_rect(0, 0, W, H, img_pixel(6, 10, 14));
    roe_table[2].value = 0;
    roe_table[7].value = 0;
    roe_supply_amount = 2;
    roe_supply_damage = 40;
    // The mouse over row 4 and off the sliders.
    pass_at(PX + 100, row_middle(4));
    img_fill_rect(0, 0, W, H, img_pixel(6, 10, 14));
    roe_run_panel(PX, PY);
    i32 w = 0, h = 0;
    const u16* frame = plat_get_frame_buffer(&w, &h);
    ASSERT_NE(frame, nullptr);
    std::vector<u16> area(static_cast<size_t>(AREA_W) * AREA_H);
    for (i32 y = 0; y < AREA_H; ++y)
        for (i32 x = 0; x < AREA_W; ++x)
            area[static_cast<size_t>(y) * AREA_W + x] = frame[(AREA_Y + y) * w + AREA_X + x] & 0x7FFF;
    golden_dump_frame("rules_panel", area);
    const std::string path = golden_path(DUNMERE_FIXTURES, "rules_panel");
    if (golden_regenerating()) {
        ASSERT_TRUE(golden_write(path, AREA_W, AREA_H, area));
    }
    const std::vector<u16> golden = golden_read(path, AREA_W, AREA_H);
    ASSERT_EQ(golden.size(), area.size()) << "no golden picture rules_panel";
    EXPECT_LE(golden_differing_pixels(area, golden), AREA_W * AREA_H / 200);
}

}  // namespace

}  // namespace roe_panel_test_cpp
