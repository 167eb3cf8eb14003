// A network game as two players at two machines start one, in a real X
// server with real input: each copy of the game has an address of its own
// (127.0.0.2 and 127.0.0.3); the host's player hosts from his main menu's
// HOST, the other's JOIN brings up the address prompt (alone on the screen),
// Return searches the local network (the search address of his settings),
// the list shows the host's session and a click joins it; both lobbies list
// both, Ready on both starts the map, and the game runs on both copies until
// the joined player stands down, which ends it on both: the host's won, and
// each copy shows its debrief.
#include "app/demo_screens.h"
#include "app/deploy_view.h"

namespace {

using namespace e2e;

TEST(MenuNetworkGameEndToEnd, TwoCopiesOnTwoAddressesFindEachOtherFromTheMenuAndPlayToTheEnd) {
    // Both copies run on a fast clock: the lobby, the start and the game.
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    NetworkGame game;
    game.join_from_menu = true;
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(lobbies);
    ASSERT_TRUE(ready_on_both(game));
    Session &host = game.host(), &joiner = *game.joiner;
    note("the map is under way on both copies");
    // A minute of the game on the fast clock, past its first barrier.
    pause_ms(15000);
    ASSERT_FALSE(host.game().ended()) << host.log();
    ASSERT_FALSE(joiner.game().ended()) << joiner.log();

    Shot shot;
    joiner.raise();
    ASSERT_TRUE(ask_to_stand_down(joiner, &shot)) << "no stand-down question\n" << joiner.log();
    joiner.press("y");
    EXPECT_TRUE(joiner.wait_for(30000, &shot, debrief_shown)) << "no debrief for the joiner\n" << joiner.log();
    host.raise();
    EXPECT_TRUE(host.wait_for(60000, &shot, debrief_shown)) << "no debrief for the host\n" << host.log();
    EXPECT_FALSE(host.game().ended()) << host.log();
    EXPECT_FALSE(joiner.game().ended()) << joiner.log();
}

}  // namespace

namespace {

using namespace e2e;

// A headquarters seen from above: a plate of one blue-grey that nothing
// else on the map shows. The middle of its pixels in the view, when enough
// of it shows.
bool find_headquarters(const Shot& s, Spot* at) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 30; y < VIEW_BOTTOM && y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (near(s.at(x, y), 99, 99, 115, 6)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 2000) return false;
    *at = Spot{static_cast<int>(sx / n), static_cast<int>(sy / n), static_cast<int>(n)};
    return true;
}

// The host's own tanks beside his headquarters, not the ones on its panel.
std::vector<Spot> tanks_beside(const Shot& s, const Spot& hq) {
    std::vector<Spot> found;
    for (const Spot& t : own_tanks(s))
        if (std::abs(t.x - hq.x) > 66 || std::abs(t.y - hq.y) > 50) found.push_back(t);
    return found;
}

// The mini-map of an 800 x 600 window: its top left corner and how many of
// its pixels a world unit is.
constexpr int MINIMAP_X = 660, MINIMAP_Y = 447;
constexpr double MINIMAP_SCALE = 130.0 / 5120.0;
constexpr int MINIMAP_SIDE = 130;
// The demo network map's headquarters sites, where the players' headquarters
// stand, in world units.
struct Site {
    int x, y;
};
constexpr Site SITES[] = {{400, 2560}, {4200, 2560}, {1200, 700}, {3800, 4400}};
constexpr int SITE_COUNT = 4;

int minimap_x(int world_x) { return MINIMAP_X + static_cast<int>(world_x * MINIMAP_SCALE); }
int minimap_y(int world_y) { return MINIMAP_Y + static_cast<int>(world_y * MINIMAP_SCALE); }

// The headquarters site nearest the middle of the mini-map's red frame of
// what the camera sees: the one the view stands over.
int site_in_view(const Shot& s) {
    long sx = 0, sy = 0, n = 0;
    for (int y = MINIMAP_Y; y < MINIMAP_Y + MINIMAP_SIDE; ++y)
        for (int x = MINIMAP_X; x < MINIMAP_X + MINIMAP_SIDE; ++x)
            if (near(s.at(x, y), 231, 0, 0, 12)) {
                sx += x;
                sy += y;
                ++n;
            }
    if (n < 20) return -1;
    int best = -1;
    long best_d = 0;
    for (int k = 0; k < SITE_COUNT; ++k) {
        const long dx = sx / n - minimap_x(SITES[k].x), dy = sy / n - minimap_y(SITES[k].y);
        if (best < 0 || dx * dx + dy * dy < best_d) {
            best = k;
            best_d = dx * dx + dy * dy;
        }
    }
    return best;
}

// A fight to the end from the mouse: the host trains three tanks from his
// headquarters' deploy panel, picks them, finds the joiner's headquarters
// with right presses on the mini-map and sends the tanks at it with A and a
// click; the game must end on both copies with a debrief. Kept, but not run
// yet: the tanks are not always found beside the headquarters (on some sites
// trees or the supply helicopter stand in the way of the picture test), and
// the joiner's supply helicopter, which counts while it flies, may hold
// his side in the game after his headquarters falls.
TEST(MenuNetworkGameEndToEnd, DISABLED_TheHostsTanksRazeTheJoinersHeadquartersAndTheGameEndsOnBoth) {
    setenv("DUNMERE_CLOCK_SPEED", "4", 1);
    NetworkGame game;
    game.join_from_menu = true;
    const ::testing::AssertionResult lobbies = open_network_lobbies(game);
    unsetenv("DUNMERE_CLOCK_SPEED");
    ASSERT_TRUE(lobbies);
    ASSERT_TRUE(ready_on_both(game));
    Session &host = game.host(), &joiner = *game.joiner;
    Shot shot;
    host.raise();
    note("the host's view opens on his headquarters, selected, with its deploy panel");
    Spot own_hq{};
    int own_site = -1;
    ASSERT_TRUE(host.wait_for(60000, &shot, [&](const Shot& s) {
        own_site = site_in_view(s);
        return find_headquarters(s, &own_hq) && own_site >= 0;
    })) << host.log();

    note("three tanks from the headquarters' deploy panel");
    for (int i = 0; i < 3; ++i) {
        host.click(slot_x(2) + SLOT_SIZE / 2, slot_y(2) + SLOT_SIZE / 2);
        pause_ms(800);
    }
    ASSERT_TRUE(host.wait_for(120000, &shot, [&](const Shot& s) { return tanks_beside(s, own_hq).size() >= 3; }))
        << "no tanks came out\n" << host.log();
    // The tanks drive clear of the headquarters and of each other; taken
    // from a picture where all three stand apart.
    pause_ms(3000);
    std::vector<Spot> tanks;
    ASSERT_TRUE(host.wait_for(60000, &shot, [&](const Shot& s) {
        tanks = tanks_beside(s, own_hq);
        return tanks.size() >= 3;
    })) << host.log();

    note("the tanks selected: a click, then Ctrl-clicks");
    host.click(tanks[0].x, tanks[0].y);
    pause_ms(500);
    for (size_t i = 1; i < tanks.size(); ++i) {
        host.key_down("ctrl");
        host.click(tanks[i].x, tanks[i].y);
        host.key_up("ctrl");
        pause_ms(500);
    }

    note("right presses on the mini-map move the view over the other sites to the joiner's headquarters");
    Spot enemy_hq{};
    bool found = false;
    for (int k = 0; k < SITE_COUNT && !found; ++k) {
        if (k == own_site) continue;
        host.click(minimap_x(SITES[k].x), minimap_y(SITES[k].y), 3);
        found = host.wait_for(8000, &shot, [&](const Shot& s) { return site_in_view(s) == k && find_headquarters(s, &enemy_hq); });
    }
    ASSERT_TRUE(found) << "the joiner's headquarters not found\n" << host.log();

    note("A, and a click on the joiner's headquarters");
    host.press("a");
    pause_ms(500);
    host.click(enemy_hq.x, enemy_hq.y);

    note("the fight runs until the game ends on both copies");
    EXPECT_TRUE(host.wait_for(900000, &shot, debrief_shown)) << "no debrief for the host\n" << host.log();
    joiner.raise();
    EXPECT_TRUE(joiner.wait_for(120000, &shot, debrief_shown)) << "no debrief for the joiner\n" << joiner.log();
    EXPECT_FALSE(host.game().ended()) << host.log();
    EXPECT_FALSE(joiner.game().ended()) << joiner.log();
}

}  // namespace
