#pragma once
// What the end-to-end tests see of the demo's message box over a mission, of
// its debrief, and of a network game's lobbies (two copies of the game on one
// machine).
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/x_session.h"
#include "net/net_screens.h"
#include "support/session_peer.h"

namespace e2e {

// The modal popup stands at its default place, centred 160 pixels down; the
// demo's fonts put its button row 220 pixels into the box. Its page button
// is taken at the row's left end.
constexpr int BOX_X = 240, BOX_Y = 160, BUTTON_ROW = BOX_Y + 220;
constexpr int PAGE_BUTTON_X = BOX_X + 39, PAGE_BUTTON_Y = BUTTON_ROW + 12;

// A row of the box's light rim.
inline bool rim_at(const Shot& s, int y) {
    int rim = 0;
    for (int x = 250; x < 590; ++x) rim += near(s.at(x, y), 14 << 3, 18 << 3, 24 << 3, 10);
    return rim >= 320;
}
inline bool box_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    for (int y = BOX_Y - 10; y < BOX_Y + 60; ++y)
        if (rim_at(s, y)) return true;
    return false;
}

inline bool mission_message_shown(const Shot& s) {
    if (!box_shown(s) || menu_shown(s)) return false;
    int ink = 0;
    for (int y = BOX_Y + 20; y < BUTTON_ROW - 10; ++y)
        for (int x = BOX_X + 20; x < BOX_X + 300; ++x) {
            const unsigned char* p = s.at(x, y);
            ink += p[0] > 170 && p[1] > 170 && p[2] > 170;
        }
    return ink > 150;
}

// The box a mission opens paused under: 600 wide from x 100, its light rim
// along the top edge; with a campaign mission's objectives (in light
// letters in its lower rows) 300 high from y 113, without them (a
// skirmish's hint alone) shorter and lower, from y 158.
inline bool pause_box_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    for (int y = 111; y <= 160; ++y) {
        int rim = 0;
        for (int x = 100; x < 700; ++x) rim += near(s.at(x, y), 17 << 3, 20 << 3, 14 << 3, 10);
        if (rim >= 560) return true;
    }
    return false;
}
// The victory picture over the mission, 360 x 340 from the middle less
// (172, 242), filled with bands of dark green from (3, 10, 5) down, with
// VICTORY large across it in pale green: the dark green alone is also what
// woods under the dusk show once the map is uncovered behind the boxes.
inline bool victory_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    int green = 0, ink = 0;
    for (int y = 70; y < 380; ++y)
        for (int x = 240; x < 570; ++x) {
            const unsigned char* p = s.at(x, y);
            if ((x | y) % 2 == 0) green += p[0] <= 32 && p[1] >= 48 && p[1] <= 96 && p[2] <= 48 && p[1] > p[0] + 40;
            ink += p[1] >= 230 && p[0] >= 140 && p[0] <= 190 && p[2] >= 140 && p[2] <= 190;
        }
    return green > 165 * 155 / 2 && ink >= 300;
}

// The defeat picture in the same place, in bands of dark red from
// (11, 3, 3) down.
inline bool defeat_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    int red = 0;
    for (int y = 70; y < 380; y += 2)
        for (int x = 240; x < 570; x += 2) {
            const unsigned char* p = s.at(x, y);
            red += p[0] >= 24 && p[0] <= 96 && p[1] <= 32 && p[2] <= 32 && p[0] > p[1] + 20;
        }
    return red > 165 * 155 / 2;
}

// The demo's set-up screen: dark olive ground and the green Start plate.
inline bool skirmish_setup_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    const unsigned char* ground = s.at(20, 301);
    const unsigned char* start = s.at(470, 590);
    return near(ground, 32, 40, 24, 16) && start[1] > 80 && start[0] < 60;
}
// The demo's debrief art: the emblem's plate at (93, 210), the buttons'
// plates (6, 10, 16) and the scroll arrows' ink (20, 24, 30).
inline bool plate(const unsigned char* p) { return near(p, 6 << 3, 10 << 3, 16 << 3, 10); }
inline bool debrief_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(97, 214), 10 << 3, 14 << 3, 22 << 3, 10) && plate(s.at(4, 596));
}
inline bool statistics_shown(const Shot& s) {
    return debrief_shown(s) && near(s.at(737, 168), 20 << 3, 24 << 3, 30 << 3, 12) &&
           near(s.at(737, 428), 20 << 3, 24 << 3, 30 << 3, 12);
}

// The lobby's demo art: the host's steel ground or a joined player's olive
// one, with the players' panel lit.
inline bool host_lobby_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(20, 301), 28, 36, 60, 10) &&
           near(s.at(700, 560), 48, 64, 96, 10);
}
inline bool client_lobby_shown(const Shot& s) {
    return s.w >= 800 && s.h >= 600 && near(s.at(20, 301), 36, 44, 28, 10) &&
           near(s.at(700, 560), 64, 80, 56, 10);
}
// The players' lines (their letters stand above the line's place): the own
// one red, another one light (waiting) or green (ready).
inline int lit_pixels(const Shot& s, int y, bool red) {
    int n = 0;
    for (int yy = y - 12; yy < y + 2; ++yy)
        for (int x = 538; x < 790; ++x) {
            const unsigned char* p = s.at(x, yy);
            n += red ? (p[0] > 150 && p[1] < 120) : p[1] > 150;
        }
    return n;
}
inline bool both_listed(const Shot& s) {
    return lit_pixels(s, 502, true) > 60 && lit_pixels(s, 519, false) > 60;
}

// Two copies on one machine: each binds the same port on an address of its
// own (the settings say which), and the joining program's search of the
// local network goes where the settings say, to the host at 127.0.0.1 on
// that port, never to a real network.
inline void write_network_settings(const std::string& config, const char* address, u16 port,
                                   const char* search = "127.0.0.1") {
    std::filesystem::create_directories(config + "/dunmere");
    std::ofstream(config + "/dunmere/registry") << "NetAddress=" << address << "\nNetPort=" << port
                                                << "\nNetSearchAddress=" << search << "\n";
}

// The join flow's list of the sessions found: light text (white, or lit
// green or red) in a row's band shows that row.
inline bool session_row_shown(const Shot& s, int row) {
    if (s.w < 800 || s.h < 600) return false;
    const int top = NET_SESSION_ROW_Y + NET_SESSION_ROW_STEP * row;
    int lit = 0;
    for (int y = top; y < top + NET_SESSION_ROW_H; ++y)
        for (int x = NET_SESSION_TEXT_X; x < NET_SESSION_TEXT_X + 200; ++x)
            lit += std::max({s.at(x, y)[0], s.at(x, y)[1], s.at(x, y)[2]}) > 180;
    return lit > 40;
}

// The join address prompt: its frame's rim, tinted light red over the black
// the prompt stands on.
inline bool address_prompt_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600) return false;
    int rim = 0;
    for (int x = NET_ADDRESS_FRAME_X + 4; x < NET_ADDRESS_FRAME_X + NET_ADDRESS_FRAME_W - 4; ++x)
        rim += near(s.at(x, NET_ADDRESS_FRAME_Y), 20 << 3, 8 << 3, 8 << 3, 12);
    return rim > NET_ADDRESS_FRAME_W / 2;
}

inline bool mission_started(const std::string& root) {
    const std::string snapshot = root + "/data/gamesave/scrnshot.tga";
    return std::filesystem::exists(snapshot) && std::filesystem::file_size(snapshot) == 18 + 320 * 256 * 2;
}

// From the main menu: SKIRMISH, then Start at the easiest level, as the
// set-up opens, until the skirmish is under way.
inline ::testing::AssertionResult start_skirmish_from_the_menu(GameRun& run, Shot* shot) {
    Session& s = run.session;
    note("SKIRMISH");
    s.click(300, 350);
    if (!s.wait_for(30000, shot, skirmish_setup_shown)) return ::testing::AssertionFailure() << "no set-up screen\n" << s.log();
    note("set-up shown, the easiest level as it opens; Start");
    std::filesystem::remove(run.snapshot_path);
    s.click(470, 590);
    if (!s.wait_for(120000, shot, [&](const Shot&) { return mission_started(run.folder.root()); }))
        return ::testing::AssertionFailure() << "the skirmish did not start\n" << s.log();
    return ::testing::AssertionSuccess();
}

// A box over the play (a mission's objectives, briefing and news, a
// skirmish's opening hint) is read and closed with Enter.
inline bool close_box_over_the_play(Session& s, const Shot& shot) {
    if (!pause_box_shown(shot) && !mission_message_shown(shot)) return false;
    note("a box over the play: Enter");
    s.point(400, 100);
    s.press("Return");
    return true;
}

// A network game of two copies in one X server: the menu program hosts from
// the main menu's HOST, `dunmere -G1` joins. The joiner's folder is made only
// once the host runs, since a folder points the settings at itself.
struct NetworkGame {
    GameRun run;  // the host
    u16 port = session_free_port();
    // The joiner as a player at another machine: dunmere2 from its main
    // menu's JOIN, searching where its settings say, on an address of its
    // own apart from the host's.
    bool join_from_menu = false;
    std::unique_ptr<TempFolder> join_folder;
    std::unique_ptr<Session> joiner;
    Session& host() { return run.session; }
};

// Up to both lobbies listing both players; the host's window stands at the
// screen's corner, the joiner's over it to the lower right.
inline ::testing::AssertionResult join_from_the_menu(NetworkGame& g);
inline ::testing::AssertionResult open_network_lobbies(NetworkGame& g) {
    const char* host_address = g.join_from_menu ? "127.0.0.2" : "127.0.0.1";
    write_network_settings(g.run.folder.config(), host_address, g.port);
    Shot shot;
    if (::testing::AssertionResult up = open_main_menu(g.run, &shot); !up) return up;
    Session& host = g.host();
    note("main menu; HOST");
    host.click(300, 575);
    if (!host.wait_for(30000, &shot, host_lobby_shown))
        return ::testing::AssertionFailure() << "no host lobby\n" << host.log();
    std::filesystem::remove(g.run.snapshot_path);

    note("the joining program");
    g.join_folder = std::make_unique<TempFolder>();  // its own settings and data, from here on
    const std::string root = g.join_folder->root();
    if (!copy_demo_data(root)) return ::testing::AssertionFailure() << "no demo data set";
    quiet_mission_messages(root);
    std::filesystem::create_directories(root + "/data/gamesave");
    write_network_settings(g.join_folder->config(), g.join_from_menu ? "127.0.0.3" : "127.0.0.2", g.port,
                           host_address);
    g.joiner = std::make_unique<Session>(g.run.server.display(), g.join_folder->path());
    Session& joiner = *g.joiner;
    const bool started = g.join_from_menu
                             ? joiner.start(root)
                             : joiner.start_program(std::string(DUNMERE_BIN_DIR) + "/src/dunmere", {"dunmere", "-G1"}, root);
    if (!started) return ::testing::AssertionFailure() << "the joining program did not start";
    if (!joiner.find_window(60000))
        return ::testing::AssertionFailure() << "no joiner window\n" << joiner.log();
    // Side by side as far as the screen allows: the joiner's Ready button
    // and players' lines then lie outside the host's window.
    host.move_to(0, 0);
    joiner.move_to(224, 168);
    if (g.join_from_menu) {
        if (::testing::AssertionResult in = join_from_the_menu(g); !in) return in;
    } else {
        note("the joiner finds the host on its own and comes in");
        if (!joiner.wait_for(30000, &shot, client_lobby_shown))
            return ::testing::AssertionFailure() << "no lobby\n" << joiner.log();
    }

    note("both lobbies list both players");
    if (!joiner.wait_for(15000, &shot, both_listed))
        return ::testing::AssertionFailure() << "the joiner's lobby lists one player";
    // The windows overlap: the host's comes forward.
    host.raise();
    if (!host.wait_for(15000, &shot, both_listed))
        return ::testing::AssertionFailure() << "the host's lobby lists one player\n" << host.log();
    return ::testing::AssertionSuccess();
}

// The joiner's player at his main menu: JOIN, Return at the address prompt
// (search the local network), and a click on the host's session in the list,
// until his lobby shows.
inline ::testing::AssertionResult join_from_the_menu_once(NetworkGame& g);
inline ::testing::AssertionResult join_from_the_menu(NetworkGame& g) {
    // On a busy machine a pick can fall just as the list is asked for
    // afresh, and the join goes back to the main menu: the player tries
    // again from there.
    ::testing::AssertionResult in = ::testing::AssertionFailure();
    for (int round = 0; round < 3 && !in; ++round) in = join_from_the_menu_once(g);
    return in;
}
inline ::testing::AssertionResult join_from_the_menu_once(NetworkGame& g) {
    Session& joiner = *g.joiner;
    Shot shot;
    if (!joiner.wait_for(60000, &shot, menu_shown))
        return ::testing::AssertionFailure() << "no main menu for the joiner\n" << joiner.log();
    note("the joiner's main menu; JOIN");
    joiner.click(500, 575);
    if (!joiner.wait_for(30000, &shot, address_prompt_shown))
        return ::testing::AssertionFailure() << "no address prompt\n" << joiner.log();
    // The prompt stands alone: none of the PLAY button's plate, which
    // stands under the prompt's place on the menu, shows beside its text.
    int plate_left = 0;
    for (int y = 272; y < 308; ++y)
        for (int x = 324; x < NET_ADDRESS_FRAME_X - 2; ++x) plate_left += std::max({shot.at(x, y)[0], shot.at(x, y)[1], shot.at(x, y)[2]}) > 24;
    if (plate_left != 0)
        return ::testing::AssertionFailure() << "the PLAY button shows beside the address prompt (" << plate_left
                                             << " pixels)";
    note("address prompt; Return searches the local network");
    joiner.type({"Return"});
    if (!joiner.wait_for(30000, &shot, [](const Shot& s) { return session_row_shown(s, 0) && session_row_shown(s, 1); }))
        return ::testing::AssertionFailure() << "no list with the host's session\n" << joiner.log();
    note("the host's session is listed; a click on it");
    // Every two seconds the list is asked for afresh and stands empty for a
    // frame: a click that lands there is tried again.
    // On a busy machine a click can also fall while the list is empty.
    for (int attempt = 0; attempt < 4; ++attempt) {
        joiner.wait_for(10000, &shot, [](const Shot& s) { return session_row_shown(s, 0) && session_row_shown(s, 1); });
        joiner.click(NET_SESSION_ROW_X + 120, NET_SESSION_ROW_Y + NET_SESSION_ROW_H / 2);
        if (joiner.wait_for(10000, &shot, client_lobby_shown)) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no lobby after the session was picked\n" << joiner.log();
}

// Ready on both lobbies; true once both copies have started the host's map.
inline ::testing::AssertionResult ready_on_both(NetworkGame& g) {
    note("ready on both");
    Session &host = g.host(), &joiner = *g.joiner;
    host.click(420, 588);
    pause_ms(500);
    joiner.raise();
    joiner.click(420, 588);
    const std::string host_root = g.run.folder.root(), join_root = g.join_folder->root();
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until && !(mission_started(host_root) && mission_started(join_root)) &&
           !host.game().ended() && !joiner.game().ended())
        pause_ms(500);
    if (!mission_started(host_root))
        return ::testing::AssertionFailure() << "the host's map did not start\n" << host.log();
    if (!mission_started(join_root))
        return ::testing::AssertionFailure() << "the joiner's map did not start\n" << joiner.log();
    return ::testing::AssertionSuccess();
}

// The target panel's band in an 800 x 600 window, the demo's red (28, 4, 4)
// across its top: the attack pick is open.
constexpr int TARGET_BAND_X = -156 + 506, TARGET_BAND_Y = 466, TARGET_BAND_W = 270, TARGET_BAND_H = 14;
inline int target_band_pixels(const Shot& s) {
    int n = 0;
    if (s.w < TARGET_BAND_X + TARGET_BAND_W || s.h < TARGET_BAND_Y + TARGET_BAND_H) return 0;
    for (int y = TARGET_BAND_Y; y < TARGET_BAND_Y + TARGET_BAND_H; ++y)
        for (int x = TARGET_BAND_X; x < TARGET_BAND_X + TARGET_BAND_W; ++x) n += near(s.at(x, y), 224, 32, 32, 16);
    return n;
}
inline bool target_panel_shown(const Shot& s) { return target_band_pixels(s) > TARGET_BAND_W * TARGET_BAND_H / 2; }

// The campaign page with its first title written, from (362, 200) up.
inline bool first_title_shown(const Shot& s) {
    if (!menu_shown(s)) return false;
    int light = 0;
    for (int y = 188; y < 203; ++y)
        for (int x = 362; x < 562; ++x) {
            const unsigned char* p = s.at(x, y);
            light += (p[0] > 150 && p[1] > 150 && p[2] > 150) || (p[0] > 170 && p[1] > 140 && p[2] < 110);
        }
    return light > 20;
}

// With more than one unit selected the lower panel shows the task force:
// its name, "Joint Task Force: ...", drawn in a light blue on the plate from
// (387, 500) of an 800 x 600 window.
inline bool task_force_named(const Shot& s) {
    int n = 0;
    for (int y = 494; y < std::min(s.h, 508); ++y)
        for (int x = 385; x < std::min(s.w, 548); ++x) {
            const unsigned char* p = s.at(x, y);
            n += p[2] > 120 && p[2] > p[0] + 60;
        }
    return n > 40;
}

}  // namespace e2e
