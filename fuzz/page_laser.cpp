// Laser text files: the input is split in two (the first byte says where)
// into the text file and the beam file; any bytes are refused by the check,
// or the laser plays over an element from its start to its end, drawn every
// step, without reading or writing outside their blocks.
#include <cstddef>
#include <cstdint>

#include "host/process.h"
#include "page_effect_fuzz.h"
#include "scratch_folder.h"
#include "shell/page_effects.h"

namespace {

// The frames a laser file of a good check would draw, and whether it is one.
bool quick_enough(i32 which, const uint8_t* data, size_t size) {
    using namespace fuzz_effects;
    if (!page_laser_data_ok(which, data, static_cast<u32>(size))) return true;  // loads nothing
    const u32 count = which == 1 ? (word(data) & 0x3FFFFFFF) >> 1 << 1 : word(data) & 0x3FFFFFFF;
    return count <= 64 && total_pixels(data, count) <= PIXELS_PER_RUN;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_effects;
    if (size < 1 || size > (1u << 20)) return 0;
    if (!fuzz_scratch::enter("data/fx")) return 0;
    const size_t split = 1 + (size - 1) * data[0] / 256;
    const uint8_t* text = data + 1;
    const uint8_t* beam = data + split;
    const size_t text_size = split - 1, beam_size = size - split;
    if (!quick_enough(1, text, text_size) || !quick_enough(2, beam, beam_size)) return 0;
    if (!fuzz_scratch::write_file("data/fx/t.lsr", text, text_size) || !fuzz_scratch::write_file("data/fx/b.lsr", beam, beam_size))
        return 0;

    Screen screen;
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    try {
        page_load_laser_data("data\\fx\\t.lsr", "data\\fx\\b.lsr");
        PageElement e{};
        e.type = PAGE_IMAGE;
        e.x = 6;
        e.y = 4;
        e.width = 20 + data[0] % 7;
        e.height = 14 + data[0] % 5;
        e.laser_state = -20;
        for (i32 step = 0; step < 200 && e.laser_state != 0; ++step) {
            if (page_step_laser_text(&e)) page_draw_laser_text();
            host_clock_advance(12);
        }
    } catch (const fuzz_scratch::FatalExit&) {
    }
    page_free_laser_data();
    return 0;
}
