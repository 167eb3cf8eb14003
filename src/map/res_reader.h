#pragma once
// The resource and mission language: one reader for "data\maps\global.res",
// the tileset resource files and the mission files, in two passes (pass 0
// the header, sounds, packages, build lists and resource blocks; pass 1 the
// lodgement lines), and a small reader of the three header keywords the menus
// need.
//
// A line is at most 255 characters; a line starting with ';', '/' or a
// control character is a comment. The first word is the keyword, tested
// either EXACT (the word equals it) or CONTAINS (it occurs in the word), in a
// fixed order where the first hit decides. Operands are read scanf-style from
// the whole line, so a missing operand leaves its field as it was.
//
// The graphics keywords of a block and the trail blocks (res_graphics.cpp),
// and the package and build-list blocks (packages.cpp), live in files of
// their own: this header declares what they implement and what the reader
// hands them.
#include <cstddef>
#include <cstdio>

#include "host/types.h"

constexpr i32 RES_LINE_SIZE = 256;
// Every word buffer holds a whole line, so no word read from one can overrun
// it: formats read words with "%255s".
constexpr i32 RES_WORD_SIZE = RES_LINE_SIZE;
constexpr i32 RES_DETAIL_LEVELS = 3;

// --- Mission header globals -------------------------------------------------

constexpr i32 MISSION_TEXT_SIZE = 256;
extern char mission_menu_page[MISSION_TEXT_SIZE];      // MENUPAGE
extern i32 night_mission;                              // NIGHTMISSION
extern i32 mission_tileset;                            // TILESET, USER_TILESET: 1 desert, 2 snow, 3 jungle
extern f32 mission_zoom;                               // MISSIONZOOM; 1.0 at every mission load
extern char mission_description[MISSION_TEXT_SIZE];    // MISSION_DESC: the whole line
extern i32 mission_description_present;
extern i32 camera_fix_f, camera_fix_e, camera_fix_g;   // FCAMERA, ECAMERA, GCAMERA
extern char mission_project_path[MISSION_TEXT_SIZE];   // PROJECT
extern char mission_project_picture[MISSION_TEXT_SIZE];// PROJECT with ".TGA" from its first '.'
extern i32 enemy_package_start;                        // ENEMY_PACKAGES
// The side (0 US, 1 ILA) whose blocks a player load of a network or skirmish
// game reads; set by the caller of the player load.
extern i32 res_loading_side;

// Next sample index a voice line loads into: 80..127, then 148..254; the
// taunt sample 255 and the end of the sample table are never reached.
constexpr i32 VOICE_SAMPLE_FIRST = 80;
constexpr i32 VOICE_SAMPLE_GAP_FROM = 128;
constexpr i32 VOICE_SAMPLE_GAP_TO = 148;

// --- Entry points ------------------------------------------------------------

// Reads path in pass 0 or 1. Always 0; a file that cannot be opened gives
// no lines but the resets and end-of-pass work still happen.
i32 def_parse_file(const char* path, i32 pass);
// MENUPAGE (contains), MISSION_DESC (exact) and PROJECT (contains) only.
i32 def_read_mission_header(const char* path);
// The project a file names, into out (left as it was when it names none):
// as the header read finds it (every_line), or as a mission load's pass 0
// does (an exact PROJECT word).
void def_scan_mission_project(const char* path, bool every_line, char* out, size_t out_size);

// Length of text up to its closing double quote, at most 512, turning each
// two-character "\n" into a blank and a line break in place. Stops at the
// end of the text (NUL, CR or LF) when there is no closing quote.
i32 page_quoted_length(char* text);

// --- What the reader hands the block readers -----------------------------------

// One call of the reader. The word buffers are scratch shared by the whole
// call: a "%s" operand that is missing leaves the word of an earlier line.
struct ResParse {
    FILE* file;
    const char* path;
    i32 line_number;   // of the line in `line`, from 1
    bool line_complete;  // the last piece read ended its line
    bool file_cut;       // that piece stopped short of its line's end: the data ended
    i32 pass;
    i32 mission_load;  // 1 mission load, 0 player load
    char line[RES_LINE_SIZE];
    char word[RES_WORD_SIZE];  // first word of line
    char words[3][RES_WORD_SIZE];
    i32 last_def;  // definition most recently created or copied in this call; 0 none
};

// Per resource block.
struct ResBlock {
    i32 def;  // current definition; 0 none
    char name[RES_WORD_SIZE];
    char side[RES_WORD_SIZE];
    i32 load;
    i32 skip;
    i32 link_counter;  // graphic links made so far (1 after LINKEDRESOURCE)
    i32 level_markers[RES_DETAIL_LEVELS];
    i32 ground_trail_only;
};

// Reads the next line that is not a comment into p->line and its first word
// into p->word; 0 at the end of the file.
i32 res_next_line(ResParse* p);
// The keyword tests.
i32 res_exact(const char* word, const char* keyword);
i32 res_contains(const char* word, const char* keyword);
// A keyword's word and the value it gives; the tables of such pairs are
// tested in their order, so that the first hit decides.
struct ResWordValue {
    const char* word;
    i32 value;
};
// The value of the first entry whose word occurs in text, else fallback.
template <size_t N> i32 res_first_contained(const char* text, const ResWordValue (&table)[N], i32 fallback) {
    for (const ResWordValue& entry : table)
        if (res_contains(text, entry.word)) return entry.value;
    return fallback;
}
// The value of the entry whose word text is, else fallback.
template <size_t N> i32 res_exact_value(const char* text, const ResWordValue (&table)[N], i32 fallback) {
    for (const ResWordValue& entry : table)
        if (res_exact(text, entry.word)) return entry.value;
    return fallback;
}
// vsscanf over the whole line.
i32 res_scan(const ResParse* p, const char* format, ...) __attribute__((format(scanf, 2, 3)));
// A line that cannot be used: a message naming the file and line, then the
// caller skips it.
void res_bad_line(const ResParse* p, const char* why);
// A network or skirmish game (the player-load rules apply).
i32 res_networked();

// A resource block (UNIQUE_RESOURCE and its kin), its header in p->line;
// reads to its END_RESOURCE.
void def_read_resource_block(ResParse* p);

// --- Implemented by the resource blocks (res_blocks.cpp) ----------------------

// LINKEDRESOURCE: reads the root's name from the line and makes copy_name a
// copy of it (of the chain's root when it names a copy), graphics included.
// The new row, or 0 when there is nothing to copy or no room.
i32 def_make_linked_copy(ResParse* p, const char* copy_name);

// --- Implemented by the graphics keywords (res_graphics.cpp) ------------------

// Tests the graphics keywords of a resource block in their order, after every
// other block keyword; 1 when the line was one of them (handled or ignored).
// May create the block's definition and set b->def.
i32 def_read_graphics_line(ResParse* p, ResBlock* b);
// A TRAIL_RESOURCE block, its header in p->line; reads to its END_RESOURCE.
void def_read_trail_block(ResParse* p);
// TOLORANCESHADOW: the shadow tolerance of the model of def's main graphic.
void def_set_shadow_tolerance(i32 def, f32 tolerance);

// --- Implemented by packages and build lists (packages.cpp) ---------------

// A PACKAGE_RESOURCE or BUILD_LIST block, its header in p->line.
void def_read_package_block(ResParse* p);
void def_read_build_list_block(ResParse* p);
// Start of a mission load's pass 0: no build lists, no rows.
void def_reset_build_lists();
i32 def_find_build_list(const char* name);  // -1 when none
void def_resolve_build_lists(i32 player);
// Packages in package_table (the count ENEMY_PACKAGES takes).
i32 hud_package_count();
void hud_resolve_package_entries();

// --- Implemented by the lodgement pass (res_lodgements.cpp) -------------------

// Pass 1: before its first line, each line, after its last line.
void def_begin_lodgements();
void def_read_lodgement_line(ResParse* p);
void def_finish_lodgements();
// The move mode of a unit of definition `def` put down at (x, y): naval (2)
// on water when the definition is a ship's (it moves on the sea and hardly on
// land, and is no bridge or building), else 0. Units that a mission lodges
// and units that a package brings get it alike.
u8 def_move_mode_at(i32 def, i32 x, i32 y);
