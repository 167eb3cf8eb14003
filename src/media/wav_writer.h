#pragma once
// Writes 16-bit PCM wave files in memory: the demo generator's sounds start
// as waves, as recorded sounds do, and go through the same converter.
#include <vector>

#include "host/types.h"

// samples holds whole frames, the channels interleaved (left first).
std::vector<u8> tool_make_wav(u16 channels, u32 rate, const std::vector<i16>& samples);
