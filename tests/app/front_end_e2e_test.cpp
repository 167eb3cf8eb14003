// The whole game as a player meets it: dunmere2 in a real X window (a
// virtual X server of our own), real X input, and screenshots of the window.
// From the main menu the player clicks PLAY, waits for the mission view,
// presses Esc, answers the questions and the program ends with code 0, as a
// normal quit does.
//
// This test runs in real time: the game is another process with its own
// clock, so every wait below is a bounded poll.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

namespace {

using Clock = std::chrono::steady_clock;

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Progress for whoever reads a failed run's log.
void note(const char* what) {
    static const auto start = Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::fprintf(stderr, "[e2e %6.1f s] %s\n", static_cast<double>(ms) / 1000.0, what);
}

// Output and exit status of a short shell command.
struct CommandResult {
    std::string out;
    int status;
};
CommandResult run(const std::string& command) {
    CommandResult r{"", -1};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool have_tool(const char* name) { return run(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0; }

// A child process that is stopped when this goes away.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }
    void adopt(pid_t pid) { pid_ = pid; }
    pid_t pid() const { return pid_; }
    // True once the process has ended; its exit code (-1: killed) is kept.
    bool ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = 0;
        return true;
    }
    bool wait_end(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (!ended()) {
            if (Clock::now() > until) return false;
            pause_ms(50);
        }
        return true;
    }
    int code() const { return code_; }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (!wait_end(3000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

private:
    pid_t pid_ = 0;
    int code_ = -1;
};

// A virtual X server that picks a free display itself and tells us its
// number; it listens on its local socket only.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);  // it may be descriptor 3 itself
            if (fds[1] != 3) dup2(fds[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        server_.adopt(pid);
        pollfd p{fds[0], POLLIN, 0};
        std::string number;
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < until && number.find('\n') == std::string::npos) {
            if (poll(&p, 1, 200) <= 0) continue;
            char c[16];
            const ssize_t n = read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
    }
    const std::string& display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

// An RGB picture of the window.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// Reads a binary PPM (P6, maximum 255).
bool read_ppm(const std::string& path, Shot* shot) {
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> shot->w >> shot->h >> maxval;
    f.get();
    if (!f || magic != "P6" || maxval != 255 || shot->w <= 0 || shot->h <= 0 || shot->w > 8192 || shot->h > 8192)
        return false;
    shot->rgb.resize(static_cast<size_t>(shot->w) * shot->h * 3);
    f.read(reinterpret_cast<char*>(shot->rgb.data()), static_cast<std::streamsize>(shot->rgb.size()));
    return static_cast<bool>(f);
}

// The debrief picture the game writes: an uncompressed 16-bit top-down TGA.
struct Tga {
    int w = 0, h = 0;
    std::vector<unsigned short> px;
};
bool read_tga16(const std::string& path, Tga* tga) {
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 18 || b[2] != 2 || b[16] != 16) return false;
    tga->w = b[12] | b[13] << 8;
    tga->h = b[14] | b[15] << 8;
    const size_t start = 18 + b[0];
    if (b.size() < start + static_cast<size_t>(tga->w) * tga->h * 2) return false;
    tga->px.resize(static_cast<size_t>(tga->w) * tga->h);
    for (size_t i = 0; i < tga->px.size(); ++i)
        tga->px[i] = static_cast<unsigned short>(b[start + 2 * i] | b[start + 2 * i + 1] << 8);
    return true;
}

// Share of the snapshot's pixels that the window shows within `tolerance`
// (of 31) in every channel. The snapshot is the view from row 20 down,
// scaled to its size the way the game scales it.
double share_matching(const Shot& shot, const Tga& snapshot, int tolerance) {
    const float sx = static_cast<float>(shot.w) / static_cast<float>(snapshot.w);
    const float sy = static_cast<float>(shot.h - 20) / static_cast<float>(snapshot.h);
    long matching = 0;
    for (int i = 0; i < snapshot.h; ++i)
        for (int j = 0; j < snapshot.w; ++j) {
            const int y = std::min(static_cast<int>(static_cast<float>(i) * sy + 20.0f), shot.h - 1);
            const int x = std::min(static_cast<int>(static_cast<float>(j) * sx), shot.w - 1);
            const unsigned short p = snapshot.px[static_cast<size_t>(i) * snapshot.w + j];
            const unsigned char* q = shot.at(x, y);
            const int d[3] = {((p >> 10) & 31) - (q[0] >> 3), ((p >> 5) & 31) - (q[1] >> 3), (p & 31) - (q[2] >> 3)};
            if (std::abs(d[0]) <= tolerance && std::abs(d[1]) <= tolerance && std::abs(d[2]) <= tolerance) ++matching;
        }
    return static_cast<double>(matching) / (static_cast<double>(snapshot.w) * snapshot.h);
}

bool near(const unsigned char* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// The demo's main menu: its page fills the screen with (14, 22, 40), which
// the 5-bit display shows as about (8, 16, 40).
bool menu_shown(const Shot& s) {
    return s.w >= 800 && near(s.at(5, 5), 8, 16, 40, 8) && near(s.at(s.w - 5, s.h - 5), 8, 16, 40, 8);
}

// A popup box of the demo's art: a whole row of its light rim (14, 18, 24)
// across the box, 340 pixels from 250 on, somewhere near the popup height.
bool question_shown(const Shot& s) {
    if (s.w < 600 || s.h < 240) return false;
    for (int y = 140; y < 230; ++y) {
        int rim = 0;
        for (int x = 250; x < 590; ++x) rim += near(s.at(x, y), 14 << 3, 18 << 3, 24 << 3, 10);
        if (rim >= 320) return true;
    }
    return false;
}

class Session {
public:
    Session(const std::string& display, const std::string& folder) : display_(display), folder_(folder) {}
    ~Session() { game_.stop(); }

    bool start(const std::string& root) {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(root.c_str()) != 0) _exit(126);
            setenv("DISPLAY", display_.c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int log = open((folder_ + "/game-stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            const std::string program = std::string(DUNMERE_BIN_DIR) + "/src/dunmere2";
            execl(program.c_str(), "dunmere2", "-G1", static_cast<char*>(nullptr));
            _exit(127);
        }
        game_.adopt(pid);
        return pid > 0;
    }
    Child& game() { return game_; }

    // Each X tool gets a bounded time: one that waits on a window that went
    // away (windowfocus --sync) must not hold the test for good.
    CommandResult x(const std::string& command) const {
        return run("DISPLAY='" + display_ + "' timeout 30 " + command + " 2>&1");
    }

    // The game's window, once it is mapped.
    bool find_window(int ms) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && !game_.ended()) {
            const CommandResult r = x("xdotool search --onlyvisible --pid " + std::to_string(game_.pid()));
            std::istringstream ids(r.out);
            if (r.status == 0 && (ids >> window_)) return true;
            pause_ms(200);
        }
        return false;
    }

    bool shoot(Shot* shot, const std::string& name) const {
        const std::string path = folder_ + "/" + name + ".ppm";
        return x("import -window " + window_ + " -depth 8 ppm:'" + path + "'").status == 0 && read_ppm(path, shot);
    }
    // Polls screenshots until the test holds or the time is up.
    template <typename F> bool wait_for(int ms, Shot* shot, F test) {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && !game_.ended()) {
            if (shoot(shot, "poll") && test(*shot)) return true;
            pause_ms(250);
        }
        return false;
    }

    // Keys and buttons are held for a while, as fingers do: the game reads
    // what is held once a frame.
    void press(const char* key) {
        x("xdotool windowfocus --sync " + window_);
        x(std::string("xdotool keydown ") + key + " sleep 0.2 keyup " + key);
    }
    // Holds a key for a while: the view scrolls while an arrow key is down.
    void press_for(const char* key, int ms) {
        x("xdotool windowfocus --sync " + window_);
        x(std::string("xdotool keydown ") + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
    }
    void click(int wx, int wy) {
        x("xdotool windowfocus --sync " + window_);
        x("xdotool mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy) +
          " sleep 0.2 mousedown 1 sleep 0.15 mouseup 1");
    }
    void point(int wx, int wy) {
        x("xdotool mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy));
    }
    // A press, a drag through the middle and a release, as a hand draws a box.
    void drag(int x0, int y0, int x1, int y1) {
        x("xdotool windowfocus --sync " + window_);
        const std::string w = "xdotool mousemove --window " + window_ + " ";
        x(w + std::to_string(x0) + " " + std::to_string(y0) + " sleep 0.2 mousedown 1 sleep 0.2 " + "mousemove --window " +
          window_ + " " + std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) +
          " sleep 0.2 mousemove --window " + window_ + " " + std::to_string(x1) + " " + std::to_string(y1) +
          " sleep 0.2 mouseup 1");
    }
    std::string log() const {
        std::ifstream f(folder_ + "/game-stderr.txt");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    std::string display_;
    std::string folder_;
    std::string window_;
    Child game_;
};

// Everything a run on the demo data needs: the data, the X server, the game.
struct GameRun {
    TempFolder folder;
    XServer server;
    Session session{server.display(), folder.path()};
    std::string snapshot_path = folder.root() + "/data/gamesave/scrnshot.tga";
};

// Starts the game, clicks PLAY in the main menu and waits for the mission
// view; the menu's screenshot is kept.
::testing::AssertionResult play_demo_mission(GameRun& run, Shot* menu) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) return ::testing::AssertionFailure() << tool << " is missing: scripts/install-deps installs it";
    if (!copy_demo_data(run.folder.root())) return ::testing::AssertionFailure() << "no demo data set";
    std::filesystem::create_directories(run.folder.root() + "/data/gamesave");
    if (run.server.display().empty()) return ::testing::AssertionFailure() << "the virtual X server did not start";
    Session& s = run.session;
    if (!s.start(run.folder.root())) return ::testing::AssertionFailure() << "the game did not start";
    if (!s.find_window(60000))
        return ::testing::AssertionFailure() << "no window; the game ended with " << s.game().code() << "\n" << s.log();

    note("window mapped");
    if (!s.wait_for(60000, menu, menu_shown)) return ::testing::AssertionFailure() << "no main menu\n" << s.log();
    // The PLAY button's word is drawn light on its plate at (320, 270), 160 x 40.
    int lit = 0;
    for (int y = 275; y < 305; ++y)
        for (int x = 330; x < 470; ++x) lit += menu->at(x, y)[2] > 150;
    EXPECT_GT(lit, 100) << "the PLAY button is not drawn";

    note("main menu shown; clicking PLAY");
    s.click(400, 290);
    Shot mission;
    const std::string& snapshot = run.snapshot_path;
    const bool mission_up = s.wait_for(120000, &mission, [&](const Shot& shot) {
        return !menu_shown(shot) && !question_shown(shot) && std::filesystem::exists(snapshot) &&
               std::filesystem::file_size(snapshot) == 18 + 320 * 256 * 2;
    });
    if (!mission_up) return ::testing::AssertionFailure() << "the mission view did not come up\n" << s.log();
    note("mission view up");
    return ::testing::AssertionSuccess();
}

TEST(FrontEndEndToEnd, PlayFromTheMenuThenLeaveThroughTheExitQuestion) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));
    pause_ms(1000);
    Shot mission;
    ASSERT_TRUE(s.shoot(&mission, "mission"));

    // The window shows what the game drew: its own picture of the view
    // matches the screenshot, and the menu's does not. Interface panels
    // drawn after the picture was taken cover part of the view.
    Tga snapshot;
    ASSERT_TRUE(read_tga16(game.snapshot_path, &snapshot));
    ASSERT_EQ(snapshot.w, 320);
    ASSERT_EQ(snapshot.h, 256);
    const double mission_share = share_matching(mission, snapshot, 3);
    const double menu_share = share_matching(menu, snapshot, 3);
    char shares[96];
    std::snprintf(shares, sizeof shares, "the game's picture matches %.2f of the mission shot, %.2f of the menu shot",
                  mission_share, menu_share);
    note(shares);
    EXPECT_GT(mission_share, 0.6);
    EXPECT_LT(menu_share, 0.4);

    // Esc in the mission, then every question in turn: the first is
    // answered No (the stand-down question, or the exit question when the
    // mission went straight back to the menu), the next ones Yes.
    s.press("Escape");
    int answered = 0;
    auto last_esc = Clock::now();
    const auto until = Clock::now() + std::chrono::seconds(90);
    while (!s.game().ended() && Clock::now() < until) {
        Shot now;
        if (!s.shoot(&now, "after-esc")) {
            pause_ms(250);
            continue;
        }
        if (question_shown(now)) {
            note(answered == 0 ? "a question: No" : "a question: Yes");
            s.press(answered == 0 ? "n" : "y");
            ++answered;
            pause_ms(1500);
        } else if (menu_shown(now) || Clock::now() - last_esc > std::chrono::seconds(8)) {
            note("Esc");
            s.press("Escape");
            last_esc = Clock::now();
            pause_ms(1500);
        } else {
            pause_ms(250);
        }
    }
    ASSERT_TRUE(s.game().wait_end(20000)) << "the game did not end\n" << s.log();
    EXPECT_GE(answered, 2);
    EXPECT_EQ(s.game().code(), 0) << s.log();
}

// --- Commanding the player's tanks ------------------------------------------

// A tank of the demo seen from above: its tracks and gun are plain greys that
// nothing else on the grass shows in any number.
bool track_grey(const unsigned char* p) { return p[0] == p[1] && p[1] == p[2] && p[0] >= 24 && p[0] <= 56; }

struct Spot {
    int x, y;
    int grey = 0;  // track-grey pixels: about 100 a tank
};

// The tanks in a picture of the mission view: clusters of track grey of a
// tank's size. Own tanks only: an enemy's sand-coloured hull shows red above
// green.
std::vector<Spot> own_tanks(const Shot& s) {
    constexpr int CELL = 16;
    const int cw = s.w / CELL, ch = s.h / CELL;
    std::vector<int> count(static_cast<size_t>(cw) * ch, 0), sx(count.size(), 0), sy(count.size(), 0);
    for (int y = 20; y < ch * CELL; ++y)
        for (int x = 0; x < cw * CELL; ++x)
            if (track_grey(s.at(x, y))) {
                const size_t c = static_cast<size_t>(y / CELL) * cw + x / CELL;
                ++count[c];
                sx[c] += x;
                sy[c] += y;
            }
    std::vector<Spot> tanks;
    std::vector<bool> seen(count.size(), false);
    for (size_t start = 0; start < count.size(); ++start) {
        if (seen[start] || count[start] == 0) continue;
        // Neighbouring cells with grey in them are one object.
        long n = 0, tx = 0, ty = 0;
        std::vector<size_t> open{start};
        seen[start] = true;
        while (!open.empty()) {
            const size_t c = open.back();
            open.pop_back();
            n += count[c];
            tx += sx[c];
            ty += sy[c];
            const int cx = static_cast<int>(c % cw), cy = static_cast<int>(c / cw);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= cw || ny >= ch) continue;
                    const size_t d = static_cast<size_t>(ny) * cw + nx;
                    if (!seen[d] && count[d] > 0) {
                        seen[d] = true;
                        open.push_back(d);
                    }
                }
        }
        if (n < 50) continue;  // a soldier's rifle, a cursor
        const Spot centre{static_cast<int>(tx / n), static_cast<int>(ty / n), static_cast<int>(n)};
        int sand = 0;
        for (int y = std::max(20, centre.y - 14); y < std::min(s.h, centre.y + 14); ++y)
            for (int x = std::max(0, centre.x - 14); x < std::min(s.w, centre.x + 14); ++x)
                sand += s.at(x, y)[0] > s.at(x, y)[1] + 16;
        if (sand < 20) tanks.push_back(centre);
    }
    return tanks;
}

bool tank_near(const std::vector<Spot>& tanks, Spot p, int distance) {
    for (const Spot& t : tanks)
        if (std::abs(t.x - p.x) <= distance && std::abs(t.y - p.y) <= distance) return true;
    return false;
}

// Open grass round a point: every pixel green above red and blue.
bool open_grass(const Shot& s, Spot p, int half) {
    if (p.x - half < 0 || p.y - half < 40 || p.x + half >= s.w || p.y + half >= s.h) return false;
    for (int y = p.y - half; y <= p.y + half; ++y)
        for (int x = p.x - half; x <= p.x + half; ++x) {
            const unsigned char* q = s.at(x, y);
            if (q[1] <= q[0] || q[1] <= q[2]) return false;
        }
    return true;
}

// The formation bar over the lower panel of an 800 x 600 window: the demo's
// icons are blue-grey (dimmed or not) inside a keyed frame.
constexpr int BAR_X = 169, BAR_Y = 491, BAR_ICON_W = 36, BAR_ICON_H = 30;
bool formation_bar_shown(const Shot& s) {
    if (s.w < BAR_X + 4 * BAR_ICON_W || s.h < BAR_Y + BAR_ICON_H) return false;
    int icon = 0;
    for (int y = BAR_Y; y < BAR_Y + BAR_ICON_H; ++y)
        for (int x = BAR_X; x < BAR_X + 4 * BAR_ICON_W; ++x) {
            const unsigned char* q = s.at(x, y);
            icon += q[0] == q[1] && q[2] >= q[0] + 14;
        }
    return icon > 2000;
}

std::string spots(const std::vector<Spot>& list) {
    std::string text;
    for (const Spot& p : list) text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return text.empty() ? " none" : text;
}

// The player boxes the tanks of the opening view and clicks open ground far
// off; a few seconds later the window shows them there, keeping their shape
// (a group keeps its spread when moved), and gone from where they stood.
TEST(FrontEndEndToEnd, DragSelectTheTanksAndSendThemAcrossTheView) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    Shot view;
    std::vector<Spot> tanks;
    ASSERT_TRUE(s.wait_for(30000, &view, [&](const Shot& shot) {
        tanks = own_tanks(shot);
        return tanks.size() >= 2;
    })) << "no two own tanks in the opening view:" << spots(own_tanks(view)) << "\n" << s.log();
    note(("own tanks at" + spots(tanks)).c_str());

    // The box: round every tank with room to spare, away from the screen's
    // edges (the pointer there scrolls the view).
    int x0 = view.w, y0 = view.h, x1 = 0, y1 = 0;
    for (const Spot& t : tanks) {
        x0 = std::min(x0, t.x - 30);
        y0 = std::min(y0, t.y - 30);
        x1 = std::max(x1, t.x + 30);
        y1 = std::max(y1, t.y + 30);
    }
    x0 = std::max(x0, 40);
    y0 = std::max(y0, 50);
    x1 = std::min(x1, view.w - 40);
    y1 = std::min(y1, view.h - 40);
    Spot centre{0, 0};
    for (const Spot& t : tanks) {
        centre.x += t.x / static_cast<int>(tanks.size());
        centre.y += t.y / static_cast<int>(tanks.size());
    }

    // A far point whose every destination is open grass in the view.
    const Spot shifts[] = {{220, -90}, {220, 90}, {-220, -90}, {-220, 90}, {0, -180}, {0, 180}, {260, 0}, {-260, 0}};
    std::vector<Spot> goals;
    Spot target{0, 0};
    for (const Spot& d : shifts) {
        std::vector<Spot> g;
        for (const Spot& t : tanks) g.push_back({t.x + d.x, t.y + d.y});
        const bool clear = std::all_of(g.begin(), g.end(), [&](const Spot& p) { return open_grass(view, p, 30); });
        if (clear && open_grass(view, {centre.x + d.x, centre.y + d.y}, 50)) {
            goals = g;
            target = {centre.x + d.x, centre.y + d.y};
            break;
        }
    }
    ASSERT_FALSE(goals.empty()) << "no open ground to send the tanks to";

    // The view takes boxes only once the world has run a moment, so the
    // player boxes again until the formation bar shows the selection.
    Shot after;
    std::vector<Spot> now;
    bool moving = false;
    for (int attempt = 0; attempt < 4 && !moving; ++attempt) {
        note("boxing the tanks");
        s.drag(x0, y0, x1, y1);
        if (!s.wait_for(3000, &after, formation_bar_shown)) continue;
        note("the formation bar is up; clicking the far point");
        s.click(target.x, target.y);
        moving = s.wait_for(5000, &after, [&](const Shot& shot) {
            now = own_tanks(shot);
            return std::any_of(tanks.begin(), tanks.end(), [&](const Spot& t) { return !tank_near(now, t, 6); });
        });
    }
    ASSERT_TRUE(moving) << "no tank set off; tanks at" << spots(now) << "\n" << s.log();
    const bool arrived = s.wait_for(45000, &after, [&](const Shot& shot) {
        now = own_tanks(shot);
        return std::all_of(goals.begin(), goals.end(), [&](const Spot& g) { return tank_near(now, g, 24); });
    });
    ASSERT_TRUE(arrived) << "tanks at" << spots(now) << ", expected near" << spots(goals) << "\n" << s.log();
    note(("tanks arrived at" + spots(now)).c_str());
    for (const Spot& t : tanks) EXPECT_FALSE(tank_near(now, t, 20)) << "a tank is still at" << spots({t});

    // The group icon of the formation bar draws the tanks together round the
    // first of them (a click on the ground there would keep their spread).
    note("choosing the group formation");
    s.click(BAR_X + 2 * BAR_ICON_W + BAR_ICON_W / 2, BAR_Y + BAR_ICON_H / 2);
    s.point(60, 60);  // the pointer out of the way, on the grass
    const std::vector<Spot> arrived_at = now;
    const bool closed_up = s.wait_for(30000, &after, [&](const Shot& shot) {
        now = own_tanks(shot);
        // One of them has left its place and all stand close together (side
        // by side they may read as one object).
        int still = 0;
        for (const Spot& a : arrived_at) still += tank_near(now, a, 12);
        if (now.empty() || still >= static_cast<int>(arrived_at.size())) return false;
        for (const Spot& p : now)
            for (const Spot& q : now)
                if (std::abs(p.x - q.x) + std::abs(p.y - q.y) >= 100) return false;
        return true;
    });
    EXPECT_TRUE(closed_up) << "tanks at" << spots(now);
    note(("tanks formed at" + spots(now)).c_str());
}


// Burning explosions: the fire (31, 24, 4) and rim (31, 10, 2) of the demo's
// bursts. Smoke: the puffs' grey (12, 12, 12) and (20, 20, 20).
int explosion_pixels(const Shot& s) {
    int n = 0;
    for (int y = 20; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* q = s.at(x, y);
            n += q[0] >= 240 && q[1] >= 60 && q[1] <= 210 && q[2] < 50;
        }
    return n;
}
int smoke_pixels(const Shot& s) {
    int n = 0;
    for (int y = 20; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
            const unsigned char* q = s.at(x, y);
            n += q[0] == q[1] && q[1] == q[2] && (near(q, 99, 99, 99, 3) || near(q, 165, 165, 165, 3));
        }
    return n;
}

// The player scrolls the view to the southern front with the arrow keys:
// shells burst there and the smoke stack behind the US troop puffs, in
// frames that differ as the effects play and end.
TEST(FrontEndEndToEnd, TheSouthernFrontShowsExplosionsAndSmoke) {
    GameRun game;
    Session& s = game.session;
    Shot menu;
    ASSERT_TRUE(play_demo_mission(game, &menu));

    // Down to the map's southern edge, then right in short taps until the
    // smoke stack or the fight comes into view; then the player watches.
    note("scrolling south");
    s.press_for("Down", 3000);
    Shot shot;
    bool in_view = false;
    for (int tap = 0; tap < 80 && !in_view; ++tap) {
        s.press_for("Right", 80);
        pause_ms(300);
        in_view = s.shoot(&shot, "front") && (smoke_pixels(shot) > 30 || explosion_pixels(shot) > 30);
    }
    ASSERT_TRUE(in_view) << "no smoke or fire while scrolling east\n" << s.log();
    note("the front is in view; watching");
    int smoke = 0, fire = 0;
    std::vector<int> smoke_seen;
    const auto until = Clock::now() + std::chrono::seconds(45);
    int taps = 0;
    while (Clock::now() < until && !(smoke > 30 && fire > 30 && smoke_seen.size() > 8)) {
        // The stack stands west of the fight: a little further east now and then.
        if (fire <= 30 && taps < 8 && smoke_seen.size() % 4 == 3) {
            s.press_for("Right", 80);
            ++taps;
        }
        if (!s.shoot(&shot, "front")) continue;
        smoke = std::max(smoke, smoke_pixels(shot));
        fire = std::max(fire, explosion_pixels(shot));
        smoke_seen.push_back(smoke_pixels(shot));
        pause_ms(200);
    }
    char found[96];
    std::snprintf(found, sizeof found, "smoke pixels up to %d, explosion pixels up to %d", smoke, fire);
    note(found);
    EXPECT_GT(smoke, 30) << s.log();
    EXPECT_GT(fire, 30) << s.log();
    // The puffs rise, swell and go: the smoke on screen changes.
    EXPECT_GT(std::set<int>(smoke_seen.begin(), smoke_seen.end()).size(), 2u);
}

}  // namespace
