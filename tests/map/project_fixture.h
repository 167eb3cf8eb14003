/*
 * Builds the byte images of the files that the map project tests load, and gives each test a data
 * folder and freshly reset map state. The writers append to a Bytes buffer, low byte first, so a
 * test can compose a file from cells, records and a crop or raw tail, store it in the folder and
 * later compare what is read back. The fixture resets the same globals before and after a test,
 * because they outlive it and would otherwise reach the next one.
 */
#pragma once
// Map project tests: a clean store, a private data folder, headless message
// boxes, and a small writer of the project's files that shares no code with
// the game's own (so a fault in one is not mirrored by the other).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/harness.h"
#include "host/dialog.h"
#include "map/map_project.h"
#include "map/mission_globals.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "terrain_fixture.h"

using Bytes = std::vector<u8>;

inline void put32(Bytes& b, u32 v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<u8>(v >> (8 * i)));
}
inline void put16(Bytes& b, u16 v) {
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}
inline void putf(Bytes& b, float f) {
    u32 v;
    // Copies the bit pattern, since a cast to u32 would turn 1.5 into 1.
    std::memcpy(&v, &f, 4);
    put32(b, v);
}

// One 44-byte lodgement record, laid out by hand.
struct LodRecord {
    u32 graphic = 0;
    float x = 0, y = 0;
    i16 roll = 0, heading = 0, pitch = 0, altitude = 0;
    u8 side = 0, byte1 = 0, byte2 = 0, kind = 0;
    i32 units = 0, state = 0, carrier = 0, key = 0, secondary = 0;
};

// The order of these calls is the record's layout: 4 + 8 + 8 + 4 + 20 = 44 bytes, free of any
// padding the struct may have.
inline void put_lod(Bytes& b, const LodRecord& r) {
    put32(b, r.graphic);
    putf(b, r.x);
    putf(b, r.y);
    put16(b, static_cast<u16>(r.roll));
    put16(b, static_cast<u16>(r.heading));
    put16(b, static_cast<u16>(r.pitch));
    put16(b, static_cast<u16>(r.altitude));
    b.push_back(r.side);
    b.push_back(r.byte1);
    b.push_back(r.byte2);
    b.push_back(r.kind);
    put32(b, static_cast<u32>(r.units));
    put32(b, static_cast<u32>(r.state));
    put32(b, static_cast<u32>(r.carrier));
    put32(b, static_cast<u32>(r.key));
    put32(b, static_cast<u32>(r.secondary));
}

// A ".map" file: header, cells, then either a crop rectangle or raw tail bytes.
inline Bytes map_file(i32 w, i32 h, const std::vector<i32>& cells, const Bytes& tail) {
    // The caller matches cells to w * h: a 2 by 1 map needs two cells, which makes 16 bytes before
    // the tail.
    Bytes b;
    put32(b, static_cast<u32>(w));
    put32(b, static_cast<u32>(h));
    for (i32 c : cells) put32(b, static_cast<u32>(c));
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}

inline Bytes crop(i32 x0, i32 y0, i32 x1, i32 y1) {
    Bytes b;
    for (i32 v : {x0, y0, x1, y1}) put32(b, static_cast<u32>(v));
    return b;
}

inline std::string as_string(const Bytes& b) { return std::string(b.begin(), b.end()); }

inline Bytes read_back(const std::string& path) {
    // Opening at the end lets tellg give the size; the read then needs the seek back to 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // A file that cannot be opened looks the same as an empty one, so a test that must tell them
    // apart opens the stream itself.
    if (!in) return {};
    Bytes b(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return b;
}

class ProjectTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        host_dialog_force_headless(true);
        host_dialog_reset();
        clear();
    }
    void TearDown() override {
        clear();
        host_dialog_reset();
        TerrainTest::TearDown();
    }
    std::string file(const std::string& relative) const { return folder.root() + "/" + relative; }

    TempFolder folder;

private:
    static void clear() {
        obj_reset_tables();
        static_object_count = 0;
        night_mission = 0;
        mission_weather = 0;
        mission_editor_active = 0;
        map_merge_mode = 0;
        clear_map_tables();
        map_cell_file_name[0] = map_lodgement_file_name[0] = '\0';
        map_sector_file_name[0] = map_tile_file_name[0] = map_overlay_file_name[0] = '\0';
        sim_seed_random(1);
    }
};
