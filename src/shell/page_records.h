#pragma once
// The records of a menu page (its elements and the links its texts make) and
// the page engine's state, shared by the page language, the text markup, the
// engine and the element effects.
#include <cstdio>

#include "host/types.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/video.h"

constexpr i32 PAGE_ELEMENT_MAX = 200;
constexpr i32 PAGE_LINK_MAX = 200;
constexpr i32 PAGE_NAME_SIZE = 32;        // element and link names, 31 characters
constexpr i32 PAGE_TARGET_SIZE = 128;     // link targets and page-after names
constexpr i32 PAGE_PATH_SIZE = 256;       // folders and page paths
constexpr i32 PAGE_LINE_SIZE = 512;       // one line of a page file
constexpr i32 PAGE_TEXT_BLOCK_SIZE = 8192;
constexpr u32 PAGE_FILE_SIZE_MAX = 16u << 20;  // page and text files; larger ones are refused
constexpr i32 PAGE_TICKER_TEXT_MAX = 511;
constexpr i32 PAGE_SLIDE_MAX = 16;
constexpr i32 PAGE_JUMPS_PER_PASS = 256;   // jumps one parse pass takes without a wait
constexpr i32 PAGE_NONE_HIGHLIGHTED = 255;
// page_find_element gives links as this plus the link index.
constexpr i32 PAGE_LINK_INDEX_BASE = 256;
constexpr const char PAGE_ROOT_FOLDER[] = "data\\mnc\\";

enum : i32 {
    PAGE_TEXT = 2,
    PAGE_IMAGE = 3,
    PAGE_TRANSLUCENT_IMAGE = 4,
    PAGE_KEYED_IMAGE = 5,
    PAGE_VIDEO = 6,
    PAGE_KEYED_VIDEO = 7,
    PAGE_DIM_RECT = 8,
    PAGE_QUEUED_SOUND = 9,
    PAGE_SOUND_STARTED = 10,
    PAGE_LINK_SOUND = 11,
    PAGE_ANIM = 12,
    PAGE_KEYED_ANIM = 13,
    PAGE_TRANSLUCENT_ANIM = 14,
    PAGE_TRANSLUCENT_ANIM_2 = 15,
    PAGE_GRID = 16,
    PAGE_COLOUR_FADE = 17,
    PAGE_TICKER = 18,
    PAGE_FULLSCREEN_VIDEO = 20,
};

// Element flag bits.
enum : i32 {
    PAGE_FLAG_MANIPULATING = 1 << 0,
    PAGE_FLAG_SELECTION_IMAGE = 1 << 1,
    PAGE_FLAG_HIGHLIGHT_IMAGE = 1 << 2,
    PAGE_FLAG_ANIM_RUNNING = 1 << 3,
    PAGE_FLAG_ANIM_LOOPS = 1 << 4,
    PAGE_FLAG_ANIM_PAUSED = 1 << 5,
    PAGE_FLAG_TRANSLUCENT_AS_KEYED = 1 << 11,
};

// What a click on an element or link does.
enum : i32 {
    PAGE_ACTION_DISABLED = -1,
    PAGE_ACTION_LINK_PAGE = 0,
    PAGE_ACTION_BASE_PAGE = 1,
    PAGE_ACTION_LEAVE = 2,
    PAGE_ACTION_JUMP = 3,
    PAGE_ACTION_QUIT = 4,
    PAGE_ACTION_RIGHT_LINK_PAGE = 5,
    PAGE_ACTION_HOST = 6,
    PAGE_ACTION_JOIN = 7,
    PAGE_ACTION_PHASE_PLAN = 8,
    PAGE_ACTION_MAIN_PAGE = 9,
    PAGE_ACTION_SKIRMISH = 10,
    PAGE_ACTION_LOAD_SAVE = 11,
    PAGE_ACTION_SETTINGS = 12,
    PAGE_ACTION_QUICK_SKIRMISH = 13,
    PAGE_ACTION_MISSION = 20,  // and above: mission action - 20
};

// What stopped the parser.
enum : i32 {
    PAGE_WAIT_NONE = 0,
    PAGE_WAIT_FOREVER = -1,
    PAGE_WAIT_MS = 1,
    PAGE_WAIT_AUDIO = 2,
    PAGE_WAIT_SOUND_THEN_MS = 2000,
};

struct PageElement;
using PageCallback = i32 (*)(PageElement*);

struct PageElement {
    i32 type;
    void* data;       // a text's bytes, an animation's file, a full-screen video's two names
    char* link_page;  // page a click opens; a GOTOLINK label; a LINKTOMAIN page
    char name[PAGE_NAME_SIZE];
    char page_after_name[PAGE_TARGET_SIZE];
    i32 x, y;                     // screen position
    ImageRecord main_image;       // the picture; a ticker's rendered strip
    ImageRecord second_image;     // a translucent picture's mask; fade data
    ImageRecord highlight_image;  // while the mouse is over the element
    ImageRecord selection_image;  // while the element is clicked
    SoundImage* sound;            // sound elements
    VideoObject video;            // video elements
    i32 width, height;            // drawn size (0 = own); sounds: delay ms and channel
    i32 first_link, link_count;   // links made by the element's text
    i32 params[4];                // video and grid values; per-step manipulation changes
    i32 target_x, target_y, target_w, target_h;
    i32 current_x, current_y, current_w, current_h;  // thousandths of a pixel
    i32 flags;
    i32 manipulation_steps;
    i32 anim_frame;
    i32 laser_state, laser_height;
    i32 laser_time;  // of the last laser step
    i32 sound_link;  // element whose sound a click plays instead of the action; 0 none
    i32 start_time, frame_delay;
    i32 action, action_param, page_after;
    i32 hidden;
    i32 owns_frames;
    PageCallback before_draw;  // PHOTO
    PageCallback after_draw;   // CAMPAIGN_MENU
    i32 switch_timer, switch_interval;
    i32 slides[PAGE_SLIDE_MAX];
    i32 slide_count, slide_current;
    ImageRecord overlay_image, overlay_second;
    i32 selected;  // clicked on this frame
};

struct PageLink {
    TextBox rect;  // width, height, x and top of the link's words
    char target[PAGE_TARGET_SIZE];
    i32 sound_link;
    i32 action;
    i32 page_after;
    char page_after_name[PAGE_TARGET_SIZE];
    i32 text_position;  // of the link's colour code in its element's text
    i32 element;
    i32 action_param;
    char name[PAGE_NAME_SIZE];
};

extern PageElement page_element_table[PAGE_ELEMENT_MAX];
extern i32 page_element_count;
extern PageLink page_link_table[PAGE_LINK_MAX];
extern i32 page_link_count;

// Everything else one run of the engine holds. A page run from inside another
// one's action saves the outer run's tables and this record and puts them
// back when it ends.
struct PageState {
    char folder[PAGE_PATH_SIZE];
    char current_page[PAGE_PATH_SIZE];
    char previous_page[PAGE_PATH_SIZE];
    char base_folder[PAGE_PATH_SIZE];
    char base_page[PAGE_PATH_SIZE];
    i32 base_page_set;
    i32 page_change_pending;
    FILE* file;

    i32 highlighted;  // element or link under the mouse, PAGE_NONE_HIGHLIGHTED for none
    i32 mouse_over;
    i32 cursor_set;   // something chose the cursor this frame
    i32 links_enabled;
    i32 mission_picked;
    i32 current_video;  // -1 none
    i32 video_play_once;
    i32 wait_frames;
    i32 wait_kind;
    u32 wait_start;
    i32 wait_value;

    // Page-wide settings the keywords make.
    i32 font_slot, font_red, font_green, font_blue;
    u8 link_colour[4];       // control code, red, green, blue
    u8 highlight_colour[4];
    i32 background_on;
    u16 background_colour;
    i32 highlight_sound_mode, selection_sound_mode;
    SoundImage* highlight_sound;
    SoundImage* selection_sound;
    i32 menu_vars[16];
    i32 ticker_position;

    // Parser.
    char pending_name[PAGE_NAME_SIZE];  // the next element's name ('!' line)
    i32 jumping;
    i32 jump_wrapped;
    char jump_label[PAGE_NAME_SIZE];
    i32 in_text_block;
    i32 text_block_length;
    char text_block[PAGE_TEXT_BLOCK_SIZE];
    // Operand scratch: an operand a line leaves out keeps its last value.
    char words[4][PAGE_PATH_SIZE];
    i32 numbers[8];
    f32 rate;

    // Frame loop.
    i32 skip_counter;
    i32 video_served;
};
extern PageState page_state;

// The menu music lives across runs and nested runs.
struct PageMusic {
    char file[PAGE_PATH_SIZE];
    i32 on;
    i32 playing;
};
extern PageMusic page_music;

// --- Shared inside the page modules ------------------------------------------

// out := a followed by b, cut to PAGE_PATH_SIZE - 1 characters.
void page_join(char* out, const char* a, const char* b);
// Back to a fresh run's state (start of a run, tests).
void page_reset_state();
// Opens the current page from its top; 1 when it is open.
i32 page_open_current();
void page_close_file();
// Adds an element at the end of the table: null when the table is full. The
// element takes the pending '!' name.
PageElement* page_new_element(i32 type);
// Builds a text element's bytes from raw page text: markup, link records
// and colour codes. Returns a tracked block (never null).
char* page_build_text(const char* raw, i32 raw_length, PageElement* element, i32 element_index);
// A whole data file as a tracked block with a terminating zero; null when it
// is missing, empty, larger than PAGE_FILE_SIZE_MAX or could not be read whole.
char* page_read_whole_file(const char* path, u32* size_out);
// The best score of mission n, 0 for a number outside the table.
i32 page_best_score(i32 mission);
// Carries out a clicked element's or link's action: 1 when the pages are to
// be left.
i32 page_run_action(i32 action, i32 parameter, const char* target);
// Index of the keyword a line's word matches (in matching order), -1 none.
i32 page_keyword_index(const char* word);
// What is wrong with a page file that is there, said as the damaged-file
// message says it; null when the file is a page (some line of it is a
// keyword line).
const char* page_file_fault(const char* path);
// Frees what an element holds and clears it.
void page_free_element(PageElement* element);
