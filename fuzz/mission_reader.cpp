// A mission on arbitrary text: the bytes become mission 1 (and the mission
// the description refresh reads) in a scratch folder, and the mission is
// loaded as the game does: triggers, pass 0 with the per-player loads, the
// lodgement pass with its end work, the header readers and the description
// refresh. The first byte picks the kind of game.
#include <cstdio>
#include <cstdlib>

#include "host/files.h"
#include "host/process.h"
#include "map/editor_state.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "net/net_state.h"
#include "scratch_folder.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "ui/package_table.h"

namespace {

// What the pass leaves must hold together whatever the text said.
void check_tables() {
    if (object_count < 0 || object_count > OBJ_TABLE_ROWS) std::abort();
    for (i32 row = 0; row < object_count; ++row) {
        const ObjectRecord& o = object_table[row];
        if (obj_row_is_free(row)) continue;
        if (row >= static_object_count && o.def == 0) std::abort();  // the placeholder placed as an object
        if (o.passenger_count > OBJ_PASSENGER_MAX) std::abort();
        for (i32 k = 0; k < o.passenger_count; ++k)
            if (o.passengers[k] < 0 || o.passengers[k] >= object_count) std::abort();
        if (o.carrier < 0 || o.carrier > object_count || o.carrier == row + 1) std::abort();
        if (row >= static_object_count && (o.package_data < 0 || o.package_data >= PACKAGE_MAX)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("data/missions") || size < 1 || size > (1u << 16)) return 0;
    static bool fonts = false;
    if (!fonts) {
        std::filesystem::create_directories("data/fonts");
        const unsigned char one = 1;
        fonts = fuzz_scratch::write_file("data/fonts/fontlook.bin", &one, 1);
    }
    if (!fuzz_scratch::write_file("data/missions/miss01.mis", data + 1, size - 1) ||
        !fuzz_scratch::write_file("data/missions/miss10.mis", data + 1, size - 1))
        return 0;

    const unsigned char mode = data[0];
    net_state = (mode & 1) ? NET_STATE_HOST : NET_STATE_OFF;
    skirmish_active = (mode >> 1) & 1;
    mission_editor_active = (mode >> 2) & 1;
    net_local_player_id = 1000;
    net_player_id_table[(mode >> 3) & 3] = 1000;
    host_process_set_exit_hook(fuzz_scratch::throw_on_exit);
    obj_reset_tables();
    obj_reset_spawn_state();
    try {
        def_load_mission(1);
        def_load_mission_lodgements();
        check_tables();
        def_read_mission_header_by_number(1);
        def_load_mission_header_and_triggers(1);
        def_refresh_descriptions();
    } catch (const fuzz_scratch::FatalExit&) {
        host_files_close_all();
    }
    obj_reset_tables();
    hud_reset_package_tables();
    def_unload_all();
    net_reset_player_tables();
    net_state = NET_STATE_OFF;
    skirmish_active = 0;
    mission_editor_active = 0;
    local_player_slot = 0;
    return 0;
}
