#pragma once
// Writes the mission being edited as a mission file: the header from the
// mission globals, the resource blocks of the mission it was opened from and
// of the tileset copied as text, the rules of engagement and one lodgement
// group per placed mission object.
#include <string>

#include "host/types.h"

// The mission file the editor opened (empty for a new mission): its own
// blocks go into every file saved from it.
constexpr i32 ED_MISSION_SOURCE_SIZE = 256;
extern char ed_mission_source_path[ED_MISSION_SOURCE_SIZE];

// 1 when the file was written; on failure "Bad Filename %s" was shown. A
// placed object whose resource stands in no block it could be lodged by is
// not written, and the author is told which.
i32 ed_write_mission_file(const char* path);

// The blocks and lines a save would copy first (the packages among them), in
// the order the file would hold them: the package list the editor offers is
// read from this, so that a package's number means in the editor what it
// will mean in the game.
std::string ed_first_pass_text();

// The opened mission's lodgement groups of resources the mission list does
// not hold: they go back into every save as they were read, so that no unit
// the editor cannot show is lost.
void ed_keep_lodgements_not_held(const char* path);
void ed_forget_kept_lodgements();
