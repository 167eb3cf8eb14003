#pragma once
// Dynamic lights held by objects.
#include "host/types.h"

constexpr i32 LIGHT_SLOTS = 256;
constexpr i32 LIGHT_SLOT_WORDS = 15;

// Slot 0 is unused; a slot's first word marks it in use.
extern i32 light_table[LIGHT_SLOTS][LIGHT_SLOT_WORDS];
