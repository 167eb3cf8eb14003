// The files of the moving menu page effects, under data\mnc\effects: a
// spinning emblem (plain and packed), a translucent glow with its masks, a
// dawn colour fade, and the laser's text and beam frames. All are drawn
// here and laid out with the game's own frame file writer, whose layout the
// page effects read.
#include <cmath>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/sprite_writer.h"

namespace {

u16 grey(i32 level) { return img_pixel(level, level, level); }

bool write_frames(const std::string& path, SpriteFileKind kind, const std::vector<DemoPicture>& pictures) {
    std::vector<SpriteFrameSource> frames;
    for (const DemoPicture& p : pictures) frames.push_back(SpriteFrameSource{p.w, p.h, p.px.data(), nullptr, 0, nullptr, nullptr});
    return img_write_sprite_file(path.c_str(), kind, frames.data(), static_cast<i32>(frames.size())) == 1;
}

// An emblem of three blades turning a sixth of a turn over the eight frames,
// on the key colour.
std::vector<DemoPicture> spin_frames() {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 8; ++f) {
        DemoPicture p(64, 64, DEMO_KEY);
        p.disc(0, 0, 30, img_pixel(4, 8, 14));
        for (i32 blade = 0; blade < 3; ++blade) {
            const double a = f * DEMO_PI / 12.0 + blade * 2.0 * DEMO_PI / 3.0;
            p.box(14 * std::cos(a), 14 * std::sin(a), 13, 4, a, img_pixel(28, 24, 8));
        }
        p.disc(0, 0, 6, img_pixel(31, 31, 26));
        frames.push_back(p);
    }
    return frames;
}

// A soft light pulsing in four steps: each picture, then its mask (the
// mask's brightness is the picture's weight).
std::vector<DemoPicture> glow_frames() {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 4; ++f) {
        DemoPicture picture(48, 48, img_pixel(31, 26, 12));
        DemoPicture mask(48, 48, 0);
        const double reach = 14 + 4 * f;
        for (i32 y = 0; y < 48; ++y)
            for (i32 x = 0; x < 48; ++x) {
                const double d = std::hypot(x + 0.5 - 24, y + 0.5 - 24);
                mask.put(x, y, grey(d >= reach ? 0 : static_cast<i32>(31 * (1 - d / reach))));
            }
        picture.disc(0, 0, 5, img_pixel(31, 31, 28));
        frames.push_back(picture);
        frames.push_back(mask);
    }
    return frames;
}

// Night, dawn and day over low hills, 320 x 200.
std::vector<DemoPicture> dawn_frames() {
    struct Sky {
        i32 top[3], bottom[3], hills[3];
    } skies[3] = {
        {{0, 0, 6}, {2, 3, 12}, {1, 2, 3}},
        {{10, 8, 20}, {31, 16, 6}, {6, 5, 4}},
        {{12, 20, 31}, {22, 27, 31}, {5, 18, 6}},
    };
    std::vector<DemoPicture> frames;
    for (const Sky& s : skies) {
        DemoPicture p(320, 200, 0);
        for (i32 y = 0; y < 200; ++y)
            for (i32 x = 0; x < 320; ++x) {
                const double t = y / 199.0;
                const double hill = 140 + 18 * std::sin(x / 37.0) + 9 * std::sin(x / 13.0 + 1);
                const i32* c = s.hills;
                i32 mix[3];
                if (y < hill) {
                    for (i32 k = 0; k < 3; ++k) mix[k] = static_cast<i32>(s.top[k] + (s.bottom[k] - s.top[k]) * t);
                    c = mix;
                }
                p.put(x, y, img_pixel(c[0], c[1], c[2]));
            }
        frames.push_back(p);
    }
    return frames;
}

// The laser's text: six pictures of a row of glowing strokes, each with one
// stroke more, and their masks; drawn for an element of 136 x 140.
std::vector<DemoPicture> laser_text_frames() {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 6; ++f) {
        DemoPicture picture(136, 140, 0);
        DemoPicture mask(136, 140, 0);
        for (i32 s = 0; s <= f; ++s) {
            const i32 x0 = 8 + 21 * s;
            picture.rect(x0, 40, 14, 60, img_pixel(30, 6, 4));
            picture.rect(x0 + 4, 40, 6, 60, img_pixel(31, 28, 24));
            mask.rect(x0 - 2, 36, 18, 68, grey(12));
            mask.rect(x0, 40, 14, 60, grey(31));
        }
        frames.push_back(picture);
        frames.push_back(mask);
    }
    return frames;
}

// The beam: seventeen frames of a flare at (36, 68), the point the laser
// draws the beam from, with a ray up to the top that flickers.
std::vector<DemoPicture> laser_beam_frames() {
    std::vector<DemoPicture> frames;
    for (i32 f = 0; f < 17; ++f) {
        DemoPicture p(72, 136, DEMO_KEY);
        const double r = 5 + (f % 4);
        p.rect(35, 0, 2 + (f % 2), 68, img_pixel(31, 10 + f, 8));
        for (i32 y = 0; y < 136; ++y)
            for (i32 x = 0; x < 72; ++x)
                if (std::hypot(x + 0.5 - 36, y + 0.5 - 68) <= r) p.put(x, y, img_pixel(31, 31, 20 + f % 8));
        frames.push_back(p);
    }
    return frames;
}

}  // namespace

int demo_write_page_effect_files(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/mnc/effects");
    if (folder.empty()) return 0;
    const std::vector<DemoPicture> spin = spin_frames();
    return write_frames(folder + "/spin.anm", SPRITE_FILE_PLAIN, spin) &&
           write_frames(folder + "/spinpk.anm", SPRITE_FILE_PACKED, spin) &&
           write_frames(folder + "/glow.anm", SPRITE_FILE_PLAIN, glow_frames()) &&
           write_frames(folder + "/dawn.fad", SPRITE_FILE_PLAIN, dawn_frames()) &&
           write_frames(folder + "/lasertxt.lsr", SPRITE_FILE_PACKED, laser_text_frames()) &&
           write_frames(folder + "/laserbm.lsr", SPRITE_FILE_PLAIN, laser_beam_frames());
}
