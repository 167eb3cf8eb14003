#pragma once
// Converting 16-bit PCM wave files into our ADPCM sound files.
#include <vector>

#include "host/types.h"

// Encodes a wave file in memory into a whole ".vag" image: the header (PCM
// data bytes / 4, the wave's rate, channels - 1) and the codes. Mono packs two
// samples a byte (an odd last sample is dropped); stereo packs one frame a
// byte, the right side in the high nibble. Returns 0 for a wave that cannot
// be converted (see tool_read_wav).
i32 tool_encode_wav_image(const u8* wav, u32 size, std::vector<u8>* out);

// Converts the wave file into a ".vag" file; writes nothing when the wave is
// missing or can't be converted (0). 1 when the file was written, -1 when it
// could not be (the old file, if any, is kept).
i32 tool_write_vag_file(const char* wave_path, const char* vag_path);
