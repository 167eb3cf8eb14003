// A game ends in play: the demo mission under skirmish rules, where the
// game-end test decides, is won when the last enemy unit dies and lost when
// the player's last one does. The result popup comes up over the mission,
// the player closes it, and the loop leaves for the debrief and the menus.
#include <gtest/gtest.h>

#include <vector>

#include "ai/damage.h"
#include "host/keys.h"
#include "media/image.h"
#include "platform/display.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/modal.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace {

// The demo's result pictures (360 x 340) are filled with these at the top,
// darkening downward: the top quarter of a picture, less its rim and
// title, is of the fill itself.
constexpr u16 WON_FILL = img_pixel(3, 10, 5);
constexpr u16 LOST_FILL = img_pixel(11, 3, 3);
constexpr i32 PICTURE_FILL_AT_LEAST = 360 * 340 / 5;

// While alive, keeps the frames presented while the result popup is up; the
// first one also lets go of the popup with Enter, as a player would.
class PopupWatch {
public:
    PopupWatch() {
        frames.clear();
        before = display_hooks.present_begin;
        display_hooks.present_begin = capture;
    }
    ~PopupWatch() { display_hooks.present_begin = before; }
    PopupWatch(const PopupWatch&) = delete;
    PopupWatch& operator=(const PopupWatch&) = delete;

    static inline std::vector<std::vector<u16>> frames;

private:
    static i32 capture() {
        if (result_popup_state != 0) {
            if (frames.empty()) inject_key_held(VK_RETURN, 3);
            frames.push_back(GameHarness::frame());
        }
        return before ? before() : 0;
    }
    static inline i32 (*before)() = nullptr;
};

i32 count_of(const std::vector<u16>& frame, u16 colour) {
    i32 n = 0;
    for (u16 p : frame) n += (p & 0x7FFF) == colour;
    return n;
}

// Every unit of the side that the game-end test counts (ground, sea and air
// units, a plane on the ground included) takes a killing blow, but the one
// with the spared id.
i32 destroy_side(i32 side, i32 spared_id = 0) {
    i32 killed = 0;
    for (i32 r = static_object_count; r < object_count; ++r) {
        const i32 type = def_type_of_row(r);
        if (placement_table[r].side != side || object_table[r].id == 0 || object_table[r].id == spared_id) continue;
        if (type != DEF_TYPE_LAND && type != DEF_TYPE_SEA && type != DEF_TYPE_AIR) continue;
        ai_apply_damage(r, 100000, 0);
        ++killed;
    }
    return killed;
}

TEST(GameEnd, LastUnitOfASideDiesAndTheResultPopupEndsTheMission) {
    struct Case {
        const char* what;
        i32 side_destroyed;
        i32 end;
        u16 fill, other_fill;
    };
    const Case cases[] = {
        {"the enemy is wiped out", SIDE_OTHER, MISSION_END_VICTORY_WON, WON_FILL, LOST_FILL},
        {"the player's last unit dies", SIDE_OWN, MISSION_END_VICTORY_LOST, LOST_FILL, WON_FILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness game;
        if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
        ASSERT_TRUE(game.load_mission(1));
        skirmish_active = 1;
        const i32 wins = config_block.wins[1], losses = config_block.losses[1];
        PopupWatch popup;

        const i32 frame_of_kill = 10;
        i32 killed = 0;
        std::vector<u16> mission_frame;
        const i32 result = game.run_mission(
            [&](i32 frame) {
                if (frame == frame_of_kill) killed = destroy_side(c.side_destroyed);
                if (frame == frame_of_kill - 1) mission_frame = GameHarness::frame();
            },
            400);

        EXPECT_GT(killed, 3);
        EXPECT_FALSE(game.stopped_by_limit()) << "the game-end test ended the mission";
        // Four answers of the test, one every twenty frames, are needed.
        EXPECT_GE(game.frames_run(), frame_of_kill + 60);
        EXPECT_EQ(mission_end_state, c.end);
        EXPECT_EQ(result, -2);

        // The popup came up once, showing the picture of the result over the
        // mission, until Enter closed it.
        ASSERT_FALSE(popup.frames.empty());
        EXPECT_EQ(count_of(mission_frame, c.fill), 0);
        EXPECT_GE(count_of(popup.frames.front(), c.fill), PICTURE_FILL_AT_LEAST);
        EXPECT_EQ(count_of(popup.frames.front(), c.other_fill), 0);
        EXPECT_LT(popup.frames.size(), 20u) << "Enter closed it";

        // A skirmish counts neither a win nor a loss for the mission; the
        // world is torn down and the menu display is back for what follows.
        EXPECT_EQ(config_block.wins[1], wins);
        EXPECT_EQ(config_block.losses[1], losses);
        EXPECT_EQ(object_count, 0);
        i32 w = 0, h = 0;
        plat_get_frame_buffer(&w, &h);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
    }
}

}  // namespace
