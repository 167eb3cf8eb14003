#include "map/skirmish.h"

#include "map/mission_load.h"
#include "map/res_reader.h"

// stand-in: the player is US and the opponent ILA.
i32 shell_get_player_slot_flag(i32 slot) { return slot == 1 ? 1 : 0; }

void shell_choose_skirmish_script_folder(i32, i32) {}  // stand-in: the script folder stays the first.

// stand-in: neither side has a camouflage of its own.
void shell_load_side_camouflage() {
    for (i32 slot = 1; slot <= 2; ++slot) {
        local_player_slot = slot;
        res_loading_side = shell_get_player_slot_flag(slot - 1);
        def_parse_file(current_mission_path, 0);
    }
}
