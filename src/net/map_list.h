#pragma once
// What the lobby and the skirmish set-up share: the list of the multiplayer
// maps to choose from, the list of camouflage patterns a side can wear, and
// the arrows that page through the patterns.
#include "host/types.h"
#include "media/image.h"

// --- The map list ----------------------------------------------------------------

// The multiplayer maps are the missions of these numbers whose file is there.
constexpr i32 NET_MAP_FIRST = 50;
constexpr i32 NET_MAP_LAST = 99;
constexpr i32 NET_MAP_SLOTS = NET_MAP_LAST - NET_MAP_FIRST + 1;
constexpr i32 NET_MAP_TITLE_SIZE = 128;  // 127 characters and the end
constexpr i32 NET_MAP_PICTURE_NAME_SIZE = IMAGE_PATH_SIZE;
constexpr i32 NET_MAP_ROW_HEIGHT = 18;

struct NetMapEntry {
    i32 number;
    char title[NET_MAP_TITLE_SIZE];
    ImageRecord picture;  // empty when the file names none or it is missing
};

struct NetMapList {
    NetMapEntry entries[NET_MAP_SLOTS];
    i32 count;
    i32 width, height;  // of the box, given when the list is built
    i32 selected;       // entry index
    i32 scroll;         // pixels of the list scrolled past the box's top
    i32 hovered;        // entry index, -1 none
};
extern NetMapList net_map_list;

// What a mission file says of itself in the list: from the first line whose
// first word is MISSION_DESC, the text between its first pair of double
// quotes (cut to 127 characters) and the word after the closing quote, the
// file name of its picture (empty when there is none). Lines starting with
// ';', '/' or a control character are skipped. 1 when such a line was found.
i32 net_read_map_description(const char* path, char* title, i32 title_size, char* picture, i32 picture_size);
// The same test on one line: 1 when it is the description line, with its
// title and picture name taken.
i32 net_parse_map_description_line(const char* line, char* title, i32 title_size, char* picture, i32 picture_size);

// Gathers the maps present, in increasing order, for a box of width x height
// pixels; the first is selected.
void net_build_map_list(i32 width, i32 height);
// Draws and handles the list with its box's top left corner at (x, y).
void net_draw_map_list(i32 x, i32 y);
// The mission number of the selected map; 0 when the list is empty.
i32 net_selected_map_number();
// Selects the map of that mission number, or the first when none has it.
void net_select_map_number(i32 number);
void net_free_map_list();

// What the list needs of the menu screens above it: the selection sound of
// the page on screen. Installed at start-up; while null a click plays the
// built-in button sound.
struct NetMapListHooks {
    void (*play_selection_sound)();
};
extern NetMapListHooks net_map_list_hooks;
// The selection sound as the list plays it; the lobby's buttons use it too.
void net_play_selection_sound();

// --- The camouflage list ---------------------------------------------------------

constexpr i32 NET_CAMOUFLAGE_MAX = 18;
// The six patterns every data set has (in "data\models\"): an index past the
// list falls back to one of them.
constexpr i32 NET_CAMOUFLAGE_BUILTIN = 6;
// Patterns shown side by side; the list arrows page through the rest.
constexpr i32 NET_CAMOUFLAGE_SHOWN = 6;

struct NetCamouflageList {
    ImageRecord pattern[NET_CAMOUFLAGE_MAX];
    ImageRecord mask[NET_CAMOUFLAGE_MAX];
    i32 count;   // patterns loaded: the list stops at the first missing file
    i32 scroll;  // first pattern shown
    i32 frame;   // frames drawn, for the arrows' blinking
};
extern NetCamouflageList net_camouflage;

// The file of pattern `index` of the list, or of its mask; 0 (and an empty
// name) for an index outside the list.
i32 net_camouflage_file(i32 index, i32 mask, char* out, i32 out_size);
// Loads the patterns that exist, in order, stopping at the first missing one;
// the first is shown first.
void net_load_camouflage_textures();
void net_free_camouflage_textures();
// The pattern a player of camouflage `index` wears: his own when its file is
// there, else one of the six every data set has (never a negative index).
i32 net_camouflage_worn(i32 index);
// Cammo slot 0..3 wears pattern `index` and its mask; a pattern that is not
// there leaves the slot's pictures empty.
void net_wear_camouflage(i32 cammo_slot, i32 index);
// The left and right arrows of the camouflage list: the arrow keys, a click
// on an arrow, and the arrows drawn blinking while they can page.
void net_draw_list_scroll_arrows();
void net_free_list_scroll_arrows();
