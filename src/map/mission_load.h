#pragma once
// Loading a mission: its triggers, its header, pass 0 of its file (with the
// per-player loads of network and skirmish games), and later the lodgement
// pass that places its objects, with what that pass does at its end
// (carriers, shore-side buildings, object ids, headquarters, the skirmish
// opponent). Also the header reads the menus need and the refresh of the
// description texts.
#include "host/types.h"

constexpr i32 MISSION_PATH_SIZE = 256;

// Slot + 1 of the player whose definitions are loading; 0 outside player loads.
extern i32 local_player_slot;
// The mission file last named by the loaders; the lodgement pass reads it.
extern char current_mission_path[MISSION_PATH_SIZE];
// object_count after the last lodgement pass.
extern i32 mission_lodged_object_count;
// Next package-group id; 1 at the start of every lodgement pass. The same
// counter the interface hands new group leaders their ids from
// (next_group_key, ui/packages.h): one counter, two names.
extern i32& package_group_next_id;

// Headquarters markers (ARMOR class 128 objects with an EXTRA line) recorded
// by the lodgement pass, at most this many.
constexpr i32 HQ_POSITION_MAX = 152;

// --- Mission start --------------------------------------------------------------

// Triggers and pass 0 of "data\missions\miss%02d.mis", with the per-player
// loads of network and skirmish games. Always 0.
i32 def_load_mission(i32 n);
// Frees every row above the static objects and runs the lodgement pass over
// current_mission_path.
void def_load_mission_lodgements();
// The lodgement pass over a named file (mission editor), rows kept.
void def_load_lodgements_from(const char* path);

// --- Headers for the shell and the menus -----------------------------------------

// Clears the trigger, package and build-list tables, reads the trigger file
// when there is one, then the header. Always 0.
i32 def_load_mission_header_and_triggers(i32 n);
// The ".fis" twin when it exists (and the mission editor is not running),
// else the ".mis" file, read for its header. Always 0.
i32 def_read_mission_header_by_number(i32 n);
// The project mission n plays on, read from its files as its load would
// find it, without reading anything else; "" when they name none.
void def_read_mission_project(i32 n, char* out, size_t out_size);
// The trigger counts mission n's load would leave (see
// trig_count_mission_triggers); false when its trigger file would end the program.
struct TriggerCounts;
bool def_count_mission_triggers(i32 n, TriggerCounts* out);
// Reads the header by number and empties the map. Returns 1.
i32 def_load_header_and_clear_map(i32 n);
// Names "data\missions\miss%02d.mis" as the current mission file; its size,
// 0 when missing.
u32 def_mission_file_size(i32 n);
// 1 when "data\missions\miss%02d.mis" exists and holds something; names
// nothing as the current file.
i32 def_mission_file_exists(i32 n);

// --- Object ids and scripts ---------------------------------------------------------

// Of several rows sharing an object id the lowest keeps it; every other gets
// a fresh id for its owner.
void def_fix_duplicate_object_ids();
// 1 when some row has a command-script mode and stands on `side` or on none.
i32 def_side_has_scripted_objects(i32 side);

// --- Description texts -------------------------------------------------------------

// When "data\fonts\fontlook.bin" exists: the DESC texts of the definitions
// and the DESC and SHORTNAME texts of the packages, from
// "data\missions\miss10.mis".
void def_refresh_descriptions();
