#pragma once
// Little-endian fields written one after another into a buffer, or only
// counted when the buffer is null: the writers size their output with a
// first pass and fill it with a second.
#include "host/types.h"

struct ByteOut {
    u8* at;
    u64 size;
    void byte(u8 v) {
        if (at) at[size] = v;
        size += 1;
    }
    void u16le(u32 v) {
        if (at) {
            at[size] = static_cast<u8>(v);
            at[size + 1] = static_cast<u8>(v >> 8);
        }
        size += 2;
    }
    void u32le(u32 v) {
        u16le(v & 0xFFFF);
        u16le(v >> 16);
    }
};
