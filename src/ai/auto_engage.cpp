#include "ai/auto_engage.h"

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage(i32) { return 1; }

// stand-in: leaves the object as it is and lets it go on.
i32 ai_auto_engage_2(i32) { return 1; }
