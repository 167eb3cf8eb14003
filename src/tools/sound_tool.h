#pragma once
// The sound tool (switch V): lists the game's sound files named in
// "sounds.lst", plays them, and converts 16-bit PCM waves into them.
#include <vector>

#include "host/types.h"
#include "tools/sound_list.h"

// The screen's list: the entries of "sounds.lst" whose sound file exists,
// and the first one shown.
constexpr i32 SOUND_TOOL_ROWS = 24;
extern std::vector<SoundListEntry> sound_tool_list;
extern i32 sound_tool_first_shown;

// The screen loop until Escape.
void tool_run_sound_tool();
// Reads "sounds.lst" into the list (entries whose file is missing dropped);
// 0 when there is no list.
i32 tool_load_sound_list();

// Encodes the wave in memory and plays it once on the first idle effect
// channel at the effects level. 0 when it cannot be converted (reported) or
// every effect channel is busy.
i32 tool_play_wav_file(const char* wave_path);
// Asks for a wave and converts it into vag_path, or beside the wave (its
// extension replaced by ".VAG") when vag_path is null; then plays the result
// from sample 255. A wave that cannot be converted is reported and nothing
// plays. Returns the chosen wave's path (the dialog's shared buffer) when a
// wave was converted, else null.
const char* tool_convert_wav_dialog(const char* vag_path);
void tool_play_wav_dialog();
void tool_play_vag_dialog();
