/*
 * Turns mission and resource text files into program state, one line at a time. def_parse_file
 * opens a file, then runs pass 0, which looks up the first word of a line in top_rows and calls
 * the matching handler, or pass 1, which hands the lines to the lodgement reader. Both passes, and
 * the two smaller scans at the end, draw lines through res_next_line, which fills a ResParse that
 * the handlers scan again for their values. Pass 1 places objects by definition name, so the
 * definitions must have been read before it runs.
 */
#include "map/res_reader.h"

#include <cstdarg>
#include <cstring>

#include "ai/unit_state.h"
#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/mission_load.h"
#include "media/loading_screen.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "net/net_state.h"
#include "platform/files.h"
#include "render3d/cammo.h"
#include "render3d/textures.h"
#include "script/roe.h"
#include "sim/mission_state.h"
#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"

// The scans write up to 255 characters and a terminator here, so MISSION_TEXT_SIZE must not fall
// below 256.
char mission_menu_page[MISSION_TEXT_SIZE];
i32 night_mission = 0;
i32 mission_tileset = 0;
f32 mission_zoom = 1.0f;
char mission_description[MISSION_TEXT_SIZE];
i32 mission_description_present = 0;
i32 camera_fix_f = 0, camera_fix_e = 0, camera_fix_g = 0;
char mission_project_path[MISSION_TEXT_SIZE];
char mission_project_picture[MISSION_TEXT_SIZE];
i32 enemy_package_start = 0;
i32 res_loading_side = 0;

namespace {

constexpr i32 QUOTED_TEXT_MAX = 512;

// Copies a word into a field of size bytes, cut to fit.
void copy_cut(char* out, i32 size, const char* in) {
    // strncpy leaves no terminator when the source fills the field, so the last byte is set by
    // hand; size must be at least 1.
    std::strncpy(out, in, static_cast<size_t>(size - 1));
    out[size - 1] = '\0';
}

// The picture beside a map project: the file name's text from its first '.'
// becomes ".TGA" (folders may hold dots of their own); a name without one
// gets ".TGA" added.
void picture_of_project(const char* path, char* out) {
    copy_cut(out, MISSION_TEXT_SIZE, path);
    char* name = out;
    for (char* c = out; *c; ++c)
        if (*c == '\\' || *c == '/') name = c + 1;
    // The search starts after the last slash and stops at the first dot: "maps/a.b/town.v2.map"
    // becomes "maps/a.b/town.TGA".
    char* dot = std::strchr(name, '.');
    if (!dot) dot = name + std::strlen(name);
    // ".TGA" and its terminator take 5 bytes. With fewer left, the write position moves back to 5
    // before the end, and the tail of a very long name is overwritten.
    const size_t room = static_cast<size_t>(MISSION_TEXT_SIZE - (dot - out));
    if (room < 5) dot = out + MISSION_TEXT_SIZE - 5;
    std::memcpy(dot, ".TGA", 5);
}

// Without a name on the line, both the project path and the picture keep their earlier values.
void read_project(const ResParse* p) {
    // The name may hold spaces: all of the line after the keyword.
    if (!map_name_after_keyword(p->line, mission_project_path, sizeof mission_project_path)) return;
    picture_of_project(mission_project_path, mission_project_picture);
}

// Callers need no check for a null result before reading: res_next_line returns 0 for it, and the
// closing call is skipped.
FILE* open_language_file(const char* path) { return plat_open_archive_member(path, "r"); }

// State of one call that only the top level needs.
struct TopLevel {
    i32 next_voice_sample;
};

// --- Top-level keywords of pass 0 ------------------------------------------

// When a row is tested.
enum : u32 {
    // The bits add up as conditions that must all hold, so 0 sets no condition.
    WHEN_EVERY = 0,
    WHEN_MISSION = 1u << 0,     // mission loads only
    WHEN_NO_EDITOR = 1u << 1,   // not while the mission editor runs
    WHEN_SINGLE = 1u << 2,      // single play only
    WHEN_US_VOICES = 1u << 3,   // player_side_flag 0
    WHEN_ILA_VOICES = 1u << 4,  // player_side_flag 1
};

using TopHandler = void (*)(ResParse*, TopLevel*);

struct TopRow {
    const char* keyword;
    u32 when;
    TopHandler handler;
};

// A skirmish does not count as single play even with the network off.
i32 single_play() { return net_state == NET_STATE_OFF && !skirmish_active; }

void top_cammo_texture(ResParse* p, TopLevel*) {
    // Starting at -1 makes a line without a slot number fail the range check instead of changing
    // slot 0.
    i32 slot = -1;
    res_scan(p, "%*s %255s %255s %d", p->words[0], p->words[1], &slot);
    if (slot < 0 || slot >= CAMMO_SLOTS) {
        res_bad_line(p, "camouflage slot outside 0..3");
        return;
    }
    // The reload is given just the slot number, so the names have to be stored first.
    tex_set_cammo_names(p->words[0], p->words[1], slot);
    tex_reload_cammo_texture(slot);
}

void top_menu_page(ResParse* p, TopLevel*) { res_scan(p, "%*s %255s", mission_menu_page); }
// sscanf stores nothing for a field it cannot read, so a line without a number leaves the old
// value standing. The same holds for the tileset, zoom and camera lines.
void top_night(ResParse* p, TopLevel*) { res_scan(p, "%*s %d", &night_mission); }
void top_tileset(ResParse* p, TopLevel*) { res_scan(p, "%*s %d", &mission_tileset); }
void top_zoom(ResParse* p, TopLevel*) { res_scan(p, "%*s %f", &mission_zoom); }

// Stores the whole line, keyword included. def_read_mission_header passes a null TopLevel, so this
// handler must not use that argument.
void top_description(ResParse* p, TopLevel*) {
    copy_cut(mission_description, MISSION_TEXT_SIZE, p->line);
    mission_description_present = 1;
}

void top_camera_f(ResParse* p, TopLevel*) { res_scan(p, "%*s %d", &camera_fix_f); }
void top_camera_e(ResParse* p, TopLevel*) { res_scan(p, "%*s %d", &camera_fix_e); }
void top_camera_g(ResParse* p, TopLevel*) { res_scan(p, "%*s %d", &camera_fix_g); }

i32 find_name(const char (*names)[VOICE_NAME_SIZE], i32 count, const char* name) {
    for (i32 i = 0; i < count; ++i)
        if (std::strcmp(names[i], name) == 0) return i;
    return -1;
}

// Adds one sample to the cell for a voice class and category. Sample numbers rise by one per
// loaded line and jump from VOICE_SAMPLE_GAP_FROM to VOICE_SAMPLE_GAP_TO; the equality test is
// enough because the number never steps over the start of the gap. A line turned away for an
// unknown name, a full cell or an empty file uses up no number.
void top_voice(ResParse* p, TopLevel* t) {
    if (t->next_voice_sample == VOICE_SAMPLE_GAP_FROM) t->next_voice_sample = VOICE_SAMPLE_GAP_TO;
    res_scan(p, "%*s %255s %255s %255s", p->words[0], p->words[1], p->words[2]);
    const i32 voice_class = find_name(unit_voice_class_names, VOICE_CLASS_COUNT, p->words[1]);
    const i32 kind = find_name(unit_voice_category_names, VOICE_CATEGORY_COUNT, p->words[2]);
    if (voice_class < 0 || kind < 0) return;
    UnitVoiceEntry& cell = unit_voice_table[voice_class][kind];
    if (cell.count >= VOICE_SAMPLES_PER_ENTRY) return;
    if (plat_data_file_size(p->words[0]) == 0) return;
    // The samples after the voices belong to the taunts; a mission with that
    // many voice lines loses the rest rather than a taunt or the table's end.
    if (t->next_voice_sample >= SND_SAMPLE_TAUNT) {
        res_bad_line(p, "no sample left for another voice line");
        return;
    }
    snd_load_sample(p->words[0], t->next_voice_sample);
    cell.samples[cell.count++] = t->next_voice_sample++;
}

void top_sound_effect(ResParse* p, TopLevel*) {
    i32 index = 0;
    res_scan(p, "%*s %255s %d", p->words[0], &index);
    // Sample 0 is never loaded and the taunt plays from its own sample.
    if (index < 1 || index >= SND_SAMPLE_COUNT || index == SND_SAMPLE_TAUNT) {
        res_bad_line(p, "sample index outside the sample table");
        return;
    }
    // A file of size 0 leaves whatever the sample index held before.
    if (plat_data_file_size(p->words[0]) != 0) snd_load_sample(p->words[0], index);
}

void top_rule(ResParse* p, TopLevel*) {
    i32 value = 0;
    res_scan(p, "%*s %255s %255s %d", p->words[0], p->words[1], &value);
    roe_set_rule(p->words[0], p->words[1], value);
}

void top_project(ResParse* p, TopLevel*) { read_project(p); }
void top_enemy_packages(ResParse*, TopLevel*) { enemy_package_start = hud_package_count(); }
void top_base_packages(ResParse*, TopLevel*) {}
// A block handler reads on through the same ResParse up to END_RESOURCE, so the top-level loop
// resumes after the block. If that word is missing, the rest of the file is swallowed.
void top_package(ResParse* p, TopLevel*) { def_read_package_block(p); }
void top_build_list(ResParse* p, TopLevel*) { def_read_build_list_block(p); }
void top_resource(ResParse* p, TopLevel*) { def_read_resource_block(p); }
void top_trail(ResParse* p, TopLevel*) { def_read_trail_block(p); }

// In the order of the tests; every test is EXACT. A player load reads only
// MISSION_DESC and the blocks.
const TopRow top_rows[] = {
    {"CAMMOTEXTURE", WHEN_MISSION | WHEN_NO_EDITOR, top_cammo_texture},
    {"MENUPAGE", WHEN_MISSION, top_menu_page},
    {"NIGHTMISSION", WHEN_MISSION, top_night},
    {"TILESET", WHEN_MISSION, top_tileset},
    {"USER_TILESET", WHEN_MISSION, top_tileset},
    {"MISSIONZOOM", WHEN_MISSION, top_zoom},
    {"MISSION_DESC", WHEN_EVERY, top_description},
    {"FCAMERA", WHEN_MISSION, top_camera_f},
    {"ECAMERA", WHEN_MISSION, top_camera_e},
    {"GCAMERA", WHEN_MISSION, top_camera_g},
    {"COMMANDSOUNDEFX", WHEN_MISSION | WHEN_US_VOICES, top_voice},
    {"COMMANDSOUNDEFX_ILA", WHEN_MISSION | WHEN_ILA_VOICES, top_voice},
    {"SOUNDEFX", WHEN_MISSION, top_sound_effect},
    {"RULEOFENGAGEMENT", WHEN_MISSION | WHEN_SINGLE, top_rule},
    {"PROJECT", WHEN_MISSION, top_project},
    {"ENEMY_PACKAGES", WHEN_MISSION, top_enemy_packages},
    {"BASE_PACKAGES", WHEN_MISSION, top_base_packages},
    {"PACKAGE_RESOURCE", WHEN_MISSION, top_package},
    {"BUILD_LIST", WHEN_MISSION, top_build_list},
    {"UNIQUE_RESOURCE", WHEN_EVERY, top_resource},
    {"WORLD_RESOURCE", WHEN_EVERY, top_resource},
    {"BARRIER_RESOURCE", WHEN_EVERY, top_resource},
    {"GENERIC_RESOURCE", WHEN_NO_EDITOR, top_resource},
    {"NUKE_RESOURCE", WHEN_NO_EDITOR, top_resource},
    {"SMOKE_RESOURCE", WHEN_NO_EDITOR, top_resource},
    {"TRAIL_RESOURCE", WHEN_MISSION | WHEN_NO_EDITOR, top_trail},
};

// The side tests read player_side_flag while lines are being processed, so it must be settled
// before the first voice line.
i32 row_applies(const TopRow& row, const ResParse* p) {
    if ((row.when & WHEN_MISSION) && !p->mission_load) return 0;
    if ((row.when & WHEN_NO_EDITOR) && mission_editor_active) return 0;
    if ((row.when & WHEN_SINGLE) && !single_play()) return 0;
    if ((row.when & WHEN_US_VOICES) && player_side_flag != 0) return 0;
    if ((row.when & WHEN_ILA_VOICES) && player_side_flag != 1) return 0;
    return 1;
}

// Must run before a mission's voice lines are read: top_voice appends to cells, and one still full
// from the last mission would turn new samples away.
void empty_voice_table() {
    for (auto& voice_class : unit_voice_table)
        for (UnitVoiceEntry& cell : voice_class) {
            for (i32& sample : cell.samples) {
                if (sample >= 1 && sample <= SND_SAMPLE_TAUNT) snd_free_sample(sample);
                sample = 0;
            }
            cell.count = 0;
        }
}

void start_mission_pass_0(TopLevel* t) {
    // Missions 30 to 49 set the flag to 1 and the others to 0, so 29 reads COMMANDSOUNDEFX lines
    // and 30 reads COMMANDSOUNDEFX_ILA lines. In network play and skirmish the flag is left alone.
    if (single_play()) player_side_flag = current_mission_number >= 30 && current_mission_number <= 49;
    def_reset_build_lists();
    mission_description_present = 0;
    if (single_play()) roe_reset_defaults();
    fx_load_scripts();
    empty_voice_table();
    t->next_voice_sample = VOICE_SAMPLE_FIRST;
    enemy_package_start = 0;
    plat_show_loading_screen("Loading Mission Resources...");
    spawn_context.net_mode = SPAWN_MISSION_FILE;
}

void end_pass_0() {
    for (i32 d = 0; d < resource_def_count && d < RESOURCE_DEF_MAX; ++d) {
        ResourceDef& def = resource_def_table[d];
        // Links are looked up once the whole file has been read, so a definition may name one that
        // appears further down.
        for (i32 s = 0; s < DEF_LINKED_NAMES; ++s) def.linked_defs[s] = def_find_by_name(def.linked_names[s]);
    }
    if (single_play()) def_resolve_build_lists(0);
    current_cammo_slot = -1;
}

void read_pass_0(ResParse* p) {
    TopLevel t{VOICE_SAMPLE_FIRST};
    if (p->mission_load) {
        start_mission_pass_0(&t);
    } else {
        plat_show_loading_screen("Loading Player Resources...");
        spawn_context.net_mode = SPAWN_MISSION_FILE;
    }
    while (res_next_line(p)) {
        for (const TopRow& row : top_rows) {
            // A keyword whose conditions fail is treated like an unknown one: no handler runs and
            // nothing is reported.
            if (!res_exact(p->word, row.keyword) || !row_applies(row, p)) continue;
            row.handler(p, &t);
            break;
        }
    }
    end_pass_0();
}

void read_pass_1(ResParse* p) {
    plat_show_loading_screen("Loading Mission Lodgments...");
    hud_resolve_package_entries();
    spawn_context.net_mode = SPAWN_MISSION_FILE;
    spawn_context.word_a = 0;
    spawn_context.word_b = 0;
    def_begin_lodgements();
    while (res_next_line(p)) def_read_lodgement_line(p);
    // Runs even when the file gave no lines, since tying objects together and placing headquarters
    // do not hang on a last line being seen.
    def_finish_lodgements();
    if (single_play()) def_resolve_build_lists(0);
    current_cammo_slot = -1;
}

}  // namespace

// Measures text up to a closing quote, line end or the limit, and rewrites it in place: a
// backslash and n become a space and a newline, two characters for two, so the length stays true.
// The text must start after the opening quote, or the result is 0.
i32 page_quoted_length(char* text) {
    i32 n = 0;
    while (n < QUOTED_TEXT_MAX && text[n] && text[n] != '"' && text[n] != '\r' && text[n] != '\n') {
        if (text[n] == '\\' && text[n + 1] == 'n') {
            text[n] = ' ';
            text[n + 1] = '\n';
            n += 2;
            continue;
        }
        ++n;
    }
    // An escape starting at 511 moves n to 513, which is cut back to 512.
    return n < QUOTED_TEXT_MAX ? n : QUOTED_TEXT_MAX;
}

i32 res_exact(const char* word, const char* keyword) { return std::strcmp(word, keyword) == 0; }

i32 res_contains(const char* word, const char* keyword) { return std::strstr(word, keyword) != nullptr; }

// Returns the number of fields stored, not counting skipped %* ones, or a negative value when the
// line ends before the first. "LODGE tank 1 100 200" gives 4 in read_lodge, just enough there.
// Arguments past the last match keep their values, which is why callers preset defaults.
i32 res_scan(const ResParse* p, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const i32 n = std::vsscanf(p->line, format, args);
    va_end(args);
    return n;
}

// Only prints the message; the caller has to return by itself for the line to be skipped.
void res_bad_line(const ResParse* p, const char* why) {
    std::fprintf(stderr, "%s line %d: %s, line skipped\n", p->path ? p->path : "?", p->line_number, why);
}

// Also true for a skirmish without a network, because single_play excludes it.
i32 res_networked() { return !single_play(); }

i32 res_next_line(ResParse* p) {
    if (!p->file) return 0;
    while (plat_read_data_line(p->line, RES_LINE_SIZE, p->file)) {
        // A line cut at 255 characters goes on as the next line; only a line
        // that ended counts as a new one.
        const size_t length = std::strlen(p->line);
        // A 300-character line arrives as 255 characters and then the rest. The first piece raises
        // the line number and clears line_complete, so the second keeps the same number.
        const bool ended = length > 0 && p->line[length - 1] == '\n';
        if (p->line_complete) ++p->line_number;
        p->line_complete = ended;
        // Set when a piece has no newline although the buffer had room, as when the file's last
        // line is unterminated.
        p->file_cut = !ended && length + 1 < static_cast<size_t>(RES_LINE_SIZE);
        size_t end = length;
        while (end > 0 && (p->line[end - 1] == '\n' || p->line[end - 1] == '\r')) p->line[--end] = '\0';
        // The unsigned cast keeps characters above 127 from looking negative and being dropped as
        // control characters. The test below also skips empty lines and lines that begin with a
        // tab.
        const u8 first = static_cast<u8>(p->line[0]);
        if (first == ';' || first == '/' || first < ' ') continue;
        // A line of spaces gives sscanf no word to store, so without this the previous line's
        // keyword would be acted on again.
        p->word[0] = '\0';
        std::sscanf(p->line, "%255s", p->word);
        return 1;
    }
    return 0;
}

// Any pass other than 1 runs pass 0. The result is 0 even when the file could not be opened.
i32 def_parse_file(const char* path, i32 pass) {
    static ResParse p;  // large scratch buffers, one call at a time
    p = ResParse{};
    p.path = path;
    p.pass = pass;
    p.line_complete = true;
    // In network play or skirmish, a local slot of 1 or more makes this a player load, which skips
    // the mission-only keywords.
    p.mission_load = local_player_slot < 1 || single_play();
    if (p.mission_load) mission_zoom = 1.0f;
    // Definitions may move: the production pairs are looked up again.
    secondary_building_pairs_ready = 0;
    p.file = open_language_file(path);
    if (pass == 1)
        read_pass_1(&p);
    else
        read_pass_0(&p);
    if (p.file) plat_close_data_file(p.file);
    p.file = nullptr;
    return 0;
}

// The last matching line wins, and out is untouched when there is none. With every_line set, a
// word merely containing PROJECT matches too, such as PROJECT_OLD.
void def_scan_mission_project(const char* path, bool every_line, char* out, size_t out_size) {
    static ResParse p;
    p = ResParse{};
    p.path = path;
    p.line_complete = true;
    p.file = open_language_file(path);
    char name[MISSION_TEXT_SIZE];
    while (res_next_line(&p))
        if (every_line ? res_contains(p.word, "PROJECT") : res_exact(p.word, "PROJECT"))
            if (map_name_after_keyword(p.line, name, sizeof name)) std::snprintf(out, out_size, "%s", name);
    if (p.file) plat_close_data_file(p.file);
}

// Picks out the menu page, description and project without running a pass, so no definitions or
// objects are made. Blocks are not stepped over, so their lines are tested as well, and a keyword
// that is absent leaves its global unchanged.
i32 def_read_mission_header(const char* path) {
    static ResParse p;
    p = ResParse{};
    p.path = path;
    p.line_complete = true;
    p.file = open_language_file(path);
    while (res_next_line(&p)) {
        if (res_contains(p.word, "MENUPAGE"))
            res_scan(&p, "%*s %255s", mission_menu_page);
        else if (res_exact(p.word, "MISSION_DESC"))
            top_description(&p, nullptr);
        else if (res_contains(p.word, "PROJECT"))
            read_project(&p);
    }
    if (p.file) plat_close_data_file(p.file);
    return 0;
}
