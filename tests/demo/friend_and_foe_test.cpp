// Friend and foe in the demo: each army wears its own colours and its own
// camouflage, on the map, the mini-map and the panels; and a building that
// falls to shells leaves its ruin in its place instead of nothing, on ground
// turned to rubble.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ai/supply.h"
#include "map/packages.h"
#include "map/skirmish.h"
#include "map/terrain.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "platform/startup.h"
#include "net/net_state.h"
#include "platform/memory.h"
#include "map/res_graphics.h"
#include "script/phase_plan.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "host/keys.h"
#include "net/map_list.h"
#include "render3d/cammo.h"
#include "shell/skirmish_setup.h"
#include "shell/camera.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "sim/blast.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "skirmish_world.h"
#include "support/game_harness.h"
#include "support/harness.h"
#include "support/scenario.h"
#include "ui/hud_deploy.h"
#include "ui/minimap.h"

namespace friend_and_foe_test_cpp {

namespace {

struct Rgb5 {
    i32 r, g, b;
};
Rgb5 rgb(u16 p) { return {(p >> 10) & 31, (p >> 5) & 31, p & 31}; }
// The U.S. olive has more green than red; the I.L.A.'s sand and its
// camouflage's browns more red than green.
bool olive(u16 p) {
    const Rgb5 c = rgb(p);
    return c.g >= c.r + 3 && c.g >= 8;
}
bool sand(u16 p) {
    const Rgb5 c = rgb(p);
    return c.r >= c.g + 2 && c.r >= c.b + 4 && c.r >= 10;
}

struct Tally {
    i32 olive = 0, sand = 0;
};
Tally tally(const u16* px, i32 count, u16 key) {
    Tally t;
    for (i32 i = 0; i < count; ++i) {
        if (px[i] == key) continue;
        t.olive += olive(px[i]);
        t.sand += sand(px[i]);
    }
    return t;
}

// The kinds both armies field, each side's definition of it.
struct Pair {
    const char* us;
    const char* ila;
};
const Pair PAIRS[] = {{"Tank", "ILA_Tank"}, {"Infantry", "ILA_Infantry"}, {"Plane", "ILA_Plane"}, {"Boat", "ILA_Boat"}};

// Every direction picture and the icon of a definition: the U.S. one olive,
// the I.L.A.'s sand; and the I.L.A.'s pictures carry its camouflage, laid
// over them as they loaded (they differ from the files they came from).
TEST(FriendAndFoe, EachArmysDefinitionsWearItsColoursAndCamouflage) {
    Scenario world{3};
    ASSERT_TRUE(world.load_demo_mission());
    for (const Pair& p : PAIRS) {
        SCOPED_TRACE(p.ila);
        const i32 us = def_find_by_name(p.us), ila = def_find_by_name(p.ila);
        ASSERT_GT(us, 0);
        ASSERT_GT(ila, 0);
        const DirectionFrames& us_dirs = def_graphics_table[us].directions[0];
        const DirectionFrames& ila_dirs = def_graphics_table[ila].directions[0];
        ASSERT_EQ(ila_dirs.count, 8);
        ASSERT_EQ(us_dirs.count, 8);
        i32 camouflaged = 0;
        for (i32 d = 0; d < 8; ++d) {
            const Image& u = us_dirs.frames[d];
            const Image& i = ila_dirs.frames[d];
            ASSERT_TRUE(u.pixels && i.pixels) << d;
            const Tally tu = tally(u.pixels, u.width * u.height, static_cast<u16>(u.colour_key));
            const Tally ti = tally(i.pixels, i.width * i.height, static_cast<u16>(i.colour_key));
            EXPECT_GT(tu.olive, 2 * tu.sand) << "U.S. direction " << d;
            EXPECT_GT(ti.sand, 2 * ti.olive) << "I.L.A. direction " << d;
            // The plain picture on disk, before the camouflage went on.
            Image plain{};
            const std::string file = std::string("data\\art\\units\\ila_") +
                                     (std::strcmp(p.us, "Tank") == 0       ? "tank"
                                      : std::strcmp(p.us, "Infantry") == 0 ? "infantry"
                                      : std::strcmp(p.us, "Plane") == 0    ? "plane"
                                                                           : "boat") +
                                     std::to_string(d) + ".tga";
            ASSERT_NE(img_load_image(file.c_str(), &plain), nullptr) << file;
            ASSERT_EQ(plain.width * plain.height, i.width * i.height);
            for (i32 k = 0; k < plain.width * plain.height; ++k) camouflaged += plain.pixels[k] != i.pixels[k];
            plat_free_ptr(plain.pixels);
        }
        EXPECT_GT(camouflaged, 8 * 10) << "the I.L.A.'s camouflage was laid over its pictures";
        // The panels show a unit by its icon.
        const Image& ui = resource_def_table[us].icon;
        const Image& ii = resource_def_table[ila].icon;
        ASSERT_TRUE(ui.pixels && ii.pixels);
        const Tally iu = tally(ui.pixels, ui.width * ui.height, static_cast<u16>(ui.colour_key));
        const Tally in = tally(ii.pixels, ii.width * ii.height, static_cast<u16>(ii.colour_key));
        EXPECT_GT(iu.olive, iu.sand + 10);
        EXPECT_GT(in.sand, in.olive + 10);
    }
}

// The demo mission as a player sees it, the view over the southern front
// where the two armour troops face each other: the U.S. tanks are drawn
// olive and the I.L.A.'s sand, and on the mini-map the own tanks are dots of
// the own side's colour and the enemy's of the other's.
TEST(FriendAndFoe, TheSouthernFrontShowsTheTwoArmiesApart) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    ASSERT_TRUE(game.load_mission(1));
    constexpr i32 CAPTURE = 8;
    std::vector<u16> shot;
    Tally own, enemy;
    i32 own_rows = 0, enemy_rows = 0;
    game.run_mission(
        [&](i32 frame) {
            if (frame == 0) {
                inject_mouse_move(view_width / 2, view_height / 2);
                camera_tracked_id = 0;
                camera_x = 3000;
                camera_y = 4650;
            }
            if (frame != CAPTURE || !mission_frame_drawn) return;
            shot = GameHarness::frame();
            for (const char* name : {"Bravo 1", "Bravo 2", "Bravo 3", "Red Armour 1", "Red Armour 2", "Red Armour 3"}) {
                const i32 r = Scenario::row_named(name);
                if (r < 0) continue;
                const ObjectRecord& o = object_table[r];
                const bool is_own = placement_table[r].side == SIDE_OWN;
                Tally& t = is_own ? own : enemy;
                (is_own ? own_rows : enemy_rows) += 1;
                // The rectangle the unit was drawn in, about its point.
                for (i32 y = o.screen_y - o.screen_h / 2; y < o.screen_y + o.screen_h / 2; ++y)
                    for (i32 x = o.screen_x - o.screen_w / 2; x < o.screen_x + o.screen_w / 2; ++x) {
                        if (x < 0 || y < 0 || x >= view_width || y >= view_height) continue;
                        const u16 p = shot[static_cast<size_t>(y) * view_width + x] & 0x7FFF;
                        t.olive += olive(p);
                        t.sand += sand(p);
                    }
            }
        },
        CAPTURE + 2);
    ASSERT_FALSE(shot.empty()) << "the view was not drawn";
    ASSERT_EQ(own_rows, 3);
    ASSERT_EQ(enemy_rows, 3);
    // Both stand on green ground; only the enemy's tanks show sand and brown.
    EXPECT_GT(enemy.sand, 3 * 100) << enemy.sand << " sand, " << enemy.olive << " olive";
    EXPECT_LT(own.sand, 3 * 10) << own.sand << " sand, " << own.olive << " olive";
    // The mini-map: dots of each side's colour, and none alike.
    const u16 own_dot = img_pixel(120 >> 3, 40 >> 3, 250 >> 3), enemy_dot = img_pixel(240 >> 3, 50 >> 3, 50 >> 3);
    i32 own_dots = 0, enemy_dots = 0;
    for (i32 y = minimap_y; y < minimap_y + MINIMAP_SIZE && y < view_height; ++y)
        for (i32 x = minimap_x; x < minimap_x + MINIMAP_SIZE && x < view_width; ++x) {
            const u16 p = shot[static_cast<size_t>(y) * view_width + x] & 0x7FFF;
            own_dots += p == own_dot;
            enemy_dots += p == enemy_dot;
        }
    EXPECT_GT(own_dots, 4);
    EXPECT_GT(enemy_dots, 4);
}

// The mission's phase messages are taken without their modal popup, which
// nobody here would answer, and its triggers go with it.
struct QuietTriggers {
    QuietTriggers() { phase_plan_show_modal = [](const char*) {}; }
    ~QuietTriggers() {
        phase_plan_show_modal = popup_show_modal;
        trig_free_objective_lines();
        trig_reset_mission_tables();
    }
};

// A building shelled to destruction through the blast and damage path goes
// as the game makes it go (an explosion, then gone), and leaves the ruin of
// its size where it stood, which stays for the rest of the mission.
TEST(FriendAndFoe, ADestroyedBuildingLeavesItsRuin) {
    struct Case {
        const char* building;
        const char* ruin;
    } cases[] = {{"East Barracks", "Ruin_Medium"}, {"West Dump", "Ruin_Small"}, {"East Depot", "Ruin_Small"}};
    QuietTriggers quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        Scenario world{7};
        ASSERT_TRUE(world.load_demo_mission());
        // Where the mission loop's smoothing shows every row before the
        // first step: the sequence leaves its objects at the drawn point.
        Scenario::draw_where_placed();
        const i32 row = Scenario::row_named(c.building);
        ASSERT_GE(row, 0);
        const i32 def = object_table[row].def;
        const i32 ruin_def = def_find_by_name(c.ruin);
        ASSERT_GT(ruin_def, 0);
        const i32 x = static_cast<i32>(placement_table[row].x), y = static_cast<i32>(placement_table[row].y);
        const auto ruins_at_site = [&] {
            i32 n = 0;
            for (i32 r = static_object_count; r < object_count; ++r)
                if (!obj_row_is_free(r) && object_table[r].def == ruin_def &&
                    std::abs(static_cast<i32>(placement_table[r].x) - x) <= 2 &&
                    std::abs(static_cast<i32>(placement_table[r].y) - y) <= 2)
                    ++n;
            return n;
        };
        EXPECT_EQ(ruins_at_site(), 0);
        // Shell it until it falls, a step between the blasts as in a fight.
        i32 blasts = 0;
        while (placement_table[row].side != SIDE_NEUTRAL && blasts < 200) {
            wpn_blast_at_point(x, y, 40, 30);
            world.run(1);
            ++blasts;
        }
        ASSERT_EQ(placement_table[row].side, SIDE_NEUTRAL) << "the building did not fall";
        EXPECT_EQ(ruins_at_site(), 1);
        // The building itself explodes and is gone; its ruin stays.
        world.run(400);
        EXPECT_TRUE(obj_row_is_free(row) || object_table[row].def != def);
        EXPECT_EQ(ruins_at_site(), 1);
        for (i32 r = static_object_count; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].def == ruin_def) {
                EXPECT_EQ(placement_table[r].side, SIDE_NEUTRAL) << "nobody's, so nobody targets it";
                EXPECT_NE(placement_table[r].graphic, 0u);
            }
    }
}

// The tile word the map shows at a world point (null off the map).
u16* tile_word_at(i32 x, i32 y) {
    if (x < 0 || y < 0 || x >= map_width_cells * MAP_CELL_SIZE || y >= map_height_cells * MAP_CELL_SIZE) return nullptr;
    const i32 sector = map_cell_grid[x / MAP_CELL_SIZE + (y / MAP_CELL_SIZE) * map_width_cells];
    if (sector <= 0 || !map_sector_table[sector].tiles) return nullptr;
    return &map_sector_table[sector].tiles[((y / MAP_TILE_SIZE) % MAP_SECTOR_SIDE) * MAP_SECTOR_SIDE + (x / MAP_TILE_SIZE) % MAP_SECTOR_SIDE];
}

// A building shelled to destruction takes the ground under it with it: the
// map's tiles under its footprint are destructible, of one link group of
// their own, and its death turns them into their destroyed form, which is
// not destructible again. The ground round it, the bridge and the other
// buildings' ground stay as they were.
TEST(FriendAndFoe, ADestroyedBuildingTurnsTheGroundUnderItToRubble) {
    struct Case {
        const char* building;
        const char* other;  // a building whose ground must stay whole
    } cases[] = {{"East Barracks", "West Dump"}, {"West Dump", "East Barracks"}, {"East Depot", "East Dump"}};
    QuietTriggers quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        Scenario world{7};
        ASSERT_TRUE(world.load_demo_mission());
        Scenario::draw_where_placed();
        const i32 row = Scenario::row_named(c.building);
        const i32 other = Scenario::row_named(c.other);
        ASSERT_GE(row, 0);
        ASSERT_GE(other, 0);
        // The tile centres inside a building's footprint.
        const auto site_of = [](i32 r) {
            const ResourceDef* d = def_of_row(r);
            std::vector<std::pair<i32, i32>> centres;
            if (!d) return centres;
            const i32 left = static_cast<i32>(placement_table[r].x) - d->center_x;
            const i32 top = static_cast<i32>(placement_table[r].y) - d->center_y;
            const i32 w = d->link_image[0].width, h = d->link_image[0].height;
            for (i32 y = top - top % MAP_TILE_SIZE + MAP_TILE_SIZE / 2; y < top + h; y += MAP_TILE_SIZE)
                for (i32 x = left - left % MAP_TILE_SIZE + MAP_TILE_SIZE / 2; x < left + w; x += MAP_TILE_SIZE)
                    if (x >= left && y >= top) centres.push_back({x, y});
            return centres;
        };
        const auto site = site_of(row);
        const auto other_site = site_of(other);
        ASSERT_GE(site.size(), 4u);
        ASSERT_FALSE(other_site.empty());

        // Before: every tile of the site is destructible, with one group.
        std::vector<u16> destroyed_form;
        u16 group = 0;
        for (const auto& [x, y] : site) {
            const u16* word = tile_word_at(x, y);
            ASSERT_NE(word, nullptr);
            const TerrainTile& t = terrain_tile_table[*word & TILE_INDEX_MASK];
            ASSERT_EQ(tile_animate_mode(t), TILE_ANIMATE_ON_DESTROY) << x << "," << y;
            ASSERT_NE(t.link_group, 0);
            if (group == 0) group = t.link_group;
            EXPECT_EQ(t.link_group, group) << x << "," << y;
            const u16 next = t.next_tile & TILE_NEXT_INDEX;
            ASSERT_GT(next, 0);
            ASSERT_LT(next, terrain_tile_count);
            destroyed_form.push_back(next);
        }
        // The ground a tile beyond the footprint, the bridge and the other
        // building's ground.
        const i32 bx = static_cast<i32>(placement_table[row].x), by = static_cast<i32>(placement_table[row].y);
        const auto [first_x, first_y] = site.front();
        const std::pair<i32, i32> kept[] = {{first_x - MAP_TILE_SIZE, first_y},
                                            {first_x, first_y - MAP_TILE_SIZE},
                                            {61 * MAP_TILE_SIZE + 16, 80 * MAP_TILE_SIZE + 16},
                                            other_site.front()};
        std::vector<u16> kept_words;
        for (const auto& [x, y] : kept) {
            const u16* word = tile_word_at(x, y);
            ASSERT_NE(word, nullptr);
            kept_words.push_back(*word);
        }
        EXPECT_NE(terrain_tile_table[kept_words[0] & TILE_INDEX_MASK].link_group, group);
        EXPECT_NE(terrain_tile_table[kept_words[3] & TILE_INDEX_MASK].link_group, group) << "each site falls alone";

        i32 blasts = 0;
        while (placement_table[row].side != SIDE_NEUTRAL && blasts < 200) {
            wpn_blast_at_point(bx, by, 40, 30);
            world.run(1);
            ++blasts;
        }
        ASSERT_EQ(placement_table[row].side, SIDE_NEUTRAL) << "the building did not fall";
        world.run(10);

        for (size_t k = 0; k < site.size(); ++k) {
            const auto [x, y] = site[k];
            const u16 word = *tile_word_at(x, y);
            EXPECT_EQ(word, destroyed_form[k]) << x << "," << y;
            EXPECT_NE(tile_animate_mode(terrain_tile_table[word & TILE_INDEX_MASK]), TILE_ANIMATE_ON_DESTROY);
        }
        for (size_t k = 0; k < std::size(kept); ++k) EXPECT_EQ(*tile_word_at(kept[k].first, kept[k].second), kept_words[k]) << k;
    }
}

// A skirmish whichever army the player chooses: each side's headquarters is
// its own army's, and what each side trains comes out as its own army's kind
// in its colours. The player orders tanks at his headquarters with the
// deploy panel's own call whenever his supply pays for one; the computer
// trains by its scripts. Neither side has anything else on the ground.
class SkirmishArmies : public testing::TestWithParam<i32> {};

TEST_P(SkirmishArmies, EachSideTrainsItsOwnArmysUnitsInItsColours) {
    const i32 player_army = GetParam();
    const i32 computer_army = player_army == ARMY_US ? ARMY_ILA : ARMY_US;
    struct Armies {
        NetPlayerRecord saved[2];
        Armies(i32 player, i32 computer) {
            saved[0] = net_player_table[SKIRMISH_PLAYER];
            saved[1] = net_player_table[SKIRMISH_COMPUTER];
            net_player_table[SKIRMISH_PLAYER].side = player;
            net_player_table[SKIRMISH_COMPUTER].side = computer;
        }
        ~Armies() {
            net_player_table[SKIRMISH_PLAYER] = saved[0];
            net_player_table[SKIRMISH_COMPUTER] = saved[1];
        }
    };
    SkirmishRun skirmish(1);
    Scenario world(41);
    // After the world: making it clears the player records.
    const Armies armies(player_army, computer_army);
    if (!world.load_demo_mission(50)) GTEST_SKIP() << "no demo data set";

    auto headquarters = [](i32 army) { return army == ARMY_US ? "US_Headquarters" : "ILA_Headquarters"; };
    auto kind = [](i32 army, const char* name) { return std::string(army == ARMY_US ? "" : "ILA_") + name; };
    const i32 own_hq = skirmish_headquarters_of(SIDE_OWN), their_hq = skirmish_headquarters_of(SIDE_OTHER);
    ASSERT_GT(own_hq, 0);
    ASSERT_GT(their_hq, 0);
    EXPECT_STREQ(def_of_row(own_hq)->name, headquarters(player_army));
    EXPECT_STREQ(def_of_row(their_hq)->name, headquarters(computer_army));
    EXPECT_TRUE(skirmish_land_units(SIDE_OWN).empty()) << "the player starts with his headquarters alone";
    EXPECT_TRUE(skirmish_land_units(SIDE_OTHER).empty()) << "the computer starts with its headquarters alone";

    // The player's panel offers his own army's tank.
    const BuildList* list = hud_build_list_of(own_hq);
    ASSERT_NE(list, nullptr);
    i32 tank_entry = -1;
    for (i32 k = 0; k < list->row_count; ++k) {
        const std::string unit = build_row_table[list->first_row + k].unit;
        const i32 other_army = player_army == ARMY_US ? ARMY_ILA : ARMY_US;
        for (const char* k : {"Tank", "Infantry"}) EXPECT_NE(unit, kind(other_army, k)) << "on the player's list";
        if (unit == kind(player_army, "Tank")) tank_entry = list->first_row + k;
    }
    ASSERT_GE(tank_entry, 0) << "no tank of the player's army on his headquarters' list";

    i32 ordered = 0;
    for (i32 step = 1; step <= 1500; ++step) {
        if (step % 20 == 0 && hud_can_deploy_another(own_hq) &&
            ai_side_supply(own_hq) >= build_row_table[tank_entry].value && hud_queue_deploy_entry(own_hq, tank_entry))
            ++ordered;
        world.run(1);
    }
    ASSERT_GT(ordered, 0) << "the player's supply paid for no tank";
    for (const i32 side : {SIDE_OWN, SIDE_OTHER}) {
        const i32 army = side == SIDE_OWN ? player_army : computer_army;
        SCOPED_TRACE(side == SIDE_OWN ? "the player's" : "the computer's");
        const std::vector<i32> trained = skirmish_land_units(side);
        ASSERT_FALSE(trained.empty()) << "nothing trained";
        for (i32 r : trained) {
            const std::string name = def_of_row(r)->name;
            EXPECT_TRUE(name == kind(army, "Tank") || name == kind(army, "Infantry")) << name;
            const Image& icon = def_of_row(r)->icon;
            ASSERT_NE(icon.pixels, nullptr) << name;
            const Tally t = tally(icon.pixels, icon.width * icon.height, static_cast<u16>(icon.colour_key));
            if (army == ARMY_US)
                EXPECT_GT(t.olive, t.sand + 10) << name << " is not in the U.S. olive";
            else
                EXPECT_GT(t.sand, t.olive + 10) << name << " is not in the I.L.A. sand";
        }
    }
}

// The skirmish as the set-up screen starts it, by clicks on its army button,
// a swatch and Start, whichever army the player takes: each headquarters is
// drawn in its own army's colours (only the I.L.A.'s shows sand), the
// patterns chosen fill the player's and the computer's camouflage slots, and
// the mini-map shows the player's and the computer's in their sides' colours.
class SkirmishColours : public testing::TestWithParam<i32> {};

TEST_P(SkirmishColours, EachArmyIsDrawnInItsOwnColoursWhicheverThePlayerTakes) {
    const i32 player_army = GetParam();
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    struct Forget {
        ~Forget() {
            skirmish_active = 0;
            skirmish_difficulty = 0;
            player_side_flag = 0;
            start_map_number = 0;
            for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
            scr_free_all_scripts();
            trig_reset_mission_tables();
        }
    } forget;
    constexpr i32 ARMY_X = 362, US_Y = 362, ILA_Y = 382, FIRST_MAP_Y = 75 + 16 - 6, COMPUTER_SWATCH = 3;
    inject_click_at(3, ARMY_X + 20, (player_army == ARMY_ILA ? ILA_Y : US_Y) + 5);
    inject_click_at(6, 260, FIRST_MAP_Y);
    inject_click_at(9, 543 + 39 * COMPUTER_SWATCH + 10, 420);
    inject_click_at(12, 400 + 20, 578 + 10);
    ASSERT_EQ(shell_run_skirmish_setup(), 1);
    ASSERT_EQ(current_mission_number, 50) << "the first map of the list is the skirmish map";
    ASSERT_EQ(shell_get_player_slot_flag(SKIRMISH_PLAYER), player_army);
    ASSERT_EQ(net_player_table[SKIRMISH_COMPUTER].camouflage, COMPUTER_SWATCH);
    ASSERT_TRUE(game.load_mission(current_mission_number));

    const auto pattern = [](i32 index) {
        char name[CAMMO_NAME_SIZE];
        return std::string(net_camouflage_file(index, 0, name, sizeof name) ? name : "");
    };
    EXPECT_EQ(std::string(cammo_names[0][0]), pattern(net_player_table[SKIRMISH_PLAYER].camouflage));
    EXPECT_EQ(std::string(cammo_names[1][0]), pattern(COMPUTER_SWATCH));

    // The headquarters stand once the mission has started.
    i32 own_hq = 0, their_hq = 0;
    std::string own_name, their_name;
    constexpr i32 LOOK_AT = 20, SETTLE = 4;
    Tally drawn[2];
    std::vector<u16> shot;
    i32 looked = 0;
    game.run_mission(
        [&](i32 frame) {
            game.advance_clock(50);
            if (pause_switch && frame % 4 == 1) game.press(VK_ESCAPE);  // the briefing holds it paused
            if (frame == LOOK_AT) {
                own_hq = skirmish_headquarters_of(SIDE_OWN);
                their_hq = skirmish_headquarters_of(SIDE_OTHER);
                if (own_hq <= 0 || their_hq <= 0) return;
                own_name = def_of_row(own_hq)->name;
                their_name = def_of_row(their_hq)->name;
            }
            if (own_hq <= 0 || their_hq <= 0) return;
            for (i32 k = 0; k < 2; ++k) {
                const i32 row = k == 0 ? own_hq : their_hq;
                if (frame == LOOK_AT + k * 2 * SETTLE) {
                    camera_tracked_id = 0;
                    camera_x = static_cast<i32>(placement_table[row].x);
                    camera_y = static_cast<i32>(placement_table[row].y);
                }
                if (frame != LOOK_AT + k * 2 * SETTLE + SETTLE || !mission_frame_drawn) continue;
                shot = GameHarness::frame();
                // The building's own pixels: its rectangle less the edge where
                // the ground shows round its walls (a beach is sand too).
                const ObjectRecord& o = object_table[row];
                constexpr i32 EDGE = 4;
                for (i32 y = o.screen_y - o.screen_h / 2 + EDGE; y < o.screen_y + o.screen_h / 2 - EDGE; ++y)
                    for (i32 x = o.screen_x - o.screen_w / 2 + EDGE; x < o.screen_x + o.screen_w / 2 - EDGE; ++x) {
                        if (x < 0 || y < 0 || x >= view_width || y >= view_height) continue;
                        const u16 p = shot[static_cast<size_t>(y) * view_width + x] & 0x7FFF;
                        drawn[k].olive += olive(p);
                        drawn[k].sand += sand(p);
                    }
                ++looked;
            }
        },
        LOOK_AT + 4 * SETTLE + 2);
    ASSERT_GT(own_hq, 0);
    ASSERT_GT(their_hq, 0);
    EXPECT_EQ(own_name, player_army == ARMY_US ? "US_Headquarters" : "ILA_Headquarters");
    EXPECT_EQ(their_name, player_army == ARMY_US ? "ILA_Headquarters" : "US_Headquarters");
    ASSERT_EQ(looked, 2) << "the headquarters were not drawn";
    const Tally& us = player_army == ARMY_US ? drawn[0] : drawn[1];
    const Tally& ila = player_army == ARMY_US ? drawn[1] : drawn[0];
    EXPECT_GT(ila.sand, 200) << "the I.L.A. headquarters shows no sand";
    EXPECT_LT(ila.olive, 20) << "the I.L.A. headquarters shows olive";
    EXPECT_GT(us.olive, 200) << "the U.S. headquarters shows no olive";
    EXPECT_LT(us.sand, 20) << "the U.S. headquarters shows sand";
    // The mini-map of the last look: a dot of each side's colour, the
    // player's under the blinking mark of the selected headquarters at times.
    const u16 own_dot = img_pixel(120 >> 3, 40 >> 3, 250 >> 3), enemy_dot = img_pixel(240 >> 3, 50 >> 3, 50 >> 3);
    const u16 selected_mark = img_pixel(31, 0, 31);
    i32 own_dots = 0, enemy_dots = 0;
    for (i32 y = minimap_y; y < minimap_y + MINIMAP_SIZE && y < view_height; ++y)
        for (i32 x = minimap_x; x < minimap_x + MINIMAP_SIZE && x < view_width; ++x) {
            const u16 p = shot[static_cast<size_t>(y) * view_width + x] & 0x7FFF;
            own_dots += p == own_dot || p == selected_mark;
            enemy_dots += p == enemy_dot;
        }
    EXPECT_GT(own_dots, 0);
    EXPECT_GT(enemy_dots, 0);
}

INSTANTIATE_TEST_SUITE_P(PlayerArmy, SkirmishColours, testing::Values(ARMY_US, ARMY_ILA),
                         [](const testing::TestParamInfo<i32>& info) {
                             return std::string(info.param == ARMY_US ? "US" : "ILA");
                         });

INSTANTIATE_TEST_SUITE_P(PlayerArmy, SkirmishArmies, testing::Values(ARMY_US, ARMY_ILA),
                         [](const testing::TestParamInfo<i32>& info) {
                             return std::string(info.param == ARMY_US ? "US" : "ILA");
                         });

}  // namespace

}  // namespace friend_and_foe_test_cpp
