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

// Animation files (types 12..15) and colour-fade files (type 17) are read
// whole into the element. 1 when the bytes are a good file for an element of
// that type: the frame table and every frame inside the bytes, each side
// 1..PAGE_EFFECT_MAX_SIDE, plain pixels complete and packed streams filling
// exactly their pixels; translucent animations hold at least one picture and
// mask pair; a fade's key frames share one size (a fade whose count is 0 or
// negative is good and never changes its picture).
constexpr i32 PAGE_EFFECT_MAX_SIDE = 4096;
i32 page_effect_data_ok(i32 element_type, const u8* data, u32 size);
void page_step_animation(PageElement* element);

// Loads the two laser files once; the page release frees them. A missing
// file is fatal; a damaged one makes the effect draw nothing.
void page_load_laser_data(const char* file1, const char* file2);
void page_free_laser_data();
// 1 when the bytes are a good laser file: the text file (which 1) holds
// picture and mask pairs of one size each, the beam file (which 2) frames.
i32 page_laser_data_ok(i32 which, const u8* data, u32 size);
// One laser step of the element; 1 when it stepped (the laser is then drawn
// after the other elements).
i32 page_step_laser_text(PageElement* element);
void page_draw_laser_text();

// A colour fade keeps its file and its state in the element's second
// picture: the pixels hold the fade file, the width its key frame count (0 or
// negative: stopped), x the key frame it fades from (-1: black) and y the step
// number 0..31. Starting moves the element's checked data there and makes the
// picture the key frames' size.
void page_start_colour_fade(PageElement* element, i32 from_black);
// Each 5-bit channel of out moves from the source (null: black) toward the
// target by at most step; returns how many pixels of out differ from the source.
i32 page_fade_pixels_toward(const u16* target, const u16* source, i32 step, u16* out, i32 count);
// out := target; with flag set, the pixels the source already shares with the
// target are left as they are in out.
void page_copy_pixels(const u16* target, const u16* source, i32 flag, u16* out, i32 count);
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
