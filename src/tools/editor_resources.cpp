#include "tools/editor_resources.h"

const char* const ed_tileset_resource_files[ED_TILESET_FILES] = {
    "data\\maps\\global.res",       "data\\maps\\desert.res",       "data\\maps\\snow.res",
    "data\\maps\\jungle.res",       "data\\gamesave\\desert.mis",   "data\\gamesave\\snow.mis",
    "data\\gamesave\\jungle.mis",   "data\\gamesave\\bigunsd.mis",  "data\\gamesave\\bigunss.mis",
    "data\\gamesave\\bigunsj.mis",
};

ResourceDef* editor_global_resource_table = nullptr;
EdResourceInfo* editor_global_resource_info = nullptr;
i32 editor_global_resource_count = 0;
i32 ed_tileset = 1;
i32 ed_current_global_resource = 0;
i32 ed_current_mission_resource = 0;

i32 ed_load_global_resources() { return 1; }  // stand-in: there is never a global resource file.
// stand-in: nothing is added.
i32 ed_add_global_resource(const char*, i32, u32, const char*, i32) { return editor_global_resource_count; }
void ed_free_global_resources() { editor_global_resource_count = 0; }  // stand-in: nothing was loaded.
void ed_add_mission_resource() {}  // stand-in: nothing is added.
i32 ed_delete_mission_resource() { return 0; }  // stand-in: nothing is removed.
i32 ed_find_resource_by_name(const char*) { return 0; }  // stand-in: the mission list is empty.
i32 ed_sum_group_sizes_of_type(i32) { return 0; }  // stand-in: nothing is placed.
i32 ed_count_package_name_uses(const char*) { return 0; }  // stand-in: no package names it.
void ed_draw_resource_preview(i32, i32, i32, i32, ResourceDef*) {}  // stand-in: the box stays empty.
