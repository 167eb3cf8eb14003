// The map's static art in depth order in the editor view, raised by the
// terrain height with its shadow art, and scaled into the mini-map image.
#include <gtest/gtest.h>

#include <vector>

#include "map/draw_fixture.h"
#include "map/editor_state.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/draw_target.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "sim/objects.h"
#include "ui/static_objects.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

namespace static_objects_test_cpp {

namespace {

constexpr i32 FRAME_W = 200, FRAME_H = 150;

// Destroying a Frame empties the global draw_target, so nothing set there for one frame carries
// over into the next. Tests that draw several times therefore make a new Frame inside the loop
// body.
struct Frame : TestFrame {
    explicit Frame(u16 fill) : TestFrame(FRAME_W, FRAME_H, fill) {}
    ~Frame() { draw_target = {}; }
    // Pixels of row y equal to v.
    i32 count_in_row(i32 y, u16 v) const {
        i32 n = 0;
        for (i32 x = 0; x < FRAME_W; ++x) n += at(x, y) == v;
        return n;
    }
};

// A mid grey, distinct from the art colours used here and bright enough in each channel that
// shadow art has something to subtract from.
const u16 BACKGROUND = img_pixel(16, 16, 16);

class StaticObjects : public testing::Test {
protected:
    i32 saved_display_height = 0;

    void SetUp() override {
        saved_display_height = display_height;
        // display_height is global, so it is matched to the test frame here and put back in
        // TearDown for tests outside this fixture.
        display_height = FRAME_H;
        map_reset_terrain_store();
        obj_reset_tables();
        editor_selected_row = 0;
    }
    void TearDown() override {
        map_reset_terrain_store();
        obj_reset_tables();
        display_height = saved_display_height;
        editor_selected_row = 0;
    }

    // A w x h overlay in one colour (its key is a colour it does not use).
    static i32 overlay(i32 w, i32 h, u16 colour) {
        // The number returned by map_add_overlay is what the tests pass as a graphic word. Fields
        // not set here start at zero, and tests change them afterwards through map_overlay_table.
        MapOverlay o = {};
        // Two bytes per 16-bit pixel: a 16 x 4 overlay takes 128 bytes. The buffer is not freed
        // here.
        o.pixels = static_cast<u16*>(plat_alloc(w * h * 2));
        for (i32 i = 0; i < w * h; ++i) o.pixels[i] = colour;
        o.width = w;
        o.height = h;
        o.colour_key = 0x7C1F;
        return map_add_overlay(&o);
    }

    // A static row of both tables (lodgement and placement) showing overlay o.
    static i32 lodge(u32 graphic, f32 x, f32 y, i32 altitude) {
        // The new row goes at the end of the static rows, so the first call after obj_reset_tables
        // gives row 0. Both tables get the same record, so a test sees the same art whichever one
        // the drawing code reads.
        const i32 row = static_object_count;
        for (PlacementRecord* t : {lodgement_table, placement_table}) {
            t[row] = PlacementRecord{};
            t[row].graphic = graphic;
            t[row].x = x;
            t[row].y = y;
            t[row].altitude = static_cast<i16>(altitude);
            t[row].side = SIDE_NEUTRAL;
        }
        object_table[row] = ObjectRecord{};
        object_table[row].def = 0;
        ++static_object_count;
        // Keeping the two counts equal means that no rows follow the static ones.
        object_count = static_object_count;
        return row;
    }

    // With no scroll and zoom 1, a map point falls on the pixel with the same coordinates when the
    // terrain is flat.
    static void draw_editor_view() { view_draw_static_objects_sorted(0, 0, FRAME_W, FRAME_H, 0, 0, 1.0f); }
};

TEST_F(StaticObjects, EditorViewDrawsDecalsFirstThenByScreenRowThenTallArtOnTop) {
    struct Lodge {
        i32 altitude;
        f32 y;
    };
    struct Case {
        const char* what;
        Lodge first, second;  // rows 0 and 1, overlapping at (50, 60)
        i32 winner;           // the row seen on top
    };
    // Drawing in plain row order would leave row 1 on top every time, so the five cases won by row
    // 0 prove the sorting. The equal pair is the one where row order decides.
    const Case cases[] = {
        {"altitude -2 goes under -1", {-1, 60}, {-2, 60}, 0},
        {"altitude -1 goes under ground art", {0, 60}, {-1, 60}, 0},
        {"ground art by screen row: lower on screen on top", {0, 66}, {0, 60}, 0},
        {"same row: ascending row order", {0, 60}, {0, 60}, 1},
        {"raised art over ground art further down", {1, 55}, {0, 70}, 0},
        {"a key past the last bucket is clamped into it, drawn last", {3, 300}, {3, 290}, 0},
    };
    for (const Case& c : cases) {
        // Resetting both stores for each case makes lodges[i] land in row i again, which lets
        // winner index both the row and its colour.
        map_reset_terrain_store();
        obj_reset_tables();
        const u16 colours[2] = {img_pixel(31, 0, 0), img_pixel(0, 31, 0)};
        const Lodge lodges[2] = {c.first, c.second};
        for (i32 i = 0; i < 2; ++i) {
            // 100 tall and lifted by its mask height so that (50, 60) lies inside it.
            const i32 o = overlay(20, 100, colours[i]);
            // The art's top edge is y minus the lift. For y 60 the lift is 40, so it covers rows
            // 20 to 119. For y 300 the lift of 280 is cut to 255, the most a u8 holds, and rows 45
            // to 144 still include 60.
            const i32 lift = static_cast<i32>(lodges[i].y) - 20;
            map_overlay_table[o].mask_height = static_cast<u8>(lift < 0 ? 0 : (lift > 255 ? 255 : lift));
            lodge(static_cast<u32>(o), 40.0f, lodges[i].y, lodges[i].altitude);
        }
        Frame f(BACKGROUND);
        draw_editor_view();
        EXPECT_EQ(f.at(50, 60), colours[c.winner]) << c.what;
    }
}

TEST_F(StaticObjects, AMapWithoutOverlaysDrawsNothing) {
    // A row is present, so the empty overlay table is the only reason for drawing nothing.
    lodge(0, 40.0f, 40.0f, 0);
    Frame f(BACKGROUND);
    const i32 counter = world_draw_frame_counter;
    draw_editor_view();
    EXPECT_EQ(world_draw_frame_counter, counter) << "returns before anything";
    EXPECT_EQ(f.count_in_row(40, BACKGROUND), FRAME_W);
}

TEST_F(StaticObjects, TerrainHeightRaisesArtAndItsShadowTogether) {
    map_set_size(1, 1);
    const u16 red = img_pixel(31, 0, 0);
    const i32 owner = overlay(16, 4, red);
    const i32 shadow = overlay(32, 2, img_pixel(31, 31, 31));
    // The shadow's own white never shows. Its intensity is added to the background, 16 - 4 = 12 in
    // each channel, which is the colour counted below.
    map_overlay_table[shadow].shadow_intensity = -4;
    map_overlay_table[shadow].mask_height = 10;  // drawn 10 (scaled) above the point
    // The shadow's number is stored one higher than its index in the overlay table.
    map_overlay_table[owner].shadow_object = static_cast<u8>(shadow + 1);
    lodge(static_cast<u32>(owner), 64.0f, 64.0f, 0);
    struct Case {
        i8 height;
        i32 art_width, shadow_width, shadow_row;
    };
    // B = (h / 3 + 128) / 128 at zoom 1.
    const Case cases[] = {{0, 16, 32, 54}, {90, 19, 39, 64 - 12}, {-96, 12, 24, 56}};
    for (const Case& c : cases) {
        height_map[2 * MAP_SECTOR_SIDE + 2] = c.height;  // the tile corner nearest (64, 64)
        // Must follow each direct write to height_map, before the next draw.
        map_heights_written();
        Frame f(BACKGROUND);
        draw_editor_view();
        EXPECT_EQ(f.count_in_row(64, red), c.art_width) << int(c.height);
        EXPECT_EQ(f.count_in_row(c.shadow_row, img_pixel(12, 12, 12)), c.shadow_width) << int(c.height);
        EXPECT_EQ(object_table[0].ground_height, c.height) << "the row keeps the height it was drawn with";
    }
}

TEST_F(StaticObjects, ShadowArtDarkensOnlyAndOutOfRangeNumbersAreSkipped) {
    const i32 shade = overlay(8, 8, img_pixel(31, 31, 31));
    map_overlay_table[shade].target = 4;
    // With target 4 the overlay acts as a shadow itself: 16 - 6 = 10 in each channel, and its
    // white pixels are not copied.
    map_overlay_table[shade].shadow_intensity = -6;
    const i32 plain = overlay(8, 8, img_pixel(0, 0, 31));
    map_overlay_table[plain].shadow_object = 200;  // no such overlay: no shadow, the art still shows
    lodge(static_cast<u32>(shade), 20.0f, 20.0f, 0);
    lodge(static_cast<u32>(plain), 60.0f, 20.0f, 0);
    lodge(0x1234u, 100.0f, 20.0f, 0);  // a word past the table, as a bad map file may hold
    Frame f(BACKGROUND);
    draw_editor_view();
    EXPECT_EQ(f.at(22, 22), img_pixel(10, 10, 10));
    EXPECT_EQ(f.at(62, 22), img_pixel(0, 0, 31));
    // Two arts, each 8 pixels wide, cross row 22. Any pixel from the third row or from the missing
    // shadow would lower this count.
    EXPECT_EQ(f.count_in_row(22, BACKGROUND), FRAME_W - 16);
}

TEST_F(StaticObjects, TheEditorsSelectedLodgementIsHiddenTwoFramesOfFour) {
    const u16 red = img_pixel(31, 0, 0);
    lodge(static_cast<u32>(overlay(8, 8, red)), 20.0f, 20.0f, 0);
    // The selection is stored as row + 1, so 1 picks row 0 and the fixture's 0 picks none.
    editor_selected_row = 1;
    i32 shown = 0;
    // Eight frames span two full blink cycles, so four are shown whatever value the counter starts
    // from.
    for (i32 i = 0; i < 8; ++i) {
        Frame f(BACKGROUND);
        draw_editor_view();
        const bool seen = f.at(22, 22) == red;
        shown += seen;
        // The counter is read after drawing, so the phase is tested on the value that draw left
        // behind.
        EXPECT_EQ(seen, (world_draw_frame_counter & 3) >= 2) << i;
    }
    EXPECT_EQ(shown, 4);
}

class MinimapStatic : public StaticObjects {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because its reset empties the overlay table and lets
        // the filler below take number 0.
        StaticObjects::SetUp();
        overlay(1, 1, 0);  // overlay 0: the mini-map never draws word 0
    }
    static void draw_minimap(f32 zoom) { view_draw_minimap_static_objects(0, 0, 50, 40, 0, 0, zoom); }
};

// The editor view starts art at its point, but the mini-map centres it. Here 80 * 0.25 = 20 and 16
// x 8 shrinks to 4 x 2, covering columns 18 to 21 and rows 19 to 20.
TEST_F(MinimapStatic, ArtIsScaledAndCentredOnItsPoint) {
    const u16 red = img_pixel(31, 0, 0);
    lodge(static_cast<u32>(overlay(16, 8, red)), 80.0f, 80.0f, 0);
    Frame f(BACKGROUND);
    draw_minimap(0.25f);
    // 4 x 2 pixels centred on (20, 20).
    EXPECT_EQ(f.count_in_row(19, red), 4);
    EXPECT_EQ(f.count_in_row(20, red), 4);
    EXPECT_EQ(f.at(18, 19), red);
    EXPECT_EQ(f.at(21, 20), red);
    EXPECT_EQ(f.count_in_row(21, red), 0);
}

TEST_F(MinimapStatic, OnlyOverlayWordsInsideTheRectangleAreDrawn) {
    const u16 red = img_pixel(31, 0, 0), blue = img_pixel(0, 0, 31);
    const i32 art = overlay(8, 8, red);
    struct Case {
        const char* what;
        u32 graphic;
        f32 x, y;
        bool drawn;
    };
    // The art is overlay 1, so the flagged words are 0x8001 and 0x20000001: their low bits name
    // real art, yet neither may draw it. At zoom 0.5 the point (40, 40) lands on the tested pixel
    // (20, 20).
    const Case cases[] = {
        {"plain overlay", static_cast<u32>(art), 40.0f, 40.0f, true},
        {"word 0 is no art", 0u, 40.0f, 40.0f, false},
        {"a key bit makes a number past the table", 0x8000u | static_cast<u32>(art), 40.0f, 40.0f, false},
        {"point right of the rectangle", static_cast<u32>(art), 200.0f, 40.0f, false},
        {"point above the rectangle", static_cast<u32>(art), 40.0f, -4.0f, false},
        {"a sprite word is no overlay", 0x20000000u | static_cast<u32>(art), 40.0f, 40.0f, false},
        {"overlay number past the table", 0x7000u, 40.0f, 40.0f, false},
    };
    for (const Case& c : cases) {
        // Only the object rows are reset. The overlays must stay, since the words in cases were
        // built from art's number.
        obj_reset_tables();
        lodge(c.graphic, c.x, c.y, 0);
        Frame f(blue);
        draw_minimap(0.5f);
        EXPECT_EQ(f.at(20, 20) == red, c.drawn) << c.what;
    }
}

TEST_F(MinimapStatic, PartRowsUseTheirOwnArtAtTheParentsPoint) {
    const u16 red = img_pixel(31, 0, 0), green = img_pixel(0, 31, 0);
    const i32 base = overlay(16, 16, red);
    const i32 top = overlay(4, 4, green);
    const i32 row = lodge(static_cast<u32>(base), 30.0f, 20.0f, 0);
    // Row 10 lies past the static count, so it is reached only through its parent's part_rows.
    const i32 part = 10;
    // The part's own x and y stay 0. Its art showing at (30, 20) proves that the parent's point
    // was used.
    placement_table[part] = PlacementRecord{};
    placement_table[part].graphic = static_cast<u32>(top);
    object_table[part] = ObjectRecord{};
    object_table[part].def = -1;
    object_table[row].part_count = 1;
    object_table[row].part_rows[0] = part;
    Frame f(BACKGROUND);
    draw_minimap(1.0f);
    EXPECT_EQ(f.at(30, 20), green) << "the part is drawn over its parent";
    // The base covers (22, 12) to (37, 27) and the part only (28, 18) to (31, 21), so this pixel
    // still shows the parent.
    EXPECT_EQ(f.at(24, 14), red);
}

TEST_F(MinimapStatic, DecalsAreDrawnUnderTheRest) {
    const u16 red = img_pixel(31, 0, 0), green = img_pixel(0, 31, 0);
    lodge(static_cast<u32>(overlay(16, 16, red)), 20.0f, 20.0f, 0);
    // Being the later row, the decal would hide the red art if rows were drawn in plain order. Its
    // altitude of -2 sends it underneath.
    lodge(static_cast<u32>(overlay(16, 16, green)), 20.0f, 20.0f, -2);
    Frame f(BACKGROUND);
    draw_minimap(1.0f);
    EXPECT_EQ(f.at(20, 20), red) << "the lower row with altitude 0 still covers the decal";
}

}  // namespace

}  // namespace static_objects_test_cpp
