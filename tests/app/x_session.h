#pragma once
// What every end-to-end test needs to play the whole game as a player meets
// it: dunmere2 in a real X window (a virtual X server of our own), real X
// input through xdotool, and pictures of the window read from the X server.
//
// These tests run in real time: the game is another process with its own
// clock, so every wait is a bounded poll. Name a suite of them
// <Something>EndToEnd: such suites run one at a time (tests/CMakeLists.txt).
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
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"
#include "support/x_window.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Progress for whoever reads a failed run's log.
inline void note(const char* what) {
    static const auto start = Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::fprintf(stderr, "[e2e %6.1f s] %s\n", static_cast<double>(ms) / 1000.0, what);
}

// Output and exit status of a short shell command.
struct CommandResult {
    std::string out;
    int status;
};
inline CommandResult run(const std::string& command) {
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

inline bool have_tool(const char* name) { return run(std::string("command -v ") + name + " >/dev/null 2>&1").status == 0; }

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
inline bool read_ppm(const std::string& path, Shot* shot) {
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
inline bool read_tga16(const std::string& path, Tga* tga) {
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
inline double share_matching(const Shot& shot, const Tga& snapshot, int tolerance) {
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

inline bool near(const unsigned char* p, int r, int g, int b, int tolerance) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// The demo's main menu: its page fills the screen with (14, 22, 40), which
// the 5-bit display shows as about (8, 16, 40).
inline bool menu_shown(const Shot& s) {
    return s.w >= 800 && near(s.at(5, 5), 8, 16, 40, 8) && near(s.at(s.w - 5, s.h - 5), 8, 16, 40, 8);
}

// The tools' file chooser over the window: black around its panel, and a
// list well of (1, 2, 3) filling most of the middle.
inline bool tools_chooser_shown(const Shot& s) {
    if (s.w < 800 || s.h < 600 || !near(s.at(4, 4), 0, 0, 0, 4)) return false;
    int well = 0;
    for (int y = 150; y < 400; y += 2)
        for (int x = 100; x < 700; x += 2) well += near(s.at(x, y), 1 << 3, 2 << 3, 3 << 3, 10);
    return well > 300 * 125 / 2;
}

// A popup box of the demo's art: a whole row of its light rim (14, 18, 24)
// across the box, 340 pixels from 250 on, somewhere near the popup height.
inline bool question_shown(const Shot& s) {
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
    Session(const std::string& display, const std::string& folder)
        : display_(display), folder_(folder), reader_(display) {}
    ~Session() { game_.stop(); }

    // Starts dunmere2 windowed in root, with any further switches.
    bool start(const std::string& root, const std::vector<std::string>& switches = {}) {
        std::vector<std::string> words{"dunmere2", "-G1"};
        words.insert(words.end(), switches.begin(), switches.end());
        return start_program(std::string(DUNMERE_BIN_DIR) + "/src/dunmere2", words, root);
    }
    // Starts a program of the build in root; words are its arguments, its
    // own name first.
    bool start_program(const std::string& program, std::vector<std::string> words, const std::string& root) {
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
            std::vector<char*> argv;
            for (std::string& w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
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

    // A picture of the window as it stands, the same pixels a screenshot
    // program (import -window) writes (WindowReader proves it); `what` says
    // what the test looks for, for its reader.
    bool shoot(Shot* shot, [[maybe_unused]] const std::string& what) const {
        return reader_.read(window_, &shot->w, &shot->h, &shot->rgb);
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
    // Keys struck one after another as a typist does, each let go before the
    // next goes down; the game takes every press from its key queue. A chord
    // "shift+1" holds its first key well before and after the second, since
    // the game reads what is held once a frame.
    void type(const std::vector<std::string>& keys) {
        std::string strokes;
        for (const std::string& k : keys) {
            const size_t plus = k.find('+');
            const std::string held = plus == std::string::npos ? "" : k.substr(0, plus),
                              key = k.substr(plus + 1);
            if (!held.empty()) strokes += " keydown " + held + " sleep 0.3";
            strokes += " keydown " + key + " sleep 0.05 keyup " + key + " sleep 0.05";
            if (!held.empty()) strokes += " sleep 0.3 keyup " + held + " sleep 0.05";
        }
        x("xdotool windowfocus --sync " + window_);
        x("xdotool" + strokes);
    }
    // A key held down until key_up: for what a test watches while it is held.
    void key_down(const char* key) {
        x("xdotool windowfocus --sync " + window_);
        x(std::string("xdotool keydown ") + key);
    }
    void key_up(const char* key) { x(std::string("xdotool keyup ") + key); }
    // Holds a key for a while: the view scrolls while an arrow key is down.
    void press_for(const char* key, int ms) {
        x("xdotool windowfocus --sync " + window_);
        x(std::string("xdotool keydown ") + key + " sleep " + std::to_string(ms / 1000.0) + " keyup " + key);
    }
    // Button 1 is the left, 3 the right.
    void click(int wx, int wy, int button = 1) {
        const std::string b = std::to_string(button);
        x("xdotool windowfocus --sync " + window_);
        x("xdotool mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy) +
          " sleep 0.2 mousedown " + b + " sleep 0.15 mouseup " + b);
    }
    // Moves the window's top left corner to (sx, sy) of the screen.
    void move_to(int sx, int sy) { x("xdotool windowmove --sync " + window_ + " " + std::to_string(sx) + " " + std::to_string(sy)); }
    // Brings the window to the front with the keyboard's focus, as a click
    // on its title would: another program's window may lie over it.
    void raise() {
        x("xdotool windowraise " + window_);
        x("xdotool windowfocus --sync " + window_);
        pause_ms(500);
    }
    void point(int wx, int wy) {
        x("xdotool mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy));
    }
    // Wheel notches over a point, one every `every_ms` so that each lands on
    // a frame of its own; button 4 turns the wheel up, 5 down.
    void wheel(int wx, int wy, int button, int notches, int every_ms) {
        x("xdotool windowfocus --sync " + window_);
        point(wx, wy);
        x("xdotool click --repeat " + std::to_string(notches) + " --delay " + std::to_string(every_ms) + " " +
          std::to_string(button));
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
    // The right button dragged from one point to another, pausing so the
    // game sees the press before the move and the move before the release.
    void right_drag(int x0, int y0, int x1, int y1) {
        x("xdotool windowfocus --sync " + window_);
        const std::string w = "xdotool mousemove --window " + window_ + " ";
        x(w + std::to_string(x0) + " " + std::to_string(y0) + " sleep 0.3 mousedown 3 sleep 0.3 mousemove --window " +
          window_ + " " + std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) +
          " sleep 0.3 mousemove --window " + window_ + " " + std::to_string(x1) + " " + std::to_string(y1) +
          " sleep 0.3 mouseup 3");
    }
    // Alt held with the right button dragged from one point to another: the
    // view follows the hand by exactly the distance dragged. The pauses let
    // the game see the press before the move and the move before the release.
    void alt_drag(int x0, int y0, int x1, int y1) {
        x("xdotool windowfocus --sync " + window_);
        x("xdotool mousemove --window " + window_ + " " + std::to_string(x0) + " " + std::to_string(y0) +
          " keydown alt sleep 0.3 mousedown 3 sleep 0.5 mousemove --window " + window_ + " " + std::to_string(x1) +
          " " + std::to_string(y1) + " sleep 0.5 mouseup 3 sleep 0.2 keyup alt");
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
    // One connection to the X server for every picture the session takes;
    // it closes with the session, before the server goes.
    mutable XWindowReader reader_;
};

// Everything a run on the demo data needs: the data, the X server, the game.
struct GameRun {
    TempFolder folder;
    XServer server;
    Session session{server.display(), folder.path()};
    std::string snapshot_path = folder.root() + "/data/gamesave/scrnshot.tga";
    // The demo mission's phase messages and the boat's note pop up over the
    // game while it plays on its own; a test about something else plays
    // without them (its copy of the data leaves them out), one about them
    // sets this.
    bool mission_messages = false;
};

// Leaves out of a copy of the demo data the lines that put up the mission's
// own messages: the phase messages' texts (their triggers then only count
// for the phase) and the command scripts' notes.
inline void quiet_mission_messages(const std::string& root) {
    const auto drop_lines = [](const std::filesystem::path& path, const char* word) {
        std::ifstream in(path, std::ios::binary);
        std::string line, kept;
        while (std::getline(in, line))
            if (line.find(word) == std::string::npos) kept += line + "\n";
        in.close();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << kept;
    };
    drop_lines(root + "/data/missions/miss01.trg", "DOCTRINE_MESSAGE");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/data/sbms"))
        if (entry.is_regular_file()) drop_lines(entry.path(), "ACTIVE_POPUP");
}

// Starts the game on a copy of the demo data set (with any further
// switches) and waits for the main menu, whose screenshot is kept.
inline ::testing::AssertionResult open_main_menu(GameRun& run, Shot* menu,
                                                 const std::vector<std::string>& switches = {}) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) return ::testing::AssertionFailure() << tool << " is missing: scripts/install-deps installs it";
    if (!copy_demo_data(run.folder.root())) return ::testing::AssertionFailure() << "no demo data set";
    if (!run.mission_messages) quiet_mission_messages(run.folder.root());
    std::filesystem::create_directories(run.folder.root() + "/data/gamesave");
    if (run.server.display().empty()) return ::testing::AssertionFailure() << "the virtual X server did not start";
    Session& s = run.session;
    if (!s.start(run.folder.root(), switches)) return ::testing::AssertionFailure() << "the game did not start";
    if (!s.find_window(60000))
        return ::testing::AssertionFailure() << "no window; the game ended with " << s.game().code() << "\n" << s.log();

    note("window mapped");
    if (!s.wait_for(60000, menu, menu_shown)) return ::testing::AssertionFailure() << "no main menu\n" << s.log();
    return ::testing::AssertionSuccess();
}

// Starts one of the tools (its switch, e.g. "-E1" for the map editor) on a
// copy of the demo data set and waits for its window.
inline ::testing::AssertionResult start_tool(GameRun& run, const char* tool_switch) {
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!have_tool(tool)) return ::testing::AssertionFailure() << tool << " is missing: scripts/install-deps installs it";
    if (!copy_demo_data(run.folder.root())) return ::testing::AssertionFailure() << "no demo data set";
    // The sound tool's list stands beside the data folder.
    std::error_code ec;
    std::filesystem::copy_file(demo_data_folder() + "/sounds.lst", run.folder.root() + "/sounds.lst", ec);
    if (ec) return ::testing::AssertionFailure() << "no sounds.lst in the demo data set";
    if (run.server.display().empty()) return ::testing::AssertionFailure() << "the virtual X server did not start";
    if (!run.session.start(run.folder.root(), {tool_switch})) return ::testing::AssertionFailure() << "no program";
    if (!run.session.find_window(60000)) return ::testing::AssertionFailure() << "no window\n" << run.session.log();
    return ::testing::AssertionSuccess();
}

// Leaves the program as a player does: Esc until the exit question is up,
// then Yes; a minute at most.
inline void leave_program(Session& s) {
    note("leaving through the exit question");
    Shot shot;
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!s.game().ended() && Clock::now() < until) {
        if (s.shoot(&shot, "leaving") && question_shown(shot)) {
            s.press("y");
            pause_ms(1500);
        } else {
            s.press("Escape");
            pause_ms(1500);
        }
    }
}

// Starts the game (with any further switches), clicks PLAY in the main menu
// and waits for the mission view; the menu's screenshot is kept.
inline ::testing::AssertionResult play_demo_mission(GameRun& run, Shot* menu,
                                                    const std::vector<std::string>& switches = {}) {
    if (::testing::AssertionResult up = open_main_menu(run, menu, switches); !up) return up;
    Session& s = run.session;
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

// Esc in the mission until the stand-down question is up (a press can
// land while the mission is busy starting); its picture is kept.
inline bool ask_to_stand_down(Session& s, Shot* shot) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        note("Esc");
        s.press("Escape");
        if (s.wait_for(8000, shot, question_shown)) return true;
    }
    return false;
}

}  // namespace e2e
