#pragma once
// The hot keys of the settings, as the screens test them: pairs of Windows
// virtual-key codes, held when both keys are down (a pair of one code twice
// is a single key).
#include "host/types.h"

constexpr i32 HOTKEY_PAIRS = 23;
// The pairs the game consults: the popup's page and leaving the phase plan.
enum : i32 { HOTKEY_POPUP_PAGE = 0, HOTKEY_ESCAPE = 17 };
// The table in use, HOTKEY_PAIRS pairs: the settings block's, or the
// settings screen's copy while it runs. The settings own it.
extern u8* current_hotkeys;

// 1 when pair i is held alone: both its keys are down, and through ten
// passes 30 ms apart (pumping each time) no other key from 5 to 254 is.
// A yes therefore takes 300 ms.
i32 cfg_is_hotkey_held(i32 i);
// Waits n milliseconds on the host clock. It sleeps rather than spins: the
// pairs are asked about inside frame loops.
void cfg_wait_ms(u32 n);
