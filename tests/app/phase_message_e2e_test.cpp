// The demo mission's phase message as a player meets it in a real X window:
// nobody gives an order until the I.L.A. tank Red 1 reaches the east end of
// the bridge and the message pops up over the game. Its page button opens
// the briefing page, whose PHASE PLAN button shows the Phase Plan screen
// with the phases' statuses; Esc leaves the plan, BACK TO THE BATTLE the
// page, Enter answers the message, and the game plays on. The game runs in
// real time, so every wait is a bounded poll.
#include <string>

#include "app/demo_screens.h"
#include "app/x_session.h"

namespace phase_message_e2e_test_cpp {

namespace {

using namespace e2e;


// The box's text: light, smoothed letters with a shadow on the dark face,
// in the rows above its buttons.
int text_ink(const Shot& s, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return ink;
}
bool message_shown(const Shot& s) { return box_shown(s) && text_ink(s, BOX_X + 20, BOX_Y + 20, BOX_X + 300, BUTTON_ROW - 10) > 150; }

// The briefing page fills the screen with the menus' blue and shows its two
// plates, the upper one PHASE PLAN at (220, 320), the lower BACK TO THE
// BATTLE at (220, 380), each 220 x 40 with its label written in yellow.
// Its briefing text stands in three lines from (60, 80) on.
int yellow_ink(const Shot& s, int x0, int y0, int x1, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 180 && p[1] > 140 && p[2] < 140;
        }
    return ink;
}
int label_ink(const Shot& s, int plate_y) { return yellow_ink(s, 225, plate_y + 5, 435, plate_y + 35); }
bool page_shown(const Shot& s) {
    if (!menu_shown(s) || label_ink(s, 320) <= 40 || label_ink(s, 380) <= 40) return false;
    for (int line = 0; line < 3; ++line)
        if (yellow_ink(s, 60, 62 + 20 * line, 560, 80 + 20 * line) <= 100) return false;
    return true;
}

// The plan's status column: "In Progress" in green, "Incomplete" in red.
struct StatusInk {
    int red = 0, green = 0;
};
StatusInk status_ink(const Shot& s) {
    StatusInk ink;
    for (int y = 120; y < 300; ++y)
        for (int x = 650; x < 800; ++x) {
            const unsigned char* p = s.at(x, y);
            if (p[0] > 150 && p[1] < 90) ++ink.red;
            if (p[1] > 90 && p[0] < 90 && p[1] >= p[2]) ++ink.green;
        }
    return ink;
}
bool plan_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600 || page_shown(s)) return false;
    const StatusInk ink = status_ink(s);
    return ink.red > 20 && ink.green > 10;
}

TEST(PhaseMessageEndToEnd, TheBridgeMessageOffersThePhasePlanAndTheGamePlaysOn) {
    GameRun game;
    game.mission_messages = true;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    s.point(400, 300);  // mid-view, where the pointer scrolls nothing

    // Red 1 comes within reach of the bridge's east end some 170 steps (under
    // ten seconds) in; under the sanitizers the game may run slower.
    note("waiting for the bridge message");
    Shot shot;
    ASSERT_TRUE(s.wait_for(60000, &shot, message_shown)) << "no phase message\n" << s.log();
    note("the bridge message is up");

    note("page button");
    s.click(PAGE_BUTTON_X, PAGE_BUTTON_Y);
    ASSERT_TRUE(s.wait_for(10000, &shot, page_shown)) << "no briefing page\n" << s.log();

    note("PHASE PLAN");
    s.click(320, 340);
    ASSERT_TRUE(s.wait_for(10000, &shot, plan_shown)) << "no phase plan\n" << s.log();
    const StatusInk ink = status_ink(shot);
    EXPECT_GT(ink.green, 10) << "the bridge phase is in progress";
    EXPECT_GT(ink.red, 20) << "the east bank is still to do";
    // The phases' texts, in grey, end before the status column.
    int grey = 0;
    for (int y = 125; y < 200; ++y)
        for (int x = 645; x < 800; ++x) grey += near(shot.at(x, y), 127, 127, 127, 24);
    EXPECT_LT(grey, 10) << "a phase's text runs into its status";

    note("Esc leaves the plan");
    s.point(400, 100);
    s.press("Escape");
    ASSERT_TRUE(s.wait_for(10000, &shot, page_shown)) << "the page did not come back\n" << s.log();

    note("BACK TO THE BATTLE");
    s.click(320, 400);
    ASSERT_TRUE(s.wait_for(10000, &shot, message_shown)) << "the message did not come back\n" << s.log();

    note("Enter answers the message");
    s.point(400, 100);
    s.press("Return");
    ASSERT_TRUE(s.wait_for(10000, &shot, [](const Shot& now) { return !box_shown(now) && !menu_shown(now); }))
        << "the message stayed\n" << s.log();
    pause_ms(1500);
    EXPECT_FALSE(s.game().ended()) << "the game plays on\n" << s.log();
    ASSERT_TRUE(s.shoot(&shot, "after"));
    EXPECT_FALSE(box_shown(shot));
    EXPECT_FALSE(menu_shown(shot));
}

}  // namespace

}  // namespace phase_message_e2e_test_cpp
