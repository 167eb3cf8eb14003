// A whole mission from damaged files: the input is a small mission folder in
// four parts (the mission, its trigger file, the map project and the
// lodgement file, in that order, split by PART_MARK; a part left out is a
// missing file). They replace the demo mission's own files, and the mission is
// started the way the front end starts it, run for a few hundred simulation
// steps with a few frames drawn on the way, and torn down again. What parses
// cleanly but is nonsense (a position at the end of the i32 range, an object
// far off the map) shows up here, where the readers' own targets never look.
//
// An input must be cheap for a long run to get through many of them: the
// data set is written once per process, the seeds name a 3 x 3-cell corner of
// the demo map (written once beside it), the file layer trusts its listings
// and keeps the bytes of the files it read (the parts are named to it as they
// change, so every input reads its own), the map keeps the last few tile
// libraries it decoded, by name, and lays one's pixels copy-on-write over the
// pool of a load whose tile and mask files still hold the same bytes (an
// input naming other tiles has them read once), a picture file holding the
// bytes it held before is given a copy of what it decoded to, and the world
// takes its steps between a few drawn frames rather than one frame a step.
// The drawing and the path grids are built without the fuzzer's compare
// hooks (src/CMakeLists.txt): they compare pixels and tiles, not the input.
// The fake clock, both generators, the input and what the screen carries from
// one mission to the next start again for every input, so an input does the
// same whenever it runs.
//
// With DUNMERE_WHOLE_LOAD_DIGESTS set, each input ends with a line on the
// error stream: a digest of every frame the mission presented, the frames
// run, the answers given and how the mission ended. An input gives the same
// line whatever ran before it, which is how a test shows that nothing an
// input leaves behind (in the game or in what the harness keeps) reaches the
// next one.
//
// Nobody plays, but a mission can put up a screen that waits for the player
// (a popup, the question box, the phase plan): the harness's player answers
// whatever waits, through the window's input as a player would, so an input
// never waits for good.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/display_smoothing.h"
#include "headless_game.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/fog.h"
#include "map/map_project.h"
#include "map/res_reader.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "media/image.h"
#include "media/loading_screen.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/present_random.h"
#include "platform/startup.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/world_reset.h"
#include "ui/hud_menu_bar.h"
#include "ui/minimap_dots.h"

namespace {

constexpr char PART_MARK[] = "\n--8<--\n";
// Frames the mission loop runs (each drawn) and the steps the world takes
// in each: the loop's own step and the rest between two frames.
constexpr i32 FRAMES = 4;
constexpr i32 STEPS_PER_FRAME = 75;
constexpr u32 CLOCK_START_MS = 1000;

// The small map: these cells of the demo map, with the river, the road and
// the bridge on it.
constexpr i32 SMALL_MAP_X0 = 5, SMALL_MAP_Y0 = 7, SMALL_MAP_CELLS = 3;

const char* const part_files[] = {
    "data/missions/miss01.mis",
    "data/missions/miss01.trg",
    "data/maps/demo.prj",
    "data/maps/demo.lod",
};
constexpr size_t PART_COUNT = sizeof part_files / sizeof part_files[0];
const char* const part_folders[PART_COUNT] = {"data/missions", "data/missions", "data/maps", "data/maps"};

i32 frames_run = 0;

// The player. A screen with a loop of its own presents its frames without
// the mission's frame between them: once WAIT_PRESENTS of them have gone by,
// something waits for an answer. The player gives one, and after as many
// presents again the next, in turn: Enter (which closes a popup with its
// first answer), a click on the question box's first answer, Escape (which
// leaves the phase plan and ends the box's refusal of a wrong pick) and a
// click on the box's second answer. Keys and the button are let go two
// pumps after they went down, so that the loop sees them held.
// Loading presents no more than two frames before the mission's first, and
// the mission presents one a frame; a waiting screen blits the whole screen
// for every present, so eight tell a wait apart soon enough.
constexpr i32 WAIT_PRESENTS = 8;
constexpr i32 ANSWER_HELD_PUMPS = 2;
// Where the question box's two answers stand on the screen.
constexpr i32 QUESTION_X = 400, QUESTION_FIRST_Y = 170, QUESTION_SECOND_Y = 320;

i32 presents_waiting = 0;
i32 answers_in_turn = 0;
i32 answers_given = 0;

// The digest of the frames presented in the mission (FNV-1a over their
// pixels), when asked for.
const bool digests_asked = std::getenv("DUNMERE_WHOLE_LOAD_DIGESTS") != nullptr;
u64 frames_digest = 0;
i32 frames_presented = 0;

void digest_frame() {
    if (!display_frame_buffer || display_width <= 0 || display_height <= 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(display_frame_buffer);
    const size_t size = static_cast<size_t>(display_width) * static_cast<size_t>(display_height) * sizeof(u16);
    for (size_t i = 0; i < size; ++i) frames_digest = (frames_digest ^ bytes[i]) * 0x100000001B3ull;
    ++frames_presented;
}

void inject_tap(u32 vk) {
    for (i32 scancode = 0; scancode < 512; ++scancode) {
        if (host_vk_from_scancode(scancode) != vk) continue;
        host_inject_key(scancode, true);
        host_inject_key(scancode, false);
        host_inject_defer_last(ANSWER_HELD_PUMPS);
        return;
    }
}

void inject_click(i32 x, i32 y) {
    host_inject_mouse_move(x, y);
    host_inject_mouse_button(HOST_BUTTON_LEFT, true);
    host_inject_mouse_button(HOST_BUTTON_LEFT, false);
    host_inject_defer_last(ANSWER_HELD_PUMPS);
}

void answer() {
    switch (answers_in_turn++ % 4) {
    case 0: inject_tap(VK_RETURN); break;
    case 1: inject_click(QUESTION_X, QUESTION_FIRST_Y); break;
    case 2: inject_tap(VK_ESCAPE); break;
    default: inject_click(QUESTION_X, QUESTION_SECOND_Y); break;
    }
    ++answers_given;
}

// Loading and the teardown present without waiting for anyone: only a
// mission under way is watched.
i32 present_and_answer() {
    if (!in_mission) {
        presents_waiting = 0;
        return 0;
    }
    if (digests_asked) digest_frame();
    if (++presents_waiting >= WAIT_PRESENTS) {
        presents_waiting = 0;
        answer();
    }
    return 0;
}

// Each input starts with no key or button held and the mouse where a new
// window has it; what the last answer left on its way is delivered first.
void reset_input() {
    if (answers_given > 0 && main_window)
        for (i32 i = 0; i <= ANSWER_HELD_PUMPS; ++i) plat_pump_messages();
    answers_given = answers_in_turn = presents_waiting = 0;
    if (!main_window) return;
    plat_clear_input_state();
    host_keys_reset();
    plat_reset_input();
}

// After each frame's own step, the rest of the frame's steps, each with the
// drawn positions following as the loop has them follow.
void steps_then_end() {
    presents_waiting = 0;
    answers_in_turn = 0;
    for (i32 i = 1; i < STEPS_PER_FRAME; ++i) {
        shell_world_step();
        if (!simulation_paused) ai_smooth_all_display_positions();
    }
    if (++frames_run >= FRAMES && mission_end_state == MISSION_END_RUNNING) mission_end_state = -1;
}

std::vector<char> read_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

i32 get_i32(const std::vector<char>& b, size_t at) {
    i32 v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put_i32(std::vector<char>& b, i32 v) {
    char bytes[4];
    std::memcpy(bytes, &v, 4);
    b.insert(b.end(), bytes, bytes + 4);
}

// Cuts the small map's cell grid and heights out of the demo map's files.
bool write_small_map() {
    const std::vector<char> grid = read_bytes("data/maps/demo.map"), heights = read_bytes("data/maps/demo.hmp");
    if (grid.size() < static_cast<size_t>(MAP_FILE_HEADER_SIZE)) return false;
    const i32 w = get_i32(grid, 0), h = get_i32(grid, 4);
    if (w < SMALL_MAP_X0 + SMALL_MAP_CELLS || h < SMALL_MAP_Y0 + SMALL_MAP_CELLS ||
        grid.size() < static_cast<size_t>(MAP_FILE_HEADER_SIZE + w * h * 4) ||
        heights.size() < static_cast<size_t>(w * h * MAP_SECTOR_TILES))
        return false;
    std::vector<char> small_grid, small_heights;
    put_i32(small_grid, SMALL_MAP_CELLS);
    put_i32(small_grid, SMALL_MAP_CELLS);
    for (i32 y = 0; y < SMALL_MAP_CELLS; ++y)
        for (i32 x = 0; x < SMALL_MAP_CELLS; ++x)
            put_i32(small_grid, get_i32(grid, MAP_FILE_HEADER_SIZE + 4 * ((SMALL_MAP_Y0 + y) * w + SMALL_MAP_X0 + x)));
    for (const i32 v : {0, 0, SMALL_MAP_CELLS * MAP_CELL_SIZE, SMALL_MAP_CELLS * MAP_CELL_SIZE}) put_i32(small_grid, v);
    // Heights run in tile rows across the whole map.
    const i32 row = w * MAP_SECTOR_SIDE, side = SMALL_MAP_CELLS * MAP_SECTOR_SIDE;
    for (i32 ty = 0; ty < side; ++ty) {
        const size_t from = static_cast<size_t>((SMALL_MAP_Y0 * MAP_SECTOR_SIDE + ty) * row + SMALL_MAP_X0 * MAP_SECTOR_SIDE);
        small_heights.insert(small_heights.end(), heights.begin() + static_cast<std::ptrdiff_t>(from),
                             heights.begin() + static_cast<std::ptrdiff_t>(from + side));
    }
    const auto bytes = [](const std::vector<char>& b) { return reinterpret_cast<const unsigned char*>(b.data()); };
    return fuzz_scratch::write_file("data/maps/small.map", bytes(small_grid), small_grid.size()) &&
           fuzz_scratch::write_file("data/maps/small.hmp", bytes(small_heights), small_heights.size());
}

void no_page(const char*) {}

// A fatal error ends here instead of shutting the game down: freeing every
// block would leave the game's tables pointing into them for the next input,
// which no real run has to survive.
[[noreturn]] void stop_at_shutdown() { throw fuzz_scratch::FatalExit{}; }

// The demo data set in the scratch folder. Writing it takes the generator
// tens of seconds under the sanitizers, all of it before the first input
// (whose time-out it counts against): the copy the build wrote for the tests
// is taken when it is there and no older than the generator, since the
// generator writes the same bytes every time.
bool write_demo_data() {
#ifdef DUNMERE_DEMO_SET
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto written = fs::last_write_time(std::string(DUNMERE_DEMO_SET) + ".stamp", ec);
    if (!ec && written >= fs::last_write_time(DUNMERE_DEMO_PROGRAM, ec) && !ec) {
        fs::copy(DUNMERE_DEMO_SET, fuzz_scratch::folder_name(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (!ec) return true;
    }
#endif
    const std::string command = std::string(DUNMERE_DEMO_PROGRAM) + " " + fuzz_scratch::folder_name() + " >/dev/null";
    return std::system(command.c_str()) == 0;
}

// Once per process: the demo data set in the scratch folder.
bool setup() {
    if (!fuzz_headless_setup("data")) return false;
    if (!write_demo_data() || !write_small_map()) return false;
    shell_page_runner = no_page;
    mission_frame_hook = steps_then_end;
    host_files_trust_listings(true);
    plat_keep_data_files(true);
    map_keep_tile_libraries(true);
    img_keep_decoded_pictures(true);
    display_hooks.present_begin = present_and_answer;
    return true;
}

// The window, the settings and the menu display, as the harness of the
// game's own tests makes them; again after a fatal error shut the game down.
bool bring_up() {
    if (main_window && sound_on) return true;
    if (!fuzz_window_and_sound()) return false;
    config_block = ConfigBlock{};
    config_block.effects_volume = config_block.speech_volume = 1024;
    config_block.music_volume = 625;
    config_block.trails_on = 1;
    config_block.shadows_on = 1;
    config_block.fog_bits = 1;
    snd_load_effect_table();
    shell_open_menu_display();
    return true;
}

// Writes the parts over the demo mission's files. The file layer trusts what
// it listed before and keeps the bytes it read: each part is named to it
// before it changes, and a folder where a part came or went is named as
// changed (a part written over an old one changes no listing).
void write_parts(const u8* data, size_t size) {
    static bool present[PART_COUNT] = {true, true, true, true};
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (size_t i = 0; i < PART_COUNT; ++i) {
        plat_forget_kept_file(part_files[i]);
        const bool was_present = present[i];
        present[i] = from <= input.size();
        if (!present[i]) {
            std::remove(part_files[i]);
        } else {
            size_t end = i + 1 < PART_COUNT ? input.find(PART_MARK, from) : std::string::npos;
            if (end == std::string::npos) end = input.size();
            const std::string part = input.substr(from, end - from);
            fuzz_scratch::write_file(part_files[i], reinterpret_cast<const unsigned char*>(part.data()), part.size());
            from = end == input.size() ? input.size() + 1 : end + sizeof PART_MARK - 1;
        }
        if (present[i] != was_present) host_files_forget_folder(part_folders[i]);
    }
}

}  // namespace

// The game keeps its caches between missions by design, so nearly every input
// ends with more blocks than it began with; libFuzzer would run each such
// input a second time to look for a leak nobody looks for here.
//
// The first input moves the process into its scratch folder, and libFuzzer
// reads the corpus and writes a crashing input only after that: a corpus or
// an artifact named relative to where it was started would be looked for, or
// left, in the scratch folder (which goes at exit). Both are made absolute here.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static std::vector<std::string> kept;
    static char no_leaks[] = "-detect_leaks=0";
    const std::string here = std::filesystem::current_path().string() + "/";
    bool artifact_prefix_given = false;
    kept.reserve(static_cast<size_t>(*argc) + 1);
    args.assign(*argv, *argv + *argc);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string arg = args[i];
        if (arg.rfind("-artifact_prefix=", 0) == 0 || arg.rfind("-exact_artifact_path=", 0) == 0)
            artifact_prefix_given = true;
        if (arg.empty() || arg[0] == '-' || arg[0] == '/') continue;
        kept.push_back(here + arg);
        args[i] = kept.back().data();
    }
    if (!artifact_prefix_given) {
        kept.push_back("-artifact_prefix=" + here);
        args.insert(args.begin() + 1, kept.back().data());
    }
    args.insert(args.begin() + 1, no_leaks);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size()) - 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const bool ready = setup();
    if (!ready || !bring_up()) std::abort();
    if (size > (1u << 18)) return 0;
    write_parts(data, size);
    reset_input();

    host_clock_use_fake(true, CLOCK_START_MS);
    sim_seed_random(1);
    plat_seed_present_random(1);
    // What the game carries from one mission to the next on the screen: the
    // loading strip's place and last message (its pictures, which no input
    // changes, stay loaded), where the top bar's gauges stand and their
    // warnings' counts, and the mini-map dots' blinking.
    loading_screen.strip_offset = 0;
    loading_screen.message[0] = '\0';
    supply_shown = low_supply_counter = supply_warning_word = 0;
    air_needle = air_spark_counter = low_power_counter = 0;
    minimap_call_counter = minimap_dot_counter = 0;
    // A mission file without the night line keeps the flag the mission
    // before it set; every input starts by day, as the first mission does.
    night_mission = 0;
    frames_run = 0;
    frames_digest = 0xCBF29CE484222325ull;
    frames_presented = 0;
    start_map_number = 2;  // mission 1
    shell_show_menus = 0;
    shell_request = 0;
    camera_x = camera_y = 0;
    timing_overlay_on = 1;  // a simulation step in every frame
    plat_shutdown_hook = stop_at_shutdown;
    try {
        shell_front_end_pass();
    } catch (const fuzz_scratch::FatalExit&) {
        // A fatal error (a missing picture, by design) was stopped as the
        // shutdown began, before anything was freed: the files it left open
        // are closed and what the mission had loaded is let go by its owners,
        // and the world is reset (its scripts, its start popup), as the
        // mission's teardown would.
        host_files_close_all();
        shell_free_mission_data();
        sim_reset_world();
        plat_set_alloc_tag(ALLOC_TAG_DEFAULT);
    }
    if (digests_asked)
        std::fprintf(stderr, "whole-load digest %016llx presents %d frames %d answers %d end %d\n",
                     static_cast<unsigned long long>(frames_digest), frames_presented, frames_run, answers_given,
                     mission_end_state);
    mission_end_state = MISSION_END_RUNNING;
    timing_overlay_on = 0;
    in_mission = 0;
    obj_reset_tables();
    fog_free_grids();
    def_unload_all();
    return 0;
}
