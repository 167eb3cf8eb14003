#pragma once
// Writes the mission being edited as a mission file: the header from the
// mission globals, the tileset's resource blocks copied as text, the rules of
// engagement and one lodgement group per placed mission object.
#include "host/types.h"

// 1 when the file was written; on failure "Bad Filename %s" was shown.
i32 ed_write_mission_file(const char* path);
