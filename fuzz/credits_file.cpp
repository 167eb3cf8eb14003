// The credits file reader over arbitrary text: the bytes become the credits
// file in a scratch folder and are read slot by slot as the roll reads them.
#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "platform/files.h"
#include "scratch_folder.h"
#include "shell/credits.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data")) return 0;
    if (!fuzz_scratch::write_file("data/credits.txt", data, size)) return 0;
    host_files_forget_listings();
    FILE* file = plat_open_data_file("data\\credits.txt", "rb");
    if (!file) return 0;
    CreditsStyle style = {};
    CreditsSlot slots[CREDITS_SLOTS] = {};
    // Every read takes at least one line of the file, so this ends.
    for (i32 k = 0; shell_read_credits_line(file, &style, &slots[k % CREDITS_SLOTS]); ++k)
        if (std::strlen(slots[k % CREDITS_SLOTS].text) >= CREDITS_TEXT_SIZE) __builtin_trap();
    plat_close_data_file(file);
    return 0;
}
