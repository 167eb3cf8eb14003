// The map project file (".prj"): the building type names and the names of
// the map's other files, one a line, CRLF. Loading a project reads each file
// it names, in the order it names them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/mission_globals.h"
#include "map/sector_files_internal.h"
#include "map/terrain.h"
#include "map/tint.h"
#include "media/loading_screen.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "render3d/lights.h"
#include "sim/command_lists.h"
#include "sim/objects.h"

// Reads and writes the project text file that ties a map's parts together. map_load_project hands
// each named file to its own loader as the lines come, while map_read_project_facts walks the same
// kind of lines and only works out the tile count and the static row positions. The two must agree
// on every loading rule, so a change to one usually needs its twin in the other. map_save_project
// offers to save the parts, then map_write_project_file writes the text from the shared name
// buffers and the building name table.
char building_name_table[BUILDING_NAME_ROWS][BUILDING_NAME_SIZE];

namespace {

void reset_building_names() {
    for (i32 n = 0; n < BUILDING_NAME_ROWS; ++n) std::snprintf(building_name_table[n], BUILDING_NAME_SIZE, "Building %d", n);
}

// An empty line counts as a comment too, since its first character is the terminator, and so does
// a line that starts with a tab or line break. The unsigned cast keeps characters from 0x80 up
// from turning negative and passing the below-0x20 test.
bool is_comment(const char* line) {
    const unsigned char c = static_cast<unsigned char>(line[0]);
    return c == ';' || c == '/' || c < 0x20;
}

// BUILDING_NAME n "text": a line without a pair of quotes leaves the name.
void read_building_name(const char* line) {
    char word[PROJECT_LINE_SIZE];
    i32 n = -1;
    // The width of 511 leaves one byte for the terminator, so PROJECT_LINE_SIZE must not drop
    // below 512. A number outside the table drops the line before anything is written.
    if (std::sscanf(line, "%511s %d", word, &n) != 2 || n < 0 || n >= BUILDING_NAME_COUNT) return;
    const char* open = std::strchr(line, '"');
    const char* close = open ? std::strchr(open + 1, '"') : nullptr;
    if (!close) return;
    size_t len = static_cast<size_t>(close - open - 1);
    if (len > BUILDING_NAME_SIZE - 1) len = BUILDING_NAME_SIZE - 1;
    std::memcpy(building_name_table[n], open + 1, len);
    building_name_table[n][len] = '\0';
}

// The project's spare lodgement: a map with overlays but no static object
// still gets one row, so the static rows are never empty.
constexpr f32 SPARE_LODGEMENT_AT = 1.0f;

void add_spare_lodgement() {
    const i32 index = obj_append_lodgement(0, SPARE_LODGEMENT_AT, SPARE_LODGEMENT_AT);
    if (index < 0) return;
    // The key goes into the lodgement row before that row is copied, so the placement table
    // carries the same key. Copying first would leave the placement row with the old one.
    const i32 key = obj_next_lodgement_key();
    lodgement_table[index].object_id = key;
    placement_table[index] = lodgement_table[index];
}

// The named files a project line loads, by the keyword in its first word.
enum class ProjectFile { NONE, CELLS, LODGEMENTS, SECTORS, TILES, OVERLAYS };

// A keyword counts anywhere inside the word. None of the five is part of another, so the order of
// the tests does not matter now; a new keyword that contains one of them would have to be tested
// first.
ProjectFile file_of_line(const char* word) {
    if (std::strstr(word, "MAPFILE")) return ProjectFile::CELLS;
    if (std::strstr(word, "LODGEFILE")) return ProjectFile::LODGEMENTS;
    if (std::strstr(word, "SECTORFILE")) return ProjectFile::SECTORS;
    if (std::strstr(word, "TILEFILE")) return ProjectFile::TILES;
    if (std::strstr(word, "OVERLAYFILE")) return ProjectFile::OVERLAYS;
    return ProjectFile::NONE;
}

// Appends the records a lodgement reader would take on a map of this size.
void take_rows(const u8* records, size_t count, i32 w, i32 h, std::vector<StaticRowPosition>& rows) {
    // The cap limits the records examined, not the rows taken: records past OBJ_TABLE_ROWS are not
    // looked at even when earlier ones were refused.
    if (count > OBJ_TABLE_ROWS) count = OBJ_TABLE_ROWS;
    PlacementRecord r{};
    for (size_t i = 0; i < count; ++i)
        if (map_lodgement_record_taken(records + i * PLACEMENT_RECORD_SIZE, w, h, &r)) rows.push_back({r.x, r.y});
}

void put_line(std::string& out, const char* key, const char* name) {
    if (!name[0]) return;
    out += key;
    out += ' ';
    out += name;
    out += "\r\n";
}

}  // namespace

// Takes the whole rest of the line after the keyword, so a name may hold spaces: "MAPFILE  my
// map.map" gives "my map.map". On failure the output is an empty string.
bool map_name_after_keyword(const char* line, char* out, size_t out_size) {
    if (!out || out_size == 0) return false;
    out[0] = '\0';
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const char* c = line ? line : "";
    while (*c && blank(*c)) ++c;
    while (*c && !blank(*c)) ++c;  // the keyword
    while (*c && blank(*c)) ++c;
    size_t n = std::strlen(c);
    while (n > 0 && blank(c[n - 1])) --n;
    // A name that does not fit with its terminator is refused rather than cut, because a shortened
    // name would point to a different file.
    if (n == 0 || n >= out_size) return false;
    std::memcpy(out, c, n);
    out[n] = '\0';
    return true;
}

// Clears command lists, lights and building names first, then lets the project's lines fill the
// map, and leaves the work that needs all the files for the end. The result is 1 whether or not
// the project file could be opened.
i32 map_load_project(const char* path) {
    plat_show_loading_screen("Loading Map Data...");
    obj_clear_command_lists_for_project();
    std::memset(light_table, 0, sizeof light_table);
    reset_building_names();
    // The mission loop loads the project the mission header named, passing
    // this very buffer: a copy onto itself would empty it.
    if (path != mission_project_path) std::snprintf(mission_project_path, MISSION_TEXT_SIZE, "%s", path ? path : "");
    map_merge_mode = 0;
    bool tiles_too_large = false;
    char too_large_name[MAP_FILE_NAME_SIZE] = "";
    // The question comes up only when the editor is loading a project and at least two tiles are
    // already present. The mode stays set through the delayed tile reload and is cleared after it,
    // so it cannot carry over into a later load.
    if (map_editor_active == MAP_EDITOR_LOADING_PROJECT && terrain_tile_count >= 2 &&
        plat_ask_yes_no("Merge New Map With Existing Map?"))
        map_merge_mode = 1;

    FILE* f = path && path[0] ? plat_open_data_file(path, "rb") : nullptr;
    if (f && plat_data_file_size(path) == 0) plat_report_damaged_file(path, "The File Is Empty.");
    if (f) {
        char line[PROJECT_LINE_SIZE];
        char name[MAP_FILE_NAME_SIZE];
        while (plat_read_data_line(line, sizeof line, f)) {
            if (is_comment(line)) continue;
            char word[PROJECT_LINE_SIZE] = "";
            std::sscanf(line, "%511s", word);
            // Handled before the name is extracted, because the rest of this line is a number and
            // a quoted text, not a file to load.
            if (std::strstr(word, "BUILDING_NAME")) {
                read_building_name(line);
                continue;
            }
            if (!map_name_after_keyword(line, name, sizeof name)) continue;
            // Keeps the last message and moves the strip on.
            plat_show_loading_screen("");
            switch (file_of_line(word)) {
            case ProjectFile::CELLS: map_load_cell_grid(name); break;
            case ProjectFile::LODGEMENTS: map_load_lodgement_file(name); break;
            case ProjectFile::SECTORS: map_load_sector_file(name); break;
            case ProjectFile::TILES:
                if (map_tile_file_fits_library(name)) {
                    map_load_tile_file(name);
                } else {
                    // The name is copied because the next line overwrites the buffer. Only the
                    // last oversized tile file is remembered for the reload after the loop.
                    std::snprintf(too_large_name, sizeof too_large_name, "%s", name);
                    tiles_too_large = true;
                }
                break;
            case ProjectFile::OVERLAYS: map_load_overlay_file(name); break;
            case ProjectFile::NONE: break;
            }
        }
        plat_close_data_file(f);
    }
    // Only the tiles the cells use are kept, so the sectors must be in by now.
    if (tiles_too_large) map_reload_tiles_dropping_unused(too_large_name);
    map_merge_mode = 0;

    const bool editing = map_editor_active || mission_editor_active;
    // Night wins over weather when both are set, so the pixels are tinted once at most. With an
    // editor open neither tint is applied: the weather branch marks the animated sectors and
    // returns first.
    if (night_mission && !editing) {
        map_tint_pixels(-12, -10, -4);
    } else if (mission_weather != 0) {
        if (editing) {
            map_mark_animated_sectors();
            return 1;
        }
        map_tint_pixels(-3, -2, -2);
    }
    if (!editing && static_object_count == 0 && map_overlay_count > 0) add_spare_lodgement();
    map_mark_animated_sectors();
    return 1;
}

// Predicts what loading the project would leave, without calling the loaders. A file that cannot
// be opened gives the default facts. The grid size starts at 0 by 0, so lodgement records named
// before the MAPFILE line are tested against an empty map.
ProjectFacts map_read_project_facts(const char* path) {
    ProjectFacts facts;
    std::vector<StaticRowPosition>& rows = facts.statics;
    // A mission's project loads over a cleared map.
    i32 w = 0, h = 0;
    bool overlays = false, tiles_too_large = false;
    i32 too_large_tiles = 0;
    FILE* f = path && path[0] ? plat_open_data_file(path, "rb") : nullptr;
    if (!f) return facts;
    char line[PROJECT_LINE_SIZE];
    char name[MAP_FILE_NAME_SIZE];
    std::vector<u8> bytes;
    while (plat_read_data_line(line, sizeof line, f)) {
        if (is_comment(line)) continue;
        char word[PROJECT_LINE_SIZE] = "";
        std::sscanf(line, "%511s", word);
        if (std::strstr(word, "BUILDING_NAME") || !map_name_after_keyword(line, name, sizeof name)) continue;
        switch (file_of_line(word)) {
        case ProjectFile::CELLS:
            // As the grid reader: a bad grid leaves no map, and only the old
            // layout's records after the grid replace the lodgements.
            if (!map_file_read(name, bytes) || map_grid_size_fault(bytes, &w, &h)) {
                w = h = 0;
            } else {
                // The old records start right after four bytes per cell: a 100 by 50 grid puts
                // them 20000 bytes past the header. The cast comes before the multiplication, so a
                // large grid is computed in 64 bits.
                const i64 grid_end = MAP_FILE_HEADER_SIZE + static_cast<i64>(w) * h * 4;
                if (map_grid_has_old_lodgements(bytes, grid_end)) {
                    rows.clear();
                    take_rows(bytes.data() + grid_end, map_old_lodgement_count(bytes, grid_end), w, h, rows);
                }
            }
            break;
        case ProjectFile::LODGEMENTS:
            // Cleared before the read, so a file that cannot be read leaves no rows, and a second
            // LODGEFILE line replaces the first one's rows instead of adding to them.
            rows.clear();
            if (map_file_read(name, bytes)) take_rows(bytes.data(), bytes.size() / PLACEMENT_RECORD_SIZE, w, h, rows);
            break;
        case ProjectFile::OVERLAYS: {
            u32 count = 0;
            overlays = map_file_read(name, bytes) && !map_overlay_file_fault(bytes, &count) && count > 0;
            break;
        }
        case ProjectFile::TILES: {
            // As the tile reader: each record makes a tile, and a damaged
            // file leaves none.
            const bool fits = map_tile_file_fits_library(name) != 0;
            // The subtraction is unsigned and would wrap for a file shorter than its header, so it
            // must stay behind the read and the fault check.
            const i32 records =
                map_file_read(name, bytes) && !map_records_fault(bytes, MAP_TILE_SIZE, MAP_TILE_SIZE, TILE_RECORD_SIZE)
                    ? static_cast<i32>(std::min<size_t>((bytes.size() - TILE_FILE_HEADER_SIZE) / TILE_RECORD_SIZE,
                                                        TILE_REMAP_SIZE))
                    : 0;
            if (fits) {
                facts.tiles = records;
            } else {
                tiles_too_large = true;
                too_large_tiles = records;
            }
            break;
        }
        default: break;
        }
    }
    plat_close_data_file(f);
    if (rows.empty() && overlays) rows.push_back({SPARE_LODGEMENT_AT, SPARE_LODGEMENT_AT});
    // Applied after the loop so that an oversized file decides the count even when a fitting
    // TILEFILE line follows it, just as the loader reloads such a file last.
    if (tiles_too_large) facts.tiles = too_large_tiles;
    return facts;
}

i32 map_save_project(const char* path) {
    char base[MAP_FILE_NAME_SIZE];
    map_path_with_extension(path, "", base, sizeof base);
    if (plat_ask_yes_no("Do You Want to\nSave The Entire Project?\n\nYes will save all Related files. No will save only the .prj file.")) {
        struct Part {
            char* current;
            const char* ext;
            void (*save)(const char*);
        };
        const Part parts[] = {
            {map_tile_file_name, ".til", map_save_tile_file},
            {map_sector_file_name, ".oct", map_save_sector_file},
            {map_cell_file_name, ".map", map_save_cell_grid},
            {map_overlay_file_name, ".ovl", map_save_overlay_file},
            {map_lodgement_file_name, ".lod", [](const char* p) { map_save_lodgement_file(p); }},
        };
        for (const Part& part : parts) {
            char name[MAP_FILE_NAME_SIZE];
            // A part without a name yet is offered under the project's own: a base of "maps/delta"
            // gives "maps/delta.til".
            if (part.current[0]) std::snprintf(name, sizeof name, "%s", part.current);
            else std::snprintf(name, sizeof name, "%s%s", base, part.ext);
            char question[MAP_FILE_NAME_SIZE + 16];
            std::snprintf(question, sizeof question, "Save %s", name);
            if (plat_ask_yes_no(question)) part.save(name);
        }
    }
    // Runs even when every question was answered with no. It comes after the part savers because
    // it writes out the same name buffers they were offered from. Success is 0 here, although the
    // writer itself returns 1.
    return map_write_project_file(path) ? 0 : -1;
}

// The leading semicolon makes the first line a comment to the loader. MAPFILE is written before
// LODGEFILE because map_read_project_facts needs the grid size to judge lodgement records.
i32 map_write_project_file(const char* path) {
    std::string out = ";Map Project File: ";
    out += path;
    out += "\r\nBuilding Type Names...\r\n";
    for (i32 n = 0; n < BUILDING_NAME_COUNT; ++n) {
        // The 32 extra bytes hold everything around the name: keyword and space 14, number up to
        // 11, then a space, two quotes and the line end, 30 in all.
        char line[BUILDING_NAME_SIZE + 32];
        std::snprintf(line, sizeof line, "BUILDING_NAME %d \"%s\"\r\n", n, building_name_table[n]);
        out += line;
    }
    put_line(out, "TILEFILE", map_tile_file_name);
    put_line(out, "SECTORFILE", map_sector_file_name);
    put_line(out, "MAPFILE", map_cell_file_name);
    put_line(out, "LODGEFILE", map_lodgement_file_name);
    put_line(out, "OVERLAYFILE", map_overlay_file_name);
    return map_file_write(path, std::vector<u8>(out.begin(), out.end())) ? 1 : 0;
}
