#pragma once
// The game in-process on the demo data set: a hidden window with the menu
// display, the settings defaults, the fake clock, and the mission loop run
// frame by frame with a callback in each frame that can press keys, move the
// clock, look at the world and end the mission.
#include <functional>
#include <memory>
#include <vector>

#include "host/types.h"

class TempFolder;
class FakeClock;
class MainWindow;

class GameHarness {
public:
    // The end state the harness sets when a run reaches its frame limit:
    // not one of the mission's own, so the loop only tears down.
    static constexpr i32 STOPPED_BY_HARNESS = -1;

    GameHarness();
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;
    // False without the demo data set or a window.
    bool ok() const { return ok_; }

    // What the front end does before the loop: mission n's header, triggers
    // and objects, its map project and the fog grids.
    bool load_mission(i32 n);
    // Runs shell_run_mission; each_frame(frame) is called once per frame
    // (frame from 0), before the frame is presented. After max_frames the
    // harness ends the mission. Returns what the loop returned.
    i32 run_mission(const std::function<void(i32)>& each_frame, i32 max_frames);
    // Frames the last run went through.
    i32 frames_run() const { return frames_; }
    bool stopped_by_limit() const { return stopped_; }

    // A key goes down now and up a frame later; the loop sees it pressed in
    // the next frame.
    void press(u32 vk);
    void hold(u32 vk, bool down);
    void advance_clock(u32 ms);
    u32 now() const;

    // The frame buffer as it stands.
    static std::vector<u16> frame();
    // The w x h pixels at the middle of the menu area (the world view), with
    // bit 15 cleared.
    static std::vector<u16> view_centre(i32 w, i32 h);

private:
    static void frame_hook();
    void on_frame();

    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<MainWindow> window_;
    std::function<void(i32)> each_frame_;
    std::vector<u32> to_release_;
    i32 frames_ = 0;
    i32 max_frames_ = 0;
    bool stopped_ = false;
    bool ok_ = false;
};
