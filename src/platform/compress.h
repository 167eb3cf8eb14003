#pragma once
// Block compression for network bundles. Matches copy earlier output from
// absolute positions that are multiples of 4 (the blocks are mostly 32-bit
// fields), so both ends must produce and accept exactly this stream:
//
//   0x80 0x00                  end of the stream
//   0x80 n (1..255) + n bytes  literal run
//   p2 p1 p0 len (5..255)      match: p = ((p2 & 0x7F) << 16) | (p1 << 8) | p0,
//                              p2 <= 0x7F, p a multiple of 4; copies len bytes
//                              from output position p, which lies wholly
//                              before the write position
#include "host/types.h"

// Positions are 23 bits, so no block may be larger than this.
constexpr i32 PLAT_COMPRESS_MAX_BLOCK = 1 << 23;

// The most bytes plat_compress can write for n input bytes; size destination
// buffers with it. Literal runs cut short by a match are what cost the most:
// one fresh byte followed by a five-byte match turns 6 bytes into 7.
// 0 for n above the limit (nothing is written then).
constexpr i32 plat_compress_bound(i32 n) {
    if (n > PLAT_COMPRESS_MAX_BLOCK) return 0;
    if (n <= 0) return 2;
    return n + n / 6 + 4;
}

// Compresses n bytes; returns the bytes written, end mark included (2 for
// n <= 0). Returns -1 and writes nothing when n is above the limit.
i32 plat_compress(const void* source, void* destination, i32 n);

// Expands a stream of source_length bytes into destination, never writing
// beyond capacity bytes. Returns the bytes produced, or -1 when the stream is
// truncated (no end mark within source_length), malformed (a command outside
// the table above, a match reaching at or past its own write position) or
// would produce more than capacity bytes. After -1 the destination holds
// whatever part was written before the fault. Bytes after the end mark are
// not read. A command that does not fit is refused, not skipped and read
// past: skipping would hand the caller a block with a hole in it as if it
// had come whole. plat_compress never writes such a command.
i32 plat_decompress(const void* source, i32 source_length, void* destination, i32 capacity);
