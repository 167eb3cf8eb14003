/*
 * Gets one line into the caller's buffer; a line that does not end in a newline was cut, so its
 * remainder is read and dropped up to the newline.
 */
#include "shell/text_lines.h"

#include <cstring>

#include "platform/files.h"

bool shell_read_text_line(FILE* file, char* line, i32 size) {
    if (!plat_read_data_line(line, size, file)) return false;
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] != '\n') {
        char rest[256];
        while (plat_read_data_line(rest, sizeof rest, file)) {
            const size_t r = std::strlen(rest);
            if (r > 0 && rest[r - 1] == '\n') break;
        }
    }
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    return true;
}
