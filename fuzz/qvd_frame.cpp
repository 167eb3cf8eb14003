// Packed video frames: any bytes must decode or be refused without reading or
// writing outside the picture, the tile plane or the palette block. The first
// byte picks what the rest is: a palette-codec frame, a tile frame (decoded
// twice, so the kept plane is used), LZ codes, or a whole file played through.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/qvd.h"
#include "platform/memory.h"

namespace {

constexpr i32 W = 64, H = 48;

void play_file(const u8* data, size_t size) {
    FILE* file = fmemopen(const_cast<u8*>(data), size, "rb");
    if (!file) return;
    PackedVideoHeader header{};
    // Honest files can ask for big pictures; keep each run quick.
    if (vid_read_packed_header(file, &header) && header.width * header.height <= 256 * 256) {
        std::vector<u16> pixels(static_cast<size_t>(header.width * header.height), 0);
        Image image{pixels.data(), header.width, header.height, 0, 0, 0, 0};
        for (i32 frame = 0; frame < 64; ++frame)
            if (!vid_next_packed_frame(file, header.flags, frame % 3 != 1, &image, 1)) break;
    }
    std::fclose(file);
    vid_free_tile_plane(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const u8 mode = data[0] % 4;
    const u8* rest = data + 1;
    const u32 n = static_cast<u32>(size - 1);
    std::vector<u16> pixels(W * H, 0x1234);
    u16 palette[VIDEO_PALETTE_COLOURS];
    for (i32 i = 0; i < VIDEO_PALETTE_COLOURS; ++i) palette[i] = static_cast<u16>(i * 129);
    switch (mode) {
    case 0:
        vid_unpack_palette_frame(rest, n, pixels.data(), W * H, palette);
        break;
    case 1:
        vid_unpack_tile_frame(rest, n, pixels.data(), W, H, 0);
        vid_unpack_tile_frame(rest, n, pixels.data(), W, H, 0);
        vid_free_tile_plane(0);
        break;
    case 2: {
        if (n < 2) break;
        // The limit from the input, the destination sized to half of it at
        // most, as the tile decoder sizes its palette block.
        const u32 limit = static_cast<u32>(rest[0] | rest[1] << 8);
        std::vector<u8> out(limit / 2 + 1);
        vid_lz_unpack(rest + 2, n - 2, out.data(), limit, static_cast<u32>(out.size()));
        break;
    }
    default:
        play_file(rest, n);
        break;
    }
    return 0;
}
