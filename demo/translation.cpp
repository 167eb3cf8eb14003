// The demo's translation tables: an English-to-English set, so that every
// text passes through the same lookup a translated edition uses while the
// demo still reads as designed.
#include <fstream>

#include "demo.h"
#include "platform/translate_writer.h"

namespace {

const char* const demo_texts[] = {
    "none", // looked up at start-up before anything else
    "Confirmed kills:",
    "Veteran.",
    "Killer.",
    "Warrior.",
    "Couldn't Open Registry!",
};

bool write_bytes(const std::string& path, const std::vector<u8>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

int demo_write_translation(const std::string& root) {
    TranslationFiles files;
    for (const char* text : demo_texts)
        if (!plat_translation_add_utf8(&files, text, text)) return 0;
    return write_bytes(root + "/data/msgtable.bin", files.table) &&
           write_bytes(root + "/data/msglook.bin", files.pool);
}
