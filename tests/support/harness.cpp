/*
 * Puts the process into a known state for a test and takes it back out again. The guards do this
 * in pairs, the constructor changing process-wide state and the destructor restoring or clearing
 * it, so two guards of one kind should not overlap. The input helpers queue host events, and those
 * with a pump number then put off the event queued last. The demo data is found or generated once
 * per process and copied into a test's own root, after which a mission can be loaded from the
 * working directory.
 */
#include "support/harness.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/process.h"
#include "host/window.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/shell_hooks.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/world_reset.h"

namespace fs = std::filesystem;

namespace {
// Leaves by unwinding, so the destructors between the exit call and the catch in exit_code_of
// still run.
[[noreturn]] void throw_exit(int code) { throw ExitCalled{code}; }
}  // namespace

ExitGuard::ExitGuard() { host_process_set_exit_hook(throw_exit); }
ExitGuard::~ExitGuard() { host_process_set_exit_hook(nullptr); }

TempFolder::TempFolder() {
    // mkdtemp writes the real name over the X's in place, so the pattern must be a writable string
    // and holds the folder's path afterwards.
    std::string pattern = (fs::temp_directory_path() / "dunmere-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::create_directories(root() + "/data");
    fs::create_directories(config());
    old_cwd_ = fs::current_path().string();
    // Copied before setenv below, which may invalidate the pointer from getenv. The flag tells a
    // variable that was unset from one that was set but empty.
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) {
        had_xdg_ = true;
        old_xdg_ = x;
    }
    setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    fs::current_path(root());
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // The working directory is moved out before the folder is removed. The error_code forms keep a
    // failure from throwing out of a destructor.
    fs::current_path(old_cwd_, ec);
    if (had_xdg_)
        setenv("XDG_CONFIG_HOME", old_xdg_.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(path_, ec);
}

void TempFolder::write(const std::string& relative, const std::string& contents) const {
    const fs::path p = fs::path(root()) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contents;
}

FakeClock::FakeClock(u32 start_ms) { host_clock_use_fake(true, start_ms); }
FakeClock::~FakeClock() { host_clock_use_fake(false); }
void FakeClock::advance(u32 ms) { host_clock_advance(ms); }

MainWindow::MainWindow() {
    shell_install_hooks();
    host_dialog_force_headless(true);
    plat_clear_input_state();
    // Set before the window is created, so that creation already finds the windowed mode.
    windowed_display = 1;
    quit_code = 0;
    if (plat_create_main_window(SHOW_HIDDEN)) plat_reset_input();
}

MainWindow::~MainWindow() {
    host_window_destroy(main_window);
    main_window = nullptr;
    quit_code = 0;
    window_active = 0;
}

bool MainWindow::ok() const { return main_window != nullptr; }

i32 scancode_for_vk(u32 vk) {
    // The lowest scancode wins when several give the same key.
    for (i32 sc = 0; sc < 512; ++sc)
        if (host_vk_from_scancode(sc) == vk) return sc;
    return -1;
}

void inject_key(u32 vk, bool down, bool repeat) { host_inject_key(scancode_for_vk(vk), down, repeat); }

void inject_key_tap(u32 vk) {
    inject_key(vk, true);
    inject_key(vk, false);
}

void inject_key_held(u32 vk, i32 pumps) {
    inject_key(vk, true);
    inject_key(vk, false);
    // Only the event queued last is put off, so the release has to be injected second; the press
    // stays due at the next pump.
    host_inject_defer_last(pumps);
}

void inject_mouse_move(i32 x, i32 y) { host_inject_mouse_move(x, y); }
void inject_mouse_button(i32 host_button, bool down) { host_inject_mouse_button(host_button, down); }
void inject_mouse_wheel(i32 notches) { host_inject_mouse_wheel(notches); }
void inject_close() { host_inject_close(); }
void inject_focus(bool gained) { host_inject_focus(gained); }

void inject_key_at(i32 pump, u32 vk, bool down) {
    inject_key(vk, down);
    host_inject_defer_last(pump);
}

void inject_key_tap_at(i32 pump, u32 vk, i32 held_pumps) {
    inject_key_at(pump, vk, true);
    // With pump 5 and held_pumps 2 the key goes down at pump 5 and up at pump 7.
    inject_key_at(pump + held_pumps, vk, false);
}

void inject_click_at(i32 pump, i32 x, i32 y) {
    // Each event needs its own deferral straight after it. For pump 3 the move and the press
    // arrive at 3, in that order, and the release at 5.
    inject_mouse_move(x, y);
    host_inject_defer_last(pump);
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    host_inject_defer_last(pump);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    host_inject_defer_last(pump + 2);
}

namespace {
// The generator's output: the build's copy when it is there and no older than
// the generator, or else written on first use and removed at exit.
struct DemoDataCache {
    std::string folder;
    bool tried = false;
    bool own = false;
    ~DemoDataCache() {
        // The build's copy is never marked as own, so only a folder generated here is deleted.
        if (own && !folder.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
};
DemoDataCache demo_cache;
}  // namespace

const std::string& demo_data_folder() {
    namespace fs = std::filesystem;
    if (!demo_cache.tried) {
        // Set before the work, so a failed attempt is not repeated: later calls get the empty
        // folder name at once.
        demo_cache.tried = true;
        const std::string generator = std::string(DUNMERE_BIN_DIR) + "/demo/dunmere_demo";
        const std::string stamp = std::string(DUNMERE_DEMO_SET) + ".stamp";
        std::error_code ec;
        const auto stamp_time = fs::last_write_time(stamp, ec);
        // A missing stamp sets the error code and leads on to generating. Equal times count as
        // fresh.
        if (!ec) {
            const auto generator_time = fs::last_write_time(generator, ec);
            if (!ec && stamp_time >= generator_time) {
                demo_cache.folder = DUNMERE_DEMO_SET;
                return demo_cache.folder;
            }
        }
        std::string pattern = (fs::temp_directory_path() / "dunmere-demo-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return demo_cache.folder;
        const std::string command = generator + " '" + pattern + "' >/dev/null";
        // A half-written set is removed and the name stays empty, which copy_demo_data reports as
        // false.
        if (std::system(command.c_str()) != 0) {
            std::error_code ec;
            fs::remove_all(pattern, ec);
            return demo_cache.folder;
        }
        demo_cache.folder = pattern;
        demo_cache.own = true;
    }
    return demo_cache.folder;
}

bool copy_demo_data(const std::string& root) {
    namespace fs = std::filesystem;
    const std::string& folder = demo_data_folder();
    if (folder.empty()) return false;
    std::error_code ec;
    for (const char* sub : {"/data", "/vids"}) {
        fs::copy(folder + sub, root + sub, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    // Folder listings taken before the copy would not show the new files.
    host_files_forget_listings();
    return true;
}

void load_mission_world(i32 n) {
    current_mission_number = n;
    def_load_mission(n);
    // A copy of its own, so the name passed to the load stays whole even if the load changes the
    // global.
    const std::string project = mission_project_path;
    map_load_project(project.c_str());
}

void clear_map_tables() {
    std::memset(lodgement_table, 0, sizeof lodgement_table);
    map_reset_remap_tables();
}

void unload_mission_world() { sim_reset_world(); }
