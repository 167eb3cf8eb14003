// The page effects that show rather than move: the text slide show, the photo
// frame, overlays, the ticker strip, full-screen videos and the campaign menu.
#include "shell/page_effects.h"

#include "shell/page_records.h"

void page_step_text_switch(PageElement*) {}  // stand-in: the text stays as it is.
i32 page_photo_callback(PageElement*) { return 1; }  // stand-in: the element shows its plain picture.
i32 page_merge_overlay(PageElement*) { return 0; }  // stand-in: nothing is merged.
void page_render_ticker(const char*, PageElement*, i32, i32) {}  // stand-in: nothing is drawn.
void page_play_fullscreen_video(const char*, const char*, i32, i32, i32) {}  // stand-in: no video plays.
// stand-in: the element shows its plain picture.
i32 page_campaign_menu_callback(PageElement*) { return 0; }
void page_build_mission_titles() {}  // stand-in: there are no titles to build.
