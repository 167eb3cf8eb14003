#pragma once
// Helpers every test can use: catching the program's exit, a private folder
// standing in for the user's files and the data folder, the fake clock, and
// input injected as window events.
#include <string>

#include "host/types.h"

// Thrown by the exit hook in place of ending the process.
struct ExitCalled {
    int code;
};

// While alive, host_exit throws ExitCalled.
class ExitGuard {
public:
    ExitGuard();
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;
};

// Runs f and returns the exit code it ended the program with, or -1 when it
// returned normally. Needs an ExitGuard.
template <typename F> int exit_code_of(F&& f) {
    try {
        f();
    } catch (const ExitCalled& e) {
        return e.code;
    }
    return -1;
}

// A temporary folder: XDG_CONFIG_HOME points at <folder>/config, and the
// working directory is the data root <folder>/root (which holds "data/").
// Everything is put back and removed at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string root() const { return path_ + "/root"; }
    std::string config() const { return path_ + "/config"; }
    // Writes a file under the data root (folders made as needed).
    void write(const std::string& relative, const std::string& contents) const;

private:
    std::string path_;
    std::string old_cwd_;
    std::string old_xdg_;
    bool had_xdg_ = false;
};

// The demo data set: the copy the build wrote with the demo generator, or,
// when there is none as new as the generator, one written on first use into
// a temporary folder removed at exit; empty when the generator failed. Tests
// read it and never write into it: copy_demo_data makes a private copy.
const std::string& demo_data_folder();
// Copies the demo data set's data and video folders into the given data
// root, so a test can run the game on it. False when there is no demo set.
bool copy_demo_data(const std::string& root);

// What the mission loop loads before the world is built: mission n's
// definitions and header, then its map project. The data must be in place.
void load_mission_world(i32 n);
// Clears the tables a map project's load fills: the lodgements and the
// sector and tile remaps. Other tests expect them clear.
void clear_map_tables();
// Undoes load_mission_world and what the world built on it: the world reset.
void unload_mission_world();

// The fake clock for the guard's lifetime.
class FakeClock {
public:
    explicit FakeClock(u32 start_ms = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    void advance(u32 ms);
};

// The game's main window (windowed, hidden) with fresh input state, made
// through the start-up code; destroyed at the end.
class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    bool ok() const;
};

// Input as window events, translated by the next pump like real ones.
// Keys are named by their virtual-key number.
i32 scancode_for_vk(u32 vk);  // -1 when no key gives that number
void inject_key(u32 vk, bool down, bool repeat = false);
void inject_key_tap(u32 vk);
// Down at the next pump and up `pumps` pumps later, so that a screen with a
// loop of its own (a question, a popup) sees it held and then let go.
void inject_key_held(u32 vk, i32 pumps);
void inject_mouse_move(i32 x, i32 y);
void inject_mouse_button(i32 host_button, bool down);
void inject_mouse_wheel(i32 notches);
void inject_close();
void inject_focus(bool gained);
// Input that arrives `pump` pumps from now, for a screen with a loop of its
// own (each pump collects the system's events once): a key going down or up,
// a key held for held_pumps, a left click let go two pumps after it was made.
void inject_key_at(i32 pump, u32 vk, bool down);
void inject_key_tap_at(i32 pump, u32 vk, i32 held_pumps = 2);
void inject_click_at(i32 pump, i32 x, i32 y);
