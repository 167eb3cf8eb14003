// The saved-game reader's fuzz target starts from real saves: the demo
// mission saved after seeded steps, packed by its runs of zeros so that it
// fits the target's input size. The packed seed lies in the target's
// corpus; this test writes it again when the goldens are written again
// (DUNMERE_REGENERATE_GOLDENS=1) and otherwise checks that the seed there is
// one the reader takes whole, read as the target reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../fuzz/zero_runs.h"
#include "map/terrain.h"
#include "shell/save_file.h"
#include "sim/mission_state.h"
#include "support/golden_frames.h"
#include "support/scenario.h"

namespace saved_game_seed_test_cpp {

namespace {

// The target's -max_len: longer inputs are cut there.
constexpr size_t FUZZ_MAX_LEN = zero_runs::MAX_PACKED;
const std::string SEED = std::string(DUNMERE_FIXTURES) + "/../../../fuzz/corpus/saved_game/demo_mission.zrun";

std::vector<u8> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SavedGameSeed, TheDemoMissionsSavePackedFitsTheFuzzerAndReadsWhole) {
    Scenario scenario{7};
    if (!scenario.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    scenario.run(200);
    SaveHeader h{};
    h.mission = static_cast<u8>(current_mission_number);
    h.header_length = SAVE_HEADER_SIZE;
    h.name_offset = SAVE_NAME_OFFSET;
    h.version = SAVE_VERSION;
    std::snprintf(h.name, sizeof h.name, "Demo");
    const std::vector<u8> bytes = save_encode_game(h);
    const std::vector<u8> packed = zero_runs::pack(bytes);
    EXPECT_EQ(zero_runs::unpack(packed.data(), packed.size()), bytes);
    EXPECT_LE(packed.size(), FUZZ_MAX_LEN) << "a save of the demo mission no longer fits the fuzzer's inputs";
    if (golden_regenerating()) {
        std::ofstream out(SEED, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
        ASSERT_TRUE(out.good()) << SEED;
    }

    const std::vector<u8> seed = read_file(SEED);
    ASSERT_TRUE(zero_runs::tagged(seed.data(), seed.size())) << SEED << " is missing or not packed";
    EXPECT_LE(seed.size(), FUZZ_MAX_LEN);
    const std::vector<u8> unpacked = zero_runs::unpack(seed.data(), seed.size());
    ASSERT_GT(unpacked.size(), static_cast<size_t>(SAVE_HEADER_SIZE + SAVE_DATA_SIZE));
    // As the target reads it: its own mission started, every tile it names
    // within the table.
    const i32 mission = current_mission_number, tiles = terrain_tile_count;
    current_mission_number = unpacked[0];
    terrain_tile_count = TERRAIN_TILE_MAX;
    EXPECT_EQ(save_check_game(unpacked), nullptr);
    current_mission_number = mission;
    terrain_tile_count = tiles;
}

}  // namespace

}  // namespace saved_game_seed_test_cpp
