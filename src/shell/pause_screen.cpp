/*
 * Draws the pause box over the game and answers the keys and clicks that act on it, one call a
 * frame. shell_run_pause_screen first loads whatever is not loaded yet, then draw_box places the
 * box, draws its texts and reports 1 when the player resumes. The statics and the hint list keep
 * their contents from call to call, and flags beside them stop a failed load from being tried
 * again each frame. The free functions clear those flags, so the next call after them loads
 * afresh.
 */
#include "shell/pause_screen.h"

#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "map/res_reader.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/present_random.h"
#include "render3d/depth_image.h"
#include "script/popup.h"
#include "script/triggers.h"
#include "shell/text_lines.h"
#include "ui/hot_rects.h"
#include "ui/modal_frame.h"

char* pause_hint_lines[PAUSE_HINT_SLOTS];
// Slots below this count hold wrapped hints. Loading only appends here, and freeing sets it back
// to 0.
i32 pause_hint_count = 0;
i32 pause_hint_index = 0;
i32 hint_countdown = 0;

namespace {

constexpr const char HINTS_FILE[] = "data\\hints.txt";
constexpr i32 HINT_LINE_SIZE = 512;
constexpr i32 HINT_WRAP_COLUMNS = 60;
// A new hint comes up by itself this many frames apart.
constexpr i32 HINT_EVERY_FRAMES = 640;

constexpr i32 TITLE_FONT = 4;
constexpr i32 TITLE_RED = 195, TITLE_GREEN = 180, TITLE_BLUE = 50;
constexpr i32 TITLE_RIGHT_MARGIN = 16, TITLE_Y = 24;
constexpr i32 TEXT_FONT = 12;
constexpr i32 TEXT_X = 20, HINT_Y = 52;
// The large box of the glyph-table fonts leaves more room for the hint.
constexpr i32 OBJECTIVES_Y = 148, OBJECTIVES_Y_LARGE = 180;
constexpr i32 BUTTON_RIGHT_MARGIN = 8, BUTTON_BOTTOM_MARGIN = 10;

ImageRecord background = {};
bool background_tried = false;
// The popup art is the mission's; the pause screen frees it only when it
// was the one that loaded it.
bool loaded_popup_art = false;
// The hints file is read once while the list is empty: one of comments only
// is not read again every frame.
bool hints_read = false;
// Counts the frames drawn with a hint list present, and so times the next hint that comes up by
// itself.
i32 hint_frames = 0;

// Picks the picture once per load: the pause2 art when the mission has objective lines, else
// pause1. The large variant is taken only when its file exists, so a missing one falls back to the
// normal size.
void load_background() {
    const bool objectives = objective_line_count > 0;
    const char* path = objectives ? "data\\tgas\\pause2.tga" : "data\\tgas\\pause1.tga";
    const char* large = objectives ? "data\\tgas\\pause2b.tga" : "data\\tgas\\pause1b.tga";
    if (font_lookup_found && img_image_exists(large)) path = large;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    ui_load_image_record(&background, path);
    // Set whether or not the picture loaded, so a missing file is not looked for on every frame.
    background_tried = true;
}

void blit_keyed(Image* image, i32 x, i32 y) {
    if (!image->pixels) return;
    if (hardware_3d_on)
        r3d_blit_image_keyed(image, x, y);
    else
        img_blit_keyed(image, x, y);
}

bool hint_kept(const char* line) {
    // The byte is taken as unsigned so that letters above 127 do not turn negative and fail the
    // comparison with a space. An empty line starts with 0 and is dropped with the control
    // characters.
    const u8 first = static_cast<u8>(line[0]);
    return first != ';' && first != '/' && first >= ' ';
}

void draw_title(i32 box_x, i32 box_y, i32 box_w) {
    img_select_font(TITLE_FONT, TITLE_RED, TITLE_GREEN, TITLE_BLUE);
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    if (mission_description[0] == '\0') return;
    char title[MISSION_TEXT_SIZE];
    shell_mission_title(mission_description, title);
    // Right-aligned: with the box at 100, 400 wide, and a title 120 wide, the text starts at 100 +
    // 400 - 16 - 120 = 364.
    img_draw_text(title, box_x + box_w - TITLE_RIGHT_MARGIN - img_text_width(title), box_y + TITLE_Y);
}

// The OK button: its hovered look under the mouse; a click on it or Enter
// resumes the game.
bool resume_asked(i32 x, i32 y) {
    ImageRecord& button = popup_art.button[POPUP_BUTTON_OK];
    // Without a loaded button picture there is no area to hover, and Enter alone resumes.
    const bool over = button.image.pixels &&
                      plat_mouse_in_rect(x, y, x + button.image.width - 1, y + button.image.height - 1);
    if (over) blit_keyed(&popup_art.button_hover[POPUP_BUTTON_OK].image, x, y);
    if (!(over && (mouse_buttons_pressed & MOUSE_LEFT)) && !plat_key_pressed(VK_RETURN)) return false;
    snd_play(SFX_CONTROL_BUTTON, sound_effect_level, sound_effect_level);
    plat_pump_frame();
    return true;
}

// Every 640 frames, and whenever Space is pressed, another hint is drawn by
// lot; the sound plays even when the lot falls on the same hint.
void draw_hint(i32 x, i32 y) {
    if (pause_hint_count <= 0) return;
    ++hint_frames;
    const bool space = plat_key_pressed(VK_SPACE) != 0;
    // Space starts the interval again at 1, so the next hint by itself comes 639 frames later,
    // when the count reaches 640.
    if (space) hint_frames = 1;
    if (space || hint_frames % HINT_EVERY_FRAMES == 0) {
        pause_hint_index = plat_present_random() % pause_hint_count;
        snd_play(SFX_VIDGROW, sound_effect_level, sound_effect_level);
    }
    // The index is shared with other modules and may also be left over from a longer list, so it
    // is brought into range before it is used.
    if (pause_hint_index < 0 || pause_hint_index >= pause_hint_count) pause_hint_index = 0;
    if (pause_hint_lines[pause_hint_index]) img_draw_text(pause_hint_lines[pause_hint_index], x + TEXT_X, y + HINT_Y);
}

void draw_objectives(i32 x, i32 y) {
    i32 line_y = y + (font_lookup_found ? OBJECTIVES_Y_LARGE : OBJECTIVES_Y);
    for (i32 i = 0; i < objective_line_count && i < OBJECTIVE_LINE_SLOTS; ++i) {
        // A missing line leaves no gap, because the position moves on only after a drawn one, by
        // that line's own height.
        if (!objective_lines[i]) continue;
        img_draw_text(objective_lines[i], x + TEXT_X, line_y);
        line_y += img_text_height(objective_lines[i]);
    }
}

i32 draw_box() {
    Image& box = background.image;
    const i32 x = draw_target.width / 2 - box.width / 2;
    // The box sits a sixteenth of the screen above the middle: at 600 lines with a box 300 high, y
    // = 300 - 37 - 150 = 113.
    const i32 y = draw_target.height / 2 - draw_target.height / 16 - box.height / 2;
    ui_add_hot_rect(x, y, x + box.width - 1, y + box.height - 1);
    blit_keyed(&box, x, y);

    Image& ok = popup_art.button[POPUP_BUTTON_OK].image;
    const i32 button_x = x + box.width - ok.width - BUTTON_RIGHT_MARGIN;
    const i32 button_y = y + box.height - ok.height - BUTTON_BOTTOM_MARGIN;
    blit_keyed(&ok, button_x, button_y);

    draw_title(x, y, box.width);
    // The title has its own font, so the text font is chosen again here for the hint and the
    // objectives below.
    img_select_font(TEXT_FONT, 256, 256, 256);
    const i32 result = resume_asked(button_x, button_y) ? 1 : 0;
    draw_hint(x, y);
    draw_objectives(x, y);
    return result;
}

}  // namespace

void shell_load_hint_lines() {
    if (pause_hint_count > 0 || hints_read) return;
    // Set before the file is opened, so a missing file also counts as read until the hints are
    // freed.
    hints_read = true;
    FILE* file = plat_open_data_file(HINTS_FILE, "rb");
    if (!file) return;
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    char line[HINT_LINE_SIZE];
    while (pause_hint_count < PAUSE_HINT_SLOTS && shell_read_text_line(file, line, HINT_LINE_SIZE)) {
        if (!hint_kept(line)) continue;
        pause_hint_lines[pause_hint_count++] =
            popup_wrap_text(line, static_cast<i32>(std::strlen(line)), HINT_WRAP_COLUMNS, 0);
    }
    plat_close_data_file(file);
}

i32 shell_first_hint(i32 mission_number, i32 hint_count) {
    if (hint_count <= 0) return 0;
    // Mission 10 gives 0, and with 5 hints mission 17 gives 7 % 5 = 2. Below 10 the remainder is
    // zero or negative, and the last line turns that into 0.
    const i32 first = (mission_number - 10) % hint_count;
    return first > 0 ? first : 0;
}

void shell_mission_title(const char* description, char* out) {
    out[0] = '\0';
    // The length is capped, so a description that fills its whole buffer without a terminator is
    // not read past its end.
    const size_t length = strnlen(description, MISSION_TEXT_SIZE);
    const void* quote = std::memchr(description, '"', length < MISSION_TEXT_SIZE - 1 ? length : MISSION_TEXT_SIZE - 1);
    if (!quote) return;
    const char* from = static_cast<const char*>(quote) + 1;
    // A title whose closing quote is missing runs to the end of the description.
    const char* end = description + length;
    size_t n = 0;
    while (from + n < end && from[n] != '"') ++n;
    std::memcpy(out, from, n);
    out[n] = '\0';
}

i32 shell_run_pause_screen(i32 draw) {
    if (!popup_art.loaded) {
        ui_load_popup_art();
        loaded_popup_art = true;
    }
    if (!background_tried) load_background();
    shell_load_hint_lines();
    if (!draw) return 0;
    return draw_box();
}

void shell_free_pause_background() {
    ui_free_image_record(&background);
    background_tried = false;
    // The hint interval starts over with the next pause, while the hints themselves stay loaded.
    hint_frames = 0;
    if (loaded_popup_art) {
        ui_free_popup_art();
        loaded_popup_art = false;
    }
}

void shell_free_hint_lines() {
    // Goes through all the slots by reference, so the call works on the table's own pointers and
    // not on copies.
    for (char*& line : pause_hint_lines) plat_free_ptr(line);
    pause_hint_count = 0;
    pause_hint_index = 0;
    hints_read = false;
}

void shell_free_objective_lines() { trig_free_objective_lines(); }
