// The skirmish set-up screen: the map, the rules, the player's army, each
// side's camouflage and the computer's difficulty; and the quick skirmish that
// draws sides and colours at random instead.
#include "shell/skirmish_setup.h"

#include <cstdio>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "map/skirmish.h"
#include "media/sound_fx.h"
#include "net/map_list.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "script/script_slots.h"
#include "shell/pages.h"
#include "shell/shell_words.h"
#include "sim/random.h"
#include "ui/modal_frame.h"

namespace {

enum : i32 {
    ART_BACKGROUND,
    ART_US_DOWN,
    ART_ILA_DOWN,
    ART_US_OVER,
    ART_ILA_OVER,
    ART_START_DOWN,
    ART_START_OVER,
    ART_BACK_DOWN,
    ART_BACK_OVER,
    ART_DIFFICULTY_BAR,
    ART_DIFFICULTY_KNOB,
    ART_COUNT,
};
const char* const art_files[ART_COUNT] = {
    "data\\tgas\\skirmbck.tga",    "data\\buttons\\usdown.tga",   "data\\buttons\\iladown.tga",
    "data\\buttons\\usover.tga",   "data\\buttons\\ilaover.tga",  "data\\buttons\\gamedown.tga",
    "data\\buttons\\gameover.tga", "data\\buttons\\backdown.tga", "data\\buttons\\backover.tga",
    "data\\tgas\\diffslid.tga",    "data\\tgas\\splysld.tga",
};
ImageRecord art[ART_COUNT];

// Where the controls stand on the 800 x 600 screen.
constexpr i32 START_X = 400, BUTTON_Y = 578, BACK_X = 0;
constexpr i32 MAP_LIST_X = 248, MAP_LIST_Y = 75, MAP_LIST_W = 430, MAP_LIST_H = 100;
constexpr i32 RULES_X = 248, RULES_Y = 181, RULES_W = 510, RULES_H = 118;
constexpr i32 ARMY_X = 362, US_Y = 362, ILA_Y = 382;
constexpr i32 DIFFICULTY_X = 659, DIFFICULTY_Y = 308;
// A button whose picture is missing still answers over this much.
constexpr i32 BUTTON_FALLBACK_W = 128, BUTTON_FALLBACK_H = 22;

// Frames the pressed Start shows before the game starts; a second click in
// that time takes the start back.
constexpr i32 START_COUNTDOWN = 9;

// The camouflage swatches: six frames 39 pixels apart, each with the pattern
// shrunk inside; two pixels lower when the list fits without paging.
constexpr i32 SWATCH_X = 543, SWATCH_STEP = 39, SWATCH_FRAME = 34, SWATCH_SIZE = 32;
constexpr i32 SWATCH_Y_PAGED = 411, SWATCH_Y_SHORT = 413;

struct Rgb5 {
    i32 r, g, b;
};
constexpr Rgb5 COMPUTER_FRAME = {27, 27, 16};
constexpr Rgb5 PLAYER_FRAME = {31, 6, 6};
constexpr Rgb5 PLAYER_TINT = {-2, -12, -12};
constexpr Rgb5 HOVER_FRAME = {0, 12, 21};
constexpr i32 UNCHOSEN_TINT = -8;

// The difficulty bar: three zones 51 pixels apart, the first cut short by
// the bar's end.
constexpr i32 DIFFICULTY_STEP = 51;
constexpr i32 DIFFICULTY_FONT = 4;
const char* const difficulty_names[3] = {"Easy", "Medium", "Hard"};

// The link tuning a skirmish leaves behind it.
constexpr i32 SKIRMISH_BATCH_LIMIT = 128;
constexpr i32 SKIRMISH_PACKET_BUDGET = 256;

Image* picture(i32 which) { return art[which].image.pixels ? &art[which].image : nullptr; }

void draw(i32 which, i32 x, i32 y) {
    if (Image* p = picture(which)) img_blit_keyed(p, x, y);
}

bool mouse_over_button(i32 over, i32 down, i32 x, i32 y) {
    return ui_mouse_over_button(art[over], art[down], x, y, BUTTON_FALLBACK_W, BUTTON_FALLBACK_H);
}

i32& army_of(i32 record) { return net_player_table[record].side; }

// The player takes the army the computer does not; the voices, the music
// and the supply stations follow the player's.
void take_sides() {
    const i32 computer = army_of(SKIRMISH_COMPUTER);
    if (computer == ARMY_ILA || computer == ARMY_US) army_of(SKIRMISH_PLAYER) = computer == ARMY_US ? ARMY_ILA : ARMY_US;
    skirmish_opponent_army = computer;
    player_side_flag = army_of(SKIRMISH_PLAYER) == ARMY_US ? 0 : 1;
}

// The player's army as the screen shows it: the one the computer's is not.
i32 players_army() { return army_of(SKIRMISH_COMPUTER) == ARMY_ILA ? ARMY_US : ARMY_ILA; }

void free_screen() {
    roe_free_panel_images();
    net_free_map_list();
    shell_free_skirmish_art();
    net_free_camouflage_textures();
}

void wait_left_release() {
    while (mouse_buttons_held & MOUSE_LEFT) {
        const u32 start = host_tick_ms();
        if (!plat_pump_frame()) return;
        ui_modal_pace(start, MODAL_FRAME_MS);
    }
}

i32 go_back() {
    skirmish_active = 0;
    net_state = NET_STATE_OFF;
    shell_request = SHELL_REQUEST_MAIN_MENU;
    free_screen();
    return 0;
}

i32 start() {
    take_sides();
    skirmish_active = 1;
    current_mission_number = net_selected_map_number();
    start_map_number = current_mission_number + 1;
    shell_reset_skirmish_script_folder();
    free_screen();
    plat_pump_frame();
    return 1;
}

void run_army_button(i32 army, i32 y, i32 down, i32 over) {
    if (players_army() == army) {
        draw(down, ARMY_X, y);
        return;
    }
    if (!mouse_over_button(over, down, ARMY_X, y)) return;
    draw(over, ARMY_X, y);
    if (mouse_buttons_pressed & MOUSE_LEFT) {
        snd_play_centred(SFX_VIDGROW);
        army_of(SKIRMISH_COMPUTER) = army == ARMY_US ? ARMY_ILA : ARMY_US;
    }
}

void frame_swatch(i32 x, i32 y, const Rgb5& c) { img_fill_rect(x, y, SWATCH_FRAME, SWATCH_FRAME, img_pixel(c.r, c.g, c.b)); }

void run_swatches() {
    const NetCamouflageList& C = net_camouflage;
    const i32 y = C.count < 7 ? SWATCH_Y_SHORT : SWATCH_Y_PAGED;
    NetPlayerRecord& player = net_player_table[SKIRMISH_PLAYER];
    NetPlayerRecord& computer = net_player_table[SKIRMISH_COMPUTER];
    for (i32 d = 0; d < NET_CAMOUFLAGE_SHOWN; ++d) {
        const i32 index = C.scroll + d;
        // A colour from a record may lie past the patterns loaded: it then
        // matches no swatch, and no swatch reads past the list.
        if (index < 0 || index >= C.count) break;
        Image* pattern = C.pattern[index].image.pixels ? &net_camouflage.pattern[index].image : nullptr;
        const i32 fx = SWATCH_X + SWATCH_STEP * d, fy = y - 1;
        const i32 px = fx + 1, py = y;
        const bool hovered = plat_mouse_in_rect(fx, fy, fx + SWATCH_FRAME - 1, fy + SWATCH_FRAME - 1) != 0;
        if (computer.camouflage == index) {
            frame_swatch(fx, fy, COMPUTER_FRAME);
            if (pattern) img_blit_scaled(pattern, px, py, SWATCH_SIZE, SWATCH_SIZE);
        } else if (player.camouflage == index) {
            frame_swatch(fx, fy, PLAYER_FRAME);
            if (pattern) img_blit_scaled(pattern, px, py, SWATCH_SIZE, SWATCH_SIZE);
            img_tint_rect(px, py, SWATCH_SIZE, SWATCH_SIZE, PLAYER_TINT.r, PLAYER_TINT.g, PLAYER_TINT.b);
        } else if (hovered) {
            frame_swatch(fx, fy, HOVER_FRAME);
            if (pattern) img_blit_scaled(pattern, px, py, SWATCH_SIZE, SWATCH_SIZE);
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                computer.camouflage = index;
                snd_play_centred(SFX_VIDGROW);
            } else if (mouse_buttons_pressed & MOUSE_RIGHT) {
                player.camouflage = index;
                snd_play_centred(SFX_VIDGROW);
            }
        } else {
            if (pattern) img_blit_scaled(pattern, px, py, SWATCH_SIZE, SWATCH_SIZE);
            img_tint_rect(px, py, SWATCH_SIZE, SWATCH_SIZE, UNCHOSEN_TINT, UNCHOSEN_TINT, UNCHOSEN_TINT);
        }
    }
}

}  // namespace

void shell_load_skirmish_art() {
    for (i32 i = 0; i < ART_COUNT; ++i)
        if (!art[i].image.pixels && img_image_exists(art_files[i])) ui_load_image_record(&art[i], art_files[i]);
}

void shell_free_skirmish_art() {
    for (ImageRecord& a : art)
        if (a.image.pixels) ui_free_image_record(&a);
    net_free_list_scroll_arrows();
}

void shell_draw_skirmish_setup() {
    net_draw_map_list(MAP_LIST_X, MAP_LIST_Y);
    roe_run_panel(RULES_X, RULES_Y);
    run_army_button(ARMY_US, US_Y, ART_US_DOWN, ART_US_OVER);
    run_army_button(ARMY_ILA, ILA_Y, ART_ILA_DOWN, ART_ILA_OVER);
    run_swatches();
    net_draw_list_scroll_arrows();
}

void shell_run_difficulty_widget(i32 x, i32 y) {
    if (plat_mouse_held_in_rect(x + 10, y + 8, x + 108, y + 32, MOUSE_LEFT))
        skirmish_difficulty = (mouse_x - x + 19) / DIFFICULTY_STEP;
    // A difficulty from elsewhere (a saved game) is shown as the nearest end.
    const i32 shown = skirmish_difficulty < 0 ? 0 : skirmish_difficulty > 2 ? 2 : skirmish_difficulty;
    draw(ART_DIFFICULTY_BAR, x, y);
    // Smoothing and shadow stay off after the name: the next frame's rules
    // panel draws plain whatever screen ran before this one.
    img_select_font(DIFFICULTY_FONT, 232, 200, 60);
    img_set_text_smoothing(0);
    img_set_text_shadow(0, 0, 0);
    img_draw_text(plat_translate_text(difficulty_names[shown], TRANSLATE_ESCAPED), x + 6, y + 38);
    draw(ART_DIFFICULTY_KNOB, x + DIFFICULTY_STEP * shown + 2, y + 7);
}

i32 shell_run_skirmish_setup() {
    skirmish_active = 0;
    net_player_table[SKIRMISH_PLAYER].camouflage = 0;
    net_player_table[SKIRMISH_COMPUTER].camouflage = 1;
    net_unit_state_batch_limit = SKIRMISH_BATCH_LIMIT;
    net_packet_budget = SKIRMISH_PACKET_BUDGET;
    net_load_camouflage_textures();
    shell_load_skirmish_art();
    roe_load_panel_images(RULES_W, RULES_H);
    roe_reset_defaults();
    net_build_map_list(MAP_LIST_W, MAP_LIST_H);
    net_state = NET_STATE_OFF;
    plat_pump_with_cursor(CURSOR_DEFAULT);
    wait_left_release();

    i32 countdown = 0;
    for (;;) {
        const u32 frame_start = host_tick_ms();
        plat_pump_frame();
        plat_clear_frame_buffer();
        draw(ART_BACKGROUND, 0, 0);

        bool starting = false;
        if (mouse_over_button(ART_START_OVER, ART_START_DOWN, START_X, BUTTON_Y)) {
            draw(ART_START_OVER, START_X, BUTTON_Y);
            // Without a map there is nothing to start.
            if ((mouse_buttons_pressed & MOUSE_LEFT) && net_map_list.count > 0) {
                page_play_selection_sound();
                countdown = countdown == 0 ? START_COUNTDOWN : 0;
            }
        }
        if (countdown > 0) {
            draw(ART_START_DOWN, START_X, BUTTON_Y);
            if (--countdown == 0) starting = true;
        }

        shell_draw_skirmish_setup();
        shell_run_difficulty_widget(DIFFICULTY_X, DIFFICULTY_Y);
        snd_service();
        page_menu_music_tick();

        if (mouse_over_button(ART_BACK_OVER, ART_BACK_DOWN, BACK_X, BUTTON_Y)) {
            draw(ART_BACK_OVER, BACK_X, BUTTON_Y);
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                page_play_selection_sound();
                draw(ART_BACK_DOWN, BACK_X, BUTTON_Y);
                plat_present_frame();
                return go_back();
            }
        }
        if (plat_key_down(VK_ESCAPE)) {
            const i32 escape = VK_ESCAPE;
            ui_modal_wait_release(&escape, 1);
            return go_back();
        }
        plat_present_frame();
        if (starting) return start();
        ui_modal_pace(frame_start, MODAL_FRAME_MS);
    }
}

i32 shell_setup_random_skirmish(i32 mission) {
    roe_reset_defaults();
    net_unit_state_batch_limit = SKIRMISH_BATCH_LIMIT;
    net_packet_budget = SKIRMISH_PACKET_BUDGET;
    // Colour first, then the army: the same seed gives the same game.
    const i32 colour = sim_random() % NET_CAMOUFLAGE_BUILTIN;
    net_player_table[SKIRMISH_PLAYER].camouflage = colour;
    net_player_table[SKIRMISH_COMPUTER].camouflage = (colour + 1) % NET_CAMOUFLAGE_BUILTIN;
    army_of(SKIRMISH_COMPUTER) = sim_random() % 2;
    take_sides();
    skirmish_active = 1;
    current_mission_number = mission;
    start_map_number = mission + 1;
    shell_reset_skirmish_script_folder();
    return 1;
}
