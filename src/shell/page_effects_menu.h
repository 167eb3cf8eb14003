#pragma once
// What the showing page effects keep between pages: the campaign menu's
// mission titles and the slide show's "next" button. The effects themselves
// are declared with the others in shell/page_effects.h.
#include "host/types.h"

constexpr i32 CAMPAIGN_TITLE_COUNT = 12;   // missions 10..21 (U.S.) and 30..41 (I.L.A.)
constexpr i32 CAMPAIGN_TITLE_SIZE = 64;    // 63 characters and the end
constexpr i32 CAMPAIGN_US_FIRST = 10;
constexpr i32 CAMPAIGN_ILA_FIRST = 30;
// The longest quoted title a mission header may hold; the table keeps the
// first 63 characters of it.
constexpr i32 CAMPAIGN_TITLE_TEXT_MAX = 256;

// A title is empty when its mission's file is not in the data: the menu
// neither draws nor offers it.
extern char campaign_us_titles[CAMPAIGN_TITLE_COUNT][CAMPAIGN_TITLE_SIZE];
extern char campaign_ila_titles[CAMPAIGN_TITLE_COUNT][CAMPAIGN_TITLE_SIZE];
// Set once page_build_mission_titles has read the headers; clearing it makes
// the next campaign menu read them again.
extern i32 campaign_titles_built;

// The title under the mouse in the campaign menu: 0..11 U.S., 12..23 I.L.A.,
// -1 none.
extern i32 campaign_hovered_title;

// The slide show's button picture, loaded on first use; freed with the
// mission data and at the end.
void page_free_next_button();
