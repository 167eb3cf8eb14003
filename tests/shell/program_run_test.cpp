// The whole program on the demo data: start-up, the front end and the one
// orderly shutdown.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <link.h>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "net/session.h"
#include "map/fog.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/device.h"
#include "script/popup.h"
#include "shell/mission_loop.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "support/harness.h"

namespace program_run_test_cpp {

namespace {

struct ProgramRun : ::testing::Test {
    TempFolder folder;
    ExitGuard exits;
    FakeClock clock;
    void SetUp() override {
        host_dialog_reset();
        host_dialog_force_headless(true);
        // A fresh process allocates untagged until the front end tags; a run
        // that ended inside a mission left its tag, and the next start-up's
        // sector table would go with the next bulk free of the shell's blocks.
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    }
    void TearDown() override {
        unsetenv("DUNMERE_CLOSE_AFTER_PUMPS");
        host_dialog_force_headless(false);
        // A closed window's quit code would end the next test's first pump.
        quit_code = 0;
    }
};

TEST_F(ProgramRun, ClosingTheWindowIsANormalQuit) {
    ASSERT_TRUE(copy_demo_data(folder.root()));  // start-up loads the effect sounds
    setenv("DUNMERE_CLOSE_AFTER_PUMPS", "5", 1);
    const int code = exit_code_of([] { shell_main("dunmere2 -G1", SHOW_HIDDEN, NETWORK_START_MENU); });
    EXPECT_EQ(code, EXIT_CODE_QUIT);
    EXPECT_EQ(quit_code, 2);
    EXPECT_EQ(main_window, nullptr);
    EXPECT_GE(host_window_collections(), 6);
    EXPECT_NE(net_application_guid, nullptr);
    EXPECT_FLOAT_EQ(depth_bias, 0.95f);
    EXPECT_EQ(ground_separation_on, 1);
}

// The start-up asks the 3D probe only when the H switch asked for the device,
// and switches 3D on exactly when the probe finds one.
TEST_F(ProgramRun, PlatformStartProbesThreeDOnlyWhenAsked) {
    for (const i32 asked : {0, 1}) {
        SCOPED_TRACE(asked);
        hardware_3d_requested = asked;
        windowed_display = 1;
        hardware_3d_on = 1;
        ASSERT_EQ(plat_init(SHOW_HIDDEN), 1);
        EXPECT_NE(main_window, nullptr);
        EXPECT_EQ(quit_code, 0);
        EXPECT_EQ(hardware_3d_on, asked ? plat_probe_3d() : 0);
        host_window_destroy(main_window);
        main_window = nullptr;
    }
    hardware_3d_requested = 0;
    windowed_display = 0;
    hardware_3d_on = 0;
}

TEST_F(ProgramRun, NoWindowReturnsAFailure) {
    const char* old = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    const int code =
        exit_code_of([] { EXPECT_EQ(shell_main("dunmere2 -G1", SHOW_HIDDEN, NETWORK_START_MENU), EXIT_CODE_FAILURE); });
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, -1);
    EXPECT_EQ(host_dialog_count(), 0); // no message either
}

// Standing down and starting again, many times in one process: the mission
// is started by its switch, so the program starts it again once it ends. Each
// round plays a different number of frames before Esc asks to stand down and
// Y answers, so every round leaves different effects, sounds and scripts
// behind for the teardown. The sanitizers watch every free and every block.
// The player sits in the present, which the question's own loop goes through
// too; it is put there from the mission's first frame, once the program has
// made its window and its hooks.
namespace stand_down {
constexpr i32 ROUNDS = 16;
i32 rounds = 0, frames = 0, asked_at = 0, play_for = 0;
u32 seed = 11;
i32 (*present_before)() = nullptr;

i32 next_play_length() {
    seed = seed * 214013u + 2531011u;
    return 2 + static_cast<i32>((seed >> 16) % 60);
}

i32 player() {
    host_clock_advance(50);
    ++frames;
    if (!in_mission) {
        if (frames % 3 == 0) inject_key_held(VK_RETURN, 2);  // a debrief or a message on the way
    } else if (asked_at == 0) {
        if (pause_switch) {
            if (frames % 4 == 1) inject_key_held(VK_ESCAPE, 2);  // out from behind the briefing
        } else if (--play_for <= 0) {
            inject_key_held(VK_ESCAPE, 2);
            asked_at = frames;
        }
    } else if (mission_end_state != MISSION_END_RUNNING) {
        asked_at = 0;
        play_for = next_play_length();
        if (++rounds == ROUNDS) host_inject_close();
    } else if (popup_request.mode == POPUP_MODE_QUESTION) {
        if ((frames - asked_at) % 4 == 3) inject_key_held('Y', 2);
    } else if (frames - asked_at > 12) {
        asked_at = 0;  // that Esc opened the briefing's gate: ask again
    }
    return present_before ? present_before() : 0;
}

void seat_player() {
    if (display_hooks.present_begin == player) return;
    present_before = display_hooks.present_begin;
    display_hooks.present_begin = player;
}

// Between two missions the shell frees the blocks it tagged for the mission
// in bulk. An owner that keeps its pointer into one of them frees it again
// the next time, and by then the address may belong to another block, which
// goes from under its owner: the heap is corrupted. The sanitizer holds
// freed addresses back, so that second free finds nothing here; instead, as
// each mission begins, the program's globals are searched for a pointer into
// a block the last mission had tagged and that has gone.
struct Range {
    uintptr_t from, to;
};
std::vector<Range> shell_blocks;
std::vector<std::string> dangling;

std::vector<Range> tagged_blocks() {
    std::vector<Range> r;
    for (const MemoryBlock& b : memory_block_table)
        if (b.pointer && b.tag == ALLOC_TAG_SHELL)
            r.push_back({reinterpret_cast<uintptr_t>(b.pointer), reinterpret_cast<uintptr_t>(b.pointer) + b.size});
    return r;
}

bool live(uintptr_t p) {
    for (const MemoryBlock& b : memory_block_table) {
        const auto at = reinterpret_cast<uintptr_t>(b.pointer);
        if (b.pointer && p >= at && p < at + b.size) return true;
    }
    return false;
}

// Reads the program's own writable segments word by word, sanitizer guard
// zones between the globals included.
__attribute__((no_sanitize("address"))) int search_segments(dl_phdr_info* info, size_t, void*) {
    if (info->dlpi_name && info->dlpi_name[0]) return 0;  // the program itself, not its libraries
    for (i32 i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_W)) continue;
        const uintptr_t from = info->dlpi_addr + segment.p_vaddr, to = from + segment.p_memsz;
        for (uintptr_t at = (from + 7) & ~uintptr_t{7}; at + 8 <= to; at += 8) {
            const uintptr_t word = *reinterpret_cast<const uintptr_t*>(at);
            for (const Range& r : shell_blocks) {
                if (word < r.from || word >= r.to || live(word)) continue;
                char where[96];
                std::snprintf(where, sizeof where, "the global at offset 0x%lx (nm names it)",
                              static_cast<unsigned long>(at - info->dlpi_addr));
                dangling.push_back(where);
            }
        }
    }
    return 0;
}

i32 run_mission_checked() {
    dl_iterate_phdr(search_segments, nullptr);
    const i32 result = shell_run_mission();
    shell_blocks = tagged_blocks();
    return result;
}
}  // namespace stand_down

TEST_F(ProgramRun, StandingDownAndStartingAgainManyTimes) {
    ASSERT_TRUE(copy_demo_data(folder.root()));
    stand_down::play_for = stand_down::next_play_length();
    mission_frame_hook = stand_down::seat_player;
    shell_mission_runner = stand_down::run_mission_checked;
    const int code = exit_code_of([] { shell_main("dunmere2 -G1 -M11", SHOW_HIDDEN, NETWORK_START_MENU); });
    shell_mission_runner = shell_run_mission;
    mission_frame_hook = nullptr;
    if (display_hooks.present_begin == stand_down::player) display_hooks.present_begin = stand_down::present_before;
    EXPECT_EQ(code, EXIT_CODE_QUIT);
    EXPECT_EQ(stand_down::rounds, stand_down::ROUNDS);
    EXPECT_EQ(host_dialog_count(), 0) << host_dialog_last_text();
    EXPECT_TRUE(stand_down::dangling.empty()) << stand_down::dangling.size() << " pointers kept into freed blocks, "
                                              << stand_down::dangling.front();
}

// A mission has fog of war only when its trigger file turns it on; the
// settings then choose how it looks (layered by default). The switch is the
// mission's own: a mission without it, started after one with it, has none.
// The mission is started by its switch, so the program starts it again each
// time it ends, each time with the trigger file of the next case.
namespace mission_fog {
std::string trg, with_fog, without_fog;
const bool fog_of_case[] = {true, false, true};
constexpr i32 CASES = 3;
i32 started = 0;
i32 mode[CASES], grid[CASES];
void write_case(i32 c) {
    std::ofstream(trg, std::ios::binary | std::ios::trunc) << (fog_of_case[c] ? with_fog : without_fog);
    host_files_forget_listings();
}
i32 record_and_go_on() {
    mode[started] = fog_mode;
    grid[started] = fog_grid != nullptr;
    fog_free_grids();  // as the mission's teardown does
    if (++started < CASES)
        write_case(started);
    else
        host_inject_close();
    return -2;
}
}  // namespace mission_fog

TEST_F(ProgramRun, OnlyAMissionWhoseTriggerFileAsksHasFog) {
    using namespace mission_fog;
    ASSERT_TRUE(copy_demo_data(folder.root()));
    trg = folder.root() + "/data/missions/miss01.trg";
    {
        std::ifstream in(trg, std::ios::binary);
        with_fog.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string line = "FOWISON\r\n";
    const size_t at = with_fog.find(line);
    ASSERT_NE(at, std::string::npos) << "the demo mission's trigger file turns its fog on";
    without_fog = with_fog;
    without_fog.erase(at, line.size());
    started = 0;
    write_case(0);
    shell_mission_runner = record_and_go_on;
    const int code = exit_code_of([] { shell_main("dunmere2 -G1 -M2", SHOW_HIDDEN, NETWORK_START_MENU); });
    shell_mission_runner = shell_run_mission;
    EXPECT_EQ(code, EXIT_CODE_QUIT);
    ASSERT_EQ(started, CASES);
    for (i32 c = 0; c < CASES; ++c) {
        EXPECT_EQ(mode[c], fog_of_case[c] ? FOG_MODE_LAYERED : FOG_MODE_OFF) << "mission " << c;
        EXPECT_EQ(grid[c], fog_of_case[c] ? 1 : 0) << "mission " << c;
    }
}

}  // namespace

}  // namespace program_run_test_cpp
