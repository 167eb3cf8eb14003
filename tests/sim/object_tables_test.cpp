#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ai/behaviour_wait.h"
#include "ai/object_bounds.h"
#include "object_world.h"
#include "sim/armour_classes.h"
#include "sim/blast.h"
#include "sim/particles.h"

namespace object_tables_test_cpp {

namespace {

// FNV-1a over the first `rows` rows as the file images hold them, so that the
// digest follows what the records say and not how memory lays them out.
u64 table_digest(i32 rows, u64 digest = 14695981039346656037ull) {
    u8 object[OBJECT_RECORD_SIZE], placement[PLACEMENT_RECORD_SIZE];
    for (i32 r = 0; r < rows; ++r) {
        obj_encode_object(object_table[r], object);
        obj_encode_placement(placement_table[r], placement);
        for (u8 b : object) digest = (digest ^ b) * 1099511628211ull;
        for (u8 b : placement) digest = (digest ^ b) * 1099511628211ull;
    }
    return digest;
}

// Marks rows [from, to) in use by a plain object of side 1.
void occupy(i32 from, i32 to) {
    for (i32 r = from; r < to; ++r) {
        placement_table[r].graphic = GFX_IMAGE;
        placement_table[r].side = SIDE_OWN;
        object_table[r].def = 1;
    }
    if (to > object_count) object_count = to;
}

using Tables = ObjectWorld;

TEST_F(Tables, ResetLeavesEveryRowFree) {
    occupy(1, 10);
    static_object_count = 3;
    obj_reset_tables();
    EXPECT_EQ(object_count, 0);
    EXPECT_EQ(static_object_count, 0);
    for (i32 r : {0, 1, 9, OBJ_TABLE_ROWS - 1}) EXPECT_TRUE(obj_row_is_free(r)) << r;
    EXPECT_FALSE(obj_row_is_free(-1));
    EXPECT_FALSE(obj_row_is_free(OBJ_TABLE_ROWS));
}

TEST_F(Tables, LinkWordsNameALiveRowOrNone) {
    occupy(1, 4);
    const struct {
        i32 link, want;
    } cases[] = {{2, 1}, {4, 3}, {1, -1}, {0, -1}, {5, -1}, {-1, -1}, {INT32_MIN, -1}, {INT32_MAX, -1}};
    for (const auto& c : cases) EXPECT_EQ(obj_linked_row(c.link), c.want) << c.link;
}

TEST_F(Tables, RegimeFollowsLodgementPassAndEditors) {
    const struct {
        i32 placed, mission_editor, map_editor, play;
    } cases[] = {{1, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}};
    for (const auto& c : cases) {
        lodgements_placed = c.placed;
        mission_editor_active = c.mission_editor;
        map_editor_active = c.map_editor;
        EXPECT_EQ(obj_play_regime(), c.play) << c.placed << c.mission_editor << c.map_editor;
    }
}

TEST_F(Tables, PlayAllocationNeverTakesRowZeroAndReusesFreeRows) {
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 5.0f, 6.0f), 1);
    EXPECT_EQ(object_count, 2);
    EXPECT_TRUE(obj_row_is_free(0));
    EXPECT_EQ(placement_table[1].graphic, GFX_IMAGE);
    EXPECT_EQ(placement_table[1].x, 5.0f);
    EXPECT_EQ(placement_table[1].y, 6.0f);

    occupy(1, 6);
    obj_clear_row(3);
    EXPECT_EQ(obj_alloc_row(GFX_MODEL, 0, 0), 3);
    EXPECT_EQ(obj_alloc_row(GFX_MODEL, 0, 0), 6);
    EXPECT_EQ(object_count, 7);

    // Static rows are never handed out.
    obj_reset_tables();
    occupy(0, 4);
    static_object_count = 4;
    obj_clear_row(2);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 4);
}

// The allocation remembers which rows it found taken; rows freed since, by
// any way, and a free row that moved down with the rows above a removed
// static row are handed out again, lowest first.
TEST_F(Tables, FreedAndMovedRowsAreHandedOutAgainLowestFirst) {
    occupy(0, 8);
    static_object_count = 3;
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 8);  // every row below is taken
    occupy(8, 9);
    obj_clear_row(6);
    obj_remove_static_row(1);  // row 6, free, is row 5 now
    EXPECT_TRUE(obj_row_is_free(5));
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 5);
    occupy(5, 6);

    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    const i32 a = obj_spawn(tank, 50, 50, 0, ai_state_wait_for_orders, 0, 1);
    const i32 b = obj_spawn(tank, 60, 60, 0, ai_state_wait_for_orders, 0, 1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    obj_state_end(b);
    obj_state_end(a);
    EXPECT_EQ(obj_spawn(tank, 70, 70, 0, ai_state_wait_for_orders, 0, 1), a);
    EXPECT_EQ(obj_spawn(tank, 80, 80, 0, ai_state_wait_for_orders, 0, 1), b);
}

TEST_F(Tables, FullTableReusesOnlyEffectRowsOfNeitherArmy) {
    occupy(1, OBJ_TABLE_ROWS);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), OBJ_TABLE_ROWS);

    placement_table[900].kind = PLACE_KIND_SMOKE;  // still side 1: not taken
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), OBJ_TABLE_ROWS);

    const struct {
        i32 row;
        u8 kind;
        ObjectProcess process;
    } effects[] = {{700, PLACE_KIND_SMOKE, nullptr},
                   {600, PLACE_KIND_OBJECT, fx_run_script},
                   {500, PLACE_KIND_OBJECT, wpn_state_death},
                   {400, PLACE_KIND_OBJECT, wpn_state_burning}};
    for (const auto& e : effects) {
        placement_table[e.row].side = SIDE_NEUTRAL;
        placement_table[e.row].kind = e.kind;
        object_table[e.row].process = e.process;
        EXPECT_EQ(obj_alloc_row(GFX_MODEL, 1, 2), e.row);
        EXPECT_EQ(placement_table[e.row].graphic, GFX_MODEL);
        EXPECT_EQ(placement_table[e.row].kind, PLACE_KIND_OBJECT);
        placement_table[e.row].side = SIDE_OWN;
    }
}

TEST_F(Tables, EditorRegimeAppendsAtTheEnd) {
    lodgements_placed = 0;
    occupy(0, 5);
    obj_clear_row(2);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 5);
    object_count = OBJ_TABLE_ROWS;
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), OBJ_TABLE_ROWS);
}

TEST_F(Tables, PlayerBlocksAreFourBlocksOfTwoHundredRows) {
    const struct {
        i32 owner, first;
    } blocks[] = {{1, 256}, {2, 456}, {3, 656}, {4, 856}};
    for (const auto& b : blocks) {
        EXPECT_EQ(obj_block_first_row(b.owner), b.first);
        EXPECT_TRUE(obj_row_in_block(b.first, b.owner));
        EXPECT_TRUE(obj_row_in_block(b.first + 199, b.owner));
        EXPECT_FALSE(obj_row_in_block(b.first + 200, b.owner));
        EXPECT_FALSE(obj_row_in_block(b.first - 1, b.owner));
    }
    EXPECT_FALSE(obj_row_in_block(300, 0));
    EXPECT_FALSE(obj_row_in_block(1100, 5));
}

TEST_F(Tables, NetworkedGeneralSearchSkipsThePlayerBlocks) {
    start_network_game(0);
    occupy(1, 256);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), OBJ_BLOCK_END);
    EXPECT_EQ(object_count, OBJ_BLOCK_END + 1);
    for (i32 r = OBJ_BLOCK_FIRST; r < OBJ_BLOCK_END; ++r) ASSERT_TRUE(obj_row_is_free(r)) << r;
}

TEST_F(Tables, OwnUnitsTakeRowsOfTheirOwnBlock) {
    start_network_game(1);  // owner 2
    spawn_context.owner = 2;
    spawn_context.block_request = SPAWN_BLOCK_OWN;
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 456);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 457);

    // A full block spills into the general rows, never into a neighbour's block.
    occupy(456, 656);
    i32 row = obj_alloc_row(GFX_IMAGE, 0, 0);
    EXPECT_TRUE(row < OBJ_BLOCK_FIRST || row >= OBJ_BLOCK_END) << row;

    // Another machine's owner never gets a block row here.
    spawn_context.owner = 3;
    row = obj_alloc_row(GFX_IMAGE, 0, 0);
    EXPECT_TRUE(row < OBJ_BLOCK_FIRST || row >= OBJ_BLOCK_END) << row;
    spawn_context = SpawnContext{};
}

TEST_F(Tables, ReplayedCreationReusesTheGivenRowOnlyWhenFree) {
    start_network_game(0);
    spawn_context.block_request = 700;
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), 700);
    EXPECT_EQ(obj_alloc_row(GFX_IMAGE, 0, 0), OBJ_TABLE_ROWS);  // now in use
    spawn_context = SpawnContext{};
}

TEST_F(Tables, SinglePlayIdsCountOnFromTheLargestSerial) {
    EXPECT_EQ(obj_next_object_id(0), 0x800001);
    occupy(1, 4);
    placement_table[2].object_id = 0x800007;
    EXPECT_EQ(obj_next_object_id(0), 0x800008);
    // Static rows and other owners do not count.
    static_object_count = 3;
    EXPECT_EQ(obj_next_object_id(0), 0x800001);
}

TEST_F(Tables, NetworkIdsCarryTheOwnerBit) {
    const struct {
        i32 owner;
        i32 first;
    } cases[] = {{1, 0x1800001}, {2, 0x2800001}, {3, 0x4800001}, {4, 0x8800001}};
    for (const auto& c : cases) EXPECT_EQ(obj_next_object_id(c.owner), c.first) << c.owner;

    occupy(1, 3);
    object_table[1].owner = 2;
    placement_table[1].object_id = 0x2800010;
    object_table[2].owner = 3;
    placement_table[2].object_id = 0x4800020;
    EXPECT_EQ(obj_next_object_id(2), 0x2800011);
    EXPECT_EQ(obj_next_object_id(3), 0x4800021);
    EXPECT_EQ(obj_next_object_id(1), 0x1800001);
}

TEST_F(Tables, IdOwnershipChecksEveryBitAboveTheSerial) {
    const struct {
        i32 id, owner, belongs;
    } cases[] = {
        {0x800001, 0, 1},  {0x800001, 1, 0},  {0x1800001, 1, 1},  {0x2800001, 2, 1},
        {0x2800001, 1, 0}, {0x3800001, 1, 0}, {0x8800001, 4, 1},  {0x0000001, 0, 0},
        {0x800000, 0, 0},  {0x12800001, 2, 0}, {0x2800001, 5, 0}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(obj_id_belongs_to(c.id, c.owner), c.belongs) << std::hex << c.id << " owner " << c.owner;
}

TEST_F(Tables, LookupsById) {
    occupy(0, 8);
    static_object_count = 2;
    object_table[0].id = 0x800009;  // only row 0: reads as not found
    object_table[3].id = 0x800005;
    object_table[6].id = 0x800005;
    object_table[1].id = 0x800006;  // static

    EXPECT_EQ(obj_find_by_id(0), 0);
    EXPECT_EQ(obj_find_by_id(0x800009), 0);
    EXPECT_EQ(obj_find_by_id(0x800005), 3);
    EXPECT_EQ(obj_find_by_id(0x800077), 0);
    EXPECT_EQ(obj_find_dynamic_by_id(0x800005), 7);
    EXPECT_EQ(obj_find_dynamic_by_id(0x800006), 0);
    EXPECT_TRUE(obj_id_in_use(0x800009));
    EXPECT_FALSE(obj_id_in_use(0x800077));

    object_table[3].id = 0;
    object_count = 6;  // row 6 is beyond the used rows now
    EXPECT_EQ(obj_find_by_id(0x800005), 0);
    EXPECT_EQ(obj_find_dynamic_by_id(0x800005), 0);
}

TEST_F(Tables, LodgementRecords) {
    EXPECT_EQ(obj_next_lodgement_key(), 1);
    EXPECT_EQ(obj_append_lodgement(5, 10.0f, 20.0f), 0);
    EXPECT_EQ(obj_append_lodgement(6, 30.0f, 40.0f), 1);
    EXPECT_EQ(static_object_count, 2);
    EXPECT_EQ(lodgement_table[1].graphic, 6u);
    EXPECT_EQ(lodgement_table[1].y, 40.0f);
    EXPECT_TRUE(lodgements_changed);

    lodgement_table[0].object_id = 41;
    lodgement_table[1].object_id = -1;  // compared unsigned: the largest
    EXPECT_EQ(obj_next_lodgement_key(), 0);
    lodgement_table[1].object_id = 7;
    EXPECT_EQ(obj_next_lodgement_key(), 42);

    lodgements_changed = 0;
    obj_remove_lodgement(0);
    EXPECT_EQ(static_object_count, 1);
    EXPECT_EQ(lodgement_table[0].graphic, 6u);
    EXPECT_TRUE(lodgements_changed);
    obj_remove_lodgement(5);
    EXPECT_EQ(static_object_count, 1);
}

TEST_F(Tables, FullLodgementsRefuseInsteadOfNamingTheLastRecord) {
    static_object_count = OBJ_LODGEMENT_LIMIT - 1;
    EXPECT_EQ(obj_append_lodgement(1, 0, 0), OBJ_LODGEMENT_LIMIT - 1);
    lodgement_table[OBJ_LODGEMENT_LIMIT - 1].graphic = 77;
    lodgements_changed = 0;
    EXPECT_EQ(obj_append_lodgement(2, 0, 0), -1);
    EXPECT_EQ(static_object_count, OBJ_LODGEMENT_LIMIT);
    EXPECT_EQ(lodgement_table[OBJ_LODGEMENT_LIMIT - 1].graphic, 77u);
    EXPECT_FALSE(lodgements_changed);
}

// Rows that name each other in every reference field, a few past their
// lists' limits, then rows removed one by one in play (rows stay where they
// are): the whole table after each removal is pinned, so dropping references
// faster must leave exactly what it left before.
TEST_F(Tables, DroppingReferencesLeavesTheTableAsBefore) {
    constexpr i32 ROWS = 400;
    u32 state = 99;
    auto next = [&](i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    occupy(1, ROWS);
    for (i32 r = 1; r < ROWS; ++r) {
        ObjectRecord& o = object_table[r];
        // Mostly rows near this one, so that removals hit many of them.
        auto row = [&] { return next(4) == 0 ? next(ROWS) : (r / 8) * 8 + next(8); };
        for (RowRef* f : {&o.pad, &o.carrier, &o.boarding_carrier, &o.blocker}) *f = next(3) ? row() + 1 : 0;
        for (RowRef* f : {&o.shooter, &o.attacker, &o.fire_target, &o.linked_row, &o.parked, &o.engage_row})
            *f = next(3) ? row() : 0;
        o.build_row = next(3) ? row() : 0;  // not a row: it must come through unchanged
        o.protect_target = next(3) ? row() : 0;
        for (RowRef* f : {&o.aimed_row, &o.target, &o.engage_target, &o.target_2, &o.defend_row})
            *f = next(3) ? row() : -1;
        o.next_in_cell = static_cast<i16>(next(3) ? row() : -1);
        o.order_position = static_cast<u8>(next(200));
        o.state_counter = next(1000);
        o.part_count = next(OBJ_PART_MAX + 2);
        for (i32& part : o.part_rows) part = row();
        for (i32& link : o.group_links_2) link = row();
        o.passenger_count = static_cast<u8>(next(OBJ_PASSENGER_MAX + 3));
        for (RowRef& p : o.passengers) p = row();
        if (r % 50 == 0) {  // a free row keeps whatever it holds
            object_table[r].def = DEF_NONE;
            placement_table[r].graphic = GFX_FREE;
        }
    }
    u64 digest = 14695981039346656037ull;
    for (i32 k = 0; k < 150; ++k) {
        const i32 removed = 1 + next(ROWS - 1);
        obj_drop_references_to(removed);
        digest = table_digest(ROWS, digest);
    }
    EXPECT_EQ(digest, 1346228774851413662ull);
}

// Play goes on spawning and removing: units come and go in a seeded order,
// naming one another as targets, carriers, pads and passengers. Which row
// each spawn gets, its id, and the whole table after every removal are
// pinned, so that a faster allocation or removal must hand out the same rows
// and leave the same records.
TEST_F(Tables, ChurnHandsOutTheSameRowsAndLeavesTheSameTables) {
    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    const i32 depot = add_def("Depot", DEF_TYPE_BUILDING, 0);
    u32 state = 7;
    auto next = [&](i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    std::vector<i32> live;
    u64 digest = 14695981039346656037ull;
    auto mix = [&](u64 v) { digest = (digest ^ v) * 1099511628211ull; };
    for (i32 k = 0; k < 1500; ++k) {
        if (live.size() < 40 || next(5) < 3) {
            const i32 def = next(6) == 0 ? depot : tank;
            // One draw a statement: the order of a call's arguments is the compiler's.
            const i32 side = 1 + next(2);
            const i32 y = 100 + next(4000);
            const i32 x = 100 + next(4000);
            const i32 row = obj_spawn(def, x, y, 0, ai_state_wait_for_orders, 0, side);
            mix(static_cast<u64>(row));
            if (row < 1) continue;
            mix(static_cast<u64>(static_cast<u32>(object_table[row].id)));
            live.push_back(row);
            if (live.size() > 1) {
                ObjectRecord& o = object_table[row];
                auto other = [&] { return live[static_cast<size_t>(next(static_cast<i32>(live.size())))]; };
                o.target = other();
                if (next(3) == 0) o.carrier = other() + 1;
                if (next(3) == 0) o.pad = other() + 1;
                if (next(4) == 0) o.parked = other();
                if (next(4) == 0) o.protect_target = other();
                if (next(3) == 0) o.next_in_cell = static_cast<i16>(other());
                const i32 riders = next(4);
                for (i32 p = 0; p < riders; ++p) o.passengers[o.passenger_count++] = other();
            }
        } else {
            const size_t at = static_cast<size_t>(next(static_cast<i32>(live.size())));
            const i32 row = live[at];
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
            if (next(2) == 0)
                obj_state_end(row);
            else
                obj_delete_with_parts(row);
            digest = table_digest(object_count, digest);
        }
    }
    mix(static_cast<u64>(object_count));
    EXPECT_EQ(digest, 15473231587929989184ull);
}

// The rows each row is named by, read field by field from the whole table:
// what the index of references must list. A passenger list longer than it
// may be is listed for every row, since any removal cuts it back.
std::vector<std::vector<i32>> rows_naming_by_scan() {
    std::vector<std::vector<i32>> naming(OBJ_TABLE_ROWS);
    std::vector<i32> long_lists;
    for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) {
        const ObjectRecord& o = object_table[r];
        std::vector<i64> named = {i64{o.boarding_carrier} - 1, i64{o.carrier} - 1, i64{o.pad} - 1,
                                  i64{o.blocker} - 1,        o.shooter,         o.attacker,
                                  o.fire_target,             o.linked_row,      o.parked,
                                  o.engage_row,              o.protect_target,
                                  o.aimed_row,               o.target,          o.engage_target,
                                  o.target_2,                o.defend_row,      o.next_in_cell};
        for (i32 p : o.passengers) named.push_back(p);
        for (i64 row : named)
            if (row >= 1 && row < OBJ_TABLE_ROWS && (naming[row].empty() || naming[row].back() != r))
                naming[row].push_back(r);
        if (o.passenger_count > OBJ_PASSENGER_MAX) long_lists.push_back(r);
    }
    for (i32 row = 1; row < OBJ_TABLE_ROWS; ++row) {
        std::vector<i32>& v = naming[static_cast<size_t>(row)];
        v.insert(v.end(), long_lists.begin(), long_lists.end());
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    }
    return naming;
}

// Resetting the tables at once leaves exactly what clearing every row one by
// one leaves: the records, their hot copies, an empty index of references
// (a long passenger list included), the rows the next objects take, and an
// index that follows the references those objects write.
TEST_F(Tables, ResettingAtOnceLeavesWhatClearingEachRowLeaves) {
    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    occupy(0, 8);
    static_object_count = 8;
    for (i32 k = 0; k < 40; ++k) obj_spawn(tank, 100 + 70 * k, 300 + 11 * k, 0, ai_state_wait_for_orders, 0, 1 + k % 2);
    for (i32 r = 1; r < 45; ++r) {
        object_table[r].target = r + 1;
        object_table[r].carrier = r % 7 + 1;
        object_table[r].next_in_cell = static_cast<i16>(r - 1);
        object_table[r].passengers[0] = r + 2;
        object_table[r].passenger_count = 1;
    }
    object_table[12].passenger_count = OBJ_PASSENGER_MAX + 2;
    obj_note_rows_rewritten();
    const std::vector<ObjectRecord> objects(object_table, object_table + OBJ_TABLE_ROWS);
    const std::vector<PlacementRecord> places(placement_table, placement_table + OBJ_TABLE_ROWS);
    const i32 count = object_count;

    struct Left {
        std::vector<u8> records;
        std::vector<std::vector<i32>> naming;
        std::vector<i32> taken;
    };
    const auto left_by = [&](void (*reset)()) {
        std::copy(objects.begin(), objects.end(), object_table);
        std::copy(places.begin(), places.end(), placement_table);
        object_count = count;
        static_object_count = 8;
        obj_note_rows_rewritten();
        reset();
        Left l;
        const auto bytes = [&l](const void* p, size_t n) {
            l.records.insert(l.records.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
        };
        bytes(object_table, sizeof object_table);
        bytes(placement_table, sizeof placement_table);
        bytes(obj_hot_table, OBJ_TABLE_ROWS * sizeof(ObjHot));
        l.taken.push_back(object_count);
        l.taken.push_back(static_object_count);
        std::vector<i32> got(OBJ_TABLE_ROWS);
        const auto naming = [&] {
            for (i32 row = 1; row < 60; ++row) {
                const i32 n = obj_rows_that_may_name(row, got.data());
                l.naming.emplace_back(got.begin(), got.begin() + n);
            }
        };
        naming();
        for (i32 k = 0; k < 5; ++k) {
            const i32 row = obj_spawn(tank, 500 + 90 * k, 700, 0, ai_state_wait_for_orders, 0, 1);
            l.taken.push_back(row);
            if (row > 0) object_table[row].target = 1 + k;
        }
        naming();
        EXPECT_EQ(l.naming.back(), rows_naming_by_scan()[59]);
        return l;
    };
    const Left by_rows = left_by([] {
        for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r) obj_clear_row(r);
        object_count = 0;
        static_object_count = 0;
    });
    const Left at_once = left_by(obj_reset_tables);
    EXPECT_TRUE(by_rows.records == at_once.records);
    EXPECT_EQ(by_rows.naming, at_once.naming);
    EXPECT_EQ(by_rows.taken, at_once.taken);
    for (size_t row = 0; row < 59; ++row)
        EXPECT_EQ(at_once.naming[row + 59], rows_naming_by_scan()[row + 1]) << row + 1;
}

// However the records are written (field by field, through pointers and
// compound operators, whole records copied or swapped, decoded from file
// images, bytes cleared and announced, rows moved down by removals in the
// editors, units spawned and removed in play), the index of references lists
// exactly the rows a scan of every field finds.
TEST_F(Tables, ReferenceIndexAgreesWithAFullScan) {
    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    u32 state = 2024;
    auto next = [&](i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    auto any_row = [&] { return next(OBJ_TABLE_ROWS); };
    // Mostly rows of the table, now and then none, off the table or huge.
    auto value = [&]() -> i32 {
        switch (next(8)) {
        case 0:
            return -1;
        case 1:
            return 0;
        case 2:
            return OBJ_TABLE_ROWS + next(3) - 1;
        case 3:
            return next(2) ? INT32_MIN : INT32_MAX;
        default:
            return 1 + next(60);
        }
    };
    auto check = [&](i32 step) {
        const std::vector<std::vector<i32>> want = rows_naming_by_scan();
        std::vector<i32> got(OBJ_TABLE_ROWS);
        for (i32 row = 1; row < OBJ_TABLE_ROWS; ++row) {
            const i32 n = obj_rows_that_may_name(row, got.data());
            ASSERT_EQ(std::vector<i32>(got.begin(), got.begin() + n), want[static_cast<size_t>(row)])
                << "row " << row << " after step " << step;
        }
        const i32 n = obj_rows_that_may_name(0, got.data());
        ASSERT_EQ(n, obj_used_rows());
        for (i32 k = 0; k < n; ++k) ASSERT_EQ(got[static_cast<size_t>(k)], k);
    };

    occupy(0, 8);
    static_object_count = 8;
    std::vector<u8> image(OBJECT_RECORD_SIZE);
    for (i32 step = 0; step < 1200; ++step) {
        ObjectRecord& o = object_table[1 + next(80)];
        switch (next(16)) {
        case 0:
        case 1:
            obj_spawn(tank, 100 + next(3000), 100 + next(3000), 0, ai_state_wait_for_orders, 0, 1 + next(2));
            break;
        case 2: {
            RowRef* refs[] = {&o.boarding_carrier, &o.carrier,    &o.pad,
                              &o.blocker,          &o.shooter,    &o.attacker,
                              &o.fire_target,      &o.linked_row, &o.parked,
                              &o.engage_row,       &o.protect_target,
                              &o.aimed_row,        &o.target,     &o.engage_target,
                              &o.target_2,         &o.defend_row, &o.passengers[next(OBJ_PASSENGER_MAX)]};
            RowRef& f = *refs[next(17)];
            const i32 how = next(5);
            if (how == 0)
                f += 1;
            else if (how == 1)
                --f;
            else
                f = value();
            break;
        }
        case 3:
            o.next_in_cell = static_cast<i16>(value());
            break;
        case 4:
            o.passenger_count = static_cast<u8>(next(OBJ_PASSENGER_MAX + 4));
            break;
        case 5:
            if (o.passenger_count < OBJ_PASSENGER_MAX) o.passengers[o.passenger_count++] = value();
            break;
        case 6:
            object_table[1 + next(80)] = o;
            break;
        case 7:
            std::swap(o, object_table[any_row()]);
            break;
        case 8: {
            // A record read back from another row's file image, or from noise.
            if (next(2))
                obj_encode_object(object_table[any_row()], image.data());
            else
                for (u8& b : image) b = static_cast<u8>(next(4) ? 0 : next(256));
            obj_decode_object(image.data(), o);
            break;
        }
        case 9: {
            const i32 row = 1 + next(80);
            std::memcpy(static_cast<void*>(&object_table[row]), &object_table[any_row()], sizeof(ObjectRecord));
            obj_note_record_rewritten(row);
            break;
        }
        case 10:
        case 11: {
            const i32 row = static_object_count + next(80);
            if (!obj_live_row(row)) break;
            if (next(2))
                obj_state_end(row);
            else
                obj_delete_with_parts(row);
            break;
        }
        case 12:
            if (static_object_count > 2) obj_remove_static_row(1 + next(static_object_count - 1));
            if (static_object_count > 2) static_object_count -= 1;
            break;
        case 13: {
            mission_editor_active = 1;
            const i32 row = 1 + next(80);
            if (row < object_count) obj_delete_row(row);
            mission_editor_active = 0;
            break;
        }
        case 14: {
            std::memset(static_cast<void*>(&object_table[40]), 0, 20 * sizeof(ObjectRecord));
            obj_note_rows_rewritten();
            break;
        }
        default:
            obj_clear_row(any_row());
            break;
        }
        if (step % 100 == 99) check(step);
        if (HasFatalFailure()) return;
    }
    check(-1);
}

// Which hot fields of a row differ from its record's.
std::string hot_difference(i32 row) {
    if (row < 0) return "";
    const ObjectRecord& o = object_table[row];
    const ObjHot& h = obj_hot_table[row];
    std::string out;
    const auto differs = [&](const char* name, const void* a, const void* b, size_t n) {
        if (std::memcmp(a, b, n) != 0) out += std::string(name) + " ";
    };
    const i32 def = o.def;
    const i16 next = o.next_in_cell;
    const u8 move = o.move_mode, mode = o.mode_byte;
    const f32 vx = o.vel_x, vy = o.vel_y, size = o.size, size_2 = o.size_2;
    const u32 flags = o.flags;
    const i32 ground = o.ground_height;
    differs("def", &def, &h.def, 4);
    differs("next_in_cell", &next, &h.next_in_cell, 2);
    differs("move_mode", &move, &h.move_mode, 1);
    differs("mode_byte", &mode, &h.mode_byte, 1);
    differs("bounds", o.bounds.v, h.bounds, 16);
    differs("vel_x", &vx, &h.vel_x, 4);
    differs("vel_y", &vy, &h.vel_y, 4);
    differs("size", &size, &h.size, 4);
    differs("size_2", &size_2, &h.size_2, 4);
    differs("flags", &flags, &h.flags, 4);
    differs("ground_height", &ground, &h.ground_height, 4);
    return "row " + std::to_string(row) + ": " + out;
}

// The hot copy of every row equals its record after each way of writing
// one: a field written through the record (plainly, by a compound sum, by a
// count), records copied, swapped, read from a file image, written raw and
// announced, rows cleared, spawned and removed, boxes computed into the
// record. A record outside the table leaves the copy alone, and a write that
// goes round the fields is what the check catches.
TEST_F(Tables, HotCopyFollowsEveryWriterOfTheRecords) {
    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    u32 state = 67;
    auto next = [&](i32 range) {
        state = state * 1103515245u + 12345u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    };
    auto any_row = [&] { return next(OBJ_TABLE_ROWS); };
    auto number = [&] { return static_cast<f32>(next(4000)) * 0.25f - 500.0f; };
    auto stale_row = [&]() -> i32 {
        for (i32 r = 0; r < OBJ_TABLE_ROWS; ++r)
            if (!obj_hot_current(r)) return r;
        return -1;
    };
    occupy(0, 8);
    static_object_count = 8;
    obj_note_rows_rewritten();
    ASSERT_EQ(stale_row(), -1);
    std::vector<u8> image(OBJECT_RECORD_SIZE);
    for (i32 step = 0; step < 1500; ++step) {
        ObjectRecord& o = object_table[1 + next(80)];
        const i32 writer = next(20);
        switch (writer) {
        case 0: o.def = next(3) - 1; break;
        case 1: o.next_in_cell = static_cast<i16>(next(90) - 1); break;
        case 2: o.move_mode = static_cast<u8>(next(4)); break;
        case 3: o.mode_byte = static_cast<u8>(next(3)); break;
        case 4: o.vel_x = number(); o.vel_y -= number(); break;
        case 5: o.size = number(); o.size_2 *= 0.5f; break;
        case 6: o.flags |= 1u << next(32); o.flags &= ~(1u << next(32)); break;
        case 7: o.ground_height = next(50); ++o.ground_height; break;
        case 8: ai_compute_object_bounds(static_cast<i32>(&o - object_table), o.bounds); break;
        case 9: object_table[1 + next(80)] = o; break;
        case 10: std::swap(o, object_table[any_row()]); break;
        case 11:
            obj_encode_object(object_table[any_row()], image.data());
            obj_decode_object(image.data(), o);
            break;
        case 12: {
            const i32 row = 1 + next(80);
            std::memcpy(static_cast<void*>(&object_table[row]), &object_table[any_row()], sizeof(ObjectRecord));
            obj_note_record_rewritten(row);
            break;
        }
        case 13:
            std::memset(static_cast<void*>(&object_table[40]), 0, 20 * sizeof(ObjectRecord));
            obj_note_rows_rewritten();
            break;
        case 14: obj_clear_row(any_row()); break;
        case 15:
            obj_spawn(tank, 100 + next(3000), 100 + next(3000), static_cast<i16>(next(4096)), ai_state_wait_for_orders, 0,
                      1 + next(2));
            break;
        case 16:
            if (static_object_count > 2) obj_remove_static_row(1 + next(static_object_count - 1));
            break;
        case 17: {
            ObjectRecord copy = o;
            copy.def = 5;
            copy.vel_x = 9.0f;
            copy.bounds = o.bounds;
            const i32 row = 1 + next(80);
            if (next(2)) copy = object_table[row];
            break;
        }
        default: {
            const i32 row = static_object_count + next(80);
            if (obj_live_row(row)) obj_delete_with_parts(row);
            break;
        }
        }
        ASSERT_EQ(stale_row(), -1) << "after writer " << writer << " at step " << step << ": " << hot_difference(stale_row());
    }
    // A write round the fields is caught, and an announcement mends it.
    std::memset(static_cast<void*>(&object_table[3].vel_x), 0x7F, sizeof(f32));
    EXPECT_EQ(stale_row(), 3);
    object_table[3].bounds.v[2] += 1.0f;
    obj_note_record_rewritten(3);
    EXPECT_EQ(stale_row(), -1);
    object_table[4].bounds[1] = 77.0f;
    EXPECT_EQ(stale_row(), -1) << "a side written through the box";
    object_table[4].bounds.v[0] = 78.0f;
    EXPECT_EQ(stale_row(), 4);
    obj_hot_bounds_written(object_table[4].bounds);
    EXPECT_EQ(stale_row(), -1);
}

// A supply carrier of a kind that no list holds is removed without dropping
// the references to it, but the air parks beyond the map's static objects
// that hold it let it go; a static park and a record of another kind keep
// naming it.
TEST_F(Tables, RemovingASupplyCarrierFreesOnlyTheDynamicAirParksHoldingIt) {
    const i32 park = add_def("Park", DEF_TYPE_BUILDING, ARMOR_AIR_PARK);
    const i32 tank = add_def("Tank", DEF_TYPE_LAND, 0, 2.0f);
    occupy(0, 4);
    static_object_count = 4;
    object_table[2].def = park;
    const i32 carrier = obj_spawn(tank, 500, 500, 0, ai_state_wait_for_orders, 0, 1);
    const i32 parks[] = {obj_spawn(park, 600, 500, 0, ai_state_wait_for_orders, 0, 1),
                         obj_spawn(park, 700, 500, 0, ai_state_wait_for_orders, 0, 1)};
    const i32 other = obj_spawn(tank, 800, 500, 0, ai_state_wait_for_orders, 0, 1);
    ASSERT_GT(carrier, 0);
    ASSERT_GT(other, parks[1]);
    object_table[carrier].flags |= OBJF_SUPPLY_CARRIER;
    placement_table[carrier].kind = PLACE_KIND_LIFTED;
    for (i32 r : {2, parks[0], parks[1], other}) object_table[r].parked = carrier;
    object_table[parks[1]].parked = other;

    obj_free_slot(carrier);
    EXPECT_TRUE(obj_row_is_free(carrier));
    EXPECT_EQ(object_table[parks[0]].parked, 0);
    EXPECT_EQ(object_table[parks[1]].parked, other);
    EXPECT_EQ(object_table[2].parked, carrier);
    EXPECT_EQ(object_table[other].parked, carrier);
}

// build_row holds an orientation or a heading, not a row: removing the row
// whose number it happens to hold, in play or in the editors, leaves it.
TEST_F(Tables, AHeadingKeptInTheBuildWordSurvivesTheRemovalOfThatRow) {
    occupy(1, 8);
    static_object_count = 3;
    object_table[6].build_row = 2;  // a site facing the third way
    object_table[7].build_row = 5;  // a ship's landing heading
    obj_drop_references_to(2);
    obj_drop_references_to(5);
    EXPECT_EQ(object_table[6].build_row, 2);
    EXPECT_EQ(object_table[7].build_row, 5);
    obj_remove_static_row(1);  // the later rows move down
    EXPECT_EQ(object_table[5].build_row, 2);
    EXPECT_EQ(object_table[6].build_row, 5);
}

TEST_F(Tables, RemovingAStaticRowKeepsEveryDynamicRow) {
    occupy(0, 6);
    static_object_count = 3;
    for (i32 r = 0; r < 6; ++r) object_table[r].state_data_1 = 100 + r;
    object_table[4].target = 5;
    object_table[5].carrier = 4 + 1;
    object_table[3].target = 1;  // the removed static row

    obj_remove_static_row(1);
    EXPECT_EQ(object_count, 5);
    EXPECT_EQ(static_object_count, 3);  // the lodgement removal lowers it
    const i32 expected[] = {100, 102, 103, 104, 105};
    for (i32 r = 0; r < 5; ++r) EXPECT_EQ(object_table[r].state_data_1, expected[r]) << r;
    EXPECT_TRUE(obj_row_is_free(5));
    EXPECT_EQ(object_table[3].target, 4);
    EXPECT_EQ(object_table[4].carrier, 3 + 1);
    EXPECT_EQ(object_table[2].target, -1);

    obj_remove_static_row(4);  // not a static row
    EXPECT_EQ(object_count, 5);
}

}  // namespace

}  // namespace object_tables_test_cpp
