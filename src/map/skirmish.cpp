#include "map/skirmish.h"

#include "ai/weapon_reach.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "script/script_slots.h"

namespace {

// The side's own copies of the mission's definitions, read as its army.
i32 load_side(i32 record) {
    local_player_slot = record + 1;
    res_loading_side = net_player_table[record].side != ARMY_ILA ? 0 : 1;  // the loader counts 0 as US
    return def_parse_file(current_mission_path, 0);
}

}  // namespace

i32 shell_get_player_slot_flag(i32 slot) {
    if (slot < 0 || slot >= NET_MAX_PLAYERS) return 0;
    return net_player_table[slot].side;
}

void shell_choose_skirmish_script_folder(i32 x, i32 y) {
    skirmish_folder_index = SKIRMISH_FOLDER_STANDARD;
    if (mission_zoom != 1.0f) {
        skirmish_folder_index = SKIRMISH_FOLDER_BIG_MAPS;
        return;
    }
    i32 wx = 0, wy = 0;
    // Open water beside the computer's headquarters makes it a sea game.
    if (ai_find_free_ground_near(x, y, &wx, &wy)) skirmish_folder_index = SKIRMISH_FOLDER_SEA;
}

void shell_reset_skirmish_script_folder() { skirmish_folder_index = SKIRMISH_FOLDER_STANDARD; }

i32 shell_load_side_camouflage() {
    // The player's pattern falls back to one every data set has; a colour
    // from a saved game or the set-up never reaches past the list.
    net_wear_camouflage(0, net_camouflage_worn(net_player_table[SKIRMISH_PLAYER].camouflage));
    load_side(SKIRMISH_PLAYER);

    net_wear_camouflage(1, net_player_table[SKIRMISH_COMPUTER].camouflage);
    return load_side(SKIRMISH_COMPUTER);
}
