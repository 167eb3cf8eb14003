// The player scrolls to the demo's model corner: the fuel depot, read from a
// LightWave object whose side file lays its red band on it, stands there on
// screen beside the models of the game's own format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/x_session.h"

namespace {

using namespace e2e;

// The mission view of an 800 x 600 window: below the menu bar, above the
// lower panel, whose mini-map marks the other side and the view in red.
constexpr int VIEW_TOP = 18, VIEW_BOTTOM = 449;

// The depot's band in the view: strongly red, little green or blue, whatever
// the light.
int band_pixels(const Shot& s) {
    int n = 0;
    for (int y = VIEW_TOP; y < std::min(VIEW_BOTTOM, s.h); ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* p = s.at(x, y);
            n += p[0] > 110 && p[1] * 10 < p[0] * 3 && p[2] * 10 < p[0] * 3;
        }
    return n;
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

}  // namespace
