#pragma once
// What the page effect file targets share: an element holding a copy of the
// input as the page language would give it, a small draw target, and the
// pixels a checked frame file asks for, so that each run stays quick.
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "media/draw_target.h"
#include "platform/memory.h"
#include "shell/page_records.h"

namespace fuzz_effects {

inline u32 word(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// The pixels of the first `count` frames of a file whose table was checked.
inline u64 total_pixels(const uint8_t* data, u32 count, u32 offset_mask = ~0u) {
    u64 total = 0;
    for (u32 i = 0; i < count; ++i) {
        const uint8_t* f = data + (word(data + 4 + 4 * i) & offset_mask);
        total += static_cast<u64>(word(f)) * word(f + 4);
    }
    return total;
}

constexpr u64 PIXELS_PER_RUN = 1u << 18;

// An element of the type whose data is a tracked copy of the input.
inline PageElement element_with(i32 type, const uint8_t* data, size_t size) {
    PageElement e{};
    e.type = type;
    e.data = plat_alloc(static_cast<i32>(size + 1));
    std::memcpy(e.data, data, size);
    return e;
}

// A 40 x 30 draw target for the run, and the fake clock.
struct Screen {
    std::vector<u16> pixels = std::vector<u16>(40 * 30, 0x0421);
    DrawTarget saved = draw_target;
    Screen() {
        draw_target = {pixels.data(), pixels.data(), 40, 30, 0, 0, 40, 30};
        host_clock_use_fake(true, 1000);
    }
    ~Screen() {
        host_clock_use_fake(false);
        draw_target = saved;
    }
};

inline void free_element(PageElement& e) {
    for (ImageRecord* r : {&e.main_image, &e.second_image}) plat_free_ptr(r->image.pixels);
    plat_free_ptr(e.data);
}

}  // namespace fuzz_effects
