// The page language: one keyword a line, found by substring in a fixed order,
// each creating an element or changing the page. Parsing stops at a wait or
// a page change and goes on from the next line when the engine asks again.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "host/clock.h"
#include "map/mission_load.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "script/triggers.h"
#include "shell/page_effects.h"
#include "shell/page_records.h"
#include "shell/pages.h"
#include "shell/shell_words.h"

// Reads a page file line by line and turns it into a table of elements that are drawn and clicked
// elsewhere. page_parse_script looks up a line's first word in keyword_table and runs the handler,
// which reads its operands into the shared scratch, changes page_state or adds an element, and
// returns a ParseStep that decides whether reading goes on. A '!' line names the next element, and
// later keywords find it again by that name. The open file, a running jump and a half-read text
// block stay in page_state between calls, so page_open_current must have opened the file before
// parsing starts.
PageElement page_element_table[PAGE_ELEMENT_MAX];
// Live elements fill the slots below this count. Keywords here add at the end and CLEAR_LAST takes
// from the end, so a slot index kept in slides, sound_link or current_video still means the same
// element after others are added.
i32 page_element_count = 0;
PageLink page_link_table[PAGE_LINK_MAX];
i32 page_link_count = 0;
PageState page_state;
PageMusic page_music;

namespace {

// What a keyword handler hands back to the parse loop: GO_ON reads the next line, RUN_FRAMES ends
// the pass with 0 and keeps the file position, LEAVE ends it with 1.
enum ParseStep : i32 { GO_ON = 0, RUN_FRAMES = 1, LEAVE = 2 };

PageState& S = page_state;

// Scratch operands by position: the n-th word and the n-th number of a line.
char* W(i32 i) { return S.words[i]; }
// sscanf leaves an operand untouched when the line has no value for it, and the parse loop does
// not clear the scratch between lines, so a left-out operand reads as whatever an earlier line
// stored there.
i32& N(i32 i) { return S.numbers[i]; }

void copy_name(char* out, i32 size, const char* in) { std::snprintf(out, static_cast<size_t>(size), "%s", in ? in : ""); }

// "-name" is a file of the page folder; every other name is a data path.
void data_path(const char* name, char* out) {
    if (name[0] == '-')
        page_join(out, S.folder, name + 1);
    else
        copy_name(out, PAGE_PATH_SIZE, name);
}

// An empty name or a missing file returns before the old pixels are freed, so the record keeps the
// picture it had. The path is stored next to the pixels only after a load was tried.
void load_picture(const char* name, ImageRecord* record) {
    if (!name[0]) return;
    char path[PAGE_PATH_SIZE];
    data_path(name, path);
    if (!img_image_exists(path)) return;
    plat_free_ptr(record->image.pixels);
    img_load_image(path, &record->image);
    copy_name(record->path, IMAGE_PATH_SIZE, path);
}

// A whole data file as a tracked block with a terminating zero; null when it
// is missing, empty, larger than any page or text file, or could not be read
// whole. The text markup sizes its block from the length in 32 bits.
char* read_whole(const char* path, u32* size_out) {
    const u32 size = plat_data_file_size(path);
    if (size == 0 || size > PAGE_FILE_SIZE_MAX) return nullptr;
    char* data = static_cast<char*>(plat_alloc(static_cast<i32>(size + 1)));
    // Bounded by the size asked for, so a file that grew since cannot run past the block.
    if (plat_read_data_file_head(path, data, size) != size) {
        plat_free_ptr(data);
        return nullptr;
    }
    data[size] = 0;
    // The length given back leaves out the added zero byte. It is not written on the null returns,
    // which is why callers set their own size to 0 first.
    if (size_out) *size_out = size;
    return data;
}

// An empty file counts as absent, since the test is on the size. The name is joined to the page
// folder as it stands, without the '-' rule of data_path.
i32 page_file_exists(const char* page) {
    char path[PAGE_PATH_SIZE];
    page_join(path, S.folder, page);
    return plat_data_file_size(path) != 0;
}

// The copy is a tracked block that belongs to whoever stores it; for link_page that is the
// element, and free_element or the next set_link_page gives it back.
char* new_string(const char* text) {
    const size_t n = std::strlen(text);
    char* s = static_cast<char*>(plat_alloc(static_cast<i32>(n + 1)));
    std::memcpy(s, text, n + 1);
    return s;
}

// The old string is freed before the new one is copied, so page must not point into this element's
// own link_page.
void set_link_page(PageElement* e, const char* page) {
    plat_free_ptr(e->link_page);
    e->link_page = new_string(page);
}

// Gives null for an unknown name and also for a name that belongs to a text link, because link
// indices start at PAGE_LINK_INDEX_BASE and fail the count test.
PageElement* element_named(const char* name) {
    const i32 i = page_find_element(name);
    return i >= 0 && i < page_element_count ? &page_element_table[i] : nullptr;
}

// The counterpart for links: the base is taken off the index to get the table slot, so base + 3 is
// page_link_table[3].
PageLink* link_named(const char* name) {
    const i32 i = page_find_element(name);
    return i >= PAGE_LINK_INDEX_BASE && i - PAGE_LINK_INDEX_BASE < page_link_count ? &page_link_table[i - PAGE_LINK_INDEX_BASE]
                                                                                   : nullptr;
}

// An action on a named element, or on a named link where the keyword allows it.
void set_action(const char* name, i32 action, bool links_too, i32 parameter = 0, const char* target = nullptr) {
    // An element wins over a link of the same name, as page_find_element searches elements first.
    // The target is stored in two ways: an element owns an allocated copy, a link has a fixed
    // buffer that cuts a long name at PAGE_TARGET_SIZE - 1 characters. A name that matches neither
    // is ignored.
    if (PageElement* e = element_named(name)) {
        e->action = action;
        e->action_param = parameter;
        if (target) set_link_page(e, target);
    } else if (PageLink* l = links_too ? link_named(name) : nullptr) {
        l->action = action;
        l->action_param = parameter;
        if (target) copy_name(l->target, PAGE_TARGET_SIZE, target);
    }
}

// The element is made even when its picture is missing, so it keeps its place and name and later
// keywords can still find it. The link page is set only when that file exists in the page folder;
// any other word in that position leaves the element without a page link. Null means the table is
// full.
PageElement* new_image(i32 type, const char* file, i32 x, i32 y, i32 w, i32 h, const char* page) {
    PageElement* e = page_new_element(type);
    if (!e) return nullptr;
    load_picture(file, &e->main_image);
    e->x = x;
    e->y = y;
    e->width = w;
    e->height = h;
    if (page && page_file_exists(page)) set_link_page(e, page);
    return e;
}

// Animations and colour fades exist only with their data.
PageElement* new_animation(i32 type, const char* file, i32 x, i32 y, i32 w, i32 h, const char* page) {
    char path[PAGE_PATH_SIZE];
    data_path(file, path);
    u32 size = 0;
    // The data is read and checked before an element is made, so a missing or damaged file uses up
    // neither a table slot nor the pending '!' name. The null test after the check counts on
    // plat_free_ptr clearing the pointer it is given.
    char* data = read_whole(path, &size);
    // A damaged file is taken as a missing one: the element is not made.
    if (data && !page_effect_data_ok(type, reinterpret_cast<const u8*>(data), size)) plat_free_ptr(data);
    if (!data) return nullptr;
    // The empty file name keeps new_image from loading the animation file as a picture; the data
    // is attached afterwards.
    PageElement* e = new_image(type, "", x, y, w, h, page);
    if (!e) {
        // With the table full nothing owns the block yet, so it has to be freed here. Once stored
        // in e->data it goes with free_element.
        plat_free_ptr(data);
        return nullptr;
    }
    e->data = data;
    return e;
}

// Reads the operands straight from the scratch, so the caller must have scanned the two names into
// W(0) and W(1) and the rectangle into N(0) to N(3) first. Only a keyed value of exactly 1 gives
// the keyed type.
void new_video(i32 keyed, i32 mode_playing) {
    PageElement* e = page_new_element(keyed == 1 ? PAGE_KEYED_VIDEO : PAGE_VIDEO);
    if (!e) return;
    char video[PAGE_PATH_SIZE], sound[PAGE_PATH_SIZE];
    data_path(W(0), video);
    data_path(W(1), sound);
    e->x = N(0);
    e->y = N(1);
    e->width = N(2);
    e->height = N(3);
    vid_open(video, sound, &e->video, e->x, e->y);
    // The video is opened in either case and then stopped unless it should run at once; of the
    // keywords that come here, IMMEDIATE_VIDEO is the one that lets it run.
    if (!mode_playing) vid_stop(&e->video);
}

SoundImage* load_sound(const char* file) {
    char path[PAGE_PATH_SIZE];
    data_path(file, path);
    return plat_data_file_size(path) ? snd_load_sound_image(path) : nullptr;
}

// A sound has no rectangle, so width carries its delay and height its channel. Code that treats
// these fields as a size must look at the type first. The element exists even if the file is
// missing, with a null sound.
PageElement* new_sound(i32 type, const char* file, i32 delay, i32 channel) {
    PageElement* e = page_new_element(type);
    if (!e) return nullptr;
    e->sound = load_sound(file);
    e->width = delay;
    e->height = channel;
    return e;
}

// Channels named by a page are held to the effect channels.
i32 effect_channel(i32 channel) { return channel >= 0 && channel < SND_EFFECT_CHANNEL_COUNT ? channel : snd_find_free_channel(); }

// The old sound is freed and the mode set to 0 before anything else, and the mode becomes 1 or 2
// only after a successful load. A nonzero mode therefore means there is a sound to play; a mode
// outside 1 and 2 just switches it off.
void set_interface_sound(i32 mode, const char* file, i32* mode_out, SoundImage** sound_out) {
    plat_free_ptr(*sound_out);
    *mode_out = 0;
    if (mode != 1 && mode != 2) return;
    if ((*sound_out = load_sound(file))) *mode_out = mode;
}

// Held to 1..255 because these bytes are put into text, where a zero would end the string: 0
// becomes 1 and 300 becomes 255.
u8 colour_byte(i32 v) { return static_cast<u8>(v < 1 ? 1 : v > 255 ? 255 : v); }

void set_colour_code(u8* out) {
    // The code is stored less 128, which as a byte is the font control code
    // 128 + slot. Given as the control code itself it would become a byte
    // below 32 that ends or breaks the text it is put into: that is taken as
    // the same slot.
    u8 code = static_cast<u8>(N(0) - 128);
    // Slot 3 given as 3 becomes 3 - 128, which as a byte is 131 and stays. Given as 131 it becomes
    // 3, is below 128, and is turned back into 128 + 3 = 131. The mask keeps the repaired slot
    // within 0..15.
    if (code < 128) code = static_cast<u8>(128 + (code & 15));
    out[0] = code;
    out[1] = colour_byte(N(1));
    out[2] = colour_byte(N(2));
    out[3] = colour_byte(N(3));
}

// Builds a text element from one of two sources: the collected text block when block is given, or
// a file when it is null. With a block the file name is ignored.
void new_text(const char* file, i32 x, i32 y, const char* block, i32 block_length) {
    char* raw = nullptr;
    i32 raw_length = 0;
    if (block) {
        raw_length = block_length;
    } else {
        char path[PAGE_PATH_SIZE];
        // A name with OBJ anywhere in it does not name a file itself; it stands for the objectives
        // page that the mission's trigger switches currently hold.
        if (std::strstr(file, "OBJ"))
            page_join(path, S.folder, trigger_switches.objectives_page);
        else if (file[0] == '\\')
            page_join(path, "data\\mnc\\text", file);
        else
            page_join(path, S.folder, file);
        u32 size = 0;
        raw = read_whole(path, &size);
        raw_length = static_cast<i32>(size);
    }
    // Taken before the element is made, so it is the slot the new element gets; page_build_text
    // receives it together with the element.
    const i32 index = page_element_count;
    PageElement* e = page_new_element(PAGE_TEXT);
    if (!e) {
        plat_free_ptr(raw);
        return;
    }
    e->x = x;
    e->y = y;
    // A file that could not be read gives an empty text of length 0, so the element is still made.
    // The source is freed right after this call, so the built text must be a block of its own and
    // must not point into it.
    e->data = page_build_text(block ? block : raw ? raw : "", raw_length, e, index);
    plat_free_ptr(raw);
}

// Gives back what an element owns and resets the slot to a blank element. The video has to be
// closed before the reset, since the type that tells a video from other elements is lost with it.
// The table count is not changed; that is the caller's work.
void free_element(PageElement* e) {
    if (e->type == PAGE_VIDEO || e->type == PAGE_KEYED_VIDEO) vid_close(&e->video);
    for (ImageRecord* r : {&e->main_image, &e->second_image, &e->highlight_image, &e->selection_image, &e->overlay_image,
                           &e->overlay_second})
        plat_free_ptr(r->image.pixels);
    plat_free_ptr(e->data);
    plat_free_ptr(e->link_page);
    plat_free_ptr(e->sound);
    *e = PageElement{};
}

// Records what the page waits for and the tick the wait began at, and returns RUN_FRAMES so a
// handler can end with this call. WAIT_FRAMES does not come through here: it keeps its own counter
// in wait_frames.
i32 wait_for(i32 kind, i32 value) {
    S.wait_kind = kind;
    S.wait_value = value;
    S.wait_start = host_tick_ms();
    return RUN_FRAMES;
}

// --- Keywords ------------------------------------------------------------------

using Keyword = i32 (*)(const char* word, const char* rest);

// Run directly by the parse loop when it meets TEXTEND inside a block, not through the table. The
// first operand is read only to step over it; the position follows it, and the collected block is
// the text.
i32 kw_text_end(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d", W(0), &N(0), &N(1));
    S.in_text_block = 0;
    new_text(W(0), N(0), N(1), S.text_block, S.text_block_length);
    S.text_block_length = 0;
    return GO_ON;
}
// Only starts the search: the parse loop then skips lines until the matching '!' line. Clearing
// jump_wrapped allows one new pass from the top of the file, so labels above the JUMP can be
// reached too. Without a label the line does nothing.
i32 kw_jump(const char*, const char* rest) {
    if (std::sscanf(rest, "%31s", S.jump_label) == 1) {
        S.jumping = 1;
        S.jump_wrapped = 0;
    }
    return GO_ON;
}
i32 kw_base_page(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    copy_name(S.base_folder, PAGE_PATH_SIZE, W(0));
    copy_name(S.base_page, PAGE_PATH_SIZE, W(1));
    S.base_page_set = 1;
    return GO_ON;
}
i32 kw_antialias(const char*, const char* rest) {
    std::sscanf(rest, "%d", &N(0));
    img_set_text_smoothing(N(0));
    return GO_ON;
}
i32 kw_dropshadow(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d", &N(0), &N(1), &N(2));
    img_set_text_shadow(N(0), N(1), N(2));
    return GO_ON;
}
i32 kw_laser(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %255s", W(0), W(1), W(2));
    page_load_laser_data(W(1), W(2));
    if (PageElement* e = element_named(W(0))) {
        e->laser_state = -20;
        e->laser_height = 0;
    }
    return GO_ON;
}
i32 kw_menuvar(const char*, const char* rest) {
    std::sscanf(rest, "%d %d", &N(0), &N(1));
    // There are sixteen variables, 0 to 15; any other number in the page file is ignored, which
    // keeps the write inside the array.
    if (N(0) >= 0 && N(0) < 16) S.menu_vars[N(0)] = N(1);
    return GO_ON;
}
i32 kw_menumusic(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    char path[PAGE_PATH_SIZE];
    data_path(W(0), path);
    // A name with no data behind it turns the menu music off: the running music is stopped and the
    // file name kept from before is not used to start it here.
    if (plat_data_file_size(path)) {
        copy_name(page_music.file, PAGE_PATH_SIZE, path);
        page_music.on = 1;
    } else {
        page_menu_music_stop();
        page_music.on = 0;
    }
    return GO_ON;
}
i32 kw_enable_esc(const char*, const char*) {
    page_esc_enabled = 1;
    return GO_ON;
}
i32 kw_disable_esc(const char*, const char*) {
    page_esc_enabled = 0;
    return GO_ON;
}
i32 kw_mission_number(const char*, const char* rest) {
    std::sscanf(rest, "%d", &N(0));
    current_mission_number = N(0);
    return GO_ON;
}
i32 kw_play_anim(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    // PLAY_ANIM also shows the element again, while PAUSE_ANIM sets just the pause flag and leaves
    // a visible animation on screen.
    if (PageElement* e = element_named(W(0))) {
        e->flags &= ~PAGE_FLAG_ANIM_PAUSED;
        e->hidden = 0;
    }
    return GO_ON;
}
i32 kw_pause_anim(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    if (PageElement* e = element_named(W(0))) e->flags |= PAGE_FLAG_ANIM_PAUSED;
    return GO_ON;
}
i32 kw_base_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    // The action is chosen when this line is read, so BASE_PAGE must have been read earlier for
    // the link to go to the base page; otherwise the link leaves.
    set_action(W(0), S.base_page_set ? PAGE_ACTION_BASE_PAGE : PAGE_ACTION_LEAVE, true);
    return GO_ON;
}
i32 kw_ratio_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    // Depends on the mission number in force when the line is read: at 9 the element stays
    // visible, at 10 it is hidden.
    if (PageElement* e = element_named(W(0)); e && current_mission_number >= 10) e->hidden = 1;
    return GO_ON;
}
i32 kw_overlay_image(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %255s", W(0), W(1), W(2));
    if (PageElement* e = element_named(W(0))) {
        load_picture(W(1), &e->overlay_image);
        load_picture(W(2), &e->overlay_second);
    }
    return GO_ON;
}
i32 kw_merge_overlay(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    PageElement* e = element_named(W(0));
    if (!e) return GO_ON;
    const i32 other = page_find_element(W(1));
    // A second element is noted as its negative index in the reserved field, so element 7 is
    // stored as -7. Index 0 is left out because -0 could not be told from an unset field, and 255
    // is the highest index accepted. With an unknown name, or an index outside that range, the
    // overlay is merged into the picture at once instead.
    if (other >= 1 && other <= 255 && other < page_element_count)
        e->overlay_image.reserved = -other;
    else
        page_merge_overlay(e);
    return GO_ON;
}
i32 kw_quit_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    set_action(W(0), PAGE_ACTION_QUIT, true);
    return GO_ON;
}
i32 kw_clear_sounds(const char*, const char*) {
    snd_stop_all_effects();
    return GO_ON;
}
i32 kw_clear_streams(const char*, const char*) {
    snd_stop_all_streams();
    return GO_ON;
}
i32 kw_dirtree(const char*, const char* rest) {
    // The new folder counts for the lines that follow: '-' names, page links, text files and
    // NEXTPAGE. Pictures and data already loaded are not affected.
    if (std::sscanf(rest, "%255s", W(0)) == 1) copy_name(S.folder, PAGE_PATH_SIZE, W(0));
    return GO_ON;
}
i32 kw_highlight_bell(const char*, const char* rest) {
    std::sscanf(rest, "%d %255s", &N(0), W(0));
    set_interface_sound(N(0), W(0), &S.highlight_sound_mode, &S.highlight_sound);
    return GO_ON;
}
i32 kw_selection_sound(const char*, const char* rest) {
    std::sscanf(rest, "%d %255s", &N(0), W(0));
    set_interface_sound(N(0), W(0), &S.selection_sound_mode, &S.selection_sound);
    return GO_ON;
}
i32 kw_fontset(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d", &N(0), &N(1), &N(2), &N(3));
    S.font_slot = N(0);
    S.font_red = N(1);
    S.font_green = N(2);
    S.font_blue = N(3);
    return GO_ON;
}
i32 kw_link_to_mission(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    // The mission number is added to PAGE_ACTION_MISSION, so one field holds both the kind and the
    // number: mission 5 is stored as PAGE_ACTION_MISSION + 5. A number without a mission file
    // disables the element instead. Text links are not searched here.
    set_action(W(0), def_mission_file_size(N(0)) ? PAGE_ACTION_MISSION + N(0) : PAGE_ACTION_DISABLED, false);
    return GO_ON;
}
// One handler for the table rows that differ only in the action they give a named element; the
// action is fixed at compile time by the template argument.
template <i32 Action> i32 kw_action(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    set_action(W(0), Action, false);
    return GO_ON;
}
i32 kw_link_font(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d", &N(0), &N(1), &N(2), &N(3));
    set_colour_code(S.link_colour);
    return GO_ON;
}
i32 kw_link_highlight(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d", &N(0), &N(1), &N(2), &N(3));
    set_colour_code(S.highlight_colour);
    return GO_ON;
}
i32 kw_fontload(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    char path[PAGE_PATH_SIZE];
    data_path(W(0), path);
    // The slot comes from the page file, so it is checked against FONT_SLOTS before it can be used
    // as an index.
    if (N(0) >= 0 && N(0) < FONT_SLOTS && img_image_exists(path)) img_load_font(N(0), path);
    return GO_ON;
}
i32 kw_background(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d", &N(0), &N(1), &N(2), &N(3));
    S.background_on = N(0) != 0;
    // Packs the colour as 5 bits each of red, green and blue. 255 128 0 gives 31, 16 and 0, so 31
    // * 1024 + 16 * 32 = 32256. The masks wrap instead of clamping: 256 shifts to 32 and becomes
    // 0.
    S.background_colour = static_cast<u16>((((N(1) >> 3) & 31) << 10) + (((N(2) >> 3) & 31) << 5) + ((N(3) >> 3) & 31));
    return GO_ON;
}
// From here the parse loop collects lines as text instead of looking up keywords, until a line
// whose first word contains TEXTEND.
i32 kw_text_start(const char*, const char*) {
    S.in_text_block = 1;
    S.text_block_length = 0;
    return GO_ON;
}
i32 kw_text_file(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d", W(0), &N(0), &N(1));
    new_text(W(0), N(0), N(1), nullptr, 0);
    return GO_ON;
}
i32 kw_wait_forever(const char*, const char*) { return wait_for(PAGE_WAIT_FOREVER, 0); }
i32 kw_wait_frames(const char*, const char* rest) {
    std::sscanf(rest, "%d", &N(0));
    // A count of 0 would mean no wait, so reading simply goes on with the next line in the same
    // pass.
    if (N(0) == 0) return GO_ON;
    S.wait_frames = N(0);
    return RUN_FRAMES;
}
i32 kw_wait_audio(const char*, const char* rest) {
    std::sscanf(rest, "%d", &N(0));
    return wait_for(PAGE_WAIT_AUDIO, N(0));
}
// The sound element keeps the file's delay and channel, while the wait is put on the channel the
// sound really uses. The two can differ: effect_channel swaps a channel outside the effect range
// for a free one. The page waits even when the sound file is missing.
i32 kw_play_sound_wait(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d", W(0), &N(0), &N(1));
    PageElement* e = new_sound(PAGE_SOUND_STARTED, W(0), N(0), N(1));
    const i32 channel = effect_channel(N(1));
    if (e && e->sound) snd_play_image(e->sound, channel, sound_effect_level, sound_effect_level, SND_PITCH_NORMAL, 0);
    return wait_for(PAGE_WAIT_SOUND_THEN_MS, channel);
}
i32 kw_wait(const char*, const char* rest) {
    std::sscanf(rest, "%d", &N(0));
    return wait_for(PAGE_WAIT_MS, N(0));
}
i32 kw_test_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    // With a best score below 75 the element gets another action and loses its highlight and
    // selection pictures, as their flags are cleared; the pictures stay loaded. At 75 or above
    // nothing changes.
    if (PageElement* e = element_named(W(0)); e && page_best_score(N(0)) < 75) {
        e->action = PAGE_ACTION_RIGHT_LINK_PAGE;
        e->flags &= ~(PAGE_FLAG_SELECTION_IMAGE | PAGE_FLAG_HIGHLIGHT_IMAGE);
    }
    return GO_ON;
}
i32 kw_video_timer(const char*, const char* rest) {
    std::sscanf(rest, "%f", &S.rate);
    if (S.rate > 0.0f) vid_set_frame_rate(S.rate);
    return GO_ON;
}
i32 kw_set_play_once_video(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d %d %d", W(0), W(1), &N(0), &N(1), &N(2), &N(3), &N(4));
    new_video(N(4), 0);
    return GO_ON;
}
i32 kw_fullscreen_video(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d", W(0), W(1), &N(0), &N(1), &N(2));
    PageElement* e = page_new_element(PAGE_FULLSCREEN_VIDEO);
    if (!e) return GO_ON;
    // Both paths go into one block, the sound name starting PAGE_PATH_SIZE bytes after the video
    // name, so that free_element can release them through the single data pointer. A reader of
    // this element must use the same offset.
    char* names = static_cast<char*>(plat_alloc(2 * PAGE_PATH_SIZE));
    data_path(W(0), names);
    data_path(W(1), names + PAGE_PATH_SIZE);
    e->data = names;
    e->params[0] = N(0);
    e->params[1] = N(1);
    e->params[2] = N(2);
    return GO_ON;
}
// Finds a video by name and gives its index, or -1 for an unknown name, a link or an element of
// another type, so the callers never touch a video record that was not opened as one. It also
// scans a number into N(0), which PLAYONCE_VIDEO uses as its frame limit.
i32 video_element_named(const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    const i32 i = page_find_element(W(0));
    if (i < 0 || i >= page_element_count) return -1;
    const i32 type = page_element_table[i].type;
    return type == PAGE_VIDEO || type == PAGE_KEYED_VIDEO ? i : -1;
}
i32 kw_video_off(const char*, const char* rest) {
    const i32 i = video_element_named(rest);
    if (i < 0) return GO_ON;
    vid_close(&page_element_table[i].video);
    page_element_table[i].hidden = 1;
    S.current_video = -1;
    return GO_ON;
}
// Unlike VID_OFF this only stops the video and leaves it open, so SET_VIDEO or PLAYONCE_VIDEO can
// show it and start it again.
i32 kw_video_pause(const char*, const char* rest) {
    const i32 i = video_element_named(rest);
    if (i < 0) return GO_ON;
    vid_stop(&page_element_table[i].video);
    page_element_table[i].hidden = 1;
    S.current_video = -1;
    return GO_ON;
}
// Makes the element the current video, shows it and restarts it from an open state; a video with
// state 0 is not restarted.
void play_video_once(i32 i) {
    S.current_video = i;
    S.video_play_once = 1;
    PageElement& e = page_element_table[i];
    e.hidden = 0;
    if (e.video.state) vid_restart(&e.video);
}
i32 kw_set_video(const char*, const char* rest) {
    if (const i32 i = video_element_named(rest); i >= 0) play_video_once(i);
    return GO_ON;
}
i32 kw_set_trans_to_transparent(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    if (PageElement* e = element_named(W(0))) e->flags |= PAGE_FLAG_TRANSLUCENT_AS_KEYED;
    return GO_ON;
}
i32 kw_set_image_to_trans(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    if (PageElement* e = element_named(W(0))) e->type = PAGE_TRANSLUCENT_IMAGE;
    return GO_ON;
}
i32 kw_play_once_video(const char*, const char* rest) {
    if (const i32 i = video_element_named(rest); i >= 0) {
        // The limit is set before the video is started. SET_VIDEO does not touch it, so a limit
        // given here remains in place until something else changes it.
        video_frame_limit = N(0);
        play_video_once(i);
    }
    return GO_ON;
}
i32 kw_immediate_video(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d %d %d", W(0), W(1), &N(0), &N(1), &N(2), &N(3), &N(4));
    new_video(N(4), 1);
    return GO_ON;
}
i32 kw_queue_video(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d %d %d %d", W(0), W(1), &N(0), &N(1), &N(2), &N(3), &N(4), &N(5));
    // new_video returns nothing, so the index is noted beforehand and compared with the count
    // afterwards; if the table was full the count did not grow and there is no element to give a
    // delay to.
    const i32 index = page_element_count;
    new_video(N(4), 0);
    if (index < page_element_count) {
        page_element_table[index].frame_delay = N(5);
        page_element_table[index].start_time = static_cast<i32>(host_tick_ms());
    }
    return GO_ON;
}
i32 kw_queue_sound(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d", W(0), &N(0), &N(1));
    new_sound(PAGE_QUEUED_SOUND, W(0), N(0), N(1));
    return GO_ON;
}
// Pixels as thousandths, shared over steps; the numbers come from the page
// file, so the product is held to what the element's fields can take.
i32 thousandths(i64 pixels, i32 steps) {
    // 20 pixels over 8 steps is 20000 / 8 = 2500, or 2.5 pixels a step. The work is done in 64
    // bits, so the product cannot overflow before it is clamped. The division drops the rest: 10
    // pixels over 3 steps is 3333 a step and ends one thousandth short, which is why the targets
    // are kept apart in whole pixels.
    const i64 v = pixels * 1000 / steps;
    return static_cast<i32>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}
i32 kw_manipulate(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d %d %d %d", W(0), &N(0), &N(1), &N(2), &N(3), &N(4));
    PageElement* e = element_named(W(0));
    if (!e) return GO_ON;
    // At least one step, as the count is a divisor below; 0 or a negative number moves the element
    // in a single step.
    const i32 steps = N(4) < 1 ? 1 : N(4);
    // A width or height of 0 in the element stands for the picture's own size, so the change has
    // to start from that size and not from nothing.
    const i32 w = e->width ? e->width : e->main_image.image.width;
    const i32 h = e->height ? e->height : e->main_image.image.height;
    e->target_x = N(0);
    e->target_y = N(1);
    e->target_w = N(2);
    e->target_h = N(3);
    e->current_x = thousandths(e->x, 1);
    e->current_y = thousandths(e->y, 1);
    e->current_w = thousandths(w, 1);
    e->current_h = thousandths(h, 1);
    // Moving from x 100 to x 180 in 4 steps gives 80000 / 4 = 20000 thousandths, 20 pixels a step.
    // The difference is taken in 64 bits because two far-apart 32-bit numbers could overflow.
    e->params[0] = thousandths(static_cast<i64>(N(0)) - e->x, steps);
    e->params[1] = thousandths(static_cast<i64>(N(1)) - e->y, steps);
    // A negative target size means that side keeps its size, so its change per step is 0.
    e->params[2] = N(2) < 0 ? 0 : thousandths(static_cast<i64>(N(2)) - w, steps);
    e->params[3] = N(3) < 0 ? 0 : thousandths(static_cast<i64>(N(3)) - h, steps);
    e->manipulation_steps = steps;
    e->flags |= PAGE_FLAG_MANIPULATING;
    return GO_ON;
}
i32 kw_highlight_image(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    if (PageElement* e = element_named(W(0))) {
        load_picture(W(1), &e->highlight_image);
        e->flags |= PAGE_FLAG_HIGHLIGHT_IMAGE;
    }
    return GO_ON;
}
i32 kw_selection_image(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    if (PageElement* e = element_named(W(0))) {
        load_picture(W(1), &e->selection_image);
        e->flags |= PAGE_FLAG_SELECTION_IMAGE;
    }
    return GO_ON;
}
i32 kw_goto_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    set_action(W(0), PAGE_ACTION_JUMP, true, 0, W(1));
    return GO_ON;
}
i32 kw_link_to_main(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    set_action(W(0), PAGE_ACTION_MAIN_PAGE, true, 0, W(1));
    return GO_ON;
}
// The named target is looked up before the sound is made, since the new element takes the pending
// '!' name and would be found ahead of a link of the same name. The target then stores the sound's
// table index. If the name is unknown, the sound is still made but nothing refers to it.
i32 kw_sound_link(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d", W(0), W(1), &N(0));
    const i32 target = page_find_element(W(0));
    const i32 index = page_element_count;
    if (!new_sound(PAGE_LINK_SOUND, W(1), 0, N(0))) return GO_ON;
    if (target >= 0 && target < page_element_count)
        page_element_table[target].sound_link = index;
    else if (target >= PAGE_LINK_INDEX_BASE && target - PAGE_LINK_INDEX_BASE < page_link_count)
        page_link_table[target - PAGE_LINK_INDEX_BASE].sound_link = index;
    return GO_ON;
}
i32 kw_grid(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d %d", &N(0), &N(1), &N(2), &N(3), &N(4));
    PageElement* e = page_new_element(PAGE_GRID);
    if (!e) return GO_ON;
    e->width = N(0);
    e->height = N(1);
    e->params[0] = N(2);
    e->params[1] = N(3);
    e->params[2] = N(4);
    return GO_ON;
}
i32 kw_static_video(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d %d %d", W(0), W(1), &N(0), &N(1), &N(2), &N(3), &N(4));
    new_video(N(4), 0);
    return GO_ON;
}
i32 kw_clear_page(const char*, const char*) {
    plat_clear_frame_buffer();
    plat_present_frame();
    page_release();
    return GO_ON;
}
i32 kw_dim_page(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d %d %d %d %d", &N(0), &N(1), &N(2), &N(3), &N(4), &N(5), &N(6));
    PageElement* e = page_new_element(PAGE_DIM_RECT);
    if (!e) return GO_ON;
    e->x = N(0);
    e->y = N(1);
    e->width = N(2);
    e->height = N(3);
    e->params[0] = N(4);
    e->params[1] = N(5);
    e->params[2] = N(6);
    return GO_ON;
}
i32 kw_image_off(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    if (PageElement* e = element_named(W(0))) e->hidden = 1;
    return GO_ON;
}
i32 kw_image_on(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    if (PageElement* e = element_named(W(0))) e->hidden = 0;
    return GO_ON;
}
i32 kw_text_switch(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d", W(0), W(1), &N(0));
    PageElement* e = element_named(W(0));
    const i32 other = page_find_element(W(1));
    if (!e || other <= 0 || other >= page_element_count) return GO_ON;
    // Repeated lines for the same element add further slides, up to PAGE_SLIDE_MAX; more are
    // ignored. Each line sets the switch back to its start, and the interval of the last line
    // counts. Element 0 cannot be a slide, as the test above refuses index 0.
    if (e->slide_count < PAGE_SLIDE_MAX) e->slides[e->slide_count++] = other;
    e->slide_current = 0;
    e->switch_timer = 0;
    e->switch_interval = 2 * N(0);
    return GO_ON;
}
i32 kw_links_off(const char*, const char*) {
    S.links_enabled = 0;
    return GO_ON;
}
i32 kw_links_on(const char*, const char*) {
    S.links_enabled = 1;
    return GO_ON;
}
i32 kw_clear_last(const char*, const char*) {
    if (page_element_count == 0) return GO_ON;
    // The count goes down first, so the slot is already outside the table when it is freed.
    PageElement* e = &page_element_table[--page_element_count];
    // A removed text takes its links with it (they are the last ones made).
    if (e->type == PAGE_TEXT && e->link_count > e->first_link && e->link_count == page_link_count) {
        for (i32 i = e->first_link; i < page_link_count; ++i) page_link_table[i] = PageLink{};
        // link_count in an element is the end of its link range, not a number of links: first_link
        // 4 and link_count 7 mean links 4, 5 and 6. The range is dropped only if it ends at the
        // table's end, since cutting the table elsewhere would take links of other texts.
        page_link_count = e->first_link;
    }
    free_element(e);
    if (S.current_video >= page_element_count) S.current_video = -1;
    return GO_ON;
}
template <i32 Type> i32 kw_image(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d %d %d %255s", W(0), &N(0), &N(1), &N(2), &N(3), W(1));
    new_image(Type, W(0), N(0), N(1), N(2), N(3), W(1));
    return GO_ON;
}
i32 kw_photo(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    if (PageElement* e = element_named(W(0))) e->before_draw = page_photo_callback;
    return GO_ON;
}
i32 kw_campaign_menu(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    if (PageElement* e = element_named(W(0))) e->after_draw = page_campaign_menu_callback;
    return GO_ON;
}
i32 kw_colour_fade(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d %d %d %d %255s %d", W(0), &N(0), &N(1), &N(2), &N(3), W(1), &N(4));
    if (PageElement* e = new_animation(PAGE_COLOUR_FADE, W(0), N(0), N(1), N(2), N(3), W(1))) {
        e->flags |= N(4) ? PAGE_FLAG_ANIM_LOOPS : 0;
        page_start_colour_fade(e, N(4));
    }
    return GO_ON;
}
i32 kw_translucent_image(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s %d %d %d %d %255s", W(0), W(1), &N(0), &N(1), &N(2), &N(3), W(2));
    PageElement* e = new_image(PAGE_TRANSLUCENT_IMAGE, W(0), N(0), N(1), N(2), N(3), W(2));
    // The word 0 in the second position means no second picture; it holds the place so that the
    // numbers after it can be scanned.
    if (e && std::strcmp(W(1), "0") != 0) load_picture(W(1), &e->second_image);
    return GO_ON;
}
i32 kw_next_page(const char*, const char* rest) {
    std::sscanf(rest, "%255s", W(0));
    // The old page must be saved before current_page is overwritten, as LASTPAGE goes back to it.
    // The change itself is only marked as pending, and the pass ends.
    copy_name(S.previous_page, PAGE_PATH_SIZE, S.current_page);
    page_join(S.current_page, S.folder, W(0));
    S.page_change_pending = 1;
    return RUN_FRAMES;
}
// Swaps the two names, so the page just left becomes the previous one and a second LASTPAGE
// returns to it.
i32 kw_last_page(const char*, const char*) {
    char swap[PAGE_PATH_SIZE];
    copy_name(swap, PAGE_PATH_SIZE, S.current_page);
    copy_name(S.current_page, PAGE_PATH_SIZE, S.previous_page);
    copy_name(S.previous_page, PAGE_PATH_SIZE, swap);
    S.page_change_pending = 1;
    return RUN_FRAMES;
}
i32 kw_to_sim(const char*, const char*) {
    shell_show_menus = 0;
    return LEAVE;
}
i32 kw_link_save_execute(const char*, const char*) {
    // Marks a page change without naming a page: current_page is left as it is, unlike in NEXTPAGE
    // and LASTPAGE.
    S.page_change_pending = 1;
    return RUN_FRAMES;
}
i32 kw_link_save(const char*, const char* rest) {
    std::sscanf(rest, "%255s %255s", W(0), W(1));
    if (PageElement* e = element_named(W(0))) {
        e->page_after = 1;
        copy_name(e->page_after_name, PAGE_TARGET_SIZE, W(1));
    } else if (PageLink* l = link_named(W(0))) {
        l->page_after = 1;
        copy_name(l->page_after_name, PAGE_TARGET_SIZE, W(1));
    }
    return GO_ON;
}
i32 kw_end_all(const char*, const char*) {
    S.ticker_position = 0;
    return LEAVE;
}
i32 kw_quick_skirmish(const char*, const char* rest) {
    std::sscanf(rest, "%255s %d", W(0), &N(0));
    set_action(W(0), PAGE_ACTION_QUICK_SKIRMISH, true, N(0));
    return GO_ON;
}
template <i32 Type> i32 kw_animation(const char* word, const char* rest) {
    std::sscanf(rest, "%255s %d %d %d %d %d %d %255s", W(0), &N(0), &N(1), &N(2), &N(3), &N(4), &N(5), W(1));
    // TRANSLUCENT_ANIM2 contains TRANSLUCENT_ANIM and so lands on the same table row; the full
    // word is looked at again here to tell the two types apart.
    const i32 type = Type == PAGE_TRANSLUCENT_ANIM && std::strstr(word, "TRANSLUCENT_ANIM2") ? PAGE_TRANSLUCENT_ANIM_2 : Type;
    PageElement* e = new_animation(type, W(0), N(0), N(1), N(2), N(3), W(1));
    if (!e) return GO_ON;
    const i32 mode = N(5) & 3;
    // The low two bits of the last number become a flag pair: 1 gives 16, 2 gives 32 and 3 gives
    // 48 on top of the running flag. The flags are assigned, not added.
    e->flags = PAGE_FLAG_ANIM_RUNNING + (mode ? 16 * mode : 0);
    // The start is set one frame delay into the past, so that a full delay has already gone by
    // when the animation is first looked at.
    e->start_time = static_cast<i32>(host_tick_ms()) - N(4);
    e->frame_delay = N(4);
    e->owns_frames = 1;
    return GO_ON;
}
i32 kw_reset_ticker(const char*, const char*) {
    S.ticker_position = 0;
    return GO_ON;
}
i32 kw_ticker(const char*, const char* rest) {
    std::sscanf(rest, "%d %d %d", &N(0), &N(1), &N(2));
    char text[PAGE_TICKER_TEXT_MAX + 1] = {};
    // The text is taken from the raw line between the quotes, so it may hold blanks. Without a
    // closing quote it runs to the end of the line, and without any quote it is empty. It is cut
    // at PAGE_TICKER_TEXT_MAX, and the zero-filled buffer ends it.
    if (const char* open = std::strchr(rest, '"')) {
        const char* close = std::strchr(open + 1, '"');
        i32 n = close ? static_cast<i32>(close - open - 1) : static_cast<i32>(std::strlen(open + 1));
        if (n > PAGE_TICKER_TEXT_MAX) n = PAGE_TICKER_TEXT_MAX;
        std::memcpy(text, open + 1, static_cast<size_t>(n));
    }
    PageElement* e = page_new_element(PAGE_TICKER);
    if (!e) return GO_ON;
    e->x = N(0);
    e->y = N(1);
    e->width = N(2);
    page_render_ticker(text, e, N(0), N(1));
    return GO_ON;
}

// One row of the language: the text looked for inside a line's first word, and the handler that
// gets that word and the rest of the line.
struct KeywordEntry {
    const char* name;
    Keyword run;
};

// Matching order: the first keyword found inside the line's word wins, so a
// keyword that holds another must come first.
const KeywordEntry keyword_table[] = {
    {"TEXTEND", kw_text_end},
    {"JUMP", kw_jump},
    {"BASE_PAGE", kw_base_page},
    {"ANTIALIAS_FONTS", kw_antialias},
    {"DROPSHADOW_FONTS", kw_dropshadow},
    {"LASER_DRAW", kw_laser},
    {"MENUVAR", kw_menuvar},
    {"MENUMUSIC", kw_menumusic},
    {"ENABLE_E", kw_enable_esc},
    {"DISABLE_E", kw_disable_esc},
    {"MISSION_NUMBER", kw_mission_number},
    {"PLAY_ANIM", kw_play_anim},
    {"PAUSE_ANIM", kw_pause_anim},
    {"BASE_LINK", kw_base_link},
    {"RATIO_LINK", kw_ratio_link},
    {"OVERLAYIMAGE", kw_overlay_image},
    {"MERGEOVERLAY", kw_merge_overlay},
    {"QUIT_LINK", kw_quit_link},
    {"CLEAR_SOUNDS", kw_clear_sounds},
    {"CLEAR_STREAMS", kw_clear_streams},
    {"DIRTREE", kw_dirtree},
    {"HIGHLIGHTBELL", kw_highlight_bell},
    {"SELECTION_SOUND", kw_selection_sound},
    {"FONTSET", kw_fontset},
    {"LINKTOMISSION", kw_link_to_mission},
    {"LINKTOEDIT", kw_action<PAGE_ACTION_HOST>},
    {"LINKTOPHASE", kw_action<PAGE_ACTION_PHASE_PLAN>},
    {"LINKFONT", kw_link_font},
    {"LINK_HIGHLIGHT", kw_link_highlight},
    {"FONTLOAD", kw_fontload},
    {"BACKGROUND", kw_background},
    {"TEXTSTART", kw_text_start},
    {"TEXTFILE", kw_text_file},
    {"WAIT_FOREVER", kw_wait_forever},
    {"WAIT_FRAMES", kw_wait_frames},
    {"WAIT_AUDIO", kw_wait_audio},
    {"PLAY_SOUND_WAIT", kw_play_sound_wait},
    {"WAIT", kw_wait},
    {"TESTLINK", kw_test_link},
    {"SETVIDEO_TIMER", kw_video_timer},
    {"SETPLAYONCE_VIDEO", kw_set_play_once_video},
    {"FULLSCREEN_VID", kw_fullscreen_video},
    {"VID_OFF", kw_video_off},
    {"VID_PAUSE", kw_video_pause},
    {"SET_VIDEO", kw_set_video},
    {"SET_TRANSTOTRANSPARENT", kw_set_trans_to_transparent},
    {"SET_IMAGETOTRANS", kw_set_image_to_trans},
    {"PLAYONCE_VIDEO", kw_play_once_video},
    {"IMMEDIATE_VIDEO", kw_immediate_video},
    {"QUE_VIDEO", kw_queue_video},
    {"QUE_SOUND", kw_queue_sound},
    {"MANIPULATE_IMAGE", kw_manipulate},
    {"HIGHLIGHT_IMAGE", kw_highlight_image},
    {"SELECTION_IMAGE", kw_selection_image},
    {"GOTOLINK", kw_goto_link},
    {"LINKTOMAIN", kw_link_to_main},
    {"SOUNDLINK", kw_sound_link},
    {"GRID", kw_grid},
    {"STATIC_VIDEO", kw_static_video},
    {"CLEAR_PAGE", kw_clear_page},
    {"DIM_PAGE", kw_dim_page},
    {"IMAGE_OFF", kw_image_off},
    {"IMAGE_ON", kw_image_on},
    {"TEXT_SWITCH", kw_text_switch},
    {"LINKS_OFF", kw_links_off},
    {"LINKS_ON", kw_links_on},
    {"CLEAR_LAST", kw_clear_last},
    {"STANDARD_IMAGE", kw_image<PAGE_IMAGE>},
    {"PHOTO", kw_photo},
    {"CAMPAIGN_MENU", kw_campaign_menu},
    {"COLORFADE_ANIM", kw_colour_fade},
    {"TRANSPARENT_IMAGE", kw_image<PAGE_KEYED_IMAGE>},
    {"TRANSLUCENT_IMAGE", kw_translucent_image},
    {"NEXTPAGE", kw_next_page},
    {"LASTPAGE", kw_last_page},
    {"TO_SIM", kw_to_sim},
    {"LINKSAVE_EXECUTE", kw_link_save_execute},
    {"LINKSAVE", kw_link_save},
    {"ENDALL", kw_end_all},
    {"HEADTOHEADS", kw_action<PAGE_ACTION_HOST>},
    {"HEADTOHEAD", kw_action<PAGE_ACTION_JOIN>},
    {"F_SKIRMISH", kw_quick_skirmish},
    {"SKIRMISH", kw_action<PAGE_ACTION_SKIRMISH>},
    {"CONFIGURATION", kw_action<PAGE_ACTION_SETTINGS>},
    {"LOADSAVE", kw_action<PAGE_ACTION_LOAD_SAVE>},
    {"STANDARD_ANIM", kw_animation<PAGE_ANIM>},
    {"TRANSPARENT_ANIM", kw_animation<PAGE_KEYED_ANIM>},
    {"TRANSLUCENT_ANIM", kw_animation<PAGE_TRANSLUCENT_ANIM>},
    {"RESET_TICKER", kw_reset_ticker},
    {"TICKER", kw_ticker},
};
// A new keyword must raise this number. It also needs the right row: ahead of a shorter keyword it
// contains, as WAIT_FRAMES stands before WAIT, and never before TEXTEND, because the parse loop
// knows TEXTEND by index 0.
static_assert(sizeof keyword_table / sizeof keyword_table[0] == 90, "the page language has 90 keywords");

void strip_line_end(char* line) {
    size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
}

// One byte is kept back for the ending zero, so the length stays at or below PAGE_TEXT_BLOCK_SIZE
// - 1 and text beyond that is dropped. The lines arrive without their line ends and are joined
// with nothing in between.
void append_to_text_block(const char* line) {
    const i32 room = PAGE_TEXT_BLOCK_SIZE - 1 - S.text_block_length;
    i32 n = static_cast<i32>(std::strlen(line));
    if (n > room) n = room;
    std::memcpy(S.text_block + S.text_block_length, line, static_cast<size_t>(n));
    S.text_block_length += n;
    S.text_block[S.text_block_length] = 0;
}

// The word must come from this same line, since the search result is used without a null test. As
// it is the line's first word, the first match is the word itself.
const char* after_word(const char* line, const char* word) { return std::strstr(line, word) + std::strlen(word); }

// The '!' line that ends a jump: '!' and the label, and nothing else but blanks.
bool is_label_line(const char* line) {
    char word[PAGE_LINE_SIZE];
    // The whole word must match, unlike the substring search for keywords: a jump to A does not
    // stop at a line !AB.
    return std::sscanf(line + 1, "%511s", word) == 1 && std::strcmp(word, S.jump_label) == 0;
}

}  // namespace

// Adds no separator, so one of the parts must bring it: "data\mnc\text" and "\a.txt" give
// "data\mnc\text\a.txt". A null part is skipped, and a result that is too long is cut but still
// ended with a zero. out must not be one of the inputs, as it is written while they are read.
void page_join(char* out, const char* a, const char* b) {
    i32 n = 0;
    for (const char* part : {a, b})
        for (const char* p = part; p && *p && n < PAGE_PATH_SIZE - 1; ++p) out[n++] = *p;
    out[n] = 0;
}

// Looks for the table's name inside the word, not the other way round, so extra characters around
// a keyword do no harm. HEADTOHEADS stops at its own row before the shorter HEADTOHEAD is tried.
// Gives -1 when no row matches.
i32 page_keyword_index(const char* word) {
    const i32 count = static_cast<i32>(sizeof keyword_table / sizeof keyword_table[0]);
    for (i32 i = 0; i < count; ++i)
        if (std::strstr(word, keyword_table[i].name)) return i;
    return -1;
}

PageElement* page_new_element(i32 type) {
    // The table is fixed: extra elements of a crowded page are left out.
    if (page_element_count >= PAGE_ELEMENT_MAX) return nullptr;
    PageElement* e = &page_element_table[page_element_count++];
    *e = PageElement{};
    e->type = type;
    // The name from the last '!' line goes to the first element made after it and is then cleared,
    // so the elements that follow stay unnamed until another '!' line.
    copy_name(e->name, PAGE_NAME_SIZE, S.pending_name);
    S.pending_name[0] = 0;
    return e;
}

void page_free_element(PageElement* element) { free_element(element); }
char* page_read_whole_file(const char* path, u32* size_out) { return read_whole(path, size_out); }

// Searches elements, then links, and returns the first exact match; a link comes back as
// PAGE_LINK_INDEX_BASE plus its slot. Callers must check which range the index is in before using
// it on a table.
i32 page_find_element(const char* name) {
    if (!name) return -1;
    for (i32 i = 0; i < page_element_count; ++i)
        if (std::strcmp(page_element_table[i].name, name) == 0) return i;
    for (i32 i = 0; i < page_link_count; ++i)
        if (std::strcmp(page_link_table[i].name, name) == 0) return PAGE_LINK_INDEX_BASE + i;
    return -1;
}

// Checks a file without touching the page state: null means that at least one line starts with a
// keyword, otherwise the returned text says what is wrong. The texts are literals and must not be
// freed. It skips the same comment, label and control lines as the parser and stops at the first
// keyword.
const char* page_file_fault(const char* path) {
    if (plat_data_file_size(path) == 0) return "The File Is Empty.";
    FILE* f = plat_open_data_file(path, "rb");
    if (!f) return "The File Cannot Be Read.";
    char line[PAGE_LINE_SIZE + 1];
    bool keyword = false;
    while (!keyword && plat_read_data_line(line, sizeof line, f)) {
        const u8 first = static_cast<u8>(line[0]);
        char word[PAGE_LINE_SIZE];
        keyword = first != ';' && first != '/' && first != '!' && first >= 32 && std::sscanf(line, "%511s", word) == 1 &&
                  page_keyword_index(word) >= 0;
    }
    plat_close_data_file(f);
    return keyword ? nullptr : "No Line Of It Is A Page Keyword.";
}

// Closes a file still open first, so calling it again also goes back to the first line; the jump
// search relies on that.
i32 page_open_current() {
    page_close_file();
    S.file = plat_open_data_file(S.current_page, "rb");
    return S.file != nullptr;
}

// Clearing the handle makes a second call harmless and lets the parse loop treat a closed file
// like the end of one.
void page_close_file() {
    if (S.file) plat_close_data_file(S.file);
    S.file = nullptr;
}

// Runs one pass from the current file position. Returns 1 when a keyword leaves the pages, and 0
// when the page should run its frames, be it for a wait, a page change or the end of the file.
i32 page_parse_script() {
    char line[PAGE_LINE_SIZE + 1];
    // A page that jumps back without ever waiting would hold the parser for
    // good; past this many jumps in one pass it stays on its frames instead.
    i32 jumps = 0;
    for (;;) {
        if (!S.file || !plat_read_data_line(line, sizeof line, S.file)) {
            // The label may lie above the JUMP, so the file is read once more from the top. The
            // mark set below stops a missing label from causing endless rounds.
            if (S.jumping && !S.jump_wrapped && page_open_current()) {
                S.jump_wrapped = 1;
                continue;
            }
            // Past the end (or a label the file does not hold, searched
            // once round): the page stays on its frames.
            S.jumping = 0;
            S.wait_kind = PAGE_WAIT_FOREVER;
            return 0;
        }
        strip_line_end(line);
        // Tested before comments and labels, so inside a block a line that begins with ';', '/' or
        // '!' is text like any other.
        if (S.in_text_block) {
            char word[PAGE_LINE_SIZE];
            if (std::sscanf(line, "%511s", word) == 1 && std::strstr(word, "TEXTEND")) {
                kw_text_end(word, after_word(line, word));
                continue;
            }
            append_to_text_block(line);
            continue;
        }
        const u8 first = static_cast<u8>(line[0]);
        // The unsigned byte matters: as a signed char, a letter above 127 would be negative and
        // the line would be skipped. The test below 32 also drops empty lines and lines that begin
        // with a tab.
        if (first == ';' || first == '/' || first < 32) continue;
        if (first == '!') {
            // A '!' line is both a name and a jump target. Storing the name before the jump test
            // means that after a jump the first element made carries the label's name.
            std::sscanf(line + 1, "%31s", S.pending_name);
            if (S.jumping && is_label_line(line)) S.jumping = 0;
            continue;
        }
        if (S.jumping) continue;
        char word[PAGE_LINE_SIZE];
        if (std::sscanf(line, "%511s", word) != 1) continue;
        const char* rest = after_word(line, word);
        const i32 k = page_keyword_index(word);
        if (k < 0 || k == 0) continue;  // TEXTEND outside a text block means nothing
        const i32 step = keyword_table[k].run(word, rest);
        if (step == LEAVE) return 1;
        if (step == RUN_FRAMES) return 0;
        // S.jumping is set at this point only if the keyword just run was a JUMP, so this counts
        // jumps and not lines.
        if (S.jumping && ++jumps > PAGE_JUMPS_PER_PASS) {
            S.jumping = 0;
            S.wait_kind = PAGE_WAIT_FOREVER;
            return 0;
        }
    }
}
