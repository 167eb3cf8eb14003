#pragma once
// A data folder of its own for a benchmark whose passes load a picture or
// two by name: the pictures are plain 16-bit TGA files written on the spot,
// and the folder is the current one while the benchmark runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/types.h"

namespace bench {

class DataFolder {
public:
    DataFolder() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "dunmere-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder_ = pattern;
        old_cwd_ = fs::current_path().string();
        fs::current_path(folder_);
    }
    ~DataFolder() {
        std::error_code ec;
        if (!old_cwd_.empty()) std::filesystem::current_path(old_cwd_, ec);
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
        host_files_forget_listings();
    }
    // A w x h picture of one colour at a path under the folder ("data/tgas/x.tga").
    void picture(const std::string& path, i32 w, i32 h, u16 colour) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<u8> bytes(18 + static_cast<size_t>(w) * h * 2, 0);
        bytes[2] = 2;  // uncompressed true colour
        bytes[12] = static_cast<u8>(w), bytes[13] = static_cast<u8>(w >> 8);
        bytes[14] = static_cast<u8>(h), bytes[15] = static_cast<u8>(h >> 8);
        bytes[16] = 16;
        bytes[17] = 0x20;  // top row first
        for (size_t i = 18; i < bytes.size(); i += 2) bytes[i] = static_cast<u8>(colour), bytes[i + 1] = static_cast<u8>(colour >> 8);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        host_files_forget_listings();
    }

private:
    std::string folder_, old_cwd_;
};

// The demo data set, written once into a folder of its own by the demo
// generator of the build in `bin_dir`; the folder is the current one while
// this lives.
struct DemoData {
    std::string folder, old_cwd;
    bool ok = false;
    explicit DemoData(const std::string& bin_dir) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "dunmere-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        const std::string command = bin_dir + "/demo/dunmere_demo '" + folder + "' >/dev/null";
        if (std::system(command.c_str()) != 0) return;
        old_cwd = fs::current_path().string();
        fs::current_path(folder);
        host_files_forget_listings();
        ok = true;
    }
    ~DemoData() {
        std::error_code ec;
        if (!old_cwd.empty()) std::filesystem::current_path(old_cwd, ec);
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    DemoData(const DemoData&) = delete;
    DemoData& operator=(const DemoData&) = delete;
};

}  // namespace bench
