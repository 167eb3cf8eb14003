// Placeholder home of the weather until the trigger reader lands and fills it.
#include "map/mission_globals.h"

i32 mission_weather = 0;
