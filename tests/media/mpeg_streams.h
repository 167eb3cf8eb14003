#pragma once
// MPEG-1 streams for the decoder and player tests, made from the fixtures.
#include <cstddef>
#include <vector>

#include "host/types.h"

namespace mpeg_streams {

// The stream with every sequence header claiming width x height. Within the
// same macroblock count the pictures decode as before, only cut to the new
// size (the decoder hands out frames of the size the header gives).
inline std::vector<u8> with_picture_size(std::vector<u8> stream, i32 width, i32 height) {
    for (std::size_t i = 0; i + 7 <= stream.size(); ++i)
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && stream[i + 3] == 0xB3) {
            stream[i + 4] = static_cast<u8>(width >> 4);
            stream[i + 5] = static_cast<u8>((width & 0x0F) << 4 | height >> 8);
            stream[i + 6] = static_cast<u8>(height);
        }
    return stream;
}

// One stream after the other: the second one's sequence header changes the
// picture size mid-stream.
inline std::vector<u8> joined(std::vector<u8> first, const std::vector<u8>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace mpeg_streams
