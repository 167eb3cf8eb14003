// The page effects that show rather than move: the text slide show, the photo
// frame, overlays, the ticker strip, full-screen videos and the campaign menu.
#include "shell/page_effects_menu.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/video.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "render3d/depth_image.h"
#include "shell/config.h"
#include "shell/page_effects.h"
#include "shell/page_records.h"
#include "shell/pages.h"
#include "shell/shell.h"

// Shows and hides slide texts, merges overlays into pictures, renders the ticker strip, plays
// videos on a display of their own and runs the campaign menu. The effects work on elements of the
// page tables and report back through page_state: the campaign menu leaves the picked mission
// there and the frame loop then ends the page. Drawing into a picture goes through PictureTarget,
// which redirects the shared draw_target and puts it back. The mission titles and the button
// picture are loaded on first use and outlive a page; the rest of the work is done afresh per
// call.
char campaign_us_titles[CAMPAIGN_TITLE_COUNT][CAMPAIGN_TITLE_SIZE];
char campaign_ila_titles[CAMPAIGN_TITLE_COUNT][CAMPAIGN_TITLE_SIZE];
i32 campaign_titles_built = 0;
i32 campaign_hovered_title = -1;

namespace {

PageState& S = page_state;

// --- Slide show --------------------------------------------------------------

constexpr char NEXT_BUTTON_ART[] = "data\\tgas\\nextbut.tga";
// Fixed screen position of the button's top left corner; the hit rectangle in
// page_step_text_switch is built from it and the picture's size.
constexpr i32 NEXT_BUTTON_X = 480, NEXT_BUTTON_Y = 572;
// A slide shown again types itself out afresh at this count.
constexpr u8 SLIDE_RESTART_VALUE = 20;

Image next_button;
// Records the attempt, not its success, so a missing picture is not looked for again on each
// frame. page_free_next_button clears it together with the picture.
i32 next_button_tried = 0;

// The button picture, or null when the data has none: the slides then
// change on their timer only.
Image* load_next_button() {
    if (!next_button_tried) {
        next_button_tried = 1;
        // Kept across pages: a screen freeing its own blocks must not take it.
        AllocTagScope tag(ALLOC_TAG_DEFAULT);
        if (img_image_exists(NEXT_BUTTON_ART)) img_load_image(NEXT_BUTTON_ART, &next_button);
    }
    // The picture itself is tested on each call, so a load that left no pixels or an empty size
    // gives null just as a missing file does.
    return next_button.pixels && next_button.width > 0 && next_button.height > 0 ? &next_button : nullptr;
}

// Index 0 counts as no element, like a negative one or one past the table. An unset slide entry
// therefore gives null, which show_slide and hide_slide accept.
PageElement* slide_element(i32 index) {
    return index > 0 && index < page_element_count ? &page_element_table[index] : nullptr;
}

void show_slide(PageElement* e) {
    if (!e) return;
    e->hidden = 0;
    // A slide that is a picture or another kind of element needs no more than unhiding; the typing
    // code exists in texts alone.
    if (e->type != PAGE_TEXT || !e->data) return;
    // A text shorter than the two bytes would lose its end, and one that does
    // not open with a typing code (written "\tN" in the page) would lose its
    // first two letters: only the code in front is set again.
    u8* text = static_cast<u8*>(e->data);
    if (!text[0] || !text[1]) return;
    if (text[0] != TEXT_TYPING && text[0] != TEXT_SKIP_ONE) return;
    // Both accepted codes become TEXT_TYPING, so a text left with TEXT_SKIP_ONE in front is typed
    // out again as well.
    text[0] = TEXT_TYPING;
    text[1] = SLIDE_RESTART_VALUE;
}

void hide_slide(PageElement* e) {
    if (e) e->hidden = 1;
}

// --- Drawing into a picture --------------------------------------------------

// Points the 2D drawers at a picture until the scope ends.
class PictureTarget {
public:
    // The old target is copied before the body changes it, and the destructor puts it back on
    // every way out of the scope. Images and text go to the same pixels, so both kinds of drawer
    // write into the picture. The picture must keep its pixels and size while the scope lasts.
    explicit PictureTarget(Image* picture) : saved_(draw_target) {
        draw_target.image_pixels = draw_target.text_pixels = picture->pixels;
        draw_target.width = picture->width;
        draw_target.height = picture->height;
        // Opens the clip to the whole picture; a smaller clip left by earlier drawing would
        // otherwise cut the result.
        img_set_clip_rect(0, 0, picture->width, picture->height);
    }
    ~PictureTarget() { draw_target = saved_; }
    // A copy would hold the same saved target and restore it a second time, perhaps over a newer
    // one, so copying is ruled out.
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

private:
    DrawTarget saved_;
};

bool has_picture(const Image& im) { return im.pixels && im.width > 0 && im.height > 0; }

// The overlay drawn over the whole target picture: translucent through the
// mask when there is one of its size, else colour-keyed.
void draw_overlay(Image* overlay, const Image* mask, Image* target) {
    PictureTarget into(target);
    // The blit gets the mask as bare pixels without a size of its own, so a mask of another size
    // than the overlay cannot be used and the colour-keyed way is taken.
    const bool masked = mask && has_picture(*mask) && mask->width == overlay->width && mask->height == overlay->height;
    if (masked)
        img_blit_scaled_translucent(overlay, mask->pixels, 0, 0, target->width, target->height);
    else
        img_blit_scaled_keyed(overlay, 0, 0, target->width, target->height);
}

// Resetting the records also drops the reference kept in overlay_image.reserved, so draw_element
// does not merge the same overlay again on the next frame.
void free_overlays(PageElement* e) {
    plat_free_ptr(e->overlay_image.image.pixels);
    plat_free_ptr(e->overlay_second.image.pixels);
    e->overlay_image = ImageRecord{};
    e->overlay_second = ImageRecord{};
}

// --- Full-screen video -------------------------------------------------------

constexpr i32 VIDEO_SCREEN_W = 640, VIDEO_SCREEN_H = 480;
// Pause between opening the video display and the first frame, spent on a cleared screen.
constexpr u32 VIDEO_SETTLE_MS = 1000;
// At or below this rating the small ".mpl" twin is played at double size.
constexpr f32 VIDEO_SMALL_RATING = 600.0f;

// In windowed mode the first test already decides and no full-screen mode is tried. Otherwise the
// window is the fallback when the full-screen mode cannot be opened.
void open_video_display() {
    if (windowed_display || !plat_open_display(VIDEO_SCREEN_W, VIDEO_SCREEN_H, 16))
        plat_open_windowed_display(VIDEO_SCREEN_W, VIDEO_SCREEN_H, 16);
    // Comes after the display is open, since the drawers have to point at the frame buffer of the
    // new display and not at the one before it.
    shell_point_at_frame_buffer();
}

void clear_and_present() {
    plat_clear_frame_buffer();
    plat_present_frame();
}

// name with its extension (from the file name's first '.') made ".mpl".
void small_video_name(const char* name, char* out, i32 size) {
    std::snprintf(out, static_cast<size_t>(size), "%s", name);
    // The dot is looked for after the last separator, so a dot in a folder name is not taken for
    // the extension: "a.b\c.avi" becomes "a.b\c.mpl". With two dots in the file name the first one
    // counts, and "c.x.avi" becomes "c.mpl" too.
    char* file = out;
    for (char* p = out; *p; ++p)
        if (*p == '\\' || *p == '/') file = p + 1;
    char* dot = std::strchr(file, '.');
    // A name without a dot keeps its full length as the base and gets the extension appended.
    const size_t base = dot ? static_cast<size_t>(dot - out) : std::strlen(out);
    if (base + 5 > static_cast<size_t>(size)) return;  // no room: the name stays as it is
    // Five bytes: the four characters of the extension and the terminating zero, which is what the
    // room test above counts.
    std::memcpy(out + base, ".mpl", 5);
}

// Time until the video's next frame falls due, at least 1 ms, so that the
// player sleeps between frames instead of asking the clock over and over.
u32 until_next_frame(const VideoObject& v) {
    // With a frame time of 40 ms and 95 ms elapsed, two frames have passed, the third is due at
    // 120 and the wait is 25 ms. Exactly on a boundary, at 80 ms, the wait is the full 40 ms to
    // the next one. The count starts from start_tick, so sleeping a little too long does not add
    // up over the video.
    const u32 elapsed = host_tick_ms() - v.start_tick;
    const f32 frames = std::floor(static_cast<f32>(elapsed) / video_frame_time) + 1.0f;
    const f32 due = std::ceil(frames * video_frame_time);
    const f32 wait = due - static_cast<f32>(elapsed);
    return wait < 1.0f ? 1u : static_cast<u32>(wait);
}

// --- Campaign menu -----------------------------------------------------------

constexpr i32 CAMPAIGN_FONT = 4;
constexpr i32 US_COLUMN_X = 362;
constexpr i32 ILA_COLUMN_RIGHT = 738;
constexpr i32 TITLE_TOP_Y = 200, TITLE_STEP_Y = 16;
// Reach of a title's mouse area above and below its text line. The first title at y 200 reacts
// from 192 to 204 and the second at 216 from 208 to 220, so neighbouring rows never overlap.
constexpr i32 TITLE_HOT_ABOVE = 8, TITLE_HOT_BELOW = 4;

struct Colour {
    i32 r, g, b;
};
constexpr Colour WON_COLOUR{30, 95, 145};
constexpr Colour OPEN_COLOUR{220, 220, 220};
constexpr Colour LOCKED_COLOUR{60, 60, 60};
constexpr Colour HOVERED_COLOUR{232, 200, 60};
constexpr Colour PICKED_COLOUR{10, 75, 125};
constexpr Colour VERSION_COLOUR{190, 150, 20};
constexpr char VERSION_TEXT[] = "V1.6";
// Mouse area that reveals the version text; its lower left corner is also where the text is drawn.
constexpr i32 VERSION_X0 = 360, VERSION_Y0 = 120, VERSION_X1 = 377, VERSION_Y1 = 133;

// The campaign record's win count of a mission; 0 for a number outside it.
i32 wins_of(i32 mission) {
    return mission >= 0 && mission < CONFIG_MISSION_IDS ? config_block.wins[mission] : 0;
}

void draw_in(const char* text, i32 x, i32 y, Colour c) {
    img_select_font(CAMPAIGN_FONT, c.r, c.g, c.b);
    img_draw_text(text, x, y);
}

// The first double-quoted text of the mission's header description, cut to
// the title table; false when the header has none.
bool header_title(i32 mission, char* out) {
    // Text and flag are emptied first, so that a flag found set afterwards comes from this read
    // and not from the mission read before.
    mission_description[0] = 0;
    mission_description_present = 0;
    def_read_mission_header_by_number(mission);
    if (!mission_description_present) return false;
    char text[MISSION_TEXT_SIZE];
    // The search runs on a local copy, cut to the buffer and always terminated.
    std::snprintf(text, sizeof text, "%s", mission_description);
    char* open = std::strchr(text, '"');
    if (!open) return false;
    // Measured from the character after the opening quote, so the quotes themselves do not reach
    // the title.
    i32 n = page_quoted_length(open + 1);
    if (n > CAMPAIGN_TITLE_TEXT_MAX) n = CAMPAIGN_TITLE_TEXT_MAX;
    // The smaller of the two limits wins: a quoted text of 300 characters is cut to 256 and then
    // to 63, which leaves room for the terminating zero.
    if (n > CAMPAIGN_TITLE_SIZE - 1) n = CAMPAIGN_TITLE_SIZE - 1;
    // Empty quotes count as no title, and the caller then writes its numbered name.
    if (n <= 0) return false;
    std::memcpy(out, open + 1, static_cast<size_t>(n));
    out[n] = 0;
    return true;
}

// Whether mission n's file is in the data: the menu offers no mission that
// is not there to be played. The mission in hand keeps its file name.
bool mission_exists(i32 n) {
    char kept[MISSION_PATH_SIZE];
    std::memcpy(kept, current_mission_path, MISSION_PATH_SIZE);
    const bool there = def_mission_file_size(n) != 0;
    std::memcpy(current_mission_path, kept, MISSION_PATH_SIZE);
    return there;
}

// What reading the headers overwrites: the mission the front end has in
// hand keeps its own header.
struct HeaderWords {
    char menu_page[MISSION_TEXT_SIZE];
    char description[MISSION_TEXT_SIZE];
    i32 description_present;
    char project_path[MISSION_TEXT_SIZE];
    char project_picture[MISSION_TEXT_SIZE];
};

HeaderWords save_header_words() {
    HeaderWords h{};
    std::memcpy(h.menu_page, mission_menu_page, MISSION_TEXT_SIZE);
    std::memcpy(h.description, mission_description, MISSION_TEXT_SIZE);
    h.description_present = mission_description_present;
    std::memcpy(h.project_path, mission_project_path, MISSION_TEXT_SIZE);
    std::memcpy(h.project_picture, mission_project_picture, MISSION_TEXT_SIZE);
    return h;
}

// Has to run after the last header read of the batch, since each read overwrites these globals
// again.
void restore_header_words(const HeaderWords& h) {
    std::memcpy(mission_menu_page, h.menu_page, MISSION_TEXT_SIZE);
    std::memcpy(mission_description, h.description, MISSION_TEXT_SIZE);
    mission_description_present = h.description_present;
    std::memcpy(mission_project_path, h.project_path, MISSION_TEXT_SIZE);
    std::memcpy(mission_project_picture, h.project_picture, MISSION_TEXT_SIZE);
}

// One side of the campaign menu. The title at index i belongs to mission first_mission + i; a
// right-aligned column gets its x from the width of each title.
struct Column {
    char (*titles)[CAMPAIGN_TITLE_SIZE];
    i32 first_mission;
    bool right_aligned;
};

}  // namespace

// Clearing the flag as well lets the next slide show load the picture again; the element slides
// keep no pointer to it.
void page_free_next_button() {
    plat_free_ptr(next_button.pixels);
    next_button = Image{};
    next_button_tried = 0;
}

// The element's own text and its slides take turns. slide_current is 0 while the own text shows
// and k while slides[k - 1] shows: with two slides the order is own text, slide 1, slide 2, own
// text.
void page_step_text_switch(PageElement* e) {
    if (!e || e->slide_count <= 0) return;
    bool next = false;
    if (Image* button = load_next_button()) {
        img_blit_keyed(button, NEXT_BUTTON_X, NEXT_BUTTON_Y);
        // The mouse rectangle includes its far edges, hence the minus one.
        const i32 x1 = NEXT_BUTTON_X + button->width - 1, y1 = NEXT_BUTTON_Y + button->height - 1;
        if (plat_mouse_in_rect(NEXT_BUTTON_X, NEXT_BUTTON_Y, x1, y1)) {
            img_tint_rect(NEXT_BUTTON_X + 2, NEXT_BUTTON_Y + 2, button->width - 4, button->height - 4, 0, 3, 2);
            if (plat_mouse_clicked_in_rect(NEXT_BUTTON_X, NEXT_BUTTON_Y, x1, y1, MOUSE_LEFT)) {
                snd_play(SFX_DIALOG, 0, SND_VOLUME_FULL);
                next = true;
            }
        }
    }
    // Counts calls, and draw_element calls this on drawn frames only, so the interval is in drawn
    // frames and not in milliseconds. An interval of 0 or less changes the slide on each call.
    if (++e->switch_timer >= e->switch_interval) next = true;
    if (!next) return;
    e->switch_timer = 0;
    // slide_count may be larger than the slides array; the cap keeps the indexing below inside it.
    const i32 count = e->slide_count < PAGE_SLIDE_MAX ? e->slide_count : PAGE_SLIDE_MAX;
    if (e->slide_current < 0 || e->slide_current > count) e->slide_current = 0;
    if (e->slide_current > 0) hide_slide(slide_element(e->slides[e->slide_current - 1]));
    if (e->slide_current < count) {
        show_slide(slide_element(e->slides[e->slide_current]));
        // Hides the own text, which keeps running the show from behind the slide. On later slides
        // it is hidden already and this changes nothing.
        hide_slide(e);
        ++e->slide_current;
    } else {
        show_slide(e);
        e->slide_current = 0;
    }
}

i32 page_photo_callback(PageElement* e) {
    if (!e || e->hidden) return 1;
    const bool video = e->type == PAGE_VIDEO || e->type == PAGE_KEYED_VIDEO;
    const Image& picture = video ? e->video.image : e->main_image.image;
    // The element's size counts when both sides are given; with one of them 0 the frame takes both
    // sides from the picture.
    const bool sized = e->width && e->height;
    const i32 w = sized ? e->width : picture.width;
    const i32 h = sized ? e->height : picture.height;
    if (w > 0 && h > 0) img_draw_border_frame(e->x, e->y, w, h);
    return 1;
}

i32 page_merge_overlay(PageElement* e) {
    if (!e) return 0;
    Image* picture = &e->main_image.image;
    i32 merged = 0;
    // A negative value names another element of the page, so -5 means the picture of element 5.
    // Zero or more means the overlay was loaded into this element's own overlay records.
    const i32 reference = e->overlay_image.reserved;
    if (reference < 0) {
        PageElement* other = slide_element(-reference);
        // The element may not name itself, as its picture would then be source and target of the
        // same blit.
        if (other && other != e && has_picture(*picture) && has_picture(other->main_image.image)) {
            draw_overlay(&other->main_image.image, &other->second_image.image, picture);
            // The other picture is now part of this one and would otherwise be drawn a second time
            // on its own.
            other->hidden = 1;
            merged = 1;
        }
    } else if (has_picture(*picture) && has_picture(e->overlay_image.image)) {
        draw_overlay(&e->overlay_image.image, &e->overlay_second.image, picture);
        merged = 1;
    }
    // Done on every path past the null test, even when nothing could be merged, so a merge is
    // tried once and not again each frame.
    free_overlays(e);
    return merged;
}

void page_render_ticker(const char* text, PageElement* e, i32 x, i32 y) {
    if (!e) return;
    Image& strip = e->main_image.image;
    plat_free_ptr(strip.pixels);
    strip = Image{};
    const TextState saved = text_state;
    // Must come before the width is measured: the strip is made exactly as wide as the text in
    // this font.
    img_select_font(CAMPAIGN_FONT, 220, 220, 220);
    const i32 width = text ? img_text_width(text) : 0;
    constexpr i32 STRIP_HEIGHT = 18, STRIP_BASELINE = 12;
    if (width > 0) {
        // Two bytes per 16-bit pixel: a text 300 pixels wide takes 300 * 18 * 2 = 10800 bytes. The
        // element owns the strip, and the next call frees it before making a new one.
        strip.pixels = static_cast<u16*>(plat_alloc(width * STRIP_HEIGHT * 2));
        strip.width = width;
        strip.height = STRIP_HEIGHT;
        strip.colour_key = 0;
        PictureTarget into(&strip);
        img_draw_text(text, 0, STRIP_BASELINE);
    }
    text_state = saved;
    // Position 0 stands for a ticker that has not started and puts the text just past the right
    // edge, so x 100 and width 600 start it at 700. Any other position is kept, and a text
    // rendered anew scrolls on from where the old one was.
    if (S.ticker_position == 0) {
        const i64 start = static_cast<i64>(x) + e->width;
        S.ticker_position = static_cast<i32>(start > INT32_MAX ? INT32_MAX : start < INT32_MIN ? INT32_MIN : start);
    }
    strip.x = S.ticker_position;
    strip.y = y;
}

void page_play_fullscreen_video(const char* video, const char* sound, i32 x, i32 y, i32 last_frame) {
    clear_and_present();
    open_video_display();
    plat_enable_software_cursor(0);
    r3d_set_depth_buffering(0);
    clear_and_present();
    host_sleep_ms(VIDEO_SETTLE_MS);

    // Chosen once for the whole video, since both the file name and the way of drawing depend on
    // it.
    const bool small = cpu_rating <= VIDEO_SMALL_RATING;
    char name[PAGE_PATH_SIZE];
    if (small)
        small_video_name(video ? video : "", name, PAGE_PATH_SIZE);
    else
        std::snprintf(name, sizeof name, "%s", video ? video : "");
    VideoObject v{};
    // When the video cannot be opened the loop is skipped, but the menu display is still brought
    // back below.
    if (vid_open(name, sound, &v, x, y)) {
        for (;;) {
            plat_clear_frame_buffer();
            if (small)
                img_blit_scaled(&v.image, (draw_target.width - 2 * v.image.width) / 2,
                                (draw_target.height - 2 * v.image.height) / 2, 2 * v.image.width, 2 * v.image.height);
            else
                img_blit(&v.image, x, y);
            plat_present_frame();
            plat_pump_frame();
            const bool ended = vid_update(&v) != 0;
            const u32 counter = v.state & VIDEO_FRAME_MASK;
            // The frame counter sits in the low bits of the state. A last_frame of 0 or less plays
            // to the end, and counter values from VIDEO_CLOSING_START up are not compared with it.
            if (ended || (last_frame > 0 && counter < VIDEO_CLOSING_START && counter >= static_cast<u32>(last_frame)))
                break;
            host_sleep_ms(until_next_frame(v));
        }
        vid_close(&v);
    }
    // The menu display comes back first; depth buffering and the cursor, switched off for the
    // video, are switched on again afterwards.
    shell_open_menu_display();
    r3d_set_depth_buffering(1);
    plat_enable_software_cursor(1);
}

i32 page_campaign_menu_callback(PageElement*) {
    page_build_mission_titles();
    plat_pump_messages();
    const TextState saved = text_state;
    img_select_font(CAMPAIGN_FONT, 256, 256, 256);
    const Column columns[] = {
        {campaign_us_titles, CAMPAIGN_US_FIRST, false},
        {campaign_ila_titles, CAMPAIGN_ILA_FIRST, true},
    };
    // Last frame's title, kept so that the highlight sound plays on entering a title and not on
    // each frame spent over it.
    const i32 was_hovered = campaign_hovered_title;
    i32 hovered = -1;
    for (i32 c = 0; c < 2; ++c) {
        const Column& col = columns[c];
        for (i32 i = 0; i < CAMPAIGN_TITLE_COUNT; ++i) {
            const i32 mission = col.first_mission + i;
            const char* title = col.titles[i];
            if (!title[0]) continue;  // no such mission
            // The first mission of a column is always open, a later one once the mission before it
            // has been won: mission 13 needs a win in mission 12.
            const bool open = i == 0 || wins_of(mission - 1) != 0;
            const Colour colour = wins_of(mission) != 0 ? WON_COLOUR : open ? OPEN_COLOUR : LOCKED_COLOUR;
            img_select_font(CAMPAIGN_FONT, colour.r, colour.g, colour.b);
            const i32 width = img_text_width(title);
            const i32 x = col.right_aligned ? ILA_COLUMN_RIGHT - width : US_COLUMN_X;
            const i32 y = TITLE_TOP_Y + TITLE_STEP_Y * i;
            // The hovered < 0 test lets one title at most react in a frame, across both columns.
            const bool under = open && hovered < 0 &&
                               plat_mouse_in_rect(x, y - TITLE_HOT_ABOVE, x + width, y + TITLE_HOT_BELOW);
            if (!under) {
                img_draw_text(title, x, y);
                continue;
            }
            hovered = c * CAMPAIGN_TITLE_COUNT + i;
            if (hovered != was_hovered) page_play_highlight_sound();
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                draw_in(title, x, y, PICKED_COLOUR);
                page_play_selection_sound();
                // Nothing is started here. The frame loop sees the value after it has gone through
                // the elements, makes it the current mission and leaves the page.
                S.mission_picked = mission;
            } else {
                draw_in(title, x, y, HOVERED_COLOUR);
            }
        }
    }
    if (plat_mouse_in_rect(VERSION_X0, VERSION_Y0, VERSION_X1, VERSION_Y1))
        draw_in(VERSION_TEXT, VERSION_X0, VERSION_Y1, VERSION_COLOUR);
    text_state = saved;
    campaign_hovered_title = hovered;
    // The column is dropped from the result: the third I.L.A. title has index 14 and returns 3,
    // the same as the third U.S. title. campaign_hovered_title keeps the index that tells them
    // apart.
    return hovered < 0 ? 0 : hovered % CAMPAIGN_TITLE_COUNT + 1;
}

void page_build_mission_titles() {
    if (campaign_titles_built) return;
    // Set before the reading, so the headers are read once even when some of the missions are not
    // there.
    campaign_titles_built = 1;
    const HeaderWords saved = save_header_words();
    for (i32 k = 1; k <= CAMPAIGN_TITLE_COUNT; ++k) {
        char* us = campaign_us_titles[k - 1];
        char* ila = campaign_ila_titles[k - 1];
        // A mission that is not there keeps an empty title and is not offered.
        us[0] = ila[0] = 0;
        // For k 1 this asks for mission 10. The file test comes first, so the numbered name goes
        // only to a mission that exists but has no quoted title.
        if (mission_exists(CAMPAIGN_US_FIRST - 1 + k) && !header_title(CAMPAIGN_US_FIRST - 1 + k, us))
            std::snprintf(us, CAMPAIGN_TITLE_SIZE, "US Mission #%d", k);
        if (mission_exists(CAMPAIGN_ILA_FIRST - 1 + k) && !header_title(CAMPAIGN_ILA_FIRST - 1 + k, ila))
            std::snprintf(ila, CAMPAIGN_TITLE_SIZE, "ILA Mission #%d", k);
    }
    restore_header_words(saved);
}
