// The editors' hot-spot engine on small tables of its own and on the map
// editor's: which row a pass gives for the mouse, the buttons and the keys
// held, and when a clicked row acts again while held.
#include "tools/hot_spots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/map_editor.h"
#include "tool_fixture.h"

namespace hot_spots_test_cpp {

namespace {

using namespace tool_test;

enum : u32 { CTRL_BIT = 1, ALT_BIT = 2, SHIFT_BIT = 4, LEFT_BIT = 8, RIGHT_BIT = 16 };
const u32 keys_of[] = {VK_CONTROL, VK_MENU, VK_SHIFT, VK_LEFT, VK_RIGHT};

class HotSpots : public ToolScreen {
protected:
    void SetUp() override {
        ToolScreen::SetUp();
        ed_hot_spot_reset(&state_);
        plat_pump_frame();
    }
    // Holds exactly the keys of the bit set (and lets the others go), puts
    // the mouse at (x, y) with the buttons down, and runs one pass.
    i32 pass(i32 x, i32 y, i32 host_button, bool down, u32 keys = 0, const HotSpotRow* rows = ed_map_hot_spots,
             const HotSpotRules& rules = ed_map_hot_spot_rules) {
        for (i32 k = 0; k < 5; ++k) {
            const bool want = (keys >> k & 1u) != 0;
            if (want != ((held_keys_ >> k & 1u) != 0)) inject_key(keys_of[k], want);
        }
        held_keys_ = keys;
        inject_mouse_move(x, y);
        if (host_button && down != button_down_) inject_mouse_button(host_button, down);
        button_down_ = down;
        plat_pump_frame();
        return ed_hot_spot_scan(rows, rules, &state_);
    }
    HotSpotState state_{};
    u32 held_keys_ = 0;
    bool button_down_ = false;
};

// The tile "+" button held down: it acts on the press, rests, and once held
// for more than ten passes acts on every pass.
TEST_F(HotSpots, AClickedRowHeldElevenPassesRepeats) {
    std::vector<i32> acted;
    for (i32 p = 1; p <= 14; ++p)
        if (pass(530, 367, HOST_BUTTON_LEFT, true) == ED_SPOT_TILE_UP) acted.push_back(p);
    EXPECT_EQ(acted, (std::vector<i32>{1, 11, 12, 13, 14}));
    EXPECT_EQ(state_.held_row, ED_SPOT_TILE_UP);
    // Let go and pressed again: the count starts over.
    EXPECT_EQ(pass(530, 367, HOST_BUTTON_LEFT, false), -1);
    EXPECT_EQ(state_.held_row, -1);
    acted.clear();
    for (i32 p = 1; p <= 5; ++p)
        if (pass(530, 367, HOST_BUTTON_LEFT, true) == ED_SPOT_TILE_UP) acted.push_back(p);
    EXPECT_EQ(acted, (std::vector<i32>{1}));
}

// Held rows act on every pass the button is down; a held button slid onto a
// clicked row is no click there.
TEST_F(HotSpots, HeldRowsActEveryPassAndSlidingIsNoClick) {
    for (i32 p = 0; p < 4; ++p) EXPECT_EQ(pass(75, 10, HOST_BUTTON_LEFT, true), 7) << p;  // camera x +32
    EXPECT_EQ(pass(530, 367, HOST_BUTTON_LEFT, true), -1) << "slid onto the tile button";
    EXPECT_EQ(state_.held_row, ED_SPOT_TILE_UP);
    EXPECT_EQ(state_.held_passes, 1);
}

// One rectangle in the map view, the keys held deciding the row: with Ctrl,
// Alt or Shift only their kinds answer, with an arrow key only the arrows',
// with both nothing, and nothing held only the plain kinds.
TEST_F(HotSpots, TheKeysHeldChooseTheKind) {
    struct Case {
        const char* what;
        u32 keys;
        i32 host_button;
        i32 row;
    };
    // The overlay preview answers the right button by kinds 0 (row 37),
    // 4 (38), 6 (41) and 7 (42); the map view the left by 2 (8), 3 (25),
    // 4 (35) and 0 (39).
    const Case cases[] = {
        {"preview, nothing held", 0, HOST_BUTTON_RIGHT, 37},
        {"preview, Shift", SHIFT_BIT, HOST_BUTTON_RIGHT, 38},
        {"preview, Left arrow", LEFT_BIT, HOST_BUTTON_RIGHT, 41},
        {"preview, Right arrow", RIGHT_BIT, HOST_BUTTON_RIGHT, 42},
        {"preview, Ctrl and an arrow", CTRL_BIT | LEFT_BIT, HOST_BUTTON_RIGHT, -1},
        {"preview, Shift and an arrow", SHIFT_BIT | RIGHT_BIT, HOST_BUTTON_RIGHT, -1},
        {"map, nothing held", 0, HOST_BUTTON_LEFT, 39},
        {"map, Ctrl", CTRL_BIT, HOST_BUTTON_LEFT, 8},
        {"map, Alt", ALT_BIT, HOST_BUTTON_LEFT, 25},
        {"map, Shift", SHIFT_BIT, HOST_BUTTON_LEFT, 35},
        {"map, Ctrl and Shift: the first row", CTRL_BIT | SHIFT_BIT, HOST_BUTTON_LEFT, 8},
        {"map, an arrow", LEFT_BIT, HOST_BUTTON_LEFT, -1},
        {"map, Ctrl and an arrow", CTRL_BIT | LEFT_BIT, HOST_BUTTON_LEFT, -1},
        {"map, Alt and an arrow", ALT_BIT | RIGHT_BIT, HOST_BUTTON_LEFT, -1},
        {"map, Shift and an arrow", SHIFT_BIT | RIGHT_BIT, HOST_BUTTON_LEFT, -1},
        {"map, right, nothing held", 0, HOST_BUTTON_RIGHT, 18},
        {"map, right, Alt", ALT_BIT, HOST_BUTTON_RIGHT, 24},
    };
    for (const Case& c : cases) {
        const bool in_preview = std::string(c.what).rfind("preview", 0) == 0;
        const i32 x = in_preview ? 700 : 200, y = in_preview ? 500 : 200;
        pass(x, y, c.host_button, false, c.keys);
        EXPECT_EQ(pass(x, y, c.host_button, true, c.keys), c.row) << c.what;
        pass(x, y, c.host_button, false, 0);
    }
}

// A flag makes a Ctrl or Shift row act once per click and tints its
// rectangle that pass; without it the row acts while held and shows nothing.
TEST_F(HotSpots, TheFlagChoosesClickedOrHeldAndTints) {
    const HotSpotRow rows[] = {
        {10, 10, 50, 50, 2, 1, 1},
        {60, 10, 100, 50, 2, 1, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    std::vector<i32> flagged, plain;
    for (i32 p = 0; p < 3; ++p) flagged.push_back(pass(20, 20, HOST_BUTTON_LEFT, true, CTRL_BIT, rows));
    EXPECT_EQ(state_.tint_row, -1) << "the tint lasts the pass that acted";
    pass(20, 20, HOST_BUTTON_LEFT, false, CTRL_BIT, rows);
    for (i32 p = 0; p < 3; ++p) {
        plain.push_back(pass(70, 20, HOST_BUTTON_LEFT, true, CTRL_BIT, rows));
        EXPECT_EQ(state_.tint_row, -1);
    }
    EXPECT_EQ(flagged, (std::vector<i32>{0, -1, -1}));
    EXPECT_EQ(plain, (std::vector<i32>{1, 1, 1}));
    pass(70, 20, HOST_BUTTON_LEFT, false, CTRL_BIT, rows);
    EXPECT_EQ(pass(20, 20, HOST_BUTTON_LEFT, true, CTRL_BIT, rows), 0);
    EXPECT_EQ(state_.tint_row, 0);
}

// Overlapping rows: the first in the table wins, even when it does not act
// this pass; the wrong button, a kind past the table and the end row match
// nothing.
TEST_F(HotSpots, TheFirstMatchingRowWins) {
    const HotSpotKind kinds[] = {{0, 0, HOT_SPOT_HELD}, {0, 0, HOT_SPOT_CLICKED}};
    const HotSpotRules rules = {keys_of, 5, kinds, 2, 10};
    const HotSpotRow rows[] = {
        {0, 0, 99, 99, 9, 1, 0},     // a kind the editor does not have
        {10, 10, 40, 40, 1, 1, 0},   // clicked
        {0, 0, 99, 99, 0, 1, 0},     // held, under it
        {0, 0, 99, 99, 0, 2, 0},     // the right button
        {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 99, 99, 0, 1, 0},     // past the end
    };
    EXPECT_EQ(ed_hot_spot_count(rows), 4);
    EXPECT_EQ(pass(20, 20, HOST_BUTTON_LEFT, true, 0, rows, rules), 1);
    EXPECT_EQ(pass(20, 20, HOST_BUTTON_LEFT, true, 0, rows, rules), -1) << "the clicked row still holds the mouse";
    EXPECT_EQ(pass(60, 60, HOST_BUTTON_LEFT, true, 0, rows, rules), 2);
    pass(60, 60, HOST_BUTTON_LEFT, false, 0, rows, rules);
    EXPECT_EQ(pass(60, 60, HOST_BUTTON_RIGHT, true, 0, rows, rules), 3);
    pass(60, 60, HOST_BUTTON_RIGHT, false, 0, rows, rules);
    EXPECT_EQ(pass(150, 150, HOST_BUTTON_LEFT, true, 0, rows, rules), -1);
}

// The map editor's table: 43 rows on the 800 x 600 screen, each of a kind
// the editor has, and every rectangle the right way round.
TEST(MapEditorHotSpotTable, FortyThreeRowsOnTheScreen) {
    ASSERT_EQ(ed_hot_spot_count(ed_map_hot_spots), ED_MAP_HOT_SPOT_ROWS);
    for (i32 i = 0; i < ED_MAP_HOT_SPOT_ROWS; ++i) {
        const HotSpotRow& r = ed_map_hot_spots[i];
        EXPECT_TRUE(r.x1 >= 0 && r.x1 <= r.x2 && r.x2 < 800 && r.y1 >= 0 && r.y1 <= r.y2 && r.y2 < 600) << i;
        EXPECT_TRUE(r.button == HOT_SPOT_LEFT || r.button == HOT_SPOT_RIGHT) << i;
        ASSERT_LT(r.kind, ed_map_hot_spot_rules.kind_count) << i;
        EXPECT_NE(ed_map_hot_spot_rules.kinds[r.kind].press, HOT_SPOT_NEVER) << i;
    }
}

}  // namespace

}  // namespace hot_spots_test_cpp
