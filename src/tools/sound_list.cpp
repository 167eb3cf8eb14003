#include "tools/sound_list.h"

#include <cstdio>
#include <cstring>

namespace {

bool skipped(u8 first) { return first == ';' || first == '/' || first < ' '; }

void take_line(const u8* line, u32 length, std::vector<SoundListEntry>* out) {
    if (length == 0 || skipped(line[0])) return;
    u32 keep = 0;
    while (keep < length && line[keep] != '.') ++keep;
    if (keep == length)
        while (keep > 0 && line[keep - 1] <= ' ') --keep;
    if (keep == 0) return;
    SoundListEntry e{};
    const i32 n = std::snprintf(e.file, sizeof e.file, "%.*s.VAG", static_cast<int>(keep),
                                reinterpret_cast<const char*>(line));
    if (n < 0 || static_cast<size_t>(n) >= sizeof e.file || std::memchr(line, '\0', keep)) return;
    out->push_back(e);
}

}  // namespace

void tool_parse_sound_list(const u8* text, u32 size, std::vector<SoundListEntry>* out) {
    // A carriage return ends a line too, so lists saved with any line ends
    // read alike (a CR LF pair leaves an empty line between, which is skipped).
    u32 start = 0;
    for (u32 i = 0; i <= size; ++i) {
        if (i < size && text[i] != '\n' && text[i] != '\r') continue;
        take_line(text + start, i - start, out);
        start = i + 1;
    }
}
