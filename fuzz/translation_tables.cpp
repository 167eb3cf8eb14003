// The translation tables on arbitrary bytes: the first two bytes give the
// length of the index, the rest after it is the pool. Every key found in the
// pool, and a few fixed texts, are looked up in every mode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/translate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t table_size = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    if (table_size > size) table_size = size;
    const u8* table = data;
    const u8* pool = data + table_size;
    u32 pool_size = static_cast<u32>(size - table_size);
    plat_set_translation_tables(table, static_cast<u32>(table_size), pool, pool_size);

    char out[64];
    auto look_up = [&](const char* key) {
        for (i32 mode : {0, 1, 2, 3}) {
            const char* r = plat_translate_text(key, mode);
            if (mode == 2 && r != key) {
                plat_narrow_wide_text(r, out, sizeof out);
                plat_escape_wide_text(r, out, sizeof out);
            } else if (r) {
                volatile size_t n = std::strlen(r);
                (void)n;
            }
        }
    };
    for (const char* fixed : {"", "none", "key", "Veteran."}) look_up(fixed);
    // Keys as they sit in the pool, so that matches actually happen.
    for (u32 at = 0; at < pool_size && at < 4096;) {
        const void* nul = std::memchr(pool + at, 0, pool_size - at);
        if (!nul) break;
        std::string key(reinterpret_cast<const char*>(pool + at));
        look_up(key.c_str());
        at = static_cast<u32>(static_cast<const u8*>(nul) - pool) + 1;
    }
    plat_reset_translation();
    return 0;
}
