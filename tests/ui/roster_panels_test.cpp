// The unit roster and the target panel, driven as the player drives them:
// injected mouse and keys, one mission-loop frame at a time (the view's
// clicks where no panel claims the mouse, then the panels in the loop's
// order). The roster's order, page, scrolling and clicks; the status
// letters; which enemies the target panel lists, the attacks its clicks
// give, and its offset while targets die.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/unit_services.h"
#include "ai/weapon_reach.h"
#include "ai/wrecks_drones.h"
#include "commands_fixture.h"
#include "platform/draw_target.h"
#include "script/command_script.h"
#include "sim/armour_classes.h"
#include "sim/mission_state.h"
#include "sim/object_flags.h"
#include "sim/spawn.h"
#include "ui/command_panel.h"
#include "ui/hot_rects.h"
#include "ui/hud_panels.h"
#include "ui/hud_roster.h"
#include "ui/panel_grid.h"
#include "ui/view_requests.h"

namespace roster_panels_test_cpp {

namespace {

// The distance the test guns reach. The tests on range place enemies at 20 short of it and 200
// beyond it, so changing it moves them along.
constexpr i32 REACH = 300;
// The scroll arrows, from the panel's corner (16 x 16 without their art).
constexpr i32 ARROW_X = 764, ARROW_UP_Y = 499, ARROW_DOWN_Y = 552;

// Runs the panels against a pixel buffer in memory. The input helpers inject an event and then run
// loop_frame, so when one returns the panels have already reacted and the globals can be checked.
struct Roster : CommandWorld {
    // The buffer draw_target points into, 800 pixels to a row. The health bar test reads it back
    // with the same row length.
    std::vector<u16> pixels = std::vector<u16>(static_cast<size_t>(800) * 600, 0);
    i32 gun = 0;

    // The base set-up runs before the panel state is put in order and before the gun is added to
    // the definitions. The flags are cleared by hand because they are globals that another test
    // may have left set.
    void SetUp() override {
        CommandWorld::SetUp();
        draw_target = DrawTarget{pixels.data(), pixels.data(), 800, 600, 0, 0, 800, 600};
        hud_reset_panels();
        ui_reset_hot_rects();
        target_panel_view = 0;
        target_board_flag = 0;
        simulation_paused = 0;
        gun = add_def("Gun", DEF_TYPE_PROJECTILE);
    }
    // draw_target points into this fixture's own buffer, so it has to be emptied before the
    // fixture is destroyed.
    void TearDown() override {
        draw_target = {};
        target_panel_view = 0;
        CommandWorld::TearDown();
    }

    // One frame in the mission loop's order.
    void loop_frame() {
        // The pump takes in the injected input. The mouse position is then used as the world
        // position too, so a test can click an object in the view by its own world coordinates.
        plat_pump_frame();
        mouse_world_x = mouse_x;
        mouse_world_y = mouse_y;
        // This runs before ui_start_hot_rect_frame, so whether a panel claims the mouse depends on
        // the areas registered in the frame before. A click on a panel therefore needs a frame
        // with the mouse already there, or at least the panel already drawn.
        if (!ui_hot_rect_under_mouse()) {
            hud_handle_view_click();
            // Asked again because the view click just handled may have started a drag or changed
            // what lies under the mouse.
            if (!ui_hot_rect_under_mouse() && !drag_active) {
                hud_click_hovered_unit(0);
                hud_handle_attack_click();
            }
        }
        ui_start_hot_rect_frame();
        // Cleared before the panels run, so that what is set afterwards comes from this frame. The
        // cell helpers depend on it: an arrow that no panel fills in keeps row_plus_one at 0 and
        // reads as row -1.
        hud_hovered_object = hovered_target = hovered_neutral = hovered_fire_target = hovered_idle_unit = 0;
        pointer_arrow[0] = pointer_arrow[1] = PointerArrow{};
        const bool ctrl = plat_key_down(VK_CONTROL) != 0;
        // The roster shows when there is no single selected unit, which includes a
        // multi-selection, and also while Ctrl is held or a pick waits for a unit. Picking an
        // attack target overrides all three.
        if ((hud_selected_unit == -1 || ctrl || hud_pick_pending) && !attack_mode) {
            if (!target_panel_view) hud_draw_children_panel(1);
            // A waiting pick shows the roster to choose from, but the selected unit's panels still
            // have to run beside it, since the pick belongs to that unit.
            if (hud_pick_pending) {
                hud_draw_task_force_panel(1);
                hud_draw_selected_unit_panel(1);
            }
        } else if (!target_panel_view) {
            hud_draw_task_force_panel(1);
            hud_draw_selected_unit_panel(1);
        }
        // attack_mode is read again here, so a change made by one of the panels above already
        // decides whether the targets show in this same frame.
        if (attack_mode || target_panel_view) hud_draw_target_panel(1, target_panel_view);
        // With Shift held and something selected, the drag box is left alone, so Shift-clicks do
        // not begin a new box selection.
        if (!plat_key_down(VK_SHIFT) || !hud_has_selection()) hud_update_drag_box(0);
        // Runs last and does its own search in the view, which is why tests find hovered_target
        // and hud_hovered_object at 0 after hovering a panel cell.
        hud_update_hovered_object(0);
    }
    void loop_frames(i32 n) {
        for (i32 i = 0; i < n; ++i) loop_frame();
    }
    void hover(i32 x, i32 y) {
        inject_mouse_move(x, y);
        loop_frame();
    }
    void button(i32 host_button, bool down) {
        inject_mouse_button(host_button, down);
        loop_frame();
    }
    // Takes three frames: move, press and release. Moving first lets the panel see the mouse over
    // the cell before the button goes down.
    void click_at(i32 x, i32 y, i32 host_button = HOST_BUTTON_LEFT) {
        hover(x, y);
        button(host_button, true);
        button(host_button, false);
    }
    // Ten pixels in from the cell's corner, so the mouse is inside the cell and not on its border.
    // The cell number counts from the top of the page, not of the list, so a scrolled panel shows
    // another row there.
    void click_cell(i32 n, i32 host_button = HOST_BUTTON_LEFT) {
        const GridCell c = hud_grid_cell(n);
        click_at(c.x + 10, c.y + 10, host_button);
    }
    // The row cell n shows, read as the player would: hovering it.
    i32 row_in_cell(i32 n) {
        const GridCell c = hud_grid_cell(n);
        hover(c.x + 10, c.y + 10);
        // The arrow stores the row plus one, so an empty cell gives -1.
        return pointer_arrow[0].row_plus_one - 1;
    }
    // Works like row_in_cell, but reads the second pointer arrow, the one the target panel fills
    // in.
    i32 target_in_cell(i32 n) {
        const GridCell c = hud_grid_cell(n);
        hover(c.x + 10, c.y + 10);
        return pointer_arrow[1].row_plus_one - 1;
    }
    // Left button held over an arrow for n frames.
    void hold_arrow(i32 arrow_y, i32 frames) {
        // Eight pixels in is the middle of the 16 x 16 arrow.
        hover(panel_x + ARROW_X + 8, panel_y + arrow_y + 8);
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        // The press and the first of these frames coincide, so n frames give n steps of scrolling;
        // the release frame after them adds none. Holding for 4 frames from offset 0 ends at 4.
        loop_frames(frames);
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        loop_frame();
        hover(10, 10);
    }
    // Runs no frame itself. A test that reads a list straight afterwards has to call
    // plat_pump_frame first; one that goes on to hover or click gets the key taken in by that
    // frame.
    void hold_key(i32 vk) {
        inject_key(static_cast<u32>(vk), true);
        held_keys.push_back(vk);
    }
    void let_go(i32 vk) { inject_key(static_cast<u32>(vk), false); }

    // A tank on the move (not idle) at (x, y), its ground gun reaching REACH.
    i32 armed_tank(i32 x, i32 y, u8 side = SIDE_OWN) {
        const i32 r = tank(x, y, side);
        ObjectRecord& o = object_table[r];
        o.slot_weapon[ENGAGE_GROUND_TO_GROUND] = gun;
        o.slot_p4[ENGAGE_GROUND_TO_GROUND] = REACH;
        o.slot_flags[ENGAGE_GROUND_TO_GROUND] = WEAPON_HITS_GROUND;
        // Both the process and the speed are set, because a unit is idle only without either: the
        // status letter test clears both to get a unit with no letter.
        o.process = ai_state_patrol_around;
        o.vel_x = 1.0f;
        return r;
    }
    // The enemy carries no REACH gun of its own. OBJF_SEEN is what makes it a possible target; a
    // plain enemy tank without the flag is never offered.
    i32 spotted_enemy(i32 x, i32 y) {
        const i32 r = tank(x, y, SIDE_OTHER);
        object_table[r].flags |= OBJF_SEEN;
        return r;
    }
    // Asks for the list directly, without drawing a frame, so it shows the state as it is now. The
    // buffer is given its full size first and then cut to the number of rows reported.
    static std::vector<i32> roster_rows() {
        std::vector<i32> rows(PANEL_LIST_MAX);
        rows.resize(static_cast<size_t>(hud_list_roster_rows(rows.data())));
        return rows;
    }
    // Built like roster_rows. The call also updates the global target_count, which one of the
    // tests checks.
    static std::vector<i32> targets() {
        std::vector<i32> rows(PANEL_LIST_MAX);
        rows.resize(static_cast<size_t>(hud_count_targets_in_range(rows.data())));
        return rows;
    }
};

// --- Roster --------------------------------------------------------------------------

TEST_F(Roster, ThirtyTanksShowAFullPageAndScrollToAFullLastPage) {
    std::vector<i32> tanks;
    // The fixture's world has no map: everything lies within 200 of it.
    for (i32 i = 0; i < 30; ++i) tanks.push_back(armed_tank(20 + (i % 10) * 18, 40 + (i / 10) * 60));
    hover(10, 450);
    const std::vector<i32> rows = roster_rows();
    ASSERT_EQ(rows.size(), 30u);
    EXPECT_EQ(row_in_cell(0), rows[0]);
    EXPECT_EQ(row_in_cell(20), rows[20]) << "21 cells, column by column";
    // Holding the button on the down arrow scrolls a row a frame, and never
    // past a full last page.
    hold_arrow(ARROW_DOWN_Y, 4);
    EXPECT_EQ(roster_scroll, 4);
    hold_arrow(ARROW_DOWN_Y, 30);
    // 30 tanks less 21 cells leave 9 as the highest offset, so the 30 frames of holding stop there
    // and the last cell shows rows[29].
    EXPECT_EQ(roster_scroll, 9);
    EXPECT_EQ(row_in_cell(0), rows[9]);
    EXPECT_EQ(row_in_cell(20), rows[29]) << "the last page is full";
    hold_arrow(ARROW_UP_Y, 3);
    EXPECT_EQ(roster_scroll, 6);
    // Fewer tanks, and the offset follows the list.
    for (i32 i = 0; i < 5; ++i) obj_clear_row(tanks[static_cast<size_t>(i)]);
    // 25 tanks are left, so the highest offset is now 25 - 21 = 4 and the stored 6 has to come
    // down to it in one frame.
    loop_frame();
    EXPECT_EQ(roster_scroll, 4);
    for (i32 i = 5; i < 12; ++i) obj_clear_row(tanks[static_cast<size_t>(i)]);
    loop_frame();
    EXPECT_EQ(roster_scroll, 0) << "18 tanks fit on one page";
    EXPECT_EQ(row_in_cell(18), -1) << "no cell past the list";
}

TEST_F(Roster, ArrowsShowOnlyForALongList) {
    // Exactly a full page, the longest list that still needs no scrolling. Holding the button
    // where the down arrow would stand must then do nothing.
    for (i32 i = 0; i < 21; ++i) armed_tank(20 + i * 8, 40);
    hold_arrow(ARROW_DOWN_Y, 5);
    EXPECT_EQ(roster_scroll, 0) << "a list that fits has no arrows";
}

TEST_F(Roster, PackagesComeFirstAndUnitsOfNoPackageByDefinition) {
    const i32 scout_def = add_def("Scout", DEF_TYPE_LAND, 3, 2.0f);
    const i32 plane_def = add_def("Plane", DEF_TYPE_AIR, 0, 8.0f);
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40);
    const i32 scout = spawn(scout_def, 100, 40, SIDE_OWN);
    const i32 c = armed_tank(130, 40);
    // Higher package numbers come first, so d with 7 goes ahead of c with 5, although c stands
    // earlier in the table.
    group_package(object_table[c]) = 5;
    const i32 d = armed_tank(160, 40);
    group_package(object_table[d]) = 7;
    // Neither an aircraft nor an enemy is a land unit of the player's.
    spawn(plane_def, 190, 40, SIDE_OWN);
    armed_tank(180, 40, SIDE_OTHER);
    // Units of no package keep the table's order among equal definitions;
    // one pass carries a higher definition past the lower ones behind it.
    std::swap(object_table[scout].def, object_table[a].def);
    // After the swap a has the higher definition. The pass starts from a, b, scout, carries a past
    // b and then past the scout, and ends with b, scout, a.
    const std::vector<i32> expected = {d, c, b, scout, a};
    EXPECT_EQ(roster_rows(), expected);
}

// The order the roster's bubble passes give, written out as passes: the
// sort that stands in for them must give the same list for any packages
// (a negative one from a save included) and definitions.
TEST_F(Roster, TheSortGivesTheBubblePassesOrder) {
    const i32 second_def = add_def("Tank B", DEF_TYPE_LAND, 0, 2.0f);
    // A fixed seed makes the same 200 tanks on every run, so a failure can be repeated. The
    // unsigned arithmetic may wrap.
    u32 seed = 77;
    const auto next = [&seed](i32 range) {
        seed = seed * 214013u + 2531011u;
        return static_cast<i32>((seed >> 16) & 0x7FFF) % range;
    };
    // The values lie on both sides of 3, below which a unit counts as having no package here. The
    // count of eight must match next(8) below.
    const i32 packages[] = {0, 1, 2, 3, 4, 9, 40, -5};
    std::vector<i32> table;
    for (i32 i = 0; i < 200; ++i) {
        const i32 r = armed_tank(20 + next(150), 20 + next(150));
        group_package(object_table[r]) = packages[next(8)];
        if (next(2)) object_table[r].def = second_def;
        table.push_back(r);
    }
    // Compared unsigned, so -5 becomes a huge number: it sorts ahead of every other package and is
    // not taken for one below 3.
    const auto package = [](i32 r) { return static_cast<u32>(group_package(object_table[r])); };
    // Neighbours swap only when the first is strictly lower, so the order falls by package and
    // units of equal package keep the table's order.
    std::vector<i32> bubbled = table;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < bubbled.size(); ++i)
            if (package(bubbled[i]) < package(bubbled[i + 1])) {
                std::swap(bubbled[i], bubbled[i + 1]);
                swapped = true;
            }
    }
    // This is a single pass on purpose and does not fully sort: definitions 2, 1, 1 become 1, 1,
    // 2, but 2, 2, 1 become 2, 1, 2. Replacing it with a complete sort would give a different
    // list. Both neighbours must be below package 3 to change places.
    for (size_t i = 1; i < bubbled.size(); ++i)
        if (package(bubbled[i]) < 3 && package(bubbled[i - 1]) < 3 &&
            object_table[bubbled[i]].def < object_table[bubbled[i - 1]].def)
            std::swap(bubbled[i], bubbled[i - 1]);
    EXPECT_EQ(roster_rows(), bubbled);
}

TEST_F(Roster, ListingRules) {
    // One carrier serves all the cases, while each case gets a new row of its own.
    const i32 carrier = armed_tank(40, 40);
    struct Case {
        const char* what;
        void (*set)(i32 row, i32 carrier);
        bool listed;
    };
    const Case cases[] = {
        {"a plain tank", [](i32, i32) {}, true},
        {"a unit in a container state the panels never list", [](i32 r, i32) { object_table[r].carry_state = 3; }, false},
        {"a package leader still unloading", [](i32 r, i32) { object_table[r].carry_state = CARRY_UNLOADING; }, true},
        {"a unit waiting for a command-list order",
         [](i32 r, i32) { object_table[r].carry_state = CARRY_AWAITING_ORDER; }, false},
        {"a supply unit waiting for its order",
         [](i32 r, i32) {
             // The same waiting state as in the case before; the supply command alone turns the
             // answer round.
             object_table[r].carry_state = CARRY_AWAITING_ORDER;
             object_table[r].primary_command = CMD_SUPPLY;
         },
         true},
        {"a passenger of a carrier that is never listed",
         [](i32 r, i32 c) {
             // carrier holds the row plus one, so that 0 can mean not carried.
             object_table[r].carrier = c + 1;
             object_table[c].carry_state = CARRY_NOT_LISTED;
         },
         false},
        {"a passenger of a flying carrier",
         [](i32 r, i32 c) {
             object_table[r].carrier = c + 1;
             placement_table[c].altitude = 300;
         },
         false},
        {"a passenger of a flying carrier whose clicks pass to it",
         [](i32 r, i32 c) {
             object_table[r].carrier = c + 1;
             placement_table[c].altitude = 300;
             // Only this state differs from the case before: a carrier that passes its clicks on
             // keeps its passengers listed even in the air.
             object_table[c].carry_state = CARRY_PASSES_CLICKS;
         },
         true},
        {"a unit flying off the map", [](i32 r, i32) { object_table[r].process = ai_state_fly_off; }, false},
        {"a unit far outside the map on the ground", [](i32 r, i32) { placement_table[r].x = -500.0f; }, false},
        {"a plane far outside the map",
         [](i32 r, i32) {
             placement_table[r].x = -500.0f;
             // The position is the same as in the tank's case above, so it is the plane mode that
             // lifts the limit of the map.
             object_table[r].mode_byte = MODE_PLANE;
         },
         true},
        {"a member of a package group",
         [](i32 r, i32 c) {
             // The row and the carrier share group 9 with the carrier as leader. The tested row is
             // thus a plain member, and only its leader may stand for it in the list.
             group_id(object_table[r]) = 9;
             group_leader_row(object_table[r]) = c;
             group_id(object_table[c]) = 9;
             group_leader_row(object_table[c]) = c;
         },
         false},
    };
    for (const Case& k : cases) {
        const i32 row = armed_tank(100, 100);
        k.set(row, carrier);
        const std::vector<i32> rows = roster_rows();
        // Counting, not just finding, also catches a row that is listed twice.
        EXPECT_EQ(std::count(rows.begin(), rows.end(), row), k.listed ? 1 : 0) << k.what;
        obj_clear_row(row);
        // Cases change the shared carrier, so its carrying state, altitude and group id are put
        // back here. A new case that changes something else on the carrier must have it restored
        // here too.
        object_table[carrier].carry_state = 0;
        placement_table[carrier].altitude = 0;
        group_id(object_table[carrier]) = 0;
    }
}

// The object that replaces another when its appearance ends keeps the
// carrying state of what it replaced, at least "waiting for its order", so
// the roster treats it as it treats a part just raised on a site: a supply
// unit is listed, any other unit waits unlisted, and one lodged ahead stays out.
TEST_F(Roster, ASuccessorIsListedAsAPartRaisedOnASiteIs) {
    struct Case {
        const char* what;
        i32 command;
        u8 carry;
        bool listed;
    };
    for (const Case c : {Case{"a unit's successor", CMD_NONE, 0, false},
                         Case{"a supply unit's successor", CMD_SUPPLY, 0, true},
                         Case{"a supply unit's successor, lodged ahead", CMD_SUPPLY, CARRY_NOT_LISTED, false}}) {
        const i32 scaffold_def = add_def("Scaffold", DEF_TYPE_LAND, 3, 0.0f);
        const i32 next_def = add_def("Depot truck", DEF_TYPE_LAND, 3, 2.0f);
        // Names the definition of the object that takes the scaffold's place.
        resource_def_table[scaffold_def].anim_spawn = next_def;
        // The command is set on the definition, not on an object, because the successor does not
        // exist until ai_replace_with_successor makes it.
        resource_def_table[next_def].primary_command = c.command;
        const i32 scaffold = spawn(scaffold_def, 100, 100, SIDE_OWN);
        object_table[scaffold].carry_state = c.carry;
        ai_replace_with_successor(scaffold);
        // The new row is not handed back, so it is looked up by its definition. Free rows and
        // objects already ending are passed over, and the assertion below catches the case where
        // nothing was made.
        i32 next = -1;
        for (i32 r = static_object_count; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].def == next_def && object_table[r].process != obj_state_end) next = r;
        ASSERT_GE(next, 0) << c.what;
        const std::vector<i32> rows = roster_rows();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), next), c.listed ? 1 : 0) << c.what;
        obj_clear_row(next);
        obj_clear_row(scaffold);
    }
}

TEST_F(Roster, TheShownPackageAndTheClassDecideUnlessCtrlIsHeld) {
    const i32 plane_def = add_def("Plane", DEF_TYPE_AIR, 0, 8.0f);
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40);
    group_package(object_table[b]) = 4;
    const i32 plane = spawn(plane_def, 100, 40, SIDE_OWN);
    // Showing package 4 leaves b alone in the list. Ctrl lifts that limit and brings a back,
    // behind b because its package is lower, while the plane stays out as it is no land unit.
    info_package = 4;
    EXPECT_EQ(roster_rows(), std::vector<i32>{b});
    hold_key(VK_CONTROL);
    // The list is read without a frame in between, so the key has to be pumped in by hand.
    plat_pump_frame();
    EXPECT_EQ(roster_rows(), (std::vector<i32>{b, a}));
    let_go(VK_CONTROL);
    plat_pump_frame();
    info_package = 0;
    // With no package shown, the class alone decides, and asking for aircraft replaces the land
    // units by the plane.
    info_class = DEF_TYPE_AIR;
    EXPECT_EQ(roster_rows(), std::vector<i32>{plane});
}

TEST_F(Roster, ClickSelectsCtrlClickAddsAndAClickOnASelectedUnitTakesItOut) {
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40), c = armed_tank(100, 40);
    hover(10, 450);
    const std::vector<i32> rows = roster_rows();
    // The roster is not scrolled and the list order does not change during the test, so a row's
    // place in the list is also its cell. A missing row would give the cell just past the list.
    const auto cell_of = [&](i32 row) { return static_cast<i32>(std::find(rows.begin(), rows.end(), row) - rows.begin()); };
    click_cell(cell_of(a));
    EXPECT_EQ(hud_selected_unit, a);
    EXPECT_EQ(hud_multi_selection_count, 0);
    // The roster shows while Ctrl is held: Ctrl-clicks add b and c.
    hold_key(VK_CONTROL);
    click_cell(cell_of(b));
    EXPECT_EQ(hud_selected_unit, -1);
    // With two units selected this reads 1 and hud_selected_unit is -1. A single selection is kept
    // the other way round: the count is 0 and hud_selected_unit holds the row.
    EXPECT_EQ(hud_multi_selection_count, 1);
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, b}));
    click_cell(cell_of(c));
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, b, c}));
    // The release is taken in by the hover of the next click, so that click already counts as a
    // plain one.
    let_go(VK_CONTROL);
    // A multi-selection shows the roster: a plain click on a selected cell
    // takes that unit out; with one left, it is the single selection.
    click_cell(cell_of(b));
    EXPECT_EQ(selected_rows(), (std::vector<i32>{a, c}));
    EXPECT_EQ(hud_multi_selection_count, 1);
    click_cell(cell_of(a));
    EXPECT_EQ(selected_rows(), std::vector<i32>{c});
    // Down from two units to one, the selection changes form: the unit left over moves into
    // hud_selected_unit and the count goes back to 0.
    EXPECT_EQ(hud_selected_unit, c);
    EXPECT_EQ(hud_multi_selection_count, 0);
}

TEST_F(Roster, ThePlainClickReplacesTheSelectionAndTheLastOneOutDropsIt) {
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40);
    // Builds a multi-selection by hand: the marks on the units and the count have to agree, as
    // they would after real clicks.
    object_table[a].selection = MARK_SELECTED;
    object_table[b].selection = MARK_SELECTED;
    hud_multi_selection_count = 1;
    const i32 c = armed_tank(100, 40);
    hover(10, 450);
    const std::vector<i32> rows = roster_rows();
    const auto cell_of = [&](i32 row) { return static_cast<i32>(std::find(rows.begin(), rows.end(), row) - rows.begin()); };
    click_cell(cell_of(c));
    EXPECT_EQ(selected_rows(), std::vector<i32>{c});
    EXPECT_EQ(hud_selected_unit, c);
    // With Ctrl the roster shows over a single selection; taking the last
    // unit out leaves nothing selected.
    hold_key(VK_CONTROL);
    click_cell(cell_of(c));
    EXPECT_TRUE(selected_rows().empty());
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(hud_has_selection(), 0);
}

TEST_F(Roster, CtrlAddsOnlyUnitsThatTakeGroupOrders) {
    const i32 builder = armed_tank(40, 40);
    // The command alone keeps the builder out; it still has the gun from armed_tank.
    object_table[builder].primary_command = CMD_BUILDER;
    const i32 transport = armed_tank(70, 40);
    object_table[transport].primary_command = CMD_TRANSPORT;
    // -1 means no weapon in the slot. armed_tank has filled this one, so it must be emptied to
    // make the transport unarmed.
    object_table[transport].slot_weapon[ENGAGE_GROUND_TO_GROUND] = -1;
    for (RowRef& p : object_table[transport].passengers) p = 0;
    hold_key(VK_CONTROL);
    hover(10, 450);
    const std::vector<i32> rows = roster_rows();
    const auto cell_of = [&](i32 row) { return static_cast<i32>(std::find(rows.begin(), rows.end(), row) - rows.begin()); };
    click_cell(cell_of(builder));
    click_cell(cell_of(transport));
    EXPECT_TRUE(selected_rows().empty()) << "a builder and an unarmed transport stay out";
    // A weapon in another slot is enough to let the transport in; its ground slot is still empty.
    object_table[transport].slot_weapon[4] = gun;
    click_cell(cell_of(transport));
    EXPECT_EQ(selected_rows(), std::vector<i32>{transport});
}

TEST_F(Roster, AWaitingPickTakesTheClickedUnit) {
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40);
    click(40, 40);
    ASSERT_EQ(hud_selected_unit, a);
    hud_command_mode = 8;  // support: the panel waits for the unit to protect
    // This frame lets the selected unit's panels see the new mode and raise hud_pick_pending. Only
    // from the next frame on does the roster show beside them.
    loop_frame();
    ASSERT_EQ(hud_pick_pending, 1);
    hover(10, 450);
    const std::vector<i32> rows = roster_rows();
    EXPECT_EQ(rows, std::vector<i32>{b}) << "the selected unit is not offered";
    click_cell(0);
    EXPECT_EQ(order_of(a).code, ORDER_PROTECT);
    // The order keeps the target's id, not its table row.
    EXPECT_EQ(order_of(a).target_id, object_table[b].id);
    EXPECT_EQ(hud_pick_pending, 0);
    EXPECT_EQ(hud_selected_unit, a) << "the pick leaves the selection alone";
}

TEST_F(Roster, HoverNamesTheUnitAndARightClickCentresOnIt) {
    const i32 a = armed_tank(40, 40), b = armed_tank(70, 40);
    std::strcpy(object_table[b].name_flag, "Bravo 2");
    // This state is what puts "Unloading: " before the name in the hover text.
    object_table[b].carry_state = CARRY_UNLOADING;
    std::strcpy(object_table[a].name_flag, "Alpha 1");
    const std::vector<i32> rows = roster_rows();
    const i32 cell = static_cast<i32>(std::find(rows.begin(), rows.end(), b) - rows.begin());
    EXPECT_EQ(row_in_cell(cell), b);
    EXPECT_STREQ(hover_text + 4, "Unloading: Bravo 2");
    EXPECT_EQ(info_unit, b + 1);
    EXPECT_EQ(hud_hovered_object, 0) << "the view's own hover search runs after the panels";
    // Starts the camera away from the unit, so that 70 and 40 afterwards can only come from the
    // click.
    camera_x = camera_y = 0;
    click_cell(cell, HOST_BUTTON_RIGHT);
    EXPECT_EQ(camera_x, 70);
    EXPECT_EQ(camera_y, 40);
    EXPECT_EQ(hud_selected_unit, -1) << "a right click selects nothing";
}

TEST_F(Roster, AUnitInACarriedCarrierIsDimmedAndTakesNoClicks) {
    const i32 ship = armed_tank(40, 40), truck = armed_tank(40, 40), rider = armed_tank(40, 40);
    // Two levels deep: the rider sits in the truck and the truck in the ship. The truck passes
    // clicks on, which keeps the rider in the list, but since the truck is carried itself the
    // click must have no effect.
    object_table[truck].carrier = ship + 1;
    object_table[truck].carry_state = CARRY_PASSES_CLICKS;
    object_table[rider].carrier = truck + 1;
    const std::vector<i32> rows = roster_rows();
    const i32 cell = static_cast<i32>(std::find(rows.begin(), rows.end(), rider) - rows.begin());
    // Without this check a rider missing from the list would send the click to an empty cell, and
    // the test would pass for the wrong reason.
    ASSERT_LT(cell, static_cast<i32>(rows.size()));
    click_cell(cell);
    EXPECT_EQ(hud_has_selection(), 0);
}

TEST_F(Roster, StatusLetters) {
    const i32 coupled_def = add_def("Coupled", DEF_TYPE_LAND, ARMOR_INFANTRY_COUPLED, 1.0f);
    struct Case {
        const char* what;
        void (*set)(i32 row, i32 other);
        char letter;
    };
    const Case cases[] = {
        {"a unit on the move", [](i32, i32) {}, 'A'},
        {"a unit fighting", [](i32 r, i32) { object_table[r].flags |= OBJF_ENGAGED; }, 'F'},
        {"an idle unit",
         [](i32 r, i32) {
             // Both the process and the speed have to go before the unit counts as idle.
             object_table[r].process = nullptr;
             object_table[r].vel_x = 0.0f;
         },
         '\0'},
        {"an idle unit waiting for a command-list order",
         [](i32 r, i32) {
             object_table[r].process = nullptr;
             object_table[r].carry_state = CARRY_AWAITING_ORDER;
         },
         'A'},
        {"a loaded transport",
         [](i32 r, i32 o) {
             object_table[r].primary_command = CMD_TRANSPORT;
             // A passenger slot is given the row as it is, while carrier is given the row plus
             // one. The count has to be set along with the slot.
             object_table[r].passengers[0] = o;
             object_table[r].passenger_count = 1;
         },
         'B'},
        {"a carried unit", [](i32 r, i32 o) { object_table[r].carrier = o + 1; }, 'B'},
        {"a package leader unloading", [](i32 r, i32) { object_table[r].carry_state = CARRY_UNLOADING; }, 'B'},
    };
    for (const Case& k : cases) {
        const i32 row = armed_tank(100, 100), other = armed_tank(120, 100);
        k.set(row, other);
        // A null character stands for no letter at all.
        EXPECT_EQ(hud_roster_status_letter(row), k.letter) << k.what;
        obj_clear_row(row);
        obj_clear_row(other);
    }
    // Coupled infantry and the transport that carries it alone.
    const i32 carrier = armed_tank(100, 100);
    // The man and his carrier are linked in both directions, because each of the two is asked for
    // its own letter and has to find the other.
    const i32 man = spawn(coupled_def, 100, 100, SIDE_OWN);
    object_table[carrier].primary_command = CMD_TRANSPORT;
    object_table[carrier].passengers[0] = man;
    object_table[carrier].passenger_count = 1;
    object_table[man].carrier = carrier + 1;
    EXPECT_EQ(hud_roster_status_letter(carrier), 'C');
    EXPECT_EQ(hud_roster_status_letter(man), 'C');
    // With a second passenger the pair is no longer alone, and both letters fall back from C to B.
    object_table[carrier].passengers[1] = armed_tank(100, 100);
    object_table[carrier].passenger_count = 2;
    EXPECT_EQ(hud_roster_status_letter(carrier), 'B') << "not alone: a loaded transport";
    EXPECT_EQ(hud_roster_status_letter(man), 'B') << "not alone: a carried unit";
}

// A dropper at work in the air shows E while it patrols, else F or A, with
// its health bar unless it is loading or unloading; on the ground, out of
// drops or with nothing to drop it is any other unit.
TEST_F(Roster, ADropperAtWorkShowsEWhilePatrollingAndItsHealth) {
    const i32 layer_def = add_def("Layer", DEF_TYPE_LAND, 3, 2.0f);
    const i32 mine_def = add_def("Mine", DEF_TYPE_BARRIER);
    struct Case {
        const char* what;
        void (*set)(i32 row);
        char letter;
        bool bar;
    };
    const Case cases[] = {
        {"patrolling", [](i32) {}, 'E', true},
        {"flying a plane's patrol", [](i32 r) { object_table[r].process = ai_state_plane_patrol; }, 'E', true},
        {"on its way", [](i32 r) { object_table[r].process = ai_state_go_to_location; }, 'A', true},
        {"fighting on its way",
         [](i32 r) {
             object_table[r].process = ai_state_go_to_location;
             object_table[r].flags |= OBJF_ENGAGED;
         },
         'F', true},
        {"a supply dropper patrolling while it waits for its order",
         [](i32 r) {
             // The letter stays E, since the unit is still patrolling, but the waiting state takes
             // the health bar away. Letter and bar are thus decided separately.
             object_table[r].primary_command = CMD_SUPPLY;
             object_table[r].carry_state = CARRY_AWAITING_ORDER;
         },
         'E', false},
        {"on the ground", [](i32 r) { placement_table[r].altitude = 0; }, 'A', false},
        {"with its last drop gone", [](i32 r) { object_table[r].ammo = 0; }, 'A', false},
        {"with more drops than a load", [](i32 r) { object_table[r].ammo = 31; }, 'A', false},
        {"with nothing to drop", [](i32 r) { object_table[r].build_state = 0; }, 'A', false},
        {"a builder", [](i32 r) { object_table[r].primary_command = CMD_BUILDER; }, 'A', false},
    };
    const GridCell cell = hud_grid_cell(0);
    // Counts the lit pixels of one line of the bar in cell 0: 28 pixels wide, starting 3 in from
    // the left and 21 down from the top of the cell.
    const auto bar_pixels = [&] {
        i32 n = 0;
        for (i32 x = cell.x + 3; x < cell.x + 3 + 28; ++x) n += pixels[static_cast<size_t>(cell.y + 21) * 800 + static_cast<size_t>(x)] != 0;
        return n;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const i32 row = spawn(layer_def, 100, 100, SIDE_OWN);
        ObjectRecord& o = object_table[row];
        // The state of a dropper at work, on which the first case passes unchanged. The others
        // alter part of it after this point. Ammo of 30 is still a valid load, whereas 0 and 31
        // are not.
        o.primary_command = CMD_DROP;
        o.process = ai_state_patrol_around;
        o.vel_x = 1.0f;
        o.ammo = 30;
        o.build_state = mine_def;
        // Full health, so that a bar that is drawn lights all 28 pixels.
        o.max_health = o.unit_health = 100;
        placement_table[row].altitude = 40;
        k.set(row);
        EXPECT_EQ(hud_roster_status_letter(row), k.letter);
        EXPECT_EQ(hud_roster_shows_health_bar(row) != 0, k.bar);
        // Wipes the picture of the case before, whose bar would otherwise be counted again.
        std::fill(pixels.begin(), pixels.end(), u16{0});
        hover(10, 10);
        // The unit has to be the only one listed, as the pixels are read from cell 0.
        ASSERT_EQ(roster_rows(), std::vector<i32>{row});
        EXPECT_EQ(bar_pixels() == 28, k.bar) << bar_pixels();
        obj_clear_row(row);
    }
}

// --- Targets ---------------------------------------------------------------------------

TEST_F(Roster, OnlySpottedEnemiesInReachAreListed) {
    const i32 shooter = armed_tank(100, 100);
    // 280 away, inside the reach of 300. The next enemy is 500 away, and the third is also at 280
    // but not spotted, so each one that is left out fails on a single count.
    const i32 near_seen = spotted_enemy(100 + REACH - 20, 100);
    const i32 far_seen = spotted_enemy(100 + REACH + 200, 100);
    const i32 near_unseen = tank(100, 100 + REACH - 20, SIDE_OTHER);
    const i32 friend_near = armed_tank(120, 120);
    (void)friend_near;
    hud_selected_unit = shooter;
    EXPECT_EQ(targets(), std::vector<i32>{near_seen});
    // Set by the listing itself, without a drawn frame.
    EXPECT_EQ(target_count, 1);
    // Without one selected unit, every spotted enemy.
    hud_selected_unit = -1;
    // Without a shooter the reach no longer matters, so the far enemy joins. The unseen one stays
    // out even now.
    EXPECT_EQ(targets(), (std::vector<i32>{near_seen, far_seen}));
    (void)near_unseen;
}

TEST_F(Roster, TargetsThatAreNeverListed) {
    const i32 satellite_def = add_def("Satellite", DEF_TYPE_SATELLITE);
    const i32 station_def = add_def("Station", DEF_TYPE_SUPPLY, ARMOR_SUPPLY_STATION);
    const i32 bridge_def = add_def("Bridge", DEF_TYPE_BRIDGE);
    struct Case {
        const char* what;
        i32 def;  // 0: a tank
        void (*set)(i32 row, i32 other);
        bool listed;
    };
    const Case cases[] = {
        {"a spotted tank", 0, [](i32, i32) {}, true},
        {"a satellite", satellite_def, [](i32, i32) {}, false},
        {"a supply station", station_def, [](i32, i32) {}, false},
        {"a bridge", bridge_def, [](i32, i32) {}, false},
        {"an own tank", 0, [](i32 r, i32) { placement_table[r].side = SIDE_OWN; }, false},
        {"a passenger riding hidden", 0, [](i32 r, i32 o) { object_table[r].carrier = o + 1; }, false},
        {"a passenger riding exposed",
         0,
         [](i32 r, i32 o) {
             object_table[r].carrier = o + 1;
             // The one difference from the hidden passenger above: a ground level other than zero
             // makes it a target.
             object_table[r].ground_level = 2.0f;
         },
         true},
        {"a member of a package group",
         0,
         [](i32 r, i32 o) {
             // The other row leads group 3, which makes the tested row a mere member.
             group_id(object_table[r]) = 3;
             group_leader_row(object_table[r]) = o;
         },
         false},
    };
    for (const Case& k : cases) {
        // A definition of 0 stands for the fixture's own tank; the other cases spawn the
        // definition they name.
        const i32 row = k.def ? spawn(k.def, 200, 200, SIDE_OTHER) : tank(200, 200, SIDE_OTHER);
        object_table[row].flags |= OBJF_SEEN;
        // Neutral, so it can be carrier or group leader for a case without being a target itself.
        const i32 other = tank(300, 300, SIDE_NEUTRAL);
        group_id(object_table[other]) = 3;
        group_leader_row(object_table[other]) = other;
        k.set(row, other);
        const std::vector<i32> rows = targets();
        EXPECT_EQ(std::count(rows.begin(), rows.end(), row), k.listed ? 1 : 0) << k.what;
        obj_clear_row(row);
        obj_clear_row(other);
        target_board_flag = 0;
    }
}

TEST_F(Roster, ThreeSelectedUnitsWithAHeldAttackTheClickedTarget) {
    std::vector<i32> units;
    for (i32 i = 0; i < 3; ++i) {
        units.push_back(armed_tank(40 + i * 40, 40));
        object_table[units.back()].selection = MARK_SELECTED;
    }
    // Marks on the units and a nonzero count make a multi-selection; hud_selected_unit stays at
    // -1.
    hud_multi_selection_count = MARK_SELECTED;
    const i32 first = spotted_enemy(200, 200);
    // The longest shot is from the first unit at (40, 40) to here, about 272, so all three units
    // have both targets in reach.
    const i32 second = spotted_enemy(260, 200);
    attack_mode = 1;
    // Together with attack_mode this is the state of waiting for a target. loop_frame then draws
    // the target panel and leaves the roster out.
    hud_command_mode = PICKING_ATTACK_MODE;
    hold_key('A');
    const std::vector<i32> listed = targets();
    // The targets come in table order, so cell 1 is the second enemy. Clicking that one, and not
    // cell 0, shows that the clicked cell decides.
    ASSERT_EQ(listed, (std::vector<i32>{first, second}));
    // Cleared first, so that the 1 checked below comes from this click.
    hud_selection_event = 0;
    click_cell(1);
    let_go('A');
    for (i32 u : units) {
        EXPECT_EQ(order_of(u).code, ORDER_ATTACK) << "unit " << u;
        EXPECT_EQ(order_of(u).target_id, object_table[second].id) << "unit " << u;
    }
    EXPECT_EQ(last_attack_target, second);
    EXPECT_EQ(attack_share_flags, 0);
    EXPECT_EQ(hud_selection_event, 1);  // for the mission's triggers
}

TEST_F(Roster, OneSelectedUnitAttacksAndTheTogglePanelDropsTheSelectionInstead) {
    const i32 unit = armed_tank(100, 100);
    const i32 enemy = spotted_enemy(200, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, unit);
    attack_mode = 1;
    hud_command_mode = PICKING_ATTACK_MODE;
    hud_selection_event = 0;
    click_cell(0);
    EXPECT_EQ(order_of(unit).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(unit).target_id, object_table[enemy].id);
    EXPECT_EQ(object_table[unit].order_serial, 0);
    // One attack ends the pick: both the mode and the command are back at 0, while the unit stays
    // selected.
    EXPECT_EQ(attack_mode, 0);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(hud_selected_unit, unit);
    EXPECT_EQ(hud_selection_event, 1);
    // T keeps the panel open without an attack pick: a click there drops the
    // selection and gives no order.
    obj_reset_command_lists();
    hud_selection_event = 0;
    // attack_mode is 0 by now, so this flag alone keeps the panel on screen. The command lists
    // were emptied above, so an order code of 0 afterwards proves that the click gave none.
    target_panel_view = 1;
    click_cell(0);
    EXPECT_EQ(hud_selected_unit, -1);
    EXPECT_EQ(order_of(unit).code, 0);
    EXPECT_EQ(hud_selection_event, 0);
}

// A unit coming down to land that is sent at a target from the panel goes
// back up to its height first, as it does from the view's attack click.
TEST_F(Roster, ATargetCellCallsADescendingUnitBackUp) {
    const i32 unit = armed_tank(100, 100);
    const i32 enemy = spotted_enemy(200, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, unit);
    // A landing in progress: the hold flag, a downward speed, and the height to return to in
    // state_data_4.
    object_table[unit].state_flags = STATEF_HOLD;
    object_table[unit].vel_z = -2.0f;
    object_table[unit].state_data_4 = 128;
    placement_table[unit].altitude = 0;  // down low, where its gun reaches the enemy
    attack_mode = 1;
    hud_command_mode = PICKING_ATTACK_MODE;
    click_cell(0);
    EXPECT_EQ(order_of(unit).code, ORDER_ATTACK);
    EXPECT_EQ(order_of(unit).target_id, object_table[enemy].id);
    EXPECT_EQ(object_table[unit].state_flags & STATEF_HOLD, 0u);
    EXPECT_EQ(object_table[unit].vel_z, 0.0f);
    // loop_frame moves no objects, so the height of 128 was set by the click at once and not
    // reached by climbing.
    EXPECT_EQ(placement_table[unit].altitude, 128);
}

TEST_F(Roster, ARightClickClosesThePickAndShiftKeepsItOpen) {
    const i32 unit = armed_tank(100, 100);
    spotted_enemy(200, 100);
    click(100, 100);
    ASSERT_EQ(hud_selected_unit, unit);
    attack_mode = 1;
    hud_command_mode = PICKING_ATTACK_MODE;
    // One enemy is in the list, so cell 10 is empty: a right click closes the pick without having
    // to hit a target.
    const GridCell c = hud_grid_cell(10);
    click_at(c.x + 4, c.y + 4, HOST_BUTTON_RIGHT);
    EXPECT_EQ(attack_mode, 0);
    EXPECT_EQ(hud_command_mode, 0);
    EXPECT_EQ(hud_pick_pending, 0);
    // Shift: the attack is given and the pick stays open for the next.
    attack_mode = 1;
    hud_command_mode = PICKING_ATTACK_MODE;
    // Also keeps loop_frame from updating the drag box, as a unit is selected.
    hold_key(VK_SHIFT);
    click_cell(0);
    EXPECT_EQ(order_of(unit).code, ORDER_ATTACK);
    EXPECT_EQ(attack_mode, 1);
    EXPECT_EQ(hud_command_mode, PICKING_ATTACK_MODE);
}

TEST_F(Roster, TheTargetOffsetStaysInsideTheListWhenTargetsDie) {
    std::vector<i32> enemies;
    for (i32 i = 0; i < 30; ++i) enemies.push_back(spotted_enemy(40 + (i % 10) * 30, 40 + (i / 10) * 60));
    // Opens the panel without a selected unit, so all 30 enemies are listed whatever their
    // distance.
    target_panel_view = 1;
    hover(10, 450);
    hold_arrow(ARROW_DOWN_Y, 40);
    EXPECT_EQ(target_scroll, 9);
    EXPECT_EQ(target_in_cell(20), enemies[29]);
    // Removes the last four, rows 29 to 26. With 26 left the offset drops from 9 to 26 - 21 = 5,
    // and cell 20 shows entry 25.
    for (i32 i = 0; i < 4; ++i) obj_clear_row(enemies[static_cast<size_t>(29 - i)]);
    loop_frame();
    EXPECT_EQ(target_scroll, 5) << "26 targets: the last page starts at the sixth";
    EXPECT_EQ(target_in_cell(20), enemies[25]);
    // Removes the first twenty, which leaves entries 20 to 25. Six targets fit on one page, so the
    // offset goes to 0 and cell 0 shows entry 20.
    for (i32 i = 0; i < 20; ++i) obj_clear_row(enemies[static_cast<size_t>(i)]);
    loop_frame();
    EXPECT_EQ(target_scroll, 0);
    EXPECT_EQ(target_in_cell(0), enemies[20]);
    // A stored offset from anywhere is held to the list when the panel runs.
    target_scroll = -7;
    loop_frame();
    EXPECT_EQ(target_scroll, 0);
    // Six targets need no scrolling, so an offset far too high ends at 0, just like the negative
    // one.
    target_scroll = 1000;
    loop_frame();
    EXPECT_EQ(target_scroll, 0);
}

TEST_F(Roster, HoveringATargetNamesItAndPointsAtIt) {
    const i32 enemy = spotted_enemy(230, 120);
    std::strcpy(object_table[enemy].name_flag, "Red Armour 1");
    target_panel_view = 1;
    EXPECT_EQ(target_in_cell(0), enemy);
    EXPECT_STREQ(hover_text + 4, "Red Armour 1");
    // The arrow takes the enemy's own position, not that of the cell under the mouse.
    EXPECT_EQ(pointer_arrow[1].x, 230);
    EXPECT_EQ(pointer_arrow[1].y, 120);
    EXPECT_EQ(hovered_target, 0) << "cleared by the view's own hover search after the panels";
}

TEST_F(Roster, TheEnemySpottedTest) {
    const i32 seen = spotted_enemy(100, 100), unseen = tank(120, 100, SIDE_OTHER);
    const i32 own = armed_tank(140, 100);
    // Being seen is not enough: the own tank has the flag too and must still be refused for its
    // side.
    object_table[own].flags |= OBJF_SEEN;
    EXPECT_EQ(hud_enemy_spotted(seen), 1);
    EXPECT_EQ(hud_enemy_spotted(unseen), 0);
    EXPECT_EQ(hud_enemy_spotted(own), 0);
    // Rows just outside the table, on either end, have to answer 0 without the table being read.
    EXPECT_EQ(hud_enemy_spotted(-1), 0);
    EXPECT_EQ(hud_enemy_spotted(OBJ_TABLE_ROWS), 0);
}

}  // namespace

}  // namespace roster_panels_test_cpp
