// The resource and mission language over arbitrary text: the bytes become a
// resource file in a scratch folder and are read in both passes, as a
// mission load and as a player load of a network game, and by the header
// reader. The first byte picks the load.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "host/files.h"
#include "map/editor_state.h"
#include "scratch_folder.h"
#include "host/process.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "sim/resource_defs.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/maps") || size < 1) return 0;
    if (!fuzz_scratch::write_file("data/maps/fuzz.res", data + 1, size - 1)) return 0;

    const unsigned char mode = data[0];
    net_state = (mode & 1) ? NET_STATE_HOST : NET_STATE_OFF;
    local_player_slot = (mode >> 1) & 3;
    res_loading_side = (mode >> 3) & 1;
    mission_editor_active = (mode >> 4) & 1;
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    try {
        def_parse_file("data\\maps\\fuzz.res", 0);
        def_parse_file("data\\maps\\fuzz.res", 1);
        def_read_mission_header("data\\maps\\fuzz.res");
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
    }
    if (resource_def_count < 0 || resource_def_count > RESOURCE_DEF_MAX) __builtin_trap();
    def_unload_all();
    net_state = NET_STATE_OFF;
    local_player_slot = 0;
    mission_editor_active = 0;
    return 0;
}
