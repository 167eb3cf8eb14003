// The world drawing on small worlds of plain pictures: which objects are
// drawn, in which depth order, where their screen rectangles say they are,
// and what the markers, clocks, previews and the terrain layer do.
#include <algorithm>
#include <cstring>

#include "map/terrain.h"
#include "media/blit.h"
#include "media/sprite.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "render3d/light_glow.h"
#include "render3d/shadow_params.h"
#include "sim/particles.h"
#include "sim/spawn.h"
#include "support/harness.h"
#include "world_draw_fixture.h"

namespace world_draw_test_cpp {

namespace {

// The test colours all differ from BACKGROUND, which painted() ignores, and from KEY, which a
// keyed draw leaves out, so each pixel of them that is drawn gets counted.
constexpr u16 RED = img_pixel(28, 2, 2);
constexpr u16 BLUE = img_pixel(2, 2, 28);
constexpr u16 GREEN = img_pixel(2, 28, 2);
constexpr u16 GREY = img_pixel(16, 16, 16);

using WorldDraw = WorldFixture;

// --- Depth buckets ------------------------------------------------------------------

struct KeyCase {
    const char* what;
    u8 kind;
    // Goes through unit(), which writes it to both the drawn altitude and the placement record.
    i32 altitude;
    u8 move_mode;
    // Compared only with ARMOR_SUNKEN_DEEP, to choose between the two definitions; another value
    // here would change nothing.
    i32 armor;
    // Decides whether the row's link_2 is set or null.
    bool second_image;
    bool hidden;
    // Screen row handed straight to view_depth_key; the unit itself is placed at 0, 0.
    f32 y;
    // Expected bucket. With a height of 200 the ground cases fit 203 + y, cut to a whole number
    // (10.9 gives 213), those with a base image and the aircraft 400 + y (410), and the effects
    // 550 + y / 4 (100 gives 575). Results outside 0 to 599 are held to the ends: 203 + 450
    // becomes 599 and 203 - 250 becomes 0.
    i32 key;
};

// H = T = 200, so 3H = 600 buckets.
const KeyCase KEY_CASES[] = {
    {"hidden (own side)", 0, 0, 0, 0, false, true, 50.0f, 0},
    {"ground decal kind 10", PLACE_KIND_FLAT, 0, 0, 0, false, false, 50.0f, 1},
    {"ground decal kind 11", PLACE_KIND_GROUND, 30, 0, 0, false, false, 50.0f, 1},
    {"raised kind 1 on the ground", PLACE_KIND_PROJECTILE, 0, 0, 0, false, false, 50.0f, 1},
    {"effect: top band, a quarter of y", 2, 0, 0, 0, false, false, 100.0f, 575},
    {"effect low on screen: last bucket", 2, 0, 0, 0, false, false, 400.0f, 599},
    {"submerged naval", 0, -3, 2, 0, false, false, 50.0f, 1},
    {"naval on the surface", 0, 0, 2, 0, false, false, 50.7f, 51},
    {"naval above the view's top edge", 0, 0, 2, 0, false, false, -20.0f, 0},
    {"sunken class 91", 0, -1, 0, ARMOR_SUNKEN_DEEP, false, false, 10.0f, 213},
    {"deep below ground", 0, -5, 0, 0, false, false, 10.0f, 200},
    {"two below ground", 0, -2, 0, 0, false, false, 10.0f, 201},
    {"one below ground", 0, -1, 0, 0, false, false, 10.0f, 202},
    {"ground unit", 0, 0, 0, 0, false, false, 10.9f, 213},
    {"ground unit at 49", 0, 49, 0, 0, false, false, 10.0f, 213},
    {"ground unit with a base image", 0, 0, 0, 0, true, false, 10.0f, 410},
    {"aircraft at 50", 0, 50, 0, 0, false, false, 10.0f, 410},
    {"flying kind 1", 1, 20, 0, 0, false, false, 10.0f, 410},
    {"ground unit in the lower margin", 0, 0, 0, 0, false, false, 450.0f, 599},
    {"ground unit far above the view", 0, 0, 0, 0, false, false, -250.0f, 0},
    {"aircraft far below the view", 0, 600, 0, 0, false, false, 1.0e9f, 599},
};

// Asks for the key directly, without drawing. The tables are not reset between cases, so each case
// gets a fresh row from unit().
TEST_F(WorldDraw, DepthKeysByKindAltitudeAndScreenRow) {
    Image base = picture(4, 4, GREY);
    def(1, "Plain", picture(4, 4, RED));
    def(2, "Sunken", picture(4, 4, RED), ARMOR_SUNKEN_DEEP);
    // Definition 1 has a base picture throughout, yet the plain ground cases expect 213 and not
    // 410: the key has to follow the row's own link_2, not the definition.
    resource_def_table[1].link_image[1] = base;
    for (const KeyCase& c : KEY_CASES) {
        const i32 row = unit(c.armor == ARMOR_SUNKEN_DEEP ? 2 : 1, 0, 0, SIDE_OWN, GFX_IMAGE, c.altitude);
        ObjectRecord& o = object_table[row];
        placement_table[row].kind = c.kind;
        o.move_mode = c.move_mode;
        // unit() has already pointed link_2 at the definition's second picture, so a case without
        // one must set it back to null.
        o.link_2 = c.second_image ? &resource_def_table[1].link_image[1] : nullptr;
        if (c.hidden) o.flags |= OBJ_HIDDEN_FLAG;
        EXPECT_EQ(view_depth_key(row, c.y), c.key) << c.what;
    }
}

TEST_F(WorldDraw, BucketCountFollowsTheDisplayAndStaysInTheTable) {
    // Three buckets for each display row, up to a ceiling: 960 gives 2880, while 1200 would give
    // 3600 and is held at 3072. The height changed here is put back by TearDown.
    for (const auto& [height, buckets] : {std::pair{200, 600}, {768, 2304}, {960, 2880}, {1200, 3072}}) {
        display_height = height;
        EXPECT_EQ(view_depth_bucket_count(), buckets) << height;
    }
}

TEST_F(WorldDraw, DeeperBucketsAndHigherRowsOfOneBucketAreDrawnLater) {
    def(1, "Red", picture(20, 20, RED));
    def(2, "Blue", picture(20, 20, BLUE));
    // Same place, same bucket: the higher row goes on top.
    unit(2, 100, 100);
    // Blue took row 1 and red takes row 2, so with equal buckets red has to end on top.
    unit(1, 100, 100);
    draw();
    EXPECT_EQ(at(100, 100), RED);
    // A ground decal (bucket 1) stays under a unit of a lower row.
    obj_reset_tables();
    // unit() takes the row at object_count and moves it on, so the count goes back to 1 to make
    // the next unit row 1 again.
    object_count = 1;
    clear_frame();
    unit(2, 100, 100);
    // The decal has the higher row and would win a tie; only its lower bucket, 1 against about
    // 303, keeps it underneath.
    placement_table[unit(1, 100, 100)].kind = PLACE_KIND_GROUND;
    draw();
    EXPECT_EQ(at(100, 100), BLUE);
    // An aircraft is drawn over a ground unit further down the screen.
    obj_reset_tables();
    object_count = 1;
    clear_frame();
    unit(2, 100, 100, SIDE_OWN, GFX_IMAGE, 60);
    // Sets altitude_lift for altitude 60, so that the test knows how many rows higher than its
    // ground point the aircraft is painted.
    r3d_set_shadow_params(60, 1.0f, 0);
    const i32 lift = altitude_lift;
    // Placed 5 rows below the lifted aircraft, so the two 20 x 20 pictures overlap at the probed
    // pixel. The ground unit has both the higher row and the larger screen y, which leaves the
    // aircraft's altitude band as the only reason for blue to win.
    unit(1, 100, 100 - lift + 5);
    draw();
    EXPECT_EQ(at(100, 100 - lift), BLUE);
}

// --- Drawable test and cull -------------------------------------------------------------

struct DrawableCase {
    const char* what;
    // Changes the freshly made row, or its definition, into the case. The lambdas capture nothing,
    // which is what lets them convert to this plain function pointer.
    void (*set)(i32 row);
    bool editor;
    // Expected from view_object_drawable, the test for the main walk.
    i32 drawable;
    // Expected from view_layer_object_drawable. It differs where the main walk leaves out enemy
    // mines, editor markers and editor-only objects: the layer test still accepts those.
    i32 layer_drawable;
};

const DrawableCase DRAWABLE_CASES[] = {
    {"plain unit", [](i32) {}, false, 1, 1},
    {"carried out of sight", [](i32 r) { object_table[r].carrier = 1; }, false, 0, 0},
    {"carried out of sight, editor", [](i32 r) { object_table[r].carrier = 1; }, true, 1, 1},
    {"carried, riding exposed",
     [](i32 r) {
         object_table[r].carrier = 1;
         // A carried row is out of sight while ground_level is zero; a nonzero value makes it
         // drawable in both tests.
         object_table[r].ground_level = 1.0f;
     },
     false, 1, 1},
    {"hidden, other side",
     [](i32 r) {
         object_table[r].flags |= OBJ_HIDDEN_FLAG;
         // Only the placement side is changed and army stays as unit() set it, so the contrast
         // with the hidden own-side case comes from the placement record alone.
         placement_table[r].side = SIDE_OTHER;
     },
     false, 0, 0},
    {"hidden, other side, surfacing",
     [](i32 r) {
         object_table[r].flags |= OBJ_HIDDEN_FLAG;
         // A nonzero smoke value is enough to show a hidden object of the other side.
         object_table[r].smoke = 5;
         placement_table[r].side = SIDE_OTHER;
     },
     false, 1, 1},
    {"hidden, other side, seen",
     [](i32 r) {
         object_table[r].flags |= OBJ_HIDDEN_FLAG | OBJ_ALWAYS_SHOWN_FLAG;
         placement_table[r].side = SIDE_OTHER;
     },
     false, 1, 1},
    {"hidden, own side", [](i32 r) { object_table[r].flags |= OBJ_HIDDEN_FLAG; }, false, 1, 1},
    {"dead", [](i32 r) { object_table[r].process = obj_state_end; }, false, 0, 0},
    {"enemy mine", [](i32 r) { object_table[r].army = 2; resource_def_table[object_table[r].def].armor_class = ARMOR_HIDDEN_MINE; },
     false, 0, 1},
    {"enemy mine revealed",
     [](i32 r) {
         // For mines the enemy is told by army, not by the placement side, which stays the
         // player's own here. The own mine further down differs from an enemy one in nothing but
         // this field.
         object_table[r].army = 2;
         object_table[r].flags |= OBJ_REVEALED_FLAG;
         resource_def_table[object_table[r].def].armor_class = ARMOR_HIDDEN_MINE;
     },
     false, 1, 1},
    {"own mine", [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_HIDDEN_MINE; }, false, 1, 1},
    {"editor marker class 18", [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_PAD; }, false, 0, 1},
    {"editor marker class 18, editor", [](i32 r) { resource_def_table[object_table[r].def].armor_class = ARMOR_PAD; }, true,
     1, 1},
    {"editor-only flag", [](i32 r) { object_table[r].flags |= OBJ_EDITOR_ONLY_FLAG; }, false, 0, 1},
    {"free row", [](i32 r) { obj_clear_row(r); }, false, 0, 0},
    {"part row standing alone", [](i32 r) { object_table[r].def = DEF_NONE; }, false, 0, 0},
};

TEST_F(WorldDraw, DrawableTestTable) {
    for (const DrawableCase& c : DRAWABLE_CASES) {
        obj_reset_tables();
        object_count = 1;
        // The definition is written again for each case because some cases change its armor class,
        // and def() puts that back to 0.
        def(1, "Unit", picture(8, 8, RED));
        const i32 row = unit(1, 50, 50);
        // Runs after unit(), which clears the object record and would wipe the case's changes.
        c.set(row);
        map_editor_active = c.editor ? 1 : 0;
        EXPECT_EQ(view_object_drawable(row), c.drawable) << c.what;
        EXPECT_EQ(view_layer_object_drawable(row), c.layer_drawable) << c.what;
        // TearDown does not touch the editor flag, so it is cleared here before the next case.
        map_editor_active = 0;
    }
}

TEST_F(WorldDraw, StaticArtIsDrawnButNotByTheLayers) {
    // Rows below static_object_count are static art, so row 1 needs no definition and no unit()
    // call.
    static_object_count = 2;
    object_count = 2;
    placement_table[1].graphic = 0;  // an overlay number; the object record only cleared
    EXPECT_EQ(view_object_drawable(1), 1);
    EXPECT_EQ(view_layer_object_drawable(1), 0);
}

TEST_F(WorldDraw, FoggedObjectsAreNotDrawn) {
    map_set_size(2, 2);
    fog_mode = FOG_MODE_ON;
    fog_init_grids();
    def(1, "Unit", picture(8, 8, RED));
    const i32 hidden = unit(1, 100, 100);
    const i32 seen = unit(1, 400, 400);
    // A circle of 64 about the second unit; the first stands some 424 pixels away and stays in the
    // fog.
    fog_reveal_circle(400, 400, FOG_SEEN_VALUE, 64);
    EXPECT_EQ(view_object_drawable(hidden), 0);
    EXPECT_EQ(view_object_drawable(seen), 1);
    // TearDown knows nothing of the fog grids or the map size, so they are undone here.
    fog_free_grids();
    fog_mode = FOG_MODE_OFF;
    map_set_size(0, 0);
}

TEST_F(WorldDraw, EditorSelectionVanishesEveryFourthFrame) {
    def(1, "Unit", picture(8, 8, RED));
    const i32 row = unit(1, 100, 100);
    // The selection is stored as row + 1, which leaves 0 to mean that nothing is selected.
    editor_selected_row = row + 1;
    mission_editor_active = 1;
    std::vector<i32> shown;
    for (i32 f = 0; f < 8; ++f) {
        // The frame has to be wiped each time, or the unit of the frame before would still be
        // there when it is skipped.
        clear_frame();
        draw();
        shown.push_back(at(100, 100) == RED);
    }
    // The counter is 0 when the first frame's objects are sorted.
    EXPECT_EQ(shown, (std::vector<i32>{1, 1, 1, 0, 1, 1, 1, 0}));
    mission_editor_active = 0;
}

struct CullCase {
    f32 x, y;
    i32 in;
};

// The lower bound belongs to the view and the upper one does not: -300 is in, while 320 + 300 =
// 620 is out. The point at -300.5 must not be cut to a whole number before the comparison, since
// -300 would pass.
TEST_F(WorldDraw, CullKeepsA300PixelMargin) {
    const CullCase cases[] = {
        {-300.0f, 0.0f, 1}, {-300.5f, 0.0f, 0}, {W + 299.0f, 0.0f, 1}, {W + 300.0f, 0.0f, 0},
        {0.0f, -300.0f, 1}, {0.0f, -301.0f, 0}, {0.0f, H + 299.9f, 1}, {0.0f, H + 300.0f, 0},
    };
    for (const CullCase& c : cases) EXPECT_EQ(view_in_cull(c.x, c.y, W, H), c.in) << c.x << "," << c.y;
}

// Drawn points at the ends of the i32 range, with the camera at the other
// end, are culled without the differences wrapping round into the view.
TEST_F(WorldDraw, PointsAtTheEndsOfTheRangeAreCulled) {
    // The smallest i32 is written as -2147483647 - 1 so that each literal fits an int.
    const struct {
        i32 x, y;
    } cases[] = {{-2147483647 - 1, 90}, {2147483647, 90}, {120, -2147483647 - 1}, {120, 2147483647},
                 {2147483647, -2147483647 - 1}};
    for (const auto& c : cases) {
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        def(1, "Box", picture(24, 40, RED, 0));
        const i32 row = unit(1, 120, 90);
        object_table[row].drawn_x = c.x;
        object_table[row].drawn_y = c.y;
        // The placement position is kept in step with the drawn one. A float cannot hold
        // 2147483647 and rounds it to 2147483648.
        placement_table[row].x = static_cast<f32>(c.x);
        placement_table[row].y = static_cast<f32>(c.y);
        // The camera goes to the opposite side of zero, so that the subtraction leaves the i32
        // range: -2147483648 - 1000 and 2147483647 + 1000 do not fit.
        draw(1.0f, c.x < 0 ? 1000 : -1000, c.y < 0 ? 1000 : -1000);
        // This box is the value painted() starts from, and it comes back unchanged only if no
        // pixel differs from the background.
        EXPECT_EQ(painted(), (Rect{W, H, -1, -1})) << c.x << "," << c.y;
    }
}

// --- Screen rectangles ---------------------------------------------------------------------

TEST_F(WorldDraw, ScreenRectanglesOfImagesMatchTheirPictures) {
    struct Case {
        f32 zoom;
        i32 hot_x, hot_y;  // 0, 0: the centre
        i32 border;
    };
    // At zoom 2 the picture is 48 x 80 in a 320 x 200 frame. A new case must keep the whole
    // picture inside the frame, because painted() cannot see clipped pixels and the boxes would
    // then differ.
    const Case cases[] = {{1.0f, 0, 0, 0}, {0.5f, 0, 0, 2}, {2.0f, 5, 30, 0}, {0.75f, 17, 3, 0}, {1.5f, 0, 9, 0}};
    for (const Case& c : cases) {
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        ResourceDef& d = def(1, "Box", picture(24, 40, RED, c.border));
        d.center_x = c.hot_x;
        d.center_y = c.hot_y;
        const i32 row = unit(1, 120, 90);
        draw(c.zoom);
        // The expectation is built from the rectangle the draw left in the record, so what is
        // compared is the record against the pixels.
        Rect expected = screen_box(row);
        // The key-coloured rim is part of the rectangle but is not painted, so the painted box is
        // smaller on each side: a border of 2 at zoom 0.5 takes off 1 pixel.
        const i32 b = static_cast<i32>(static_cast<f32>(c.border) * c.zoom);
        expected = Rect{expected.x0 + b, expected.y0 + b, expected.x1 - b, expected.y1 - b};
        EXPECT_EQ(painted(), expected) << "zoom " << c.zoom;
        EXPECT_EQ(object_table[row].screen_w, static_cast<i32>(24 * c.zoom));
        EXPECT_EQ(object_table[row].screen_altitude, 0);
    }
}

TEST_F(WorldDraw, ScreenRectanglesOfStaticArtMatchTheirPictures) {
    for (const f32 zoom : {1.0f, 0.5f, 1.25f}) {
        obj_reset_tables();
        map_free_overlays();
        clear_frame();
        MapOverlay art{};
        art.width = 30;
        art.height = 18;
        art.colour_key = KEY;
        // 30 x 18 pixels of two bytes each.
        art.pixels = static_cast<u16*>(plat_alloc(30 * 18 * 2));
        std::fill(art.pixels, art.pixels + 30 * 18, GREEN);
        const i32 n = map_add_overlay(&art);
        map_overlay_table[n].hit_shield = 4;     // draw offset x
        map_overlay_table[n].primary_command = 2;  // draw offset y
        map_overlay_table[n].mask_height = 6;
        // Row 0 serves as the static object here, so both counts are 1 and no unit is in the
        // world.
        static_object_count = object_count = 1;
        // For static art the graphic word holds the overlay's number in map_overlay_table.
        placement_table[0].graphic = static_cast<u32>(n);
        object_table[0].drawn_x = 100;
        object_table[0].drawn_y = 80;
        draw(zoom);
        // The offsets given above shift the picture away from its drawn point, and the recorded
        // rectangle has to shift with it at each zoom.
        EXPECT_EQ(painted(), screen_box(0)) << zoom;
        // The width is rounded to the nearest pixel: 30 * 1.25 = 37.5 is recorded as 38, not 37.
        EXPECT_EQ(object_table[0].screen_w, static_cast<i32>(30 * zoom + 0.5f));
    }
    map_free_overlays();
}

TEST_F(WorldDraw, ObjectsNotDrawnPointAwayOrAtTheirGround) {
    def(1, "Unit", picture(8, 8, RED));
    const i32 sub = unit(1, 60, 70, SIDE_OTHER);
    // Hidden and of the other side, so it is not drawn, yet it still gets a screen position,
    // unlike the other two units.
    object_table[sub].flags |= OBJ_HIDDEN_FLAG;
    object_table[sub].drawn_altitude = -20;
    // At zoom 0.5 with the camera at 20 this lands at (5000 - 20) / 2 = 2490, far past the cull
    // limit of 620.
    const i32 far = unit(1, 5000, 70);
    const i32 carried = unit(1, 90, 90);
    // The carrier is given as row + 1, as the editor selection is.
    object_table[carried].carrier = far + 1;
    draw(0.5f, 20, 10);
    const ObjectRecord& s = object_table[sub];
    // The ground point under the view: (60 - 20) / 2 = 20 and (70 - 10) / 2 = 30. The altitude is
    // reported as 0 despite the drawn -20, and the size is 16 x 16 although the picture is 8 x 8.
    EXPECT_EQ((std::vector<i32>{s.screen_x, s.screen_y, s.screen_altitude, s.screen_w, s.screen_h}),
              (std::vector<i32>{20, 30, 0, 16, 16}));
    for (const i32 row : {far, carried}) {
        // Culled and carried rows end alike: a position of SCREEN_OFF and a size of 1 x 1, so a
        // reader of the records can tell that there is nothing to point at.
        const ObjectRecord& o = object_table[row];
        EXPECT_EQ((std::vector<i32>{o.screen_x, o.screen_y, o.screen_w, o.screen_h}),
                  (std::vector<i32>{SCREEN_OFF, SCREEN_OFF, 1, 1}));
    }
    EXPECT_EQ(painted(), (Rect{W, H, -1, -1}));
}

// --- Composite objects ----------------------------------------------------------------------

TEST_F(WorldDraw, PartsFollowTheParentUnlessTurretOrLaunching) {
    struct Case {
        // Written to the definition's rotate_link. With 256 the part keeps its own heading; with 0
        // it takes the parent's.
        i32 turret_field;
        // While this is above zero the part keeps its own pitch and roll. The two conditions are
        // independent, which is why all four combinations are listed.
        i32 launch_countdown;
        bool takes_heading, takes_tilt;
    };
    const Case cases[] = {{0, 0, true, true}, {256, 0, false, true}, {0, 5, true, false}, {256, 5, false, false}};
    for (const Case& c : cases) {
        obj_reset_tables();
        object_count = 1;
        ResourceDef& d = def(1, "Tank", picture(10, 10, RED));
        d.rotate_link = c.turret_field;
        // part() stores the address of this image, so it has to live until the draw is done.
        const Image turret = picture(4, 4, BLUE);
        const i32 row = unit(1, 100, 100);
        const i32 p = part(row, &turret);
        object_table[row].weapon_def = 3;  // the last part shows while a weapon is current
        object_table[row].launch_countdown = c.launch_countdown;
        object_table[row].drawn_heading = 1000;
        object_table[row].drawn_roll = 40;
        placement_table[row].heading = 1000;
        placement_table[row].target_heading = 1100;
        placement_table[row].pitch = 30;
        // A starting value unlike the parent's 1000 and 1100, so that a heading left alone can be
        // told from one that was copied.
        object_table[p].drawn_heading = 7;
        placement_table[p].heading = 7;
        placement_table[p].target_heading = 7;
        draw();
        EXPECT_EQ(object_table[p].drawn_heading, c.takes_heading ? 1000 : 7) << c.turret_field;
        EXPECT_EQ(placement_table[p].target_heading, c.takes_heading ? 1100 : 7) << c.turret_field;
        // part() leaves a cleared placement record, so 0 here means that the parent's pitch of 30
        // was not copied.
        EXPECT_EQ(placement_table[p].pitch, c.takes_tilt ? 30 : 0) << c.launch_countdown;
        EXPECT_EQ(object_table[p].drawn_roll, c.takes_tilt ? 40 : 0) << c.launch_countdown;
    }
}

TEST_F(WorldDraw, LastPartShowsOnlyWithSomethingToLaunchAndDriftsByItsOffset) {
    def(1, "Launcher", picture(10, 10, RED));
    const Image missile = picture(4, 4, BLUE);
    const i32 row = unit(1, 100, 100);
    const i32 p = part(row, &missile);
    // Moves the part 20 pixels to the right of the unit. The 10 x 10 body ends at x = 104, so the
    // pixel at 120 can only be the missile.
    object_table[p].vel_x = 20.0f;
    draw();
    EXPECT_NE(at(120, 100), BLUE) << "no current weapon, nothing aboard";
    // unit() leaves weapon_def at -1, so the part now has to show because of what is aboard: a
    // passenger together with shots left.
    object_table[row].passenger_count = 1;
    object_table[row].weapon_shots = 2;
    clear_frame();
    draw();
    EXPECT_EQ(at(120, 100), BLUE);
}

// --- Selection markers -----------------------------------------------------------------------

TEST_F(WorldDraw, TargetMarksBlinkAndFadeFrameByFrame) {
    Image mark = picture(8, 8, GREEN);
    Image mask = picture(8, 8, img_pixel(31, 31, 31));
    // Replaces the pixels with a newly allocated plane made from the picture and its white mask.
    // The fixture's store does not own that plane, so it is freed at the end.
    mark.pixels = img_make_alpha_plane(&mark, &mask);
    rank_marker[RANK_MARKER_BLINK] = mark;
    def(1, "Unit", picture(4, 4, RED));
    const i32 row = unit(1, 100, 150);
    // A negative selection is a mark with a lifetime: it climbs by one each frame and reaches 0,
    // not selected, after 20 frames.
    object_table[row].selection = -20;
    std::vector<i32> shown;
    for (i32 f = 0; f < 20; ++f) {
        clear_frame();
        // Only this layer is drawn, so the unit's own picture never appears and the mark is
        // advanced once per frame.
        view_draw_object_layer_b(0, 0, W, H, 0, 0, 1.0f);
        shown.push_back(painted(GREEN).x1 >= 0);
    }
    // Counter 1..7 hidden, 8..15 shown, 16..20 hidden; the mark is gone after 20 frames.
    std::vector<i32> expected(20, 0);
    // Index f is the frame with counter f + 1, so indices 7 to 14 stand for counters 8 to 15.
    for (i32 f = 7; f < 15; ++f) expected[f] = 1;
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(object_table[row].selection, 0);
    plat_free_ptr(rank_marker[RANK_MARKER_BLINK].pixels);
}

TEST_F(WorldDraw, SelectedUnitsCarryTheMarkerOfTheirRank) {
    for (const auto& [kills, rank] : {std::pair{0, 0}, {9, 1}, {16, 2}, {200, 2}}) {
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        // Only the marker of the expected rank gets a picture, so green pixels prove that this
        // slot was chosen.
        for (i32 r = 0; r < 3; ++r) rank_marker[r] = {};
        Image mark = picture(6, 6, GREEN);
        Image mask = picture(6, 6, img_pixel(31, 31, 31));
        mark.pixels = img_make_alpha_plane(&mark, &mask);
        rank_marker[rank] = mark;
        def(1, "Unit", picture(4, 4, RED));
        const i32 row = unit(1, 100, 150);
        object_table[row].selection = 1;
        // The total is split over both counters, 9 as 4 and 5, 16 as 8 and 8, because the rank
        // counts them together.
        object_table[row].kills = static_cast<i16>(kills / 2);
        object_table[row].vehicle_kills = static_cast<i16>(kills - kills / 2);
        view_draw_object_layer_b(0, 0, W, H, 0, 0, 1.0f);
        EXPECT_GE(painted(GREEN).x1, 0) << kills;
        plat_free_ptr(rank_marker[rank].pixels);
        // The slot is emptied once its pixels are freed, so nothing later can draw from the freed
        // memory.
        rank_marker[rank] = {};
    }
}

// --- Static art and what the simulation leaves in the records ------------------------------------

TEST_F(WorldDraw, OverlayNumbersPastTheTableAreSkipped) {
    MapOverlay art{};
    art.width = art.height = 8;
    art.pixels = static_cast<u16*>(plat_alloc(8 * 8 * 2));
    std::fill(art.pixels, art.pixels + 64, GREEN);
    const i32 n = map_add_overlay(&art);
    map_overlay_table[n].shadow_object = 40;  // names no overlay either
    static_object_count = object_count = 3;
    for (i32 row = 0; row < 3; ++row) {
        object_table[row].drawn_x = 40 + 40 * row;
        object_table[row].drawn_y = 40;
    }
    placement_table[0].graphic = static_cast<u32>(n);
    // The first number past the end of the table, the closest one that must be refused.
    placement_table[1].graphic = static_cast<u32>(map_overlay_count);
    // A number far outside the table, which would index wild memory if it were used unchecked.
    placement_table[2].graphic = 0x0FFFFFFFu;
    draw();
    EXPECT_EQ(at(40, 40), GREEN);
    // The painted box equals the first row's rectangle, so neither the two bad numbers nor the bad
    // shadow number added a pixel.
    EXPECT_EQ(painted(), screen_box(0));
    map_free_overlays();
}

TEST_F(WorldDraw, RepairClockStepsAndRefusesCountersThatDoNotAddUp) {
    def(1, "Unit", picture(2, 2, RED));
    struct Case {
        i16 c, d;
        // Step of the clock expected from the two counters. A negative counter, or a first counter
        // of 0, gives no clock.
        i32 step;  // -1: no clock whatever the art
    };
    const Case cases[] = {{1, 1, 12}, {4, 0, 0}, {1, 1000, 15}, {3, -1, -1}, {1, -5, -1}, {0, 9, -1}};
    // The 2 x 2 unit alone, centred on 200, 100. A 10 x 10 clock at the same point covers it and
    // widens the box to 195 to 204.
    const Rect unit_only{199, 99, 200, 100};
    for (const Case& c : cases) {
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        if (c.step >= 0) {
            load_clock_step(c.step);
        } else {
            // Clock art is loaded here although no clock is expected, so that a step wrongly
            // worked out from bad counters would be visible.
            for (i32 k = 0; k < HUD_CLOCK_IMAGES; ++k) hud_clock_images[k].image = picture(10, 10, GREY);
            hud_clock_images[0] = {};
            hud_clock_images[18] = {};
        }
        const i32 row = unit(1, 200, 100);
        object_table[row].countdown_1 = c.c;
        object_table[row].countdown_2 = c.d;
        draw();
        if (c.step >= 0)
            EXPECT_EQ(painted(), (Rect{195, 95, 204, 104})) << c.c << "/" << c.d;
        else
            EXPECT_EQ(painted(), unit_only) << c.c << "/" << c.d;
    }
}

TEST_F(WorldDraw, FinishedLightsAreDroppedByTheirObject) {
    def(1, "Unit", picture(4, 4, RED));
    const i32 lit = unit(1, 50, 50);
    const i32 done = unit(1, 80, 50);
    const i32 bad = unit(1, 110, 50);
    object_table[lit].light_slot = 3;
    // The light starts with its drawn word at 0, from SetUp; the draw sets it to 1 and the unit
    // keeps its slot.
    light_table[3][LIGHT_WORD_KIND] = 1;
    object_table[done].light_slot = 4;
    light_table[4][LIGHT_WORD_KIND] = 3;
    // A drawn word of -1 marks the light as finished, and the object then gives up its slot, with
    // 0 meaning none.
    light_table[4][LIGHT_WORD_DRAWN] = -1;
    object_table[bad].light_slot = 900;
    draw();
    EXPECT_EQ(object_table[lit].light_slot, 3);
    EXPECT_EQ(light_table[3][LIGHT_WORD_DRAWN], 1);
    EXPECT_EQ(object_table[done].light_slot, 0);
    EXPECT_EQ(object_table[bad].light_slot, 900) << "a slot outside the table is left alone";
}

TEST_F(WorldDraw, ObjectsTakeTheirSideAsArmy) {
    def(1, "Unit", picture(4, 4, RED));
    const i32 a = unit(1, 50, 50, SIDE_OTHER);
    const i32 b = unit(1, 80, 50, SIDE_NEUTRAL);
    // Deliberately out of step with the placement side, so the draw has to correct it to 2. The
    // neutral unit below ends with the army it already had.
    object_table[a].army = 1;
    object_table[b].army = 2;
    draw();
    EXPECT_EQ(object_table[a].army, 2);
    EXPECT_EQ(object_table[b].army, 2);
}

// --- Shadows, base images and the terrain layer ---------------------------------------------------

TEST_F(WorldDraw, GroundShadowDarkensUnderTheUnitButNotUnderTheDead) {
    ResourceDef& d = def(1, "Tank", picture(10, 10, RED));
    d.shadow_image = picture(30, 10, GREY);
    // With this hot spot the shadow covers x 85 to 114 and y 100 to 109. The probe at 112, 105 is
    // in it but clear of the 10 x 10 unit; the one at 112, 95 lies above it.
    def_graphics_table[1].shadow_x = 15;
    def_graphics_table[1].shadow_y = 0;
    const i32 row = unit(1, 100, 100);
    draw();
    EXPECT_EQ(at(100, 100), RED);
    EXPECT_EQ(at(112, 105), img_pixel(0, 4, 0)) << "the shadow darkens the ground by 4";
    EXPECT_EQ(at(112, 95), BACKGROUND);
    clear_frame();
    // Neutral is the side of the dead here; the shadow goes although the definition still has one.
    placement_table[row].side = SIDE_NEUTRAL;
    draw();
    EXPECT_EQ(at(112, 105), BACKGROUND);
}

TEST_F(WorldDraw, BaseImagesGoDownClassByClass) {
    // The fourth argument is the armor class, 30, which sends this base down before the others.
    def(1, "Pad", picture(10, 10, RED), 30);
    def(2, "Hut", picture(10, 10, RED));
    resource_def_table[1].link_image[1] = picture(20, 20, BLUE);
    resource_def_table[2].link_image[1] = picture(20, 20, GREEN);
    unit(2, 100, 100);
    unit(1, 100, 100);
    // Only the base layer is drawn, so the red main pictures do not appear in the box.
    view_draw_object_layer_a(0, 0, W, H, 0, 0, 1.0f);
    // Placed by the main picture's hot spot; the class-30 base (higher row)
    // goes first, the other over it.
    EXPECT_EQ(painted(), (Rect{95, 95, 114, 114}));
    EXPECT_EQ(at(110, 110), GREEN);
}

TEST_F(WorldDraw, TerrainLayerCoversGroundUnitsButNotWhatFliesAbove) {
    std::vector<u16> layer;
    std::vector<u8> dirty;
    terrain_layer(layer, dirty);
    const u16 overhang = static_cast<u16>(0x8000 | img_pixel(0, 0, 0));  // black, marked as cached
    for (i32 x = 80; x < 200; ++x) layer[static_cast<size_t>(60) * W + x] = overhang;
    // The layer is merged by row: a row whose flag is not set is left out whatever its pixels
    // hold.
    dirty[60] = 1;
    def(1, "Unit", picture(20, 20, RED));
    unit(1, 100, 60);                            // on the ground: under the overhang
    unit(1, 160, 70, SIDE_OWN, GFX_IMAGE, 60);  // flying, drawn after row 60 is merged
    r3d_set_shadow_params(60, 1.0f, 0);
    // unit() placed the flyer before the lift was known. Adding the lift to its ground point makes
    // its picture cover screen rows 60 to 79, so it overlaps the overhang.
    object_table[object_count - 1].drawn_y = 70 + altitude_lift;
    draw();
    // The frame gets plain 0, without the 0x8000 mark that the layer uses.
    EXPECT_EQ(at(100, 60), 0);
    EXPECT_EQ(at(160, 60), RED);
    EXPECT_EQ(at(90, 60), 0);
    // Merging uses the row up: the flag and the marked pixels are both cleared, so the next frame
    // starts with an empty row.
    EXPECT_EQ(dirty[60], 0);
    EXPECT_EQ(layer[static_cast<size_t>(60) * W + 100], 0);
}

// --- Requests of the panels -----------------------------------------------------------------------

TEST_F(WorldDraw, DeployMarkerShowsOnceWhenItsDefinitionPlaysAndIsAlwaysCleared) {
    ResourceDef& marker = def(2, "DeployMarker", picture(12, 12, GREEN));
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    for (const i32 plays : {0, 1}) {
        clear_frame();
        // A nonzero anim_set counts as playing. With 0 nothing is drawn, but the request is still
        // used up.
        marker.anim_set = plays;
        deploy_marker_request = {1, 150, 100};
        // The point lands at (150 - 40) / 2 = 55 and (100 - 20) / 2 = 40. The 12 x 12 picture is
        // not scaled, so it spans 49 to 60 and 34 to 45.
        draw(0.5f, 40, 20);
        EXPECT_EQ(deploy_marker_request.flag, 0);
        // Full size, centred on the request's point at the view's zoom.
        EXPECT_EQ(painted(GREEN), plays ? (Rect{49, 34, 60, 45}) : (Rect{W, H, -1, -1})) << plays;
    }
}

TEST_F(WorldDraw, PlacementPreviewIsTintedByItsStateAndCleared) {
    ResourceDef& d = def(3, "Depot", picture(16, 16, GREY));
    (void)d;
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    struct Case {
        i32 state;
        u16 colour;  // 0: no picture
    };
    // Against the grey of 16, 16, 16, state 1 raises red by 8 and lowers the other two channels by
    // 4; state 3 raises green by 4 and lowers the others by 4. State 7 draws nothing.
    const Case cases[] = {{1, img_pixel(24, 12, 12)}, {3, img_pixel(12, 20, 12)}, {7, 0}};
    for (const Case& c : cases) {
        clear_frame();
        // The draw consumes the preview and sets its state to 0, so it has to be filled again for
        // each frame.
        placement_preview = {};
        placement_preview.state = c.state;
        placement_preview.def = 3;
        placement_preview.x = 200;
        placement_preview.y = 120;
        draw();
        EXPECT_EQ(at(200, 120), c.colour ? c.colour : BACKGROUND) << c.state;
        EXPECT_EQ(placement_preview.state, 0);
    }
}

TEST_F(WorldDraw, PlacementCandidatesAreShownInTurn) {
    def(3, "Depot", picture(8, 8, GREY));
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    std::vector<i32> shown_at;
    // The counter moves before it is used, so frame f has the value f + 1, and its tens choose
    // among three turns: none, first point, second point. Values 1 to 9 show nothing, 10 to 19 the
    // first point, 20 to 29 the second, 30 to 39 nothing, and 40 begins again.
    for (i32 f = 0; f < 40; ++f) {
        clear_frame();
        placement_preview = {};
        placement_preview.state = 2;
        placement_preview.def = 3;
        // The preview's own picture is kept away from the two probed points.
        placement_preview.x = 300;
        placement_preview.y = 20;
        placement_preview.candidate_count = 2;
        placement_preview.candidates[0][0] = 60;
        placement_preview.candidates[0][1] = 100;
        placement_preview.candidates[1][0] = 160;
        placement_preview.candidates[1][1] = 100;
        draw();
        shown_at.push_back(at(60, 100) != BACKGROUND ? 1 : at(160, 100) != BACKGROUND ? 2 : 0);
        EXPECT_EQ(placement_preview.candidate_count, 0);
    }
    // Nine frames of nothing, ten of each point, then round again.
    std::vector<i32> expected;
    for (const auto& [v, n] : {std::pair{0, 9}, {1, 10}, {2, 10}, {0, 10}, {1, 1}}) expected.insert(expected.end(), n, v);
    EXPECT_EQ(shown_at, expected);
}

// A candidate point shows the building to be placed by its main picture,
// even a shore building that the preview itself turns to face the water.
TEST_F(WorldDraw, CandidatesShowAShoreBuildingByItsMainPicture) {
    ResourceDef& dock = def(3, "Dock", picture(8, 8, GREY));
    dock.build_terrain = BUILD_TERRAIN_SHORE;
    DirectionFrames& dirs = def_graphics_table[3].directions[0];
    // Larger than the 8 x 8 main picture and of another colour, so a candidate drawn from these
    // would cover 400 pixels, not 64.
    for (Image& f : dirs.frames) f = picture(20, 20, GREEN);
    dirs.count = 2;
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    preview_candidate_counter = 9;  // the next frame shows the first point
    clear_frame();
    placement_preview.state = 2;
    placement_preview.def = 3;
    placement_preview.x = 300;
    // Outside the square counted below, so that the preview itself does not add to the count.
    placement_preview.y = 20;
    placement_preview.candidate_count = 1;
    placement_preview.candidates[0][0] = 60;
    placement_preview.candidates[0][1] = 100;
    draw();
    i32 shown = 0;
    for (i32 y = 80; y < 120; ++y)
        for (i32 x = 40; x < 80; ++x) shown += at(x, y) != BACKGROUND ? 1 : 0;
    EXPECT_EQ(shown, 8 * 8);
}

TEST_F(WorldDraw, CandidateCountBeyondTheTableIsHeldToIt) {
    def(1, "Unit", picture(4, 4, RED));
    unit(1, 10, 10);
    placement_preview.state = 2;
    // Far more points than the table holds. The count has to be cut to PREVIEW_CANDIDATES_MAX
    // before it is used, and it is reset after the draw like any other.
    placement_preview.candidate_count = 1 << 20;
    preview_candidate_counter = PREVIEW_CANDIDATES_MAX * 10 + 5;
    draw();  // would read far past the points
    EXPECT_EQ(placement_preview.candidate_count, 0);
}

TEST_F(WorldDraw, ConstructionGhostShowsSeeThroughWithItsProgressClock) {
    def(4, "Barracks", picture(40, 40, GREY));
    def(1, "Site", picture(4, 4, RED));
    const i32 row = unit(1, 150, 100);
    // The build state names the definition under construction, here the barracks, while the row
    // itself keeps the small site picture.
    object_table[row].build_state = 4;
    object_table[row].state_counter = 90;
    draw();
    // Seen through: half ground, half building.
    const u16 ghost = at(140, 90);
    EXPECT_NE(ghost, BACKGROUND);
    EXPECT_NE(ghost, GREY);
    // This pixel is inside the coming 10 x 10 clock (145 to 154) but outside the 4 x 4 site
    // picture (148 to 151), so it shows the ghost alone and serves as the reference.
    const u16 without_clock = at(147, 97);
    // Progress 90 / 9 is step 10 of the clock, at the site's point.
    load_clock_step(10);
    // A ghost is blended with what lies under it, so each draw must start from the plain
    // background for the pixels to be comparable.
    clear_frame();
    draw();
    EXPECT_NE(at(147, 97), without_clock);
    EXPECT_EQ(at(143, 100), at(140, 90)) << "the clock is no larger than its record";
    // A side-2 site shows no clock; a build state naming no definition no ghost.
    placement_table[row].side = SIDE_OTHER;
    clear_frame();
    draw();
    EXPECT_EQ(at(147, 97), without_clock);
    // The row still has its site picture, but without a valid definition the ghost must disappear
    // and the ground show at the probe.
    object_table[row].build_state = 1000;
    clear_frame();
    draw();
    EXPECT_EQ(at(140, 90), BACKGROUND);
}

TEST_F(WorldDraw, PointerArrowsPointAtTheirObjectsRaisedWithThem) {
    std::vector<u16> art(32 * 32, BLUE);
    // One keyed corner pixel does not change the painted box, since the rest of the first row and
    // column stay blue.
    art[0] = KEY;
    hud_art[HUD_ART_ARROW_W] = Image{art.data(), 32, 32, KEY, 0, 0, 0};
    def(1, "Unit", picture(4, 4, RED));
    const i32 plane = unit(1, 250, 150, SIDE_OWN, GFX_IMAGE, 100);
    r3d_set_shadow_params(100, 1.0f, 0);
    const i32 lift = altitude_lift;
    struct Case {
        // Each arrow holds an object's row + 1 and a point, and an empty one points at nothing.
        // The object supplies only the lift, not the position.
        PointerArrow first, second;
        // With 0 the arrows of the objects are drawn, with 1 the scripts' arrow at its point, and
        // with 2 none, even if an arrow is set.
        i32 script_mode;
        Rect box;
    };
    const Case cases[] = {
        {{1, 40, 44}, {}, 0, Rect{40, 44, 71, 75}},  // row 0: no lift
        {{}, {plane + 1, 100, 100}, 0, Rect{100, 100 - lift, 131, 131 - lift}},
        {{}, {}, 1, Rect{0, 0, 31, 31}},          // the scripts' arrow at its point
        {{1, 40, 60}, {}, 2, Rect{W, H, -1, -1}},  // the scripts switched it off
    };
    for (const Case& c : cases) {
        clear_frame();
        pointer_arrow[0] = c.first;
        pointer_arrow[1] = c.second;
        pointer_arrow_script_mode = c.script_mode;
        // The arrow's top is 16 above its point: the camera keeps it in the frame.
        draw(1.0f, 0, -16);
        EXPECT_EQ(painted(BLUE), c.box) << c.script_mode;
    }
}

// A plain sprite file of `frames` frames of side x side pixels of one colour.
std::vector<u8> sprite_file(u32 frames, u32 side, u16 colour) {
    // Two 32-bit sizes and then 16-bit pixels: a side of 12 gives 8 + 288 = 296 bytes.
    const u32 frame_bytes = 8 + side * side * 2;
    // A frame count, one offset per frame, then the frames. Three frames of side 12 take 4 + 12 +
    // 888 = 904 bytes.
    std::vector<u8> file(4 + 4 * frames + frames * frame_bytes, 0);
    auto put = [&](u32 at, u32 v) { std::memcpy(file.data() + at, &v, 4); };
    put(0, frames);
    for (u32 f = 0; f < frames; ++f) {
        // Offsets count from the start of the file: 16, 312 and 608 for three frames of side 12.
        const u32 offset = 4 + 4 * frames + f * frame_bytes;
        put(4 + 4 * f, offset);
        put(offset, side);
        put(offset + 4, side);
        for (u32 i = 0; i < side * side; ++i) std::memcpy(file.data() + offset + 8 + 2 * i, &colour, 2);
    }
    return file;
}

TEST_F(WorldDraw, SpriteAnimationsReportTheirLastFrameUnlessAScriptRunsThem) {
    std::vector<u8> file = sprite_file(3, 12, GREEN);
    // The image points at the whole sprite file and gives no size of its own, since each frame
    // carries one. The file buffer has to outlive the draws.
    def(1, "Puff", Image{reinterpret_cast<u16*>(file.data()), 0, 0, 0, 0, 0, 0});
    struct Case {
        i32 frame;
        bool script;
        f32 finished;
    };
    // Frame 2 is the last of three and is reported as 1, an earlier frame as 0. A row run by a
    // script keeps its own fade of 0.5.
    const Case cases[] = {{0, false, 0.0f}, {2, false, 1.0f}, {2, true, 0.5f}};
    for (const Case& c : cases) {
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        const i32 row = unit(1, 160, 100, SIDE_NEUTRAL, GFX_ANIM);
        placement_table[row].kind = 2;
        object_table[row].frame = c.frame;
        // Neither 0 nor 1, so that a value left alone can be told from a reported one.
        object_table[row].fade = 0.5f;
        if (c.script) object_table[row].process = fx_run_script;
        draw();
        EXPECT_EQ(object_table[row].fade, c.finished) << c.frame << " " << c.script;
        // Centred on its point, the rectangle the frame's size.
        EXPECT_EQ(painted(GREEN), screen_box(row));
        EXPECT_EQ(object_table[row].screen_w, 12);
    }
}

// A sprite whose alpha plane also covers its key-coloured pixels: drawn
// blended, those pixels show unless the definition keeps its key clear (a
// ground trail's), and the flag is the definition's alone.
TEST_F(WorldDraw, AGroundTrailSpriteLeavesItsKeyPixelsClear) {
    // The first 4 of 12 rows are key-coloured, which leaves 8 rows of green in both rounds.
    constexpr u32 SIDE = 12, KEY_ROWS = 4;
    const u32 frame_bytes = 8 + SIDE * SIDE * 2;
    std::vector<u8> file(4 + 4 * 2 + 2 * frame_bytes, 0);
    auto put = [&](u32 at, u32 v) { std::memcpy(file.data() + at, &v, 4); };
    put(0, 2);
    for (u32 f = 0; f < 2; ++f) {
        const u32 offset = 4 + 4 * 2 + f * frame_bytes;
        put(4 + 4 * f, offset);
        put(offset, SIDE);
        put(offset + 4, SIDE);
        for (u32 i = 0; i < SIDE * SIDE; ++i) {
            // Frame 0 the picture (its first pixel is the key), frame 1 a full mask.
            const u16 p = f == 1 ? u16{0x7FFF} : i < KEY_ROWS * SIDE ? KEY : GREEN;
            std::memcpy(file.data() + offset + 8 + 2 * i, &p, 2);
        }
    }
    // The converted frames are a separate allocation, freed at the end; the definition points into
    // them for as long as the rounds run.
    u8* frames = img_convert_sprite(file.data(), 2);
    ASSERT_NE(frames, nullptr);
    ResourceDef& d = def(1, "Tracks", Image{reinterpret_cast<u16*>(frames), 0, 0, 0, 0, 0, 0});
    for (const bool keeps_key : {false, true}) {
        SCOPED_TRACE(keeps_key);
        d.sprite_flags = keeps_key ? DEF_SPRITE_KEEPS_KEY : 0;
        obj_reset_tables();
        object_count = 1;
        clear_frame();
        const i32 row = unit(1, 160, 100, SIDE_NEUTRAL, GFX_ANIM | GFX_ANIM_MODE_2);
        placement_table[row].kind = 2;
        draw();
        const Rect green = painted(GREEN);
        EXPECT_EQ(green.y1 - green.y0 + 1, static_cast<i32>(SIDE - KEY_ROWS));
        // The mask is full over the key rows as well, so they are blended in like any pixel unless
        // the definition's flag holds them back.
        EXPECT_EQ(painted(KEY).x1 >= 0, !keeps_key) << painted(KEY);
        EXPECT_EQ(img_translucent_skips_key, 0) << "set only around the sprite's draw";
    }
    plat_free_ptr(frames);
}

}  // namespace

// A mission may give a blended graphic word to a definition drawn from
// direction pictures, which are plain pixels with no alpha plane: they are
// drawn keyed, and nothing is read past their pixels.
TEST_F(WorldDraw, DirectionPicturesUnderABlendedWordAreDrawnKeyed) {
    def(1, "Turning", picture(8, 8, GREY));
    DirectionFrames& dirs = def_graphics_table[1].directions[0];
    // Different from the main picture in size and colour, so the box below shows that a direction
    // picture was drawn, and at its full 10 x 10.
    for (Image& f : dirs.frames) f = picture(10, 10, GREEN);
    dirs.count = DEF_DIR_SLOTS;
    unit(1, 120, 90, SIDE_OWN, GFX_IMAGE | GFX_BLENDED);
    draw();
    const Rect box = painted(GREEN);
    EXPECT_EQ(box.x1 - box.x0 + 1, 10);
    EXPECT_EQ(box.y1 - box.y0 + 1, 10);
}

}  // namespace world_draw_test_cpp
