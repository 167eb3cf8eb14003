#pragma once
// A saved game packed by its runs of zeros, so that a whole save of a real
// mission (a few megabytes, most of it empty tables) fits a fuzzer's input
// (at most MAX_PACKED bytes): "ZRUN", then records of a u32 count of zeros,
// a u16 count of bytes and those bytes, little-endian. A record cut short
// ends the file there. Mutations of the packed bytes stay mutations of the
// same bytes unpacked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zero_runs {

constexpr char TAG[4] = {'Z', 'R', 'U', 'N'};
// What one input may unpack to: a full object table and the data chunk.
constexpr size_t MAX_UNPACKED = 8u << 20;
constexpr size_t MAX_LITERALS = 0xFFFF;
// The longest input the saved-game target takes: a packed save of the demo
// mission is about 120 kB.
constexpr size_t MAX_PACKED = 256u << 10;

inline bool tagged(const unsigned char* data, size_t size) { return size >= 4 && std::memcmp(data, TAG, 4) == 0; }

inline std::vector<uint8_t> unpack(const unsigned char* data, size_t size) {
    std::vector<uint8_t> out;
    size_t at = 4;
    while (at + 6 <= size) {
        const uint32_t zeros = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        const size_t n = data[at + 4] | data[at + 5] << 8;
        at += 6;
        if (zeros > MAX_UNPACKED - out.size()) break;
        out.insert(out.end(), zeros, 0);
        const size_t take = n < size - at ? n : size - at;
        if (take > MAX_UNPACKED - out.size()) break;
        out.insert(out.end(), data + at, data + at + take);
        at += take;
    }
    return out;
}

// Runs of at least this many zeros become a record of their own.
constexpr size_t MIN_RUN = 8;

inline std::vector<uint8_t> pack(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out(TAG, TAG + 4);
    size_t at = 0;
    while (at < bytes.size()) {
        size_t zeros = 0;
        while (at + zeros < bytes.size() && bytes[at + zeros] == 0) ++zeros;
        at += zeros;
        // Literals up to the next long run of zeros (or the end).
        size_t end = at;
        while (end < bytes.size() && end - at < MAX_LITERALS) {
            size_t run = 0;
            while (end + run < bytes.size() && bytes[end + run] == 0 && run < MIN_RUN) ++run;
            if (run >= MIN_RUN || end + run == bytes.size()) break;
            end += run + 1;
        }
        if (end - at > MAX_LITERALS) end = at + MAX_LITERALS;
        const size_t n = end - at;
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(zeros >> (8 * i)));
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

}  // namespace zero_runs
