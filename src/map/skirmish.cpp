#include "map/skirmish.h"

#include "map/mission_load.h"
#include "map/res_reader.h"

// Stand-ins until the skirmish set-up is built: the player is US, the
// opponent ILA, the script folder stays the first and neither side has a
// camouflage of its own.

i32 shell_get_player_slot_flag(i32 slot) { return slot == 1 ? 1 : 0; }

void shell_choose_skirmish_script_folder(i32 x, i32 y) {
    (void)x;
    (void)y;
}

void shell_load_side_camouflage() {
    for (i32 slot = 1; slot <= 2; ++slot) {
        local_player_slot = slot;
        res_loading_side = shell_get_player_slot_flag(slot - 1);
        def_parse_file(current_mission_path, 0);
    }
}
