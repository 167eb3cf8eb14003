// The mission's own screens alone in a window, over a plain green picture,
// for the test that answers them with real X input. Run in the folder that
// holds data\:
//   screens_entry phase ANSWER_FILE          the phase plan (last phase 4, current 2)
//   screens_entry question RIGHT ANSWER_FILE the script's question box
// The answer file receives "ended" or the answer the box gave; the picture
// the screen gave back then stays up until the program is stopped.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entry_window.h"
#include "host/clock.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "script/phase_plan_screen.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/shell_hooks.h"

namespace {

constexpr u16 GROUND = img_pixel(10, 20, 6);
constexpr i32 SHOW_AFTER_MS = 60000;

void set_phases() {
    phase_plan.last_phase = 4;
    phase_plan.current_phase = 2;
    const char* const texts[] = {"", "Seize the ford", "Cross the river", "Hold the ridge", "Take the town"};
    for (i32 n = 1; n <= 4; ++n) std::snprintf(phase_plan.texts[n], PHASE_TEXT_SIZE, "%s", texts[n]);
}

}  // namespace

int main(int argc, char** argv) {
    const bool phase = argc == 3 && std::strcmp(argv[1], "phase") == 0;
    const bool question = argc == 4 && std::strcmp(argv[1], "question") == 0;
    if (!phase && !question) {
        std::fprintf(stderr, "usage: screens_entry phase ANSWER_FILE | screens_entry question RIGHT ANSWER_FILE\n");
        return 2;
    }
    if (!entry_open_window()) return 2;

    i32 w = 0, h = 0;
    u16* frame = plat_get_frame_buffer(&w, &h);
    for (i32 i = 0; i < w * h; ++i) frame[i] = GROUND;
    plat_present_frame();

    char answer[16] = "ended";
    if (phase) {
        set_phases();
        trig_run_phase_plan_screen(1);
    } else {
        std::snprintf(answer, sizeof answer, "%d",
                      popup_run_question_box("Cross the river at the ford", "Hold the near bank", std::atoi(argv[2])));
    }
    FILE* out = std::fopen(argv[argc - 1], "w");
    if (!out) return 2;
    std::fprintf(out, "%s", answer);
    std::fclose(out);

    const u32 start = host_tick_ms();
    while (host_tick_ms() - start < SHOW_AFTER_MS) {
        plat_pump_frame();
        plat_present_frame();
        host_sleep_ms(50);
    }
    return 0;
}
