// The mission file writer. The resource blocks are not written from the
// records in memory: they are copied as text from the mission the editor
// opened and from the tileset's resource file, so that a mission carries
// every line of them, also those the editor does not read.
#include "tools/mission_writer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/state_codes.h"
#include "map/res_reader.h"
#include "platform/files.h"
#include "platform/startup.h"
#include "render3d/cammo.h"
#include "script/roe.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "tools/editor_resources.h"
#include "tools/mission_editor.h"

char ed_mission_source_path[ED_MISSION_SOURCE_SIZE] = "";

namespace {

// Lodgement groups of the opened mission whose resource the editor does not
// hold (effect kinds it never lists), kept as they were read.
std::string kept_lodgements;

constexpr i32 LINE_SIZE = 256;
constexpr i32 BUILTIN_TILESETS = 4; // 0..3 are written as they are
constexpr i32 USER_TILESET_BASE = 4;
constexpr i32 ZOOMED_TILESET_FIRST = 7;
constexpr i32 IDENTIFICATION_MAX = 3;
// Identification as the flag bits the game's reader ORs into the object:
// identified is seen, a mine-killer clears mines.
constexpr u32 identification_flags[IDENTIFICATION_MAX + 1] = {0, OBJF_SEEN, OBJF_MINE_CLEARER,
                                                              OBJF_SEEN | OBJF_MINE_CLEARER};

// The output and whether every write went through; with text set, the
// output is gathered there instead of written.
struct Out {
    FILE* file;
    bool ok;
    std::string* text = nullptr;
};

void put(Out& out, const char* text) {
    const size_t length = std::strlen(text);
    if (out.text) {
        out.text->append(text, length);
        return;
    }
    if (length && std::fwrite(text, 1, length, out.file) != length) out.ok = false;
}

void putf(Out& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void putf(Out& out, const char* format, ...) {
    char text[LINE_SIZE * 2];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    put(out, text);
}

bool is_comment(const char* line) {
    const u8 first = static_cast<u8>(line[0]);
    return first == ';' || first == '/' || first < ' ';
}

void first_word(const char* line, char* word) {
    word[0] = '\0';
    std::sscanf(line, "%255s", word);
}

bool contains(const char* word, const char* keyword) {
    return std::strstr(word, keyword) != nullptr;
}

// A resource file read whole before the output is opened, so that a
// mission saved over the file it was opened from still has its blocks.
using Lines = std::vector<std::string>;

Lines read_lines(const char* path) {
    Lines lines;
    FILE* file = path && path[0] ? plat_open_data_file(path, "rb") : nullptr;
    if (!file) return lines;
    char line[LINE_SIZE];
    while (plat_read_data_line(line, LINE_SIZE, file)) lines.emplace_back(line);
    plat_close_data_file(file);
    return lines;
}

// The files whose blocks a mission carries: the mission it was opened from
// first, so that its own versions stay the ones the game finds, then the
// tileset's resource file. A block or line that both hold is written once.
struct Sources {
    Lines files[2];
    std::vector<std::string> written; // keyword and name of each block, lines as they are
    bool first_time(const std::string& key) {
        if (std::find(written.begin(), written.end(), key) != written.end()) return false;
        written.push_back(key);
        return true;
    }
};

// One pass over a source's lines.
struct Source {
    const Lines* lines;
    size_t next;
    char line[LINE_SIZE];
    char word[LINE_SIZE];
};

bool next_line(Source& s) {
    if (s.next >= s.lines->size()) return false;
    std::snprintf(s.line, sizeof s.line, "%s", (*s.lines)[s.next++].c_str());
    first_word(s.line, s.word);
    return true;
}

// Copies a block whose header is in s.line, up to and with its END_RESOURCE line.
void copy_block(Out& out, Source& s, const char* name) {
    putf(out, "\r\n\r\n;%s..\r\n", name);
    put(out, s.line);
    while (next_line(s)) {
        put(out, s.line);
        if (contains(s.word, "END_RESOURCE")) return;
    }
}

void skip_block(Source& s) {
    while (next_line(s))
        if (contains(s.word, "END_RESOURCE")) return;
}

const char* const first_pass_blocks[] = {"GENERIC_RESOURCE", "TRAIL_RESOURCE", "BARRIER_RESOURCE",
                                         "WORLD_RESOURCE",   "BUILD_LIST",     "SMOKE_RESOURCE",
                                         "PACKAGE_RESOURCE"};
const char* const sound_keywords[] = {"COMMANDSOUNDEFX_ILA", "COMMANDSOUNDEFX", "SOUNDEFX"};
const char* const lodgement_blocks[] = {"GENERIC_RESOURCE", "UNIQUE_RESOURCE", "WORLD_RESOURCE",
                                        "BARRIER_RESOURCE", "SMOKE_RESOURCE"};

template <size_t N> const char* keyword_in(const char* word, const char* const (&keywords)[N]) {
    for (const char* k : keywords)
        if (contains(word, k)) return k;
    return nullptr;
}

void block_name(const char* line, i32 word, char* name) {
    name[0] = '\0';
    if (word == 2)
        std::sscanf(line, "%*s %255s", name);
    else
        std::sscanf(line, "%*s %*s %255s", name);
}

// Copies the block in s.line unless one of that kind and name was written.
void copy_block_once(Out& out, Sources& all, Source& s, const char* keyword, i32 name_word) {
    char name[LINE_SIZE];
    block_name(s.line, name_word, name);
    if (all.first_time(std::string(keyword) + " " + name))
        copy_block(out, s, name);
    else
        skip_block(s);
}

void put_line_once(Out& out, Sources& all, Source& s, const char* before) {
    if (!all.first_time(s.line)) return;
    put(out, before);
    put(out, s.line);
}

void first_pass(Out& out, Sources& all) {
    for (const Lines& lines : all.files) {
        Source s{&lines, 0, {}, {}};
        while (next_line(s)) {
            if (is_comment(s.line)) continue;
            if (contains(s.word, "ENEMY_PACKAGES") || contains(s.word, "BASE_PACKAGES")) {
                put_line_once(out, all, s, "");
            } else if (keyword_in(s.word, sound_keywords)) {
                put_line_once(out, all, s, ";;Sound Efx\r\n");
            } else if (const char* keyword = keyword_in(s.word, first_pass_blocks)) {
                copy_block_once(out, all, s, keyword, 2);
            }
        }
    }
}

void second_pass(Out& out, Sources& all) {
    for (const Lines& lines : all.files) {
        Source s{&lines, 0, {}, {}};
        while (next_line(s)) {
            if (is_comment(s.line)) continue;
            if (contains(s.word, "UNIQUE_RESOURCE"))
                copy_block_once(out, all, s, "UNIQUE_RESOURCE", 2);
            else if (contains(s.word, "NUKE_RESOURCE"))
                copy_block_once(out, all, s, "NUKE_RESOURCE", 3);
        }
    }
}

// The group name between double quotes: a quote inside would end it early
// for the reader, so it is written as an apostrophe.
void quoted_group_name(const char* name, char* out) {
    i32 n = 0;
    for (; name[n] && n < static_cast<i32>(sizeof ObjectRecord::name_flag) - 1; ++n)
        out[n] = name[n] == '"' ? '\'' : name[n];
    out[n] = '\0';
}

// Whether an object without a carrier has a point other than the one the
// game's reader gives it anyway (where it stands on the ground, none aloft).
bool bound_elsewhere(i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& place = placement_table[row];
    if (o.parent_value) return true;
    if (!o.dest_x && !o.dest_y) return false;
    const bool ground = place.altitude == 0;
    return o.dest_x != (ground ? static_cast<i32>(place.x) : 0) || o.dest_y != (ground ? static_cast<i32>(place.y) : 0);
}

void write_object(Out& out, const char* name, i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& place = placement_table[row];
    char group[sizeof ObjectRecord::name_flag];
    quoted_group_name(o.name_flag, group);
    putf(out, "LODGE %s %d %d %d %d %d %d %d %d \"%s\"\r\n", name, o.unit_count, static_cast<i32>(place.x),
         static_cast<i32>(place.y), place.altitude, place.heading, place.initial_state, place.lodge_time,
         place.target_heading, group);
    const i32 identification =
        o.identification < 0
            ? 0
            : (o.identification > IDENTIFICATION_MAX ? IDENTIFICATION_MAX : o.identification);
    putf(out, "COGS 0 %d %d %d %d %d %d %d\r\n", o.carry_state, o.hit_shield, o.primary_command,
         o.group_value, o.package_data, ed_secondary_process_of(row),
         static_cast<i32>(identification_flags[identification]));
    putf(out, "EXTRA %d %d %d %d %d %d %s\r\n", o.lodge_extra[0], place.side, place.object_id, o.script_mode,
         o.script_number, o.lodge_extra[1], fx_script_name(o.particle_script));
    if (o.carrier > 0 && o.carrier <= object_count) {
        const i32 parent = o.carrier - 1;
        putf(out, "PARENT %d %d %d %d\r\n", object_table[parent].id, o.dest_x, o.dest_y, o.parent_value);
    } else if (bound_elsewhere(row)) {
        // No carrier, but a point of its own to go to or build at: id 0
        // names no one, and the point stays.
        putf(out, "PARENT 0 %d %d %d\r\n", o.dest_x, o.dest_y, o.parent_value);
    }
}

bool placed_row(i32 row) {
    const i32 def = object_table[row].def;
    return def >= 0 && def < resource_def_count && ed_sum_group_sizes_of_type(def) != 0;
}

// Writes the placed objects block by block; what stands in no block the
// game could read them by is told to the author, never dropped unsaid.
void lodgement_pass(Out& out, Sources& all) {
    std::vector<bool> lodged(static_cast<size_t>(object_count > 0 ? object_count : 0), false);
    std::vector<std::string> named;
    for (const Lines& lines : all.files) {
        Source s{&lines, 0, {}, {}};
        char name[LINE_SIZE];
        while (next_line(s)) {
            if (is_comment(s.line) || !keyword_in(s.word, lodgement_blocks)) continue;
            block_name(s.line, 2, name);
            skip_block(s);
            if (std::find(named.begin(), named.end(), name) != named.end()) continue;
            named.emplace_back(name);
            if (!ed_find_resource_by_name(name)) continue;
            const i32 def = def_find_by_name(name);
            if (ed_sum_group_sizes_of_type(def) == 0) continue;
            for (i32 row = static_object_count; row < object_count; ++row) {
                if (object_table[row].def != def) continue;
                write_object(out, name, row);
                lodged[static_cast<size_t>(row)] = true;
            }
        }
    }
    i32 missed = 0;
    std::vector<std::string> missing;
    std::string names;
    for (i32 row = static_object_count < 0 ? 0 : static_object_count; row < object_count; ++row) {
        if (lodged[static_cast<size_t>(row)] || !placed_row(row)) continue;
        ++missed;
        const char* name = resource_def_table[object_table[row].def].name;
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
        missing.emplace_back(name);
        names += std::string(name) + "\n";
    }
    if (missed)
        plat_show_message("%d Unit(s) Not Saved:\nNo Resource Block Named\n%.400s", missed, names.c_str());
}

void write_header(Out& out) {
    if (mission_description_present) {
        put(out, ";Mission description\r\n\r\n\r\n");
        // Without its line end the next keyword would join the description.
        char line[MISSION_TEXT_SIZE + 2];
        std::snprintf(line, sizeof line, "%s", mission_description);
        size_t end = std::strlen(line);
        while (end > 0 && (line[end - 1] == '\r' || line[end - 1] == '\n'))
            line[--end] = '\0';
        put(out, line);
        put(out, "\r\n");
    }
    if (ed_tileset >= ZOOMED_TILESET_FIRST) put(out, "MISSIONZOOM 4.0\r\n");
    put(out, ";Menu Startup File.\r\n");
    putf(out, "MENUPAGE %s\r\n", mission_menu_page);
    for (i32 slot = 0; slot < 4; ++slot) {
        if (!cammo_names[slot][0][0]) continue;
        put(out, ";CAMMO Texture Page\r\n");
        putf(out, "CAMMOTEXTURE %s %s %d\r\n", cammo_names[slot][0], cammo_names[slot][1], slot);
    }
    put(out, ";Map Project File.\r\n");
    putf(out, "PROJECT %s\r\n", mission_project_path);
    put(out, ";Night Mission Flag.\r\n");
    putf(out, "NIGHTMISSION %d\r\n", night_mission);
    put(out, ";Tileset Type\r\n");
    if (ed_tileset < BUILTIN_TILESETS) {
        putf(out, "TILESET %d\r\n", ed_tileset);
    } else {
        putf(out, "TILESET %d\r\n", (ed_tileset - USER_TILESET_BASE) % 3 + 1);
        putf(out, "USER_TILESET %d\r\n", ed_tileset);
    }
    put(out, ";Camera Fixes Type\r\n");
    putf(out, "FCAMERA %d\r\n", camera_fix_f);
    putf(out, "ECAMERA %d\r\n", camera_fix_e);
    putf(out, "GCAMERA %d\r\n", camera_fix_g);
}

void read_sources(Sources& all) {
    all.files[0] = read_lines(ed_mission_source_path);
    if (ed_tileset >= 0 && ed_tileset < ED_TILESET_FILES) all.files[1] = read_lines(ed_tileset_resource_files[ed_tileset]);
}

} // namespace

std::string ed_first_pass_text() {
    Sources all;
    read_sources(all);
    std::string text;
    Out out{nullptr, true, &text};
    first_pass(out, all);
    return text;
}

i32 ed_write_mission_file(const char* path) {
    Sources all;
    read_sources(all);
    // Written beside the old file, which it replaces only once all of it is
    // on the disk.
    char name[DATA_PATH_SIZE];
    if (!plat_redirect_to_data_tree(path, name, sizeof name)) name[0] = '\0';
    Out out{name[0] ? plat_begin_replacing(name) : nullptr, true};
    if (!out.file) {
        plat_show_message("Bad Filename %s", path);
        return 0;
    }
    write_header(out);
    put(out, "\r\n\r\n\r\n;Generic Resources...\r\n");
    first_pass(out, all);
    put(out, "\r\n\r\n\r\n;Other Resources...\r\n");
    second_pass(out, all);
    std::fflush(out.file);
    roe_write_rules(out.file);
    put(out, "\r\n\r\n\r\n;Lodgements\r\n");
    put(out, ";command, Resource name, units, x, y, altitude, heading, ai, time, secondary ident, "
             "\"Primary Group name\", \"Secondary Group name\",\r\n");
    put(out, ";Ai of 0 is inactive.\r\n");
    put(out, ";Group names should be unique..\r\n");
    lodgement_pass(out, all);
    put(out, kept_lodgements.c_str());
    if (!plat_finish_replacing(out.file, name, out.ok)) {
        plat_show_message("Bad Filename %s", path);
        return 0;
    }
    return 1;
}

void ed_keep_lodgements_not_held(const char* path) {
    kept_lodgements.clear();
    const Lines lines = read_lines(path);
    bool keeping = false;
    for (const std::string& line : lines) {
        char word[LINE_SIZE] = "", name[LINE_SIZE] = "";
        std::sscanf(line.c_str(), "%255s %255s", word, name);
        if (std::strcmp(word, "LODGE") == 0)
            keeping = !ed_find_resource_by_name(name);
        else if (std::strcmp(word, "COGS") != 0 && std::strcmp(word, "EXTRA") != 0 && std::strcmp(word, "PARENT") != 0)
            keeping = false;
        if (keeping) kept_lodgements += line;
    }
}

void ed_forget_kept_lodgements() { kept_lodgements.clear(); }
