#pragma once
// Switches of the model pipeline that the shell sets.
#include "host/types.h"

// Model shadows on or off (from the settings).
extern i32 r3d_shadows_enabled;
void r3d_set_shadows_enabled(i32 on);
