// Building and producing as a player does it in the demo missions: the
// mission loop runs frame by frame and the pointer and the left button come
// in as window events, nothing else. The engineers are clicked, a building is
// picked on their list and open ground clicked: they walk there, pay, put
// down the site, and the barracks rises from it, ready to train. The West
// Barracks is clicked, a squad ordered from its list comes out, and is then
// clicked and sent off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/arrival_queue.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/skirmish.h"
#include "net/net_state.h"
#include "script/popup.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "ui/command_panel.h"
#include "ui/hud_deploy.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"
#include "ui/minimap.h"
#include "ui/selection.h"

namespace build_by_mouse_test_cpp {

namespace {

i32 row_named(const char* name) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (std::strcmp(object_table[r].name_flag, name) == 0) return r;
    return -1;
}

bool of_def(i32 row, const char* def_name, u8 side) {
    if (obj_row_is_free(row) || placement_table[row].side != side) return false;
    const ResourceDef* d = def_of_row(row);
    return d && std::strcmp(d->name, def_name) == 0;
}

std::vector<i32> rows_of_def(const char* def_name, u8 side) {
    std::vector<i32> rows;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (of_def(r, def_name, side)) rows.push_back(r);
    return rows;
}

// Where a world point shows in the window now.
i32 screen_x_of(f32 world) { return hud_offset_x + menu_area_width / 2 + static_cast<i32>((world - camera_x) * camera_zoom); }
i32 screen_y_of(f32 world) { return hud_offset_y + menu_area_height / 2 + static_cast<i32>((world - camera_y) * camera_zoom); }

// What the player does, one step a frame: a click is the pointer moved
// there, the button down, the button up, and a frame to settle; a wait holds
// the script until its test passes (or its frames run out, which fails it).
class Player {
public:
    using Where = std::function<void(i32*, i32*)>;
    void click(Where where) {
        steps_.push_back([where](i32) {
            i32 x = 0, y = 0;
            where(&x, &y);
            inject_mouse_move(x, y);
            return true;
        });
        steps_.push_back([](i32) {
            inject_mouse_button(HOST_BUTTON_LEFT, true);
            return true;
        });
        steps_.push_back([](i32) {
            inject_mouse_button(HOST_BUTTON_LEFT, false);
            return true;
        });
        steps_.push_back([](i32) { return true; });
    }
    void click_world(std::function<std::pair<f32, f32>()> point) {
        click([point](i32* x, i32* y) {
            const auto [wx, wy] = point();
            *x = screen_x_of(wx);
            *y = screen_y_of(wy);
        });
    }
    // The pointer pushed against the edge of the window toward the point
    // scrolls the view until the point shows well inside it; then it rests
    // mid-view again.
    void bring_into_view(std::function<std::pair<f32, f32>()> point) {
        steps_.push_back([point](i32) {
            const auto [wx, wy] = point();
            const i32 x = screen_x_of(wx), y = screen_y_of(wy);
            const i32 px = x < 120 ? 0 : x > 680 ? 799 : 400, py = y < 100 ? 0 : y > 360 ? 599 : 250;
            inject_mouse_move(px, py);
            return px == 400 && py == 250;
        });
    }
    void wait_until(std::function<bool()> test, i32 frames, const char* what) {
        auto start = std::make_shared<i32>(-1);
        steps_.push_back([=](i32 frame) {
            if (*start < 0) *start = frame;
            if (test()) return true;
            if (frame - *start < frames) return false;
            ADD_FAILURE() << "gave up waiting: " << what;
            failed_ = true;
            return true;
        });
    }
    void then(std::function<void()> f) {
        steps_.push_back([f](i32) {
            f();
            return true;
        });
    }
    // Called once a frame; true once the script is through.
    bool frame(i32 n) {
        if (failed_ || next_ >= steps_.size()) return true;
        if (steps_[next_](n)) ++next_;
        return failed_ || next_ >= steps_.size();
    }

private:
    std::vector<std::function<bool(i32)>> steps_;
    size_t next_ = 0;
    bool failed_ = false;
};

// The demo mission through the loop: the pointer rests mid-view (away from
// the edges, which scroll), the world settles, then the player's script.
void play(GameHarness& game, Player& player, i32 max_frames, bool opens_paused = false) {
    constexpr i32 SETTLE = 40;
    bool done = false;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);
            if (frame == 0) inject_mouse_move(400, 250);
            // A campaign mission opens paused under its objectives: Enter plays on.
            if (opens_paused && frame == 10) game.press(VK_RETURN);
            // Messages that come up are answered with Enter, as a player does.
            if (popup_message_state >= 2 && frame % 4 == 0) game.press(VK_RETURN);
            if (frame >= SETTLE && !done) done = player.frame(frame);
            if (done) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
        },
        max_frames);
    EXPECT_TRUE(done) << "the mission ended before the player was through";
}

// An Easy skirmish on the demo's skirmish map, the player US.
constexpr i32 SKIRMISH_MAP = 50;
bool start_easy_skirmish(GameHarness& game) {
    skirmish_active = 1;
    skirmish_difficulty = 0;
    net_player_table[SKIRMISH_PLAYER].side = ARMY_US;
    net_player_table[SKIRMISH_COMPUTER].side = ARMY_ILA;
    current_mission_number = SKIRMISH_MAP;
    return game.load_mission(SKIRMISH_MAP);
}
void end_skirmish() {
    skirmish_active = 0;
    skirmish_difficulty = 0;
    for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
}
// The skirmish through the loop; true once the player's script is through.
bool play_skirmish(GameHarness& game, Player& player, i32 max_frames) {
    bool done = false;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);
            if (frame == 0) inject_mouse_move(400, 250);
            // The skirmish opens paused behind its hint: Esc plays on.
            if (pause_switch && frame % 4 == 1) game.press(VK_ESCAPE);
            if (frame >= 40 && !done) done = player.frame(frame);
            if (done) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
        },
        max_frames);
    return done;
}

// The demo mission and Hold the Line give the player the same engineers.
class BuildByMouse : public ::testing::TestWithParam<i32> {};

TEST_P(BuildByMouse, TheEngineersRaiseABarracksWhereTheGroundIsClicked) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(GetParam()));
    i32 sappers = -1, slot = -1, cost = -1, supply_before = 0, paid = 0;
    f32 site_x = 0, site_y = 0;
    std::vector<i32> raised;
    Player player;
    player.then([&] {
        sappers = row_named("Sappers");
        const BuildList* list = hud_build_list_of(sappers);
        for (i32 i = 0; list && i < list->row_count; ++i)
            if (std::strcmp(build_row_table[list->first_row + i].unit, "Barracks_Site") == 0) {
                slot = i;
                cost = build_row_table[list->first_row + i].value;
            }
        site_x = placement_table[sappers].x + 150;
        site_y = placement_table[sappers].y - 100;
    });
    player.click_world([&] { return std::pair{placement_table[sappers].x, placement_table[sappers].y}; });
    player.wait_until([&] { return hud_selected_unit == sappers; }, 5, "the engineers selected by their click");
    player.click([&](i32* x, i32* y) {
        *x = hud_deploy_slot_x(slot) + 24;
        *y = hud_deploy_slot_y(slot) + 24;
    });
    player.wait_until([&] { return hud_command_mode == 9; }, 5, "the placement opened by the barracks' slot");
    player.click_world([&] { return std::pair{site_x, site_y}; });
    player.wait_until([&] { return hud_command_mode == 0; }, 5, "the placement closed by the click on open ground");
    player.wait_until(
        [&] {
            // What the side held the frame before the site went down.
            const i32 now = side_supply_table[SIDE_OWN - 1];
            if (rows_of_def("Barracks_Site", SIDE_OWN).empty()) {
                supply_before = now;
                return false;
            }
            paid = supply_before - now;
            return true;
        },
        1500, "the engineers' site");
    player.wait_until(
        [&] {
            raised = rows_of_def("US_Barracks", SIDE_OWN);
            return !raised.empty() && rows_of_def("Barracks_Site", SIDE_OWN).empty();
        },
        1500, "the barracks risen and its site gone");
    play(game, player, 4000, GetParam() >= 10);
    ASSERT_GT(sappers, 0);
    ASSERT_GE(slot, 0) << "no barracks on the engineers' list";
    EXPECT_EQ(paid, cost) << "the site was not paid for";
    ASSERT_EQ(raised.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(DemoMissions, BuildByMouse, ::testing::Values(1, 11));

TEST(ProduceByMouse, ASquadOrderedAtTheBarracksComesOutAndTakesOrders) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    i32 barracks = -1, squad = -1;
    std::vector<i32> squads_before;
    f32 goal_x = 0, goal_y = 0;
    Player player;
    player.then([&] {
        barracks = row_named("West Barracks");
        squads_before = rows_of_def("Infantry", SIDE_OWN);
    });
    player.bring_into_view([&] { return std::pair{placement_table[barracks].x, placement_table[barracks].y}; });
    player.click_world([&] { return std::pair{placement_table[barracks].x, placement_table[barracks].y}; });
    player.wait_until([&] { return hud_selected_unit == barracks; }, 5, "the barracks selected by its click");
    // The first entry of its list: a rifle squad.
    player.click([&](i32* x, i32* y) {
        *x = hud_deploy_slot_x(0) + 24;
        *y = hud_deploy_slot_y(0) + 24;
    });
    player.wait_until(
        [&] {
            i32 queue[ARRIVAL_QUEUE_MAX];
            return hud_list_deploy_queue(barracks, queue) == 1;
        },
        5, "the squad in the barracks' queue");
    player.wait_until(
        [&] {
            i32 queue[ARRIVAL_QUEUE_MAX];
            if (hud_list_deploy_queue(barracks, queue) != 0) return false;
            for (i32 r : rows_of_def("Infantry", SIDE_OWN))
                if (std::find(squads_before.begin(), squads_before.end(), r) == squads_before.end()) squad = r;
            return squad > 0 && object_table[squad].vel_x == 0.0f && object_table[squad].vel_y == 0.0f &&
                   placement_table[squad].altitude <= 0;
        },
        2000, "the squad out and standing");
    player.bring_into_view([&] { return std::pair{placement_table[squad].x, placement_table[squad].y}; });
    player.click_world([&] { return std::pair{placement_table[squad].x, placement_table[squad].y}; });
    player.wait_until([&] { return hud_selected_unit == squad; }, 5, "the new squad selected by its click");
    player.then([&] {
        goal_x = placement_table[squad].x + 120;
        goal_y = placement_table[squad].y - 60;
    });
    player.click_world([&] { return std::pair{goal_x, goal_y}; });
    player.wait_until(
        [&] {
            const f32 dx = placement_table[squad].x - goal_x, dy = placement_table[squad].y - goal_y;
            return dx * dx + dy * dy < 40.0f * 40.0f;
        },
        1500, "the squad at the point clicked");
    play(game, player, 5000);
    ASSERT_GT(barracks, 0);
}

// A new player's skirmish opens on his headquarters with its list up; the
// pointer rests on each entry in turn and the line under the panel says
// what it trains, in the words the player is meant to read.
TEST(ProduceByMouse, TheHeadquartersListNamesWhatItTrainsForThePlayer) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const bool loaded = start_easy_skirmish(game);
    const char* const expected[] = {"Rifle Squad", "Engineers", "Tank"};
    std::vector<std::string> shown(std::size(expected));
    i32 listed = 0;
    Player player;
    player.then([&] {
        const BuildList* list = hud_build_list_of(hud_selected_unit);
        listed = list ? list->row_count : 0;
    });
    for (size_t i = 0; i < std::size(expected); ++i) {
        player.then([i] {
            // The last entry's words are wiped so that only this one's count.
            hover_text[0] = '\0';
            const i32 slot = static_cast<i32>(i);
            inject_mouse_move(hud_deploy_slot_x(slot) + 24, hud_deploy_slot_y(slot) + 24);
        });
        player.wait_until(
            [&shown, i] {
                // The caption starts with its colour code: a marker byte and three levels.
                if (std::strlen(hover_text) < 4) return false;
                shown[i] = hover_text + 4;
                return true;
            },
            5, "a caption for the entry under the pointer");
    }
    const bool done = loaded && play_skirmish(game, player, 400);
    end_skirmish();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(done);
    EXPECT_EQ(listed, static_cast<i32>(std::size(expected)))
        << "the headquarters' list is not up as the skirmish opens";
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(shown[i], expected[i]) << "entry " << i;
}

// The skirmish opens with the headquarters selected. A tank is ordered from
// its list; once it stands, Ctrl+A takes every land unit and a click on the
// mini-map sends them there. The headquarters' single selection gives way
// to the task force, as every other way of selecting several does, so the
// order reaches the tank.
TEST(ProduceByMouse, CtrlAOverTheHeadquartersGivesATaskForceTheMiniMapSends) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const bool loaded = start_easy_skirmish(game);
    constexpr i32 TANK_SLOT = 2;
    i32 hq = -1, tank = -1, still_frames = 0, selected_after = 0, task_force = 0;
    f32 start_x = 0, start_y = 0;  // the tank's place before the order
    f32 goal_x = 0, goal_y = 0;    // the point clicked, in window pixels
    Player player;
    player.then([&] { hq = hud_selected_unit; });
    player.click([&](i32* x, i32* y) {
        *x = hud_deploy_slot_x(TANK_SLOT) + 24;
        *y = hud_deploy_slot_y(TANK_SLOT) + 24;
    });
    player.wait_until(
        [&] {
            const std::vector<i32> tanks = rows_of_def("Tank", SIDE_OWN);
            if (tanks.empty()) return false;
            tank = tanks.front();
            const bool still = object_table[tank].vel_x == 0.0f && object_table[tank].vel_y == 0.0f;
            still_frames = still ? still_frames + 1 : 0;
            return still_frames >= 20;
        },
        1500, "the tank out and standing");
    player.then([&] {
        game.hold(VK_CONTROL, true);
        game.press('A');
    });
    player.then([&] { game.hold(VK_CONTROL, false); });
    player.wait_until([&] { return hud_multi_selection_count != 0; }, 5, "Ctrl+A taken");
    player.then([&] {
        selected_after = hud_selected_unit;
        start_x = placement_table[tank].x;
        start_y = placement_table[tank].y;
        // A point on the mini-map a dozen pixels from the tank's dot, toward
        // the middle of the map.
        f32 l = 0.0f;
        i32 mw = 0, mh = 0;
        hud_minimap_scale(&l, &mw, &mh);
        const i32 tx = static_cast<i32>(start_x * l), ty = static_cast<i32>(start_y * l);
        goal_x = static_cast<f32>(minimap_x + tx + (tx < mw / 2 ? 12 : -12));
        goal_y = static_cast<f32>(minimap_y + ty + (ty < mh / 2 ? 9 : -9));
    });
    player.click([&](i32* x, i32* y) {
        *x = static_cast<i32>(goal_x);
        *y = static_cast<i32>(goal_y);
    });
    player.wait_until(
        [&] {
            f32 l = 0.0f;
            i32 mw = 0, mh = 0;
            hud_minimap_scale(&l, &mw, &mh);
            const f32 dx = placement_table[tank].x - (goal_x - static_cast<f32>(minimap_x)) / l,
                      dy = placement_table[tank].y - (goal_y - static_cast<f32>(minimap_y)) / l;
            return dx * dx + dy * dy < 120.0f * 120.0f;
        },
        800, "the tank at the point clicked on the mini-map");
    player.then([&] { task_force = hud_multi_selection_count; });
    const bool done = loaded && play_skirmish(game, player, 3000);
    end_skirmish();
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(done);
    EXPECT_GT(hq, 0) << "the skirmish did not open with its headquarters selected";
    EXPECT_EQ(selected_after, -1) << "the headquarters kept its single selection beside the task force";
    EXPECT_EQ(task_force, 1);
}

}  // namespace

}  // namespace build_by_mouse_test_cpp
