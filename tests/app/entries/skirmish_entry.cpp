// The skirmish set-up screen alone in a window, for the test that plays it
// with real X input. Run in the folder that holds data\:
//   skirmish_entry ANSWER_FILE
// The answer file receives what the screen left: "<result> <mission>
// <player army> <computer army> <player colour> <computer colour>
// <difficulty>". The last frame then stays up until the program is stopped.
#include <cstdio>

#include "entry_window.h"
#include "host/clock.h"
#include "media/font.h"
#include "media/image.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/config.h"
#include "shell/shell_hooks.h"
#include "shell/skirmish_setup.h"
#include "sim/mission_state.h"

namespace {

constexpr i32 SHOW_AFTER_MS = 60000;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: skirmish_entry ANSWER_FILE\n");
        return 2;
    }
    if (!entry_open_window()) return 2;
    entry_load_font(5, "data\\fonts\\fontk16i.tga");
    img_select_font(0, 256, 256, 256);

    const i32 result = shell_run_skirmish_setup();
    FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    std::fprintf(out, "%d %d %d %d %d %d %d", result, current_mission_number, net_player_table[0].side,
                 net_player_table[1].side, net_player_table[0].camouflage, net_player_table[1].camouflage,
                 skirmish_difficulty);
    std::fclose(out);

    const u32 start = host_tick_ms();
    while (host_tick_ms() - start < SHOW_AFTER_MS) {
        plat_pump_frame();
        plat_present_frame();
        host_sleep_ms(50);
    }
    return 0;
}
