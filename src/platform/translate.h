#pragma once
// Translation of the game's English texts through the message tables.
#include "host/types.h"

const char* plat_translate_text(const char* text, i32 mode);
