// The pause screen's hints file reader over arbitrary text: the bytes become
// the hints file in a scratch folder and are read as a mission start reads
// them.
#include "host/files.h"
#include "scratch_folder.h"
#include "shell/pause_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data")) return 0;
    if (!fuzz_scratch::write_file("data/hints.txt", data, size)) return 0;
    host_files_forget_listings();
    shell_load_hint_lines();
    if (pause_hint_count < 0 || pause_hint_count > PAUSE_HINT_SLOTS) __builtin_trap();
    for (i32 i = 0; i < pause_hint_count; ++i)
        if (!pause_hint_lines[i]) __builtin_trap();
    shell_free_hint_lines();
    return 0;
}
