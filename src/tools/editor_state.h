#pragma once
// Set while the map editor or the mission editor runs; many services behave
// differently while an editor is open.
#include "host/types.h"

extern i32 map_editor_active;
extern i32 mission_editor_active;
