/*
 * Builds and splits values byte by byte, lowest byte first, so the result depends on neither the
 * machine's byte order nor the pointer's alignment.
 */
#pragma once
// Little-endian words in byte buffers, as every file and message of the game
// stores them.
#include <cstring>

#include "host/types.h"

inline u16 host_get_u16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }
inline u32 host_get_u32(const u8* p) {
    // Each byte is widened first, since a plain u8 becomes a signed int when shifted. Bytes 78 56
    // 34 12 give 0x12345678.
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}
inline i32 host_get_i32(const u8* p) { return static_cast<i32>(host_get_u32(p)); }
inline f32 host_get_f32(const u8* p) {
    const u32 bits = host_get_u32(p);
    f32 v;
    std::memcpy(&v, &bits, 4);
    return v;
}
inline void host_put_u16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void host_put_u32(u8* p, u32 v) {
    for (i32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void host_put_i32(u8* p, i32 v) { host_put_u32(p, static_cast<u32>(v)); }
inline void host_put_f32(u8* p, f32 v) {
    u32 bits;
    std::memcpy(&bits, &v, 4);
    host_put_u32(p, bits);
}
