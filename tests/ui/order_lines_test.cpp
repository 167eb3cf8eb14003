// Order lines over the view, the command icons, the portrait's frame and the
// local player's unit count.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/behaviour_mines.h"
#include "commands_fixture.h"
#include "map/path_requests.h"
#include "map/terrain.h"
#include "platform/draw_target.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "ui/order_lines.h"

namespace order_lines_test_cpp {

namespace {

constexpr i32 W = 320, H = 240;
constexpr u16 GROUND = img_pixel(2, 6, 2);

struct OrderLines : CommandWorld {
    std::vector<u16> pixels = std::vector<u16>(static_cast<size_t>(W) * H, GROUND);
    std::vector<std::vector<u16>> icon_store;

    void SetUp() override {
        CommandWorld::SetUp();
        draw_target = DrawTarget{pixels.data(), pixels.data(), W, H, 0, 0, W, H};
        // A map 64 cells a side, far wider than the screen.
        map_width_cells = map_height_cells = 64;
        order_line_phase = 0;
        hud_reset_order_line_caches();
        for (i32 i = 0; i < COMMAND_ICON_COUNT; ++i) hud_command_icon_table[i] = Image{};
    }
    void TearDown() override {
        for (i32 i = 0; i < COMMAND_ICON_COUNT; ++i) hud_command_icon_table[i] = Image{};
        draw_target = {};
        map_width_cells = map_height_cells = 0;
        CommandWorld::TearDown();
    }

    // A plain 4 x 4 icon of one colour in the slot (no alpha: drawn keyed).
    void give_icon(i32 slot, u16 colour) {
        icon_store.emplace_back(16, colour);
        hud_command_icon_table[slot] = Image{icon_store.back().data(), 4, 4, 0, 0, 0, 0};
    }
    u16 at(i32 x, i32 y) const { return pixels[static_cast<size_t>(y) * W + static_cast<size_t>(x)]; }
    i32 drawn() const {
        i32 n = 0;
        for (u16 p : pixels) n += p != GROUND;
        return n;
    }
    void clear() { std::fill(pixels.begin(), pixels.end(), GROUND); }
    // One drawn frame of the lines of every selected unit, the view showing
    // world point (x, y) at pixel (x, y).
    void draw_lines() {
        hud_reset_order_line_caches();
        for (i32 r = static_object_count; r < object_count; ++r)
            if (object_table[r].selection > 0) hud_draw_queued_command_paths(r, 0, 0, W, H, 0, 0, 1.0f);
    }
    // A unit that was sent to (dx, dy) and waits with a queued order.
    i32 sent_unit(i32 x, i32 y, i32 dx, i32 dy) {
        const i32 row = tank(x, y);
        object_table[row].dest_x = dx;
        object_table[row].dest_y = dy;
        object_table[row].queue_draw = ORDER_MOVE;
        object_table[row].selection = MARK_SELECTED;
        object_table[row].target = -1;
        return row;
    }
};

}  // namespace

TEST_F(OrderLines, SegmentDashesFadeAndEndBlack) {
    hud_draw_order_segment(10, 20, 110, 20, 0, 0, W, H);
    // Five pixels drawn, five left, from the start; the end pixel is black.
    for (i32 i = 0; i < 100; ++i)
        EXPECT_EQ(at(10 + i, 20) != GROUND, i % 10 >= 5) << "pixel " << i;
    EXPECT_EQ(at(110, 20), 0);
    // The colour runs down from the phase point: at phase 0 the start wraps
    // to the blue end and the yellow comes last, just before the end.
    const u16 near = at(15, 20), far = at(105, 20);
    EXPECT_LT(img_red(near), img_red(far));
    EXPECT_GT(img_blue(near), img_blue(far));
    // The dash moves 8 pixels a tick: after one tick the colour of pixel 15
    // is the one pixel 7 would have had.
    clear();
    hud_advance_order_line_phase();
    hud_reset_order_line_caches();
    hud_draw_order_segment(10, 20, 110, 20, 0, 0, W, H);
    EXPECT_NE(at(15, 20), near);
}

TEST_F(OrderLines, SegmentsAreClippedToTheScreen) {
    struct Case {
        const char* what;
        i32 x0, y0, x1, y1;
        bool draws;
    };
    const Case cases[] = {
        {"length 0", 50, 50, 50, 50, false},
        {"both left of the screen", -40, 10, -5, 90, false},
        {"both above", 10, -40, 90, -5, false},
        {"both right of the screen", W + 5, 10, W + 80, 90, false},
        {"both below", 10, H, 90, H + 30, false},
        // The map is 64 cells wide (far wider than the screen): a line past
        // the screen's right edge is drawn up to the edge.
        {"running off to the right", 200, 100, W + 900, 100, true},
        {"inside", 20, 20, 200, 150, true},
    };
    for (const Case& c : cases) {
        clear();
        hud_reset_order_line_caches();
        hud_draw_order_segment(c.x0, c.y0, c.x1, c.y1, 0, 0, W, H);
        EXPECT_EQ(drawn() > 0, c.draws) << c.what;
    }
    // Only the view rectangle is written.
    clear();
    hud_reset_order_line_caches();
    hud_draw_order_segment(0, 100, W - 1, 100, 100, 0, 50, H);
    for (i32 x = 0; x < W; ++x)
        if (x < 100 || x >= 150) EXPECT_EQ(at(x, 100), GROUND) << x;
    EXPECT_GT(drawn(), 0);
}

TEST_F(OrderLines, ALineToAPointOffTheScreenKeepsItsWay) {
    // Off to the right and below, 1000 across for every 100 down: what shows
    // of the line lies on that slope, not bent towards the screen's corner.
    hud_draw_order_segment(100, 100, 1100, 200, 0, 0, W, H);
    ASSERT_GT(drawn(), 0);
    for (i32 y = 0; y < H; ++y)
        for (i32 x = 0; x < W; ++x)
            if (at(x, y) != GROUND) EXPECT_NEAR(y, 100 + (x - 100) / 10.0, 1.0) << "pixel at " << x << ", " << y;
}

TEST_F(OrderLines, ASharedSegmentAndItsIconAreDrawnOnce) {
    give_icon(ORDER_MOVE, img_pixel(31, 31, 31));
    const i32 a = sent_unit(40, 40, 200, 120);
    obj_queue_order(a, ORDER_MOVE, 200, 200, 0);
    draw_lines();
    const std::vector<u16> one = pixels;
    // A second unit on the same spot with the same orders adds nothing.
    const i32 b = sent_unit(40, 40, 200, 120);
    obj_queue_order(b, ORDER_MOVE, 200, 200, 0);
    clear();
    draw_lines();
    EXPECT_EQ(pixels, one);
    // The icon of the order point was drawn (16 x 12 around it, scaled from 32 x 24).
    EXPECT_EQ(at(200, 120), img_pixel(31, 31, 31));
}

TEST_F(OrderLines, ALostTargetEndsItsSegmentAtThePreviousPoint) {
    const i32 enemy = tank(250, 40, SIDE_OTHER);
    const i32 u = sent_unit(40, 40, 100, 40);
    obj_queue_order(u, ORDER_ATTACK, 0, 0, enemy);
    obj_queue_order(u, ORDER_MOVE, 100, 200, 0);
    draw_lines();
    // The attack line runs on to the enemy.
    i32 toward_enemy = 0;
    for (i32 x = 110; x < 240; ++x) toward_enemy += at(x, 40) != GROUND;
    EXPECT_GT(toward_enemy, 0);
    // Once the enemy is gone the queue goes on from the order point.
    obj_clear_row(enemy);
    clear();
    draw_lines();
    toward_enemy = 0;
    for (i32 x = 110; x < 240; ++x) toward_enemy += at(x, 40) != GROUND;
    EXPECT_EQ(toward_enemy, 0);
    i32 down = 0;
    for (i32 y = 50; y < 200; ++y) down += at(100, y) != GROUND;
    EXPECT_GT(down, 0);
}

TEST_F(OrderLines, LinesNeedQueuedOrdersOrShiftAndNeverShowABuilder) {
    const i32 u = sent_unit(40, 40, 200, 40);
    draw_lines();
    EXPECT_EQ(drawn(), 0) << "no queued order, no Shift";
    key(VK_SHIFT, true);
    draw_lines();
    EXPECT_GT(drawn(), 0) << "Shift shows where it goes";
    clear();
    object_table[u].primary_command = CMD_BUILDER;
    draw_lines();
    EXPECT_EQ(drawn(), 0);
    key(VK_SHIFT, false);
}

// A unit raising a building shows where it goes, also while it steers round
// an obstacle on the way.
TEST_F(OrderLines, AUnitRaisingABuildingShowsItsLine) {
    const i32 u = sent_unit(40, 40, 200, 40);
    for (const bool detour : {false, true}) {
        clear();
        object_table[u].process = detour ? path_follow_handler : ai_state_engineer_build;
        object_table[u].saved_process = detour ? ai_state_engineer_build : nullptr;
        draw_lines();
        EXPECT_GT(drawn(), 0) << (detour ? "on a detour" : "building");
    }
}

// A loaded carrier shows the orders of its first passenger, which rides to
// its own goal; a passenger list from a save that names no unit leaves the
// carrier showing its own.
TEST_F(OrderLines, ACarrierShowsItsFirstPassengersOrders) {
    const i32 truck = sent_unit(40, 40, 40, 40);  // going nowhere itself
    const i32 rider = tank(40, 40);
    ObjectRecord& t = object_table[truck];
    ObjectRecord& r = object_table[rider];
    t.carry_state = 1;
    t.passenger_count = 1;
    t.passengers[0] = rider;
    r.carrier = truck + 1;
    r.queue_draw = ORDER_MOVE;
    r.target = -1;
    r.carrier_goal_x = 200;
    r.carrier_goal_y = 40;
    obj_queue_order(rider, ORDER_MOVE, 200, 200, 0);
    draw_lines();
    i32 along = 0, down = 0;
    for (i32 x = 50; x < 190; ++x) along += at(x, 40) != GROUND;
    for (i32 y = 50; y < 190; ++y) down += at(200, y) != GROUND;
    EXPECT_GT(along, 0) << "to the rider's goal";
    EXPECT_GT(down, 0) << "and on through its queue";
    for (i32 bad : {0, -4, 5000, rider + 1}) {
        SCOPED_TRACE(bad);
        t.passengers[0] = bad;
        clear();
        draw_lines();
        EXPECT_EQ(drawn(), 0) << "the truck has no queued order of its own";
    }
}

TEST_F(OrderLines, DeleteAndAPressOnAQueuedIconTakeThatOrderBack) {
    const i32 u = sent_unit(40, 40, 100, 40);
    obj_queue_order(u, ORDER_MOVE, 100, 150, 0);
    obj_queue_order(u, ORDER_MOVE, 250, 150, 0);
    ASSERT_EQ(queued_order_count, 2);
    // Delete alone, or the button alone, takes nothing.
    move(100, 150);
    key(VK_DELETE, true);
    draw_lines();
    EXPECT_EQ(queued_order_count, 2);
    key(VK_DELETE, false);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    plat_pump_frame();
    draw_lines();
    EXPECT_EQ(queued_order_count, 2);
    // Both: the order under the pointer goes, the other stays.
    key(VK_DELETE, true);
    draw_lines();
    ASSERT_EQ(queued_order_count, 1);
    EXPECT_EQ(queued_order_list[0].x, 250);
    // While both stay down every drawn frame takes the order now under the
    // pointer: the next one moved up to where the line now ends.
    move(250, 150);
    draw_lines();
    EXPECT_EQ(queued_order_count, 0);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    key(VK_DELETE, false);
}

TEST_F(OrderLines, IconsByOrderCodeAndUnitKind) {
    for (i32 slot : {1, 6, 7, 11, 12, 13, 20}) give_icon(slot, img_pixel(slot, 0, 0));
    const i32 t = tank(10, 10);
    struct Case {
        i32 code, command, slot;
    };
    const Case cases[] = {
        {ORDER_ATTACK, CMD_ATTACK, 1},        {ORDER_ROE_ENGAGE, CMD_ATTACK, 1},
        {ORDER_CLOSE_IN, CMD_ATTACK, 1},      {ORDER_FIRE, CMD_ATTACK, 20},
        {ORDER_PROTECT, CMD_ATTACK, 6},       {ORDER_PROTECT, CMD_TRANSPORT, 13},
        {ORDER_GO_BUILD, CMD_ATTACK, 7},      {ORDER_GO_BUILD, CMD_BUILDER, 11},
        {ORDER_GO_BUILD, CMD_DROP, 12},       {ORDER_GO_BUILD, CMD_TRANSPORT, 12},
        {ORDER_MOVE, CMD_ATTACK, 20},  // no move icon loaded
        {99, CMD_ATTACK, 20},          {-3, CMD_ATTACK, 20},
    };
    for (const Case& c : cases) {
        object_table[t].primary_command = c.command;
        EXPECT_EQ(hud_command_icon_slot(c.code, t), c.slot) << "code " << c.code << " class " << c.command;
    }
    // Icons are clipped to the screen: one far right on the screen but past
    // what a small map's width would allow is still drawn; one off it is not.
    hud_draw_command_icon(ORDER_ATTACK, t, W - 10, H - 10, 8, 8);
    EXPECT_EQ(at(W - 6, H - 6), img_pixel(1, 0, 0));
    clear();
    hud_draw_command_icon(ORDER_ATTACK, t, W, 10, 8, 8);
    hud_draw_command_icon(ORDER_ATTACK, t, -1, 10, 8, 8);
    hud_draw_command_icon(0, t, 10, 10, 8, 8);
    EXPECT_EQ(drawn(), 0);
}

TEST(PortraitFrame, IsAFloorModuloOfTheHeading) {
    struct Case {
        i32 heading, count, frame;
    };
    // heading / 255 - 1 is -1 for the first 255 steps: the last frame, not -1.
    const Case cases[] = {{0, 16, 15}, {254, 16, 15}, {255, 16, 0}, {3328, 16, 12}, {3328, 5, 2},
                          {4095, 16, 15}, {100, 1, 0}, {100, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(hud_portrait_frame(c.heading, c.count), c.frame) << c.heading << " " << c.count;
}

TEST_F(OrderLines, TheSelectMarkerHoldsThePortraitStill) {
    const i32 def = add_def("Marker", DEF_TYPE_LAND);
    hud_draw_unit_portrait(10, 10, 40, 30, def);
    const i32 turned = portrait_rotation;
    hud_draw_unit_portrait(10, 10, 40, 30, def);
    EXPECT_EQ(portrait_rotation, turned + 4);
    for (i32 frame = 0; frame < 3; ++frame) {
        hud_draw_selected_unit_model(100, 100, def);
        EXPECT_EQ(portrait_rotation, 1440);
        hud_draw_unit_portrait(10, 10, 40, 30, def);
        EXPECT_EQ(portrait_rotation, 1444);
    }
    // Bad definitions from a script draw nothing.
    hud_draw_selected_unit_model(100, 100, -5);
    hud_draw_selected_unit_model(100, 100, RESOURCE_DEF_MAX);
}

// A portrait's sprite animation runs its frames in turn; once the last one
// is shown the count starts again and steps on at once, as every call does.
TEST_F(OrderLines, APortraitSpriteStepsOnPastTheStartAfterItsLastFrame) {
    const u16 colours[3] = {img_pixel(31, 0, 0), img_pixel(0, 31, 0), img_pixel(0, 0, 31)};
    constexpr u32 FRAMES = 3, SIDE = 8, FRAME_BYTES = 8 + SIDE * SIDE * 2;
    std::vector<u8> file(4 + 4 * FRAMES + FRAMES * FRAME_BYTES, 0);
    const auto put = [&](u32 at, u32 v) { std::memcpy(file.data() + at, &v, 4); };
    put(0, FRAMES);
    for (u32 f = 0; f < FRAMES; ++f) {
        const u32 offset = 4 + 4 * FRAMES + f * FRAME_BYTES;
        put(4 + 4 * f, offset);
        put(offset, SIDE);
        put(offset + 4, SIDE);
        for (u32 i = 0; i < SIDE * SIDE; ++i) std::memcpy(file.data() + offset + 8 + 2 * i, &colours[f], 2);
    }
    const i32 def = add_def("Flag", DEF_TYPE_LAND);
    resource_def_table[def].graphic = GFX_ANIM;
    resource_def_table[def].link_image[0] = Image{reinterpret_cast<u16*>(file.data()), 0, 0, 0, 0, 0, 0};
    std::vector<i32> shown;
    for (i32 call = 0; call < 6; ++call) {
        clear();
        hud_draw_unit_portrait(10, 10, 40, 30, def);
        const u16 p = at(30, 25);
        shown.push_back(p == colours[0] ? 0 : p == colours[1] ? 1 : p == colours[2] ? 2 : -1);
    }
    const std::vector<i32> expected = {0, 1, 2, 1, 2, 1};
    EXPECT_EQ(shown, expected);
    resource_def_table[def].link_image[0] = Image{};
}

TEST_F(OrderLines, PlayerUnitsAreCountedInTheLocalBlock) {
    const i32 tank_type = tank_def;
    const i32 depot = add_def("Depot", DEF_TYPE_BUILDING);
    // Rows of slot 1's block (456..655) by hand: two tanks and a depot; one
    // more tank in slot 0's block.
    auto put = [](i32 row, i32 def, i32 id) {
        object_table[row].def = def;
        placement_table[row].graphic = GFX_IMAGE;
        object_table[row].id = id;
    };
    put(456, tank_type, 11);
    put(500, tank_type, 12);
    put(655, depot, 13);
    put(300, tank_type, 14);
    put(501, tank_type, 0);  // no id: not counted
    start_network_game(1);
    EXPECT_EQ(hud_count_player_units(), 3);
    EXPECT_EQ(player_combat_unit_count, 2);
    // A local player without a slot counts nothing, not rows past the blocks.
    net_local_player_id = 4711;
    put(1056, tank_type, 15);
    EXPECT_EQ(hud_count_player_units(), 0);
    EXPECT_EQ(player_combat_unit_count, 0);
}

}  // namespace order_lines_test_cpp
