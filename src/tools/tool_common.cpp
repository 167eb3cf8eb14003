/*
 * Gives the tool screens their common helpers: file name extensions, waiting for the mouse
 * buttons, help text and a sea background. The sea is the one part with state of its own: a single
 * picture is kept for the tileset last drawn, loaded when the tileset changes and dropped by
 * tool_free_sea.
 */
#include "tools/tool_common.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/clock.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "map/res_reader.h"
#include "render3d/ocean.h"

void (*tool_frame_hook)() = nullptr;

namespace {

// The file name: what follows the last folder separator.
const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Where the file name's extension starts (its last '.'), or null without one.
const char* extension_of(const char* path) { return std::strrchr(file_name_of(path), '.'); }

}  // namespace

// Compares without regard to case from the name's last '.'. Both strings must end together, so
// "wave" does not pass for "wav".
i32 tool_name_has_extension(const char* path, const char* ext) {
    if (!path || !ext) return 0;
    const char* dot = extension_of(path);
    if (!dot) return 0;
    const char* a = dot + 1;
    for (; *a && *ext; ++a, ++ext)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*ext))) return 0;
    return *a == '\0' && *ext == '\0' ? 1 : 0;
}

// Cuts at the name's first '.', unlike the test above: "step.l.wav" with "VAG" becomes "step.VAG".
// A result that does not fit leaves out empty.
i32 tool_replace_extension(const char* path, const char* ext, char* out, i32 out_size) {
    if (out_size <= 0) return 0;
    out[0] = '\0';
    if (!path || !ext) return 0;
    const char* dot = std::strchr(file_name_of(path), '.');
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

namespace {

// The still sea of the tileset last drawn, copied out of its picture.
struct Sea {
    i32 tileset = -1;
    i32 width = 0, height = 0;
    std::vector<u16> pixels;
} sea;

void load_sea(i32 tileset) {
    sea = Sea{};
    // Recorded before loading, so a picture that is missing or fails to load is not tried again on
    // each draw.
    sea.tileset = tileset;
    Image picture{};
    if (!img_image_exists(ocean_image_files[tileset]) || !img_load_image(ocean_image_files[tileset], &picture)) return;
    if (picture.pixels && picture.width > 0 && picture.height > 0) {
        sea.width = picture.width;
        sea.height = picture.height;
        sea.pixels.assign(picture.pixels, picture.pixels + static_cast<size_t>(picture.width) * picture.height);
    }
    plat_free_ptr(picture.pixels);
}

// The remainder takes the sign of v, so negatives are lifted: wrap(-1, 64) is 63. n must be above
// zero.
i64 wrap(i64 v, i64 n) {
    const i64 r = v % n;
    return r < 0 ? r + n : r;
}

}  // namespace

void tool_draw_sea(i32 x0, i32 y0, i32 w, i32 h, i32 view_x, i32 view_y, f32 zoom, i32 world_w, i32 world_h) {
    const i32 tileset = mission_tileset >= 1 && mission_tileset < OCEAN_TILESETS ? mission_tileset : 0;
    if (sea.tileset != tileset) load_sea(tileset);
    // The far edges are worked out before x0 and y0 are raised to 0: x0 = -10 with w = 100 must
    // end at 90, not 100.
    const i32 x1 = std::min(x0 + w, draw_target.width), y1 = std::min(y0 + h, draw_target.height);
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    u16* target = draw_target.image_pixels;
    if (!target || x0 >= x1 || y0 >= y1) return;
    // Guards the divisions by zoom and the wrap by the picture's size; without a sea the area is
    // filled with 0.
    const bool sea_there = !sea.pixels.empty() && zoom > 0.0f;
    for (i32 y = y0; y < y1; ++y) {
        u16* out = target + static_cast<i64>(y) * draw_target.width;
        const i64 wy = view_y + static_cast<i64>(static_cast<f32>(y - y0) / zoom);
        if (!sea_there || wy < 0 || wy >= world_h) {
            std::fill(out + x0, out + x1, u16{0});
            continue;
        }
        const u16* row = sea.pixels.data() + wrap(wy, sea.height) * sea.width;
        for (i32 x = x0; x < x1; ++x) {
            // At zoom 2, an offset of 5 screen pixels is 2 world pixels. Wrapping the world
            // position keeps the pattern fixed to the world as the view moves.
            const i64 wx = view_x + static_cast<i64>(static_cast<f32>(x - x0) / zoom);
            out[x] = wx >= 0 && wx < world_w ? row[wrap(wx, sea.width)] : 0;
        }
    }
}

// Sets the tileset back to -1, so the next tool_draw_sea loads the picture again.
void tool_free_sea() { sea = Sea{}; }
