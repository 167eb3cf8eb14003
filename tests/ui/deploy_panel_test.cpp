// The deploy panel and its rules as a player meets them: a producer's build
// list in ten slots, ordered with a click or Alt and a letter, the count
// limits and buildings an entry needs, the unit caps of network games, the
// deliveries on the way and their cancelling, and the placement of what a
// construction unit puts up. Frames of the mission loop's order with
// injected mouse and keys.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "commands_fixture.h"
#include "deploy_input.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "ui/hud_art.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "script/roe.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/command_panel.h"
#include "ui/hot_rects.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/order_lines.h"
#include "ui/view_requests.h"

namespace deploy_panel_test_cpp {

namespace {

// The value of hud_command_mode while the placement of a building is open. The tests compare the
// mode with it after a click on a slot, or set it by hand before they call hud_run_placement.
constexpr i32 BUILD_MODE = 9;

// One requirement of a build row. A negative value is a count limit and a positive one a distance:
// {-3, tank_def} allows three tanks, {500, barracks_def} needs a barracks within 500 of the
// producer.
struct Pair {
    i32 value;
    i32 def;
};

// The command battlefield with a factory and engineers as producers, both reading build list 0. A
// test selects a producer, appends rows with entry(), then either asks the rules directly through
// allowed() or drives whole panel frames with clicks and keys. The lists, the arrival queue and
// the supply are globals, so SetUp and TearDown have to put them back between tests.
struct DeployPanel : CommandWorld {
    i32 factory_def = 0, barracks_def = 0, wall_def = 0, engineer_def = 0;
    i32 producer = 0;

    // The base runs first: it resets the object world and adds the tank and rifle definitions that
    // the rows built here refer to.
    void SetUp() override {
        CommandWorld::SetUp();
        roe_reset_defaults();
        def_reset_build_lists();
        ui_reset_hot_rects();
        hud_reset_deploy_panel();
        // A map of 1280 x 1280: a producer off the map needs nothing.
        map_set_size(4, 4);
        factory_def = add_def("Factory", DEF_TYPE_BUILDING);
        barracks_def = add_def("Barracks", DEF_TYPE_BUILDING);
        wall_def = add_def("Wall", DEF_TYPE_LANDBARRIER);
        engineer_def = add_def("Engineers", DEF_TYPE_LAND, ARMOR_INFANTRY, 1.0f);
        resource_def_table[factory_def].building_list = 0;
        resource_def_table[engineer_def].building_list = 0;
        resource_def_table[barracks_def].vectors[0] = 32.0f;
        // Enough supply that cost refuses nothing by accident. Tests about payment lower side 0's
        // amount themselves.
        side_supply_table[0] = side_supply_table[1] = 10000;
        player_unit_count = player_combat_unit_count = 0;
        net_package_limit = NET_PACKAGE_LIMIT_DEFAULT;
        std::memset(&placement_preview, 0, sizeof placement_preview);
    }
    // Puts back what these tests change beyond the base fixture, such as the network state, the
    // command mode and the map size, before the base takes the object world down.
    void TearDown() override {
        def_reset_build_lists();
        hud_reset_deploy_panel();
        hud_command_mode = 0;
        hud_reset_panels();
        net_state = NET_STATE_OFF;
        map_set_size(0, 0);
        CommandWorld::TearDown();
    }

    // Appends an entry to list 0 (the only list) and returns its row.
    i32 entry(i32 kind, i32 unit, i32 cost, std::initializer_list<Pair> pairs = {}) {
        BuildRow& r = build_row_table[build_row_count];
        r = BuildRow{};
        // With BUILD_PACKAGE_BIT set, the low 15 bits are a row of package_table; without it the
        // number is a row of resource_def_table.
        const char* name = unit & BUILD_PACKAGE_BIT ? package_table[unit & 0x7FFF].name : resource_def_table[unit].name;
        // The row was just cleared, so copying at most BUILD_NAME_SIZE - 1 characters leaves a
        // terminating zero even when the name is cut short.
        std::strncpy(r.unit, name, BUILD_NAME_SIZE - 1);
        r.kind = kind;
        r.value = cost;
        r.resolved_unit = unit;
        i32 k = 0;
        // Requirements fill the row from index 0, and those not given keep the zeroes of
        // BuildRow{}. There is no bounds check, so a caller must not pass more pairs than a row
        // holds.
        for (const Pair& p : pairs) {
            r.pairs[k].value = p.value;
            r.pairs[k].resolved = p.def;
            ++k;
        }
        // List 0 covers every row from 0 on. The count is written as build_row_count + 1 because
        // the increment comes with the return: the first entry gives row_count 1 and returns row
        // 0. After def_reset_build_lists() a test can therefore use slot 0 for the next entry.
        build_list_count = 1;
        build_list_table[0].first_row = 0;
        build_list_table[0].row_count = static_cast<i16>(build_row_count + 1);
        return build_row_count++;
    }

    // Spawns the producer and makes it the selected unit by writing the selection state directly.
    // The row is kept in producer, which allowed() and the tests' order checks use. Tests that put
    // up buildings pass CMD_BUILDER as the command.
    i32 select_producer(i32 def, i32 x = 400, i32 y = 300, i32 command = CMD_ATTACK) {
        producer = spawn(def, x, y, SIDE_OWN, command);
        hud_selected_unit = producer;
        hud_selection_active = 1;
        object_table[producer].selection = 1;
        return producer;
    }

    void panel_frame() { deploy_panel_frame(); }
    // After the click the pointer goes to (700, 100) for one more frame, so the next step does not
    // start with it resting on the slot.
    void click_at(i32 x, i32 y) {
        deploy_panel_click(x, y);
        inject_mouse_move(700, 100);
        panel_frame();
    }
    // Slots show 48 x 48 icons, so 24 pixels in from the corner is the middle. The number counts
    // slots on the visible page, not rows of the list.
    void click_slot(i32 n) { click_at(hud_deploy_slot_x(n) + 24, hud_deploy_slot_y(n) + 24); }
    // Press and release get a frame each because the input is pumped once per frame; both in one
    // frame would not show the panel a held button.
    void right_click_at(i32 x, i32 y) {
        inject_mouse_move(x, y);
        panel_frame();
        inject_mouse_button(HOST_BUTTON_RIGHT, true);
        panel_frame();
        inject_mouse_button(HOST_BUTTON_RIGHT, false);
        panel_frame();
    }
    // Alt is already down for a frame when the letter arrives, so the letter is read as a shortcut
    // and not as a plain key.
    void alt_key(i32 letter) {
        inject_key(VK_MENU, true);
        panel_frame();
        inject_key(static_cast<u32>(letter), true);
        panel_frame();
        inject_key(static_cast<u32>(letter), false);
        inject_key(VK_MENU, false);
        panel_frame();
    }
    // A def_word of zero marks a free place in the queue. Arrivals of both sides are counted.
    static i32 queued() {
        i32 n = 0;
        for (const PendingArrival& a : arrival_queue) n += a.def_word != 0;
        return n;
    }
    // hud_count_deployable has to come first: it counts what the producer's side has, and the
    // check of the entry works from those counts. The check also leaves the entry's remaining
    // number in deploy_limit_left, which the tests read straight afterwards.
    bool allowed(i32 e) {
        hud_count_deployable(producer);
        return hud_deploy_type_allowed(e) != 0;
    }
    // A delivery of the side, already on its way.
    static void on_the_way(i32 def, i32 side = SIDE_OWN) {
        // Takes the first free place and stops there. If the queue is full, nothing is added.
        for (PendingArrival& a : arrival_queue)
            if (a.def_word == 0) {
                a = PendingArrival{};
                a.def_word = def;
                a.side = side;
                // Countdown and total start equal, so none of the delay has passed yet.
                a.delay = a.countdown = a.total = 100;
                return;
            }
    }
};

// The limit is 3. Two tanks on the field leave 3 - 2 = 1; the one queued for the same producer
// brings that to 0, before it has arrived.
TEST_F(DeployPanel, ACountLimitCountsUnitsPresentAndQueued) {
    select_producer(factory_def);
    const i32 e = entry(BUILD_KIND_SPAWNED, tank_def, 100, {{-3, tank_def}});
    tank(100, 100);
    tank(150, 100);
    EXPECT_TRUE(allowed(e));
    EXPECT_EQ(deploy_limit_left, 1);
    ASSERT_EQ(ai_queue_arrival(producer, tank_def, 100, ARRIVAL_FLY_IN), 1);
    EXPECT_FALSE(allowed(e)) << "two present and one queued reach the limit of 3";
    EXPECT_EQ(deploy_limit_left, 0) << "the slot shows 0 left";
    click_slot(0);
    EXPECT_EQ(queued(), 1) << "a fourth is refused";
}

TEST_F(DeployPanel, TwoCountLimitsInARowShareOneCountAndTheLastHasNoNext) {
    select_producer(factory_def);
    // Rifles and tanks share a limit of 3; the eighth requirement's limit
    // counts its own definition alone.
    const i32 e = entry(BUILD_KIND_SPAWNED, tank_def, 100, {{-3, tank_def}, {-9, man_def}});
    // entry() fills requirements from index 0, so the eighth one, index 7, is written by hand.
    BuildRow& r = build_row_table[e];
    r.pairs[7].value = -2;
    r.pairs[7].resolved = man_def;
    tank(100, 100);
    spawn(man_def, 120, 100, SIDE_OWN);
    // One tank and one rifleman make 2 of the shared 3, and one rifleman is 1 of the eighth
    // requirement's 2, so both limits leave 1. The second rifleman brings both to 0. The -9 of the
    // second pair is not a limit of its own: three units are refused well below nine.
    EXPECT_TRUE(allowed(e));
    EXPECT_EQ(deploy_limit_left, 1);
    spawn(man_def, 140, 100, SIDE_OWN);
    EXPECT_FALSE(allowed(e)) << "a tank and two rifles fill the shared limit of 3";
    EXPECT_EQ(deploy_limit_left, 0);
}

// The producer stands at x = 400, so a barracks at 900 is exactly 500 away and still counts, while
// 901 is too far. hud_deploy_from_slot must give the same answer as the panel's own check.
TEST_F(DeployPanel, ABuildingNeededWithin500) {
    select_producer(factory_def, 400, 300);
    const i32 e = entry(BUILD_KIND_SPAWNED, tank_def, 100, {{500, barracks_def}});
    EXPECT_FALSE(allowed(e)) << "no barracks at all";
    const i32 b = spawn(barracks_def, 900, 300, SIDE_OWN);
    EXPECT_TRUE(allowed(e)) << "500 away";
    EXPECT_EQ(hud_deploy_from_slot(producer, e, 400, 300), 1);
    placement_table[b].x = 901.0f;
    EXPECT_FALSE(allowed(e)) << "501 away";
    EXPECT_EQ(hud_deploy_from_slot(producer, e, 400, 300), 0);
    // Back in range, so that the side is the one thing left to refuse the entry.
    placement_table[b].x = 900.0f;
    placement_table[b].side = SIDE_OTHER;
    EXPECT_FALSE(allowed(e)) << "the other side's barracks";
}

TEST_F(DeployPanel, AltAndALetterOrderFromTheWholeList) {
    select_producer(factory_def);
    // The costs run from 100 to 111, so the cost of a queued arrival tells which row was ordered:
    // cost 110 is row 10.
    for (i32 i = 0; i < 12; ++i) entry(BUILD_KIND_SPAWNED, i % 2 ? man_def : tank_def, 100 + i);
    panel_frame();
    // Two pages down with the lower arrow.
    for (i32 i = 0; i < 3; ++i) click_at(panel_x + 432 + 4, panel_y + 559 + 4);
    EXPECT_EQ(deploy_scroll, 10) << "the scroll stops on the last page";
    struct Case {
        i32 letter;
        i32 cost;  // of the entry ordered; 0 none
        i32 scroll;
    };
    // Q stands for row 0, Z for row 10 and X for row 11; B lies past the twelve rows. The order of
    // the cases matters for the scroll: Q starts on the last page and brings the list back to 0, Z
    // takes it down to 10 again, and X and B leave it there.
    const Case cases[] = {{'Q', 100, 0}, {'Z', 110, 10}, {'X', 111, 10}, {'B', 0, 10}};
    for (const Case& c : cases) {
        // Emptied for each case, so the new order lands in place 0, where the checks look for it.
        ai_reset_arrival_queue();
        alt_key(c.letter);
        if (c.cost) {
            ASSERT_EQ(queued(), 1) << static_cast<char>(c.letter);
            EXPECT_EQ(arrival_queue[0].cost, c.cost) << static_cast<char>(c.letter);
            EXPECT_EQ(object_table[producer].build_slot, c.cost - 100);
        } else {
            EXPECT_EQ(queued(), 0) << "a letter past the list's end orders nothing";
        }
        EXPECT_EQ(deploy_scroll, c.scroll) << static_cast<char>(c.letter);
    }
    // Without Alt a letter orders nothing.
    ai_reset_arrival_queue();
    inject_key('Q', true);
    panel_frame();
    inject_key('Q', false);
    panel_frame();
    EXPECT_EQ(queued(), 0);
}

TEST_F(DeployPanel, ShiftOpensABuildingWithoutSupplyButNotAUnit) {
    select_producer(engineer_def, 400, 300, CMD_BUILDER);
    entry(BUILD_KIND_BUILD, barracks_def, 400);
    entry(BUILD_KIND_SPAWNED, tank_def, 100);
    // 50 pays for neither the building at 400 nor the tank at 100, so whatever opens below does so
    // because of Shift.
    side_supply_table[0] = 50;
    click_slot(0);
    EXPECT_EQ(hud_command_mode, 0) << "without Shift the building needs its supply";
    inject_key(VK_SHIFT, true);
    click_slot(1);
    EXPECT_EQ(queued(), 0) << "a unit is never ordered on credit";
    click_slot(0);
    inject_key(VK_SHIFT, false);
    EXPECT_EQ(hud_command_mode, BUILD_MODE);
    EXPECT_EQ(object_table[producer].build_slot, 0);
}

TEST_F(DeployPanel, NetworkCapsAt199And200) {
    select_producer(factory_def);
    package_table[PACKAGE_RESERVED] = Package{};
    // A package row carries its index together with BUILD_PACKAGE_BIT, and entry() takes the name
    // from here, so the package must be filled in before its row is added.
    std::strcpy(package_table[PACKAGE_RESERVED].name, "Platoon");
    package_table[PACKAGE_RESERVED].package_class = 1;
    package_table[PACKAGE_RESERVED].entry_count = 1;
    package_table[PACKAGE_RESERVED].entries[0].def = tank_def;
    package_count = PACKAGE_RESERVED + 1;
    const i32 unit = entry(BUILD_KIND_SPAWNED, tank_def, 100);
    const i32 building = entry(BUILD_KIND_BUILD, barracks_def, 100);
    const i32 barrier = entry(BUILD_KIND_BUILD, wall_def, 100);
    const i32 package = entry(BUILD_KIND_SPAWNED, PACKAGE_RESERVED | BUILD_PACKAGE_BIT, 100);
    const i32 repair = entry(BUILD_KIND_REPAIR, tank_def, 100);
    EXPECT_TRUE(allowed(repair)) << "outside network games";
    start_network_game(0);
    on_the_way(tank_def);
    struct Case {
        i32 units;
        bool allowed;
    };
    // The delivery on the way counts as a unit: 198 + 1 = 199 leaves room for one more, 199 + 1 =
    // 200 does not. Units, buildings, barriers and packages share this cap.
    for (const Case c : {Case{198, true}, Case{199, false}}) {
        // The count set by hand holds because allowed() runs no panel frame; a frame would count
        // the player's rows again and overwrite it.
        player_unit_count = c.units;
        for (i32 e : {unit, building, barrier, package})
            EXPECT_EQ(allowed(e), c.allowed) << c.units << " units and one on the way, entry " << e;
        EXPECT_FALSE(allowed(repair)) << "never in network games";
    }
    // Packages also stop at the lobby's cap on combat units.
    player_unit_count = 10;
    // The tank on the way is a combat unit too. At the limit less 2 it makes the limit less 1,
    // which leaves room for the package's single tank; one more and the cap is reached. The plain
    // tank entry is not held to this cap.
    player_combat_unit_count = net_package_limit - 2;
    EXPECT_TRUE(allowed(package));
    player_combat_unit_count = net_package_limit - 1;
    EXPECT_FALSE(allowed(package));
    EXPECT_TRUE(allowed(unit));
    // The other side's deliveries do not count against the player.
    ai_reset_arrival_queue();
    on_the_way(tank_def, SIDE_OTHER);
    // The same 199 units were refused above with a delivery of the player's own on the way. With
    // the other side's delivery in its place there is still room for one.
    player_unit_count = 199;
    EXPECT_TRUE(allowed(unit));
}

// The caps above from the units the player really has: the panel counts the
// local player's rows every frame, so a unit lost makes room at once.
TEST_F(DeployPanel, NetworkCapsCountThePlayersUnitsEachFrame) {
    // The network game has to start before anything is spawned, because it decides which block of
    // rows the player's units are given.
    start_network_game(0);
    select_producer(factory_def);
    entry(BUILD_KIND_SPAWNED, tank_def, 100);
    std::vector<i32> tanks;
    // The factory and 198 tanks: 199 units.
    for (i32 i = 0; i < NET_UNIT_CAP - 2; ++i) tanks.push_back(tank(100 + i % 20 * 40, 100 + i / 20 * 40));
    ASSERT_GE(tanks.back(), OBJ_BLOCK_FIRST) << "a networked player's units live in the player's block";
    click_slot(0);
    EXPECT_EQ(queued(), 1) << "the 200th may come";
    EXPECT_EQ(player_unit_count, NET_UNIT_CAP - 1);
    EXPECT_EQ(player_combat_unit_count, NET_UNIT_CAP - 2) << "the factory is no combat unit";
    click_slot(0);
    EXPECT_EQ(queued(), 1) << "199 units and one on its way fill the cap";
    // 198 units and the one on its way make 199, so the next click is accepted and brings the
    // total back to 200. The click's own frames do the recount.
    obj_delete_row(tanks.back());
    click_slot(0);
    EXPECT_EQ(queued(), 2) << "a tank lost frees a place";
    click_slot(0);
    EXPECT_EQ(queued(), 2) << "the one on its way fills it again";
}

// The three orders wait in line, 40, 80 and 120 units at first. After ten units they stand at 30,
// 70 and 110. Cancelling the first takes the 30 it still had off the others, which gives 40 and
// 80, and pays its 240 back.
TEST_F(DeployPanel, CancellingTheFirstOfThreeBringsTheOthersForward) {
    select_producer(factory_def);
    entry(BUILD_KIND_SPAWNED, tank_def, 240);
    for (i32 i = 0; i < 3; ++i) click_slot(0);
    ASSERT_EQ(queued(), 3);
    EXPECT_EQ(side_supply_table[0], 10000 - 3 * 240);
    // Ten countdown units pass.
    for (i32 i = 0; i < 20; ++i) {
        // The queue is ticked by hand with its own step number, two steps to a countdown unit.
        // Panel frames do not tick it, so the right click below changes no countdown by itself.
        simulation_tick = i;
        ai_tick_arrival_queue();
    }
    i32 list[ARRIVAL_QUEUE_MAX];
    ASSERT_EQ(hud_list_deploy_queue(producer, list), 3);
    EXPECT_EQ(arrival_queue[list[0]].countdown, 30);
    EXPECT_EQ(arrival_queue[list[1]].countdown, 70);
    EXPECT_EQ(arrival_queue[list[2]].countdown, 110);
    // The first cell of the queue, right-clicked.
    right_click_at(panel_x + 507 + 16, panel_y + 544 + 12);
    ASSERT_EQ(hud_list_deploy_queue(producer, list), 2);
    EXPECT_EQ(arrival_queue[list[0]].countdown, 40);
    EXPECT_EQ(arrival_queue[list[1]].countdown, 80);
    EXPECT_EQ(side_supply_table[0], 10000 - 2 * 240) << "the cost comes back";
}

TEST_F(DeployPanel, OrderingByKind) {
    select_producer(engineer_def, 400, 300, CMD_BUILDER);
    // The barracks is about 2.2 from the engineers at (400, 300), inside the distance of 3 that
    // every entry of this test asks for.
    const i32 b = spawn(barracks_def, 402, 301, SIDE_OWN);
    struct Case {
        i32 kind;
        i32 arrival_mode;  // -1: nothing queued
        i32 command_mode;
        bool builds_at_itself;
    };
    // The spawning kinds queue an arrival, each with its own mode, and leave the command mode at
    // 0. The building kinds queue nothing: they open the placement, or give the build order at
    // once when the building to be replaced is already at hand.
    const Case cases[] = {
        {BUILD_KIND_BUILD, -1, BUILD_MODE, false},
        {BUILD_KIND_SPAWNED, ARRIVAL_FLY_IN, 0, false},
        {BUILD_KIND_T_SPAWNED, ARRIVAL_BESIDE, 0, false},
        {BUILD_KIND_C_SPAWNED, ARRIVAL_INSIDE_8, 0, false},
        {BUILD_KIND_P_SPAWNED, ARRIVAL_INSIDE_7, 0, false},
        // The table places kind 5 on the map.
        {BUILD_KIND_A_BUILD, -1, BUILD_MODE, false},
        {BUILD_KIND_W_SPAWNED, ARRIVAL_BESIDE_AT_SEA, 0, false},
        // Its barracks stands right at the engineers: it is built there.
        {BUILD_KIND_REPLACE, -1, 0, true},
        // No producer under the cursor: the placement opens.
        {BUILD_KIND_REPAIR, -1, BUILD_MODE, false},
    };
    for (const Case& c : cases) {
        // Lists, arrivals and command lists are all cleared for each kind. Otherwise the entry
        // would not be row 0, and an order from an earlier kind would still be found by order_of.
        def_reset_build_lists();
        ai_reset_arrival_queue();
        obj_reset_command_lists();
        hud_command_mode = 0;
        entry(c.kind, tank_def, 100, {{3, barracks_def}});
        click_slot(0);
        if (c.arrival_mode < 0) {
            EXPECT_EQ(queued(), 0) << "kind " << c.kind;
        } else {
            ASSERT_EQ(queued(), 1) << "kind " << c.kind;
            EXPECT_EQ(arrival_queue[0].mode, c.arrival_mode) << "kind " << c.kind;
        }
        EXPECT_EQ(hud_command_mode, c.command_mode) << "kind " << c.kind;
        const GivenOrder o = order_of(producer);
        if (c.builds_at_itself) {
            EXPECT_EQ(o.code, ORDER_GO_BUILD) << "kind " << c.kind;
            EXPECT_EQ(o.x, 400);
            EXPECT_EQ(o.y, 300);
        }
    }
    (void)b;
}

TEST_F(DeployPanel, PlacementKindAtCursorPoints) {
    select_producer(engineer_def, 100, 100, CMD_BUILDER);
    const i32 b = spawn(barracks_def, 400, 300, SIDE_OWN);
    const i32 idle_producer = spawn(factory_def, 600, 300, SIDE_OWN);
    struct Case {
        const char* what;
        i32 kind;
        Pair need;
        i32 x, y;
        bool idle_hovered;
        i32 supply;
        i32 want;       // placement_kind
        i32 mode_after;
    };
    // The last two cases differ in supply alone. With 10000 a refused spot shows as blocked and
    // the placement stays open; with 50 against a cost of 100 the preview is cleared and the mode
    // goes back to 0. In the third case the cursor is 8 from the barracks, inside the 10 asked
    // for.
    const Case cases[] = {
        {"at the barracks it replaces", BUILD_KIND_REPLACE, {3, barracks_def}, 402, 301, false, 10000, PREVIEW_AT_BUILDING, BUILD_MODE},
        {"away from the barracks", BUILD_KIND_REPLACE, {3, barracks_def}, 200, 200, false, 10000, PREVIEW_BLOCKED, BUILD_MODE},
        {"within 10 of the building needed", BUILD_KIND_BUILD, {10, barracks_def}, 408, 300, false, 10000, PREVIEW_ACCEPTED, BUILD_MODE},
        {"a producer under the cursor", BUILD_KIND_REPAIR, {0, 0}, 600, 300, true, 10000, PREVIEW_PRODUCE, BUILD_MODE},
        {"no producer under the cursor", BUILD_KIND_REPAIR, {0, 0}, 620, 320, false, 10000, PREVIEW_BLOCKED, BUILD_MODE},
        {"refused and not paid for", BUILD_KIND_REPAIR, {0, 0}, 620, 320, false, 50, PREVIEW_NONE, 0},
    };
    for (const Case& c : cases) {
        def_reset_build_lists();
        entry(c.kind, barracks_def, 100, {c.need});
        object_table[producer].build_slot = 0;
        side_supply_table[0] = c.supply;
        // No location is chosen in this loop, so hud_run_placement judges the spot under the
        // cursor without sending an order.
        hud_command_mode = BUILD_MODE;
        placement_preview.state = PREVIEW_NONE;
        inject_mouse_move(c.x, c.y);
        plat_pump_frame();
        mouse_world_x = mouse_x;
        mouse_world_y = mouse_y;
        ui_start_hot_rect_frame();
        ui_start_hot_rect_frame();
        // hovered_idle_unit holds the row plus one, so that 0 can mean none.
        hovered_idle_unit = c.idle_hovered ? idle_producer + 1 : 0;
        hud_run_placement(producer, 0);
        EXPECT_EQ(placement_preview.state, c.want) << c.what;
        EXPECT_EQ(hud_command_mode, c.mode_after) << c.what;
    }
    // A click at the barracks sends the engineers there with it as the target.
    def_reset_build_lists();
    entry(BUILD_KIND_REPLACE, barracks_def, 100, {{3, barracks_def}});
    side_supply_table[0] = 10000;
    hud_command_mode = BUILD_MODE;
    // A chosen location is what turns the preview into an order: the engineers are sent to (402,
    // 301) and the placement closes.
    location_chosen = 1;
    chosen_x = 402;
    chosen_y = 301;
    hud_run_placement(producer, 0);
    EXPECT_EQ(hud_command_mode, 0);
    const GivenOrder o = order_of(producer);
    EXPECT_EQ(o.code, ORDER_GO_BUILD);
    EXPECT_EQ(o.x, 402);
    EXPECT_EQ(o.y, 301);
    EXPECT_EQ(hud_find_unit_near(402, 301, producer), b);
}

// Passengers aboard and deliveries on the way in are added up. 6 + 1 = 7 refuses an ordinary unit
// and 5 + 1 = 6 still takes one, while a bulky unit is refused as soon as one delivery is under
// way.
TEST_F(DeployPanel, DeliveriesIntoTheProducerStopAtSevenOrAtOneBulkyUnit) {
    select_producer(factory_def);
    const i32 big_def = add_def("Hovercraft", DEF_TYPE_LAND, ARMOR_FILLS_PRODUCER, 1.0f);
    const i32 small = entry(BUILD_KIND_C_SPAWNED, tank_def, 100);
    const i32 big = entry(BUILD_KIND_P_SPAWNED, big_def, 100);
    EXPECT_TRUE(allowed(small));
    EXPECT_TRUE(allowed(big));
    ASSERT_EQ(hud_queue_deploy_entry(producer, small), 1);
    EXPECT_EQ(hud_count_units_with_order(producer), 1);
    EXPECT_TRUE(allowed(small));
    EXPECT_FALSE(allowed(big)) << "one on the way in fills the producer for a bulky unit";
    object_table[producer].passenger_count = 6;
    EXPECT_FALSE(allowed(small)) << "six aboard and one on the way in";
    object_table[producer].passenger_count = 5;
    EXPECT_TRUE(allowed(small));
}

TEST_F(DeployPanel, FindUnitNearLooksWithin32OnBothAxesOnTheGround) {
    const i32 a = tank(500, 500);
    // Each axis is measured by itself and 32 still counts, so a point 32 off on both axes finds
    // the tank although it is about 45 away in a straight line. A result of 0 means nothing was
    // found, since row 0 is never an object of play.
    EXPECT_EQ(hud_find_unit_near(532, 468, 0), a);
    EXPECT_EQ(hud_find_unit_near(533, 500, 0), 0);
    EXPECT_EQ(hud_find_unit_near(500, 500, a), 0) << "the row asked to leave out";
    placement_table[a].altitude = 1;
    EXPECT_EQ(hud_find_unit_near(500, 500, 0), 0) << "in the air";
}

TEST_F(DeployPanel, SavedCursorsAndDropDefinitionsAreCheckedBeforeUse) {
    select_producer(engineer_def, 400, 300, CMD_BUILDER);
    entry(BUILD_KIND_BUILD, barracks_def, 100);
    entry(BUILD_KIND_SPAWNED, tank_def, 100);
    // The list has two rows, so 2 is the first cursor past its end. A cursor outside the list
    // reads as row 0, and the next panel frame writes that back to the producer.
    for (i32 cursor : {-5, 2, 1000000}) {
        object_table[producer].build_slot = cursor;
        EXPECT_EQ(hud_current_deploy_entry(producer), 0) << cursor;
        panel_frame();
        EXPECT_EQ(object_table[producer].build_slot, 0) << "the panel holds the cursor inside the list";
    }
    // Usable definitions run from 1 to resource_def_count - 1. Zero, negative numbers and numbers
    // past the table all have to be refused before the table is read.
    for (i32 drop : {-1, 0, resource_def_count, 1 << 30}) {
        object_table[producer].build_state = drop;
        EXPECT_EQ(hud_can_deploy_at(producer, 400, 300, 16, 0, 1), 0) << drop;
    }
    // A list whose rows run past the table is not used.
    build_list_table[0].row_count = BUILD_ROW_MAX + 5;
    EXPECT_EQ(hud_build_list_of(producer), nullptr);
    EXPECT_EQ(hud_count_deployable(producer), 0);
}

TEST_F(DeployPanel, AProducerOffTheMapNeedsNothing) {
    select_producer(factory_def, 400, 300);
    // Both requirements fail while the factory is on the map: there is no barracks, and the one
    // tank already fills the limit of 1. Moving the factory to x = -11 lifts both at once.
    const i32 e = entry(BUILD_KIND_SPAWNED, tank_def, 100, {{500, barracks_def}, {-1, tank_def}});
    tank(100, 100);
    EXPECT_EQ(hud_deploy_from_slot(producer, e, 400, 300), 0);
    placement_table[producer].x = -11.0f;
    EXPECT_EQ(hud_deploy_from_slot(producer, e, 400, 300), 1);
}

TEST_F(DeployPanel, FlatnessOverHeights) {
    struct Case {
        const char* what;
        i32 tx, ty, height;
        i32 flat;
    };
    // Around (640, 640) with radius 64: the centre reads tile (20, 20).
    const Case cases[] = {
        {"level ground", 20, 20, 0, 1},
        {"32 higher in the first row sampled", 20, 19, 32, 1},
        {"33 higher in the first row sampled", 20, 19, 33, 0},
        {"33 lower beside the centre", 19, 20, -33, 0},
        {"high outside the narrow first rows", 17, 19, 100, 1},
        {"high in the lower half", 20, 21, 100, 0},
        {"high below the last row sampled", 20, 22, 100, 1},
    };
    // Tiles in one row of the map; the height of tile (tx, ty) is at ty * w + tx.
    const i32 w = map_width_cells * MAP_SECTOR_SIDE;
    for (const Case& c : cases) {
        std::memset(height_map, 0, static_cast<size_t>(w) * map_height_cells * MAP_SECTOR_SIDE);
        height_map[c.ty * w + c.tx] = static_cast<i8>(c.height);
        // Has to follow each direct write to height_map, before the site is sampled again.
        map_heights_written();
        EXPECT_EQ(hud_site_is_flat(640, 640, 64), c.flat) << c.what;
    }
    std::memset(height_map, 0, static_cast<size_t>(w) * map_height_cells * MAP_SECTOR_SIDE);
    height_map[20 * w + 20] = 60;
    map_heights_written();
    EXPECT_EQ(hud_site_is_flat(640, 640, 0), 1) << "a site of no size samples nothing";
    // This time the centre itself is the odd one: 60 against 0 around it is more than 32.
    EXPECT_EQ(hud_site_is_flat(640, 640, 64), 0) << "the centre high above its surroundings";
}

// What a player sees of the slots: the icon of an entry that may be ordered,
// brightened toward cyan under the pointer; the not-available picture, dimmed,
// for one refused; and a dimmed icon for one the side cannot pay for yet.
TEST_F(DeployPanel, SlotsShowIconsAndTints) {
    constexpr i32 W = 800, H = 600;
    // Three distinct colours, so that one pixel of a slot tells which picture was drawn and how it
    // was tinted.
    constexpr u16 TANK = img_pixel(16, 16, 16), BARRACKS = img_pixel(20, 12, 8), NONE = img_pixel(14, 14, 24);
    std::vector<u16> frame(static_cast<size_t>(W) * H, 0);
    std::vector<u16> tank_art(48 * 48, TANK), barracks_art(48 * 48, BARRACKS), none_art(32 * 32, NONE);
    // The images and the draw target point into this test's own vectors. They have to be cleared
    // at the end, before the vectors are destroyed.
    resource_def_table[tank_def].link_image[0] = Image{tank_art.data(), 48, 48, 0x7C1F, 0, 0, 0};
    resource_def_table[barracks_def].link_image[0] = Image{barracks_art.data(), 48, 48, 0x7C1F, 0, 0, 0};
    hud_art[HUD_ART_COMMAND_ICON] = Image{none_art.data(), 32, 32, 0x7C1F, 0, 0, 0};
    draw_target.image_pixels = draw_target.text_pixels = frame.data();
    draw_target.width = W;
    draw_target.height = H;
    img_set_clip_rect(0, 0, W, H);
    select_producer(factory_def);
    entry(BUILD_KIND_SPAWNED, tank_def, 100);
    entry(BUILD_KIND_SPAWNED, tank_def, 100, {{-1, tank_def}});
    entry(BUILD_KIND_SPAWNED, barracks_def, 900);
    tank(100, 100);
    side_supply_table[0] = 500;
    const auto centre = [&](i32 n) { return frame[static_cast<size_t>(hud_deploy_slot_y(n) + 20) * W + hud_deploy_slot_x(n) + 24]; };
    const auto shifted = [](u16 c, i32 dr, i32 dg, i32 db) {
        // Channels run from 0 to 31 and stop at the ends. The barracks colour (20, 12, 8) dimmed
        // by (10, 8, 10) becomes (10, 4, 0), the blue being held at 0.
        return img_pixel(std::clamp(img_red(c) + dr, 0, 31), std::clamp(img_green(c) + dg, 0, 31), std::clamp(img_blue(c) + db, 0, 31));
    };
    inject_mouse_move(700, 100);
    plat_pump_frame();
    // The argument 1 makes the panel draw; the frames of the other tests pass 0 and read just the
    // state it leaves.
    hud_draw_deploy_panel(1);
    EXPECT_EQ(centre(0), TANK);
    EXPECT_EQ(centre(1), shifted(NONE, -12, -12, -12)) << "one tank is the limit";
    EXPECT_EQ(centre(2), shifted(BARRACKS, -10, -8, -10)) << "500 supply does not pay for 900";
    inject_mouse_move(hud_deploy_slot_x(0) + 10, hud_deploy_slot_y(0) + 10);
    plat_pump_frame();
    hud_draw_deploy_panel(1);
    // The tank colour (16, 16, 16) is expected as (16, 6, 6) under the pointer: red stays, green
    // and blue drop by 10.
    EXPECT_EQ(centre(0), shifted(TANK, 0, -10, -10));
    EXPECT_EQ(hover_text[0], '\x84');
    // The name starts after four leading bytes, the first of which is checked above.
    EXPECT_STREQ(hover_text + 4, "Tank");
    // A definition with a description is shown by it, not by its internal name.
    std::snprintf(resource_def_table[tank_def].desc, sizeof resource_def_table[tank_def].desc, "Battle Tank");
    plat_pump_frame();
    hud_draw_deploy_panel(1);
    EXPECT_STREQ(hover_text + 4, "Battle Tank");
    resource_def_table[tank_def].desc[0] = '\0';
    resource_def_table[tank_def].link_image[0] = Image{};
    resource_def_table[barracks_def].link_image[0] = Image{};
    hud_art[HUD_ART_COMMAND_ICON] = Image{};
    draw_target = {};
}

}  // namespace

// The button a player orders from is marked queued on the panel's flags, and
// arrived once the unit is there; the index never outlives the order, even
// when the queue refuses it.
TEST_F(DeployPanel, TheOrderedButtonIsMarkedQueuedThenArrived) {
    select_producer(factory_def);
    for (i32 i = 0; i < 12; ++i) entry(BUILD_KIND_SPAWNED, tank_def, 100);
    // A kind delivered into the producer can be refused when the producer is full, which the last
    // part of the test needs.
    entry(BUILD_KIND_P_SPAWNED, tank_def, 100);  // 13th: delivered into the producer
    panel_frame();
    struct Case {
        const char* how;
        i32 slot;    // clicked slot, or -1
        i32 letter;  // Alt letter, or 0
        i32 button;  // expected 1-based button
    };
    const Case cases[] = {{"click on the first slot", 0, 0, 1},
                          {"click on the seventh slot", 6, 0, 7},
                          {"Alt+Z, the eleventh item", -1, 'Z', 11}};
    for (const Case& c : cases) {
        ai_reset_arrival_queue();
        // Alt and a letter may leave the list scrolled. From the top, slot 0 is button 1 and slot
        // 6 is button 7.
        deploy_scroll = 0;
        panel_frame();
        if (c.slot >= 0) click_slot(c.slot);
        else alt_key(c.letter);
        ASSERT_EQ(queued(), 1) << c.how;
        EXPECT_EQ(arrival_queue[0].button, c.button) << c.how;
        // The index goes back to 0 as soon as the order is queued; left standing, it would mark
        // the next order from elsewhere with this button.
        EXPECT_EQ(deploy_button_index, 0) << c.how;
        EXPECT_EQ(deploy_button_flags[c.button - 1], DEPLOY_FLAG_QUEUED) << c.how;
        // The bound of 2000 steps turns an arrival that does not come into a failed check instead
        // of an endless loop.
        for (i32 step = 0; step < 2000 && arrival_queue[0].def_word != 0; ++step) {
            simulation_tick = step;
            ai_tick_arrival_queue();
        }
        EXPECT_EQ(arrival_queue[0].def_word, 0) << c.how;
        EXPECT_EQ(deploy_button_flags[c.button - 1], DEPLOY_FLAG_ARRIVED) << c.how;
    }
    // Entry 13 is refused while the producer is full: no mark, no index left
    // for the next order the computer queues.
    ai_reset_arrival_queue();
    // Orders as many units into the producer as it takes, so that the next order of the same entry
    // meets a full producer and returns 0.
    for (i32 i = 0; i < ARRIVAL_INSIDE_LIMIT_7; ++i) {
        object_table[producer].build_slot = 12;
        hud_queue_deploy_entry(producer, 12);
    }
    const i32 before = queued();
    EXPECT_EQ(hud_queue_deploy_entry(producer, 12), 0);
    EXPECT_EQ(queued(), before);
    EXPECT_EQ(deploy_button_index, 0);
}

}  // namespace deploy_panel_test_cpp
