#pragma once
// The mission editor's two resource lists. The global list holds what the
// tileset offers, read from its resource file by the editor's own reader
// (names, kinds, speeds, ranges, ordnance, graphics, packages); the mission
// list is the game's resource_def_table, into which a global resource is
// copied when the designer adds it. Only mission resources can be placed.
#include "host/types.h"
#include "platform/memory.h"
#include "sim/resource_defs.h"
#include "ui/package_table.h"

constexpr i32 ED_GLOBAL_RESOURCE_MAX = 1023;
// The mission list is the whole of resource_def_table.
constexpr i32 ED_MISSION_RESOURCE_MAX = RESOURCE_DEF_TABLE_SIZE;
// The global list's records carry ALLOC_TAG_GLOBAL_RESOURCES (platform/memory.h),
// so the whole list is freed at once.
constexpr i32 ED_TILESET_FILES = 10;
// The resource file of each tileset value 0..9.
extern const char* const ed_tileset_resource_files[ED_TILESET_FILES];

// What the editor reads of a global resource beyond its definition record.
struct EdResourceInfo {
    i32 ranges[4];
    char ordnance_name[DEF_ORDNANCE_SLOTS][DEF_NAME_SIZE];
    // Per ordnance slot: damage, sound, reach and supply cost (100 unless given).
    i32 ordnance_value[DEF_ORDNANCE_SLOTS][4];
    i32 sprite_slot;
    i32 linked;  // LINKEDRESOURCE
    u8 defaults[64];
};

// The global list: records and their editor information, side by side.
extern ResourceDef* editor_global_resource_table;
extern EdResourceInfo* editor_global_resource_info;
extern i32 editor_global_resource_count;

// The tileset whose resource file the editor reads: 1 desert, 2 snow,
// 3 jungle; 0 and 4..9 the other files of the table.
extern i32 ed_tileset;
// The global and mission resources the editor's arrows have chosen.
extern i32 ed_current_global_resource;
extern i32 ed_current_mission_resource;

// 0 when the tileset's file was read, 1 when it does not exist (after the
// message "No Global Resource File Found!").
i32 ed_load_global_resources();
// resource 0: a new record named name from the graphic; resource = index |
// ED_ADD_LINK: one more graphic link on that record. Returns the index.
constexpr u32 ED_ADD_LINK = 0x80000000u;
i32 ed_add_global_resource(const char* path, i32 kind, u32 resource, const char* name, i32 slot);
// Frees the global list and its graphics; the list is empty after.
void ed_free_global_resources();

// Copies the current global resource into the mission list.
void ed_add_mission_resource();
// Asks, then removes the current mission resource and its placed objects;
// the removed index, or 0 when nothing was removed.
i32 ed_delete_mission_resource();
// Index + 1 of the first mission resource of that name, 0 when none.
i32 ed_find_resource_by_name(const char* name);
// The units of every placed mission object of the definition, summed.
i32 ed_sum_group_sizes_of_type(i32 definition);
// How many entries of the loaded packages (from the fourth on) name the unit.
i32 ed_count_package_name_uses(const char* name);
// The name of a placed object's package type; "" for a type outside the
// package table.
const char* ed_package_name(i32 package_type);

// The package names as they stood before the first read of the run; placed
// objects keep their packages across a reload by these names.
extern char ed_kept_package_names[PACKAGE_MAX][PACKAGE_NAME_SIZE];
extern i32 ed_package_names_kept;
// The preview box of a resource (of either list), clipped to the box.
void ed_draw_resource_preview(i32 x, i32 y, i32 width, i32 height, ResourceDef* resource);
