// The chat line of a network game in play, with real keys in real X
// windows: two copies of the game on one machine, the host's line reaching
// the joined player and a private line going back, each copy showing its
// own line and the other's in the box over the game.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/demo_screens.h"
#include "app/deploy_view.h"
#include "support/golden_frames.h"

namespace chat_e2e_test_cpp {

namespace {

using namespace e2e;

// The chat box over the game in an 800 x 600 window: centred on the view,
// under the menu bar, one line taller than its 82 pixels. The host's box lies
// clear of the joiner's window, the joiner's stands in front.
constexpr int BOX_LEFT = 800 / 2 - 286, BOX_TOP = 600 / 2 - 260 + 18, BOX_W = 533, BOX_H = 92;

// The box darkens what lies under it by half, so only its letters have a
// channel above 127: they are kept in 5:5:5, everything else is 0.
std::vector<u16> box_letters(const Shot& s) {
    std::vector<u16> out(static_cast<size_t>(BOX_W) * BOX_H, 0);
    if (s.w < BOX_LEFT + BOX_W || s.h < BOX_TOP + BOX_H) return out;
    for (int y = 0; y < BOX_H; ++y)
        for (int x = 0; x < BOX_W; ++x) {
            const unsigned char* p = s.at(BOX_LEFT + x, BOX_TOP + y);
            if (std::max({p[0], p[1], p[2]}) < 136) continue;
            out[static_cast<size_t>(y) * BOX_W + x] =
                static_cast<u16>((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | p[2] >> 3);
        }
    return out;
}

int letter_pixels(const std::vector<u16>& letters) {
    return static_cast<int>(std::count_if(letters.begin(), letters.end(), [](u16 p) { return p != 0; }));
}

// Waits until the box of the copy shows the letters of the golden `name`
// and nothing else that is bright. DUNMERE_REGENERATE_GOLDENS writes them
// instead, once the box has stood still for a while.
::testing::AssertionResult box_shows(Session& s, const char* name, int ms = 10000) {
    const std::string path = golden_path(DUNMERE_FIXTURES, name);
    Shot shot;
    if (golden_regenerating()) {
        pause_ms(3000);
        if (!s.shoot(&shot, name) || letter_pixels(box_letters(shot)) == 0)
            return ::testing::AssertionFailure() << "nothing in the box to write as " << name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        golden_dump_frame(name, box_letters(shot));
        return golden_write(path, BOX_W, BOX_H, box_letters(shot))
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "cannot write " << path;
    }
    const std::vector<u16> golden = golden_read(path, BOX_W, BOX_H);
    if (golden.empty()) return ::testing::AssertionFailure() << "no golden " << path;
    if (s.wait_for(ms, &shot,
                   [&](const Shot& now) { return golden_differing_pixels(box_letters(now), golden) == 0; }))
        return ::testing::AssertionSuccess();
    golden_dump_frame(name, box_letters(shot));
    return ::testing::AssertionFailure()
           << "the box does not show " << name << ": " << golden_differing_pixels(box_letters(shot), golden)
           << " pixels differ\n"
           << s.log();
}

// Both copies in the lobbies, then in the mission, on a fast clock: the
// lobby and the mission's start take a quarter of the time.
::testing::AssertionResult play_network_mission(NetworkGame& game) {
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    if (!lobbies) return lobbies;
    return ready_on_both(game);
}

TEST(ChatEndToEnd, ALineToAllAndAPrivateLineTypedInPlayReachTheOtherPlayer) {
    NetworkGame game;
    ASSERT_TRUE(play_network_mission(game));
    Session &host = game.host(), &joiner = *game.joiner;

    note("the host opens the chat line with Enter");
    // A key can land while the mission is still busy starting: three tries.
    ::testing::AssertionResult open = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        host.type({"Return"});
        open = box_shows(host, "chat_entry_open", 4000);
    }
    ASSERT_TRUE(open) << "Enter does not open the chat line";
    note("types a line and sends it");
    host.type({"h", "e", "l", "l", "o", "space", "t", "h", "e", "r", "e", "Return"});
    EXPECT_TRUE(box_shows(host, "chat_public_line")) << "the host's own line";
    // The line opened the joiner's chat line too: its keys go to it at once.
    EXPECT_TRUE(box_shows(joiner, "chat_public_line")) << "the joiner's box";

    note("the joiner starts a line to slot 1 with Tab and 1, and sends it");
    joiner.type({"Tab+1", "space", "o", "n", "space", "m", "y", "space", "w", "a", "y", "shift+1", "Return"});
    EXPECT_TRUE(box_shows(joiner, "chat_private_sent")) << "the joiner's own private line";
    EXPECT_TRUE(box_shows(host, "chat_private_received")) << "the host's box";
}

// Typed into the chat line, A and S are letters: with units selected they
// open no attack pick; once the line is closed again, A opens it.
// The network map places no unit of the players': a tank from the
// headquarters' deploy panel, which the view opens on, through its queue.
::testing::AssertionResult train_a_tank(Session& s) {
    Shot before, shot;
    if (!s.shoot(&before, "before")) return ::testing::AssertionFailure() << "no picture\n" << s.log();
    const auto queued = [&](const Shot& now) { return changed(now, before, QUEUE_X, QUEUE_Y, QUEUE_W, QUEUE_H); };
    bool in_queue = false;
    for (int attempt = 0; attempt < 3 && !in_queue; ++attempt) {
        s.click(slot_x(2) + SLOT_SIZE / 2, slot_y(2) + SLOT_SIZE / 2);
        in_queue = s.wait_for(5000, &shot, [&](const Shot& now) { return queued(now) > QUEUE_W * QUEUE_H / 4; });
    }
    if (!in_queue) return ::testing::AssertionFailure() << "no tank in the queue\n" << s.log();
    if (!s.wait_for(300000, &shot, [&](const Shot& now) { return queued(now) < QUEUE_W * QUEUE_H / 20; }))
        return ::testing::AssertionFailure() << "the tank never left the queue\n" << s.log();
    pause_ms(3000);  // it drives clear of the headquarters
    return ::testing::AssertionSuccess();
}

TEST(ChatEndToEnd, LettersTypedIntoTheChatLineOpenNoAttack) {
    NetworkGame game;
    ASSERT_TRUE(play_network_mission(game));
    Session& joiner = *game.joiner;  // its window stands in front
    joiner.raise();
    pause_ms(2000);
    note("the joiner trains a tank");
    ASSERT_TRUE(train_a_tank(joiner));
    note("the joiner selects its land units with Ctrl+A and opens the chat line");
    joiner.type({"ctrl+a"});
    joiner.type({"Return"});
    pause_ms(1000);
    note("types a and s");
    joiner.type({"a", "s", "a"});
    Shot shot;
    EXPECT_FALSE(joiner.wait_for(3000, &shot, target_panel_shown))
        << "a letter typed into the chat line opened the attack pick\n" << joiner.log();
    note("empties the line and closes it");
    joiner.type({"BackSpace", "BackSpace", "BackSpace", "Return"});
    pause_ms(1000);
    note("A: the attack pick");
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        joiner.press("a");
        opened = joiner.wait_for(3000, &shot, target_panel_shown);
    }
    EXPECT_TRUE(opened) << "out of the chat line A opens no attack pick (" << target_band_pixels(shot)
                        << " band pixels): was anything selected?\n" << joiner.log();
}

}  // namespace

}  // namespace chat_e2e_test_cpp
