/*
 * Drives the shell's key handlers with pressed keys and HUD clicks, then checks the category
 * filter, the selection marks, the task forces and the alert text. A typical test places units
 * through the fixture, sets the global HUD state, presses, calls one handler by hand and reads the
 * globals and object_table back. A handler sees the keys held at the moment of its call, so a test
 * that presses twice calls release_all in between. hud_selected_unit is -1 when no single unit is
 * selected, and hud_multi_selection_count reads 1 for a group of one unit as well as for a group
 * of several.
 */
#include <string>

#include "camera_fixture.h"
#include "net/chat.h"
#include "platform/translate_writer.h"
#include "shell/mission_loop.h"
#include "ui/group_orders.h"
#include "ui/packages.h"

namespace order_keys_test_cpp {

namespace {

using OrderKeys = CameraFixture;

// One row of the key table: selected_def, multi and attack set the HUD state before the keys go
// down, and want is the filter expected after a single handler call.
struct CategoryKeyCase {
    const char* name;
    // The list only refers to its array, which lives as long as the table it was written in; a
    // case must not outlive that table.
    std::initializer_list<u32> keys;
    i32 selected_def;  // 0: nothing selected
    i32 multi;
    i32 attack;
    i32 want;
};

// Each case starts on the air filter, so air after pressing S means that the key was ignored. With
// a tank selected S changes nothing; with Ctrl, in attack mode or with a base selected it gets
// through and the filter becomes sea.
TEST_F(OrderKeys, CategoryKeys) {
    const CategoryKeyCase cases[] = {
        {"L land", {'L'}, 0, 0, 0, DEF_TYPE_LAND},
        {"S sea", {'S'}, 0, 0, 0, DEF_TYPE_SEA},
        {"I air", {'I'}, 0, 0, 0, DEF_TYPE_AIR},
        {"E special", {'E'}, 0, 0, 0, DEF_TYPE_SPECOPS},
        {"B bases", {'B'}, 0, 0, 0, DEF_TYPE_LANDBASE},
        {"L wins over S", {'S', 'L'}, 0, 0, 0, DEF_TYPE_LAND},
        {"I wins over S and E", {'E', 'S', 'I'}, 0, 0, 0, DEF_TYPE_AIR},
        {"a selected tank keeps its keys", {'S'}, DEF_LAND, 0, 0, DEF_TYPE_AIR},
        {"a multi-selection keeps its keys", {'S'}, 0, 1, 0, DEF_TYPE_AIR},
        {"Ctrl frees them", {VK_CONTROL, 'S'}, DEF_LAND, 1, 0, DEF_TYPE_SEA},
        {"a selected base does not hold them", {'S'}, DEF_BASE, 0, 0, DEF_TYPE_SEA},
        {"attack mode frees them", {'S'}, DEF_LAND, 0, 1, DEF_TYPE_SEA},
        {"not with Alt", {VK_MENU, 'S'}, 0, 0, 0, DEF_TYPE_AIR},
    };
    const i32 land = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 base = unit(DEF_BASE, 10.0f, 10.0f);
    for (const CategoryKeyCase& c : cases) {
        unit_category_filter = DEF_TYPE_AIR;
        // No selection has to be -1, because 0 is a row number like any other.
        hud_selected_unit = c.selected_def == DEF_LAND ? land : c.selected_def == DEF_BASE ? base : -1;
        hud_multi_selection_count = c.multi;
        attack_mode = c.attack;
        press(c.keys);
        shell_handle_order_keys(0);
        release_all();
        EXPECT_EQ(unit_category_filter, c.want) << c.name;
    }
}

// The first half changes the category by Ctrl+S and keeps both tanks selected; the second half
// clicks a button without Ctrl and loses them.
TEST_F(OrderKeys, ChangingCategoryDropsTheSelectionUnlessCtrlIsHeld) {
    const i32 a = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 b = unit(DEF_LAND, 10.0f, 10.0f);
    object_table[a].selection = object_table[b].selection = 1;
    hud_multi_selection_count = 1;
    // Ctrl does two things here: it lets S through although a multi-selection holds the category
    // keys, and it keeps that selection when the filter changes.
    press({VK_CONTROL, 'S'});
    shell_handle_order_keys(0);
    release_all();
    EXPECT_EQ(unit_category_filter, DEF_TYPE_SEA);
    EXPECT_EQ(object_table[a].selection, 1);
    EXPECT_EQ(hud_multi_selection_count, 1);

    // Without Ctrl the category buttons change it and the selection goes.
    hud_offset_y = -100;  // the button row inside the 640 x 480 window
    // Window point (520, 370) is HUD point (520, 470) once the offset of -100 is taken off, which
    // lies on the land button. The filter stands on sea from the first half, so this click is a
    // real change of category.
    mouse_to(520, 370);
    button(HOST_BUTTON_LEFT, true);
    shell_handle_order_keys(0);
    button(HOST_BUTTON_LEFT, false);
    EXPECT_EQ(unit_category_filter, DEF_TYPE_LAND);
    EXPECT_EQ(object_table[a].selection, 0);
    EXPECT_EQ(object_table[b].selection, 0);
    EXPECT_EQ(hud_multi_selection_count, 0);
    EXPECT_EQ(hud_selected_unit, -1);
}

TEST_F(OrderKeys, AttackModeChangesTheCategoryButNothingElse) {
    const i32 a = unit(DEF_LAND, 10.0f, 10.0f);
    hud_selected_unit = a;
    object_table[a].selection = 1;
    attack_mode = 1;
    press({'I'});
    shell_handle_order_keys(0);
    EXPECT_EQ(unit_category_filter, DEF_TYPE_AIR);
    EXPECT_EQ(hud_selected_unit, a);
}

struct ButtonCase {
    i32 x, y;  // relative to the HUD offsets
    i32 want;
};

// The filter starts on special forces, so the last three points, which miss the buttons, must
// leave it there: x 550 falls between land, still hit at 545, and sea, hit at 559, while y 465 and
// 479 lie just outside the row, which is hit at 466 and 478.
TEST_F(OrderKeys, CategoryButtons) {
    const ButtonCase cases[] = {
        {507, 466, DEF_TYPE_LAND},   {545, 478, DEF_TYPE_LAND},   {559, 470, DEF_TYPE_SEA},
        {630, 470, DEF_TYPE_AIR},    {700, 470, DEF_TYPE_SPECOPS}, {753, 472, DEF_TYPE_LANDBASE},
        {550, 470, DEF_TYPE_SPECOPS}, {520, 465, DEF_TYPE_SPECOPS}, {520, 479, DEF_TYPE_SPECOPS},
    };
    // The rightmost point, x 753, comes to window x 553, and the leftmost, 507, to 307.
    hud_offset_x = -200;
    hud_offset_y = -100;  // keeps the whole row inside the 640 x 480 window
    for (const ButtonCase& c : cases) {
        unit_category_filter = DEF_TYPE_SPECOPS;
        mouse_to(hud_offset_x + c.x, hud_offset_y + c.y);
        button(HOST_BUTTON_LEFT, true);
        shell_handle_order_keys(0);
        button(HOST_BUTTON_LEFT, false);
        EXPECT_EQ(unit_category_filter, c.want) << c.x << "," << c.y;
    }
}

TEST_F(OrderKeys, ButtonsDrawTheActiveAndHoveredPictures) {
    // One-pixel pictures: active images red, hovered images green.
    u16 red = img_pixel(31, 0, 0), green = img_pixel(0, 31, 0);
    // The picture table is global and is about to point at the locals red and green, so the old
    // entries must be put back before the test returns.
    Image saved[2 * CATEGORY_BUTTON_COUNT];
    for (i32 i = 0; i < 2 * CATEGORY_BUTTON_COUNT; ++i) {
        saved[i] = category_button_images[i];
        category_button_images[i] = Image{i < CATEGORY_BUTTON_COUNT ? &red : &green, 1, 1, 0, 0, 0, 0};
    }
    hud_offset_y = -100;
    unit_category_filter = DEF_TYPE_SEA;
    mouse_to(620, 370);  // over the air button
    shell_handle_order_keys(1);
    // The pictures start at HUD y 466, which the offset moves to window row 366. Each is one
    // pixel, so it lands exactly on its button's left edge: 507 for land, 559 for sea, 611 for
    // air.
    const i32 row = (-100 + 466) * 640;
    EXPECT_EQ(frame[row + 559], red);    // sea: active
    EXPECT_EQ(frame[row + 611], green);  // air: hovered
    EXPECT_EQ(frame[row + 507], 0);      // land: neither
    // The frame keeps what was drawn; without the wipe the red sea pixel of the first call would
    // still be there for the check below.
    std::fill(frame.begin(), frame.end(), 0);
    attack_mode = 1;  // the buttons give way to the target panel
    shell_handle_order_keys(1);
    EXPECT_EQ(frame[row + 559], 0);
    for (i32 i = 0; i < 2 * CATEGORY_BUTTON_COUNT; ++i) category_button_images[i] = saved[i];
}

struct DigitCase {
    std::initializer_list<u32> keys;
    i32 want;  // task force selected; 0 none
};

// The highest held digit from 1 to 8 wins: 3 and 7 select force 7, and 8 and 1 select force 8. The
// digits 9 and 0, and a digit with Alt, select no force.
TEST_F(OrderKeys, TaskForceDigit) {
    const DigitCase cases[] = {
        {{'3', '7'}, 7}, {{'8', '1'}, 8}, {{'7', '8'}, 8}, {{'1'}, 1}, {{'9'}, 0}, {{'0'}, 0}, {{VK_MENU, '2'}, 0},
    };
    // Nine entries let the force number be the index; entry 0 is neither set nor read.
    i32 rows[9];
    for (i32 f = 1; f <= 8; ++f) {
        rows[f] = unit(DEF_LAND, 10.0f, 10.0f);
        object_table[rows[f]].task_force = f;
    }
    for (const DigitCase& c : cases) {
        for (i32 f = 1; f <= 8; ++f) object_table[rows[f]].selection = 0;
        press(c.keys);
        shell_handle_task_force_keys();
        release_all();
        for (i32 f = 1; f <= 8; ++f)
            EXPECT_EQ(object_table[rows[f]].selection, f == c.want ? 1 : 0) << "force " << f << " want " << c.want;
    }
}

// The test places no units itself: the alert names the force whether or not anything joins it or
// is selected. Ctrl with the digit says Building, the digit alone Selecting.
TEST_F(OrderKeys, TaskForceAlerts) {
    const struct {
        std::initializer_list<u32> keys;
        const char* text;
    } cases[] = {
        {{VK_CONTROL, '1'}, "Building\nTask Force\nAlpha.."},
        {{'1'}, "Selecting\nTask Force\nAlpha.."},
        {{'7'}, "Selecting\nTask Force\nGolf."},
        {{VK_CONTROL, '8'}, "Building\nTask Force\nHotel."},
    };
    for (auto c : cases) {
        press(c.keys);
        shell_handle_task_force_keys();
        release_all();
        EXPECT_STREQ(hud_alert_text, c.text);
    }
}

TEST_F(OrderKeys, TaskForceAlertReadsBothTranslations) {
    TranslationFiles files;
    ASSERT_TRUE(plat_translation_add_utf8(&files, "Selecting\nTask Force\n", "Wahl\nGruppe\n"));
    // The heading and the name are separate entries, looked up one by one. This key ends in one
    // dot but the alert in two, so the second dot is added after the translation.
    ASSERT_TRUE(plat_translation_add_utf8(&files, "Charlie.", "Cäsar."));
    plat_set_translation_tables(files.table.data(), static_cast<u32>(files.table.size()), files.pool.data(),
                                static_cast<u32>(files.pool.size()));
    press({'3'});
    shell_handle_task_force_keys();
    const std::string text = hud_alert_text;
    EXPECT_EQ(text.rfind("Wahl\nGruppe\n", 0), 0u) << text;
    // Only the plain letters after the umlaut are compared, which leaves open how the alert text
    // encodes the umlaut itself.
    EXPECT_NE(text.find("sar.."), std::string::npos) << text;
}

// Ctrl+4 makes the selection the whole of force 4: selected units join it, a former member that is
// not selected drops to 0, and a unit of force 2 is left alone.
TEST_F(OrderKeys, BuildingATaskForce) {
    const i32 loose = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 leader = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 member = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 builder = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 old = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 elsewhere = unit(DEF_LAND, 10.0f, 10.0f);
    for (i32 r : {loose, leader, member, builder}) object_table[r].selection = 1;
    group_package(object_table[leader]) = group_package(object_table[member]) = 5;
    group_role(object_table[leader]) = 1;
    group_role(object_table[member]) = 3;
    object_table[builder].primary_command = CMD_BUILDER;
    object_table[old].task_force = 4;
    object_table[elsewhere].task_force = 2;
    press({VK_CONTROL, '4'});
    shell_handle_task_force_keys();
    EXPECT_EQ(object_table[loose].task_force, 4);
    EXPECT_EQ(object_table[leader].task_force, 4);
    EXPECT_EQ(object_table[member].task_force, 0);   // goes with its leader
    EXPECT_EQ(object_table[builder].task_force, 0);  // builders take no orders
    EXPECT_EQ(object_table[old].task_force, 0);      // left the force
    EXPECT_EQ(object_table[elsewhere].task_force, 2);
    EXPECT_EQ(last_task_force, 4);
}

// A digit alone replaces the selection: the single unit is let go and the members of force 6 are
// marked, except the neutral one, which is skipped although it carries the number.
TEST_F(OrderKeys, SelectingATaskForce) {
    const i32 single = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 first = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 second = unit(DEF_AIR, 10.0f, 10.0f);
    const i32 dead = unit(DEF_LAND, 10.0f, 10.0f, SIDE_NEUTRAL);
    hud_selected_unit = single;
    object_table[single].selection = 1;
    for (i32 r : {first, second, dead}) object_table[r].task_force = 6;
    // Two different values make the copy visible: selecting the force must give second the 77 of
    // first in place of its own 12.
    object_table[first].formation_state[0] = 77;
    object_table[second].formation_state[0] = 12;
    press({'6'});
    shell_handle_task_force_keys();
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(object_table[single].selection, 0);
    EXPECT_EQ(object_table[first].selection, 1);
    EXPECT_EQ(object_table[second].selection, 1);
    EXPECT_EQ(object_table[dead].selection, 0);
    EXPECT_EQ(object_table[second].formation_state[0], 77);
    EXPECT_EQ(hud_multi_selection_count, 1);
    // With 6 still held, the 5 pressed next would lose to it, as the highest digit wins.
    release_all();
    press({'5'});  // an empty force leaves nothing selected
    shell_handle_task_force_keys();
    EXPECT_EQ(object_table[first].selection, 0);
    EXPECT_EQ(hud_multi_selection_count, 0);
}

// Insert widens a single selection to the package of that unit. The aircraft joins the tank, so
// the type does not matter, but the same package number does not bring in an enemy or a unit off
// the screen.
TEST_F(OrderKeys, InsertWithASelectedUnit) {
    const i32 sel = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 same = unit(DEF_AIR, 10.0f, 10.0f);
    const i32 off_screen = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 enemy = unit(DEF_LAND, 10.0f, 10.0f, SIDE_OTHER);
    const i32 other_group = unit(DEF_LAND, 10.0f, 10.0f);
    for (i32 r : {sel, same, off_screen, enemy}) group_package(object_table[r]) = 4;
    group_package(object_table[other_group]) = 5;
    // The window is 640 pixels wide, so 640 is the first column past its right edge.
    object_table[off_screen].screen_x = 640;
    hud_selected_unit = sel;
    object_table[sel].selection = 1;
    press({VK_INSERT});
    shell_handle_selection_keys();
    EXPECT_EQ(object_table[same].selection, 1);
    EXPECT_EQ(object_table[off_screen].selection, 0);
    EXPECT_EQ(object_table[enemy].selection, 0);
    EXPECT_EQ(object_table[other_group].selection, 0);
    EXPECT_EQ(object_table[sel].selection, 1);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_multi_selection_count, 1);
}

// Both units carry the number 2, yet Insert does not take them for a package, as it does with 3, 4
// and 9 in the neighbouring tests.
TEST_F(OrderKeys, InsertOutsideAPackageChangesNothing) {
    const i32 sel = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 other = unit(DEF_LAND, 10.0f, 10.0f);
    group_package(object_table[sel]) = group_package(object_table[other]) = 2;
    hud_selected_unit = sel;
    press({VK_INSERT});
    shell_handle_selection_keys();
    EXPECT_EQ(object_table[other].selection, 0);
    EXPECT_EQ(hud_selected_unit, sel);
    EXPECT_EQ(hud_multi_selection_count, 0);
}

// Each selected unit brings in its own package: a adds a2 through 3, b adds b2 through 9, and c
// with 1 stays out.
TEST_F(OrderKeys, InsertWithAMultiSelection) {
    const i32 a = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 a2 = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 b = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 b2 = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 c = unit(DEF_LAND, 10.0f, 10.0f);
    group_package(object_table[a]) = group_package(object_table[a2]) = 3;
    group_package(object_table[b]) = group_package(object_table[b2]) = 9;
    group_package(object_table[c]) = 1;
    object_table[a].selection = object_table[b].selection = 1;
    hud_multi_selection_count = 1;
    press({VK_INSERT});
    shell_handle_selection_keys();
    for (i32 r : {a, a2, b, b2}) EXPECT_EQ(object_table[r].selection, 1) << r;
    EXPECT_EQ(object_table[c].selection, 0);
    release_all();
    // Not while an attack or a pick waits for its click.
    object_table[a2].selection = 0;
    hud_pick_pending = 1;
    press({VK_INSERT});
    shell_handle_selection_keys();
    EXPECT_EQ(object_table[a2].selection, 0);
}

// Ctrl+A marks the player's own units that match the category filter, so neither the ship nor the
// enemy tank is taken while the filter stands on land.
TEST_F(OrderKeys, CtrlASelectsTheCategory) {
    const i32 tank = unit(DEF_LAND, 10.0f, 10.0f);
    const i32 ship = unit(DEF_SEA, 10.0f, 10.0f);
    const i32 enemy = unit(DEF_LAND, 10.0f, 10.0f, SIDE_OTHER);
    const i32 base = unit(DEF_BASE, 10.0f, 10.0f);
    press({VK_CONTROL, 'A'});
    shell_handle_selection_keys();
    EXPECT_EQ(object_table[tank].selection, 1);
    EXPECT_EQ(object_table[ship].selection, 0);
    EXPECT_EQ(object_table[enemy].selection, 0);
    EXPECT_EQ(hud_multi_selection_count, 1);
    release_all();
    // Bases are never gathered this way.
    object_table[tank].selection = 0;
    hud_multi_selection_count = 0;
    unit_category_filter = DEF_TYPE_LANDBASE;
    press({VK_CONTROL, 'A'});
    shell_handle_selection_keys();
    EXPECT_EQ(object_table[base].selection, 0);
    EXPECT_EQ(hud_multi_selection_count, 0);
    release_all();
    // Nothing of the category: no multi-selection.
    unit_category_filter = DEF_TYPE_AIR;
    press({VK_CONTROL, 'A'});
    shell_handle_selection_keys();
    EXPECT_EQ(hud_multi_selection_count, 0);
}

// Each key pressed here would show if it got through: S would move the filter, while 2 and Ctrl+A
// would both select the tank. The empty alert text confirms that no task force was called.
TEST_F(OrderKeys, AnOpenChatLineTakesTheKeys) {
    const i32 tank = unit(DEF_LAND, 10.0f, 10.0f);
    object_table[tank].task_force = 2;
    net_chat_open = 1;
    unit_category_filter = DEF_TYPE_LAND;
    press({'S', '2'});
    shell_handle_order_keys(0);
    shell_handle_task_force_keys();
    release_all();
    press({VK_CONTROL, 'A'});
    shell_handle_selection_keys();
    // The chat flag is global, so it is cleared before the checks and does not leak into later
    // tests.
    net_chat_open = 0;
    EXPECT_EQ(unit_category_filter, DEF_TYPE_LAND);
    EXPECT_EQ(object_table[tank].selection, 0);
    EXPECT_EQ(hud_alert_text[0], '\0');
}

// A click on the sea button would set the sea filter and, without Ctrl, drop the selection; with
// the panel view on, neither may happen.
TEST_F(OrderKeys, TheTargetPanelViewHidesTheButtons) {
    const i32 tank = unit(DEF_LAND, 10.0f, 10.0f);
    object_table[tank].selection = 1;
    hud_multi_selection_count = 1;
    hud_offset_y = -100;
    target_panel_view = 1;
    mouse_to(560, 370);  // on the sea button
    button(HOST_BUTTON_LEFT, true);
    shell_handle_order_keys(0);
    target_panel_view = 0;
    EXPECT_EQ(unit_category_filter, DEF_TYPE_LAND);
    EXPECT_EQ(object_table[tank].selection, 1);
    button(HOST_BUTTON_LEFT, false);
}

// One unit to judge: command_class goes into primary_command, on_board into carry_state and
// second_def into build_state, while capacity is set on the definition and not on the unit.
struct CommandableCase {
    const char* name;
    i32 command_class;
    i32 def;
    i32 capacity;
    u8 on_board;
    i32 second_def;
    i32 want;
};

TEST_F(OrderKeys, Commandable) {
    const CommandableCase cases[] = {
        {"plain unit", 1, DEF_LAND, 4, 0, 0, 1},
        {"builder never", 11, DEF_LAND, 4, 0, 0, 0},
        {"recon class never", 4, DEF_LAND, 4, 0, 0, 0},
        {"layer ship with room", 12, DEF_SEA, 4, 0, 0, 1},
        {"layer ship without room", 12, DEF_SEA, 0, 0, 0, 0},
        {"layer aircraft waiting aboard", 12, DEF_AIR, 4, 2, 0, 1},
        {"layer aircraft otherwise", 12, DEF_AIR, 4, 0, 0, 0},
        {"layer on land never", 12, DEF_LAND, 4, 2, 0, 0},
        {"raising a barrier", 1, DEF_LAND, 4, 0, DEF_BARRIER, 0},
        {"raising something else", 1, DEF_LAND, 4, 0, DEF_BASE, 1},
        {"second definition out of range", 1, DEF_LAND, 4, 0, 100000, 1},
    };
    for (const CommandableCase& c : cases) {
        // The definition is shared by the units made from it, so each case sets the capacity it
        // needs and puts 4 back at the end of its round.
        resource_def_table[c.def].max_children = c.capacity;
        const i32 r = unit(c.def, 10.0f, 10.0f);
        object_table[r].primary_command = c.command_class;
        object_table[r].carry_state = c.on_board;
        object_table[r].build_state = c.second_def;
        EXPECT_EQ(shell_is_object_commandable(r), c.want) << c.name;
        resource_def_table[c.def].max_children = 4;
    }
    // -1 and OBJ_TABLE_ROWS are the nearest indices outside either end of the table; both must
    // give 0.
    EXPECT_EQ(shell_is_object_commandable(-1), 0);
    EXPECT_EQ(shell_is_object_commandable(OBJ_TABLE_ROWS), 0);
    EXPECT_EQ(shell_is_object_commandable(0), 0);  // a free row
}

}  // namespace

}  // namespace order_keys_test_cpp
