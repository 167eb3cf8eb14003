// Colour-fade files: any bytes are refused by the check or fade through
// their key frames, from black and not, on fast and slow machines, without
// reading or writing outside their blocks.
#include <cstddef>
#include <cstdint>

#include "page_effect_fuzz.h"
#include "platform/timers.h"
#include "shell/page_effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_effects;
    if (size < 4 || size > (1u << 20)) return 0;
    if (!page_effect_data_ok(PAGE_COLOUR_FADE, data, static_cast<u32>(size))) return 0;
    const i32 count = static_cast<i32>(word(data));
    if (count > 8 || (count > 0 && total_pixels(data, static_cast<u32>(count), ~1u) > PIXELS_PER_RUN)) return 0;
    const f32 saved_rating = cpu_rating;
    for (f32 rating : {300.0f, 200.0f})
        for (i32 from_black : {0, 1}) {
            cpu_rating = rating;
            PageElement e = element_with(PAGE_COLOUR_FADE, data, size);
            page_start_colour_fade(&e, from_black);
            for (i32 step = 0; step < 32 * (count > 0 ? count + 1 : 1); ++step)
                page_step_colour_fade(&e.second_image, &e.main_image);
            free_element(e);
        }
    cpu_rating = saved_rating;
    return 0;
}
