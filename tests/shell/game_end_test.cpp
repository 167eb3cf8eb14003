// A game ends in play: the demo mission under skirmish rules, where the
// game-end test decides, is won when the last enemy unit dies and lost when
// the player's last one does. The result popup comes up over the mission,
// the player closes it, and the loop leaves for the debrief and the menus.
// Then the battle on the demo's southern front: the two armour troops fight
// on their own, and the last enemy tank falling there wins the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/damage.h"
#include "ai/unit_statistics.h"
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

namespace game_end_test_cpp {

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

// --- The battle on the demo's southern front -----------------------------------------------

// The two armour troops the demo mission places facing each other.
constexpr i32 TROOP_IDS[] = {0x800030, 0x800031, 0x800032, 0x800033, 0x800034, 0x800035};
constexpr i32 RED_ARMOUR_1 = 0x800033;
constexpr f32 SOUTHERN_FRONT_Y = 4300.0f;

i32 row_with_id(i32 id) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].id == id && object_table[r].def > 0) return r;
    return -1;
}

bool alive(i32 id) {
    const i32 r = row_with_id(id);
    return r >= 0 && obj_live_row(r) && placement_table[r].side != SIDE_NEUTRAL;
}

// What a frame of the battle shows: shells in the air over the front, tanks
// of the troops destroyed, and the kills their survivors have counted.
struct BattleView {
    i32 shells = 0, destroyed = 0, kills = 0;
};

BattleView look_at_the_front(i32 shell_def) {
    BattleView v;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].def == shell_def && placement_table[r].y > SOUTHERN_FRONT_Y) ++v.shells;
    for (i32 id : TROOP_IDS) {
        if (!alive(id)) {
            ++v.destroyed;
            continue;
        }
        v.kills += object_table[row_with_id(id)].vehicle_kills;
    }
    return v;
}

TEST(DemoBattle, TheArmourTroopsOnTheSouthernFrontFight) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    const i32 shell = def_find_by_name("TankShell");
    ASSERT_GT(shell, 0);
    i32 first_shot = -1, first_loss = -1, most_kills = 0, losses_counted = 0;
    game.run_mission(
        [&](i32 frame) {
            const BattleView v = look_at_the_front(shell);
            if (v.shells > 0 && first_shot < 0) first_shot = frame;
            if (v.destroyed > 0 && first_loss < 0) first_loss = frame;
            most_kills = std::max(most_kills, v.kills);
            losses_counted = stats_lost(ASSET_LAND, SIDE_OWN) + stats_lost(ASSET_LAND, SIDE_OTHER);
            if (first_loss >= 0 && most_kills > 0) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
        },
        3000);
    EXPECT_GE(first_shot, 0) << "shells flew over the front";
    EXPECT_GT(first_loss, first_shot) << "a tank was destroyed, by a shell";
    EXPECT_GT(most_kills, 0) << "its killer counted it";
    EXPECT_GT(losses_counted, 0) << "the loss counted for the debrief";
}

// Under skirmish rules, with the rest of the enemy already fallen, the US
// troop destroys the last I.L.A. tank in battle and the game is won.
TEST(DemoBattle, WipingOutTheEnemyInBattleEndsTheGameWithTheResultPopup) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    skirmish_active = 1;
    PopupWatch popup;
    i32 red_armour_fell = -1, us_kills = 0;
    const i32 result = game.run_mission(
        [&](i32 frame) {
            if (frame == 0) destroy_side(SIDE_OTHER, RED_ARMOUR_1);
            if (red_armour_fell >= 0 || frame == 0 || alive(RED_ARMOUR_1)) return;
            red_armour_fell = frame;
            us_kills = look_at_the_front(-1).kills;  // only the US troop is left to have any
        },
        4000);
    EXPECT_GT(red_armour_fell, 0) << "the last enemy tank fell";
    EXPECT_GT(us_kills, 0) << "to the US troop's guns";
    EXPECT_FALSE(game.stopped_by_limit());
    EXPECT_EQ(mission_end_state, MISSION_END_VICTORY_WON);
    EXPECT_EQ(result, -2);
    ASSERT_FALSE(popup.frames.empty());
    EXPECT_GE(count_of(popup.frames.front(), WON_FILL), PICTURE_FILL_AT_LEAST);
}

}  // namespace

}  // namespace game_end_test_cpp
