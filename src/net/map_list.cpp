// The multiplayer map list, the camouflage patterns and their arrows, as the
// lobby and the skirmish set-up draw them in their own frames.
#include "net/map_list.h"

#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "render3d/cammo.h"
#include "render3d/depth_image.h"
#include "ui/modal_frame.h"

// Zeroed until net_build_map_list runs. The selected index is then 0 with a count of 0, so whoever
// reads entries[selected] must first test it against count.
NetMapList net_map_list = {};
NetMapListHooks net_map_list_hooks = {};
NetCamouflageList net_camouflage = {};

namespace {

// --- Map list ---

constexpr i32 LINE_SIZE = 512;
// Half of a row's 18 pixels, so two steps move the list by one row.
constexpr i32 SCROLL_STEP = 9;
constexpr i32 LIST_FONT = 4;
constexpr i32 SELECTED_FONT = 5;
constexpr i32 PICTURE_W = 80, PICTURE_H = 70;
constexpr i32 ARROW_FALLBACK_SIZE = 12;
// The box is darkened under the text: nearly to black in the editors.
constexpr i32 TINT_EDITOR = -38;
constexpr i32 TINT_ELSEWHERE = -10;
constexpr i32 SFX_ROW_HOVER = SFX_DIALOG;

enum : i32 { ARROW_UP = 0, ARROW_DOWN = 1, ARROW_UP_LIT = 2, ARROW_DOWN_LIT = 3, ARROW_COUNT = 4 };
const char* const arrow_files[ARROW_COUNT] = {"data\\tgas\\arrowup.tga", "data\\tgas\\arrowdn.tga",
                                              "data\\tgas\\arrowups.tga", "data\\tgas\\arrowdns.tga"};
ImageRecord list_arrows[ARROW_COUNT];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Copies at most size - 1 characters and always ends the text: 200 characters into a field of 128
// give 127 and the zero. A null field or a size of 0 or less is passed over, so a caller may leave
// an output out.
void copy_cut(char* out, i32 size, const char* from, size_t length) {
    if (!out || size <= 0) return;
    const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    std::memcpy(out, from, n);
    out[n] = '\0';
}

bool left_held() { return (mouse_buttons_held & MOUSE_LEFT) != 0; }

// Where an arrow reacts: its picture, or a small square when it is missing.
bool mouse_over_image(const ImageRecord& r, i32 x, i32 y) {
    const i32 w = r.image.pixels ? r.image.width : ARROW_FALLBACK_SIZE;
    const i32 h = r.image.pixels ? r.image.height : ARROW_FALLBACK_SIZE;
    return plat_mouse_in_rect(x, y, x + w - 1, y + h - 1) != 0;
}

void draw_keyed(ImageRecord& r, i32 x, i32 y) {
    if (r.image.pixels) img_blit_keyed_clipped(&r.image, x, y);
}

// The order of the tests matters for a list shorter than its box: 3 rows in a box 200 high give
// most = 54 - 200 = -146, and the second test brings the scroll back up to 0.
void clamp_scroll() {
    NetMapList& L = net_map_list;
    const i32 most = NET_MAP_ROW_HEIGHT * L.count - L.height;
    if (L.scroll > most) L.scroll = most;
    if (L.scroll < 0) L.scroll = 0;
}

// Moves the scroll before run_rows draws, so the rows of the same frame already stand at the new
// place.
void run_scrolling(i32 x, i32 y) {
    NetMapList& L = net_map_list;
    const i32 w = L.width, h = L.height;
    // The wheel also works over the 16-pixel strip right of the box, where the arrows stand.
    if (plat_mouse_in_rect(x, y, x + w + 15, y + h - 1)) {
        if (mouse_wheel_delta > 0) L.scroll -= SCROLL_STEP;
        if (mouse_wheel_delta < 0) L.scroll += SCROLL_STEP;
    }
    const i32 down_y = y + h - 32;
    if (mouse_over_image(list_arrows[ARROW_UP], x + w, y + 2)) {
        draw_keyed(list_arrows[ARROW_UP_LIT], x + w, y + 2);
        // Tests the held button, not the press, so the list keeps moving by one step each frame
        // while the button is down.
        if (left_held()) L.scroll -= SCROLL_STEP;
    } else {
        draw_keyed(list_arrows[ARROW_UP], x + w, y + 2);
    }
    if (mouse_over_image(list_arrows[ARROW_DOWN], x + w, down_y)) {
        draw_keyed(list_arrows[ARROW_DOWN_LIT], x + w, down_y);
        if (left_held()) L.scroll += SCROLL_STEP;
    } else {
        draw_keyed(list_arrows[ARROW_DOWN], x + w, down_y);
    }
    // Only the user's scrolling is clamped. The client's position below is set afterwards and may
    // be negative: with entry 0 selected it is -36, which leaves two empty rows above. The chosen
    // row's baseline so stays at y + 52 whichever entry the host picks.
    clamp_scroll();
    // A client shows what the host chose.
    if (net_state == NET_STATE_CLIENT) L.scroll = NET_MAP_ROW_HEIGHT * L.selected - 2 * NET_MAP_ROW_HEIGHT;
}

// The 8 spare bytes hold what the format adds: 127 title characters, the 4 of "> " and " <" and
// the final zero need 132 of the 136. Underscores are shown as spaces; the stored title is not
// changed.
void draw_title(const char* format, const char* title, i32 x, i32 y) {
    char shown[NET_MAP_TITLE_SIZE + 8];
    std::snprintf(shown, sizeof shown, format, title);
    for (char* p = shown; *p; ++p)
        if (*p == '_') *p = ' ';
    img_draw_text_clipped(shown, x, y);
}

// Draws every row and lets the clip rectangle cut off those outside the box. Font and clip are
// changed for this, so both are put back before the picture is drawn, which lies to the right of
// the box.
void run_rows(i32 x, i32 y) {
    NetMapList& L = net_map_list;
    const i32 w = L.width, h = L.height;
    // On a client the rows are only shown: they neither light up nor take clicks.
    const bool chooses = net_state == NET_STATE_OFF || net_state == NET_STATE_HOST;
    const bool in_box = plat_mouse_in_rect(x, y, x + w - 1, y + h - 1) != 0;
    const TextState saved_text = text_state;
    img_set_clip_rect(x, y, w, h);
    i32 hovered = -1;
    for (i32 i = 0; i < L.count; ++i) {
        // With y = 100, scroll = 18 and i = 1 the baseline is 100 - 18 + 16 + 18 = 116 and the
        // row's top 102.
        const i32 baseline = y - L.scroll + 16 + NET_MAP_ROW_HEIGHT * i;
        const i32 top = baseline - 14;
        img_select_font(LIST_FONT, 230, 230, 230);
        // Clipping only hides the rows scrolled out of the box; the in_box test is what keeps them
        // from catching the mouse.
        if (chooses && in_box && plat_mouse_in_rect(x, top, x + w - 1, top + NET_MAP_ROW_HEIGHT - 1)) {
            hovered = i;
            img_select_font(LIST_FONT, 240, 50, 50);
            // L.hovered still holds the row of the frame before, so the sound plays once on
            // entering a row and not on each frame spent there.
            if (L.hovered != i) snd_play(SFX_ROW_HOVER, sound_effect_level, sound_effect_level);
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                L.selected = i;
                net_play_selection_sound();
            }
        }
        if (i == L.selected) {
            img_select_font(SELECTED_FONT, 24, 115, 198);
            draw_title("> %s <", L.entries[i].title, x + 10, baseline);
        } else {
            draw_title("%s", L.entries[i].title, x + 10, baseline);
        }
    }
    // Stored only after the loop, since the loop compares against the old value; leaving all rows
    // stores -1, so coming back sounds again.
    L.hovered = hovered;
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    text_state = saved_text;
    if (L.selected >= 0 && L.selected < L.count) {
        Image& picture = L.entries[L.selected].picture.image;
        if (picture.pixels) img_blit_scaled_clipped(&picture, x + w + 18, y + 4, PICTURE_W, PICTURE_H);
    }
}

// --- Camouflage list ---

const char* const builtin_patterns[NET_CAMOUFLAGE_BUILTIN] = {"cammo7", "cammo2", "cammo8",
                                                              "cammo4", "cammo9", "cammo6"};
// The number in the file name of the first pattern after the built-in ones: index 6 is cammo10,
// and index 17, the last, is cammo21.
constexpr i32 FIRST_EXTRA_PATTERN = 10;

enum : i32 { SCROLL_LEFT = 0, SCROLL_RIGHT = 1 };
const char* const scroll_arrow_files[2] = {"data\\tgas\\arroww.tga", "data\\tgas\\arrowe.tga"};
ImageRecord scroll_arrows[2];
constexpr i32 SCROLL_ARROW_SIZE = 32;
constexpr i32 SCROLL_ARROW_Y = 431;
constexpr i32 SCROLL_ARROW_X[2] = {544, 738};
// Where the arrows answer the mouse: a band across their lower half.
constexpr i32 SCROLL_HOT_TOP = 445, SCROLL_HOT_BOTTOM = 455;
constexpr i32 BLINK_FRAMES = 16;
constexpr i32 DIM_TINT = -4;

// With 8 patterns the right arrow works while scroll is below 2, so the last page shows patterns 2
// to 7. With 6 or fewer neither way is open.
bool can_scroll(i32 which) {
    const NetCamouflageList& C = net_camouflage;
    return which == SCROLL_RIGHT ? C.scroll < C.count - NET_CAMOUFLAGE_SHOWN : C.scroll > 0;
}

// Does not check the range itself; callers ask can_scroll first.
void scroll_by(i32 which) {
    net_camouflage.scroll += which == SCROLL_RIGHT ? 1 : -1;
    // The sound comes from the side the list moves to.
    if (which == SCROLL_RIGHT)
        snd_play(SFX_VIDGROW, sound_effect_level, 0);
    else
        snd_play(SFX_VIDGROW, 0, sound_effect_level);
}

}  // namespace

// --- Map list ---

void net_play_selection_sound() {
    if (net_map_list_hooks.play_selection_sound)
        net_map_list_hooks.play_selection_sound();
    else
        snd_play_centred(SFX_BUTTON_ON);
}

i32 net_parse_map_description_line(const char* line, char* title, i32 title_size, char* picture, i32 picture_size) {
    if (!line) return 0;
    static constexpr char keyword[] = "MISSION_DESC";
    constexpr size_t keyword_length = sizeof keyword - 1;
    if (std::strncmp(line, keyword, keyword_length) != 0) return 0;
    const char after = line[keyword_length];
    // The keyword must be a whole word, so a line starting with MISSION_DESCRIPTION is refused.
    if (after != '\0' && !is_blank(after) && after != '\r' && after != '\n') return 0;
    if (picture && picture_size > 0) picture[0] = '\0';
    const char* open = std::strchr(line + keyword_length, '"');
    // Without a complete pair of quotes the line still counts as found, but the title is left
    // untouched, so a default the caller put there stands. The picture name is already empty by
    // now.
    if (!open) return 1;
    const char* close = std::strchr(open + 1, '"');
    if (!close) return 1;
    copy_cut(title, title_size, open + 1, static_cast<size_t>(close - open - 1));
    const char* p = close + 1;
    while (is_blank(*p)) ++p;
    // The name ends at a blank, a line end or another quote; nothing after the title gives n = 0
    // and an empty name.
    size_t n = 0;
    while (p[n] && !is_blank(p[n]) && p[n] != '\r' && p[n] != '\n' && p[n] != '"') ++n;
    copy_cut(picture, picture_size, p, n);
    return 1;
}

i32 net_read_map_description(const char* path, char* title, i32 title_size, char* picture, i32 picture_size) {
    // Emptied first, so the name is valid even when the file does not open or has no description
    // line.
    if (picture && picture_size > 0) picture[0] = '\0';
    FILE* f = plat_open_data_file(path, "rb");
    if (!f) return 0;
    char line[LINE_SIZE];
    i32 found = 0;
    while (!found && plat_read_data_line(line, LINE_SIZE, f)) {
        // Compared unsigned, so that bytes of 0x80 and above are not taken for control characters.
        // The test below 0x20 also skips empty lines.
        const unsigned char first = static_cast<unsigned char>(line[0]);
        if (first == ';' || first == '/' || first < ' ') continue;
        found = net_parse_map_description_line(line, title, title_size, picture, picture_size);
    }
    plat_close_data_file(f);
    return found;
}

void net_build_map_list(i32 width, i32 height) {
    // Must come before the width and height are set, because it clears the whole list; count,
    // selected and scroll then start at 0.
    net_free_map_list();
    NetMapList& L = net_map_list;
    L.width = width;
    L.height = height;
    for (i32 n = NET_MAP_FIRST; n <= NET_MAP_LAST; ++n) {
        char path[64];
        std::snprintf(path, sizeof path, "data\\missions\\miss%02d.mis", n);
        // Missing numbers leave no gap in the entries, so index and mission number differ: with
        // only 50 and 53 present, entry 1 is mission 53. There is a slot for each number, so count
        // cannot run past the array.
        if (!plat_data_file_exists(path)) continue;
        NetMapEntry& e = L.entries[L.count++];
        e.number = n;
        // The default title, which stays when the file gives none.
        std::snprintf(e.title, sizeof e.title, "Mission %d", n);
        char picture[NET_MAP_PICTURE_NAME_SIZE];
        if (net_read_map_description(path, e.title, sizeof e.title, picture, sizeof picture) && picture[0] &&
            img_image_exists(picture))
            ui_load_image_record(&e.picture, picture);
    }
    // An arrow whose file is missing keeps null pixels: it is not drawn, but a 12-pixel square in
    // its place still answers the mouse.
    for (i32 i = 0; i < ARROW_COUNT; ++i)
        if (!list_arrows[i].image.pixels && img_image_exists(arrow_files[i]))
            ui_load_image_record(&list_arrows[i], arrow_files[i]);
}

void net_draw_map_list(i32 x, i32 y) {
    NetMapList& L = net_map_list;
    const i32 tint = mission_editor_active || map_editor_active ? TINT_EDITOR : TINT_ELSEWHERE;
    img_tint_rect(x, y, L.width + 16, L.height, tint, tint, tint);
    run_scrolling(x, y);
    run_rows(x, y);
}

i32 net_selected_map_number() {
    const NetMapList& L = net_map_list;
    return L.selected >= 0 && L.selected < L.count ? L.entries[L.selected].number : 0;
}

void net_select_map_number(i32 number) {
    NetMapList& L = net_map_list;
    L.selected = 0;
    for (i32 i = 0; i < L.count; ++i)
        if (L.entries[i].number == number) L.selected = i;
}

void net_free_map_list() {
    NetMapList& L = net_map_list;
    for (NetMapEntry& e : L.entries)
        if (e.picture.image.pixels) ui_free_image_record(&e.picture);
    for (ImageRecord& r : list_arrows)
        if (r.image.pixels) ui_free_image_record(&r);
    // The pictures have to be released before this, since it wipes the records that hold them.
    // Hovered becomes -1 because 0 would mean that the mouse is already on the first row.
    L = NetMapList{};
    L.hovered = -1;
}

// --- Camouflage list ---

i32 net_camouflage_file(i32 index, i32 mask, char* out, i32 out_size) {
    if (!out || out_size <= 0) return 0;
    out[0] = '\0';
    const char* suffix = mask ? "a" : "";
    if (index >= 0 && index < NET_CAMOUFLAGE_BUILTIN)
        std::snprintf(out, static_cast<size_t>(out_size), "data\\models\\%s%s.tga", builtin_patterns[index], suffix);
    else if (index >= NET_CAMOUFLAGE_BUILTIN && index < NET_CAMOUFLAGE_MAX)
        std::snprintf(out, static_cast<size_t>(out_size), "data\\gamesave\\cammo%d%s.tga",
                      FIRST_EXTRA_PATTERN + index - NET_CAMOUFLAGE_BUILTIN, suffix);
    else
        return 0;
    return 1;
}

// A gap ends the list: without cammo12 (index 8) the count is 8, even if cammo13 exists. A missing
// mask does not end it; that pattern just keeps an empty mask record.
void net_load_camouflage_textures() {
    net_free_camouflage_textures();
    NetCamouflageList& C = net_camouflage;
    for (i32 i = 0; i < NET_CAMOUFLAGE_MAX; ++i) {
        char name[IMAGE_PATH_SIZE];
        net_camouflage_file(i, 0, name, sizeof name);
        if (!img_image_exists(name)) break;
        ui_load_image_record(&C.pattern[i], name);
        net_camouflage_file(i, 1, name, sizeof name);
        if (img_image_exists(name)) ui_load_image_record(&C.mask[i], name);
        C.count = i + 1;
    }
}

i32 net_camouflage_worn(i32 index) {
    char name[IMAGE_PATH_SIZE];
    if (net_camouflage_file(index, 0, name, sizeof name) && img_image_exists(name)) return index;
    // The second addition and remainder are for negative indices, whose remainder is negative in
    // C++: -1 gives (-1 + 6) % 6 = 5. Index 8 without a file gives 2.
    return (index % NET_CAMOUFLAGE_BUILTIN + NET_CAMOUFLAGE_BUILTIN) % NET_CAMOUFLAGE_BUILTIN;
}

void net_wear_camouflage(i32 cammo_slot, i32 index) {
    // An index outside the list yields two empty names. One that comes from net_camouflage_worn is
    // always inside it.
    char pattern[CAMMO_NAME_SIZE], mask[CAMMO_NAME_SIZE];
    net_camouflage_file(index, 0, pattern, sizeof pattern);
    net_camouflage_file(index, 1, mask, sizeof mask);
    tex_set_cammo_names(pattern, mask, cammo_slot);
    tex_reload_cammo_texture(cammo_slot);
}

void net_free_camouflage_textures() {
    NetCamouflageList& C = net_camouflage;
    for (i32 i = 0; i < NET_CAMOUFLAGE_MAX; ++i) {
        if (C.pattern[i].image.pixels) ui_free_image_record(&C.pattern[i]);
        if (C.mask[i].image.pixels) ui_free_image_record(&C.mask[i]);
    }
    C.count = 0;
    C.scroll = 0;
}

void net_draw_list_scroll_arrows() {
    for (i32 k = 0; k < 2; ++k)
        if (!scroll_arrows[k].image.pixels && img_image_exists(scroll_arrow_files[k]))
            ui_load_image_record(&scroll_arrows[k], scroll_arrow_files[k]);
    NetCamouflageList& C = net_camouflage;
    // Keys are handled before the drawing, so the arrows below already follow the new scroll
    // position.
    if (plat_key_pressed(VK_RIGHT) && can_scroll(SCROLL_RIGHT)) scroll_by(SCROLL_RIGHT);
    if (plat_key_pressed(VK_LEFT) && can_scroll(SCROLL_LEFT)) scroll_by(SCROLL_LEFT);
    // Visible for 16 frames, then hidden for 16.
    const bool shown = (C.frame / BLINK_FRAMES) % 2 == 0;
    ++C.frame;
    for (i32 k = 0; k < 2; ++k) {
        if (!can_scroll(k)) continue;
        const i32 x = SCROLL_ARROW_X[k];
        Image* image = scroll_arrows[k].image.pixels ? &scroll_arrows[k].image : nullptr;
        // Under the mouse an arrow is drawn steadily and undimmed instead of blinking, and a click
        // pages even when its picture is missing.
        if (plat_mouse_in_rect(x, SCROLL_HOT_TOP, x + SCROLL_ARROW_SIZE, SCROLL_HOT_BOTTOM)) {
            if (image) r3d_blit_image_scaled_tinted(image, x, SCROLL_ARROW_Y, SCROLL_ARROW_SIZE, SCROLL_ARROW_SIZE, 0, 0, 0);
            if (mouse_buttons_pressed & MOUSE_LEFT) scroll_by(k);
        } else if (shown && image) {
            r3d_blit_image_scaled_tinted(image, x, SCROLL_ARROW_Y, SCROLL_ARROW_SIZE, SCROLL_ARROW_SIZE, DIM_TINT,
                                         DIM_TINT, DIM_TINT);
        }
    }
}

void net_free_list_scroll_arrows() {
    for (ImageRecord& r : scroll_arrows)
        if (r.image.pixels) ui_free_image_record(&r);
}
