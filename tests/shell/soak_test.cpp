// Long play in one process: skirmishes against the computer, one after another
// while the last ends, for many steps, then missions and skirmishes one after
// another. The tables a mission fills (objects, which hold the packages, the
// particles and the effects too; command lists, arrivals, script slots and
// strings, lights, sounds, models, textures, tracked memory blocks) and the
// resident memory are sampled every thousand steps; their use must stay flat
// and nothing may fail or put up a message.
//
// It takes long, so the default test run leaves it out: `make soak` runs it
// (DUNMERE_SOAK_STEPS steps, DUNMERE_SOAK_GAMES games) and prints the figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/display_smoothing.h"
#include "host/dialog.h"
#include "host/keys.h"
#include "map/skirmish.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "media/sound.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "render3d/textures.h"
#include "script/script_slots.h"
#include "shell/debrief.h"
#include "shell/mission_loop.h"
#include "shell/shell_words.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "support/game_harness.h"
#include "support/harness.h"

namespace soak_test_cpp {

namespace {

constexpr i32 SKIRMISH_MAP = 50;
constexpr i32 SAMPLE_STEPS = 1000;
constexpr u32 FRAME_MS = 50;
// The world takes this many steps for each drawn frame in the long run (the
// loop's own and the rest after it), so that it gets through its steps in an
// hour rather than several; the games in a row draw every step.
constexpr i32 STEPS_PER_FRAME = 4;
constexpr i32 DEFAULT_GAMES = 20;
constexpr i32 GAME_FRAMES = 300;
constexpr i32 MISSIONS[] = {1, 2, 10, 11, 12};
// Games in a row repeat after this many: each mission once, each with a skirmish after it.
constexpr i32 ROUND = 2 * static_cast<i32>(std::size(MISSIONS));

i32 setting(const char* name, i32 fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

struct Use {
    i32 objects = 0, slots = 0, strings = 0;
    i32 lists = 0, arrivals = 0, lights = 0, sounds = 0, models = 0, textures = 0, blocks = 0;
    long resident_kb = 0;

    void raise_to(const Use& u) {
        for (auto field : {&Use::objects, &Use::slots, &Use::strings, &Use::lists, &Use::arrivals, &Use::lights,
                           &Use::sounds, &Use::models, &Use::textures, &Use::blocks})
            this->*field = std::max(this->*field, u.*field);
        resident_kb = std::max(resident_kb, u.resident_kb);
    }
    void print() const {
        std::printf("objects %d, script slots %d, strings %d, command lists %d, arrivals %d, lights %d, sounds %d, "
                    "models %d, textures %d, memory blocks %d, resident %ld kB",
                    objects, slots, strings, lists, arrivals, lights, sounds, models, textures, blocks, resident_kb);
    }
};

Use use_now() {
    Use u;
    u.objects = obj_used_rows();
    for (const ScriptSlot& s : script_slot_table) u.slots += s.code != nullptr;
    for (const ScriptString& s : script_string_table) u.strings += s.text != nullptr;
    for (const i32 step : list_step) u.lists += step != CMD_STEP_IDLE && step != CMD_STEP_UNSET;
    for (const PendingArrival& a : arrival_queue) u.arrivals += a.def_word != 0;
    for (const auto& light : light_table) u.lights += light[LIGHT_WORD_KIND] != 0;
    for (const SoundImage* s : sound_sample_table) u.sounds += s != nullptr;
    for (const ModelRecord& m : model_table) u.models += m.in_use != 0;
    for (const TextureRecord& t : texture_table) u.textures += t.page != 0 || t.source_pixels != nullptr;
    for (const MemoryBlock& b : memory_block_table) u.blocks += b.pointer != nullptr;
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    u.resident_kb = resident * (sysconf(_SC_PAGESIZE) / 1024);
    return u;
}

void start_skirmish() {
    skirmish_active = 1;
    skirmish_difficulty = 2;
    net_player_table[SKIRMISH_PLAYER].side = ARMY_US;
    net_player_table[SKIRMISH_COMPUTER].side = ARMY_ILA;
    current_mission_number = SKIRMISH_MAP;
}

void end_skirmish() {
    skirmish_active = 0;
    skirmish_difficulty = 0;
    for (NetPlayerRecord& r : net_player_table) r = NetPlayerRecord{};
}

// The soak's player does nothing, so the computer wins a skirmish after a few
// thousand steps and the result popup waits for OK; it is answered with Enter,
// as a player would, and the harness then leaves the debrief.
i32 (*present_before_soak)() = nullptr;
i32 answer_result_popup() {
    if (result_popup_state != 0 && !debrief_showing && !(plat_key_down(VK_RETURN) & 0x8000))
        inject_key_held(VK_RETURN, 2);
    return present_before_soak ? present_before_soak() : 0;
}

struct AnswerResultPopups {
    AnswerResultPopups() {
        present_before_soak = display_hooks.present_begin;
        display_hooks.present_begin = answer_result_popup;
    }
    ~AnswerResultPopups() { display_hooks.present_begin = present_before_soak; }
};

// A mission opens behind its briefing, paused: Esc lets it go (pressed only
// while paused, since in a running game it asks to leave).
void play_frame(GameHarness& game, i32 frame) {
    game.advance_clock(FRAME_MS);
    if (pause_switch && frame % 4 == 1) game.press(VK_ESCAPE);
}

TEST(Soak, TheSkirmishPlaysOnAndGamesFollowOneAnotherWithFlatUse) {
    GameHarness game;
    if (!game.ok()) GTEST_SKIP() << "no demo data set or window";
    const i32 steps = setting("DUNMERE_SOAK_STEPS", 0);
    if (steps == 0) GTEST_SKIP() << "a long run: make soak";
    const i32 games = setting("DUNMERE_SOAK_GAMES", DEFAULT_GAMES);

    AnswerResultPopups answer;
    const i32 messages_before = host_dialog_count();
    const auto started = std::chrono::steady_clock::now();
    const auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };
    sim_seed_random(5);
    Use first{}, peak{}, last{};
    i32 done = 0, skirmishes = 0, next_sample = SAMPLE_STEPS;
    while (done < steps) {
        start_skirmish();
        ASSERT_TRUE(game.load_mission(SKIRMISH_MAP)) << "skirmish " << skirmishes;
        game.run_mission(
            [&](i32 frame) {
                play_frame(game, frame);
                for (i32 i = 1; i < STEPS_PER_FRAME && mission_end_state == MISSION_END_RUNNING; ++i) {
                    shell_world_step();
                    if (!simulation_paused) ai_smooth_all_display_positions();
                }
                if (done + mission_step_count < next_sample) return;
                last = use_now();
                if (next_sample == SAMPLE_STEPS) first = last;
                peak.raise_to(last);
                std::printf("soak step %d (skirmish %d, %.0f s): ", done + mission_step_count, skirmishes, seconds());
                last.print();
                std::printf("\n");
                std::fflush(stdout);
                next_sample += SAMPLE_STEPS;
                if (done + mission_step_count >= steps) mission_end_state = GameHarness::STOPPED_BY_HARNESS;
            },
            (steps - done) * 4);
        end_skirmish();
        ASSERT_GT(mission_step_count, 0) << "skirmish " << skirmishes << " ended before its first step";
        done += mission_step_count;
        ++skirmishes;
    }
    std::printf("soak skirmishes: %d steps in %d skirmishes, %.0f s; peak ", done, skirmishes, seconds());
    peak.print();
    std::printf("; resident %ld kB at %d steps, %ld kB at the end\n", first.resident_kb, SAMPLE_STEPS,
                last.resident_kb);
    std::fflush(stdout);
    EXPECT_LT(peak.slots, SCRIPT_SLOTS / 2);
    EXPECT_LT(peak.strings, SCRIPT_STRINGS / 2);
    EXPECT_LT(peak.objects, OBJ_TABLE_ROWS);
    EXPECT_LT(peak.lists, CMD_LIST_COUNT / 2);
    EXPECT_LT(peak.arrivals, ARRIVAL_QUEUE_MAX / 2);
    EXPECT_LT(peak.blocks, MEMORY_BLOCK_SLOTS / 2);

    // Game after game in the same process: each starts from empty tables, and
    // the second round of the same games leaves every table as the first did.
    std::vector<Use> after(static_cast<size_t>(games));
    for (i32 g = 0; g < games; ++g) {
        const bool skirmish = g % 2 == 1;
        const i32 mission = skirmish ? SKIRMISH_MAP : MISSIONS[(g / 2) % std::size(MISSIONS)];
        if (skirmish) start_skirmish();
        sim_seed_random(7);
        ASSERT_TRUE(game.load_mission(mission)) << "game " << g;
        game.run_mission([&](i32 frame) { play_frame(game, frame); }, GAME_FRAMES);
        if (skirmish) end_skirmish();
        const Use u = after[static_cast<size_t>(g)] = use_now();
        std::printf("soak game %d (mission %d, %.0f s): after it ", g, mission, seconds());
        u.print();
        std::printf("\n");
        std::fflush(stdout);
        EXPECT_EQ(u.slots, 0) << "game " << g;
        EXPECT_EQ(u.strings, 0) << "game " << g;
        if (g < ROUND) continue;
        const Use& before = after[static_cast<size_t>(g - ROUND)];
        for (auto field : {&Use::lists, &Use::arrivals, &Use::sounds, &Use::models, &Use::textures, &Use::blocks})
            EXPECT_LE(u.*field, before.*field) << "game " << g << " against game " << g - ROUND;
    }
    std::printf("soak games: %d, %.0f s; resident %ld kB after the first, %ld kB after the last\n", games, seconds(),
                after.front().resident_kb, use_now().resident_kb);
    EXPECT_EQ(host_dialog_count(), messages_before) << host_dialog_last_text();
}

}  // namespace

}  // namespace soak_test_cpp
