// The command line on any text: switches, their numbers and the folder
// switch, which writes registry values into a scratch store.
#include <stdlib.h>

#include <string>

#include "host/dialog.h"
#include "platform/startup.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("dunmere") || size > 4096) return 0;
    setenv("XDG_CONFIG_HOME", fuzz_scratch::folder_name(), 1);
    host_dialog_force_headless(true);
    const std::string text(reinterpret_cast<const char*>(data), size);
    plat_parse_command_line(text.c_str(), NETWORK_START_MENU);
    plat_parse_command_line(text.c_str(), NETWORK_START_JOIN);
    return 0;
}
