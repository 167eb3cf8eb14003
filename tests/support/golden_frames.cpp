/*
 * Keeps test pictures of 16-bit pixels on disk and compares them in memory. Writing packs the
 * pixels first and then puts an eight-byte size header before them. Reading unpacks only when that
 * header matches the size the caller expects, and gives an empty vector otherwise. The comparison
 * touches no file, so a test reads its golden first and then counts.
 */
#include "support/golden_frames.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/image.h"
#include "platform/compress.h"

std::string golden_path(const char* fixtures, const std::string& name) {
    return std::string(fixtures) + "/" + name + ".bin";
}

bool golden_regenerating() { return std::getenv("DUNMERE_REGENERATE_GOLDENS") != nullptr; }

void golden_dump_frame(const std::string& name, const std::vector<u16>& pixels) {
    const char* folder = std::getenv("DUNMERE_FRAME_DUMP");
    if (!folder) return;
    std::ofstream(std::string(folder) + "/" + name + ".rgb555", std::ios::binary)
        .write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 2));
}

bool golden_write(const std::string& path, i32 width, i32 height, const std::vector<u16>& pixels) {
    const i32 bytes = static_cast<i32>(pixels.size() * 2);
    std::vector<u8> packed(static_cast<size_t>(plat_compress_bound(bytes)));
    const i32 n = plat_compress(pixels.data(), packed.data(), bytes);
    // The file is opened only after packing has worked, so a failure here leaves an earlier golden
    // as it was.
    if (n <= 0) return false;
    std::ofstream out(path, std::ios::binary);
    // Low byte first on every machine: a width of 640 (0x280) goes out as 80 02 00 00.
    for (u32 v : {static_cast<u32>(width), static_cast<u32>(height)})
        for (i32 i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i)));
    out.write(reinterpret_cast<const char*>(packed.data()), n);
    return static_cast<bool>(out);
}

std::vector<u16> golden_read(const std::string& path, i32 width, i32 height) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<u8> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8) return {};
    // The top byte is widened to u32 before its shift, since a value of 128 or more would not fit
    // a signed int.
    auto u32_at = [&](size_t o) {
        return file[o] | file[o + 1] << 8 | file[o + 2] << 16 | static_cast<u32>(file[o + 3]) << 24;
    };
    if (u32_at(0) != static_cast<u32>(width) || u32_at(4) != static_cast<u32>(height)) return {};
    std::vector<u16> pixels(static_cast<size_t>(width) * height);
    const i32 bytes = static_cast<i32>(pixels.size() * 2);
    if (plat_decompress(file.data() + 8, static_cast<i32>(file.size() - 8), pixels.data(), bytes) != bytes) return {};
    return pixels;
}

i32 golden_differing_pixels(const std::vector<u16>& a, const std::vector<u16>& b) {
    i32 n = 0;
    // Stops at the shorter vector, so an empty golden gives 0 just as a perfect match does;
    // callers check for empty first.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const u16 p = a[i] & 0x7FFF, q = b[i] & 0x7FFF;
        // Adds one per pixel, however many channels differ: 10 against 11 passes, 10 against 12
        // counts.
        n += std::abs(img_red(p) - img_red(q)) > 1 || std::abs(img_green(p) - img_green(q)) > 1 ||
             std::abs(img_blue(p) - img_blue(q)) > 1;
    }
    return n;
}
