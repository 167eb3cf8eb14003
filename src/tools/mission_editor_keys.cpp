// The mission editor's key commands and its files: L by the chosen file's
// kind (a map project under the placed objects, a mission, a menu page) and
// S through the mission writer.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/keys.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/model.h"
#include "script/roe.h"
#include "script/script_slots.h"
#include "shell/modal.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "tools/editor_resources.h"
#include "tools/map_editor.h"
#include "tools/mission_editor.h"
#include "tools/mission_editor_internal.h"
#include "tools/mission_writer.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"

namespace {

using namespace mission_editor_detail;

constexpr i32 ROE_ART_W = 300, ROE_ART_H = 200, ROE_X = 120, ROE_Y = 120;
// The mission file's flag values of the identification, back to the
// editor's numbers 0..3 (the writer stores 2 as 64 and 3 as 65).
constexpr i32 IDENT_FLAG_MINE_KILLER = 64;

// The S and L dialogs share the path last chosen through them.
char file_key_path[PATH_SIZE] = "data\\missions\\*.mis";

void clear_world() {
    scr_free_all_scripts();
    // A mission read next numbers its packages from the first free slot, as
    // the game does; the list shown before must not stand in front of them.
    hud_reset_package_tables();
    def_unload_all();
    resource_def_count = 0;
    ed_free_global_resources();
    mdl_free_all();
    obj_reset_tables();
    object_count = 0;
    static_object_count = 0;
    editor_has_selection = 0;
    map_set_size(0, 0);
    map_reset_sectors(1);
    map_reset_tiles(1);
    map_free_overlays();
}

void new_mission() {
    ed_reset_mission_editor();
    camera_fix_f = camera_fix_e = camera_fix_g = 0;
    mission_project_path[0] = '\0';
    mission_menu_page[0] = '\0';
    clear_world();
    mission_editor.selected = 0;
    ed_tileset = 1;
    reload_global_resources();
}

void step_object_by_key(i32 dir) {
    MissionEditorState& e = mission_editor;
    i32 r = e.selected + dir;
    while (r >= 0 && r < object_count && object_table[r].def == DEF_NONE) r += dir;
    if (r >= 0 && r < object_count) e.selected = r;
}

const char* ask_file(bool save) {
    plat_set_file_dialog_path(file_key_path);
    const char* chosen = save ? plat_ask_save_file_name(FILE_FILTER, FILE_TITLE) : plat_ask_open_file_name(FILE_FILTER, FILE_TITLE);
    if (chosen) std::snprintf(file_key_path, sizeof file_key_path, "%s", chosen);
    return chosen;
}

void save_file() {
    if (!ask_file(true)) return;
    char name[PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", file_key_path);
    if (kind_of_file(name) == FILE_KIND_MIS) ed_write_mission_file(name);
}

void load_file() {
    if (!ask_file(false)) return;
    char name[PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", file_key_path);
    switch (kind_of_file(name)) {
    case FILE_KIND_PRJ: load_project_keeping_objects(name); break;
    case FILE_KIND_MIS: load_mission(name); break;
    case FILE_KIND_QWT: set_menu_page_from(name); break;
    default: break;
    }
}

}  // namespace

namespace mission_editor_detail {

void load_project_keeping_objects(const char* path) {
    const i32 old_static = static_object_count;
    const i32 used = obj_used_rows();
    std::vector<ObjectRecord> objects;
    std::vector<PlacementRecord> places;
    std::vector<i32> old_rows;
    for (i32 r = old_static < 0 ? 0 : old_static; r < used; ++r) {
        if (!mission_row(r)) continue;
        objects.push_back(object_table[r]);
        places.push_back(placement_table[r]);
        old_rows.push_back(r);
    }
    obj_reset_tables();
    map_load_project(path);
    std::snprintf(mission_project_path, sizeof mission_project_path, "%s", path);
    i32 lodged = static_object_count < 0 ? 0 : static_object_count;
    if (lodged > OBJ_LODGEMENT_LIMIT) lodged = OBJ_LODGEMENT_LIMIT;
    for (i32 i = 0; i < lodged; ++i) placement_table[i] = lodgement_table[i];
    // The placed objects follow the new lodgements in their order; whatever
    // would run past the table's end is dropped, and a reference to a
    // dropped row goes with it.
    const i32 kept = std::min(static_cast<i32>(objects.size()), OBJ_TABLE_ROWS - lodged);
    const auto new_row_of = [&](i32 old_row) {
        for (i32 i = 0; i < kept; ++i)
            if (old_rows[static_cast<size_t>(i)] == old_row) return lodged + i;
        return -1;
    };
    const auto moved_link = [&](i32 link) {  // row + 1, 0 none
        if (link <= 0) return 0;
        const i32 row = new_row_of(link - 1);
        return row < 0 ? 0 : row + 1;
    };
    for (i32 i = 0; i < kept; ++i) {
        const i32 row = lodged + i;
        object_table[row] = objects[static_cast<size_t>(i)];
        placement_table[row] = places[static_cast<size_t>(i)];
        ObjectRecord& o = object_table[row];
        o.carrier = moved_link(o.carrier);
        o.boarding_carrier = moved_link(o.boarding_carrier);
        i32 n = 0;
        for (i32 k = 0; k < obj_passenger_count(o); ++k) {
            const i32 p = new_row_of(o.passengers[k]);
            if (p >= 0) o.passengers[n++] = p;
        }
        o.passenger_count = static_cast<u8>(n);
    }
    static_object_count = lodged;
    object_count = lodged + kept;
    obj_note_rows_rewritten();
    MissionEditorState& e = mission_editor;
    const i32 selected = new_row_of(e.selected);
    e.selected = selected >= 0 ? selected : lodged;
    e.counted_resource = -1;
}

void load_mission(const char* path) {
    clear_world();
    char mission[PATH_SIZE];
    std::snprintf(mission, sizeof mission, "%s", path);
    def_parse_file(mission, 0);
    char project[PATH_SIZE];
    std::snprintf(project, sizeof project, "%s", mission_project_path);
    map_load_project(project);
    i32 lodged = static_object_count < 0 ? 0 : static_object_count;
    if (lodged > OBJ_LODGEMENT_LIMIT) lodged = OBJ_LODGEMENT_LIMIT;
    for (i32 i = 0; i < lodged; ++i) placement_table[i] = lodgement_table[i];
    static_object_count = lodged;
    object_count = lodged;
    obj_note_rows_rewritten();
    def_load_lodgements_from(mission);
    ed_keep_lodgements_not_held(mission);
    // What the file holds as flags comes back as the numbers the buttons step.
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        ObjectRecord& o = object_table[r];
        if (o.def == DEF_NONE) continue;
        if (o.identification >= IDENT_FLAG_MINE_KILLER) o.identification = o.identification - IDENT_FLAG_MINE_KILLER + 2;
    }
    MissionEditorState& e = mission_editor;
    e.selected = static_object_count;
    e.units_per_group = 1;
    e.counted_resource = -1;
    ed_current_mission_resource = 0;
    if (mission_tileset >= 0 && mission_tileset < ED_TILESET_FILES) ed_tileset = mission_tileset;
    std::snprintf(ed_mission_source_path, sizeof ed_mission_source_path, "%s", mission);
    reload_global_resources();
}

void set_menu_page_from(const char* path) {
    // The page is named from its menu folder on ("L..." under the data
    // folder), so the game finds it wherever the editor's data lies.
    const char* name = path;
    const char* last_slash = nullptr;
    for (const char* c = path; *c; ++c)
        if (*c == '\\' || *c == '/') last_slash = c;
    name = last_slash ? last_slash + 1 : path;
    for (const char* c = path; *c; ++c) {
        const bool folder_start = c == path || c[-1] == '\\' || c[-1] == '/';
        if (!folder_start || std::tolower(static_cast<u8>(*c)) != 'l') continue;
        const char* end = c;
        while (*end && *end != '\\' && *end != '/') ++end;
        if (*end) name = c;  // a folder, not the file itself
    }
    std::snprintf(mission_menu_page, sizeof mission_menu_page, "%s", name);
}

}  // namespace mission_editor_detail

void ed_mission_editor_keys() {
    MissionEditorState& e = mission_editor;
    if (ctrl_down() && key_once('A')) plat_ask_yes_no("Update All Mission Files?");
    if (ctrl_down() && key_once('R')) {
        roe_load_panel_images(ROE_ART_W, ROE_ART_H);
        roe_run_panel(ROE_X, ROE_Y);
        roe_free_panel_images();
    }
    if (plat_key_down(VK_INSERT)) {
        wait_for_release(VK_INSERT);
        if (obj_live_row(e.selected) && object_table[e.selected].def >= 0) {
            ed_current_mission_resource = object_table[e.selected].def;
            e.counted_resource = -1;
        }
    }
    if (key_once('N') && ed_ask("New Mission?")) new_mission();
    if (plat_key_down('Q')) {
        step_object_by_key(-1);
        wait_for_release('Q');
    }
    if (plat_key_down('W')) {
        step_object_by_key(1);
        wait_for_release('W');
    }
    if (plat_key_down('V')) {
        if (obj_live_row(e.selected)) object_table[e.selected].parent_value ^= 1;
        wait_for_release('V');
    }
    if (key_once('S')) save_file();
    if (key_once('L')) load_file();
}
