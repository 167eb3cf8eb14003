#pragma once
// Translation of the game's English texts through the message tables
// "data\msgtable.bin" (records of two u32 pool offsets: key, translation) and
// "data\msglook.bin" (the pool: 8-bit keys ended by NUL, translations of 16-bit
// little-endian codes ended by the first code below 32 other than 10).
#include "host/types.h"

enum TranslateMode : i32 {
    TRANSLATE_ESCAPED = 0, // 8-bit text; codes of 126 and up as "~" and four glyph digits
    TRANSLATE_NARROW = 1,  // 8-bit text of each code's low byte
    TRANSLATE_WIDE = 2,    // the raw 16-bit translation inside the pool
};

constexpr i32 TRANSLATE_RECORD_SIZE = 8;
constexpr i32 TRANSLATE_BUFFER_SIZE = 512;

// The translation of text in the form of the mode, or text itself when there
// is none (or the mode is unknown). 8-bit results live in one shared buffer
// that the next call in mode 0 or 1 overwrites. The first call loads the tables.
// A mode 2 result is 16-bit little-endian codes that may sit at an odd
// address: read it bytewise (plat_wide_code_at) or through the helpers below.
const char* plat_translate_text(const char* text, i32 mode);

// The code at index i of a 16-bit little-endian text, wherever it sits.
inline u32 plat_wide_code_at(const void* wide, i32 i) {
    const u8* p = static_cast<const u8*>(wide) + 2 * i;
    return static_cast<u32>(p[0] | (p[1] << 8));
}
// True for the codes that end a translation: below 32, except the line break.
inline bool plat_wide_code_ends(u32 c) {
    return c < 32 && c != 10;
}

// Low byte of each code up to the end code, then a NUL; cut to fit out_size.
void plat_narrow_wide_text(const void* wide, char* out, i32 out_size);
// Codes below 126 as themselves, others as "~" and four digits "0" + each
// 4-bit group from the top; never splits an escape when cutting to out_size.
// Returns the bytes written including the NUL.
i32 plat_escape_wide_text(const void* wide, char* out, i32 out_size);

// Uses the given bytes (copied) as the tables instead of loading the files;
// offsets and terminators are checked at each lookup, so any bytes will do.
void plat_set_translation_tables(const u8* table, u32 table_size, const u8* pool, u32 pool_size);
// Forgets the tables; the next plat_translate_text loads the files again.
void plat_reset_translation();
