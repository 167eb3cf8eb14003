// The player scrolls to the demo's model corner: the fuel depot, read from a
// LightWave object whose side file lays its red band on it, stands there on
// screen beside the models of the game's own format, and the radar read from
// a scene export turns its dish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/x_session.h"

namespace source_models_e2e_test_cpp {

namespace {

using namespace e2e;

// The mission view of an 800 x 600 window: below the menu bar, above the
// lower panel, whose mini-map marks the other side and the view in red.
constexpr int VIEW_TOP = 18, VIEW_BOTTOM = 449;

// The depot's band in the view: strongly red, little green or blue, whatever
// the light.
bool strong_red(const unsigned char* p) { return p[0] > 110 && p[1] * 10 < p[0] * 3 && p[2] * 10 < p[0] * 3; }

int band_pixels(const Shot& s) {
    int n = 0;
    for (int y = VIEW_TOP; y < std::min(VIEW_BOTTOM, s.h); ++y)
        for (int x = 0; x < s.w; ++x) n += strong_red(s.at(x, y));
    return n;
}

// The depot's pale steel and its band: strongly red, with the steel a few
// rows above or below it (the red roofs elsewhere have none).
bool depot_steel(const unsigned char* p) {
    return p[0] > 170 && std::abs(p[0] - p[1]) < 12 && p[2] + 4 < p[0] && p[2] > 150;
}

struct Band {
    int n = 0, x = 0, y = 0;  // pixels and their centre
};

Band depot_band(const Shot& s) {
    Band b;
    long sx = 0, sy = 0;
    for (int y = VIEW_TOP + 8; y < std::min(VIEW_BOTTOM, s.h) - 8; ++y)
        for (int x = 0; x < s.w; ++x) {
            if (!strong_red(s.at(x, y))) continue;
            bool steel = false;
            for (int d = 1; d <= 8 && !steel; ++d) steel = depot_steel(s.at(x, y - d)) || depot_steel(s.at(x, y + d));
            if (!steel) continue;
            ++b.n;
            sx += x;
            sy += y;
        }
    if (b.n > 0) {
        b.x = static_cast<int>(sx / b.n);
        b.y = static_cast<int>(sy / b.n);
    }
    return b;
}

// The radar's dish, light against the grass, in a box round where the radar
// stands: 450 world units east of the depot, which at the opening zoom is
// as many pixels.
std::vector<int> dish_pixels(const Shot& s, const Band& depot) {
    std::vector<int> at;
    const int cx = depot.x + 450, cy = depot.y - 10;
    for (int y = std::max(0, cy - 50); y < std::min(s.h, cy + 50); ++y)
        for (int x = std::max(0, cx - 50); x < std::min(s.w, cx + 50); ++x) {
            const unsigned char* p = s.at(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 180) at.push_back(y * s.w + x);
        }
    return at;
}

// With DUNMERE_FRAME_DUMP set, the shot is kept there to be looked at.
void keep(const Shot& s, const char* name) {
    const char* folder = std::getenv("DUNMERE_FRAME_DUMP");
    if (!folder) return;
    std::ofstream f(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    f << "P6\n" << s.w << " " << s.h << "\n255\n";
    f.write(reinterpret_cast<const char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
}

TEST(SourceModelsEndToEnd, TheLightWaveDepotStandsInTheModelCorner) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    Shot start;
    ASSERT_TRUE(s.shoot(&start, "start"));
    EXPECT_LT(band_pixels(start), 20) << "red before the models are in view";

    // The view starts over the west of the map: straight down to its
    // southern edge, where the models stand.
    note("scrolling south");
    s.press_for("Down", 3000);
    Shot shot;
    int band = 0;
    for (int tries = 0; tries < 20 && band <= 40; ++tries) {
        pause_ms(300);
        if (s.shoot(&shot, "corner")) band = band_pixels(shot);
    }
    keep(shot, "source_models_corner");
    char found[64];
    std::snprintf(found, sizeof found, "band pixels %d", band);
    note(found);
    EXPECT_GT(band, 40) << s.log();
}

TEST(SourceModelsEndToEnd, TheRadarDishTurnsBesideTheDepot) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    // The view starts over the west of the map: straight down to its
    // southern edge, where the models stand above the lower panel.
    note("scrolling south");
    s.press_for("Down", 3000);
    Shot shot;
    Band band;
    for (int tries = 0; tries < 20 && band.n <= 40; ++tries) {
        pause_ms(300);
        if (s.shoot(&shot, "corner")) band = depot_band(shot);
    }
        char found[96];
    std::snprintf(found, sizeof found, "depot band pixels %d about (%d, %d)", band.n, band.x, band.y);
    note(found);
    ASSERT_GT(band.n, 40) << "no depot in view\n" << s.log();

    // The dish turns a full circle in under three seconds: shots a little
    // apart show it in several positions.
    std::set<std::vector<int>> poses;
    int lit = 0;
    for (int k = 0; k < 10; ++k) {
        pause_ms(150);
        if (!s.shoot(&shot, "radar")) continue;
        const std::vector<int> dish = dish_pixels(shot, band);
        lit = std::max(lit, static_cast<int>(dish.size()));
        poses.insert(dish);
    }
    keep(shot, "source_models_radar");
    std::snprintf(found, sizeof found, "%zu dish poses, at most %d dish pixels", poses.size(), lit);
    note(found);
    EXPECT_GT(lit, 20) << "no dish by the depot";
    EXPECT_GE(poses.size(), 3u) << "the dish stands still\n" << s.log();
}

}  // namespace

}  // namespace source_models_e2e_test_cpp
