// The demo's airfield as a player watches it in a real X window: scrolled
// north to the runway, the plane flying in lands on it and parks; the player
// clicks the parked plane and sends it off, and it leaves the runway. Then,
// scrolled south to the troop truck, its squad stands on the ground beside
// it. The game runs in real time, so every wait is a bounded poll.
#include <algorithm>
#include <string>
#include <vector>

#include "app/x_session.h"

namespace airfield_e2e_test_cpp {

namespace {

using namespace e2e;

// The demo art's colours as the 5-bit display shows them: the US green of
// every US vehicle, the runway's roof and light stripe, the truck's cab and
// a soldier's face.
// A 5-bit channel v shows as 8 v or, widened, 8 v + v / 4.
bool shows(const unsigned char* p, int r, int g, int b) { return near(p, 8 * r + r / 8, 8 * g + g / 8, 8 * b + b / 8, 6); }
bool us_green(const unsigned char* p) { return near(p, 8 * 8 + 1, 8 * 14 + 2, 8 * 6 + 1, 10); }
bool runway_stripe(const unsigned char* p) { return shows(p, 28, 28, 28); }
bool truck_cab(const unsigned char* p) { return shows(p, 12, 14, 18); }
bool soldier_face(const unsigned char* p) { return shows(p, 20, 16, 12); }

struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

// How much of row y shows the runway's stripe, and from where to where.
struct StripeRun {
    int n = 0, first = 0, last = -1;
};

StripeRun stripe_in_row(const Shot& s, int y) {
    StripeRun r{0, s.w, -1};
    for (int x = 0; x < s.w; ++x)
        if (runway_stripe(s.at(x, y))) {
            ++r.n;
            r.first = std::min(r.first, x);
            r.last = std::max(r.last, x);
        }
    return r;
}

// The runway's roof in the picture: its stripe is a long light row (a
// 256-wide picture drawn at full size) with the roof 42 rows above and 6
// below it. Empty while no whole runway is in view.
Box runway_roof(const Shot& s) {
    for (int y = 60; y < s.h - 10; ++y) {
        const StripeRun r = stripe_in_row(s, y);
        if (r.n >= 200 && r.last - r.first < 300) return Box{r.first + 2, y - 38, r.last - 2, y - 4};
    }
    return Box{};
}

// The part of the runway's stripe in view, cut by the screen's edge or not.
Box runway_stripe_row(const Shot& s) {
    for (int y = 30; y < s.h; ++y) {
        const StripeRun r = stripe_in_row(s, y);
        if (r.n >= 40 && r.n >= (r.last - r.first) * 3 / 4) return Box{r.first, y, r.last, y};
    }
    return Box{};
}

// US-green pixels inside a box, and where they lie.
int green_in(const Shot& s, const Box& b, int* cx = nullptr, int* cy = nullptr) {
    long n = 0, sx = 0, sy = 0;
    for (int y = std::max(b.y0, 0); y <= std::min(b.y1, s.h - 1); ++y)
        for (int x = std::max(b.x0, 0); x <= std::min(b.x1, s.w - 1); ++x)
            if (us_green(s.at(x, y))) {
                ++n;
                sx += x;
                sy += y;
            }
    if (n > 0 && cx && cy) {
        *cx = static_cast<int>(sx / n);
        *cy = static_cast<int>(sy / n);
    }
    return static_cast<int>(n);
}

// Truck cabs with soldiers' faces within `reach` pixels of them.
int soldiers_by_a_truck(const Shot& s, int reach) {
    std::vector<std::pair<int, int>> cabs, faces;
    for (int y = 20; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            if (truck_cab(s.at(x, y))) cabs.emplace_back(x, y);
            if (soldier_face(s.at(x, y))) faces.emplace_back(x, y);
        }
    int n = 0;
    for (const auto& f : faces)
        n += std::any_of(cabs.begin(), cabs.end(), [&](const std::pair<int, int>& c) {
            return std::abs(c.first - f.first) <= reach && std::abs(c.second - f.second) <= reach;
        });
    return n;
}

TEST(AirfieldEndToEnd, APlaneLandsAndTakesOffAgainAndTheSquadStandsByItsTruck) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // The airfield lies north-east of the opening view: right a little, then
    // north in short taps until the whole runway is in view, clear of the
    // screen's top; sideways again while it is cut by an edge.
    note("scrolling north to the airfield");
    Shot shot;
    Box runway;
    // The arrow keys scroll at a pace per second: on a busy machine a short
    // press falls within one slow frame and moves the view a few units only.
    s.press_for("Right", 120);
    for (int tap = 0; tap < 60; ++tap) {
        pause_ms(300);
        if (!s.shoot(&shot, "north")) continue;
        runway = runway_roof(shot);
        if (!runway.empty() && runway.y0 > 120) break;
        const Box cut = runway_stripe_row(shot);
        if (!cut.empty() && cut.x1 > shot.w - 20)
            s.press_for("Right", 150);
        else if (!cut.empty() && cut.x0 < 20)
            s.press_for("Left", 150);
        else
            s.press_for("Up", 250);
    }
    ASSERT_FALSE(runway.empty()) << "no runway came into view\n" << s.log();
    s.point(shot.w / 2, shot.h / 2);  // the pointer off the edges: they scroll the view
    pause_ms(500);
    ASSERT_TRUE(s.shoot(&shot, "airfield"));
    runway = runway_roof(shot);
    ASSERT_FALSE(runway.empty()) << "the view moved on past the runway";
    char where[128];
    std::snprintf(where, sizeof where, "runway roof at (%d, %d)-(%d, %d)", runway.x0, runway.y0, runway.x1, runway.y1);
    note(where);

    // The plane flying in comes down on the runway and stays: a plane's worth
    // of US green on the roof in several shots in a row.
    int plane_x = 0, plane_y = 0, parked_shots = 0;
    const bool landed = s.wait_for(90000, &shot, [&](const Shot& now) {
        const Box roof = runway_roof(now);
        parked_shots = !roof.empty() && green_in(now, roof, &plane_x, &plane_y) >= 40 ? parked_shots + 1 : 0;
        return parked_shots >= 6;
    });
    ASSERT_TRUE(landed) << "no plane came to rest on the runway\n" << s.log();
    runway = runway_roof(shot);
    std::snprintf(where, sizeof where, "a plane parked on the runway at (%d, %d)", plane_x, plane_y);
    note(where);

    // The player clicks the plane and then open ground to the north-west: it
    // taxis off to take off. Tried again if a click went astray.
    bool left = false;
    for (int attempt = 0; attempt < 3 && !left; ++attempt) {
        note("selecting the plane and sending it off");
        s.click(plane_x, plane_y);
        pause_ms(500);
        s.click(std::max(60, runway.x0 - 100), std::max(80, runway.y0 - 120));
        s.point(shot.w / 2, shot.h / 2);
        int clear_shots = 0;
        left = s.wait_for(20000, &shot, [&](const Shot& now) {
            const Box roof = runway_roof(now);
            clear_shots = !roof.empty() && green_in(now, roof) < 10 ? clear_shots + 1 : 0;
            return clear_shots >= 3;
        });
    }
    EXPECT_TRUE(left) << "the plane never left the runway\n" << s.log();

    // South in short taps until the troop truck is in view with its squad
    // out beside it.
    note("scrolling south to the troop truck");
    int soldiers = 0;
    for (int tap = 0; tap < 120 && soldiers < 6; ++tap) {
        s.press_for("Down", 120);
        pause_ms(300);
        if (s.shoot(&shot, "south")) soldiers = soldiers_by_a_truck(shot, 40);
    }
    char found[64];
    std::snprintf(found, sizeof found, "%d soldier pixels by a truck", soldiers);
    note(found);
    EXPECT_GE(soldiers, 6) << "no squad on the ground by its truck\n" << s.log();
}

}  // namespace

}  // namespace airfield_e2e_test_cpp
