#pragma once
// What the command scripts' mission, popup and interface commands keep of
// their own.
#include "host/types.h"

// The text of the last popup a script opened. The message popup stays up
// across ticks, while the script string it came from goes with its slot.
constexpr i32 SCRIPT_POPUP_TEXT_SIZE = 512;
extern char scr_message_popup_text[SCRIPT_POPUP_TEXT_SIZE];
