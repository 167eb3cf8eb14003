#pragma once
// Mission values the map project load reads: whether the mission is at night
// and the project it names come from the mission header (map/res_reader.h);
// the weather comes from the trigger file.
#include "host/types.h"
#include "map/res_reader.h"

extern i32 mission_weather;  // first number of the trigger file's WEATHER line; 0 none
