#pragma once
// The menu page engine as the front end and the mission loop call it.
#include "host/types.h"

// Set when the player left the pages with Esc; the front end then asks
// whether to quit.
extern i32 page_exit_asked;
// Esc leaves the pages only while this is on (a page may switch it on).
extern i32 page_esc_enabled;

// Runs the page `name` (relative to "data\mnc\") until the pages are left.
void page_run_script(const char* name);
