#pragma once
// Builds the two translation files ("data\msgtable.bin", "data\msglook.bin")
// in memory for the content tools, the demo data set and the tests.
#include <string>
#include <vector>

#include "host/types.h"

struct TranslationFiles {
    std::vector<u8> table; // "data\msgtable.bin"
    std::vector<u8> pool;  // "data\msglook.bin"
};

// Adds one record: the English key (8-bit, no NUL inside) and its translation
// as 16-bit codes. The translation is written with a 0 end code after it; a
// code that would end it early (below 32, other than the line break 10) is
// refused, as is a key with a NUL. Returns 1 when added.
i32 plat_translation_add(TranslationFiles* files, const std::string& key, const std::u16string& text);
// The same with the translation given as UTF-8; characters beyond 16 bits
// cannot be stored and are refused.
i32 plat_translation_add_utf8(TranslationFiles* files, const std::string& key, const std::string& text);
