// The mission loader's entry points: a mission for play, its lodgement pass,
// and the header reads of the shell and the menus.
#include "map/mission_load.h"

#include <cstdio>

#include "map/editor_state.h"
#include "map/packages.h"
#include "map/res_reader.h"
#include "map/skirmish.h"
#include "map/terrain.h"
#include "net/net_state.h"
#include "media/cursor.h"
#include "platform/files.h"
#include "platform/input.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/saved_game_file.h"
#include "ui/package_table.h"
#include "ui/patrol_paths.h"

i32 local_player_slot = 0;
char current_mission_path[MISSION_PATH_SIZE];
i32 mission_lodged_object_count = 0;

namespace {


void mission_file_name(char* out, i32 n, const char* extension) {
    std::snprintf(out, MISSION_PATH_SIZE, "data\\missions\\miss%02d.%s", n, extension);
}

// Triggers and packages of the last mission go; the trigger file of this one
// is read when it exists.
void reset_and_read_triggers(i32 n) {
    def_reset_build_lists();
    hud_reset_package_tables();
    trig_reset_mission_tables();
    char path[MISSION_PATH_SIZE];
    mission_file_name(path, n, "trg");
    if (plat_data_file_size(path) != 0) trig_load_mission_triggers(path);
}

// The file a header read takes: the short ".fis" where there is one.
void header_file_name(char* out, i32 n) {
    mission_file_name(out, n, "fis");
    if (plat_data_file_size(out) == 0 || mission_editor_active) mission_file_name(out, n, "mis");
}

void lodgement_pass(const char* path) {
    // The pass reads the path from the same buffer the loaders name it in.
    if (path != current_mission_path) std::snprintf(current_mission_path, MISSION_PATH_SIZE, "%s", path);
    def_parse_file(current_mission_path, 1);
    mission_lodged_object_count = object_count;
}

}  // namespace

i32 def_load_mission(i32 n) {
    next_mission_number = -1;
    reset_and_read_triggers(n);
    hud_reset_patrol_paths();
    mission_file_name(current_mission_path, n, "mis");
    local_player_slot = 0;
    res_loading_side = 0;
    if (net_state != NET_STATE_OFF) {
        def_parse_file(current_mission_path, 0);
        net_load_player_resources();
    } else if (skirmish_active) {
        // A pending saved game brings its sides' choices now; its world is
        // read at mission start, once the definitions and the map stand.
        if (pending_load_slot != 0) save_read_skirmish_choices(pending_load_slot - 2);
        def_parse_file(current_mission_path, 0);
        shell_load_side_camouflage();
    } else {
        def_parse_file(current_mission_path, 0);
        return 0;
    }
    local_player_slot = net_player_slot_of(net_local_player_id) + 1;
    def_resolve_build_lists(local_player_slot);
    return 0;
}

void def_load_mission_lodgements() {
    const i32 first = static_object_count < 0 ? 0 : static_object_count;
    for (i32 row = first; row < OBJ_TABLE_ROWS; ++row) obj_clear_row(row);
    // Nothing above the static objects is used any more: the pass appends
    // its objects right after them.
    if (object_count > first) object_count = first;
    lodgement_pass(current_mission_path);
}

void def_load_lodgements_from(const char* path) { lodgement_pass(path); }

i32 def_load_mission_header_and_triggers(i32 n) {
    reset_and_read_triggers(n);
    def_read_mission_header_by_number(n);
    return 0;
}

i32 def_read_mission_header_by_number(i32 n) {
    char path[MISSION_PATH_SIZE];
    header_file_name(path, n);
    def_read_mission_header(path);
    return 0;
}

void def_read_mission_project(i32 n, char* out, size_t out_size) {
    if (!out || out_size == 0) return;
    out[0] = '\0';
    char path[MISSION_PATH_SIZE];
    header_file_name(path, n);
    def_scan_mission_project(path, true, out, out_size);
    // The mission load reads the mission file itself after the header.
    mission_file_name(path, n, "mis");
    def_scan_mission_project(path, false, out, out_size);
}

bool def_count_mission_triggers(i32 n, TriggerCounts* out) {
    *out = TriggerCounts{};
    char path[MISSION_PATH_SIZE];
    mission_file_name(path, n, "trg");
    return plat_data_file_size(path) == 0 || trig_count_mission_triggers(path, out);
}

i32 def_load_header_and_clear_map(i32 n) {
    plat_pump_with_cursor(CURSOR_WAIT);
    def_read_mission_header_by_number(n);
    plat_pump_with_cursor(CURSOR_DEFAULT);
    map_set_size(0, 0);
    map_reset_sectors(0);
    map_reset_tiles(0);
    map_free_overlays();
    return 1;
}

u32 def_mission_file_size(i32 n) {
    mission_file_name(current_mission_path, n, "mis");
    return plat_data_file_size(current_mission_path);
}

i32 def_mission_file_exists(i32 n) {
    char path[MISSION_PATH_SIZE];
    mission_file_name(path, n, "mis");
    return plat_data_file_size(path) != 0;
}
