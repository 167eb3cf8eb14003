// A video file on any bytes, opened by name as the pages and the mission
// loop open one (an MPEG stream or a packed video, as the first byte says),
// a few frames shown and closed again. An MPEG file the decoder cannot open
// is fatal by design: the exit comes back here as an exception.
#include <cstdlib>

#include "headless_game.h"
#include "host/files.h"
#include "media/video.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static const bool ready = fuzz_headless_setup("vids");
    if (!ready || !fuzz_window_and_sound()) std::abort();
    if (size < 1 || size > (1u << 20)) return 0;
    const bool mpeg = (data[0] & 1) != 0;
    std::remove("vids/f.MPG");
    std::remove("vids/f.qvd");
    if (!fuzz_scratch::write_file(mpeg ? "vids/f.MPG" : "vids/f.qvd", data + 1, size - 1)) return 0;
    host_files_forget_listings();
    VideoObject v{};
    try {
        if (vid_open("f.avi", nullptr, &v, 0, 0)) {
            for (i32 i = 0; i < 8; ++i) {
                host_clock_advance(50);
                vid_update(&v);
            }
        }
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
    }
    vid_close(&v);
    vid_reset();
    return 0;
}
