#pragma once
// The menu page engine as the front end, the mission loop, the popups and the
// other shell screens call it. The page records and the engine's state are in
// shell/page_records.h.
#include "host/types.h"

// Set when the player left the pages with Esc; the front end then asks
// whether to quit.
extern i32 page_exit_asked;
// Esc leaves the pages only while this is on (a page may switch it on).
extern i32 page_esc_enabled;

// Set by page_run_script when the page it was given could not be shown: the
// file is missing, or damaged (which is reported).
extern i32 page_run_failed;

// Runs the page `name` (relative to "data\mnc\") until the pages are left.
// A page may be run from inside another one's action (a popup's hot key, the
// debrief): the outer page is put back as it was afterwards.
void page_run_script(const char* name);

// Reads the current page file up to the next wait or page change: 1 when the
// pages are to be left, 0 when frames are to run.
i32 page_parse_script();
// Runs frames until parsing is to go on (0) or the pages are to be left (1).
i32 page_run_frame_loop();
// Frees the page's elements and links.
void page_release();
// Element index of the first element named so, else 256 + the index of the
// first link named so, else -1.
i32 page_find_element(const char* name);

// Interface sounds of the pages, also used by the other menu screens.
void page_play_highlight_sound();
void page_play_selection_sound();
// 1 when links react and one of the buttons was newly pressed inside the
// inclusive rectangle.
i32 page_link_clicked(i32 x0, i32 y0, i32 x1, i32 y1, i32 buttons);

// The menu music: kept playing on stream row 1 while it is on; every menu
// screen ticks it once a frame.
void page_menu_music_tick();
void page_menu_music_stop();
