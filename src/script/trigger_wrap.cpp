// Word wrap of popup and objective texts.
#include <cstring>

#include "platform/memory.h"
#include "script/triggers.h"

namespace {

constexpr i32 COLOUR_CODE_LENGTH = 5;

// Puts line breaks into text[0..length) so that no line is wider than width
// columns where a blank allows it.
void break_lines(char* text, i32 length, i32 width) {
    i32 line_start = 0;
    i32 column = 0;
    i32 i = 0;
    while (i < length) {
        const i32 at = i;  // the character this pass counts
        if (text[i] == '~') {
            ++column;
            i += COLOUR_CODE_LENGTH;
        } else {
            // '~' also lies above 'z', so the colour code has to be tested first.
            if (static_cast<u8>(text[i]) > 'z') text[i] = ' ';
            if (text[i] == '\n') {
                line_start = i + 1;
                column = 0;
                ++i;
                continue;
            }
            ++column;
            ++i;
        }
        if (column < width) continue;
        i32 j = at;
        while (j >= line_start && static_cast<u8>(text[j]) > ' ') --j;
        // column stays at width or more, so the next blank becomes the break.
        if (j < line_start) continue;  // one word wider than the line stays whole
        text[j] = '\n';
        line_start = i = j + 1;
        column = 0;
    }
}

}  // namespace

char* popup_wrap_text(char* text, i32 length, i32 width, i32 indent) {
    // Null text still gives the caller an allocated, empty string.
    if (!text || length < 0) length = 0;
    if (length > 0) length = static_cast<i32>(strnlen(text, static_cast<size_t>(length)));
    if (indent < 0) indent = 0;
    if (width > 0) break_lines(text, length, width);
    i32 breaks = 0;
    for (i32 i = 0; i < length; ++i)
        if (text[i] == '\n') ++breaks;
    // Folding blanks only shortens the text, so 20 characters with 2 breaks and indent 3 need at
    // most 27 bytes.
    char* out = static_cast<char*>(plat_alloc(length + breaks * indent + 1));
    i32 o = 0;
    for (i32 i = 0; i < length; ++i) {
        const char c = text[i];
        out[o++] = c;
        if (c == '\n' && i != length - 1) {
            for (i32 k = 0; k < indent; ++k) out[o++] = ' ';
            while (i + 1 < length && text[i + 1] == ' ') ++i;
        } else if (c == ' ') {
            while (i + 1 < length && text[i + 1] == ' ') ++i;
        }
    }
    out[o] = '\0';
    return out;
}

char* popup_wrap_text_flat(char* text, i32 length, i32 width, i32 indent) {
    // Has to come before the wrap, which puts in line breaks of its own.
    for (i32 i = 0; text && i < length && text[i]; ++i)
        if (text[i] == '\n' || text[i] == '\r') text[i] = ' ';
    return popup_wrap_text(text, length, width, indent);
}
