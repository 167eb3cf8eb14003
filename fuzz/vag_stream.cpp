// A sound file streamed from disk on any bytes: started on a stream row
// (preloaded whole or read block by block, as the first byte says) and
// played through refills and the loop point over the null device.
#include <cstdlib>
#include <vector>

#include "headless_game.h"
#include "host/files.h"
#include "media/sound_fx.h"
#include "media/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    static const bool ready = fuzz_headless_setup("data/sounds");
    if (!ready || !fuzz_window_and_sound()) std::abort();
    if (size < 1 || size > (1u << 20)) return 0;
    if (!fuzz_scratch::write_file("data/sounds/f.vag", data + 1, size - 1)) return 0;
    host_files_forget_listings();
    const i32 row = data[0] & 1;
    snd_create_stream_buffers(row, 0, 0);
    snd_start_stream("data\\sounds\\f.vag", (data[0] >> 1) & 1, row);
    std::vector<i16> out(2 * 2048);
    for (i32 i = 0; i < 24; ++i) {
        snd_service();
        host_audio_mix(out.data(), 2048);
    }
    snd_stop_all_streams();
    return 0;
}
