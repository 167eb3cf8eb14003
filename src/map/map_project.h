#pragma once
// A map on disk: the project file (".prj", text) names the cell grid (".map")
// with its height map (".hmp"), the sector, tile and overlay files
// (map/sector_files.h) and the lodgement file (".lod", the map's static
// objects). This module reads and writes the project, the cell grid, the
// height map and the lodgements, loads a whole project (merging it into the
// loaded map in the map editor, tinting it for night and dusk), and turns the
// lodgements into the static rows of the object tables at mission start.
#include <vector>

#include "host/types.h"
#include "map/sector_files.h"

// --- Building type names -----------------------------------------------------------

constexpr i32 BUILDING_NAME_COUNT = 16;  // the names a project file holds
// The map editor's name rows reach one further name, kept with the others
// but not written to the project file.
constexpr i32 BUILDING_NAME_ROWS = BUILDING_NAME_COUNT + 1;
constexpr i32 BUILDING_NAME_SIZE = 34;
// "Building %d" after every project load, then the project's BUILDING_NAME lines.
extern char building_name_table[BUILDING_NAME_ROWS][BUILDING_NAME_SIZE];

// --- Cell grid file ----------------------------------------------------------------

constexpr i32 MAP_FILE_HEADER_SIZE = 8;   // i32 W, i32 H
constexpr i32 MAP_FILE_CROP_SIZE = 16;    // i32 x0, y0, x1, y1 after the grid
constexpr i32 PROJECT_LINE_SIZE = 512;    // lines of at most 511 characters

// The file name a "KEYWORD name" line gives: everything after the keyword,
// blanks and line end around it dropped, so that a name with spaces reads
// back as it was written. 0 when there is none or it does not fit out.
bool map_name_after_keyword(const char* line, char* out, size_t out_size);

// The map editor's crop rectangle in world units; the whole map after every
// cell grid read.
extern i32 map_crop_rect[4];

// The file the cell grid and the lodgements were last read from or written to.
extern char map_cell_file_name[MAP_FILE_NAME_SIZE];
extern char map_lodgement_file_name[MAP_FILE_NAME_SIZE];

// --- Operations ----------------------------------------------------------------------

// Loads every file the project names (see the file for the order a merge
// needs), then the night or dusk tint and the spare lodgement. A project that
// cannot be opened reads as empty. Returns 1.
i32 map_load_project(const char* path);
// What a mission on this project holds once the project has loaded, read
// from the project's files without loading any: where its static objects
// stand, in row order (the lodgements the files give, in the order the
// project names them, the spare one included), and the number of tiles in
// its library. A tile file too large for the library keeps only the tiles
// the map uses, which its sectors decide: there the count is the most the
// load can keep.
struct StaticRowPosition {
    f32 x, y;
};
struct ProjectFacts {
    std::vector<StaticRowPosition> statics;
    i32 tiles = 0;
};
ProjectFacts map_read_project_facts(const char* path);
// Asks whether to save every file of the project (each once more by name),
// then writes the project file. 0 when the project file was written, -1 when
// not (the result a close would give).
i32 map_save_project(const char* path);
// The project file alone, without questions; 1 when it was written.
i32 map_write_project_file(const char* path);

// Cell grid with its height map beside it (".hmp" in place of everything from
// the first "." of the path). A missing or damaged file leaves a 0 x 0 map.
void map_load_cell_grid(const char* path);
// Writes the grid, then asks whether to write the height map too.
void map_save_cell_grid(const char* path);
// The two writers without questions; 1 when the file was written.
i32 map_write_cell_grid(const char* path);
i32 map_write_height_map(const char* path);

// Lodgement file: static_object_count records of 44 bytes. The save returns
// the bytes written (0 when refused).
void map_load_lodgement_file(const char* path);
i32 map_save_lodgement_file(const char* path);

// Mission start, after the lodgements were copied into placement_table,
// object_count set to static_object_count and object_table cleared: makes
// every static row a standing object of its overlay.
void map_spawn_lodgements();

// The path with everything from its first "." replaced by ext (".hmp",
// ".LOD"); the extension is appended when there is no ".". 0 when the result
// does not fit in out.
i32 map_path_with_extension(const char* path, const char* ext, char* out, i32 out_size);
