// The world reset: whatever a mission put into the tables, one call leaves
// them as a clean start has them.
#include <gtest/gtest.h>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "map/fog.h"
#include "map/packages.h"
#include "map/passability.h"
#include "map/path_requests.h"
#include "map/path_store.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/waypoints.h"
#include "platform/present_random.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/world_reset.h"
#include "support/scenario.h"
#include "ui/alert.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"
#include "ui/selection.h"

namespace world_reset_test_cpp {

namespace {

// The bytes of every table a mission fills, and whether each block that a
// mission allocates is held.
u64 world_digest() {
    // Running hash that both helpers below update through their captured reference. It has no
    // reset between tables, so the result covers one unbroken stream of bytes.
    u64 h = 1469598103934665603ull;
    auto bytes = [&](const void* p, size_t n) {
        const u8* b = static_cast<const u8*>(p);
        for (size_t i = 0; i < n; ++i) {
            // Xor first, then multiply by the 64-bit FNV prime, as FNV-1a does. The multiply makes
            // position count: the same bytes in another order give another digest, so a value
            // moved to a neighbouring row shows up.
            h ^= b[i];
            h *= 1099511628211ull;
        }
    };
    // Widens to eight bytes first, so a counter of a narrower type and a comparison's 0 or 1 go in
    // the same way, whatever their declared size.
    auto word = [&](i64 v) { bytes(&v, sizeof v); };
    // The sizeof must see the array itself; for a pointer it would hash just the first few bytes.
    // Raw bytes are compared, padding included.
    bytes(object_table, sizeof object_table);
    bytes(placement_table, sizeof placement_table);
    bytes(lodgement_table, sizeof lodgement_table);
    word(object_count);
    word(static_object_count);
    word(lodgements_changed);
    bytes(command_list_table, sizeof command_list_table);
    bytes(list_step, sizeof list_step);
    bytes(list_delay, sizeof list_delay);
    bytes(list_owner_id, sizeof list_owner_id);
    word(queued_order_count);
    // Hashes whether the block is held, not its address, which may differ from one allocation to
    // the next.
    word(queued_order_list != nullptr);
    bytes(&spawn_context, sizeof spawn_context);
    bytes(destroyed_building_ring, sizeof destroyed_building_ring);
    word(destroyed_building_count);
    word(simulation_tick);
    word(frame_count);
    word(fog_cycle);
    bytes(side_supply_table, sizeof side_supply_table);
    bytes(side_power_used, sizeof side_power_used);
    // For the definitions and build lists just the counts go in, so stale rows beyond a count of
    // zero do not change the digest.
    word(resource_def_count);
    word(build_list_count);
    word(build_row_count);
    word(model_table[0].in_use);
    word(package_count);
    word(map_width_cells);
    word(map_height_cells);
    word(map_sector_count);
    word(terrain_tile_count);
    word(map_overlay_count);
    word(map_cell_grid != nullptr);
    word(object_grid != nullptr);
    word(fog_grid != nullptr);
    word(passability_grid != nullptr);
    // One word a slot, so it matters which slots hold a path and not merely how many.
    for (const StoredPath* s : stored_path_table) word(s != nullptr);
    word(waypoint_count);
    bytes(sector_remap_table, sizeof sector_remap_table);
    bytes(tile_remap_table, sizeof tile_remap_table);
    bytes(tile_usage_table, sizeof tile_usage_table);
    word(win_trigger_count);
    word(lose_trigger_count);
    word(phase_trigger_count);
    word(trigger_timer_count);
    word(main_clock);
    word(start_popup_pending);
    word(popup_message_state);
    bytes(arrival_queue, sizeof arrival_queue);
    bytes(deploy_button_flags, sizeof deploy_button_flags);
    bytes(&deploy_button_index, sizeof deploy_button_index);
    bytes(&pad_claim_table, sizeof pad_claim_table);
    bytes(light_table, sizeof light_table);
    word(hud_selected_unit);
    word(hud_multi_selection_count);
    word(hud_command_mode);
    word(attack_mode);
    word(hud_hovered_object);
    word(hud_alert_frames);
    word(last_order_queued);
    word(order_started_list);
    word(order_ack_voice);
    return h;
}

TEST(WorldReset, LeavesNothingOfAMissionBehind) {
    sim_reset_world();
    // The baseline is the reset's own result, so tests that ran earlier cannot disturb it. It
    // cannot tell whether that state is the right one; the named expectations further down do
    // that.
    const u64 clean = world_digest();
    {
        Scenario world(5);
        world.flat_map(2, 2, TERRAIN_HARD_DIRT);
        // Column 10 stands between the walker's column 5 and its goal in column 15, both on row
        // 12, so the straight way is barred.
        world.paint_rect(10, 3, 10, 19, TERRAIN_NOPASS);
        path_rebuild_grid();
        ASSERT_EQ(fog_init_grids(), 1);
        const i32 tank = world.add_def(0, "Tank", DEF_TYPE_LAND, 1.0f);
        // The middle of a 32-unit cell: 5 * 32 + 16 = 176 and 12 * 32 + 16 = 400.
        const i32 walker = world.spawn(tank, 5 * 32 + 16, 12 * 32 + 16);
        const i32 mover = world.spawn(tank, 200, 500);
        const i32 waiter = world.spawn(tank, 300, 500);
        ASSERT_GT(walker, 0);
        ASSERT_EQ(path_start_move(walker, 15 * 32 + 16, 12 * 32 + 16), 1);
        ASSERT_EQ(ai_give_order(mover, 600, 500, 0, ORDER_MOVE, ORDER_NOW), 1);
        world.run(20);
        // Given after the 20 steps, so no step can use the queued order up before the count is
        // checked below.
        ASSERT_EQ(ai_give_order(waiter, 600, 600, 0, ORDER_MOVE, ORDER_QUEUE), 0);
        // What the rest of a mission leaves in the tables.
        lodgement_table[3].x = 64.0f;
        lodgements_changed = 1;
        // Written straight into the table, at a row other than the first, so a reset that clears
        // just row 0 is caught.
        tile_usage_table[2] = 9;
        build_list_count = 2;
        package_count = PACKAGE_RESERVED + 2;
        win_trigger_count = 3;
        main_clock = 1200;
        popup_message_state = 2;
        arrival_queue[5].def_word = 1;
        deploy_button_index = 3;
        deploy_button_flags[1] = DEPLOY_FLAG_QUEUED;
        pad_claim_table.claimer[0] = mover;
        light_table[3][0] = 7;
        hud_selected_unit = mover;
        hud_multi_selection_count = 2;
        hud_hovered_object = waiter;
        hud_alert_frames = 40;
        order_ack_voice = 1;
        ASSERT_GT(queued_order_count, 0);
        ASSERT_NE(map_cell_grid, nullptr);
        // Guards the comparison below: if the digest had not moved, finding it clean again would
        // prove nothing.
        ASSERT_NE(world_digest(), clean);

        sim_reset_world();
        EXPECT_EQ(world_digest(), clean);
        // A digest mismatch shows two bare numbers; these checks name the table that was left
        // over.
        EXPECT_EQ(object_count, 0);
        EXPECT_EQ(resource_def_count, 0);
        EXPECT_EQ(queued_order_count, 0);
        EXPECT_EQ(list_step[0], CMD_STEP_IDLE);
        EXPECT_EQ(map_cell_grid, nullptr);
        EXPECT_EQ(passability_grid, nullptr);
        for (const StoredPath* s : stored_path_table) EXPECT_EQ(s, nullptr);
        // No selection is -1, so filling the words with zeros would not pass.
        EXPECT_EQ(hud_selected_unit, -1);
    }
    // A second reset finds nothing more to do.
    sim_reset_world();
    // The scenario has been destroyed by now, so this also covers whatever its destructor left.
    EXPECT_EQ(world_digest(), clean);
}

}  // namespace

TEST(WorldReset, StartsThePresentationGeneratorAfresh) {
    sim_reset_world();
    const i32 first = plat_present_random();
    // With the first draw that makes 18, so a reset that left the generator alone would return the
    // 19th number below instead of the first.
    for (i32 i = 0; i < 17; ++i) plat_present_random();
    sim_reset_world();
    EXPECT_EQ(plat_present_random(), first);
}

}  // namespace world_reset_test_cpp
