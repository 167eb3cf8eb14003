#include "ui/hotkeys.h"

#include "host/clock.h"
#include "host/keys.h"
#include "platform/input.h"

namespace {
constexpr i32 HELD_PASSES = 10;
constexpr u32 HELD_PASS_MS = 30;
// Keys below 5 are the mouse buttons.
constexpr i32 FIRST_OTHER_KEY = 5, LAST_OTHER_KEY = 254;

// Shift, Ctrl and Alt are also down under their left or right numbers, which
// belong to the pair when it names the key itself.
bool of_pair(i32 vk, i32 first, i32 second) {
    if (vk == first || vk == second) return true;
    const i32 left_shift = VK_LSHIFT, right_alt = VK_RMENU, shift = VK_SHIFT;
    if (vk < left_shift || vk > right_alt) return false;
    const i32 generic = shift + (vk - left_shift) / 2;
    return generic == first || generic == second;
}
}  // namespace

i32 cfg_is_hotkey_held(i32 i) {
    if (i < 0 || i >= HOTKEY_PAIRS || !current_hotkeys) return 0;
    const i32 first = current_hotkeys[2 * i], second = current_hotkeys[2 * i + 1];
    if (!plat_key_down(first) || !plat_key_down(second)) return 0;
    for (i32 pass = 0; pass < HELD_PASSES; ++pass) {
        plat_pump_frame();
        for (i32 vk = FIRST_OTHER_KEY; vk <= LAST_OTHER_KEY; ++vk)
            if (!of_pair(vk, first, second) && plat_key_down(vk)) return 0;
        cfg_wait_ms(HELD_PASS_MS);
    }
    return 1;
}

void cfg_wait_ms(u32 n) { host_sleep_ms(n); }
