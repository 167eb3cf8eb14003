// A whole mission from damaged files: the input is a small mission folder in
// four parts (the mission, its trigger file, the map project and the
// lodgement file, in that order, split by PART_MARK; a part left out is a
// missing file). They replace the demo mission's own files, and the mission is
// started the way the front end starts it, run for a few hundred simulation
// steps with a frame drawn after each, and torn down again. What parses
// cleanly but is nonsense (a position at the end of the i32 range, an object
// far off the map) shows up here, where the readers' own targets never look.
#include <cstdio>
#include <cstring>
#include <string>

#include "headless_game.h"
#include "host/files.h"
#include "map/fog.h"
#include "map/res_reader.h"
#include "media/loading_screen.h"
#include "media/shade.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/translate.h"
#include "shell/camera.h"
#include "shell/config.h"
#include "shell/mission_loop.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace {

constexpr char PART_MARK[] = "\n--8<--\n";
constexpr i32 FRAMES = 300;

const char* const part_files[] = {
    "data/missions/miss01.mis",
    "data/missions/miss01.trg",
    "data/maps/demo.prj",
    "data/maps/demo.lod",
};
constexpr size_t PART_COUNT = sizeof part_files / sizeof part_files[0];

i32 frames_run = 0;

void end_after_frames() {
    if (++frames_run >= FRAMES && mission_end_state == MISSION_END_RUNNING) mission_end_state = -1;
}

void no_page(const char*) {}

// Once per process: the demo data set in the scratch folder.
bool setup() {
    if (!fuzz_headless_setup("data")) return false;
    const std::string command = std::string(DUNMERE_DEMO_PROGRAM) + " " + fuzz_scratch::folder_name() + " >/dev/null";
    if (std::system(command.c_str()) != 0) return false;
    shell_page_runner = no_page;
    mission_frame_hook = end_after_frames;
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

void write_parts(const u8* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t from = 0;
    for (size_t i = 0; i < PART_COUNT; ++i) {
        if (from > input.size()) {
            std::remove(part_files[i]);
            continue;
        }
        size_t end = i + 1 < PART_COUNT ? input.find(PART_MARK, from) : std::string::npos;
        if (end == std::string::npos) end = input.size();
        const std::string part = input.substr(from, end - from);
        fuzz_scratch::write_file(part_files[i], reinterpret_cast<const unsigned char*>(part.data()), part.size());
        from = end == input.size() ? input.size() + 1 : end + sizeof PART_MARK - 1;
    }
    host_files_forget_listings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    static const bool ready = setup();
    if (!ready || !bring_up()) std::abort();
    if (size > (1u << 18)) return 0;
    write_parts(data, size);

    frames_run = 0;
    start_map_number = 2;  // mission 1
    shell_show_menus = 0;
    shell_request = 0;
    camera_x = camera_y = 0;
    timing_overlay_on = 1;  // a simulation step in every frame
    try {
        shell_front_end_pass();
    } catch (const fuzz_scratch::FatalExit&) {
        // A fatal error (a missing picture, by design) shut the game down and
        // freed every block; what still points into them is let go, and the
        // next input brings the game up again.
        host_files_close_all();
        plat_reset_translation();
        plat_reset_loading_screen();
        shade_table = nullptr;
        half_grey_table = nullptr;
        grey_level_table = nullptr;
    }
    mission_end_state = MISSION_END_RUNNING;
    timing_overlay_on = 0;
    in_mission = 0;
    obj_reset_tables();
    fog_free_grids();
    def_unload_all();
    return 0;
}
