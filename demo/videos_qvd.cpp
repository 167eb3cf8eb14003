// The demo's packed video: two seconds of a radar screen, its sweep turning
// once, blips lighting up as it passes and fading after, with a ping on
// every pass as its soundtrack. It is made in the tile codec with every frame
// decoded, and no ".MPG" of its name exists, so the player takes this file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo.h"
#include "media/image.h"
#include "media/qvd_writer.h"
#include "media/vag_encode.h"
#include "media/wav_writer.h"

namespace {

constexpr i32 WIDTH = 160, HEIGHT = 120, FRAMES = 48, TILE = 8;
constexpr f64 TAU = 6.283185307179586;
constexpr u32 SOUND_RATE = 22050;

// A handful of greens, so every tile keeps well under its 16 colours.
const u16 SCREEN_COLOURS[] = {
    img_pixel(0, 4, 1),    // 0 background
    img_pixel(0, 9, 2),    // 1 grid and rings
    img_pixel(1, 13, 3),   // 2 sweep trail, faint
    img_pixel(2, 18, 5),   // 3 sweep trail
    img_pixel(4, 24, 8),   // 4 sweep trail, bright
    img_pixel(10, 31, 12), // 5 sweep edge
    img_pixel(28, 31, 20), // 6 blip
    img_pixel(14, 22, 9),  // 7 blip fading
    img_pixel(0, 0, 0),    // 8 outside the screen
};

struct Blip {
    f64 x, y;
};
const Blip BLIPS[] = {{112, 38}, {52, 84}, {41, 30}, {121, 87}};

// Angle of the point as the sweep turns (0 at the top, clockwise), 0..TAU.
f64 bearing(f64 dx, f64 dy) {
    const f64 a = std::atan2(dx, -dy);
    return a < 0 ? a + TAU : a;
}

void draw_frame(i32 frame, std::vector<u16>* out) {
    const f64 cx = WIDTH / 2.0, cy = HEIGHT / 2.0, radius = 56.0;
    const f64 sweep = TAU * frame / FRAMES;
    for (i32 y = 0; y < HEIGHT; ++y)
        for (i32 x = 0; x < WIDTH; ++x) {
            const f64 dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const f64 r = std::sqrt(dx * dx + dy * dy);
            i32 c = 0;
            if (r > radius) {
                c = 8;
            } else {
                if (x % 20 == 0 || y % 20 == 0 || std::fabs(r - 20) < 0.6 || std::fabs(r - 40) < 0.6) c = 1;
                // How far behind the sweep this point lies.
                f64 behind = sweep - bearing(dx, dy);
                if (behind < 0) behind += TAU;
                if (behind < 0.08) c = 5;
                else if (behind < 0.3) c = 4;
                else if (behind < 0.6) c = 3;
                else if (behind < 1.0 && c == 0) c = 2;
                for (const Blip& b : BLIPS) {
                    if ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) > 4.5) continue;
                    f64 since = sweep - bearing(b.x - cx, b.y - cy);
                    if (since < 0) since += TAU;
                    if (since < 1.2) c = 6;
                    else if (since < 2.4) c = 7;
                }
            }
            (*out)[static_cast<size_t>(y * WIDTH + x)] = SCREEN_COLOURS[c];
        }
}

// A soft ping each time the sweep crosses a blip, over a low hum.
std::vector<i16> soundtrack() {
    const u32 n = SOUND_RATE * FRAMES / 24;
    std::vector<i16> samples(n);
    const f64 cx = WIDTH / 2.0, cy = HEIGHT / 2.0;
    for (u32 i = 0; i < n; ++i) {
        const f64 t = static_cast<f64>(i) / SOUND_RATE;
        f64 s = 0.08 * std::sin(TAU * 55.0 * t);
        for (const Blip& b : BLIPS) {
            const f64 at = bearing(b.x - cx, b.y - cy) / TAU * 2.0;  // seconds: one turn takes two
            const f64 since = t - at;
            if (since >= 0) s += 0.5 * std::exp(-since * 6.0) * std::sin(TAU * 1320.0 * since);
        }
        samples[i] = static_cast<i16>(std::lround(std::fmax(-1.0, std::fmin(1.0, s)) * 30000.0));
    }
    return samples;
}

bool write_file(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

} // namespace

int demo_write_packed_video(const std::string& root) {
    const std::filesystem::path folder = std::filesystem::path(root) / "vids";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return 0;

    PackedVideoWriter writer;
    vid_writer_begin(&writer, WIDTH, HEIGHT, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME, TILE, 0);
    std::vector<u16> picture(static_cast<size_t>(WIDTH * HEIGHT));
    for (i32 f = 0; f < FRAMES; ++f) {
        draw_frame(f, &picture);
        if (!vid_writer_add_frame(&writer, picture.data())) return 0;
    }

    std::vector<u8> vag;
    const std::vector<u8> wav = tool_make_wav(1, SOUND_RATE, soundtrack());
    if (!tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &vag)) return 0;
    return write_file(folder / "radar.qvd", writer.bytes) && write_file(folder / "radar.vag", vag);
}
