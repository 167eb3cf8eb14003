// The settings file on any bytes: whatever it holds, the block read from it
// keeps its volumes in 0..1024 and its name terminated, the screen's controls
// stay on their scales, and the block written back reads back the same.
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "scratch_folder.h"
#include "shell/config.h"
#include "shell/settings_screen.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/gamesave") || size > 2 * CONFIG_BLOCK_SIZE) return 0;
    if (!fuzz_scratch::write_file("data/gamesave/config.gam", data, size)) return 0;
    host_files_forget_listings();
    cfg_set_defaults(1, 0);
    cfg_load_file();
    for (const i32 v : {config_block.effects_volume, config_block.speech_volume, config_block.music_volume})
        if (v < 0 || v > CFG_VOLUME_MAX) std::abort();
    if (std::memchr(config_block.player_name, 0, CONFIG_PLAYER_NAME_SIZE) == nullptr) std::abort();
    cfg_settings_to_controls();
    for (const i32 s : settings_controls.slider)
        if (s < 0 || s > SETTINGS_SLIDER_MAX) std::abort();
    const ConfigBlock read = config_block;
    if (!shell_save_config()) return 0;
    config_block = ConfigBlock{};
    if (cfg_load_file() != 1 || std::memcmp(&read, &config_block, sizeof read) != 0) std::abort();
    return 0;
}
