#include "ai/sight.h"

// stand-in: nothing is spotted.
void ai_spot_enemies(i32) {}
