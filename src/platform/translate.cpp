#include "platform/translate.h"

#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"

namespace {

u8* pool = nullptr;
u32 pool_size = 0;
u8* table = nullptr;
u32 record_count = 0;
bool loaded = false;
char shared_buffer[TRANSLATE_BUFFER_SIZE];

u32 read_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

// Tables come from outside, so a key must end inside the pool to match.
bool key_matches(u32 offset, const char* text) {
    if (offset >= pool_size) return false;
    const u8* key = pool + offset;
    u32 room = pool_size - offset;
    for (u32 i = 0; i < room; ++i) {
        if (key[i] != static_cast<u8>(text[i])) return false;
        if (key[i] == 0) return true;
    }
    return false; // the key ran off the end of the pool
}

// Likewise a translation must reach its end code inside the pool.
bool text_is_whole(u32 offset) {
    if (offset >= pool_size) return false;
    u32 codes = (pool_size - offset) / 2;
    for (u32 i = 0; i < codes; ++i)
        if (plat_wide_code_ends(plat_wide_code_at(pool + offset, static_cast<i32>(i)))) return true;
    return false;
}

void drop_tables() {
    plat_free_ptr(pool);
    plat_free_ptr(table);
    pool_size = 0;
    record_count = 0;
}

// Reads a whole data file into a tracked block; 0 bytes when it is missing,
// empty, too large for one block or comes back short.
u8* read_whole(const char* path, u32* size) {
    u32 n = plat_data_file_size(path);
    *size = 0;
    if (n == 0 || n > 0x7FFFFFFFu) return nullptr;
    u8* p = static_cast<u8*>(plat_alloc(static_cast<i32>(n)));
    if (plat_read_data_file(path, p) != n) {
        plat_free_ptr(p);
        return nullptr;
    }
    *size = n;
    return p;
}

void load_tables() {
    loaded = true; // a missing pool is never looked for again
    u32 n = 0;
    pool = read_whole("data\\msglook.bin", &n);
    if (!pool) return;
    pool_size = n;
    table = read_whole("data\\msgtable.bin", &n);
    record_count = n / TRANSLATE_RECORD_SIZE;
    if (record_count == 0) drop_tables();
}

// The tables live until shutdown, whoever happens to set them up: never
// under a tag that a screen frees in bulk.
template <typename F> void with_default_tag(F set_up) {
    AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
    set_up();
}

} // namespace

void plat_narrow_wide_text(const void* wide, char* out, i32 out_size) {
    if (out_size <= 0) return;
    i32 n = 0;
    for (u32 c; n + 1 < out_size && !plat_wide_code_ends(c = plat_wide_code_at(wide, n)); ++n)
        out[n] = static_cast<char>(c & 0xFF);
    out[n] = 0;
}

i32 plat_escape_wide_text(const void* wide, char* out, i32 out_size) {
    if (out_size <= 0) return 0;
    i32 w = 0;
    for (i32 i = 0;; ++i) {
        u32 c = plat_wide_code_at(wide, i);
        if (plat_wide_code_ends(c)) break;
        if (c < 126) {
            if (w + 1 >= out_size) break;
            out[w++] = static_cast<char>(c);
            continue;
        }
        if (w + 5 >= out_size) break; // half an escape would name the wrong glyph
        out[w++] = '~';
        for (i32 shift = 12; shift >= 0; shift -= 4)
            out[w++] = static_cast<char>('0' + ((c >> shift) & 15));
    }
    out[w++] = 0;
    return w;
}

const char* plat_translate_text(const char* text, i32 mode) {
    if (!loaded && record_count == 0) with_default_tag(load_tables);
    if (record_count == 0 || !text) return text;
    for (u32 r = 0; r < record_count; ++r) {
        const u8* rec = table + r * TRANSLATE_RECORD_SIZE;
        if (!key_matches(read_u32(rec), text)) continue;
        u32 at = read_u32(rec + 4);
        // The first matching record decides, even when its text is unusable.
        if (!text_is_whole(at)) return text;
        const u8* wide = pool + at;
        switch (mode) {
        case TRANSLATE_ESCAPED:
            plat_escape_wide_text(wide, shared_buffer, TRANSLATE_BUFFER_SIZE);
            return shared_buffer;
        case TRANSLATE_NARROW:
            plat_narrow_wide_text(wide, shared_buffer, TRANSLATE_BUFFER_SIZE);
            return shared_buffer;
        case TRANSLATE_WIDE:
            return reinterpret_cast<const char*>(wide);
        default:
            return text;
        }
    }
    return text;
}

void plat_set_translation_tables(const u8* table_bytes, u32 table_size, const u8* pool_bytes,
                                 u32 pool_bytes_size) {
    drop_tables();
    loaded = true;
    u32 count = table_size / TRANSLATE_RECORD_SIZE;
    if (count == 0 || pool_bytes_size == 0 || pool_bytes_size > 0x7FFFFFFFu ||
        count > 0x7FFFFFFFu / TRANSLATE_RECORD_SIZE)
        return;
    with_default_tag([&] {
        pool = static_cast<u8*>(plat_alloc(static_cast<i32>(pool_bytes_size)));
        table = static_cast<u8*>(plat_alloc(static_cast<i32>(count * TRANSLATE_RECORD_SIZE)));
    });
    std::memcpy(pool, pool_bytes, pool_bytes_size);
    pool_size = pool_bytes_size;
    std::memcpy(table, table_bytes, count * TRANSLATE_RECORD_SIZE);
    record_count = count;
}

void plat_reset_translation() {
    drop_tables();
    loaded = false;
}
