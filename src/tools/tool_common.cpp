#include "tools/tool_common.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "media/font.h"
#include "platform/input.h"

void (*tool_frame_hook)() = nullptr;

namespace {

// Where the file name's extension starts (its '.'), or null without one.
const char* extension_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return std::strrchr(name, '.');
}

}  // namespace

i32 tool_name_has_extension(const char* path, const char* ext) {
    if (!path || !ext) return 0;
    const char* dot = extension_of(path);
    if (!dot) return 0;
    const char* a = dot + 1;
    for (; *a && *ext; ++a, ++ext)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*ext))) return 0;
    return *a == '\0' && *ext == '\0' ? 1 : 0;
}

i32 tool_replace_extension(const char* path, const char* ext, char* out, i32 out_size) {
    if (out_size <= 0) return 0;
    out[0] = '\0';
    if (!path || !ext) return 0;
    const char* dot = extension_of(path);
    const size_t keep = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    const i32 n = std::snprintf(out, static_cast<size_t>(out_size), "%.*s.%s", static_cast<int>(keep), path, ext);
    if (n < 0 || n >= out_size) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

void tool_wait_for_buttons_up() {
    plat_pump_frame();
    while (mouse_buttons_held & (MOUSE_LEFT | MOUSE_RIGHT)) {
        host_sleep_ms(10);
        plat_pump_frame();
    }
}

void tool_select_text_font() { img_select_font(0, 255, 255, 255); }

void tool_draw_help(const ToolHelpLine* lines, i32 count, i32 x) {
    for (i32 i = 0; i < count; ++i) img_draw_text(lines[i].text, x, lines[i].y);
}
