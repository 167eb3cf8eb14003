#include "platform/translate_writer.h"

#include "platform/translate.h"

namespace {

void put_u32(std::vector<u8>* out, u32 v) {
    for (i32 i = 0; i < 4; ++i)
        out->push_back(static_cast<u8>(v >> (8 * i)));
}

// Decodes UTF-8 into 16-bit codes; false on malformed input or a character
// that needs more than 16 bits.
bool utf8_to_codes(const std::string& s, std::u16string* out) {
    size_t i = 0;
    while (i < s.size()) {
        u8 b = static_cast<u8>(s[i]);
        u32 c;
        i32 more;
        if (b < 0x80)
            c = b, more = 0;
        else if ((b & 0xE0) == 0xC0)
            c = b & 0x1F, more = 1;
        else if ((b & 0xF0) == 0xE0)
            c = b & 0x0F, more = 2;
        else
            return false;
        if (i + static_cast<size_t>(more) >= s.size()) return false; // cut short
        for (i32 k = 1; k <= more; ++k) {
            u8 t = static_cast<u8>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            c = (c << 6) | (t & 0x3F);
        }
        // Overlong forms and surrogate halves are not characters.
        if ((more == 1 && c < 0x80) || (more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))))
            return false;
        out->push_back(static_cast<char16_t>(c));
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

} // namespace

i32 plat_translation_add(TranslationFiles* files, const std::string& key, const std::u16string& text) {
    if (key.find('\0') != std::string::npos) return 0;
    for (char16_t c : text)
        if (plat_wide_code_ends(c)) return 0;
    std::vector<u8>& pool = files->pool;
    put_u32(&files->table, static_cast<u32>(pool.size()));
    pool.insert(pool.end(), key.begin(), key.end());
    pool.push_back(0);
    // Translations start on an even offset so that a reader may take the raw
    // text as an array of 16-bit codes.
    if (pool.size() & 1) pool.push_back(0);
    put_u32(&files->table, static_cast<u32>(pool.size()));
    for (char16_t c : text) {
        pool.push_back(static_cast<u8>(c & 0xFF));
        pool.push_back(static_cast<u8>(c >> 8));
    }
    pool.push_back(0);
    pool.push_back(0);
    return 1;
}

i32 plat_translation_add_utf8(TranslationFiles* files, const std::string& key, const std::string& text) {
    std::u16string codes;
    if (!utf8_to_codes(text, &codes)) return 0;
    return plat_translation_add(files, key, codes);
}
