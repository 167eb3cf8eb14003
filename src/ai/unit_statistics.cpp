#include "ai/unit_statistics.h"

// stand-in: nothing linked is killed.
void ai_kill_linked_units(i32) {}

// stand-in: nothing is counted.
void ai_uncount_unit_class(i32, i32) {}

// stand-in: nothing is counted.
void ai_count_unit_class(i32, i32) {}

// stand-in: nothing is counted.
void ai_count_unit_class_ordered(i32) {}

// stand-in: the game never ends by itself.
i32 ai_poll_game_end() { return 0; }
