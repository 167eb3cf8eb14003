// The mission file writer. The resource blocks are not written from the
// records in memory: they are copied as text from the tileset's resource
// file, so that a mission carries every line of them, also those the editor
// does not read.
#include "tools/mission_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

namespace {

constexpr i32 LINE_SIZE = 256;
constexpr i32 BUILTIN_TILESETS = 4; // 0..3 are written as they are
constexpr i32 USER_TILESET_BASE = 4;
constexpr i32 ZOOMED_TILESET_FIRST = 7;
constexpr i32 IDENTIFICATION_MAX = 3;
// Identification as the flag bits the game's reader ORs into the object:
// identified is seen, a mine-killer clears mines.
constexpr u32 identification_flags[IDENTIFICATION_MAX + 1] = {0, OBJF_SEEN, OBJF_MINE_CLEARER,
                                                              OBJF_SEEN | OBJF_MINE_CLEARER};

// The output and whether every write went through.
struct Out {
    FILE* file;
    bool ok;
};

void put(Out& out, const char* text) {
    const size_t length = std::strlen(text);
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

// One pass over the tileset's resource file.
struct Source {
    FILE* file;
    char line[LINE_SIZE];
    char word[LINE_SIZE];
};

bool open_source(Source& s) {
    s.file = ed_tileset >= 0 && ed_tileset < ED_TILESET_FILES
                 ? plat_open_data_file(ed_tileset_resource_files[ed_tileset], "rb")
                 : nullptr;
    return s.file != nullptr;
}

void close_source(Source& s) {
    if (s.file) plat_close_data_file(s.file);
    s.file = nullptr;
}

bool next_line(Source& s) {
    if (!s.file || !plat_read_data_line(s.line, LINE_SIZE, s.file)) return false;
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

template <size_t N> bool contains_any(const char* word, const char* const (&keywords)[N]) {
    for (const char* k : keywords)
        if (contains(word, k)) return true;
    return false;
}

void block_name(const char* line, i32 word, char* name) {
    name[0] = '\0';
    if (word == 2)
        std::sscanf(line, "%*s %255s", name);
    else
        std::sscanf(line, "%*s %*s %255s", name);
}

void first_pass(Out& out) {
    Source s{};
    if (!open_source(s)) return;
    char name[LINE_SIZE];
    while (next_line(s)) {
        if (is_comment(s.line)) continue;
        if (contains(s.word, "ENEMY_PACKAGES") || contains(s.word, "BASE_PACKAGES")) {
            put(out, s.line);
        } else if (contains_any(s.word, sound_keywords)) {
            put(out, ";;Sound Efx\r\n");
            put(out, s.line);
        } else if (contains_any(s.word, first_pass_blocks)) {
            block_name(s.line, 2, name);
            copy_block(out, s, name);
        }
    }
    close_source(s);
}

void second_pass(Out& out) {
    Source s{};
    if (!open_source(s)) return;
    char name[LINE_SIZE];
    while (next_line(s)) {
        if (is_comment(s.line)) continue;
        if (contains(s.word, "UNIQUE_RESOURCE")) {
            block_name(s.line, 2, name);
            copy_block(out, s, name);
        } else if (contains(s.word, "NUKE_RESOURCE")) {
            block_name(s.line, 3, name);
            copy_block(out, s, name);
        }
    }
    close_source(s);
}

// The group name between double quotes: a quote inside would end it early
// for the reader, so it is written as an apostrophe.
void quoted_group_name(const char* name, char* out) {
    i32 n = 0;
    for (; name[n] && n < static_cast<i32>(sizeof ObjectRecord::name) - 1; ++n)
        out[n] = name[n] == '"' ? '\'' : name[n];
    out[n] = '\0';
}

void write_object(Out& out, const char* name, i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& place = placement_table[row];
    char group[sizeof ObjectRecord::name];
    quoted_group_name(o.name, group);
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
    }
}

void lodgement_pass(Out& out) {
    Source s{};
    if (!open_source(s)) return;
    char name[LINE_SIZE];
    while (next_line(s)) {
        if (is_comment(s.line) || !contains_any(s.word, lodgement_blocks)) continue;
        block_name(s.line, 2, name);
        if (ed_find_resource_by_name(name)) {
            const i32 def = def_find_by_name(name);
            if (ed_sum_group_sizes_of_type(def) != 0)
                for (i32 row = static_object_count; row < object_count; ++row)
                    if (object_table[row].def == def) write_object(out, name, row);
        }
        skip_block(s);
    }
    close_source(s);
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

} // namespace

i32 ed_write_mission_file(const char* path) {
    Out out{plat_open_data_file(path, "wb"), true};
    if (!out.file) {
        plat_show_message("Bad Filename %s", path);
        return 0;
    }
    write_header(out);
    put(out, "\r\n\r\n\r\n;Generic Resources...\r\n");
    first_pass(out);
    put(out, "\r\n\r\n\r\n;Other Resources...\r\n");
    second_pass(out);
    std::fflush(out.file);
    roe_write_rules(out.file);
    put(out, "\r\n\r\n\r\n;Lodgements\r\n");
    put(out, ";command, Resource name, units, x, y, altitude, heading, ai, time, secondary ident, "
             "\"Primary Group name\", \"Secondary Group name\",\r\n");
    put(out, ";Ai of 0 is inactive.\r\n");
    put(out, ";Group names should be unique..\r\n");
    lodgement_pass(out);
    if (std::ferror(out.file) || std::fflush(out.file) != 0) out.ok = false;
    plat_close_data_file(out.file);
    if (!out.ok) {
        plat_show_message("Bad Filename %s", path);
        return 0;
    }
    return 1;
}
