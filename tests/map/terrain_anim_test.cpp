// Tile and overlay animation on the fake clock, and the marking of the sectors
// that take part.
#include <vector>

#include "platform/memory.h"
#include "support/harness.h"
#include "terrain_fixture.h"

namespace terrain_anim_test_cpp {

namespace {

// Tiles: 1 <-> 2 step always; 3 steps to 4 only when destroyed; 5 is always
// replaced by 6; 7 steps to 8 on collision. 4, 6 and 8 stand still.
class TerrainAnimation : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        map_reset_tiles(1);
        // The returned index must equal the loop counter, because the calls below and the sector
        // lists name tiles by these numbers.
        for (u16 s = 1; s <= 8; ++s) ASSERT_EQ(map_add_tile(tile_picture(s).data()), s);
        set(1, TILE_ANIMATE_ALWAYS, 2);
        set(2, TILE_ANIMATE_ALWAYS, 1);
        set(3, TILE_ANIMATE_ON_DESTROY, 4);
        terrain_tile_table[5].special_anim = 6;
        set(7, TILE_ANIMATE_ON_COLLIDE, 8);
        // A marked tile keeps its mark bit out of the step.
        terrain_tile_table[2].next_tile |= TILE_MARKED;

        map_reset_sectors(1);
        // Covers four situations at once: a plain tile, the same tile under a flag bit (0x4001 is
        // 0x4000 plus tile 1), an index with no tile behind it, and a tile that stands still.
        always = sector({1, 0x4001, 50, 4});  // a flag bit above the index; an index past the library
        destroy_only = sector({3, 4});
        // Tile 2 gets the sector marked, while tile 3 beside it must stay as it is in play.
        destroy_and_always = sector({3, 2});
        special = sector({5});
        collide = sector({7});
    }

    static void set(i32 tile, i32 mode, u16 next) {
        // The mode sits in the high byte of the level word; the low byte holds a separate value
        // that must not disturb it.
        terrain_tile_table[tile].level = static_cast<u16>(mode << 8 | 3);
        terrain_tile_table[tile].next_tile = next;
    }

    static i32 sector(std::initializer_list<u16> first) {
        // The rest of the sector is tile 0, which never steps here, so only the listed tiles
        // decide the outcome. The list must not be longer than a sector, as the copy does not
        // check.
        std::vector<u16> tiles(MAP_SECTOR_TILES, 0);
        std::copy(first.begin(), first.end(), tiles.begin());
        return map_add_sector(tiles.data());
    }

    static std::vector<u16> head(i32 sector, i32 n) {
        // A copy of the first n tiles, so a later step does not change what was read.
        return std::vector<u16>(map_sector_table[sector].tiles, map_sector_table[sector].tiles + n);
    }

    i32 always = 0, destroy_only = 0, destroy_and_always = 0, special = 0, collide = 0;
};

TEST_F(TerrainAnimation, MarksOnlySectorsWithATileThatStepsInPlay) {
    // The result counts the sectors in the table, not the marked ones: three are marked here, and
    // there are more than that.
    EXPECT_EQ(map_mark_animated_sectors(), map_sector_count);
    EXPECT_EQ(animated_sector_table[0], 0);
    EXPECT_EQ(animated_sector_table[always], 1);
    EXPECT_EQ(animated_sector_table[destroy_only], 0);
    EXPECT_EQ(animated_sector_table[destroy_and_always], 1);
    EXPECT_EQ(animated_sector_table[special], 1);
    EXPECT_EQ(animated_sector_table[collide], 0);

    // The switch alone does not touch the marks; they have to be worked out again before the
    // destroy and collide sectors count.
    map_editor_animating = 1;
    map_mark_animated_sectors();
    EXPECT_EQ(animated_sector_table[destroy_only], 1);
    EXPECT_EQ(animated_sector_table[collide], 1);
}

TEST_F(TerrainAnimation, StepsTenTimesASecondOnTheClock) {
    FakeClock clock(1000);
    map_mark_animated_sectors();
    map_animate_tiles();
    // Tile 1 steps to 2 with and without the flag bit, and the step drops the bit. 50 and 4 stay.
    EXPECT_EQ(head(always, 4), (std::vector<u16>{2, 2, 50, 4}));
    EXPECT_EQ(head(destroy_only, 2), (std::vector<u16>{3, 4}));
    // The mark only lets the sector in; each tile's own mode still decides. Tile 3 waits for
    // destruction, while tile 2 steps to a clean 1 although its next tile carries the mark bit.
    EXPECT_EQ(head(destroy_and_always, 2), (std::vector<u16>{3, 1}));
    EXPECT_EQ(head(special, 1), (std::vector<u16>{6}));
    EXPECT_EQ(head(collide, 1), (std::vector<u16>{7}));
    EXPECT_EQ(tile_animation_last_step, 1000u);

    // At 1099 only 99 ms have passed since the step at 1000, so nothing moves; one more
    // millisecond makes the full 100.
    clock.advance(99);
    map_animate_tiles();
    EXPECT_EQ(head(always, 2), (std::vector<u16>{2, 2}));

    clock.advance(1);
    map_animate_tiles();
    EXPECT_EQ(head(always, 2), (std::vector<u16>{1, 1}));
    EXPECT_EQ(head(special, 1), (std::vector<u16>{6}));  // 6 itself stands still
}

TEST_F(TerrainAnimation, StepsAcrossTheWrapOfTheTickCount) {
    // 64 ticks before the wrap. After 100 more the clock reads 36, and only an unsigned difference
    // still gives 100; comparing the plain values would put 36 before the last step.
    FakeClock clock(0xFFFFFFC0u);
    map_mark_animated_sectors();
    map_animate_tiles();
    EXPECT_EQ(head(always, 1), (std::vector<u16>{2}));
    clock.advance(100);  // wraps past 0
    map_animate_tiles();
    EXPECT_EQ(head(always, 1), (std::vector<u16>{1}));
}

TEST_F(TerrainAnimation, AStepAsksTheEditorToRedraw) {
    FakeClock clock(500);
    map_mark_animated_sectors();
    // Cleared after the marking, so that only the step itself can have set them.
    map_view_changed = 0;
    editor_redraw_mask = 0;
    map_animate_tiles();
    EXPECT_EQ(map_view_changed, 1);
    EXPECT_EQ(editor_redraw_mask, EDITOR_REDRAW_ALL);
}

TEST_F(TerrainAnimation, TheEditorsAnimateSwitchStepsEveryModeInEverySector) {
    FakeClock clock(1000);
    map_editor_animating = 1;
    // No marks needed while the editor animates.
    map_animate_tiles();
    EXPECT_EQ(head(collide, 1), (std::vector<u16>{8}));
    EXPECT_EQ(head(destroy_only, 2), (std::vector<u16>{4, 4}));
    clock.advance(100);
    map_animate_tiles();
    EXPECT_EQ(head(collide, 1), (std::vector<u16>{8}));
}

TEST_F(TerrainAnimation, SharedSectorsAnimateInEveryCell) {
    FakeClock clock(1000);
    map_set_size(2, 1);
    // Both cells name one sector. Stepping once for each cell would take tile 1 to 2 and back to
    // 1, so the 2 expected below shows that a shared sector steps once.
    map_cell_grid[0] = always;
    map_cell_grid[1] = always;
    map_mark_animated_sectors();
    map_animate_tiles();
    EXPECT_EQ(map_sector_table[map_cell_grid[0]].tiles[0], 2);
    EXPECT_EQ(map_sector_table[map_cell_grid[1]].tiles[0], 2);
}

// --- Overlays of the static objects -------------------------------------------------

class TerrainOverlayAnimation : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        // 0 -> 1 when destroyed-mode (steps in play); 1 -> 2 always-mode (editor
        // only); 2 names an overlay that does not exist; 3 never steps.
        const struct {
            u8 mode;
            i16 next;
        } overlays[] = {{TILE_ANIMATE_ON_DESTROY, 1}, {TILE_ANIMATE_ALWAYS, 2}, {TILE_ANIMATE_ON_DESTROY, 40}, {TILE_ANIMATE_NEVER, 1}};
        for (const auto& o : overlays) {
            const MapOverlay record{};
            const i32 i = map_add_overlay(&record);
            // Set after the adding, because map_add_overlay clears both fields in the record it
            // stores.
            map_overlay_table[i].animate_mode = o.mode;
            map_overlay_table[i].next_overlay = o.next;
        }
        // Rows 0 to 3 each show the overlay of their own number. 0x10000 names no overlay, but cut
        // to 16 bits it would read as overlay 0 and step. Row 5 shows overlay 0, which would step
        // to 1 if the row were visited.
        const u32 graphics[] = {0, 1, 2, 3, 0x10000, 0};
        for (i32 r = 0; r < 6; ++r) {
            placement_table[r] = PlacementRecord{};
            placement_table[r].graphic = graphics[r];
        }
        static_object_count = 5;  // row 5 is no static object
    }
    void TearDown() override {
        for (i32 r = 0; r < 6; ++r) placement_table[r] = PlacementRecord{};
        TerrainTest::TearDown();
    }
    static std::vector<u32> graphics() {
        std::vector<u32> g;
        for (i32 r = 0; r < 6; ++r) g.push_back(placement_table[r].graphic);
        return g;
    }
};

TEST_F(TerrainOverlayAnimation, InPlayOnlyDestroyedModeSteps) {
    FakeClock clock(1000);
    map_animate_tiles();
    // Only row 0 moves, from 0 to 1. Row 2 has the right mode, but its next overlay, 40, does not
    // exist, so it keeps its picture.
    EXPECT_EQ(graphics(), (std::vector<u32>{1, 1, 2, 3, 0x10000, 0}));
    clock.advance(100);
    map_animate_tiles();
    // Row 0 now shows overlay 1, whose mode does not step in play, so the chain ends there.
    EXPECT_EQ(graphics(), (std::vector<u32>{1, 1, 2, 3, 0x10000, 0}));
}

TEST_F(TerrainOverlayAnimation, InTheEditorAlwaysAndCollideModesStepToo) {
    FakeClock clock(1000);
    map_editor_animating = 1;
    map_animate_tiles();
    // One link per step: row 0 goes from 0 to 1 and is not carried on to 2 in the same call. It
    // gets there with the next step, 100 ms later.
    EXPECT_EQ(graphics(), (std::vector<u32>{1, 2, 2, 3, 0x10000, 0}));
    clock.advance(100);
    map_animate_tiles();
    EXPECT_EQ(graphics(), (std::vector<u32>{2, 2, 2, 3, 0x10000, 0}));
}

TEST_F(TerrainOverlayAnimation, OverlayRecordsKeepOnlyPictureSizeAndKey) {
    MapOverlay record{};
    record.width = 4;
    record.height = 2;
    record.colour_key = 0x7C1F;
    record.animate_mode = 3;
    record.next_overlay = 2;
    record.left_column = 1;
    // Raised first, so that the 0 checked below shows that adding an overlay marks the overlay
    // file as unsaved.
    map_file_saved_flags[MAP_FILE_OVERLAYS] = 1;
    const i32 i = map_add_overlay(&record);
    // SetUp added overlays 0 to 3, so this one is number 4, and it also becomes the editor's
    // current overlay.
    EXPECT_EQ(i, 4);
    EXPECT_EQ(editor_current_overlay, 4);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_OVERLAYS], 0);
    const MapOverlay& o = map_overlay_table[i];
    EXPECT_EQ(o.width, 4);
    EXPECT_EQ(o.height, 2);
    EXPECT_EQ(o.colour_key, 0x7C1F);
    EXPECT_EQ(o.animate_mode, 0);
    EXPECT_EQ(o.next_overlay, 0);
    EXPECT_EQ(o.left_column, 0);
    // Earlier records moved with the table.
    EXPECT_EQ(map_overlay_table[0].next_overlay, 1);
    EXPECT_EQ(map_overlay_table[2].next_overlay, 40);
}

TEST_F(TerrainOverlayAnimation, FreeingOverlaysFreesTheirPictures) {
    // Taken after SetUp, so the total already includes the four records added there.
    const i64 before = memory_tracked_total;
    MapOverlay record{};
    record.width = 8;
    record.height = 8;
    // Comes from the tracked allocator because the overlay table takes the picture over:
    // map_free_overlays releases it, and the test must not.
    record.pixels = static_cast<u16*>(plat_alloc(8 * 8 * 2));
    map_add_overlay(&record);
    EXPECT_GT(memory_tracked_total, before);
    // Freeing the overlays also has to mark the lodgement file as unsaved, so its flag starts
    // raised.
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 1;
    map_free_overlays();
    EXPECT_EQ(map_overlay_count, 0);
    EXPECT_EQ(map_overlay_table, nullptr);
    EXPECT_EQ(map_file_saved_flags[MAP_FILE_LODGEMENTS], 0);
    EXPECT_LT(memory_tracked_total, before);  // the four earlier records went too
}

}  // namespace

}  // namespace terrain_anim_test_cpp
