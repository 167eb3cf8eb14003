#pragma once
// Mission header values the map project load reads: whether the mission is
// at night, its weather and the project it names.
#include "host/types.h"

constexpr i32 MISSION_PATH_SIZE = 256;

extern i32 night_mission;      // NIGHTMISSION: non-zero = night
extern i32 mission_weather;    // first number of the trigger file's WEATHER line; 0 none
extern char mission_project_path[MISSION_PATH_SIZE];  // PROJECT
