// Page animation files: any bytes are refused by the check or play through
// every frame as each animation type, looping and not, without reading or
// writing outside their blocks.
#include <cstddef>
#include <cstdint>

#include "page_effect_fuzz.h"
#include "shell/page_effects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz_effects;
    if (size < 4 || size > (1u << 20)) return 0;
    Screen screen;
    for (i32 type = PAGE_ANIM; type <= PAGE_TRANSLUCENT_ANIM_2; ++type) {
        if (!page_effect_data_ok(type, data, static_cast<u32>(size))) continue;
        // A translucent animation's frames are pairs: an odd last one is not checked.
        const u32 count = (word(data) & 0x3FFFFFFF) & (type == PAGE_TRANSLUCENT_ANIM ? ~1u : ~0u);
        if (count > 64 || total_pixels(data, count) > PIXELS_PER_RUN) return 0;
        for (i32 flags : {i32{PAGE_FLAG_ANIM_RUNNING}, PAGE_FLAG_ANIM_RUNNING | PAGE_FLAG_ANIM_LOOPS}) {
            PageElement e = element_with(type, data, size);
            e.flags = flags;
            e.frame_delay = 10;
            for (u32 step = 0; step < count + 3; ++step) {
                page_step_animation(&e);
                host_clock_advance(10);
            }
            free_element(e);
        }
    }
    return 0;
}
