// The page engine: runs a page script as an interactive screen, parsing until
// a wait or a page change and then running frames at 24 a second that draw
// the elements, play their sounds and videos, light up what the mouse is
// over and carry out what was clicked.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "media/video.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"
#include "shell/modal.h"
#include "shell/page_effects.h"
#include "shell/page_records.h"
#include "shell/pages.h"
#include "script/phase_plan_screen.h"
#include "shell/saved_games.h"
#include "shell/settings_screen.h"
#include "shell/skirmish_setup.h"
#include "shell/shell_words.h"

// Runs a page in alternation: the parser fills the element and link tables until it has to wait,
// then the frame loop draws and reacts until the wait ends, a click acts or the run is left.
// Clicks go through page_run_action, whose outcome tells the frame loop to stay, to leave, or to
// return to the parser, which also happens for a change of page. The tables and page_state are
// shared by everything here, so a page started from within another one first has the outer run
// copied aside and put back afterwards. Releasing a page frees its elements before the next one is
// opened.
i32 page_exit_asked = 0;
// While 0 the frame loop ignores Esc.
i32 page_esc_enabled = 0;
// Set when the first page of a run is missing or damaged; a later page that cannot be opened just
// ends the run.
i32 page_run_failed = 0;

namespace {

PageState& S = page_state;

constexpr f32 FRAME_MS = 41.666668f;  // 24 frames a second
constexpr u32 PAGE_CHANGE_HOLD_MS = 500;
constexpr u32 RELEASE_POLL_MS = 10;
// The timing overlay's line for drawing a page's video pictures (the number
// the mission step's timer uses too).
constexpr i32 PAGE_VIDEO_TIMER = 7;
// Pages run from inside a page's action: a popup's page from a page, the
// debrief's pages. Deeper nesting than this is refused.
constexpr i32 PAGE_NEST_MAX = 4;

// Everything an inner page run would overwrite. The copies keep the pointers of the outer
// elements, so their memory stays in place and must not be freed while the inner run lasts.
struct SavedRun {
    PageElement elements[PAGE_ELEMENT_MAX];
    i32 element_count;
    PageLink links[PAGE_LINK_MAX];
    i32 link_count;
    PageState state;
    i32 exit_asked, esc_enabled, run_failed;
    DrawTarget target;
    TextState text;
    // One bit per element: element 37 is bit 5 of word 1. The extra word covers a table size that
    // does not divide by 32.
    u32 video_was_playing[PAGE_ELEMENT_MAX / 32 + 1];
};
SavedRun saved_runs[PAGE_NEST_MAX];
i32 saved_run_count = 0;

// The high bit of the 16-bit key state tells that the key is down now.
bool key_held(i32 vk) { return (plat_key_down(vk) & 0x8000) != 0; }

// Pumps (sleeping between passes) until none of the keys or buttons is held.
void wait_until_released(bool left_button, bool space, bool escape) {
    for (;;) {
        // Pumps before testing, so that the states below are fresh and a button released meanwhile
        // does not hold the loop.
        plat_pump_frame();
        if (!(left_button && (mouse_buttons_held & MOUSE_LEFT)) && !(space && key_held(VK_SPACE)) &&
            !(escape && key_held(VK_ESCAPE)))
            return;
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

// The first call in a frame wins and the later ones do nothing; the frame loop clears cursor_set
// at its start. Links are handled before elements, so a link's cursor wins over that of the
// picture beneath it.
void set_cursor(i32 kind) {
    if (S.cursor_set) return;
    S.cursor_set = 1;
    plat_pump_with_cursor(kind);
}

bool is_video(const PageElement& e) { return e.type == PAGE_VIDEO || e.type == PAGE_KEYED_VIDEO; }

Image* picture_of(PageElement& e) {
    if (is_video(e)) return &e.video.image;
    return &e.main_image.image;
}

// A page can put an element anywhere: sums of its numbers are held to the
// i32 range instead of wrapping to the other side of the screen.
i32 held(i64 v) { return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }
// The last pixel of a run that starts at `start`.
i32 far_edge(i32 start, i32 extent) { return held(static_cast<i64>(start) + extent - 1); }

// A width of 0 means the picture's own width. An element with neither a size nor a picture ends up
// 0 wide and cannot be hovered.
i32 drawn_width(PageElement& e) { return e.width ? e.width : picture_of(e)->width; }
i32 drawn_height(PageElement& e) { return e.height ? e.height : picture_of(e)->height; }

bool mouse_over_element(PageElement& e) {
    const i32 w = drawn_width(e), h = drawn_height(e);
    return w > 0 && h > 0 && plat_mouse_in_rect(e.x, e.y, far_edge(e.x, w), far_edge(e.y, h));
}

bool mouse_over_link(const PageLink& l) {
    return l.rect.width > 0 && l.rect.height > 0 &&
           plat_mouse_in_rect(l.rect.x, l.rect.y, far_edge(l.rect.x, l.rect.width), far_edge(l.rect.y, l.rect.height));
}

// S.highlighted lasts from frame to frame, so the sound marks the move to a new target. mouse_over
// tells the end of the frame not to clear the highlight.
void note_hover(i32 index, i32 cursor) {
    if (S.highlighted != index) page_play_highlight_sound();
    S.highlighted = index;
    set_cursor(cursor);
    S.mouse_over = 1;
}

void select_page_font() { img_select_font(S.font_slot, S.font_red, S.font_green, S.font_blue); }

void play_on_channel(const SoundImage* sound, i32 channel) {
    if (!sound) return;
    // A channel number outside the effect channels, or one that is busy, is replaced by a free
    // one, so a new sound does not cut off one that is playing.
    if (channel < 0 || channel >= SND_EFFECT_CHANNEL_COUNT || snd_is_channel_playing(channel)) channel = snd_find_free_channel();
    snd_play_image(sound, channel, sound_effect_level, sound_effect_level, SND_PITCH_NORMAL, 0);
}

void play_interface_sound(i32 mode, const SoundImage* loaded, i32 fallback) {
    // The page's own sound is used in modes 1 and 2 and only once it is loaded; in other cases the
    // built-in effect plays.
    if ((mode == 1 || mode == 2) && loaded)
        play_on_channel(loaded, snd_find_free_channel());
    else
        snd_play(fallback, sound_effect_level, sound_effect_level);
}

void draw_picture(PageElement& e, Image* picture, i32 kind) {
    if (!picture->pixels) return;
    // Scaling needs both sides; with either at 0 the picture is drawn at its own size.
    const bool scaled = e.width && e.height;
    if (kind == PAGE_TRANSLUCENT_IMAGE && (e.flags & PAGE_FLAG_TRANSLUCENT_AS_KEYED)) kind = PAGE_KEYED_IMAGE;
    // The mask goes to the blit without its size, so one that does not match the picture drawn,
    // such as a highlight picture of another size, is passed as null.
    const u16* mask = e.second_image.image.pixels && e.second_image.image.width == picture->width &&
                              e.second_image.image.height == picture->height
                          ? e.second_image.image.pixels
                          : nullptr;
    switch (kind) {
    case PAGE_TRANSLUCENT_IMAGE:
        if (scaled)
            img_blit_scaled_translucent(picture, mask, e.x, e.y, e.width, e.height);
        else
            img_blit_translucent(picture, mask, e.x, e.y);
        break;
    case PAGE_KEYED_IMAGE:
        if (scaled)
            img_blit_scaled_keyed(picture, e.x, e.y, e.width, e.height);
        else
            img_blit_keyed(picture, e.x, e.y);
        break;
    default:
        if (scaled)
            img_blit_scaled(picture, e.x, e.y, e.width, e.height);
        else
            img_blit(picture, e.x, e.y);
    }
}

// The kind of drawing each picture element gets.
i32 draw_kind(i32 type) {
    switch (type) {
    case PAGE_TRANSLUCENT_IMAGE:
    case PAGE_TRANSLUCENT_ANIM:
    case PAGE_TRANSLUCENT_ANIM_2: return PAGE_TRANSLUCENT_IMAGE;
    case PAGE_KEYED_IMAGE:
    case PAGE_KEYED_ANIM:
    case PAGE_KEYED_VIDEO: return PAGE_KEYED_IMAGE;
    default: return PAGE_IMAGE;
    }
}

void draw_text_element(PageElement& e) {
    char* text = static_cast<char*>(e.data);
    if (!text) return;
    select_page_font();
    // The highlighted link is drawn in the highlight colour for this frame.
    u8 saved[4] = {};
    PageLink* lit = nullptr;
    // S.highlighted holds both kinds of target: a link as PAGE_LINK_INDEX_BASE plus its table
    // index, an element as its plain index. The subtraction gives the link index, and the range
    // test throws out what is no link of this text.
    const i32 h = S.highlighted - PAGE_LINK_INDEX_BASE;
    // link_count serves here as the end of the element's range, not as its length: first_link 3
    // and link_count 5 cover links 3 and 4.
    if (h >= e.first_link && h < e.link_count && h >= 0 && h < page_link_count) {
        lit = &page_link_table[h];
        // The colour code of the link takes four bytes inside the text. They are exchanged in
        // place and must be put back right after drawing, or the link would stay lit.
        std::memcpy(saved, text + lit->text_position, 4);
        std::memcpy(text + lit->text_position, S.highlight_colour, 4);
    }
    img_draw_text(text, e.x, e.y);
    if (lit) std::memcpy(text + lit->text_position, saved, 4);
}

// STAY keeps the frames going, LEAVE ends the whole run and RESUME hands control back to the run
// loop, which parses on or opens the new page.
enum Outcome : i32 { STAY = 0, LEAVE = 1, RESUME = 2 };

// A click's action, after a page-after name has made its page current.
i32 click(i32 action, i32 parameter, const char* target, i32 page_after, const char* page_after_name) {
    plat_pump_with_cursor(CURSOR_WAIT);
    page_play_selection_sound();
    // Comes before the action because a link action copies current_page into previous_page: the
    // page-after name is then what the next page finds as the one before it.
    if (page_after) page_join(S.current_page, S.folder, page_after_name);
    return page_run_action(action, parameter, target);
}

// What the clicks of one frame have led to. Once an outcome other than STAY is set, further clicks
// in the same frame are ignored.
struct FrameResult {
    i32 outcome;
    bool stop_drawing;
};

void step_videos(PageElement& e, i32 index, u32 now, u32 page_start, FrameResult& frame) {
    // With current_video at -1 every video of the page runs; otherwise the named one alone is
    // served.
    if (!(S.current_video == index || S.current_video == -1)) return;
    const bool playing = e.video.state && e.video.slot != -1;
    if (playing) S.video_served = 1;
    if (!vid_update(&e.video)) return;
    // The one video the script plays once: at its end it is hidden and the parser goes on, unless
    // a click has already set another outcome.
    if (S.current_video == index && S.video_play_once) {
        if (playing) {
            vid_stop(&e.video);
            e.hidden = 1;
            frame.outcome = frame.outcome ? frame.outcome : RESUME;
        }
        return;
    }
    if (playing) {
        vid_stop(&e.video);
        e.start_time = static_cast<i32>(now);  // replayed a delay after it ended
    } else if (e.frame_delay > 0 && e.video.state && now - static_cast<u32>(e.start_time) >= static_cast<u32>(e.frame_delay) &&
               now - page_start >= static_cast<u32>(e.frame_delay)) {
        vid_restart(&e.video);
    }
}

void handle_element_clicks(PageElement& e, i32 index, bool hovered, FrameResult& frame) {
    if (e.hidden) return;
    if (is_video(e)) {
        // A video played once reacts to neither hover nor click, so the mouse cannot stop what the
        // script is waiting for.
        const bool playing_once = S.current_video == index && S.video_play_once;
        if (playing_once || !hovered) return;
        note_hover(index, CURSOR_VIDEO);
        if (!frame.outcome && S.links_enabled && (mouse_buttons_pressed & MOUSE_LEFT)) {
            // A click plays a stopped video from its start, and stops a playing one.
            if (e.video.slot == -1)
                vid_restart(&e.video);
            else
                vid_stop(&e.video);
        }
        return;
    }
    // Sound links come before actions: an element with both plays its sound and its action is not
    // reached. Index 0 means no sound.
    if (e.sound_link > 0 && e.sound_link < page_element_count) {
        if (!hovered) return;
        note_hover(index, CURSOR_SOUND_LINK);
        if (!frame.outcome && page_link_clicked(e.x, e.y, far_edge(e.x, drawn_width(e)), far_edge(e.y, drawn_height(e)), MOUSE_LEFT)) {
            plat_pump_with_cursor(CURSOR_WAIT);
            // Changing the type is enough: the frame loop plays queued sounds when it gets to that
            // element and then marks it as started.
            page_element_table[e.sound_link].type = PAGE_QUEUED_SOUND;
        }
        return;
    }
    // PAGE_ACTION_LINK_PAGE without a page to go to is an element that is no link at all, so it
    // gets no cursor and no highlight.
    const bool clickable = e.link_page || e.action != PAGE_ACTION_LINK_PAGE;
    if (!clickable || e.action == PAGE_ACTION_DISABLED || !hovered) return;
    note_hover(index, CURSOR_LINK);
    const i32 button = e.action == PAGE_ACTION_RIGHT_LINK_PAGE ? MOUSE_RIGHT : MOUSE_LEFT;
    if (frame.outcome || !page_link_clicked(e.x, e.y, far_edge(e.x, drawn_width(e)), far_edge(e.y, drawn_height(e)), button)) return;
    const i32 outcome = click(e.action, e.action_param, e.link_page ? e.link_page : "", e.page_after, e.page_after_name);
    // The phase plan screen has drawn over the page. The frame buffer is cleared and the remaining
    // elements are not drawn this frame; the next one draws the page whole.
    if (e.action == PAGE_ACTION_PHASE_PLAN) {
        plat_clear_frame_buffer();
        frame.stop_drawing = true;
    }
    frame.outcome = outcome;
}

// Runs ahead of the elements in a frame, so where a text link lies over a clickable picture the
// link's outcome is set first and the picture's click is dropped.
void handle_links(FrameResult& frame) {
    for (i32 i = 0; i < page_link_count; ++i) {
        PageLink& l = page_link_table[i];
        if (l.action == PAGE_ACTION_DISABLED || !mouse_over_link(l)) continue;
        // A link no keyword gave an action or a page leads nowhere: it would
        // open the page folder itself as a page.
        if ((l.action == PAGE_ACTION_LINK_PAGE || l.action == PAGE_ACTION_RIGHT_LINK_PAGE) && !l.target[0] && !l.sound_link &&
            !l.page_after)
            continue;
        const bool has_sound = l.sound_link > 0 && l.sound_link < page_element_count;
        note_hover(PAGE_LINK_INDEX_BASE + i, has_sound ? CURSOR_SOUND_LINK : CURSOR_LINK);
        const i32 button = l.action == PAGE_ACTION_RIGHT_LINK_PAGE ? MOUSE_RIGHT : MOUSE_LEFT;
        // The hover above counts even when the click does not, so links still light up after
        // another click in the same frame.
        if (frame.outcome ||
            !page_link_clicked(l.rect.x, l.rect.y, far_edge(l.rect.x, l.rect.width), far_edge(l.rect.y, l.rect.height), button))
            continue;
        if (has_sound) {
            plat_pump_with_cursor(CURSOR_WAIT);
            page_element_table[l.sound_link].type = PAGE_QUEUED_SOUND;
            continue;
        }
        frame.outcome = click(l.action, l.action_param, l.target, l.page_after, l.page_after_name);
    }
}

void draw_element(PageElement& e, bool hovered, bool drawn) {
    // Returning here on a skipped frame also holds back the ticker, the fades and the slide show,
    // which advance with the drawing.
    if (!drawn) return;
    // The slide show runs while its own text is hidden behind a slide.
    if (e.type == PAGE_TEXT && e.slide_count) page_step_text_switch(&e);
    if (e.hidden) return;
    // An overlay that names another element is merged when first drawn.
    if (e.overlay_image.reserved < 0) page_merge_overlay(&e);
    switch (e.type) {
    case PAGE_GRID: img_draw_grid(e.width, e.height, e.params[0], e.params[1], e.params[2]); break;
    case PAGE_DIM_RECT: img_tint_rect(e.x, e.y, e.width, e.height, e.params[0], e.params[1], e.params[2]); break;
    case PAGE_TICKER: {
        Image* strip = &e.main_image.image;
        if (!strip->pixels) break;
        // Two pixels to the left per drawn frame.
        S.ticker_position = held(static_cast<i64>(S.ticker_position) - 2);
        // The strip starts over at the right once its end has passed the left edge: with x 100,
        // width 600 and a strip of 300, a position below -200 goes back to 700. The sums are
        // 64-bit, as a page may give extreme numbers.
        if (static_cast<i64>(S.ticker_position) + strip->width < e.x) S.ticker_position = held(static_cast<i64>(e.x) + e.width);
        // Keeps the moving strip inside the element; the whole target must be opened again
        // afterwards or the elements drawn next would be cut to it.
        img_set_clip_rect(e.x, e.y, e.width, 50);
        img_blit_keyed_clipped(strip, S.ticker_position, e.y);
        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
        break;
    }
    case PAGE_COLOUR_FADE:
        // Steps before drawing, so that the picture shown is this frame's step of the fade.
        page_step_colour_fade(&e.second_image, &e.main_image);
        draw_picture(e, &e.main_image.image, PAGE_IMAGE);
        break;
    case PAGE_VIDEO:
    case PAGE_KEYED_VIDEO: {
        // Measures until the end of this block, that is the drawing below.
        PlatScopedTimer timer(PAGE_VIDEO_TIMER, "Display Video Image");
        draw_picture(e, &e.video.image, draw_kind(e.type));
        break;
    }
    case PAGE_TEXT:
        draw_text_element(e);
        break;
    case PAGE_IMAGE:
    case PAGE_ANIM:
    case PAGE_TRANSLUCENT_IMAGE:
    case PAGE_TRANSLUCENT_ANIM:
    case PAGE_TRANSLUCENT_ANIM_2:
    case PAGE_KEYED_IMAGE:
    case PAGE_KEYED_ANIM: {
        Image* picture = &e.main_image.image;
        // A held button outranks the mere hover. A flag whose picture did not load falls through
        // to the next choice and in the end to the plain picture.
        if (e.selected && (e.flags & PAGE_FLAG_SELECTION_IMAGE) && e.selection_image.image.pixels)
            picture = &e.selection_image.image;
        else if (hovered && (e.flags & PAGE_FLAG_HIGHLIGHT_IMAGE) && e.highlight_image.image.pixels)
            picture = &e.highlight_image.image;
        draw_picture(e, picture, draw_kind(e.type));
        break;
    }
    default: break;
    }
}

// Without a sound device nothing plays: a wait on a channel is over at once.
bool channel_playing(i32 channel) {
    return sound_on && channel >= 0 && channel < SND_CHANNEL_COUNT && snd_is_channel_playing(channel);
}

// One frame's wait: true when parsing is to go on.
bool wait_is_over(u32 now) {
    // A frame count is served before the other kinds of wait: a count of 3 is over on the third
    // frame, and wait_kind is not looked at until then.
    if (S.wait_frames > 0) return --S.wait_frames == 0;
    switch (S.wait_kind) {
    case PAGE_WAIT_MS: return now - S.wait_start > static_cast<u32>(S.wait_value);
    // The space bar cuts this wait short; the other kinds do not look at it.
    case PAGE_WAIT_AUDIO: return !channel_playing(S.wait_value) || key_held(VK_SPACE);
    case PAGE_WAIT_SOUND_THEN_MS:
        if (channel_playing(S.wait_value)) {
            // Moved along while the sound plays, so the 2000 ms below start from its end.
            S.wait_start = now;
            return false;
        }
        return now - S.wait_start >= 2000;
    // With no wait set the page stays until a click, Esc or a finished video ends the loop.
    default: return false;
    }
}

void clear_wait() {
    S.wait_frames = 0;
    S.wait_kind = PAGE_WAIT_NONE;
}

void save_run(SavedRun& saved) {
    std::memcpy(saved.elements, page_element_table, sizeof page_element_table);
    std::memcpy(saved.links, page_link_table, sizeof page_link_table);
    saved.element_count = page_element_count;
    saved.link_count = page_link_count;
    std::memcpy(&saved.state, &page_state, sizeof page_state);
    saved.exit_asked = page_exit_asked;
    saved.esc_enabled = page_esc_enabled;
    saved.run_failed = page_run_failed;
    saved.target = draw_target;
    saved.text = text_state;
    // The inner page needs the video slots: the outer page's videos stop
    // until it comes back.
    std::memset(saved.video_was_playing, 0, sizeof saved.video_was_playing);
    // Must come before page_element_count is cleared below, since it goes through the outer page's
    // elements.
    for (i32 i = 0; i < page_element_count; ++i) {
        PageElement& e = page_element_table[i];
        if (is_video(e) && e.video.state && e.video.slot != -1) {
            saved.video_was_playing[i / 32] |= 1u << (i % 32);
            vid_stop(&e.video);
        }
    }
    // The outer file stays open and owned by the outer run, and so do its
    // interface sounds: the inner page loads its own.
    page_state.file = nullptr;
    // Without this page_reset_state would carry the outer sounds into the inner run, and
    // restore_run would free them there.
    page_state.highlight_sound = nullptr;
    page_state.selection_sound = nullptr;
    // page_reset_state frees the elements up to this count, so 0 keeps it away from the outer
    // page's data that the saved copy still points to.
    page_element_count = 0;
    page_link_count = 0;
}

void restore_run(SavedRun& saved) {
    // Interface sounds the inner page loaded are its own.
    plat_free_ptr(page_state.highlight_sound);
    // Has to be done before page_state is copied back below, which overwrites the pointers.
    plat_free_ptr(page_state.selection_sound);
    std::memcpy(page_element_table, saved.elements, sizeof page_element_table);
    std::memcpy(page_link_table, saved.links, sizeof page_link_table);
    page_element_count = saved.element_count;
    page_link_count = saved.link_count;
    std::memcpy(&page_state, &saved.state, sizeof page_state);
    page_exit_asked = saved.exit_asked;
    page_esc_enabled = saved.esc_enabled;
    page_run_failed = saved.run_failed;
    draw_target = saved.target;
    text_state = saved.text;
    // Runs after the tables are back, because it restarts the outer elements' videos. They play
    // from their beginning, not from where they were stopped.
    for (i32 i = 0; i < page_element_count; ++i)
        if (saved.video_was_playing[i / 32] & (1u << (i % 32))) vid_restart(&page_element_table[i].video);
}

// Keeps the screen as it is a moment, sounds and messages served.
void hold_page() {
    const u32 start = host_tick_ms();
    // The unsigned difference stays right when the millisecond counter wraps around.
    while (host_tick_ms() - start < PAGE_CHANGE_HOLD_MS) {
        snd_service();
        plat_pump_frame();
        plat_present_frame();
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

// A page file that is missing ends the run at once, as the page language
// has it; one that is there but is no page is said so first.
bool page_usable(const char* path) {
    if (!plat_data_file_exists(path)) return false;
    const char* why = page_file_fault(path);
    if (why) plat_report_damaged_file(path, why);
    return why == nullptr;
}

// One complete run from the named page until something leaves it. Each round opens a page if a
// change is pending, parses, and shows frames until the parser may go on. The state is reset
// before the paths are set, as the reset clears them.
void run_pages(const char* name) {
    plat_free_cursors();
    plat_load_cursors();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    plat_set_timer_label(0, "Image Blits..");
    plat_set_timer_label(1, "Text Blits..");
    plat_set_timer_label(2, "Video Blits..");
    plat_set_timer_label(3, "Video Updates..");
    const DrawTarget saved_target = draw_target;

    page_reset_state();
    page_exit_asked = 0;
    page_run_failed = 0;
    // Makes the first round of the loop open the page in the same way as a later change of page.
    S.page_change_pending = 1;
    page_join(S.folder, PAGE_ROOT_FOLDER, "");
    page_join(S.current_page, PAGE_ROOT_FOLDER, name ? name : "");
    std::snprintf(S.previous_page, PAGE_PATH_SIZE, "noname");
    // Nothing has been opened yet, so the function can return without the release at its end.
    if (!name || !page_usable(S.current_page)) {
        page_run_failed = 1;
        return;
    }

    for (;;) {
        if (S.page_change_pending) {
            plat_pump_frame();
            plat_pump_with_cursor(CURSOR_WAIT);
            plat_clear_frame_buffer();
            page_close_file();
            // Also waits until mouse button, Space and Esc are up, so the click that led here does
            // not act on the new page as well.
            page_release();
            const i32 opened = page_usable(S.current_page) && page_open_current();
            // Cleared whether or not the page opened; a jump and a wait left over from the old
            // page are dropped too, so that the new script starts from its top.
            S.page_change_pending = 0;
            S.links_enabled = 1;
            S.jumping = 0;
            S.in_text_block = 0;
            clear_wait();
            if (!opened) break;
        }
        if (page_parse_script() == 1) break;
        // The script itself asked for another page: no frames are shown and there is no hold, the
        // next round opens it at once.
        if (S.page_change_pending) continue;
        const i32 result = page_run_frame_loop();
        if (S.page_change_pending) {
            // Leaving wins over a pending change, as when an action asked for both.
            if (result == 1) break;
            // The clicked page stays on screen a moment before the next one.
            hold_page();
            continue;
        }
        if (result == 1) break;
    }

    page_close_file();
    page_release();
    S.base_page_set = 0;
    page_free_laser_data();
    draw_target = saved_target;
    // Holds the caller back until Esc is up, so that the same key press does not close the next
    // screen too.
    wait_until_released(false, false, true);
}

}  // namespace

// Starts from an empty state apart from the interface sounds and their modes, which are lifted out
// and put back around the assignment. It must come after save_run in a nested run, as it frees the
// elements it finds.
void page_reset_state() {
    for (i32 i = 0; i < page_element_count; ++i) page_free_element(&page_element_table[i]);
    page_element_count = 0;
    page_link_count = 0;
    // Interface sounds stay loaded between runs: the other menu screens play them.
    SoundImage* highlight = S.highlight_sound;
    SoundImage* selection = S.selection_sound;
    const i32 highlight_mode = S.highlight_sound_mode, selection_mode = S.selection_sound_mode;
    page_state = PageState{};
    S.highlight_sound = highlight;
    S.selection_sound = selection;
    S.highlight_sound_mode = highlight_mode;
    S.selection_sound_mode = selection_mode;
    S.highlighted = PAGE_NONE_HIGHLIGHTED;
    S.links_enabled = 1;
    S.current_video = -1;
    // The page starts with the font that is selected at the moment, until its script chooses
    // another.
    img_get_font_state(&S.font_slot, &S.font_red, &S.font_green, &S.font_blue, nullptr);
    const u8 link[4] = {128, 255, 255, 255}, lit[4] = {128, 255, 255, 96};
    std::memcpy(S.link_colour, link, 4);
    std::memcpy(S.highlight_colour, lit, 4);
}

void page_run_script(const char* name) {
    // A page is live while its file is open: an action of it runs this page.
    SavedRun* outer = nullptr;
    if (S.file) {
        // Too deep a nesting returns without running and without touching page_run_failed.
        if (saved_run_count >= PAGE_NEST_MAX) return;
        // Counted up before the page runs, so that a page started from inside it takes the next
        // slot and does not overwrite this one.
        outer = &saved_runs[saved_run_count++];
        save_run(*outer);
    }
    run_pages(name);
    if (outer) {
        restore_run(*outer);
        --saved_run_count;
    }
}

// Returns 1 when the run is to end and 0 when the parser goes on. Callers must look at
// page_change_pending as well, since a click on a link also returns 0.
i32 page_run_frame_loop() {
    const u32 page_start = host_tick_ms();
    u32 draw_start = page_start;
    // Set by step_videos once a video plays and not cleared again within this call. From then on
    // each frame is drawn and the sleep at the end is left out.
    S.video_served = 0;
    for (;;) {
        const u32 frame_start = host_tick_ms();
        page_menu_music_tick();
        S.mouse_over = 0;
        S.cursor_set = 0;
        bool drawn = false;
        // A counter of 2 skips one frame: it drops to 1 here and the next pass draws. Skipped
        // passes still serve sounds, clicks, videos and animations.
        if (S.skip_counter <= 1 || S.video_served) {
            drawn = true;
            S.skip_counter = 0;
            draw_start = frame_start;
        } else {
            --S.skip_counter;
        }
        select_page_font();
        if (drawn && S.background_on) img_fill_rect(0, 0, draw_target.width, draw_target.height, S.background_colour);
        snd_service();

        FrameResult frame{STAY, false};
        if (S.links_enabled) handle_links(frame);

        for (i32 i = 0; i < page_element_count; ++i) {
            PageElement& e = page_element_table[i];
            const bool draw_now = drawn && !frame.stop_drawing;
            if (e.type == PAGE_FULLSCREEN_VIDEO) {
                // params[3] marks a video that has been shown. The element stays in the table, and
                // without the mark the next call would play it again.
                if (e.params[3]) continue;
                page_menu_music_stop();
                const char* names = static_cast<const char*>(e.data);
                // The data holds two fixed-size paths one after the other, first the video and
                // then its sound.
                if (names) page_play_fullscreen_video(names, names + PAGE_PATH_SIZE, e.params[0], e.params[1], e.params[2]);
                e.params[3] = 1;
                plat_pump_frame();
                // The rest of the frame is dropped, because the display was opened anew; the
                // parser goes on as after a finished wait.
                return 0;
            }
            const bool hovered = !e.hidden && mouse_over_element(e);
            // Set before drawing, since draw_element chooses the selection picture by it.
            e.selected = hovered && (mouse_buttons_held & MOUSE_LEFT) && S.links_enabled;
            if (is_video(e)) step_videos(e, i, frame_start, page_start, frame);
            if (e.type >= PAGE_ANIM && e.type <= PAGE_TRANSLUCENT_ANIM_2) page_step_animation(&e);
            if (e.before_draw) e.before_draw(&e);
            const bool laser = e.laser_state != 0 && page_step_laser_text(&e);
            draw_element(e, hovered, draw_now);
            // A queued sound uses its width as a delay in milliseconds from the start of this loop
            // and its height as the wished channel. The type is changed after playing so that it
            // sounds once.
            if (e.type == PAGE_QUEUED_SOUND && frame_start - page_start >= static_cast<u32>(e.width)) {
                play_on_channel(e.sound, e.height);
                e.type = PAGE_SOUND_STARTED;
            }
            if (laser) page_draw_laser_text();
            if (e.after_draw) e.after_draw(&e);
            if (e.flags & PAGE_FLAG_MANIPULATING) page_step_manipulated_image(&e);
            // Comes after the drawing, so a click's action runs when this element is already on
            // the frame.
            if (S.links_enabled) handle_element_clicks(e, i, hovered, frame);
        }

        // Set by the campaign menu while the elements were gone through. It goes ahead of page
        // changes and outcomes of the same frame.
        if (S.mission_picked) {
            current_mission_number = S.mission_picked;
            S.ticker_position = 0;
            S.page_change_pending = 0;
            hold_page();
            return 1;
        }
        if (!S.mouse_over) S.highlighted = PAGE_NONE_HIGHLIGHTED;
        if (drawn) {
            plat_present_frame();
            // Turns the time the drawing took into 24ths of a second: 100 ms give 2, so one frame
            // is skipped to catch up, while 50 ms give 1 and none is. The cap of 10 means that
            // nine frames in a row are skipped at most.
            const i32 skip = static_cast<i32>(static_cast<f32>(host_tick_ms() - draw_start) * 0.023999998f);
            S.skip_counter = skip > 9 ? 10 : skip < 1 ? 0 : skip;
        }
        if (!S.video_served) {
            const u32 spent = host_tick_ms() - frame_start;
            // Fills the frame up to its length, rounded up: after 10 ms of work it sleeps 31 + 1 =
            // 32 ms.
            if (static_cast<f32>(spent) < FRAME_MS) host_sleep_ms(static_cast<u32>(FRAME_MS - static_cast<f32>(spent)) + 1);
        }
        if (!S.cursor_set) plat_pump_with_cursor(CURSOR_DEFAULT);
        plat_pump_frame();
        snd_service();

        if (frame.outcome == LEAVE) return 1;
        if (frame.outcome == RESUME) return 0;
        if (wait_is_over(host_tick_ms())) {
            clear_wait();
            return 0;
        }
        if (page_esc_enabled && key_held(VK_ESCAPE)) {
            // Waits for the release before returning, so the screen that follows does not see the
            // same key press.
            wait_until_released(false, false, true);
            clear_wait();
            page_exit_asked = 1;
            return 1;
        }
    }
}

// Carries out the action and tells the frame loop how to go on. The screens opened from here run
// to their end before it returns, so the page's frames stand still meanwhile.
i32 page_run_action(i32 action, i32 parameter, const char* target) {
    switch (action) {
    case PAGE_ACTION_LINK_PAGE:
    case PAGE_ACTION_RIGHT_LINK_PAGE:
        // The old page has to be saved before the next line overwrites it.
        page_join(S.previous_page, S.current_page, "");
        page_join(S.current_page, S.folder, target);
        S.page_change_pending = 1;
        return RESUME;
    case PAGE_ACTION_BASE_PAGE:
        page_join(S.previous_page, S.current_page, "");
        page_join(S.current_page, S.base_folder, S.base_page);
        S.page_change_pending = 1;
        return RESUME;
    case PAGE_ACTION_LEAVE: return LEAVE;
    case PAGE_ACTION_JUMP:
        std::snprintf(S.jump_label, PAGE_NAME_SIZE, "%s", target);
        // No page change is asked for: the run loop goes back to the parser with the same page and
        // the label to look for.
        S.jumping = 1;
        S.jump_wrapped = 0;
        // A wait still running belongs to the place the script jumps away from.
        clear_wait();
        return RESUME;
    case PAGE_ACTION_QUIT:
        if (ui_ask_yes_no("Exit Program?")) plat_shutdown_and_exit();
        return STAY;
    case PAGE_ACTION_HOST:
    case PAGE_ACTION_JOIN:
        network_role = action == PAGE_ACTION_HOST ? 1 : 0;
        // Both must hold: the start succeeded and a network state exists. Otherwise the page
        // simply stays.
        return net_start_host_or_join() && net_state ? LEAVE : STAY;
    case PAGE_ACTION_PHASE_PLAN: trig_run_phase_plan_screen(0); return STAY;
    case PAGE_ACTION_MAIN_PAGE:
        page_join(S.previous_page, S.current_page, "");
        page_join(S.current_page, target, "");
        // The folder goes back to the root, as the target is a path of its own and not relative to
        // the page left.
        page_join(S.folder, PAGE_ROOT_FOLDER, "");
        shell_request = 256;
        return LEAVE;
    case PAGE_ACTION_SKIRMISH: return shell_run_skirmish_setup() && skirmish_active ? LEAVE : STAY;
    case PAGE_ACTION_LOAD_SAVE:
        pending_load_slot = -1;
        pending_load_slot = save_run_menu();
        // Slots below the first game slot, the -1 set above among them, mean that no game was
        // chosen.
        if (pending_load_slot < SAVE_SLOT_FIRST_GAME) return STAY;
        current_mission_number = save_chosen_mission;
        shell_request = SHELL_REQUEST_LOAD_GAME;
        return LEAVE;
    case PAGE_ACTION_SETTINGS: cfg_run_settings_screen(); return STAY;
    case PAGE_ACTION_QUICK_SKIRMISH: return shell_setup_random_skirmish(parameter) && skirmish_active ? LEAVE : STAY;
    default:
        if (action >= PAGE_ACTION_MISSION) {
            // The mission number is packed into the action: PAGE_ACTION_MISSION + 12 starts
            // mission 12.
            current_mission_number = action - PAGE_ACTION_MISSION;
            S.ticker_position = 0;
            return LEAVE;
        }
        return STAY;
    }
}

void page_release() {
    plat_pump_with_cursor(CURSOR_WAIT);
    video_frame_limit = 0;
    page_free_laser_data();
    S.highlighted = PAGE_NONE_HIGHLIGHTED;
    for (i32 i = 0; i < page_element_count; ++i) page_free_element(&page_element_table[i]);
    vid_close_decoder_if_open();
    S.ticker_position = 0;
    clear_wait();
    // Clears the whole tables, not just the entries in use, so the next page's elements start
    // without old pointers or flags.
    for (PageElement& e : page_element_table) e = PageElement{};
    for (PageLink& l : page_link_table) l = PageLink{};
    page_element_count = 0;
    page_link_count = 0;
    S.current_video = -1;
    S.links_enabled = 1;
    snd_stop_all_effects();
    snd_stop_stream(0);
    // Menu music plays on across a change of page; its stream is stopped here only when the music
    // is switched off.
    if (!page_music.on) {
        snd_stop_stream(1);
        page_music.playing = 0;
    }
    wait_until_released(true, true, true);
}

void page_play_highlight_sound() { play_interface_sound(S.highlight_sound_mode, S.highlight_sound, SFX_MOUSE_OVER); }
void page_play_selection_sound() { play_interface_sound(S.selection_sound_mode, S.selection_sound, SFX_BUTTON_ON); }

// Both corners belong to the rectangle. With links disabled no click counts, whatever the mouse
// does.
i32 page_link_clicked(i32 x0, i32 y0, i32 x1, i32 y1, i32 buttons) {
    return S.links_enabled && plat_mouse_clicked_in_rect(x0, y0, x1, y1, buttons);
}

void page_menu_music_tick() {
    if (!page_music.on) return;
    snd_play_file_on_stream(page_music.file, 1);
    page_music.playing = 1;
}

// Leaves page_music.on as it is, so the next tick of the frame loop starts the music again.
void page_menu_music_stop() {
    if (page_music.playing) snd_stop_stream(1);
    page_music.playing = 0;
}
