#include "ai/sight.h"

// Stand-in until sight and radar land: nothing is spotted.
void ai_spot_enemies(i32) {}
