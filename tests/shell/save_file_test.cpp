// The saved-game file on the demo mission: a save read back and saved again
// gives the same bytes, and a damaged or hostile file is refused whole,
// leaving the running mission exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ai/damage.h"
#include "map/terrain_draw.h"
#include "platform/memory.h"
#include "net/net_state.h"
#include "script/popup.h"
#include "script/script_slots.h"
#include "shell/config.h"
#include "shell/save_file.h"
#include "save_fixture.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "support/scenario.h"
#include "ui/hud_roster.h"

namespace save_file_test_cpp {

namespace {

// Raw float patterns that put32 plants in a file. The first two have every exponent bit set; the
// third is finite, so a check for NaN and infinity alone would let it through, yet it lies one
// past the largest i32.
constexpr u32 NAN_BITS = 0x7FC00000u, INF_BITS = 0x7F800000u, HUGE_BITS = 0x4F000000u;  // 2^31

// Writes the low byte first whatever the host's own order: 0x7FC00000 becomes 00 00 C0 7F. Nothing
// grows the vector, so at + 3 must already lie inside it.
void put32(std::vector<u8>& b, size_t at, u32 v) {
    for (i32 i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(v >> (8 * i));
}
// The inverse of put32. Each byte is widened to u32 before the shift, so a top byte of 0x80 or
// more does not run into the sign bit of an int.
u32 get32(const std::vector<u8>& b, size_t at) {
    u32 v = 0;
    for (i32 i = 0; i < 4; ++i) v |= static_cast<u32>(b[at + i]) << (8 * i);
    return v;
}

// Where each chunk's payload starts in a file the writer made.
struct Layout {
    // Zero stands for a chunk that was not found. No payload can start there, because the header
    // comes first.
    size_t resc = 0, comd = 0, data = 0;
    // Walks from chunk to chunk behind the header: four bytes of tag, four of length, then the
    // payload. The lengths are followed as they stand, so this is given only files that
    // save_encode_game has just made, before a case damages them.
    explicit Layout(const std::vector<u8>& b) {
        size_t at = SAVE_HEADER_SIZE;
        while (at + 8 <= b.size()) {
            const std::string tag(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
            if (tag == "RESC") resc = at + 8;
            if (tag == "COMD") comd = at + 8;
            if (tag == "DATA") data = at + 8;
            // The stored length counts the payload alone, so the tag and the length word add 8. A
            // chunk at 100 with a length of 20 puts the next one at 128.
            at += 8 + get32(b, at + 4);
        }
    }
    // Offset in the file of block n of the DATA chunk: the sizes of the blocks before it, added to
    // the payload's start. Block 2 begins at data + size[0] + size[1]. This holds as long as the
    // blocks are written in table order with nothing between them.
    size_t block(const std::vector<u8>&, i32 n) const {
        size_t at = data;
        for (i32 k = 0; k < n; ++k) at += static_cast<size_t>(save_data_block_table[k].size);
        return at;
    }
};

// Each test gets a mission that has already run for a while and has distinctive values planted in
// the globals. A word that the save drops or the load forgets then shows as a difference instead
// of passing as zero for zero.
class SaveFileTest : public ::testing::Test {
protected:
    // The order matters: the mission is loaded and run first, and the words are planted
    // afterwards, so that no step changes them before a test saves. Without the demo data the skip
    // returns from here and the test body does not run.
    void SetUp() override {
        if (!scenario_.load_demo_mission()) GTEST_SKIP() << "no demo data set";
        // 200 seeded steps, then orders queued for a few units.
        scenario_.run(200);
        // Rows below static_object_count belong to the map's own objects, so the search for units
        // starts above them.
        for (i32 r = static_object_count; r < object_count; ++r) {
            // Only a row in use, with a definition and a speed above zero, is given an order to go
            // somewhere.
            if (obj_row_is_free(r) || object_table[r].def <= 0 || object_table[r].max_speed <= 0.0f) continue;
            // The destination is 64 further along x than the unit stands, with the fraction cut
            // off: a unit at x 100.7 is sent to 164.
            obj_queue_order(r, 1, static_cast<i32>(placement_table[r].x) + 64, static_cast<i32>(placement_table[r].y),
                            0);
            // Three units are enough to fill the order chunk. The round trip test checks that at
            // least one order was really queued.
            if (++queued_ >= 3) break;
        }
        // The path has the shape that save_script_path_allowed accepts, a LEVEL folder with two
        // digits and a CBMS name with four. Any other shape would get the fixture's own good file
        // refused.
        std::snprintf(script_slot_table[200].path, SCRIPT_PATH_SIZE, "DATA\\SBMS\\LEVEL01\\CBMS0002.qws");
        script_slot_table[200].patrol_index = 4;
        script_slot_table[200].found_id = 77;
        // Words of the mission loop, the target panel, the player records,
        // the skirmish opponent and the blast counts, none of them zero.
        mission_unpaused_frames = 230;
        // Differs from the frame count above, so that two counters swapped on the way through the
        // file would be noticed.
        mission_step_count = 190;
        // The first row behind the map objects and the last row in use: both are valid rows, as
        // the check of the target list demands.
        target_list[0] = static_object_count;
        target_list[1] = object_count - 1;
        net_local_player_id = 0x1234;
        // Every player gets its own numbers, so that records written in the wrong order show up.
        // Player 2 has tick 102, side 0 and camouflage 5.
        for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) {
            net_player_table[k].last_tick = 100 + k;
            net_player_table[k].side = k & 1;
            net_player_table[k].camouflage = 3 + k;
        }
        // Only 0 and 1 pass the check of this word, and 1 is the one that differs from a cleared
        // global.
        skirmish_opponent_army = 1;
        // Slot 0 is left as the mission has it, here and in clear_words; the comparison of the
        // words still includes it.
        for (i32 k = 1; k < AREA_WEAPON_SLOTS; ++k) area_weapon_count[k] = k;
    }
    // These are globals of the whole test process and would otherwise still be set when the next
    // test starts.
    void TearDown() override {
        net_local_player_id = 0;
        for (NetPlayerRecord& p : net_player_table) p = NetPlayerRecord{};
        skirmish_opponent_army = 0;
    }
    // What the file holds of those words, as the test set them.
    struct Words {
        i32 frames, steps, targets[2], own_id, ticks[NET_MAX_PLAYERS], sides[NET_MAX_PLAYERS],
            camouflage[NET_MAX_PLAYERS], army, blasts[AREA_WEAPON_SLOTS];
        // Compares member by member, arrays element by element, so a word added to the struct is
        // compared without further work. It must still be filled in words() and zeroed in
        // clear_words().
        bool operator==(const Words&) const = default;
    };
    // The initializers follow the order in which the members are declared. The empty braces zero
    // the arrays, which the two loops then fill from the tables.
    static Words words() {
        Words w{mission_unpaused_frames, mission_step_count, {target_list[0], target_list[1]}, net_local_player_id,
                {}, {}, {}, skirmish_opponent_army, {}};
        for (i32 k = 0; k < NET_MAX_PLAYERS; ++k) {
            w.ticks[k] = net_player_table[k].last_tick;
            w.sides[k] = net_player_table[k].side;
            w.camouflage[k] = net_player_table[k].camouflage;
        }
        for (i32 k = 0; k < AREA_WEAPON_SLOTS; ++k) w.blasts[k] = area_weapon_count[k];
        return w;
    }
    // Run between the save and the load, so that a word the load does not restore stays zero and
    // fails the comparison with the copy taken before.
    static void clear_words() {
        mission_unpaused_frames = mission_step_count = 0;
        target_list[0] = target_list[1] = 0;
        net_local_player_id = 0;
        for (i32 k = 0; k < NET_MAX_PLAYERS; ++k)
            net_player_table[k].last_tick = net_player_table[k].side = net_player_table[k].camouflage = 0;
        skirmish_opponent_army = 0;
        for (i32 k = 1; k < AREA_WEAPON_SLOTS; ++k) area_weapon_count[k] = 0;
    }
    Scenario scenario_{7};
    i32 queued_ = 0;
};

// Saves, spoils the live words, loads, then saves again. Comparing the two files covers what they
// hold; the digest, the counts and the script list compare the live state itself, which a fault
// shared by writer and reader could otherwise hide.
TEST_F(SaveFileTest, SaveLoadSaveIsByteIdenticalAndKeepsEveryTable) {
    const std::vector<u8> first = save_encode_game(save_header_named("Round trip"));
    // The sum follows the file: the header; a chunk head of 8, two object counts of 4 bytes each
    // and the object records; a head, the order count and the orders; a head and the fixed data
    // blocks.
    EXPECT_EQ(first.size(), SAVE_HEADER_SIZE + 8 + 8 + SAVE_OBJECT_RECORD_SIZE * static_cast<size_t>(obj_used_rows()) +
                                8 + 4 + QUEUED_ORDER_SIZE * static_cast<size_t>(queued_order_count) + 8 + SAVE_DATA_SIZE);
    EXPECT_GT(queued_order_count, 0);
    const u64 world = Scenario::digest();
    const i32 count = object_count, statics = static_object_count, orders = queued_order_count;
    // The scripts running now are compiled again from their files.
    std::vector<std::pair<i32, i32>> scripts;
    // Slot number and code length of each slot that holds compiled code. Compiling the same files
    // again must fill the same slots with code of the same length.
    for (i32 sl = 0; sl < SCRIPT_SLOTS; ++sl)
        if (script_slot_table[sl].code) scripts.emplace_back(sl, script_slot_table[sl].length);
    EXPECT_FALSE(scripts.empty());
    // What the running program keeps over a load.
    config_block.wins[0] = 41;
    // The words above come back from the file, not from memory.
    const Words saved = words();
    clear_words();
    ASSERT_EQ(save_load_game(first), 1);
    // The 41 was set after the file was made, so it can only still be here if the load left the
    // running program's configuration alone.
    EXPECT_EQ(config_block.wins[0], 41);
    // Put back before the second save, so that this test value cannot make the two files differ.
    config_block.wins[0] = 0;
    EXPECT_EQ(object_count, count);
    EXPECT_EQ(static_object_count, statics);
    EXPECT_EQ(queued_order_count, orders);
    EXPECT_EQ(Scenario::digest(), world);
    EXPECT_EQ(script_slot_table[200].found_id, 77);
    EXPECT_TRUE(words() == saved);
    std::vector<std::pair<i32, i32>> restored;
    for (i32 sl = 0; sl < SCRIPT_SLOTS; ++sl)
        if (script_slot_table[sl].code) restored.emplace_back(sl, script_slot_table[sl].length);
    EXPECT_EQ(restored, scripts);
    const std::vector<u8> second = save_encode_game(save_header_named("Round trip"));
    // Has to stop the test on a mismatch: the comparisons below take their length from the first
    // file and would read past the end of a shorter second one.
    ASSERT_EQ(first.size(), second.size());
    // Block by block, so that a difference names its block.
    const Layout lay(first);
    // Covers everything ahead of the DATA payload in one go: the header, the objects, the orders
    // and the DATA chunk's own head.
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + static_cast<long>(lay.data), second.begin()));
    for (i32 n = 0; n < SAVE_DATA_BLOCKS; ++n) {
        const size_t at = lay.block(first, n);
        const size_t size = static_cast<size_t>(save_data_block_table[n].size);
        EXPECT_EQ(std::memcmp(first.data() + at, second.data() + at, size), 0) << "block " << n;
    }
    // The loaded mission plays on.
    scenario_.run(20);
    // A null result means accepted. The state reached by playing on from a load must itself still
    // be one that can be saved.
    EXPECT_EQ(save_check_game(save_encode_game(save_header_named("Later"))), nullptr);
}

// Slots count from 0 and file names from 1, so slot 1 is game02.sav. The old text in that file
// must be gone entirely after the write.
TEST_F(SaveFileTest, WrittenSlotReadsBackAndReplacesTheOldFile) {
    std::filesystem::create_directories("data/gamesave");
    { std::ofstream("data/gamesave/game02.sav") << "old"; }
    ASSERT_EQ(save_write_game(1, save_header_named("Slot two")), 1);
    // The new contents go to this name first; once the write has succeeded no such file may be
    // left behind.
    EXPECT_FALSE(std::filesystem::exists("data/gamesave/game02.sav.new"));
    const std::vector<u8> expected = save_encode_game(save_header_named("Slot two"));
    std::ifstream in("data/gamesave/game02.sav", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    const std::vector<u8> on_disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(on_disk, expected);
    EXPECT_EQ(save_read_game(1), 1);
    // Saving again after the read shows that the file's state is the one now running.
    EXPECT_EQ(save_encode_game(save_header_named("Slot two")), expected);
    // No file at all: refused, nothing changed.
    EXPECT_EQ(save_read_game(40), 0);
    EXPECT_EQ(save_encode_game(save_header_named("Slot two")), expected);
}

TEST_F(SaveFileTest, RefusedSlotFileSaysSoAndTheMissionGoesOn) {
    std::filesystem::create_directories("data/gamesave");
    std::vector<u8> bad = save_encode_game(save_header_named("Damaged"));
    // The first chunk's tag lies directly behind the header. Only the tag is changed, so all
    // lengths still add up and the refusal has to come from the name.
    std::memcpy(bad.data() + SAVE_HEADER_SIZE, "JUNK", 4);
    {
        std::ofstream out("data/gamesave/game06.sav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    }
    const std::vector<u8> before = save_encode_game(save_header_named("Damaged"));
    // Cleared first, so that a message found afterwards can only come from the refused read.
    popup_message_state = POPUP_MESSAGE_NONE;
    EXPECT_EQ(save_read_game(5), 0);
    EXPECT_NE(popup_message_state, POPUP_MESSAGE_NONE);
    EXPECT_EQ(save_encode_game(save_header_named("Damaged")), before);
    scenario_.run(5);
}

// Reading a game lets the terrain cache go: the file brings its own sector
// tiles, and the next frame draws them afresh.
TEST_F(SaveFileTest, ReadingAGameFreesTheTerrainCache) {
    std::filesystem::create_directories("data/gamesave");
    const std::vector<u8> good = save_encode_game(save_header_named("Cached"));
    {
        std::ofstream out("data/gamesave/game07.sav", std::ios::binary);
        out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
    }
    // A small cache made by hand, 8 wide and 2 high: 32 bytes for the 16-bit layer, one dirty byte
    // for each row and two i32 for each row's span. The pointers must be set before the read, or
    // the null checks after it would prove nothing.
    terrain_cache_width = 8;
    terrain_cache_height = 2;
    terrain_cache_layer = static_cast<u16*>(plat_alloc(8 * 2 * 2));
    terrain_cache_dirty_rows = static_cast<u8*>(plat_alloc(2));
    terrain_cache_row_spans = static_cast<i32*>(plat_alloc(2 * 2 * 4));
    EXPECT_EQ(save_read_game(6), 1);
    EXPECT_EQ(terrain_cache_layer, nullptr);
    EXPECT_EQ(terrain_cache_dirty_rows, nullptr);
    EXPECT_EQ(terrain_cache_row_spans, nullptr);
    scenario_.run(5);
}

TEST_F(SaveFileTest, FailedWriteKeepsTheOldFile) {
    std::filesystem::create_directories("data/gamesave");
    { std::ofstream("data/gamesave/game03.sav") << "old"; }
    // A folder where the new file would go: it cannot be written.
    std::filesystem::create_directories("data/gamesave/game03.sav.new");
    // The write fails at the new name, before the old file is replaced, which is why the old save
    // survives.
    EXPECT_EQ(save_write_game(2, save_header_named("Slot three")), 0);
    std::ifstream in("data/gamesave/game03.sav");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old");
}

// Every case spoils a fresh copy of one good file and expects the check and the load to refuse it
// with no change to the mission. Cases are added to the table; the loop at the end treats them
// alike.
TEST_F(SaveFileTest, HostileFilesAreRefusedAndTheMissionStays) {
    const std::vector<u8> good = save_encode_game(save_header_named("Hostile"));
    const Layout lay(good);
    // The cases write a few bytes before these offsets. With a chunk not found, 0 - 8 would wrap
    // round to a huge index.
    ASSERT_NE(lay.resc, 0u);
    ASSERT_NE(lay.comd, 0u);
    ASSERT_NE(lay.data, 0u);
    // The object payload opens with its two counts, 8 bytes, followed by the map objects' records;
    // the first record behind those is the one most object cases damage.
    const size_t first_dynamic = lay.resc + 8 + SAVE_OBJECT_RECORD_SIZE * static_cast<size_t>(static_object_count);
    ASSERT_LT(static_object_count, object_count);
    // Plants a script path in a slot's field of block 74. The field is zeroed first, so the path
    // ends where it should and no tail of a longer one remains; the path must be shorter than
    // SCRIPT_PATH_SIZE.
    auto path_at = [&](std::vector<u8>& b, i32 slot, const char* path) {
        const size_t at = lay.block(b, 74) + static_cast<size_t>(slot) * SCRIPT_PATH_SIZE;
        std::memset(b.data() + at, 0, SCRIPT_PATH_SIZE);
        std::memcpy(b.data() + at, path, std::strlen(path));
    };
    // An object record's image, and where its row fields lie in it.
    const size_t first_object = first_dynamic + 108, static_object = lay.resc + 8 + 108;
    // Byte offsets inside the image, which itself starts 108 bytes into a record. They are written
    // out by hand: if the image's layout changes, they must change too, or a case will damage some
    // other field than the one it names.
    constexpr size_t PART_ROWS = 128, GROUP_LINKS_2 = 268, CARRIER = 296, PAD = 300, SHOOTER = 312,
                     PASSENGERS = 384, TARGET = 484, DEFEND = 520, GRID_LINK = 524, PROTECT = 792, BLOCKER = 896;
    // For the grid links, which are 16 bits wide. A negative value is stored in two's complement,
    // so -7 becomes F9 FF.
    auto put16 = [](std::vector<u8>& b, size_t at, i32 v) {
        b[at] = static_cast<u8>(v);
        b[at + 1] = static_cast<u8>(v >> 8);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<u8>&)> damage;
    };
    // A chunk's tag lies 8 bytes before its payload and its length 4 bytes before. Block numbers
    // are indices into save_data_block_table, so moving a block there means renumbering here. The
    // row fields do not share one lower limit: a target row is refused at -2, a pad link already
    // at -1, while for the blocker the case goes below the negated table size.
    const Case cases[] = {
        {"unknown tag", [&](std::vector<u8>& b) { std::memcpy(b.data() + lay.comd - 8, "CMDX", 4); }},
        {"chunk twice", [&](std::vector<u8>& b) { std::memcpy(b.data() + lay.comd - 8, "RESC", 4); }},
        {"missing chunk", [&](std::vector<u8>& b) { b.resize(lay.data - 8); }},
        {"count past 3096", [&](std::vector<u8>& b) { put32(b, lay.resc + 4, OBJ_TABLE_ROWS + 1); }},
        {"static count above count",
         [&](std::vector<u8>& b) { put32(b, lay.resc, get32(b, lay.resc + 4) + 1); }},
        {"lying chunk length", [&](std::vector<u8>& b) { put32(b, lay.resc - 4, get32(b, lay.resc - 4) + 1); }},
        {"chunk past the end", [&](std::vector<u8>& b) { put32(b, lay.data - 4, SAVE_DATA_SIZE + 1); }},
        {"cut file", [&](std::vector<u8>& b) { b.pop_back(); }},
        {"order count lies", [&](std::vector<u8>& b) { put32(b, lay.comd, get32(b, lay.comd) + 1); }},
        {"header length", [&](std::vector<u8>& b) { b[1] = 63; }},
        {"version 13", [&](std::vector<u8>& b) { b[3] = 13; }},
        {"another mission", [&](std::vector<u8>& b) { b[0] = static_cast<u8>(current_mission_number + 1); }},
        {"unterminated name", [&](std::vector<u8>& b) { std::memset(b.data() + SAVE_NAME_OFFSET, 'a', SAVE_NAME_SIZE); }},
        {"unterminated type name",
         [&](std::vector<u8>& b) { std::memset(b.data() + first_dynamic, 'a', SAVE_TYPE_NAME_SIZE); }},
        {"definition past its table",
         [&](std::vector<u8>& b) { put32(b, first_dynamic + 108, RESOURCE_DEF_MAX); }},
        {"target row past the table", [&](std::vector<u8>& b) { put32(b, first_object + TARGET, OBJ_TABLE_ROWS); }},
        {"target row below none", [&](std::vector<u8>& b) { put32(b, first_object + TARGET, static_cast<u32>(-2)); }},
        {"defended row past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + DEFEND, OBJ_TABLE_ROWS + 5); }},
        {"protected row past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + PROTECT, 0x7FFFFFFF); }},
        {"shooter row past the table", [&](std::vector<u8>& b) { put32(b, first_object + SHOOTER, OBJ_TABLE_ROWS); }},
        {"carrier link past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + CARRIER, OBJ_TABLE_ROWS + 1); }},
        {"pad link below none", [&](std::vector<u8>& b) { put32(b, first_object + PAD, static_cast<u32>(-1)); }},
        {"blocker past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + BLOCKER, static_cast<u32>(-(OBJ_TABLE_ROWS + 1))); }},
        {"grid link past the table", [&](std::vector<u8>& b) { put16(b, first_object + GRID_LINK, OBJ_TABLE_ROWS); }},
        {"map object's grid link past the table",
         [&](std::vector<u8>& b) { put16(b, static_object + GRID_LINK, -7); }},
        {"passenger past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + PASSENGERS + 4 * 7, OBJ_TABLE_ROWS); }},
        {"part row past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + PART_ROWS + 4 * 3, OBJ_TABLE_ROWS); }},
        {"group link past the table",
         [&](std::vector<u8>& b) { put32(b, first_object + GROUP_LINKS_2 + 4 * 4, OBJ_TABLE_ROWS); }},
        {"negative count of unpaused frames",
         [&](std::vector<u8>& b) { put32(b, lay.block(b, 12), static_cast<u32>(-1)); }},
        {"negative script clock", [&](std::vector<u8>& b) { put32(b, lay.block(b, 72), 0x80000000u); }},
        {"target list row past the table",
         [&](std::vector<u8>& b) { put32(b, lay.block(b, 73) + 4 * 1023, OBJ_TABLE_ROWS); }},
        {"camouflage past the pattern list",
         [&](std::vector<u8>& b) { put32(b, lay.block(b, 80) + 32 * 2 + 16, 18); }},
        {"negative camouflage", [&](std::vector<u8>& b) { put32(b, lay.block(b, 80) + 16, static_cast<u32>(-1)); }},
        {"army word other than 0 or 1", [&](std::vector<u8>& b) { put32(b, lay.block(b, 86), 2); }},
        {"negative count of blasts", [&](std::vector<u8>& b) { put32(b, lay.block(b, 88) + 12, static_cast<u32>(-3)); }},
        {"selected row past the table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 78), OBJ_TABLE_ROWS); }},
        {"trigger count past its table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 44), 1000); }},
        {"patrol index past its points",
         [&](std::vector<u8>& b) { put32(b, lay.block(b, 55) + 128, SCRIPT_PATROL_POINTS * 2); }},
        {"skirmish folder past its table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 58), SKIRMISH_FOLDERS); }},
        {"command list index past its table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 11), 128); }},
        {"pad claim row past the table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 13) + 8, OBJ_TABLE_ROWS); }},
        {"patrol path index past its table", [&](std::vector<u8>& b) { put32(b, lay.block(b, 18), 1024); }},
        {"patrol marker count past its list", [&](std::vector<u8>& b) { put32(b, lay.block(b, 16), 17); }},
        {"terrain tile past its table", [&](std::vector<u8>& b) {
             // Tiles are 16-bit words, so this is tile 7 of the block; the two bytes make it
             // 0x3FFF.
             const size_t at = lay.block(b, 71) + 2 * 7;
             b[at] = 0xFF;
             b[at + 1] = 0x3F;
         }},
        {"trigger text without terminator",
         [&](std::vector<u8>& b) { std::memset(b.data() + lay.block(b, 34) + 1024, 'x', 1024); }},
        {"rules text without terminator",
         [&](std::vector<u8>& b) { std::memset(b.data() + lay.block(b, 83) + 132 * 2 + 4, 'x', 64); }},
        // Numbers the simulation does arithmetic on: no NaN or infinity, and
        // no counter or amount where a step would take it past the i32 range.
        {"position that is no number", [&](std::vector<u8>& b) { put32(b, first_dynamic + 64 + 4, NAN_BITS); }},
        {"position out of range", [&](std::vector<u8>& b) { put32(b, first_dynamic + 64 + 8, HUGE_BITS); }},
        {"velocity that is no number", [&](std::vector<u8>& b) { put32(b, first_object + 36, NAN_BITS); }},
        {"infinite speed", [&](std::vector<u8>& b) { put32(b, first_object + 48, INF_BITS); }},
        {"map object's size that is no number", [&](std::vector<u8>& b) { put32(b, static_object + 64, NAN_BITS); }},
        {"zoom that is no number", [&](std::vector<u8>& b) { put32(b, lay.block(b, 38), NAN_BITS); }},
        {"zoom of nothing", [&](std::vector<u8>& b) { put32(b, lay.block(b, 39), 0); }},
        {"camera past any map", [&](std::vector<u8>& b) { put32(b, lay.block(b, 40), 0x7FFFFFFFu); }},
        {"unpaused frames at the limit", [&](std::vector<u8>& b) { put32(b, lay.block(b, 12), 0x7FFFFFFFu); }},
        {"steps at the limit", [&](std::vector<u8>& b) { put32(b, lay.block(b, 72), 0x7FFFFFFFu); }},
        {"clock at the limit", [&](std::vector<u8>& b) { put32(b, lay.block(b, 84), 0x7FFFFFFFu); }},
        {"negative clock", [&](std::vector<u8>& b) { put32(b, lay.block(b, 84), static_cast<u32>(-5)); }},
        {"supply at the bottom", [&](std::vector<u8>& b) { put32(b, lay.block(b, 20) + 4, 0x80000000u); }},
        {"supply cap at the top", [&](std::vector<u8>& b) { put32(b, lay.block(b, 21), 0x7FFFFFFFu); }},
        {"power used at the top", [&](std::vector<u8>& b) { put32(b, lay.block(b, 23), 0x7FFFFFFFu); }},
        {"power produced at the bottom", [&](std::vector<u8>& b) { put32(b, lay.block(b, 24) + 4, 0x80000000u); }},
        {"statistic at the top", [&](std::vector<u8>& b) { put32(b, lay.block(b, 60) + 8, 0x7FFFFFFFu); }},
        {"supply rule at the bottom", [&](std::vector<u8>& b) { put32(b, lay.block(b, 82), 0x80000000u); }},
        {"map objects of another map", [&](std::vector<u8>& b) {
             // Flips the top fraction bit of a position word in the first map object's record,
             // turning 1.0 into 1.5, for example. The result is still an ordinary number, so the
             // file has to be refused because the object does not match the loaded map. An
             // exclusive or is certain to change the word, whatever it was.
             put32(b, lay.resc + 8 + 64 + 4, get32(b, lay.resc + 8 + 64 + 4) ^ 0x00400000u);
         }},
        {"path with ..", [&](std::vector<u8>& b) { path_at(b, 5, "DATA\\SBMS\\LEVEL01\\..\\..\\CBMS0001.qws"); }},
        {"path outside the folders", [&](std::vector<u8>& b) { path_at(b, 5, "data\\gamesave\\config.gam"); }},
        {"unknown skirmish folder",
         [&](std::vector<u8>& b) { path_at(b, 5, "DATA\\SBMS\\SKIRMISH\\Other\\CBMS0001.qws"); }},
        {"path without terminator", [&](std::vector<u8>& b) {
             // Fills the whole field of slot 5, leaving no zero byte in it.
             std::memset(b.data() + lay.block(b, 74) + 5 * SCRIPT_PATH_SIZE, 'a', SCRIPT_PATH_SIZE);
         }},
    };
    const u64 world = Scenario::digest();
    for (const Case& c : cases) {
        // A new copy for each case, so that damages do not pile up and a refusal belongs to the
        // case named in the message.
        std::vector<u8> bad = good;
        c.damage(bad);
        EXPECT_NE(save_check_game(bad), nullptr) << c.what;
        // The load is tried even though the check has refused the file, to show that it refuses by
        // itself and does not rely on its caller to ask first.
        EXPECT_EQ(save_load_game(bad), 0) << c.what;
        EXPECT_EQ(Scenario::digest(), world) << c.what;
        // No step runs inside the loop, so the mission must still encode to exactly the good file.
        // This also catches changed words that the digest might not include.
        EXPECT_EQ(save_encode_game(save_header_named("Hostile")), good) << c.what;
    }
    // The undamaged file still passes after all the refusals, so those came from the damage and
    // not from a mission that had drifted away from its file.
    EXPECT_EQ(save_check_game(good), nullptr);
}

// A file saved in mission 1 whose header names mission 2: mission 2 is
// loaded for it (as the menu does). The two share the map and the trigger
// counts, but the file's running scripts are mission 1's.
TEST_F(SaveFileTest, AFileOfAnotherMissionUnderThisMissionsNumberIsRefused) {
    // Made while the fixture's mission is loaded; the second scenario then replaces that mission
    // in the same globals.
    std::vector<u8> bytes = save_encode_game(save_header_named("Elsewhere"));
    Scenario other{7};
    if (!other.load_demo_mission(2)) GTEST_SKIP() << "no second demo mission";
    // The first header byte is the mission number. With it rewritten, the plain comparison of
    // numbers passes and the refusal has to come from the contents.
    bytes[0] = static_cast<u8>(current_mission_number);
    const u64 world = Scenario::digest();
    const std::vector<u8> before = save_encode_game(save_header_named("Elsewhere"));
    EXPECT_NE(save_check_game(bytes), nullptr);
    EXPECT_EQ(save_load_game(bytes), 0);
    EXPECT_EQ(Scenario::digest(), world);
    EXPECT_EQ(save_encode_game(save_header_named("Elsewhere")), before);
}

// Needs no mission, as it tests the path rule alone: two digits after LEVEL, four after CBMS,
// nothing behind .qws, no deeper folder, and under SKIRMISH only a folder from the known list.
// Main2 fails although it begins like a known name.
TEST(SaveScriptPaths, OnlyTheGamesOwnScriptFolders) {
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"", true},
        {"DATA\\SBMS\\LEVEL01\\CBMS0001.qws", true},
        {"DATA\\SBMS\\LEVEL12\\CBMS9999.qws", true},
        {"DATA\\SBMS\\SKIRMISH\\MAIN\\CBMS0003.qws", true},
        {"DATA\\SBMS\\SKIRMISH\\BigBoys\\CBMS0003.qws", true},
        {"DATA\\SBMS\\SKIRMISH\\..\\CBMS0003.qws", false},
        {"DATA\\SBMS\\SKIRMISH\\Main2\\CBMS0003.qws", false},
        {"DATA\\SBMS\\LEVEL1\\CBMS0001.qws", false},
        {"DATA\\SBMS\\LEVEL01\\CBMS001.qws", false},
        {"DATA\\SBMS\\LEVEL01\\CBMS0001.qws.txt", false},
        {"DATA\\SBMS\\LEVEL01\\CBMS0001.qwsx", false},
        {"DATA\\SBMS\\LEVEL01\\sub\\CBMS0001.qws", false},
        {"/etc/passwd", false},
        {"..\\DATA\\SBMS\\LEVEL01\\CBMS0001.qws", false},
    };
    for (const auto& c : cases) EXPECT_EQ(save_script_path_allowed(c.path), c.allowed) << c.path;
}

// Guards the table that the offsets in Layout::block and the block numbers of the damage cases
// depend on.
TEST(SaveDataBlocks, NinetyBlocksFillTheChunk) {
    i64 total = 0;
    for (const SaveDataBlock& b : save_data_block_table) {
        EXPECT_GT(b.size, 0);
        // A block has both conversions or neither. With only one of them, what is written would
        // not be read back in the same form.
        EXPECT_EQ(b.encode == nullptr, b.decode == nullptr);
        total += b.size;
    }
    // The size is fixed in the format, so a block that grows must be matched by a change of
    // SAVE_DATA_SIZE.
    EXPECT_EQ(total, SAVE_DATA_SIZE);
    // Sizes at three fixed places in the table. Two blocks swapped would leave the total right,
    // but one moved into or out of these places shows here when its size differs.
    EXPECT_EQ(save_data_block_table[3].size, 582400);
    EXPECT_EQ(save_data_block_table[71].size, 409600);
    EXPECT_EQ(save_data_block_table[76].size, CONFIG_BLOCK_SIZE);
}

}  // namespace

}  // namespace save_file_test_cpp
