#pragma once
// Page element effects that the shell calls outside the page engine.
#include "host/types.h"

// The campaign menu's mission titles, from the mission descriptions.
void page_build_mission_titles();
