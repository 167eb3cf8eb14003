// The saved-games menu: the numbered slot files in a scrolling list, a name
// typed into a row to save, a question before a file is replaced or loaded.
#include "shell/saved_games.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "shell/modal.h"
#include "shell/pages.h"
#include "shell/save_file.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "ui/modal_frame.h"

i32 save_chosen_mission = 0;

namespace {

enum : i32 {
    ART_BACKGROUND,
    ART_ARROW_UP,
    ART_ARROW_DOWN,
    ART_ARROW_UP_OVER,
    ART_ARROW_DOWN_OVER,
    ART_LOAD_OVER,
    ART_LOAD_DOWN,
    ART_SAVE_OVER,
    ART_SAVE_DOWN,
    ART_BACK_OVER,
    ART_BACK_DOWN,
    ART_COUNT,
};
const char* const art_files[ART_COUNT] = {
    "data\\tgas\\saveback.tga",    "data\\tgas\\arrowup.tga",     "data\\tgas\\arrowdn.tga",
    "data\\tgas\\arrowups.tga",    "data\\tgas\\arrowdns.tga",    "data\\buttons\\ldbutt2.tga",
    "data\\buttons\\ldbutth.tga",  "data\\buttons\\svbutt2.tga",  "data\\buttons\\svbutth.tga",
    "data\\buttons\\backover.tga", "data\\buttons\\backdown.tga",
};
ImageRecord art[ART_COUNT];

// Where things stand on the 800 x 600 screen.
constexpr i32 LIST_X = 400, LIST_Y = 118, LIST_W = 370, LIST_H = 289;
constexpr i32 ROW_X = 404, FIRST_ROW = 134, ROW_STEP = 16;
// A row answers the mouse from 8 above its baseline to 4 below it.
constexpr i32 ROW_HIT_ABOVE = 8, ROW_HIT_BELOW = 4;
constexpr i32 ARROW_X = 764, ARROW_UP_Y = 122, ARROW_DOWN_Y = 370;
constexpr i32 BACK_X = 0, BACK_Y = 578;
constexpr i32 SAVE_X = 410, SAVE_Y = 578;
constexpr i32 LOAD_X = 410, LOAD_Y = 557;
// A control whose picture is missing still answers over this much.
constexpr i32 BUTTON_FALLBACK_W = 128, BUTTON_FALLBACK_H = 22;
constexpr i32 ARROW_FALLBACK_SIZE = 16;
constexpr i32 SCROLL_STEP = 8;
// Up to this many rows fit without scrolling.
constexpr i32 ROWS_WITHOUT_SCROLLING = 18;

// The name field while a name is typed: a reddish frame round a dark well.
constexpr i32 ENTRY_W = 130, ENTRY_H = 16;
constexpr i32 FRAME_DX = -2, FRAME_DY = -14, FRAME_W = 294, FRAME_H = 20;
constexpr i32 WELL_DY = -12, WELL_W = 290, WELL_H = 16, WELL_TINT = -31;

constexpr i32 LIST_FONT = 4;
struct Colour {
    i32 r, g, b;
};
constexpr Colour LOADABLE = {220, 220, 220}, LOADABLE_SELECTED = {220, 200, 60}, LOADABLE_HOVERED = {240, 40, 40};
constexpr Colour OLD = {120, 120, 120}, OLD_SELECTED = {120, 100, 30}, OLD_HOVERED = {120, 20, 20};

constexpr u32 SAVING_PAUSE_MS = 1000;
constexpr u32 RELEASE_SETTLE_MS = 1000;


// One row of the list: the head of its file (or the empty entry's record),
// and whether its slot file exists.
struct Entry {
    SaveHeader header;
    bool exists;
};

struct Menu {
    Entry entries[SAVE_MENU_MAX_ENTRIES];
    i32 count;        // entries, the empty one included
    i32 files;        // of them, rows with a file of their own shown
    i32 selected;     // -1 none
    i32 offset;       // scroll, in pixels
    bool load_only;
    bool save_asked;  // the empty entry was clicked
    bool load_asked;  // an entry was clicked in load-only mode
    i32 result;
};

char* name_of(Entry& e) { return e.header.name; }
i32 version_of(const Entry& e) { return e.header.version; }
bool loadable(const Entry& e) { return version_of(e) == SAVE_VERSION || version_of(e) == SAVE_OLDEST_VERSION; }

void set_name(Entry& e, const char* name) { std::snprintf(name_of(e), SAVE_NAME_SIZE, "%s", name); }

// The head of a slot file: a short file reads as zeros past its end, and a
// name that runs to the end of its field is cut there.
void read_head(i32 slot, Entry& e) {
    e.header = SaveHeader{};
    plat_read_data_file_head(save_slot_file_name(slot).c_str(), &e.header, SAVE_HEADER_SIZE);
    e.header.name[SAVE_NAME_SIZE - 1] = 0;
}

// A slot counts when its file holds something: the list ends at the first
// slot without one, an empty file included.
bool slot_exists(i32 slot) {
    return plat_data_file_size(save_slot_file_name(slot).c_str()) != 0;
}

void scan(Menu& m) {
    i32 files = 0;
    while (files < SAVE_MENU_MAX_ENTRIES && slot_exists(files)) {
        read_head(files, m.entries[files]);
        m.entries[files].exists = true;
        ++files;
    }
    m.count = files + 1 > SAVE_MENU_MAX_ENTRIES ? SAVE_MENU_MAX_ENTRIES : files + 1;
    // With every slot taken the last file is offered as the empty entry:
    // its file still exists, so saving there asks first.
    Entry& empty = m.entries[m.count - 1];
    empty.header = SaveHeader{};
    empty.header.version = SAVE_VERSION;
    set_name(empty, plat_translate_text("Empty Save File", TRANSLATE_ESCAPED));
    empty.exists = files >= m.count;
    m.files = m.count - 1;
    m.selected = files == 0 ? m.count - 1 : -1;
    m.save_asked = m.load_asked = false;
}

i32 shown_rows(const Menu& m) { return m.load_only ? m.files : m.count; }

Image* picture(i32 which) { return art[which].image.pixels ? &art[which].image : nullptr; }

void draw(i32 which, i32 x, i32 y) {
    if (Image* p = picture(which)) img_blit_keyed(p, x, y);
}

bool over(i32 which, i32 x, i32 y, i32 fallback_w, i32 fallback_h) {
    const Image* p = picture(which);
    const i32 w = p ? p->width : fallback_w, h = p ? p->height : fallback_h;
    return plat_mouse_in_rect(x, y, x + w - 1, y + h - 1) != 0;
}

bool over_button(i32 which, i32 x, i32 y) { return over(which, x, y, BUTTON_FALLBACK_W, BUTTON_FALLBACK_H); }

void scroll(Menu& m) {
    if (plat_mouse_in_rect(LIST_X, LIST_Y, LIST_X + LIST_W, LIST_Y + LIST_H)) {
        if (mouse_wheel_delta > 0) m.offset -= SCROLL_STEP;
        if (mouse_wheel_delta < 0 && m.offset < ROW_STEP * m.count) m.offset += SCROLL_STEP;
    }
    const bool up = over(ART_ARROW_UP, ARROW_X, ARROW_UP_Y, ARROW_FALLBACK_SIZE, ARROW_FALLBACK_SIZE);
    const bool down = over(ART_ARROW_DOWN, ARROW_X, ARROW_DOWN_Y, ARROW_FALLBACK_SIZE, ARROW_FALLBACK_SIZE);
    draw(up ? ART_ARROW_UP_OVER : ART_ARROW_UP, ARROW_X, ARROW_UP_Y);
    draw(down ? ART_ARROW_DOWN_OVER : ART_ARROW_DOWN, ARROW_X, ARROW_DOWN_Y);
    if (mouse_buttons_held & MOUSE_LEFT) {
        if (up) m.offset -= SCROLL_STEP;
        if (down) m.offset += SCROLL_STEP;
    }
    const i32 shown = shown_rows(m);
    if (m.offset < 0 || shown < ROWS_WITHOUT_SCROLLING) m.offset = 0;
    else if (m.offset > ROW_STEP * shown - LIST_H) m.offset = ROW_STEP * shown - LIST_H;
}

i32 row_y(const Menu& m, i32 j) { return FIRST_ROW + ROW_STEP * j - m.offset; }

void select_font(const Colour& c) { img_select_font(LIST_FONT, c.r, c.g, c.b); }

void draw_list(Menu& m) {
    img_set_clip_rect(LIST_X, LIST_Y, LIST_W, LIST_H);
    const bool in_list = plat_mouse_in_rect(LIST_X, LIST_Y, LIST_X + LIST_W, LIST_Y + LIST_H) != 0;
    for (i32 j = 0; j < shown_rows(m); ++j) {
        Entry& e = m.entries[j];
        const bool ok = loadable(e);
        char text[SAVE_NAME_SIZE + 16];
        if (ok)
            std::snprintf(text, sizeof text, "%s", name_of(e));
        else
            std::snprintf(text, sizeof text, "%s (Ver:%d)", name_of(e), version_of(e));
        const bool selected = j == m.selected;
        select_font(ok ? (selected ? LOADABLE_SELECTED : LOADABLE) : (selected ? OLD_SELECTED : OLD));
        const i32 y = row_y(m, j);
        if (in_list && plat_mouse_in_rect(ROW_X, y - ROW_HIT_ABOVE, ROW_X + img_text_width(text), y + ROW_HIT_BELOW)) {
            select_font(ok ? LOADABLE_HOVERED : OLD_HOVERED);
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                m.selected = j;
                page_play_selection_sound();
                if (m.load_only) m.load_asked = true;
                else if (j == m.count - 1) m.save_asked = true;
            }
        }
        img_draw_text_clipped(text, ROW_X, y);
    }
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

}  // namespace

void save_wait_pumping(u32 ms) {
    const u32 start = host_tick_ms();
    while (host_tick_ms() - start < ms) {
        const u32 frame_start = host_tick_ms();
        plat_pump_frame();
        snd_service();
        ui_modal_pace(frame_start, MODAL_FRAME_MS);
    }
}

namespace {

// The question before a file is replaced or loaded, with the file's name.
bool ask_about(const char* question, i32 slot) {
    Entry file = {};
    read_head(slot, file);
    char text[SAVE_NAME_SIZE + 64];
    std::snprintf(text, sizeof text, "%s\n\n %s", question, name_of(file));
    return ui_ask_yes_no(text) != 0;
}

// Types a name into the row and saves there; Esc or a name too short saves
// nothing.
void save_into(Menu& m, i32 j) {
    page_play_selection_sound();
    Entry& e = m.entries[j];
    e.header.mission = static_cast<u8>(current_mission_number);
    const i32 y = row_y(m, j);
    img_tint_rect(ROW_X + FRAME_DX, y + FRAME_DY, FRAME_W, FRAME_H, 20, 8, 8);
    img_tint_rect(ROW_X, y + WELL_DY, WELL_W, WELL_H, WELL_TINT, WELL_TINT, WELL_TINT);
    char name[SAVE_MENU_TYPED_NAME_SIZE] = {};
    // The empty entry starts blank, a file with its old name.
    if (j < m.files) std::snprintf(name, sizeof name, "%s", name_of(e));
    const char* typed = ui_edit_text_line(ROW_X, y, ENTRY_W, ENTRY_H, name, sizeof name);
    if (!typed || std::strlen(name) < SAVE_MENU_SHORTEST_NAME) return;
    set_name(e, name);
    char message[SAVE_MENU_TYPED_NAME_SIZE + 32];
    std::snprintf(message, sizeof message, "Saving File:\n%s", name);
    popup_show_message(message, 1);
    plat_present_frame();
    save_wait_pumping(SAVING_PAUSE_MS);
    e.header.header_length = SAVE_HEADER_SIZE;
    e.header.name_offset = SAVE_NAME_OFFSET;
    e.header.version = SAVE_VERSION;
    e.header.skirmish = static_cast<u8>(skirmish_active);
    save_write_game(j, e.header);
    popup_message_state = POPUP_MESSAGE_CLOSE;
    popup_show_message(nullptr, 1);
    plat_present_frame();
}

// Save and Load for the selected entry; true when the menu ends.
bool run_buttons(Menu& m) {
    if (m.selected < 0) return false;
    const i32 j = m.selected;
    Entry& e = m.entries[j];
    if (!m.load_only) {
        const bool key = plat_key_pressed('S') != 0;
        const bool hovered = over_button(ART_SAVE_OVER, SAVE_X, SAVE_Y);
        if (hovered || m.save_asked || key) draw(ART_SAVE_OVER, SAVE_X, SAVE_Y);
        if ((hovered && (mouse_buttons_pressed & MOUSE_LEFT)) || m.save_asked || key) {
            m.save_asked = false;
            draw(ART_SAVE_DOWN, SAVE_X, SAVE_Y);
            plat_present_frame();
            // The file under the row is asked about whenever it exists, the
            // empty entry of a full list too.
            if (!e.exists || ask_about("Replace Game File?", j)) {
                save_into(m, j);
                scan(m);
            }
            return false;
        }
    }
    if (j >= m.files || !loadable(e)) return false;
    const bool key = plat_key_pressed('L') != 0;
    const bool hovered = over_button(ART_LOAD_OVER, LOAD_X, LOAD_Y);
    if (hovered || m.load_asked || key) draw(ART_LOAD_OVER, LOAD_X, LOAD_Y);
    if ((hovered && (mouse_buttons_pressed & MOUSE_LEFT)) || m.load_asked || key) {
        m.load_asked = false;
        draw(ART_LOAD_DOWN, LOAD_X, LOAD_Y);
        plat_present_frame();
        if (ask_about("Load Game File?", j)) {
            page_play_selection_sound();
            // A file that would be refused is refused here, before the
            // running game is given up for it.
            if (!save_check_slot(j, !m.load_only)) return false;
            start_map_number = 0;
            skirmish_active = e.header.skirmish;
            save_chosen_mission = e.header.mission;
            m.result = j + SAVE_SLOT_FIRST_GAME;
            return true;
        }
    }
    return false;
}

bool run_back() {
    if (!over_button(ART_BACK_OVER, BACK_X, BACK_Y)) return false;
    draw(ART_BACK_OVER, BACK_X, BACK_Y);
    if (!(mouse_buttons_pressed & MOUSE_LEFT)) return false;
    draw(ART_BACK_DOWN, BACK_X, BACK_Y);
    page_play_selection_sound();
    plat_present_frame();
    return true;
}

Menu menu;

}  // namespace

void save_load_menu_images() {
    for (i32 i = 0; i < ART_COUNT; ++i)
        if (!art[i].image.pixels && img_image_exists(art_files[i])) ui_load_image_record(&art[i], art_files[i]);
}

void save_free_menu_images() {
    for (ImageRecord& a : art)
        if (a.image.pixels) ui_free_image_record(&a);
}

void save_wait_input_release() {
    save_wait_pumping(RELEASE_SETTLE_MS);
    const i32 escape = VK_ESCAPE;
    ui_modal_wait_release(&escape, 1);
    while (mouse_buttons_held) {
        const u32 frame_start = host_tick_ms();
        if (!plat_pump_frame()) break;
        ui_modal_pace(frame_start, MODAL_FRAME_MS);
    }
}

i32 save_run_menu() {
    Menu& m = menu;
    m = Menu{};
    m.load_only = pending_load_slot == -1;
    save_load_menu_images();
    scan(m);
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    for (;;) {
        const u32 frame_start = host_tick_ms();
        plat_pump_frame();
        snd_service();
        plat_clear_frame_buffer();
        if (Image* back = picture(ART_BACKGROUND)) img_blit(back, 0, 0);
        scroll(m);
        draw_list(m);
        if (run_back() || run_buttons(m)) break;
        if (plat_key_down(VK_ESCAPE)) break;
        plat_present_frame();
        ui_modal_pace(frame_start, MODAL_FRAME_MS);
    }
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    save_wait_input_release();
    save_free_menu_images();
    if (pending_load_slot == -1) pending_load_slot = 0;
    return m.result;
}
