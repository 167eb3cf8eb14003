// Unit dots over the mini-map: who gets one and in which colour, enemy dots
// that fade with side 1's power, the selected unit's square or edge arrow,
// and the pointer-arrow targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "map/draw_fixture.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "media/image.h"
#include "net/net_state.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "support/scenario.h"
#include "ui/minimap_dots.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

namespace minimap_dots_test_cpp {

namespace {

// The frame leaves a margin round the rectangle (10..110 both ways), so marks that reach past it
// are still stored and counted. An arrow held at the right edge covers x 102..117, one held at the
// left x 2..17, and neither is cut by the frame.
constexpr i32 FRAME_W = 160, FRAME_H = 120;
// Must differ from BLACK and from the dot colours: changed() cannot see a pixel painted in this
// value.
const u16 BACKGROUND = img_pixel(8, 8, 8);
const u16 BLACK = 0;
const u16 SIDE_1 = img_pixel(15, 5, 31);
const u16 SIDE_2 = img_pixel(30, 6, 6);
const u16 MAGENTA = img_pixel(31, 0, 31);

// draw() is given no frame and paints through the global draw_target, so a Frame must exist before
// the call, and the one made last receives the pixels. The destructor clears the target, which
// would otherwise outlive the pixel buffer.
struct Frame : TestFrame {
    Frame() : TestFrame(FRAME_W, FRAME_H, BACKGROUND) {}
    ~Frame() { draw_target = {}; }
    i32 changed() const {
        return static_cast<i32>(std::count_if(pixels.begin(), pixels.end(), [](u16 p) { return p != BACKGROUND; }));
    }
};

// The mini-map rectangle (10, 10, 100, 100) at a quarter scale from the
// world origin: world (100, 100) is the screen point (35, 35).
class MinimapDots : public testing::Test {
protected:
    Scenario world{11};
    i32 tank_def = 0, crate_def = 0, shell_def = 0, pad_def = 0;

    void SetUp() override {
        world.flat_map(2, 2, TERRAIN_HARD_DIRT);
        tank_def = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f);
        crate_def = world.add_def(1, "Crate", DEF_TYPE_GENERIC, 0.0f);
        shell_def = world.add_def(2, "Shell", DEF_TYPE_PROJECTILE, 4.0f);
        pad_def = world.add_def(3, "Pad", DEF_TYPE_BUILDING, 0.0f, ARMOR_AIR_PARK);
        // A balance above 0 keeps enemy dots lit in every call, so tests not about power need not
        // care about the phase.
        side_power_produced[0] = 10;
        side_power_margin[0] = 0;
        hud_selected_unit = -1;
        attack_mode = 0;
        // The blinking marks take their phase from this counter. From 0, a test's first draw runs
        // at 1.
        minimap_call_counter = 0;
        pointer_arrow[0] = pointer_arrow[1] = PointerArrow{};
    }
    void TearDown() override {
        hud_selected_unit = -1;
        attack_mode = 0;
        net_state = NET_STATE_OFF;
        pointer_arrow[0] = pointer_arrow[1] = PointerArrow{};
        // The arrow test's images point into vectors local to its body, which are gone by now, so
        // the slots must not keep them.
        for (i32 slot : EDGE_ARROW_SLOTS) hud_art[slot] = Image{};
    }

    // The HUD's art slots of the north, south, west and east arrows.
    static constexpr i32 EDGE_ARROW_SLOTS[4] = {HUD_ART_ARROW_N, HUD_ART_ARROW_S, HUD_ART_ARROW_W, HUD_ART_ARROW_E};

    // Row 0 never counts as a unit here. The check does not stop the test: a failed spawn is
    // reported and its row still returned.
    i32 unit(i32 def, f32 x, f32 y, i32 side) {
        const i32 row = world.spawn(def, x, y, 0, side);
        EXPECT_GT(row, 0);
        return row;
    }

    // A world point lands at 10 + (world - camera) * 0.25: with camera x -100, world x 100 is at
    // 10 + 200 * 0.25 = 60.
    static void draw(i32 camera_x = 0, i32 camera_y = 0) {
        view_draw_minimap_units(10, 10, 100, 100, camera_x, camera_y, 0.25f);
    }
};

TEST_F(MinimapDots, OwnUnitsAreTwoPixelDotsWithAShadow) {
    unit(tank_def, 100.0f, 100.0f, SIDE_OWN);
    Frame f;
    draw();
    for (i32 y : {34, 35})
        for (i32 x : {34, 35}) EXPECT_EQ(f.at(x, y), SIDE_1) << x << "," << y;
    EXPECT_EQ(f.at(36, 35), BLACK);
    EXPECT_EQ(f.at(35, 36), BLACK);
    EXPECT_EQ(f.at(36, 36), BLACK);
    // Four dot pixels and three of shadow. A shadow of the dot's size, one pixel right and down,
    // has its fourth pixel hidden under the dot at (35, 35).
    EXPECT_EQ(f.changed(), 7);
}

TEST_F(MinimapDots, DotColourBySideClassAndNetworkPlayer) {
    struct Case {
        const char* what;
        // def is an index into the defs array below, not a definition row.
        i32 def, side, owner, net;
        u16 colour;
    };
    const Case cases[] = {
        {"own unit", 0, SIDE_OWN, 0, NET_STATE_OFF, SIDE_1},
        {"neither unit, building nor supply: white", 1, SIDE_OWN, 0, NET_STATE_OFF, img_pixel(31, 31, 31)},
        {"network player 3's colour", 0, SIDE_OWN, 3, NET_STATE_HOST, img_pixel(27, 23, 0)},
        {"network player 4's colour", 0, SIDE_OWN, 4, NET_STATE_CLIENT, img_pixel(0, 30, 0)},
        {"no owner in a network game: the side's", 0, SIDE_OWN, 0, NET_STATE_HOST, SIDE_1},
        {"owner slot outside the table: the side's", 0, SIDE_OWN, 9, NET_STATE_HOST, SIDE_1},
        {"spotted enemy", 0, SIDE_OTHER, 0, NET_STATE_OFF, SIDE_2},
    };
    const i32 defs[] = {tank_def, crate_def};
    for (const Case& c : cases) {
        const i32 row = unit(defs[c.def], 100.0f, 100.0f, c.side);
        object_table[row].owner = c.owner;
        // Only the enemy case depends on this; an enemy without the flag has no dot, as
        // WhoGetsNoDot checks.
        object_table[row].flags |= OBJF_SEEN;
        net_state = c.net;
        Frame f;
        draw();
        EXPECT_EQ(f.at(35, 35), c.colour) << c.what;
        net_state = NET_STATE_OFF;
        // The next case spawns at the same point, so the row must go first or two dots would
        // overlap there.
        obj_clear_row(row);
    }
}

// Each case takes an own unit at a visible point and gives it one reason to be left out. The
// unchanged tank at the end proves that the camera and position used do give a dot, without which
// the zero counts would mean nothing.
TEST_F(MinimapDots, WhoGetsNoDot) {
    struct Case {
        const char* what;
        void (*prepare)(i32 row);
        i32 def;
    };
    // With the camera at x -100, world x -40 falls at 10 + 60 * 0.25 = 25, well inside the
    // rectangle, so only the map's edge can reject it. World x 500 falls at 160, past the right
    // side at 110.
    const Case cases[] = {
        {"dead or neutral", [](i32 r) { placement_table[r].side = SIDE_NEUTRAL; }, 0},
        {"unspotted enemy", [](i32 r) { placement_table[r].side = SIDE_OTHER; }, 0},
        {"projectile", [](i32) {}, 2},
        {"ARMOR class 16", [](i32) {}, 3},
        {"editor-only object", [](i32 r) { object_table[r].flags |= 0x2; }, 0},
        {"carried and not riding exposed", [](i32 r) { object_table[r].carrier = 1; }, 0},
        {"off the map, inside the mini-map", [](i32 r) { placement_table[r].x = -40.0f; }, 0},
        {"outside the mini-map", [](i32 r) { placement_table[r].x = 500.0f; }, 0},
        {"no graphic", [](i32 r) { placement_table[r].graphic = 0; }, 0},
    };
    const i32 defs[] = {tank_def, crate_def, shell_def, pad_def};
    for (const Case& c : cases) {
        const i32 row = unit(defs[c.def], 100.0f, 100.0f, SIDE_OWN);
        c.prepare(row);
        Frame f;
        draw(-100, 0);  // the mini-map reaches 100 beyond the map's left edge
        EXPECT_EQ(f.changed(), 0) << c.what;
        obj_clear_row(row);
    }
    const i32 row = unit(tank_def, 100.0f, 100.0f, SIDE_OWN);
    Frame f;
    draw(-100, 0);
    EXPECT_EQ(f.at(60, 35), SIDE_1) << "the same unit untouched has its dot";
    object_table[row].carrier = 1;
    // The carried case above differs only in this height: raising it brings the dot back.
    object_table[row].ground_level = 1.0f;
    Frame g;
    draw(-100, 0);
    EXPECT_EQ(g.at(60, 35), SIDE_1) << "parked on top of its carrier it shows";
    obj_clear_row(row);
}

TEST_F(MinimapDots, EnemyDotsFadeWithSideOnesPower) {
    const i32 enemy = unit(tank_def, 100.0f, 100.0f, SIDE_OTHER);
    object_table[enemy].flags |= OBJF_SEEN;
    struct Case {
        i32 balance, shown_of_64;
    };
    // The values sit on both sides of each limit: none at -10, half the calls from -9 to 0, all
    // from 1 up.
    const Case cases[] = {{-10, 0}, {-9, 32}, {0, 32}, {1, 64}, {50, 64}};
    for (const Case& c : cases) {
        side_power_produced[0] = c.balance;
        side_power_margin[0] = 0;
        i32 shown = 0;
        // 64 calls are two full periods of 32, so the total does not depend on the phase the
        // previous case left in the counter.
        for (i32 i = 0; i < 64; ++i) {
            Frame f;
            draw();
            const bool on = f.at(35, 35) == SIDE_2;
            if (c.balance < 1 && c.balance >= -9) {
                // Read after draw(), the counter holds the value that this call used.
                EXPECT_EQ(on, (minimap_call_counter & 31) <= 15) << i;
            }
            shown += on;
        }
        EXPECT_EQ(shown, c.shown_of_64) << "balance " << c.balance;
    }
}

TEST_F(MinimapDots, StaticRowsShowOnlyWhenMarkedAndOnlyWhilePickingTargets) {
    const i32 enemy = unit(tank_def, 100.0f, 100.0f, SIDE_OTHER);
    object_table[enemy].flags |= OBJF_SEEN;
    static_object_count = enemy + 1;  // now a static row
    {
        Frame f;
        draw();
        EXPECT_EQ(f.changed(), 0) << "static rows are skipped in play";
    }
    attack_mode = 1;
    {
        Frame f;
        draw();
        EXPECT_EQ(f.at(35, 35), SIDE_2) << "picking a target shows the map's own objects";
    }
    // attack_mode is still 1, so the change of side alone removes the dot.
    placement_table[enemy].side = SIDE_OWN;
    {
        Frame f;
        draw();
        EXPECT_EQ(f.changed(), 0) << "own static objects never get a dot";
    }
    // TearDown does not restore this count.
    static_object_count = 0;
}

TEST_F(MinimapDots, SelectedUnitBlinksAMagentaSquare) {
    hud_selected_unit = unit(tank_def, 100.0f, 100.0f, SIDE_OWN);
    i32 shown = 0;
    // The calls run at 1 to 32, which meets each phase once; phases 8 to 31 are lit, hence 24.
    for (i32 i = 0; i < 32; ++i) {
        Frame f;
        draw();
        const bool on = f.at(32, 32) == MAGENTA && f.at(37, 37) == MAGENTA && f.at(38, 38) == BLACK;
        EXPECT_EQ(on, (minimap_call_counter & 31) > 7) << i;
        shown += on;
    }
    EXPECT_EQ(shown, 24);
    placement_table[hud_selected_unit].side = SIDE_OTHER;
    Frame f;
    draw();
    EXPECT_NE(f.at(32, 32), MAGENTA) << "only side 1's selection is marked";
}

TEST_F(MinimapDots, PointerTargetsBlinkAtTheirPoints) {
    // The tank's own dot falls at (85, 85), clear of the points checked. It also keeps the table
    // filled, since draw() does nothing without objects.
    const i32 row = unit(tank_def, 300.0f, 300.0f, SIDE_OWN);
    pointer_arrow[0] = PointerArrow{row + 1, 100, 100};
    pointer_arrow[1] = PointerArrow{1, 200, 100};
    minimap_call_counter = 8;
    {
        Frame f;
        draw();
        EXPECT_EQ(f.at(34, 34), MAGENTA);
        EXPECT_EQ(f.at(37, 37), BLACK);
        EXPECT_EQ(f.at(59, 34), MAGENTA) << "the second needs only a row above 0";
    }
    // The first arrow's row now equals the static count, and equality is already enough to hide
    // it.
    static_object_count = row + 1;
    // Back in the lit phase, so that a missing mark can only come from the row check.
    minimap_call_counter = 8;
    {
        Frame f;
        draw();
        EXPECT_NE(f.at(34, 34), MAGENTA) << "the first points at dynamic rows only";
    }
    static_object_count = 0;
    minimap_call_counter = 0;
    {
        Frame f;
        draw();
        EXPECT_NE(f.at(34, 34), MAGENTA) << "hidden in the first eight frames of 32";
    }
}

TEST_F(MinimapDots, NoObjectsNoWork) {
    obj_reset_tables();
    Frame f;
    draw();
    // The call returns before counting, so an empty table does not advance the blink.
    EXPECT_EQ(minimap_call_counter, 0);
    EXPECT_EQ(f.changed(), 0);
}

// The edge arrows, from pictures of our own in the HUD's art slots.
TEST_F(MinimapDots, ASelectionOutsideShowsAnArrowOnTheNearestEdge) {
    // In the order of EDGE_ARROW_SLOTS, north, south, west, east, which Case::arrow indexes too.
    const u16 colours[4] = {img_pixel(31, 0, 0), img_pixel(0, 31, 0), img_pixel(0, 0, 31), img_pixel(31, 31, 0)};
    const u16 key = img_pixel(1, 2, 3);
    std::vector<u16> px[4];
    for (i32 i = 0; i < 4; ++i) {
        px[i].assign(16 * 16, colours[i]);
        px[i][0] = key;
        // The image refers to the vector's memory, so px must stay alive and unresized while draws
        // can use it.
        hud_art[EDGE_ARROW_SLOTS[i]] = Image{px[i].data(), 16, 16, key, 0, 0, 0};
    }
    // For x 320 the point is 10 + (320 - 200) * 0.25 = 40, and the arrow starts 8 to its left. For
    // x 20 it would be -35 and is held at 10. That unit is outside both above and to the left, and
    // the north arrow wins. Side arrows start at the point's own y, without the 8.
    struct Case {
        const char* what;
        f32 x, y;
        i32 arrow;
        i32 ax, ay;  // the arrow's top-left corner
    };
    // Camera (200, 100): the rectangle shows world x 200..600, y 100..500.
    const Case cases[] = {
        {"straight above", 320.0f, 20.0f, 0, 40 - 8, 10},
        {"above and far left: x held at left - 8", 20.0f, 20.0f, 0, 10 - 8, 10},
        {"above and far right: x held at right - 8", 620.0f, 20.0f, 0, 110 - 8, 10},
        {"below", 320.0f, 620.0f, 1, 40 - 8, 110 - 17},
        {"left", 20.0f, 200.0f, 2, 10, 35},
        {"right", 620.0f, 200.0f, 3, 110 - 17, 35},
    };
    for (const Case& c : cases) {
        hud_selected_unit = unit(tank_def, c.x, c.y, SIDE_OWN);
        minimap_call_counter = 3;  // the next call is in the arrow's lit phase
        Frame f;
        draw(200, 100);
        EXPECT_EQ(f.at(c.ax + 8, c.ay + 8), colours[c.arrow]) << c.what;
        EXPECT_NE(f.at(c.ax, c.ay), colours[c.arrow]) << c.what << ": the key pixel stays transparent";
        minimap_call_counter = 0;  // the next call is in the dark phase
        Frame g;
        draw(200, 100);
        // Whatever else is drawn appears in both frames and cancels out, leaving the arrow: 16 *
        // 16 pixels less the one key pixel.
        EXPECT_EQ(g.changed(), f.changed() - 255) << c.what;
        obj_clear_row(hud_selected_unit);
    }
}

}  // namespace

}  // namespace minimap_dots_test_cpp
