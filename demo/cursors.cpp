// The demo's cursors, loading screens, frame border and sprite files, all
// drawn here pixel by pixel and written with the game's own writers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"
#include "media/sprite_writer.h"

namespace {

constexpr u16 KEY = DEMO_KEY;
constexpr double PI = 3.14159265358979323846;

// Adds a walk over the pixels, row by row from the top. The callback gets each pixel by reference
// and changes it by assigning; returning early leaves that pixel as it was.
struct Canvas : DemoPicture {
    using DemoPicture::DemoPicture;
    template <typename F> void each(F f) {
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) f(x, y, px[static_cast<size_t>(y) * w + x]);
    }
};

// The same level in all three channels, from 0 to 31. A higher level also gives a larger pixel
// value, which paint() relies on when it compares mask pixels.
u16 grey(i32 level) { return img_pixel(level, level, level); }

// A cursor picture and its mask: the mask's brightness is the picture's alpha.
struct CursorFrame {
    // Starts as all key colour with an all-zero mask, so whatever paint() does not touch stays
    // fully transparent.
    Canvas picture{32, 32, KEY};
    Canvas mask{32, 32, 0};
    // Paints an outlined shape: covered(x, y) says whether the pixel is inside.
    template <typename F> void paint(u16 fill, F covered) {
        for (i32 y = 0; y < 32; ++y)
            for (i32 x = 0; x < 32; ++x) {
                // Shapes are tested at the pixel's centre, half a pixel in from its corner, so one
                // laid out round (16, 16) comes out symmetrical in the 32 x 32 picture.
                const double cx = x + 0.5, cy = y + 0.5;
                if (covered(cx, cy)) {
                    picture.put(x, y, fill);
                    mask.put(x, y, grey(31));
                    continue;
                }
                // A dark half-transparent outline keeps the cursor visible on light ground.
                bool edge = false;
                // The comparisons act as 0 or 1 and yield the neighbours to the right, left, below
                // and above in turn. A pixel outside the shape with one of these inside belongs to
                // the outline.
                for (i32 d = 0; d < 4 && !edge; ++d)
                    edge = covered(cx + (d == 0) - (d == 1), cy + (d == 2) - (d == 3));
                // Keeps a pixel that is already solid, so painting a second shape into the same
                // frame would not lay its outline over the first.
                if (edge && mask.px[static_cast<size_t>(y) * 32 + x] < grey(20)) {
                    picture.put(x, y, 0);
                    mask.put(x, y, grey(20));
                }
            }
    }
};

double dist(double x, double y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// Tells for each side which way the point lies by the sign of a cross product; mixed signs mean
// outside. For (16, 16), (16, 31), (27, 27) the point (18, 20) gives -30, -113 and -22, so it is
// inside, while (10, 20) gives 90 for the first side and -145 for the second. Zero counts as
// inside, and the corners may run either way round.
bool in_triangle(double x, double y, double ax, double ay, double bx, double by, double qx, double qy) {
    const auto side = [](double px, double py, double x0, double y0, double x1, double y1) {
        return (px - x1) * (y0 - y1) - (x0 - x1) * (py - y1);
    };
    const double d1 = side(x, y, ax, ay, bx, by), d2 = side(x, y, bx, by, qx, qy), d3 = side(x, y, qx, qy, ax, ay);
    return !((d1 < 0 || d2 < 0 || d3 < 0) && (d1 > 0 || d2 > 0 || d3 > 0));
}

// The hot spot is the picture's centre (16, 16): the cursor is drawn centred.
std::vector<CursorFrame> cursor_pictures(const std::string& name) {
    std::vector<CursorFrame> frames;
    // The reference is good only until the next add(), which may move the frames, so each one is
    // painted at once. A name not listed below yields no frames.
    const auto add = [&frames]() -> CursorFrame& { return frames.emplace_back(); };
    if (name == "cursor") {
        add().paint(img_pixel(29, 31, 24), [](double x, double y) {
            return in_triangle(x, y, 16, 16, 16, 31, 27, 27) || (x >= 19 && x <= 22 && y >= 22 && y <= 31 && x - 16 < y - 14);
        });
    } else if (name == "select") {
        for (i32 i = 0; i < 3; ++i) {
            const double g = 9 + 2 * i;  // brackets open and close
            add().paint(img_pixel(8, 31, 8), [g](double x, double y) {
                // Taking distances from the centre folds the four corners into one, so a single L
                // of two arms, six long and two thick, draws all four brackets. Their outer edge g
                // is 9, 11 and 13 over the frames.
                const double dx = std::fabs(x - 16), dy = std::fabs(y - 16);
                const bool arm_x = dx >= g - 6 && dx <= g && dy >= g - 2 && dy <= g;
                const bool arm_y = dy >= g - 6 && dy <= g && dx >= g - 2 && dx <= g;
                return arm_x || arm_y;
            });
        }
    } else if (name == "target") {
        for (i32 i = 0; i < 3; ++i) {
            // The cross looks the same after a quarter turn, so three steps of 30 degrees loop
            // without a jump.
            const double turn = i * PI / 6;
            add().paint(img_pixel(31, 6, 4), [turn](double x, double y) {
                const double r = dist(x, y, 16, 16);
                if (r >= 9 && r <= 11) return true;
                const double a = std::atan2(y - 16, x - 16) - turn;
                // Adding 4 * PI keeps the argument positive, as fmod would otherwise return
                // negative remainders. The remainder within a quarter turn is close to 0 just past
                // an arm and close to PI / 2 just before one, hence the two tests for 0.12 radians
                // either side.
                const double m = std::fmod(a + 4 * PI, PI / 2);
                return r >= 4 && r <= 15 && (m < 0.12 || m > PI / 2 - 0.12);
            });
        }
    } else if (name == "hover") {
        add().paint(img_pixel(24, 28, 31), [](double x, double y) {
            const double r = dist(x, y, 16, 16);
            return (r >= 7 && r <= 9) || r <= 2;
        });
    } else if (name == "load") {
        for (i32 i = 0; i < 3; ++i) {
            add().paint(img_pixel(31, 26, 8), [i](double x, double y) {
                for (i32 d = 0; d < 8; ++d) {
                    const double a = d * PI / 4;
                    // Picks every third of the eight dots: 0, 3, 6, then 1, 4, 7, then 2, 5. The
                    // large dots thus step round the circle by one place a frame.
                    const double size = (d % 3 == i) ? 3.2 : 1.6;
                    if (dist(x, y, 16 + 10 * std::cos(a), 16 + 10 * std::sin(a)) <= size) return true;
                }
                return false;
            });
        }
    } else if (name == "prot") {
        add().paint(img_pixel(10, 20, 31), [](double x, double y) {
            if (y < 6 || y > 27 || std::fabs(x - 16) > 10) return false;
            // A shield: straight sides down to row 16, then a half-width that shrinks by 0.9 a
            // row, from 10 to almost nothing at row 27, where the test above ends it.
            return y < 16 || std::fabs(x - 16) < 10 - (y - 16) * 0.9;
        });
    }
    return frames;
}

// A sky over dark ground with a title band, drawn for one screen width.
Canvas loading_picture(i32 w, i32 h) {
    Canvas c(w, h, 0);
    // Positions follow the screen height. At 480 the horizon is row 288, the title band rows 120
    // to 167 and the message plate rows 416 to 447. Later assignments win, so band and plate cover
    // the sky or ground.
    const i32 horizon = h * 3 / 5;
    c.each([&](i32 x, i32 y, u16& p) {
        if (y < horizon) {
            // Runs from 0 at the top to 19 just above the horizon, and half of it is added to each
            // channel, so the sky grows lighter downwards.
            const i32 t = y * 20 / horizon;
            p = img_pixel(4 + t / 2, 6 + t / 2, 14 + t / 2);
        } else {
            const i32 ridge = ((x * 7 + y * 3) / 11) % 9 == 0 ? 3 : 0;
            p = img_pixel(5 + ridge, 7 + ridge, 3);
        }
        const i32 band_top = h / 4, band_h = h / 10;
        if (y >= band_top && y < band_top + band_h && x > w / 8 && x < w - w / 8)
            p = ((x / 8 + y / 8) % 2) ? img_pixel(22, 20, 6) : img_pixel(18, 16, 4);
        // The message is written dark, on its baseline a twelfth of the
        // height above the foot: a pale plate carries it.
        const i32 baseline = h - h / 12;
        // The plate is 32 rows high at every screen size, unlike the title band; only its place
        // and width scale. Its first and last rows take the darker edge colour.
        if (y >= baseline - 24 && y < baseline + 8 && x > w / 8 && x < w - w / 8)
            p = y == baseline - 24 || y == baseline + 7 ? img_pixel(18, 16, 4) : img_pixel(28, 27, 22);
    });
    return c;
}

// Diagonal hazard bands: their movement shows the load goes on. Two copies
// side by side must span the widest screen.
Canvas strip_picture() {
    Canvas c(1024, 24, 0);
    // x + y is constant along a diagonal, so the bands are 12 pixels wide, the pattern repeats
    // every 24 and each row sits one pixel left of the one above.
    c.each([](i32 x, i32 y, u16& p) { p = ((x + y) / 12) % 2 ? img_pixel(28, 20, 2) : img_pixel(6, 5, 2); });
    return c;
}

// Corners in the four 16 x 16 quarters, the edges repeat row and column 16;
// the frame itself runs 8 pixels in from the outside.
Canvas border_picture() {
    Canvas c(32, 32, KEY);
    c.each([](i32 x, i32 y, u16& p) {
        // The distance to the nearest side makes concentric square rings, with mitred corners.
        // Along the middle of a side it depends on one coordinate only, which is what lets row and
        // column 16 be repeated. Distances 0 to 4 and 10 upwards stay in the key colour.
        const i32 d = std::min(std::min(x, y), std::min(31 - x, 31 - y));
        if (d == 5 || d == 6) p = img_pixel(24, 24, 26);
        else if (d == 7 || d == 8) p = img_pixel(12, 13, 16);
        else if (d == 9) p = img_pixel(4, 4, 6);
    });
    return c;
}

// Sprites: an expanding fireball (packed), a smoke puff with its masks
// (plain, picture and mask frames in pairs) and a pulsing glow (plain, with a
// palettised companion that the game prefers).
std::vector<Canvas> blast_frames() {
    std::vector<Canvas> frames;
    for (i32 i = 0; i < 6; ++i) {
        Canvas c(32, 32, KEY);
        // Grows from 4 to 15, which still fits the half-width of 16; a seventh frame would reach
        // 17.2 and be cut off.
        const double radius = 4 + 2.2 * i;
        c.each([&](i32 x, i32 y, u16& p) {
            const double r = dist(x + 0.5, y + 0.5, 16, 16);
            if (r > radius) return;
            const double t = r / radius;
            // White-hot core, orange middle and red rim, each dimming with i. The channel values
            // stay above zero for these six frames, but the core's blue would go negative at i =
            // 7.
            p = t < 0.4 ? img_pixel(31, 31, 18 - i * 3) : t < 0.75 ? img_pixel(31, 20 - i * 2, 2) : img_pixel(24 - i * 2, 6, 2);
        });
        frames.push_back(std::move(c));
    }
    return frames;
}

std::vector<Canvas> smoke_frames() {
    std::vector<Canvas> frames;
    for (i32 i = 0; i < 4; ++i) {
        Canvas picture(24, 24, 0), mask(24, 24, 0);
        const double radius = 5 + 2 * i;
        picture.each([&](i32 x, i32 y, u16& p) {
            const i32 shade = 14 + ((x * 3 + y * 5 + i) % 5);
            // The picture is filled to its corners with mottled grey, levels 14 to 18; only the
            // mask gives the puff its round shape.
            p = grey(shade);
            const double r = dist(x + 0.5, y + 0.5, 12, 12);
            // Fades linearly from the centre to zero at the radius, and the peak drops by 5 a
            // frame as the puff spreads. In frame 0 a pixel next to the centre has r of about
            // 0.71, giving 24 after truncation.
            const double a = r > radius ? 0 : (1 - r / radius) * (28 - 5 * i);
            mask.px[static_cast<size_t>(y) * 24 + x] = grey(static_cast<i32>(a));
        });
        // The mask must directly follow its picture, since the frames are stored as pairs.
        frames.push_back(std::move(picture));
        frames.push_back(std::move(mask));
    }
    return frames;
}

// Owns the arrays that write_sprites() later points to; indices and alpha hold one entry per
// pixel, row by row.
struct PalettisedFrame {
    std::vector<u16> palette;
    std::vector<u8> indices, alpha;
};

// Builds both forms of the glow in one pass, so their shapes and colours agree: the palettised
// frames are returned and the plain ones appended to *plain, which must not be null.
std::vector<PalettisedFrame> glow_frames(std::vector<Canvas>* plain) {
    std::vector<PalettisedFrame> frames;
    for (i32 i = 0; i < 4; ++i) {
        PalettisedFrame f;
        for (i32 k = 0; k < 16; ++k) f.palette.push_back(img_pixel(8 + k, 14 + k, 31));
        Canvas c(24, 24, KEY);
        // The radii are 8, 9.5, 11 and 9.5: the last frame repeats the second, so the pulse
        // shrinks back before it starts over.
        const double radius = 8 + (i == 3 ? 1 : i) * 1.5;
        for (i32 y = 0; y < 24; ++y)
            for (i32 x = 0; x < 24; ++x) {
                const double r = dist(x + 0.5, y + 0.5, 12, 12);
                const double t = r >= radius ? 0 : 1 - r / radius;
                // The factor just under 16 keeps the index within the 16 palette entries even at t
                // = 1. At r = 0.71 and radius 8, t is about 0.91, so the index is 14 and the alpha
                // 28.
                const u8 index = static_cast<u8>(t * 15.99);
                f.indices.push_back(index);
                f.alpha.push_back(static_cast<u8>(t * 31));
                // The plain form has no alpha, so pixels outside the glow keep the key colour.
                if (t > 0) c.put(x, y, f.palette[index]);
            }
        plain->push_back(std::move(c));
        frames.push_back(std::move(f));
    }
    return frames;
}

// The entries only point into the canvases' pixels, so the canvases must stay alive and unchanged
// until the sprite file is written.
std::vector<SpriteFrameSource> sources(const std::vector<Canvas>& frames) {
    std::vector<SpriteFrameSource> out;
    for (const Canvas& c : frames) out.push_back({c.w, c.h, c.px.data(), nullptr, 0, nullptr, nullptr});
    return out;
}

bool write_sprites(const std::string& dir) {
    const auto write = [&dir](const char* name, SpriteFileKind kind, const std::vector<SpriteFrameSource>& s) {
        return img_write_sprite_file((dir + name).c_str(), kind, s.data(), static_cast<i32>(s.size())) == 1;
    };
    const std::vector<Canvas> blast = blast_frames(), smoke = smoke_frames();
    std::vector<Canvas> glow_plain;
    const std::vector<PalettisedFrame> glow = glow_frames(&glow_plain);
    std::vector<SpriteFrameSource> glow_sources;
    // These entries borrow from glow in the same way. The 24 x 24 given here must match the size
    // glow_frames() draws.
    for (const PalettisedFrame& f : glow)
        glow_sources.push_back({24, 24, nullptr, f.palette.data(), static_cast<i32>(f.palette.size()), f.indices.data(),
                                f.alpha.data()});
    // Written in this order, stopping at the first failure.
    return write("blast.spr", SPRITE_FILE_PACKED, sources(blast)) &&
           write("smoke.spr", SPRITE_FILE_PLAIN, sources(smoke)) &&
           write("glow.spr", SPRITE_FILE_PLAIN, sources(glow_plain)) &&
           write("glow.S16", SPRITE_FILE_PALETTISED, glow_sources);
}

}  // namespace

int demo_write_cursors(const std::string& root) {
    std::error_code ec;
    // The trailing slashes matter: file names are appended directly to these paths here and in
    // write_sprites().
    const std::string cursor_dir = root + "/data/cursor/", tga_dir = root + "/data/tgas/",
                      anim_dir = root + "/data/anims/";
    for (const std::string& d : {cursor_dir, tga_dir, anim_dir}) std::filesystem::create_directories(d, ec);
    if (ec) return 0;
    for (const char* name : {"cursor", "select", "target", "hover", "load", "prot"}) {
        const std::vector<CursorFrame> frames = cursor_pictures(name);
        for (size_t i = 0; i < frames.size(); ++i) {
            char file[32];
            // Pictures get the odd numbers and their masks the even ones that follow: frame 0 is
            // 01 and 02, frame 2 is 05 and 06.
            std::snprintf(file, sizeof file, "%s%02d.tga", name, static_cast<int>(2 * i + 1));
            if (!frames[i].picture.write(cursor_dir + file)) return 0;
            std::snprintf(file, sizeof file, "%s%02d.tga", name, static_cast<int>(2 * i + 2));
            if (!frames[i].mask.write(cursor_dir + file)) return 0;
        }
    }
    const struct {
        const char* name;
        i32 w, h;
    } screens[] = {{"load640.tga", 640, 480}, {"jfldng.tga", 800, 600}, {"load1024.tga", 1024, 768}};
    for (const auto& s : screens)
        if (!loading_picture(s.w, s.h).write(tga_dir + s.name)) return 0;
    return strip_picture().write(tga_dir + "strip.tga") && border_picture().write(tga_dir + "border.tga") &&
           write_sprites(anim_dir);
}
