// The player's clicks in the view as a player makes them: injected mouse and
// key events, the handlers run frame by frame, and what the selection and
// the ordered units show afterwards.
#include <cstdio>

#include "ai/behaviour_move.h"
#include "ai/behaviour_wait.h"
#include "commands_fixture.h"
#include "map/passability.h"
#include "net/chat.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"

namespace selection_test_cpp {

namespace {

using Selection = CommandWorld;

TEST_F(Selection, HoveringAnOwnTankMarksItAndAClickSelectsIt) {
    const i32 t = tank(200, 200);
    move(210, 190);
    EXPECT_EQ(hud_hovered_object, t + 1);
    EXPECT_EQ(static_cast<u8>(hover_text[0]), 0x84);
    EXPECT_STREQ(hover_text + 4, "Tank");
    left(true);
    EXPECT_EQ(hud_selected_unit, t);
    EXPECT_EQ(object_table[t].selection, MARK_SELECTED);
    EXPECT_EQ(hud_multi_selection_count, 0);
    left(false);
    EXPECT_EQ(busy_lists(), 0);  // selecting gives no order
}

// The hover line shows what the player is meant to read: a unit's own name,
// else its definition's description, and the definition's internal name only
// when the data gives no description.
TEST_F(Selection, HoverNamesAnObjectByItsNameOrItsDescription) {
    const i32 t = tank(200, 200), s = tank(400, 200);
    std::snprintf(resource_def_table[tank_def].desc, sizeof resource_def_table[tank_def].desc, "Battle Tank");
    std::snprintf(object_table[s].name_flag, sizeof object_table[s].name_flag, "Bravo 2");
    const i32 map_row = static_object_count - 1;  // an unnamed object of the map
    struct Case {
        i32 row;
        const char* shown;
    } cases[] = {{t, "Battle Tank"}, {s, "Bravo 2"}, {map_row, "Battle Tank"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_STREQ(hud_object_name(c.row), c.shown);
    }
    move(200, 200);
    EXPECT_EQ(hud_hovered_object, t + 1);
    EXPECT_STREQ(hover_text + 4, "Battle Tank");
    move(400, 200);
    EXPECT_STREQ(hover_text + 4, "Bravo 2");
    resource_def_table[tank_def].desc[0] = '\0';
    move(200, 200);
    EXPECT_STREQ(hover_text + 4, "Tank");
}

// The hover name is the panel caption for the frame it was found in, unless
// the attack cursor names a target in the caption's place.
TEST_F(Selection, TheHoverNameIsTheCaptionUnlessTheAttackCursorNamesATarget) {
    tank(200, 200);
    move(200, 200);
    EXPECT_EQ(hud_caption_on, 1);
    hud_draw_caption_line(0);
    EXPECT_EQ(hud_caption_on, 0) << "one frame's caption";
    move(400, 400);
    EXPECT_EQ(hud_caption_on, 0) << "nothing under the pointer";
    attack_hover_target = 1;
    move(200, 200);
    EXPECT_EQ(hud_caption_on, 0);
    EXPECT_STREQ(hover_text + 4, "Tank");
    attack_hover_target = 0;
}

TEST_F(Selection, HoverHitBoxIsAQuarterOfTheScreenBoxAtLeastEightPixels) {
    const i32 t = tank(200, 200);
    struct Case {
        i32 w, dx;
        bool hit;
    } cases[] = {{64, 16, true}, {64, 17, false}, {16, 8, true}, {16, 9, false}, {0, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 100 + c.dx);
        object_table[t].screen_w = object_table[t].screen_h = c.w;
        move(200 + c.dx, 200);
        EXPECT_EQ(hud_hovered_object != 0, c.hit);
        move(200, 200 - c.dx);
        EXPECT_EQ(hud_hovered_object != 0, c.hit);
    }
}

// The view starts below the menu bar's strip: a unit drawn under the strip is
// off screen and cannot be hovered or clicked, while one drawn on the view's
// very edge can.
TEST_F(Selection, AUnitUnderTheMenuBarStripIsOffScreen) {
    struct Case {
        const char* what;
        i32 x, y, pointer_y;
        bool hovered;
    } const cases[] = {
        {"under the strip", 300, 10, 20, false},
        {"on the strip's lower edge", 400, 18, 20, true},
        {"on the view's bottom edge", 500, 600, 595, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 t = tank(c.x, c.y);
        move(c.x, c.pointer_y);
        EXPECT_EQ(hud_hovered_object == t + 1, c.hovered);
        left(true);
        left(false);
        EXPECT_EQ(hud_selected_unit == t, c.hovered);
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
    }
}

TEST_F(Selection, EnemiesUnderTheCursorAreTargetsNotSelections) {
    const i32 e = tank(400, 300, SIDE_OTHER);
    move(400, 300);
    EXPECT_EQ(hud_hovered_object, 0);
    EXPECT_EQ(hovered_fire_target, e + 1);
    EXPECT_EQ(hovered_target, e + 1);  // nothing selected: nothing limits the reach
    left(true);
    left(false);
    EXPECT_EQ(hud_selected_unit, -1);
}

// The object under the cursor that is free for new work (the deploy panel's
// repair entry orders it in): an own building, or an own unit idle by what it
// is doing, and either only while no order is under way.
TEST_F(Selection, AnOwnObjectUnderTheCursorIsFreeForWorkOnlyWhenIdleAndWithoutAnOrder) {
    const i32 depot_def = add_def("Depot", DEF_TYPE_BUILDING);
    struct Case {
        const char* what;
        bool building;
        ObjectProcess process;
        f32 vel_x;
        i32 listed_order;  // the order list's current entry
        i32 queue_draw;
        bool free;
    };
    const Case cases[] = {
        {"a building with nothing to do", true, nullptr, 0.0f, 0, 0, true},
        {"a building sent to build", true, nullptr, 0.0f, 0, ORDER_GO_BUILD, false},
        {"a tank waiting for orders", false, ai_state_wait_for_orders, 0.0f, 0, 0, true},
        {"a tank waiting with an old list entry", false, ai_state_wait_for_orders, 0.0f, 35, 0, true},
        {"a tank driving to a point", false, ai_state_go_to_location, 1.5f, 0, 0, false},
        {"a tank standing on a move order", false, ai_state_wait_for_orders, 0.0f, 0, ORDER_MOVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const i32 row = c.building ? spawn(depot_def, 300, 300, SIDE_OWN, CMD_NONE) : tank(300, 300);
        ObjectRecord& o = object_table[row];
        o.process = c.process;
        o.vel_x = c.vel_x;
        o.order_position = 0;
        o.order_list[0] = c.listed_order;
        o.queue_draw = c.queue_draw;
        move(300, 300);
        EXPECT_EQ(hud_hovered_object, row + 1);
        EXPECT_EQ(hovered_idle_unit, c.free ? row + 1 : 0);
        move(700, 500);
        obj_free_slot(row);
    }
}

// Shift reopens the command last used; pointing at empty ground without
// Shift forgets it, pointing at an enemy out of reach (no target cursor) does not.
TEST_F(Selection, PointingAtNothingForgetsTheRememberedCommandUnlessShiftIsHeld) {
    const i32 t = tank(200, 200);
    tank(600, 200, SIDE_OTHER);
    click(200, 200);
    ASSERT_EQ(hud_selected_unit, t);
    struct Case {
        const char* what;
        i32 x, y;
        bool shift;
        i32 remembered;
    };
    const Case cases[] = {
        {"empty ground", 400, 400, false, -1},
        {"empty ground with Shift", 400, 400, true, 3},
        {"an enemy out of reach", 600, 200, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.shift) key(VK_SHIFT, true);
        move(c.x, c.y);
        remembered_command = 3;
        frame();
        EXPECT_EQ(remembered_command, c.remembered);
        if (c.shift) key(VK_SHIFT, false);
    }
    remembered_command = -1;
}

TEST_F(Selection, CtrlClickAddsAndRemoves) {
    const i32 a = tank(100, 100), b = tank(300, 100);
    click(100, 100);
    key(VK_CONTROL, true);
    click(300, 100);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_multi_selection_count, 1);
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, b}));
    click(300, 100);
    EXPECT_EQ(object_table[b].selection, 0);
    EXPECT_EQ(object_table[a].selection, MARK_SELECTED);
}

// Ctrl-clicking the one selected unit takes it out as it would take out one
// of several: it is no longer the selected unit, nor marked.
TEST_F(Selection, CtrlClickOnTheLoneSelectedUnitTakesItOut) {
    const i32 a = tank(100, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, a);
    key(VK_CONTROL, true);
    click(100, 100);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(object_table[a].selection, MARK_NONE);
    EXPECT_EQ(hud_multi_selection_count, 1);
    EXPECT_TRUE(selected_rows().empty());
}

TEST_F(Selection, RightClickDropsTheSelectionExceptOverThePanel) {
    const i32 t = tank(100, 100);
    click(100, 100);
    hud_add_patrol_marker(5, 5);
    move(700, 550);  // the lower right panel
    right_click();
    EXPECT_EQ(hud_selected_unit, t);
    move(400, 300);
    right_click();
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(object_table[t].selection, 0);
    EXPECT_EQ(patrol_marker_count, 0);
}

// With nothing selected the right click empties the information box, which
// otherwise keeps showing the package it showed last.
TEST_F(Selection, ARightClickWithNothingSelectedClearsTheInformationBox) {
    info_package = 5;
    move(400, 300);
    right_click();
    EXPECT_EQ(info_package, 0);
}

// A unit carrying a coupled foot soldier may fire on neutral objects too.
TEST_F(Selection, ACoupledAttackerFindsFireTargetsAmongNeutrals) {
    const i32 coupled_def = add_def("Sapper", DEF_TYPE_LAND, ARMOR_INFANTRY_COUPLED, 1.0f);
    const i32 hut_def = add_def("Hut", DEF_TYPE_BUILDING);
    const i32 hut = spawn(hut_def, 400, 300, SIDE_BRIDGE);
    for (const bool coupled : {false, true}) {
        const i32 t = tank(100, 100);
        if (coupled) {
            const i32 rider = spawn(coupled_def, 700, 500, SIDE_OWN);  // out of the way of the clicks
            object_table[t].passengers[0] = rider;
            object_table[t].passenger_count = 1;
        }
        click(100, 100);
        ASSERT_EQ(hud_selected_unit, t);
        move(400, 300);
        EXPECT_EQ(hovered_fire_target, coupled ? hut + 1 : 0) << (coupled ? "coupled" : "plain");
        move(100, 100);
        right_click();
        obj_delete_row(t);
    }
}

// A carrier of the boarding-only class is boarded by a click, never selected.
TEST_F(Selection, ABoardingOnlyCarrierIsNeverSelectedByAClick) {
    const i32 carrier_only = add_def("Pontoon", DEF_TYPE_TRANSPORT, ARMOR_CARRIER);
    const i32 c = spawn(carrier_only, 300, 300, SIDE_OWN);
    click(300, 300);
    EXPECT_EQ(hud_selected_unit, -1) << "nothing selected";
    const i32 t = tank(100, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    click(300, 300);
    EXPECT_EQ(hud_selected_unit, t) << "a tank cannot board it, nor does the click select it";
    EXPECT_EQ(object_table[c].selection, 0);
}

TEST_F(Selection, AMovingTankStaysClickableForItsGraceFrames) {
    const i32 t = tank(200, 200);
    object_table[t].speed = 6.0f;  // 1 + 6 / 3 = 3 frames
    object_table[t].vel_x = 6.0f;
    move(200, 200);
    frame();  // the click handler acts on the last frame's hover
    EXPECT_EQ(click_grace_id, object_table[t].id);
    // It slides away; the player clicks where it was.
    object_table[t].screen_x = 400;
    move(201, 200);
    left(true);
    EXPECT_EQ(hud_selected_unit, t);
    left(false);

    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
    object_table[t].screen_x = 200;
    move(200, 200);
    frame();
    object_table[t].screen_x = 400;
    frames(4);  // the grace has run out
    left(true);
    EXPECT_EQ(hud_selected_unit, -1);
    left(false);

    // A tank standing still gets no grace.
    object_table[t].vel_x = 0.0f;
    object_table[t].screen_x = 200;
    move(200, 200);
    frame();
    EXPECT_EQ(click_grace_frames, 0);
}

// The grace is the unit's moving-speed factor: a third of its speed taken in
// single precision, plus one, so a speed a hair below three already gives two.
TEST_F(Selection, TheClickGraceIsTheMovingSpeedFactor) {
    const i32 t = tank(200, 200);
    struct Case {
        f32 speed, vel_x;
        i32 grace;
    } const cases[] = {{6.0f, 6.0f, 3}, {2.99999976f, 1.0f, 2}, {2.0f, 1.0f, 1}, {6.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        object_table[t].speed = c.speed;
        object_table[t].vel_x = c.vel_x;
        move(400, 400);
        move(200, 200);
        frame();
        EXPECT_EQ(click_grace_frames, c.grace);
        EXPECT_EQ(click_grace_frames, hud_moving_unit_speed_factor(t));
    }
}

// --- The drag box ----------------------------------------------------------------------

TEST_F(Selection, BoxOverThreeTanksSelectsAllThree) {
    const i32 a = tank(100, 100), b = tank(150, 120), c = tank(200, 140);
    tank(400, 400);
    const i32 enemy = tank(150, 110, SIDE_OTHER);
    drag(80, 80, 220, 160);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_multi_selection_count, 1);
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, b, c}));
    EXPECT_EQ(object_table[enemy].selection, 0);
    EXPECT_EQ(busy_lists(), 0);  // a drag gives no move order
}

TEST_F(Selection, BoxOverOneTankSelectsItAlone) {
    const i32 a = tank(100, 100);
    drag(80, 80, 120, 120);
    EXPECT_EQ(hud_selected_unit, a);
    EXPECT_EQ(hud_multi_selection_count, 0);
}

TEST_F(Selection, BoxEdgesAndTheirSlack) {
    struct Case {
        const char* name;
        i32 x0, y0, x1, y1;  // the drag, the tank stands at (200, 200)
        bool taken;
    } cases[] = {
        {"17 by 17 around it", 190, 190, 207, 207, true},
        {"16 wide", 190, 190, 206, 220, false},
        {"16 high", 190, 190, 220, 206, false},
        {"10 left of the box", 210, 180, 240, 240, true},
        {"11 left of the box", 211, 180, 240, 240, false},
        {"10 above the box", 180, 210, 240, 240, true},
        {"one right of the box", 160, 160, 199, 240, false},
        {"one below the box", 160, 160, 240, 199, false},
        {"on the right edge", 160, 160, 200, 240, true},
    };
    const i32 t = tank(200, 200);
    object_table[t].screen_w = object_table[t].screen_h = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
        // The drag starts away from the tank so no click lands on it.
        object_table[t].screen_x = 700;
        drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(hud_selected_unit == t, c.taken);
    }
}

// A box gives the new selection the formation of its rows in turn, so the
// first row's decides: an unformed first unit leaves the rest unformed too,
// and in a network game the boxed units are only marked as being formed.
TEST_F(Selection, ABoxGivesItsUnitsTheFormationOfTheFirst) {
    const i32 a = tank(100, 100), b = tank(150, 120), c = tank(200, 140);
    for (i32 r : {a, b, c}) object_table[r].target = -1;
    formation_type(object_table[b]) = formation_type(object_table[c]) = FORMATION_FOLLOW;
    formation_group(object_table[b]) = formation_group(object_table[c]) = 5;
    drag(80, 80, 220, 160);
    ASSERT_EQ(selected_rows(), (std::vector<i32>{a, b, c}));
    for (i32 r : {a, b, c}) {
        EXPECT_EQ(formation_type(object_table[r]), FORMATION_NONE) << "row " << r;
        EXPECT_EQ(formation_slot(object_table[r]), 0) << "row " << r;
    }
    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
    start_network_game(0);
    drag(80, 80, 220, 160);
    ASSERT_EQ(selected_rows(), (std::vector<i32>{a, b, c}));
    for (i32 r : {a, b, c}) EXPECT_EQ(formation_slot(object_table[r]), -1) << "row " << r;
    net_state = NET_STATE_OFF;
}

TEST_F(Selection, CtrlBoxTogglesTheSelection) {
    const i32 a = tank(100, 100), b = tank(140, 100), c = tank(180, 100);
    drag(80, 80, 150, 120);  // a and b
    ASSERT_EQ(selected_rows(), (std::vector<i32>{a, b}));
    key(VK_CONTROL, true);
    drag(80, 80, 200, 120);  // all three: b and a leave, c joins
    EXPECT_EQ(selected_rows(), (std::vector<i32>{c}));
    drag(80, 80, 200, 120);
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, b}));
}

TEST_F(Selection, BoxedGroupMemberSelectsTheWholeGroup) {
    const i32 leader = tank(500, 500), m1 = tank(100, 100), m2 = tank(520, 520);
    for (i32 r : {leader, m1, m2}) {
        group_id(object_table[r]) = 7;
        group_package(object_table[r]) = PACKAGE_RESERVED;
        group_leader_row(object_table[r]) = leader;
        group_role(object_table[r]) = PACKAGE_ROLE_SUBORDINATE;
    }
    group_role(object_table[leader]) = PACKAGE_ROLE_PRIMARY;
    group_next_row(object_table[leader]) = m1;
    group_next_row(object_table[m1]) = m2;
    const i32 other = tank(130, 130);
    drag(80, 80, 150, 150);  // m1 and other
    EXPECT_EQ(object_table[leader].selection, MARK_SELECTED);
    EXPECT_EQ(object_table[m1].selection, MARK_GROUP_MEMBER);
    EXPECT_EQ(object_table[m2].selection, MARK_GROUP_MEMBER);
    EXPECT_EQ(object_table[other].selection, MARK_SELECTED);
    EXPECT_EQ(hud_multi_selection_count, 1);
}

TEST_F(Selection, ABoxLeavesAtMost256SelectedTheLowestRows) {
    std::vector<i32> rows;
    for (i32 i = 0; i < 300; ++i) {
        rows.push_back(tank(100 + (i % 20) * 10, 100 + (i / 20) * 10));
        object_table[rows.back()].screen_x = 700;
    }
    drag(90, 90, 400, 400);
    const std::vector<i32> sel = selected_rows();
    ASSERT_EQ(sel.size(), 256u);
    EXPECT_EQ(sel.front(), rows.front());
    EXPECT_EQ(sel.back(), rows[255]);
}

// --- Orders from clicks ------------------------------------------------------------------

TEST_F(Selection, GroundClickMovesOnTheRelease) {
    const i32 t = tank(100, 100);
    click(100, 100);
    move(600, 400);
    left(true);
    EXPECT_EQ(order_of(t).code, 0);  // not on the press
    left(false);
    const GivenOrder g = order_of(t);
    EXPECT_EQ(g.code, ORDER_MOVE);
    EXPECT_EQ(g.x, 600);
    EXPECT_EQ(g.y, 400);
    EXPECT_FALSE(g.queued);
    EXPECT_EQ(view_click_released, 1);
}

TEST_F(Selection, PressDragAndReleaseGivesNoMove) {
    const i32 t = tank(100, 100);
    click(100, 100);
    drag(600, 400, 640, 440);
    EXPECT_EQ(order_of(t).code, 0);
}

TEST_F(Selection, ShiftClicksQueue) {
    const i32 t = tank(100, 100);
    click(100, 100);
    key(VK_SHIFT, true);
    click(600, 400);
    const GivenOrder g = order_of(t);
    EXPECT_TRUE(g.queued);
    EXPECT_EQ(g.code, ORDER_MOVE);
    EXPECT_EQ(g.x, 600);
}

TEST_F(Selection, GroupMoveKeepsTheShape) {
    // Spread less than the 32 units of room any point has: no shrinking.
    const i32 a = tank(100, 100), b = tank(120, 100), c = tank(100, 120), d = tank(120, 120);
    drag(80, 80, 140, 140);
    click(500, 300);
    // The centre (110, 110) goes to (500, 300); each keeps its offset.
    EXPECT_EQ(order_of(a).x, 490);
    EXPECT_EQ(order_of(a).y, 290);
    EXPECT_EQ(order_of(b).x, 510);
    EXPECT_EQ(order_of(c).y, 310);
    EXPECT_EQ(order_of(d).x, 510);
    EXPECT_EQ(object_table[a].order_serial, attack_serial);
}

TEST_F(Selection, AWideGroupSentIntoItsOwnSpreadClosesUp) {
    // Mean spread 100 > 64, target inside the square around the centre:
    // half the offsets (and the 32 units of room shrink it to 32 / 100).
    const i32 a = tank(100, 300), b = tank(300, 300);
    drag(80, 280, 320, 320);
    click(210, 300);
    const f32 scale = 32.0f * static_cast<f32>(path_distance_to_terrain_change(210, 300)) / 100.0f;
    const f32 s = (scale < 1.0f ? scale : 1.0f) * 0.5f;
    EXPECT_EQ(order_of(a).x, static_cast<i32>(210.0f + s * -100.0f));
    EXPECT_EQ(order_of(b).x, static_cast<i32>(210.0f + s * 100.0f));
}

TEST_F(Selection, AThenClickOnAnEnemyGivesThreeAttackOrders) {
    const i32 a = tank(100, 100), b = tank(150, 120), c = tank(200, 140);
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    drag(80, 80, 220, 160);
    key('A', true);
    move(300, 300);
    EXPECT_EQ(attack_mode, 1);
    move(500, 300);
    left(true);
    left(false);
    for (i32 r : {a, b, c}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(order_of(r).code, ORDER_ATTACK);
        EXPECT_EQ(order_of(r).target_id, object_table[enemy].id);
    }
    EXPECT_EQ(attack_mode, 0);
}

// In a network game the letters typed into the chat line are text: A and S
// with units selected open no attack, and the box stays a plain box.
TEST_F(Selection, LettersTypedIntoTheChatLineOpenNoAttack) {
    i32 y = 100;
    for (const i32 letter : {'A', 'S'}) {
        SCOPED_TRACE(static_cast<char>(letter));
        tank(100, y);
        tank(150, y + 20);
        drag(80, y - 20, 220, y + 60);
        ASSERT_EQ(hud_multi_selection_count, 1);
        start_network_game(0);
        net_chat_start();
        net_chat_in_game = 1;
        const auto chat_frame = [&] {
            plat_pump_frame();
            net_chat_input_line(0, 1);
            frame();
        };
        inject_key(VK_RETURN, true);
        inject_key(VK_RETURN, false);
        chat_frame();
        ASSERT_EQ(net_chat_open, 1);
        inject_key(static_cast<u32>(letter), true);
        chat_frame();
        chat_frame();
        EXPECT_EQ(attack_mode, 0);
        EXPECT_EQ(hud_command_mode, 0);
        inject_key(static_cast<u32>(letter), false);
        chat_frame();
        EXPECT_EQ(net_chat_entry.length, 1);
        EXPECT_EQ(attack_mode, 0);
        net_chat_open = net_chat_in_game = 0;
        net_state = NET_STATE_OFF;
        // Out of the chat line the same key is the attack key.
        inject_key(static_cast<u32>(letter), true);
        frame();
        EXPECT_EQ(attack_mode, 1);
        inject_key(static_cast<u32>(letter), false);
        frame();
        attack_mode = hud_command_mode = 0;
        hud_clear_selection_mark(MARK_SELECTED);
        hud_reset_view_input();
        y += 200;
    }
}

TEST_F(Selection, OneUnitClickingAnEnemyAttacksOnceIn48Ticks) {
    const i32 t = tank(100, 100);
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    click(100, 100);
    // The enemy is in the tank's reach (the weapons decide; here the test does).
    const auto click_in_reach = [&] {
        move(500, 300);
        hovered_target = enemy + 1;
        left(true);
        left(false);
    };
    click_in_reach();
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(t).target_id, object_table[enemy].id);
    EXPECT_EQ(last_attack_target, enemy);
    EXPECT_EQ(object_table[enemy].attack_flag, 48);
    obj_reset_command_lists();
    click_in_reach();
    EXPECT_EQ(busy_lists(), 0);  // the same target again too soon
    // The wait is the target's, counted down by the simulation step.
    for (i32 i = 0; i < 47; ++i) obj_update_all();
    click_in_reach();
    EXPECT_EQ(busy_lists(), 0) << "one step short of the wait";
    obj_update_all();
    click_in_reach();
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
}

// The click that sends the selection at a target is spent on it: an own unit
// that slid from under the pointer a moment before, and is still clickable
// for its grace frames, is not selected by the same click.
TEST_F(Selection, TheClickOnATargetIsNotAlsoAMovingUnitsGraceClick) {
    const i32 t = tank(100, 100);
    const i32 m = tank(300, 300);
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    object_table[m].speed = 6.0f;
    object_table[m].vel_x = 6.0f;
    move(300, 300);
    frame();  // the click handler acts on the last frame's hover
    ASSERT_GT(click_grace_frames, 0);
    move(500, 300);
    hovered_target = enemy + 1;  // in reach (the weapons decide; here the test does)
    left(true);
    left(false);
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(t).target_id, object_table[enemy].id);
    EXPECT_EQ(hud_selected_unit, t);
    EXPECT_EQ(object_table[m].selection, MARK_NONE);
}

// A single selected tank boxes two enemies with A held: it attacks the
// first and is still the one selected afterwards.
TEST_F(Selection, ASingleUnitBoxingTargetsAttacksAndStaysSelected) {
    const i32 t = tank(100, 100);
    const i32 first = tank(400, 300, SIDE_OTHER);
    tank(440, 300, SIDE_OTHER);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    key('A', true);
    frame();
    ASSERT_EQ(attack_mode, 1);
    drag(380, 280, 460, 320);
    key('A', false);
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(t).target_id, object_table[first].id);
    EXPECT_EQ(hud_selected_unit, t);
    EXPECT_EQ(hud_has_selection(), 1);
    EXPECT_EQ(attack_mode, 0);
}

TEST_F(Selection, BoxedTargetsAreShared) {
    struct Case {
        const char* name;
        i32 flags;
        i32 expected[3];  // index of the target each unit takes
    } cases[] = {
        {"no key: in turn", 0, {0, 1, 2}},
        {"A: all on the first", SHARE_FIRST_TARGET, {0, 0, 0}},
    };
    const i32 units[3] = {tank(100, 100), tank(120, 100), tank(140, 100)};
    i32 targets[5];
    for (i32 i = 0; i < 5; ++i) targets[i] = tank(400 + 20 * i, 300, SIDE_OTHER);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_command_lists();
        for (i32 r : units) object_table[r].selection = MARK_SELECTED;
        hud_multi_selection_count = 1;
        boxed_target_count = 5;
        for (i32 i = 0; i < 5; ++i) boxed_targets[i] = targets[i];
        attack_share_flags = c.flags;
        hud_order_group_to_target(1, -1);
        for (i32 u = 0; u < 3; ++u) EXPECT_EQ(order_of(units[u]).target_id, object_table[targets[c.expected[u]]].id);
    }
}

TEST_F(Selection, GroupOrdersMarkTheirWaveAndEngageWithinSightOrReach) {
    const i32 units[3] = {tank(100, 100), tank(120, 100), tank(140, 100)};
    object_table[units[0]].sight = 300;
    object_table[units[1]].sight = 0;
    object_table[units[2]].primary_command = ORDER_BUILD;  // not the player's to command
    const i32 targets[2] = {tank(400, 300, SIDE_OTHER), tank(420, 300, SIDE_OTHER)};
    for (i32 r : units) object_table[r].selection = MARK_SELECTED;
    hud_multi_selection_count = 1;
    attack_wave_counter = 6;
    boxed_target_count = 2;
    boxed_targets[0] = targets[0];
    boxed_targets[1] = targets[1];
    attack_share_flags = SHARE_ENGAGE;
    hud_order_group_to_target(1, -1);
    EXPECT_EQ(order_of(units[0]).code, ORDER_ROE_ENGAGE);
    // Out of weapon reach the sight alone counts; no sight leaves the margin.
    EXPECT_EQ(object_table[units[0]].engage_radius, 300 + 32);
    EXPECT_EQ(object_table[units[1]].engage_radius, 32);
    EXPECT_EQ(object_table[units[2]].engage_radius, 0);
    // The engaging units stop at that distance and close in as one group.
    EXPECT_EQ(object_table[units[0]].stage_distance, 300 + 32);
    EXPECT_EQ(object_table[units[1]].stage_distance, 32);
    EXPECT_EQ(object_table[units[0]].group_target, 6);
    EXPECT_EQ(object_table[units[1]].group_target, 6);
    EXPECT_EQ(object_table[units[2]].group_target, -1);
    EXPECT_EQ(object_table[units[0]].attack_wave, 6);
    EXPECT_EQ(object_table[units[2]].attack_wave, -1);  // moved, not attacking
    EXPECT_EQ(object_table[targets[0]].attack_wave, 6);
    EXPECT_EQ(object_table[targets[1]].attack_wave, 6);
    EXPECT_EQ(attack_wave_counter, 7);
    // A move is no attack wave; in a network game it stamps the time.
    clock.advance(1234);
    start_network_game(0);
    hud_move_group_in_formation(1, 600, 400, 5);
    for (i32 r : units) {
        EXPECT_EQ(object_table[r].attack_wave, -1);
        EXPECT_EQ(object_table[r].last_order_ms, 1234u);
    }
    net_state = NET_STATE_OFF;
}

TEST_F(Selection, ANetworkGroupOrderStopsAtTheRecordsRoom) {
    std::vector<i32> rows;
    for (i32 i = 0; i < 210; ++i) {
        rows.push_back(tank(100 + (i % 20) * 10, 100 + (i / 20) * 10));
        object_table[rows.back()].selection = MARK_SELECTED;
    }
    hud_multi_selection_count = 1;
    start_network_game(0);
    hud_move_group_in_formation(1, 600, 400, 5);
    EXPECT_EQ(group_order_count, GROUP_ORDER_MAX_UNITS);
    EXPECT_EQ(net_group_order_list.code, ORDER_MOVE);
    EXPECT_EQ(net_group_order_list.unit_id[199], object_table[rows[199]].id);
    EXPECT_EQ(object_table[rows[199]].order_serial, attack_serial);
    EXPECT_EQ(object_table[rows[200]].order_serial, 0);  // beyond the record: not ordered
    net_state = NET_STATE_OFF;
}

}  // namespace

namespace {

// A click on an enemy gives what the selected unit's kind can do there: an
// attack, a recon unit's or a coupled attacker's special command at the
// target, nothing for a layer out of reach or a supply carrier standing by.
TEST_F(Selection, AClickOnAnEnemyGivesTheUnitsOwnCommand) {
    const i32 coupled_def = add_def("Sapper", DEF_TYPE_LAND, ARMOR_INFANTRY_COUPLED, 1.0f);
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    struct Case {
        const char* what;
        i32 command;
        bool coupled;
        i32 carry_state;
        i32 code;
    };
    const Case cases[] = {
        {"a tank attacks", CMD_ATTACK, false, 0, ORDER_ATTACK},
        {"a recon unit goes there on recon", CMD_RECON, false, 0, ORDER_RECON},
        // The dispatch turns a coupled unit's recon at a target into its attack.
        {"a coupled attacker goes there on its special command", CMD_ATTACK, true, 0, ORDER_ATTACK},
        {"a layer that cannot reach is not sent", CMD_DROP, false, 0, 0},
        {"a supply carrier standing by takes nothing", CMD_SUPPLY, false, 2, 0},
    };
    for (const Case& c : cases) {
        const i32 t = tank(100, 100);
        object_table[t].primary_command = c.command;
        object_table[t].carry_state = static_cast<u8>(c.carry_state);
        if (c.coupled) {
            const i32 rider = spawn(coupled_def, 700, 500, SIDE_OWN);
            object_table[t].passengers[0] = rider;
            object_table[t].passenger_count = 1;
        }
        click(100, 100);
        ASSERT_EQ(hud_selected_unit, t) << c.what;
        obj_reset_command_lists();
        move(500, 300);
        hovered_target = hovered_fire_target = enemy + 1;  // in reach: the test decides
        left(true);
        left(false);
        const GivenOrder g = order_of(t);
        EXPECT_EQ(g.code, c.code) << c.what;
        if (c.code) {
            EXPECT_EQ(g.x, 500) << c.what;
            EXPECT_EQ(g.target_id, object_table[enemy].id) << c.what;
        }
        EXPECT_EQ(hud_command_mode, 0) << c.what;
        EXPECT_EQ(attack_mode, 0) << c.what;
        EXPECT_EQ(location_chosen, 0) << c.what;
        simulation_tick += 48;
        move(100, 300);
        right_click();
        obj_delete_row(t);
    }
}

// An attack click calls a unit that was coming down back up to its height.
TEST_F(Selection, AnAttackClickCallsADescendingUnitBackUp) {
    const i32 t = tank(100, 100);
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, t);
    object_table[t].state_flags = STATEF_HOLD;
    object_table[t].vel_z = -2.0f;
    object_table[t].state_data_4 = 128;
    placement_table[t].altitude = 40;
    move(500, 300);
    hovered_target = enemy + 1;
    left(true);
    left(false);
    EXPECT_EQ(order_of(t).code, ORDER_ATTACK);
    EXPECT_EQ(object_table[t].state_flags & STATEF_HOLD, 0u);
    EXPECT_EQ(object_table[t].vel_z, 0.0f);
    EXPECT_EQ(placement_table[t].altitude, 128);
}

// An S attack given with Shift waits behind what the units are doing, as
// every other order of the player's does.
TEST_F(Selection, AnEngageGivenWithShiftIsQueued) {
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    const i32 a = tank(100, 100), b = tank(120, 100);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "without Shift");
        obj_reset_command_lists();
        queued_order_count = 0;
        for (i32 r : {a, b}) object_table[r].selection = MARK_SELECTED;
        hud_multi_selection_count = 1;
        if (shift) key(VK_SHIFT, true);
        attack_share_flags = SHARE_ENGAGE;
        hud_order_group_to_target(1, enemy);
        attack_share_flags = 0;
        if (shift) key(VK_SHIFT, false);
        for (i32 r : {a, b}) {
            const GivenOrder g = order_of(r);
            EXPECT_EQ(g.code, ORDER_ROE_ENGAGE);
            EXPECT_EQ(g.target_id, object_table[enemy].id);
            EXPECT_EQ(g.queued, shift);
        }
    }
}

// In a network game an S attack still sends the units the player may not
// command: they close in on the target by a plain move.
TEST_F(Selection, ANetworkEngageMovesTheUnitsThatTakeNoAttack) {
    const i32 enemy = tank(500, 300, SIDE_OTHER);
    const i32 a = tank(100, 100), builder = tank(120, 100);
    object_table[builder].primary_command = CMD_BUILDER;
    for (i32 r : {a, builder}) object_table[r].selection = MARK_SELECTED;
    hud_multi_selection_count = 1;
    start_network_game(0);
    for (const i32 flags : {0, SHARE_ENGAGE}) {
        obj_reset_command_lists();
        attack_share_flags = flags;
        hud_order_group_to_target(1, enemy);
        attack_share_flags = 0;
        const GivenOrder g = order_of(builder);
        EXPECT_EQ(g.code, flags ? ORDER_MOVE : 0) << flags;
        if (flags) EXPECT_EQ(g.target_id, object_table[enemy].id);
        EXPECT_EQ(order_of(a).code, flags ? ORDER_ROE_ENGAGE : ORDER_ATTACK) << flags;
    }
    net_state = NET_STATE_OFF;
}

}  // namespace

}  // namespace selection_test_cpp
