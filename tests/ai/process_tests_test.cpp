/*
 * Drives the flight queries, supply spending, the alarm, command marking and the build key
 * directly against the simulation's global tables. A test writes rows and globals, calls an ai_
 * function and reads the same globals back; the fixture supplies a tank definition, an occupied
 * row 0 and zeroed supplies. Definitions must be added before objects are spawned from them.
 * Network cases turn net_state on and put it back to off afterwards, because spending, warnings
 * and the build key behave differently in a network game.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ai/process_tests.h"
#include "ai/state_codes.h"
#include "map/packages.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "sim/object_world.h"
#include "sim/sim_step.h"
#include "support/harness.h"

namespace process_tests_test_cpp {

namespace {

struct ProcessTests : ObjectWorld {
    i32 tank = 0;
    void SetUp() override {
        ObjectWorld::SetUp();
        tank = add_def("Tank", DEF_TYPE_LAND, 5, 2.0f);
        unit(SIDE_OWN);  // row 0 means "none"
        side_supply_table[0] = side_supply_table[1] = 0;
        low_supply_warned = 0;
        low_supply_warned_at = 0;
    }
    void TearDown() override {
        side_supply_table[0] = side_supply_table[1] = 0;
        // The tables below are globals that outlive a test. The build key test ends with U still
        // pressed and its build rows in place, so without this clearing later tests would start
        // with both.
        std::memset(keys_polled_pressed, 0, sizeof keys_polled_pressed);
        std::memset(build_list_table, 0, sizeof build_list_table);
        std::memset(build_row_table, 0, sizeof build_row_table);
        build_list_count = build_row_count = 0;
        ObjectWorld::TearDown();
    }
    i32 unit(u8 side, u8 mode = 0) {
        const i32 row = obj_spawn(tank, 100, 100, 0, nullptr, 0, side);
        EXPECT_GE(row, 0);
        object_table[row].mode_byte = mode;
        return row;
    }
};

// Looping and veering count as manoeuvring even with mode 0, but the take-off and transition
// answers also need an aircraft mode: veering right with mode 0 gives 1, 0, 0, 0. A waiting plane
// is in transition at speed 1.5 but not at exactly 1.0, and speed alone is not enough, since
// flying to a location at 3.0 gives 0.
TEST_F(ProcessTests, FlightProcessesByMode) {
    const struct {
        i32 state;
        u8 mode;
        f32 vx;
        i32 manoeuvring, diving, taking_off, transition;
    } cases[] = {
        {STATE_LOOPING, MODE_PLANE, 0, 1, 1, 1, 1},
        {STATE_LOOP_AND_FOLLOW, MODE_HELICOPTER, 0, 1, 0, 1, 1},
        {STATE_PLANE_VEER_LEFT, MODE_PLANE, 0, 1, 0, 1, 1},
        {STATE_PLANE_VEER_RIGHT, 0, 0, 1, 0, 0, 0},
        {STATE_PLANE_TAKE_OFF, MODE_PLANE, 0, 0, 0, 1, 1},
        {STATE_HELI_TAKE_OFF, 0, 0, 0, 0, 0, 0},
        {STATE_LAND_AT_BASE, MODE_HELICOPTER, 0, 0, 0, 0, 1},
        {STATE_PLANE_WAITING, MODE_PLANE, 1.5f, 0, 0, 0, 1},
        {STATE_PLANE_WAITING, MODE_PLANE, 1.0f, 0, 0, 0, 0},
        {STATE_GO_TO_LOCATION, MODE_PLANE, 3.0f, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const i32 row = unit(SIDE_OWN, c.mode);
        // The queries receive just a row, so the state code has to be turned into its handler and
        // stored as the object's process first.
        object_table[row].process = ai_state_handler_of(c.state);
        object_table[row].vel_x = c.vx;
        // The mode is cast to int because a u8 would be streamed as a character, leaving an
        // unreadable failure message.
        EXPECT_EQ(ai_is_manoeuvring(row), c.manoeuvring) << c.state << " mode " << int(c.mode);
        EXPECT_EQ(ai_is_diving_or_looping(row), c.diving) << c.state << " mode " << int(c.mode);
        EXPECT_EQ(ai_is_taking_off_or_manoeuvring(row), c.taking_off) << c.state << " mode " << int(c.mode);
        EXPECT_EQ(ai_is_aircraft_in_transition(row), c.transition) << c.state << " mode " << int(c.mode);
    }
}

TEST_F(ProcessTests, SpendingSupply) {
    const struct {
        const char* what;
        bool network;
        u8 side;
        i32 amount;
        i32 want_1, want_2;
    } cases[] = {
        {"side 1 pays", false, SIDE_OWN, 30, 70, 100},
        {"side 2 pays", false, SIDE_OTHER, 30, 100, 70},
        {"no total goes below 0", false, SIDE_OTHER, 300, 100, 0},
        {"a neutral object pays nothing", false, SIDE_NEUTRAL, 30, 100, 100},
        {"on the network this machine's side pays", true, SIDE_OWN, 30, 70, 100},
        {"and the other side's spend is not ours", true, SIDE_OTHER, 30, 100, 100},
    };
    for (const auto& c : cases) {
        if (c.network) start_network_game(0);
        // Both totals are refilled for each case, so the wanted values are absolute: 100 - 30
        // leaves 70, and a spend of 300 stops at 0 rather than -200.
        side_supply_table[0] = side_supply_table[1] = 100;
        ai_spend_supply(unit(c.side), c.amount);
        EXPECT_EQ(side_supply_table[0], c.want_1) << c.what;
        EXPECT_EQ(side_supply_table[1], c.want_2) << c.what;
        net_state = NET_STATE_OFF;
    }
}

// In a network game only the player's own big spends warn, and not again
// until more than ten seconds have passed; in single play spending never
// warns (the gauge does).
TEST_F(ProcessTests, TheLowSupplyWarningSoundsAtMostEveryTenSeconds) {
    // The same steps run in both modes. In single play the expected stamp stays 0 throughout,
    // which shows that the network state decides whether spending may warn.
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "single play");
        // Starting at 1000 keeps a real warning time distinct from 0, which means no warning yet.
        FakeClock clock(1000);
        low_supply_warned = 0;
        low_supply_warned_at = 0;
        if (network) start_network_game(0);
        const i32 row = unit(SIDE_OWN), enemy = unit(SIDE_OTHER);
        // The steps share one clock and one stamp, so their order matters. After the warning at
        // 1000, waits of 9999, 1 and 1 bring the clock to 10999, 11000 and 11001; the gap must
        // exceed 10000, so the last of these warns. The final step waits long enough to warn
        // again, leaving the 40 supply as the reason for silence.
        const struct {
            u32 wait_ms;
            i32 supply, amount;
            bool by_enemy;
            u32 warned_at;  // 0: not warned yet
        } steps[] = {
            {0, 100, 50, false, 0},         // a small spend never warns
            {0, 63, 60, true, 0},           // the enemy's spend is not the player's
            {0, 63, 60, false, 1000},       // 3 left after a big one
            {9999, 63, 60, false, 1000},    // within ten seconds: quiet
            {1, 63, 60, false, 1000},       // ten seconds exactly: still quiet
            {1, 63, 60, false, 11001},      // more than ten seconds on: again
            {20000, 100, 60, false, 11001}, // 40 left: no warning
        };
        for (const auto& s : steps) {
            clock.advance(s.wait_ms);
            side_supply_table[0] = side_supply_table[1] = s.supply;
            ai_spend_supply(s.by_enemy ? enemy : row, s.amount);
            EXPECT_EQ(low_supply_warned_at, network ? s.warned_at : 0u) << s.supply << " - " << s.amount;
        }
        net_state = NET_STATE_OFF;
    }
}

TEST_F(ProcessTests, AlarmAndCommandedUnits) {
    music_mood = MUSIC_MOOD_CALM;
    music_fade_out = 0;
    alarm_timer = 0;
    ai_start_alarm_timer();
    EXPECT_EQ(music_next_mood, MUSIC_MOOD_ATTACK);
    EXPECT_EQ(music_fade_out, 1);
    EXPECT_EQ(alarm_timer, 500);
    // Already at war: only the timer starts over.
    music_mood = MUSIC_MOOD_ATTACK;
    // The first call set this flag, so it is cleared to show that a second call during attack
    // music leaves it alone.
    music_fade_out = 0;
    // A timer that is partly run down shows that the call sets 500 afresh instead of adding to
    // what is left, which would give 507.
    alarm_timer = 7;
    ai_start_alarm_timer();
    EXPECT_EQ(music_fade_out, 0);
    EXPECT_EQ(alarm_timer, 500);
    music_mood = 0;

    const i32 hq = unit(SIDE_OWN), a = unit(SIDE_OWN), b = unit(SIDE_OWN);
    // Units are tied to their commander by id, not by row: a's lodge_units matches this id and
    // gets step -2, while b has no such link and keeps 0.
    object_table[hq].id = 0x800123;
    placement_table[a].lodge_units = 0x800123;
    ai_mark_units_commanded_by(hq);
    EXPECT_EQ(object_table[a].state_step, -2);
    EXPECT_EQ(object_table[b].state_step, 0);
}

TEST_F(ProcessTests, TheBuildKeySelectsTheFirstBuilderThatCanAffordARepair) {
    const i32 yard = add_def("Yard", DEF_TYPE_LAND, 5);
    resource_def_table[yard].building_list = 0;
    build_list_count = 1;
    // The list covers rows 0 and 1. Row 0 costs just 10 but is a build row, so at 79 supply
    // nothing is selected: the price compared is the repair row's 80, and having exactly 80 is
    // enough.
    build_list_table[0].first_row = 0;
    build_list_table[0].row_count = 2;
    build_row_count = 2;
    build_row_table[0].kind = BUILD_KIND_BUILD;
    build_row_table[0].value = 10;
    build_row_table[1].kind = BUILD_KIND_REPAIR;
    build_row_table[1].value = 80;
    const i32 enemy = obj_spawn(yard, 0, 0, 0, nullptr, 0, SIDE_OTHER);
    const i32 idle = obj_spawn(yard, 0, 0, 0, nullptr, 0, SIDE_OWN);
    const i32 builder = obj_spawn(yard, 0, 0, 0, nullptr, 0, SIDE_OWN);
    // The enemy yard fails on its side and the idle one on its command, so neither may be picked
    // although both share the builder's definition and list.
    object_table[enemy].primary_command = object_table[builder].primary_command = CMD_BUILDER;
    object_table[idle].primary_command = CMD_MOVE;
    const struct {
        const char* what;
        bool pressed, network;
        i32 supply;
        i32 selected;
    } cases[] = {
        {"no key", false, false, 100, -1},
        {"too poor", true, false, 79, -1},
        {"on the network", true, true, 100, -1},
        {"U with the supply", true, false, 80, builder},
    };
    for (const auto& c : cases) {
        // The selection, mode and slot are reset to values the hotkey would overwrite, so a
        // refused key press is recognised by all three staying put. On success the slot becomes 1,
        // the index of the repair row.
        hud_selected_unit = -1;
        hud_command_mode = 0;
        object_table[builder].build_slot = -1;
        keys_polled_pressed[static_cast<u8>('U')] = c.pressed;
        if (c.network) start_network_game(0);
        side_supply_table[0] = c.supply;
        ai_handle_u_hotkey();
        net_state = NET_STATE_OFF;
        EXPECT_EQ(hud_selected_unit, c.selected) << c.what;
        EXPECT_EQ(hud_command_mode, c.selected < 0 ? 0 : 9) << c.what;
        EXPECT_EQ(object_table[builder].build_slot, c.selected < 0 ? -1 : 1) << c.what;
    }
}

}  // namespace

}  // namespace process_tests_test_cpp
