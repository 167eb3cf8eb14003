// What the skirmish set-up screen leaves behind (the map chosen from the list,
// each side's army and camouflage, the difficulty) reaches the game on the
// demo's skirmish map: the list offers the map, each side stands at its own
// army's headquarters and wears its own pattern, and the harder the
// difficulty, the faster the computer's headquarters trains.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/mission_load.h"
#include "map/res_graphics.h"
#include "map/skirmish.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "render3d/cammo.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/harness.h"
#include "support/scenario.h"

namespace skirmish_choices_test_cpp {

namespace {

constexpr i32 SKIRMISH_MAP = 50;

// The set-up's choices, as it leaves them in the player records and the
// difficulty word.
struct Choices {
    i32 player_army, computer_army;
    i32 player_pattern, computer_pattern;
    i32 difficulty;
};

struct ChosenSkirmish {
    explicit ChosenSkirmish(const Choices& c) {
        skirmish_active = 1;
        skirmish_difficulty = c.difficulty;
        net_player_table[SKIRMISH_PLAYER].side = c.player_army;
        net_player_table[SKIRMISH_COMPUTER].side = c.computer_army;
        net_player_table[SKIRMISH_PLAYER].camouflage = c.player_pattern;
        net_player_table[SKIRMISH_COMPUTER].camouflage = c.computer_pattern;
    }
    ~ChosenSkirmish() {
        skirmish_active = 0;
        skirmish_difficulty = 0;
        for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
        scr_free_all_scripts();
        trig_reset_mission_tables();
    }
};

// The name of the definition of the side's one headquarters; "" when the side
// has none or more than one.
std::string headquarters_of(i32 side) {
    std::string name;
    i32 count = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ResourceDef* d = def_of_row(r);
        if (!obj_live_row(r) || !d || placement_table[r].side != side || d->type != DEF_TYPE_LANDBASE) continue;
        name = d->name;
        ++count;
    }
    return count == 1 ? name : "";
}

std::string pattern_file(i32 index) {
    char name[CAMMO_NAME_SIZE];
    return net_camouflage_file(index, 0, name, sizeof name) ? name : "";
}

TEST(DemoSkirmishChoices, TheMapListOffersTheSkirmishMap) {
    Scenario world(3);
    if (demo_data_folder().empty() || !world.load_demo_mission(1)) GTEST_SKIP() << "no demo data set";
    net_build_map_list(200, 120);
    net_select_map_number(SKIRMISH_MAP);
    EXPECT_EQ(net_selected_map_number(), SKIRMISH_MAP);
    bool listed = false;
    for (i32 k = 0; k < net_map_list.count; ++k)
        if (net_map_list.entries[k].number == SKIRMISH_MAP)
            listed = std::strcmp(net_map_list.entries[k].title, "Twin Banks") == 0;
    EXPECT_TRUE(listed) << "the map list does not offer \"Twin Banks\"";
    net_free_map_list();
}

TEST(DemoSkirmishChoices, EachSideGetsItsArmysHeadquartersAndItsPattern) {
    // The screen gives the player the army the computer does not have.
    const Choices cases[] = {
        {ARMY_US, ARMY_ILA, 0, 1, 0},
        {ARMY_ILA, ARMY_US, 2, 3, 1},
        {ARMY_US, ARMY_ILA, 5, 4, 2},
    };
    for (const Choices& c : cases) {
        SCOPED_TRACE(testing::Message() << "player army " << c.player_army << ", computer army " << c.computer_army);
        // After the world: making it clears the player records.
        Scenario world(5);
        ChosenSkirmish chosen(c);
        testing::internal::CaptureStderr();
        const bool loaded = world.load_demo_mission(SKIRMISH_MAP);
        const std::string messages = testing::internal::GetCapturedStderr();
        if (!loaded) GTEST_SKIP() << "no demo data set";
        EXPECT_EQ(messages, "");
        auto hq_name = [](i32 army) { return army == ARMY_US ? "US_Headquarters" : "ILA_Headquarters"; };
        EXPECT_EQ(headquarters_of(SIDE_OWN), hq_name(c.player_army));
        EXPECT_EQ(headquarters_of(SIDE_OTHER), hq_name(c.computer_army));
        EXPECT_EQ(std::string(cammo_names[0][0]), pattern_file(c.player_pattern));
        EXPECT_EQ(std::string(cammo_names[1][0]), pattern_file(c.computer_pattern));
    }
}

// The pattern a side is given on the set-up screen is the one its own units
// wear, whether that side is the player's or the computer's: each side's
// tanks are its own copy of its army's tank, loaded in its pattern. The same
// army in the same pattern looks the same on either side; another pattern
// changes it.
TEST(DemoSkirmishChoices, EachSidesUnitsWearThePatternChosenForThatSide) {
    struct Worn {
        i32 player_owner = -2, computer_owner = -2;
        std::vector<u16> us, ila;  // every direction picture of each army's tank
    };
    const auto load = [](const Choices& c) {
        Worn w;
        Scenario world(5);
        ChosenSkirmish chosen(c);
        if (!world.load_demo_mission(SKIRMISH_MAP)) return w;
        for (const char* kind : {"Tank", "ILA_Tank"}) {
            const i32 def = def_find_by_name(kind);
            if (def <= 0) continue;
            i32 copies = 0;
            for (i32 d = 0; d < resource_def_count; ++d) copies += std::strcmp(resource_def_table[d].name, kind) == 0;
            EXPECT_EQ(copies, 1) << kind;
            const bool us = std::strcmp(kind, "Tank") == 0;
            (us == (c.player_army == ARMY_US) ? w.player_owner : w.computer_owner) = resource_def_table[def].player;
            const DirectionFrames& f = def_graphics_table[def].directions[0];
            for (i32 k = 0; k < f.count; ++k)
                (us ? w.us : w.ila).insert((us ? w.us : w.ila).end(), f.frames[k].pixels,
                                           f.frames[k].pixels + f.frames[k].width * f.frames[k].height);
        }
        return w;
    };
    const Worn ila_player = load({ARMY_ILA, ARMY_US, 2, 3, 0});
    if (ila_player.us.empty() && ila_player.ila.empty()) GTEST_SKIP() << "no demo data set";
    const Worn us_player = load({ARMY_US, ARMY_ILA, 3, 2, 0});
    const Worn other_patterns = load({ARMY_ILA, ARMY_US, 4, 5, 0});
    for (const Worn* w : {&ila_player, &us_player, &other_patterns}) {
        EXPECT_EQ(w->player_owner, 0) << "the player's tanks are not his own copy";
        EXPECT_EQ(w->computer_owner, 1) << "the computer's tanks are not its own copy";
        ASSERT_FALSE(w->us.empty());
        ASSERT_FALSE(w->ila.empty());
    }
    // Pattern 2 on the I.L.A. and 3 on the U.S., whoever plays which.
    EXPECT_TRUE(ila_player.ila == us_player.ila) << "the I.L.A. in pattern 2 looks different as the computer";
    EXPECT_TRUE(ila_player.us == us_player.us) << "the U.S. in pattern 3 looks different as the computer";
    EXPECT_FALSE(other_patterns.ila == ila_player.ila) << "the player's pattern does not reach his tanks";
    EXPECT_FALSE(other_patterns.us == ila_player.us) << "the computer's pattern does not reach its tanks";
}

TEST(DemoSkirmishChoices, TheHarderTheDifficultyTheMoreTheComputerTrains) {
    i32 trained[3] = {};
    for (i32 level = 0; level < 3; ++level) {
        Scenario world(9);
        ChosenSkirmish chosen({ARMY_US, ARMY_ILA, 0, 1, level});
        if (!world.load_demo_mission(SKIRMISH_MAP)) GTEST_SKIP() << "no demo data set";
        // What the computer's headquarters has trained is what it has beyond
        // its column (nothing of its own is lost this early).
        auto computer_units = [] {
            i32 n = 0;
            for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
                const ResourceDef* d = def_of_row(r);
                if (obj_live_row(r) && d && placement_table[r].side == SIDE_OTHER && d->type == DEF_TYPE_LAND &&
                    object_table[r].id != 0)
                    ++n;
            }
            return n;
        };
        const i32 before = computer_units();
        world.run(1500);
        trained[level] = computer_units() - before;
    }
    std::printf("trained in 1500 steps: easy %d, medium %d, hard %d\n", trained[0], trained[1], trained[2]);
    EXPECT_GT(trained[0], 0);
    EXPECT_GT(trained[1], trained[0]);
    EXPECT_GT(trained[2], trained[1]);
}

// The same map in a network game: player n of the session stands at site n,
// at the headquarters of the army its record names.
TEST(DemoSkirmishChoices, ANetworkGameGivesPlayerNSiteN) {
    const i32 sites[NET_MAX_PLAYERS][2] = {{400, 2560}, {4200, 2560}, {1200, 700}, {3800, 4400}};
    for (i32 slot = 0; slot < NET_MAX_PLAYERS; ++slot) {
        SCOPED_TRACE(slot);
        Scenario world(7);
        for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) {
            net_player_id_table[k] = 100 + k;
            net_player_table[k].side = k % 2;
            net_player_table[k].colour = k + 1;
        }
        net_local_player_id = 100 + slot;
        net_state = NET_STATE_HOST;
        testing::internal::CaptureStderr();
        const bool loaded = world.load_demo_mission(SKIRMISH_MAP);
        const std::string messages = testing::internal::GetCapturedStderr();
        net_state = NET_STATE_OFF;
        net_local_player_id = 0;
        net_reset_player_tables();
        scr_free_all_scripts();
        trig_reset_mission_tables();
        if (!loaded) GTEST_SKIP() << "no demo data set";
        EXPECT_EQ(messages, "");
        i32 own = 0;
        for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
            const ResourceDef* d = def_of_row(r);
            if (obj_live_row(r) && d && placement_table[r].side == SIDE_OWN && d->type == DEF_TYPE_LANDBASE) own = r;
        }
        ASSERT_GT(own, 0) << "no headquarters of this machine's";
        EXPECT_EQ(static_cast<i32>(placement_table[own].x), sites[slot][0]);
        EXPECT_EQ(static_cast<i32>(placement_table[own].y), sites[slot][1]);
        EXPECT_STREQ(def_of_row(own)->name, slot % 2 ? "ILA_Headquarters" : "US_Headquarters");
    }
}

}  // namespace

}  // namespace skirmish_choices_test_cpp
