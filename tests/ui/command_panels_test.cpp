// The selected-unit and task-force panels: which buttons a unit gets, the hot
// keys and the modes they open, completed by clicks in the view; the health
// bar, the information box's name lines and the unit counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ai/arrival_queue.h"
#include "commands_fixture.h"
#include "map/packages.h"
#include "media/font.h"
#include "platform/draw_target.h"
#include "sim/sim_step.h"
#include "ui/command_panel.h"
#include "ui/hud_art.h"
#include "ui/hud_panels.h"
#include "ui/packages.h"

namespace command_panels_test_cpp {

namespace {

struct Panels : CommandWorld {
    std::vector<u16> pixels = std::vector<u16>(static_cast<size_t>(800) * 600, 0);

    void SetUp() override {
        CommandWorld::SetUp();
        draw_target = DrawTarget{pixels.data(), pixels.data(), 800, 600, 0, 0, 800, 600};
        hud_reset_panels();
        std::memset(side_supply_table, 0, sizeof side_supply_table);
    }
    void TearDown() override {
        draw_target = {};
        build_list_count = build_row_count = 0;
        CommandWorld::TearDown();
    }
    // One frame as the mission loop runs it: the view's handlers, then the
    // panels without drawing.
    void panel_frame() {
        frame();
        hud_draw_task_force_panel(0);
        hud_draw_selected_unit_panel(0);
    }
    // A key pressed and released, a frame each, as the player types it.
    void press(i32 vk) {
        inject_key(static_cast<u32>(vk), true);
        panel_frame();
        inject_key(static_cast<u32>(vk), false);
        panel_frame();
    }
    void click_at(i32 x, i32 y) {
        move(x, y);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        panel_frame();
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        panel_frame();
    }
    // A left click on the enemy at (300, 300) while it is picked as target.
    // It is in the tank's reach: the weapons decide; here the test does.
    void click_target(i32 enemy) {
        move(300, 300);
        hovered_target = enemy + 1;
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        panel_frame();
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        panel_frame();
    }
    // A tank selected by a click, for the panel to show.
    i32 selected_tank() {
        const i32 t = tank(100, 100);
        click(100, 100);
        EXPECT_EQ(hud_selected_unit, t);
        return t;
    }
    // The pixel at (dx, dy) from the panel's corner once the selected-unit
    // panel is drawn on a black screen.
    u16 panel_pixel(i32 dx, i32 dy) {
        std::fill(pixels.begin(), pixels.end(), 0);
        hud_draw_selected_unit_panel(1);
        return pixels[static_cast<size_t>(panel_y + dy) * 800 + static_cast<size_t>(panel_x + dx)];
    }
    static std::string shown(i32 layout) {
        std::string s;
        for (i32 slot = 3; slot < PANEL_SLOTS; ++slot)
            if (hud_button_layouts[layout][slot] > 0) s += std::to_string(hud_button_layouts[layout][slot]) + " ";
        return s;
    }
};

}  // namespace

TEST_F(Panels, EveryKindOfUnitGetsItsButtons) {
    const i32 weapon = add_def("Gun", DEF_TYPE_SMALLBULLET);
    const i32 mines = add_def("Mines", DEF_TYPE_BARRIER);
    const i32 wader = add_def("Wader", DEF_TYPE_LAND, ARMOR_INFANTRY_WADER, 1.0f);
    struct Case {
        const char* what;
        i32 command;
        i32 passengers;
        i32 weapon0, weapon1;
        i32 container;
        i32 layout;
    };
    const Case cases[] = {
        {"a tank", CMD_ATTACK, 0, -1, -1, 0, LAYOUT_A},
        {"a saboteur", CMD_RECON, 0, -1, -1, 0, LAYOUT_I},
        {"a scout", CMD_MOVE, 0, -1, -1, 0, LAYOUT_N},
        {"an empty unarmed transport", CMD_TRANSPORT, 0, -1, -1, 0, LAYOUT_C},
        {"a loaded unarmed transport", CMD_TRANSPORT, 1, -1, -1, 0, LAYOUT_B},
        {"an empty armed transport", CMD_TRANSPORT, 0, weapon, -1, 0, LAYOUT_D},
        {"a loaded armed transport", CMD_TRANSPORT, 1, weapon, -1, 0, LAYOUT_E},
        {"a commander", CMD_COMMANDER, 0, -1, -1, 0, LAYOUT_O},
        {"a fire unit", CMD_FIRE, 0, -1, -1, 0, LAYOUT_P},
        {"a supply carrier", CMD_SUPPLY, 0, -1, -1, 0, LAYOUT_F},
        {"a supply carrier standing by", CMD_SUPPLY, 0, -1, -1, 2, LAYOUT_G},
        {"a unit held in a container", CMD_ATTACK, 0, -1, -1, 4, LAYOUT_H},
        {"a mine layer", CMD_DROP, 0, mines, -1, 0, LAYOUT_B},
        {"a mine layer with a gun too", CMD_DROP, 0, mines, weapon, 0, LAYOUT_Q},
        {"a dropper without a load to lay", CMD_DROP, 0, weapon, -1, 0, LAYOUT_B},
    };
    for (const Case& c : cases) {
        const i32 row = tank(100, 100);
        ObjectRecord& o = object_table[row];
        o.primary_command = c.command;
        for (i32& w : o.slot_weapon) w = -1;
        o.slot_weapon[0] = c.weapon0;
        o.slot_weapon[1] = c.weapon1;
        o.carry_state = static_cast<u8>(c.container);
        o.passenger_count = 0;
        if (c.passengers) {
            o.passengers[0] = tank(100, 100);
            o.passenger_count = 1;
        }
        EXPECT_EQ(hud_unit_layout(row), c.layout) << c.what << ": buttons " << shown(hud_unit_layout(row));
    }
    EXPECT_EQ(hud_unit_layout(spawn(wader, 10, 10, SIDE_OWN)), LAYOUT_R);
    // A transport's passenger count from a save past its list reads as a full list.
    const i32 t = tank(50, 50);
    object_table[t].primary_command = CMD_TRANSPORT;
    for (i32& w : object_table[t].slot_weapon) w = -1;
    for (RowRef& p : object_table[t].passengers) p = 0;
    object_table[t].passenger_count = 200;
    EXPECT_EQ(hud_unit_layout(t), LAYOUT_B);
    EXPECT_EQ(hud_draw_cargo_icons(t, 0, 0, 1), 0) << "rows 0 are no passengers";
}

TEST_F(Panels, HotKeysOpenTheShownCommandsOnly) {
    const i32 t = tank(100, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    // 'B' (Build) is not among a tank's buttons.
    press('B');
    EXPECT_EQ(hud_command_mode, 0);
    // 'A' opens Attack, which starts picking a target.
    press('A');
    EXPECT_EQ(hud_command_mode, PICKING_ATTACK_MODE);
    EXPECT_EQ(attack_mode, 1);
    // With Ctrl held the letters are not hot keys.
    hud_command_mode = attack_mode = 0;
    key(VK_CONTROL, true);
    std::vector<i32> layout(hud_button_layouts[LAYOUT_A], hud_button_layouts[LAYOUT_A] + PANEL_SLOTS);
    key('M', true);
    hud_handle_command_hotkeys(layout.data());
    EXPECT_EQ(hud_command_mode, 0);
    key('M', false);
    key(VK_CONTROL, false);
    key('M', true);
    hud_handle_command_hotkeys(layout.data());
    EXPECT_EQ(hud_command_mode, 5);
    key('M', false);
}

TEST_F(Panels, MoveByKeyAndClickAndAttackThatStaysOpenWithShift) {
    const i32 t = tank(100, 100);
    const i32 enemy = tank(300, 300, SIDE_OTHER);
    click(100, 100);
    press('M');
    EXPECT_EQ(hud_command_mode, 5);
    click_at(400, 200);
    EXPECT_EQ(hud_command_mode, 0);
    const GivenOrder moved = order_of(t);
    EXPECT_EQ(moved.code, ORDER_MOVE);
    EXPECT_EQ(moved.x, 400);
    EXPECT_EQ(moved.y, 200);
    // Shift keeps Attack open after its order; Move it does not.
    key(VK_SHIFT, true);
    press('A');
    ASSERT_EQ(attack_mode, 1);
    click_target(enemy);
    panel_frame();
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(t).target_id, object_table[enemy].id);
    EXPECT_EQ(attack_mode, 1) << "Attack opened again under Shift";
    EXPECT_EQ(hud_command_mode, PICKING_ATTACK_MODE);
    hud_command_mode = attack_mode = 0;
    remembered_command = -1;
    press('M');
    click_at(420, 220);
    panel_frame();
    EXPECT_EQ(hud_command_mode, 0) << "Move closes after its point, Shift or not";
}

// Shift reopens the command of the frame before, not one that closed long
// ago: a Drop finished and a few frames later a Shift (to add to the
// selection, say) opens nothing.
TEST_F(Panels, ShiftReopensOnlyACommandStillFresh) {
    const i32 t = tank(100, 100);
    object_table[t].primary_command = CMD_DROP;
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    press('D');
    ASSERT_EQ(hud_command_mode, 9);
    click_at(400, 200);
    EXPECT_EQ(order_of(t).code, ORDER_GO_BUILD);
    EXPECT_EQ(hud_command_mode, 0);
    panel_frame();
    key(VK_SHIFT, true);
    panel_frame();
    EXPECT_EQ(hud_command_mode, 0) << "the Drop closed frames ago";
    key(VK_SHIFT, false);
    panel_frame();
}

// An attack pick that is over leaves the unit neither guarding what it
// protected nor holding to its old behaviour.
TEST_F(Panels, TheEndOfAnAttackPickDropsProtectionAndBehaviour) {
    const i32 t = tank(100, 100);
    const i32 friend_row = tank(150, 100);
    const i32 enemy = tank(300, 300, SIDE_OTHER);
    click(100, 100);
    object_table[t].protect_target = friend_row;
    object_table[t].state_flags = STATEF_CIRCLE;
    press('A');
    ASSERT_EQ(attack_mode, 1);
    click_target(enemy);
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(object_table[t].protect_target, 0);
    EXPECT_EQ(object_table[t].state_flags, 0u);
}

TEST_F(Panels, ClickingTheActiveButtonCancels) {
    tank(100, 100);
    click(100, 100);
    press('M');
    ASSERT_EQ(hud_command_mode, 5);
    // Move is the fourth shown button of layout A (Track, Attack, Patrol, Move).
    const i32 x = panel_x + 507 + 3 * 36 + 10, y = panel_y + 514 + 10;
    move(x, y);
    inject_mouse_button(HOST_BUTTON_RIGHT, true);
    panel_frame();
    inject_mouse_button(HOST_BUTTON_RIGHT, false);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(attack_mode, 0);
    // With no mode open a left click on it opens it, and names it.
    panel_frame();
    click_at(x, y);
    EXPECT_EQ(hud_command_mode, 5);
    EXPECT_NE(std::string(hover_text).find("Move"), std::string::npos);
}

// The open mode's button is marked while the pointer rests on no button;
// with the pointer over a button of the row it shows plainly.
TEST_F(Panels, TheActiveButtonIsMarkedWhileThePointerIsOnNoButton) {
    constexpr u16 GREY = img_pixel(16, 16, 16);
    std::vector<u16> icon(static_cast<size_t>(32) * 24, GREY);
    hud_command_icon_table[0] = Image{icon.data(), 32, 24, 0, 0, 0, 0};
    tank(100, 100);
    click(100, 100);
    press('M');
    ASSERT_EQ(hud_command_mode, 5);
    // Move is the fourth shown button of layout A; Track is the first.
    const i32 dx = 507 + 3 * 36 + 10, dy = 514 + 10;
    struct Case {
        const char* what;
        i32 x, y;
        u16 colour;
    };
    const Case cases[] = {
        {"pointer in the view", 300, 200, img_pixel(14, 22, 14)},
        {"pointer over another button", panel_x + 507 + 10, panel_y + 514 + 10, GREY},
        {"pointer over the active button", panel_x + dx, panel_y + dy, GREY},
    };
    for (const Case& c : cases) {
        move(c.x, c.y);
        frame();
        EXPECT_EQ(panel_pixel(dx, dy), c.colour) << c.what;
        EXPECT_EQ(hud_command_mode, 5) << c.what;
    }
    hud_command_icon_table[0] = Image{};
}

TEST_F(Panels, ABuilderThatCannotPayLosesItsSelection) {
    const i32 b = tank(100, 100);
    object_table[b].primary_command = CMD_BUILDER;
    ResourceDef& d = resource_def_table[object_table[b].def];
    d.building_list = 0;
    build_list_count = 1;
    build_row_count = 1;
    build_list_table[0] = BuildList{"Works", 0, 1};
    build_row_table[0] = BuildRow{};
    build_row_table[0].kind = BUILD_KIND_BUILD;
    build_row_table[0].value = 500;
    object_table[b].build_slot = 0;
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, b);
    EXPECT_EQ(hud_unit_layout(b), LAYOUT_J);
    side_supply_table[SIDE_OWN] = 100;
    press('M');
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(object_table[b].selection, 0);
    // A build cursor from a save past the list reads as no entry: the builder
    // keeps its selection.
    click(100, 100);
    object_table[b].build_slot = 7;
    press('M');
    EXPECT_EQ(hud_selected_unit, b);
    d.building_list = -1;
}

TEST_F(Panels, TheSelectedUnitShowsItsPackageIconElseItsPicture) {
    const i32 t = selected_tank();
    const u16 picture_colour = img_pixel(20, 4, 4), package_colour = img_pixel(4, 4, 20);
    std::vector<u16> picture(32 * 24, picture_colour), package_icon(32 * 24, package_colour);
    ResourceDef& d = resource_def_table[tank_def];
    d.link_image[0] = Image{picture.data(), 32, 24, 0, 0, 0, 0};
    const auto icon_middle = [&] { return panel_pixel(507 + 16, 484 + 12); };
    EXPECT_EQ(icon_middle(), picture_colour) << "a unit of no package shows its definition's picture";
    const i32 saved_count = package_count;
    package_count = std::max(package_count, 6);
    package_table[5].icon.image = Image{package_icon.data(), 32, 24, 0, 0, 0, 0};
    group_package(object_table[t]) = 5;
    EXPECT_EQ(icon_middle(), package_colour);
    // A package number from a save past the table falls back to the picture.
    group_package(object_table[t]) = PACKAGE_MAX + 7;
    EXPECT_EQ(icon_middle(), picture_colour);
    package_table[5].icon.image = Image{};
    package_count = saved_count;
    d.link_image[0] = Image{};
}

TEST_F(Panels, TheSelectedUnitShowsItsCountdownBar) {
    const i32 t = selected_tank();
    const u16 full = img_pixel(4, 28, 4), empty = img_pixel(28, 4, 4);
    std::vector<u16> filled_strip(12 * 12, full), empty_strip(12 * 12, empty);
    hud_art[HUD_ART_STATUS_1] = Image{filled_strip.data(), 12, 12, 0, 0, 0, 0};
    hud_art[HUD_ART_STATUS_1 + 1] = Image{empty_strip.data(), 12, 12, 0, 0, 0, 0};
    ObjectRecord& o = object_table[t];
    o.max_health = o.unit_health = 100;
    o.units_lost = 0;
    const auto bar_start = [&](i32 damage) {
        o.unit_damage = damage;
        return panel_pixel(720 + 1, 490 + 6);
    };
    EXPECT_EQ(bar_start(0), full);
    EXPECT_EQ(bar_start(100), empty);
    hud_art[HUD_ART_STATUS_1] = hud_art[HUD_ART_STATUS_1 + 1] = Image{};
}

TEST_F(Panels, MAndAClickMoveATaskForceKeepingItsShape) {
    const i32 a = tank(100, 100), b = tank(140, 100);
    drag(60, 60, 180, 140);
    ASSERT_EQ(hud_multi_selection_count, 1);
    press('M');
    EXPECT_EQ(hud_command_mode, 5);
    click_at(400, 300);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(order_of(a).code, ORDER_MOVE);
    EXPECT_EQ(order_of(b).code, ORDER_MOVE);
    EXPECT_EQ(order_of(b).x - order_of(a).x, 40);
    EXPECT_EQ(order_of(b).y, order_of(a).y);
}

TEST(PackageName, SplitsAtBreaksAndCapitals) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"HeavyArmor_Group", {"Heavy", "Armor", "Group"}},
        {"Recon_Team", {"Recon", "Team"}},
        {"Recon Team-Two", {"Recon", "Team", "Two"}},
        {"RADAR", {"RADAR"}},
        {"", {}},
        {"__a__", {"a"}},
    };
    for (const Case& c : cases) {
        char lines[INFO_NAME_LINES][PACKAGE_NAME_SIZE];
        const i32 n = hud_split_package_name(c.name, lines);
        std::vector<std::string> got(lines, lines + n);
        EXPECT_EQ(got, c.lines) << c.name;
    }
    // A long name with breaks everywhere stops at the last line.
    char lines[INFO_NAME_LINES][PACKAGE_NAME_SIZE];
    EXPECT_EQ(hud_split_package_name("a b c d e f g h i j k l", lines), INFO_NAME_LINES);
}

TEST_F(Panels, HealthBarsStayInsideTheirLength) {
    const i32 t = tank(10, 10);
    ObjectRecord& o = object_table[t];
    struct Case {
        i32 max, unit, lost, damage, columns;
    };
    const Case cases[] = {
        {100, 100, 0, 0, 28},   {100, 100, 0, 50, 14}, {100, 100, 0, 100, 0},
        {100, 100, 0, 400, 0},  // more damage than health: empty, not nearly full
        {100, 100, 0, -300, 28},  // a healing past the whole: full, not past the bar
        {0, 0, 0, 0, 0},
    };
    const u16 top = img_pixel_from_rgb8(250, 80, 80);
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), 0);
        o.max_health = c.max;
        o.unit_health = c.unit;
        o.units_lost = c.lost;
        o.unit_damage = c.damage;
        hud_draw_health_bar(t, 100, 100, 28);
        i32 columns = 0;
        for (i32 x = 90; x < 200; ++x) columns += pixels[100 * 800 + static_cast<size_t>(x)] == top;
        EXPECT_EQ(columns, c.columns) << c.max << " " << c.damage;
    }
}

TEST_F(Panels, UnitCountsTakeProducersAndArrivals) {
    const i32 t1 = tank(10, 10), t2 = tank(20, 20);
    tank(30, 30, SIDE_OTHER);
    (void)t1;
    group_package(object_table[t2]) = 5;
    for (PendingArrival& a : arrival_queue) a = PendingArrival{};
    const auto arrival = [](i32 def_word, i32 side) {
        PendingArrival a{};
        a.def_word = def_word;
        a.side = side;
        return a;
    };
    arrival_queue[0] = arrival(tank_def, SIDE_OWN);
    arrival_queue[1] = arrival(ARRIVAL_PACKAGE_BIT | 5, SIDE_OWN);
    arrival_queue[2] = arrival(tank_def, SIDE_OTHER);
    EXPECT_EQ(hud_count_units_of_type(tank_def, 0, SIDE_OWN), 3);
    EXPECT_EQ(hud_count_units_of_type(tank_def, 0, SIDE_OTHER), 2);
    EXPECT_EQ(hud_count_units_of_class(5, 0, SIDE_OWN), 2);
    // In a network game the other side's queued arrivals are left out.
    start_network_game(0);
    for (i32 r = static_object_count; r < object_count; ++r) object_table[r].owner = 1;
    EXPECT_EQ(hud_count_units_of_type(tank_def, 1, SIDE_OTHER), 1);
    EXPECT_EQ(hud_count_units_of_type(tank_def, 1, SIDE_OWN), 3);
    EXPECT_EQ(hud_count_units_of_type(tank_def, 2, SIDE_OWN), 1) << "only the queued arrival is not another owner's";
    for (PendingArrival& a : arrival_queue) a = PendingArrival{};
}

namespace {

// The information box's kill line: the selected unit's own kills and the
// word for its rank by all its kills, eight a rank; kills from a save can be
// anything, and the rank stays among the three words.
TEST_F(Panels, TheKillLineNamesTheRank) {
    ASSERT_EQ(img_load_font(10, nullptr), 1);
    img_set_text_shadow(0, 0, 0);
    const i32 t = selected_tank();
    ObjectRecord& o = object_table[t];
    const auto info = [&](i32 kills, i32 vehicle_kills) {
        o.kills = static_cast<i16>(kills);
        o.vehicle_kills = static_cast<i16>(vehicle_kills);
        std::fill(pixels.begin(), pixels.end(), 0);
        hud_draw_unit_info(1);
        return pixels;
    };
    const std::vector<u16> without = info(0, 0);
    struct Case {
        i32 kills, vehicle_kills;
        const char* line;  // nullptr: no kill line
    };
    const Case cases[] = {
        {16, 0, "Confirmed kills: 16,  Warrior."},  {3, 12, "Confirmed kills: 3,  Killer."},
        {1, 0, "Confirmed kills: 1,  Veteran."},     {0, 20, nullptr},  // no kills of its own, no line
        {900, 0, "Confirmed kills: 900,  Warrior."}, {-30, 0, "Confirmed kills: -30,  Veteran."},
        {5, -100, "Confirmed kills: 5,  Veteran."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kills << " and " << c.vehicle_kills);
        const std::vector<u16> drawn = info(c.kills, c.vehicle_kills);
        std::vector<u16> expected = without;
        if (c.line) {
            pixels = without;
            i32 slot = 0, r = 0, g = 0, b = 0;
            img_get_font_state(&slot, &r, &g, &b, nullptr);
            img_select_font(10, 40, 115, 190);
            img_draw_text(c.line, panel_x + 171, panel_y + 591);
            img_select_font(slot, r, g, b);
            expected = pixels;
            EXPECT_NE(expected, without) << "the line fell off the screen";
        }
        EXPECT_EQ(drawn, expected);
    }
    o.kills = o.vehicle_kills = 0;
    img_free_font(10);
}

}  // namespace

namespace {

// A multi-selection's panel names its task force; until the player numbers
// one it is not assigned, and a number from a save or a script that names no
// force reads the same.
TEST_F(Panels, TheTaskForcePanelNamesItsForce) {
    ASSERT_EQ(img_load_font(0, nullptr), 1);
    img_select_font(0, 256, 256, 256);
    img_set_text_shadow(0, 0, 0);
    img_set_text_smoothing(0);
    tank(100, 100);
    tank(140, 100);
    drag(60, 60, 180, 140);
    ASSERT_EQ(hud_multi_selection_count, 1);
    const auto panel = [&](i32 force) {
        current_task_force = force;
        std::fill(pixels.begin(), pixels.end(), 0);
        hud_draw_task_force_panel(1);
        return pixels;
    };
    const std::vector<u16> unassigned = panel(0);
    // The words stand in the picture already: drawing them again in the
    // panel's colour over it changes nothing, where other words would.
    const auto holds = [&](const std::vector<u16>& picture, const char* words) {
        pixels = picture;
        img_select_font(0, 40, 115, 190);
        img_draw_text(words, panel_x + 543, panel_y + 504);
        img_select_font(0, 256, 256, 256);
        return pixels == picture;
    };
    EXPECT_TRUE(holds(unassigned, "Joint Task Force: Non Assigned."));
    EXPECT_FALSE(holds(unassigned, "Joint Task Force: Bravo."));
    const std::vector<u16> bravo = panel(2);
    EXPECT_TRUE(holds(bravo, "Joint Task Force: Bravo."));
    EXPECT_NE(bravo, unassigned);
    for (i32 force : {9, 57, -3}) EXPECT_EQ(panel(force), unassigned) << force;
    current_task_force = 0;
    img_free_font(0);
}

}  // namespace

}  // namespace command_panels_test_cpp
