#pragma once
// Weapon choice, weapon reach and point searches.
#include "host/types.h"

// 1 while the object is on the screen.
i32 ai_is_on_screen(i32 row);
