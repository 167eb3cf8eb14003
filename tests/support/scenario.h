#pragma once
// The scenario harness: a world built from the demo mission or from a tiny
// map painted class by class, a seeded generator and the fake clock, steps
// run through the frame driver, and positions, states and a digest of every
// object read back.
#include <memory>
#include <string>
#include <vector>

#include "host/types.h"

class TempFolder;
class FakeClock;

struct ObjectPose {
    f32 x, y;
    i32 heading;
    i32 altitude;
};

class Scenario {
public:
    // Definition slots the tiny fixtures fill (the demo mission uses the low ones).
    static constexpr i32 FIRST_DEF = 700;

    explicit Scenario(u32 seed = 1);
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    // A demo mission (the demo mission itself unless told another) on its
    // map, loaded as the mission loop loads it; false when there is no demo
    // data set.
    bool load_demo_mission(i32 number = 1);

    // A w x h cell map whose every tile is of class `cls`, with the object grid.
    void flat_map(i32 w, i32 h, i32 cls);
    // Paints tile (tx, ty) with class `cls`.
    void paint(i32 tx, i32 ty, i32 cls);
    // Paints the tiles of the rectangle tx0..tx1 x ty0..ty1 (inclusive).
    void paint_rect(i32 tx0, i32 ty0, i32 tx1, i32 ty1, i32 cls);

    // Definition slot n (from FIRST_DEF): TYPE, speed and ARMOR class; the
    // terrain factors start at the game's defaults.
    i32 add_def(i32 n, const char* name, i32 type, f32 speed, i32 armor = 0, f32 radius = 8.0f);
    // A unit of the definition through obj_spawn (process: wait for orders).
    i32 spawn(i32 def, f32 x, f32 y, i32 heading = 0, i32 side = 1, i32 altitude = 0);

    // n steps through obj_run_frame_ticks, the fake clock moving 50 ms each and
    // the mission step count (and the trigger clock) counting as the loop does.
    void run(i32 steps);
    // A digest of every used row's state (position, heading, velocity,
    // process, counters).
    static u64 digest();
    // The digest after each of n steps.
    std::vector<u64> digests(i32 steps);
    static ObjectPose pose(i32 row);
    // The first row in use holding an object of this name, or -1.
    static i32 row_named(const char* name);
    // Every row drawn where it is placed, as the smoothing shows a first
    // frame: what a test that draws without stepping needs.
    static void draw_where_placed();

private:
    i32 tile_of_class(i32 cls);
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<FakeClock> clock_;
    i32 class_tiles_[16] = {};
    i32 tile_seed_ = 0;
};
