#pragma once
// "sounds.lst": the sound files the sound tool lists, one name a line (lines
// end at LF, CR or both). Lines starting with ';', '/' or a control character,
// and lines that name nothing, are skipped. A name is the
// line up to its first '.' followed by ".VAG"; a line without a '.' is taken
// whole (its trailing blanks and line end dropped) followed by ".VAG".
#include <vector>

#include "host/types.h"

constexpr i32 SOUND_LIST_NAME_SIZE = 256;

// One entry of the sound tool's list (512 bytes): the sound file and the
// wave last converted into it (empty at first).
struct SoundListEntry {
    char file[SOUND_LIST_NAME_SIZE];
    char wave[SOUND_LIST_NAME_SIZE];
};
static_assert(sizeof(SoundListEntry) == 512, "a list entry is 512 bytes");

// Reads the list's text into names, in order; a name too long for an entry
// is left out. Whether the files exist is the caller's business.
void tool_parse_sound_list(const u8* text, u32 size, std::vector<SoundListEntry>* out);
