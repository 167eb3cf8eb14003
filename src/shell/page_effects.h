#pragma once
// The moving and animated kinds of page elements: moved and resized images,
// frame animations, the laser text, colour fades, text slide shows, the
// ticker strip, overlay merging, the photo frame, full-screen videos and the
// campaign menu. The frame loop calls these once a frame for each element
// that needs them.
#include "host/types.h"

struct PageElement;
struct ImageRecord;

void page_step_manipulated_image(PageElement* element);
void page_step_animation(PageElement* element);
// Loads the two laser files once; the page release frees them.
void page_load_laser_data(const char* file1, const char* file2);
void page_free_laser_data();
// One laser step of the element; 1 when it stepped (the laser is then drawn
// after the other elements).
i32 page_step_laser_text(PageElement* element);
void page_draw_laser_text();
void page_step_colour_fade(ImageRecord* fade_state, ImageRecord* picture);
void page_step_text_switch(PageElement* element);
i32 page_photo_callback(PageElement* element);
// 1 when an overlay was merged.
i32 page_merge_overlay(PageElement* element);
// Renders a ticker text once into the element's strip.
void page_render_ticker(const char* text, PageElement* element, i32 x, i32 y);
void page_play_fullscreen_video(const char* video, const char* sound, i32 x, i32 y, i32 last_frame);
// 1-based index of the hovered campaign title, 0 when none.
i32 page_campaign_menu_callback(PageElement* element);
void page_build_mission_titles();
