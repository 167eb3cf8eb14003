#pragma once
// Fixture files for the sector, tile, mask and overlay readers, laid out byte
// by byte from the file descriptions, apart from the game's own writers, and
// a test base that gives each test a private data folder and a clean store.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/dialog.h"
#include "host/files.h"
#include "map/sector_files.h"
#include "support/harness.h"
#include "terrain_fixture.h"

// Little-endian bytes appended one field at a time.
struct FileBytes {
    std::string bytes;
    FileBytes& u8v(u32 v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    FileBytes& u16v(u32 v) { return u8v(v).u8v(v >> 8); }
    FileBytes& u32v(u32 v) { return u16v(v & 0xFFFF).u16v(v >> 16); }
    FileBytes& zeros(size_t n) {
        bytes.append(n, '\0');
        return *this;
    }
    size_t size() const { return bytes.size(); }
};

// ".oct": i32 10, i32 10, then per sector six words and 100 indices.
struct OctSector {
    u16 a[6] = {};
    std::vector<u16> tiles = std::vector<u16>(100, 0);
};
inline std::string oct_file(const std::vector<OctSector>& sectors, u32 w = 10, u32 h = 10) {
    FileBytes f;
    f.u32v(w).u32v(h);
    for (const OctSector& s : sectors) {
        for (u16 a : s.a) f.u16v(a);
        for (u16 t : s.tiles) f.u16v(t);
    }
    return f.bytes;
}

// ".til": i32 32, i32 32, then per tile six words and 1024 pixels.
struct TilRecord {
    u16 t[6] = {};
    std::vector<u16> pixels = std::vector<u16>(1024, 0);
};
inline TilRecord til_record(u16 seed, u16 class_word = 0) {
    TilRecord r;
    r.t[0] = class_word;
    for (i32 i = 0; i < 1024; ++i) r.pixels[static_cast<size_t>(i)] = static_cast<u16>((seed * 977 + i * 3) & 0x7FFF);
    return r;
}
inline std::string til_file(const std::vector<TilRecord>& tiles) {
    FileBytes f;
    f.u32v(32).u32v(32);
    for (const TilRecord& r : tiles) {
        for (u16 t : r.t) f.u16v(t);
        for (u16 p : r.pixels) f.u16v(p);
    }
    return f.bytes;
}

// ".MSK": per tile 32 rows of a u32.
inline std::string msk_file(const std::vector<std::vector<u32>>& masks) {
    FileBytes f;
    for (const auto& rows : masks)
        for (u32 r : rows) f.u32v(r);
    return f.bytes;
}

// ".ovl": count, 44-byte records, then the pixel blocks in record order.
struct OvlRecord {
    u32 offset = 0;  // written as given: the reader only asks whether it is 0
    i32 width = 0, height = 0;
    u16 key = 0;
    std::vector<u8> bytes14_43 = std::vector<u8>(30, 0);  // offsets 14..43
    std::vector<u16> pixels;
};
inline std::string ovl_file(const std::vector<OvlRecord>& records, u32 count_override = 0xFFFFFFFF) {
    FileBytes f;
    f.u32v(count_override != 0xFFFFFFFF ? count_override : static_cast<u32>(records.size()));
    for (const OvlRecord& r : records) {
        f.u32v(r.offset).u32v(static_cast<u32>(r.width)).u32v(static_cast<u32>(r.height)).u16v(r.key);
        for (u8 b : r.bytes14_43) f.u8v(b);
    }
    for (const OvlRecord& r : records)
        for (u16 p : r.pixels) f.u16v(p);
    return f.bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private data folder, headless message boxes and an empty terrain store.
class SectorFilesTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        host_dialog_force_headless(true);
        host_dialog_reset();
        host_files_forget_listings();
        reset_file_state();
    }
    void TearDown() override {
        reset_file_state();
        host_dialog_reset();
        host_dialog_force_headless(false);
        TerrainTest::TearDown();
    }
    // Writes a file under data\maps and returns its game name.
    std::string put(const std::string& name, const std::string& contents) {
        folder.write("data/maps/" + name, contents);
        host_files_forget_listings();
        return "data\\maps\\" + name;
    }
    std::string on_disk(const std::string& name) const { return read_file(folder.root() + "/data/maps/" + name); }

    TempFolder folder;

private:
    static void reset_file_state() {
        map_merge_mode = 0;
        editor_held_sector = -1;
        editor_held_tile = -1;
        tile_add_new_forbidden = 0;
        map_sector_file_name[0] = map_tile_file_name[0] = map_overlay_file_name[0] = 0;
    }
};
