// The debrief: scores the mission, plays a short missile strike, then shows
// the statistics page until the player continues, replays or leaves; keeps
// the campaign record and runs the credits when a campaign is over.
#include "shell/debrief.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "ai/unit_statistics.h"
#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/loading_screen.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "net/lockstep.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/triggers.h"
#include "shell/config.h"
#include "shell/credits.h"
#include "shell/modal.h"
#include "shell/pages.h"
#include "shell/shell.h"
#include "shell/shell_words.h"

DebriefPage debrief_page = {};
i32 debrief_score = 0;
i32 debrief_showing = 0;
// Null leaves the credits out: both places that call it test it first.
void (*debrief_credits_runner)() = shell_run_credits;

namespace {

// A step is over once more than this has passed, so frames are at least 34 ms apart and the result
// line at frame 98 comes after more than three seconds.
constexpr u32 ANIMATION_STEP_MS = 33;
constexpr u32 RELEASE_POLL_MS = 10;
constexpr i32 NEXT_MISSION_CAMPAIGN_OVER = -2;
constexpr i32 RESULT_TEXT_FRAME = 98;   // the result line appears
constexpr i32 SCORE_SETTLES_FRAME = 100;  // the percentage moves down, the winner shows
constexpr i32 FONT = 4;
constexpr i32 TEXT_SIZE = 128;
// The column heading, then one row label for each asset class.
constexpr i32 LABELS = 6;
constexpr i32 PAGE_FIRST_POSITION = DEBRIEF_WINDOW_Y;
// The enemy block starts at 200 and its last row at 200 + 40 + 20 * 4 = 320; one more row height
// gives 340.
constexpr i32 PAGE_SINGLE_END = 340;
constexpr i32 PAGE_PLAYERS_TOP = 200;
constexpr i32 PAGE_PLAYER_ROWS = 180;
// The page scrolls up until its content's end stands this high on screen.
constexpr i32 PAGE_LOWEST_END = 400;

// The campaigns' mission numbers: the U.S. runs 11..22, the I.L.A. 31..42;
// the last of each leads nowhere, so progress stops one short.
constexpr i32 US_FIRST = 11, US_LAST = 22;
constexpr i32 ILA_FIRST = 31, ILA_LAST = 42;

enum Look : i32 { LOOK_PLAIN = 0, LOOK_HOVER = 1, LOOK_PRESSED = 2, LOOKS = 3 };
enum Button : i32 { BUTTON_CONTINUE = 0, BUTTON_REPLAY = 1, BUTTON_MAIN_MENU = 2, BUTTONS = 3 };

struct ButtonPlace {
    i32 x, y;
    // In the order of Look, which indexes the loaded pictures too.
    const char* files[LOOKS];
};
constexpr ButtonPlace BUTTON_PLACES[BUTTONS] = {
    {416, 554, {"data\\mnc\\buttons\\cntbutt.tga", "data\\mnc\\buttons\\cntbutt2.tga", "data\\mnc\\buttons\\cntbutth.tga"}},
    {416, 578, {"data\\mnc\\buttons\\repbutt.tga", "data\\mnc\\buttons\\repbutt2.tga", "data\\mnc\\buttons\\repbutth.tga"}},
    {0, 578, {"data\\mnc\\buttons\\bmbutt.tga", "data\\mnc\\buttons\\bmbutt2.tga", "data\\mnc\\buttons\\bmbutth.tga"}},
};

// The arrows: their places and the square the mouse must be in.
constexpr i32 ARROW_X = 730, ARROW_UP_Y = 160, ARROW_DOWN_Y = 420, ARROW_SIDE = 15;
// The corner that opens the credits.
constexpr i32 CREDITS_X0 = 93, CREDITS_Y0 = 210, CREDITS_X1 = 175, CREDITS_Y1 = 273;

struct DebriefArt {
    Image background;
    Image buttons[BUTTONS][LOOKS];
    Image arrow_up, arrow_down, arrow_up_hover, arrow_down_hover, arrow_corner;
    Image slider, window;
    Image missile, smoke, explosion;
};
DebriefArt art = {};

struct DebriefTexts {
    char friendly_header[TEXT_SIZE];
    char enemy_header[TEXT_SIZE];
    char labels[LABELS][TEXT_SIZE];
    char numbers[4][ASSET_CLASSES][8];  // friendly built, friendly lost, enemy built, enemy lost
};
// The page is drawn from these buffers, so they must be filled before shell_build_statistics_page
// runs.
DebriefTexts texts = {};

// Start of the current animation step. The sprite stepping, the frame wait and show_frame all
// measure from it, and show_frame moves it on at the end of a frame.
u32 animation_clock = 0;

const char* tr(const char* text) { return plat_translate_text(text, TRANSLATE_ESCAPED); }

// Tests bit 15 alone, so a value with just other bits set does not count as held.
bool key_held(i32 vk) { return (plat_key_down(vk) & 0x8000) != 0; }

// Pumps, sleeping between passes, until the key is let go.
void wait_while_held(i32 vk) {
    for (;;) {
        plat_pump_frame();
        if (!key_held(vk)) return;
        host_sleep_ms(RELEASE_POLL_MS);
    }
}

// show_frame leaves for the main menu when either key is down. Waiting here first keeps a press
// meant for the previous screen from closing the debrief at once, and on the way out keeps it from
// reaching the next screen.
void wait_for_escape_then_enter() {
    wait_while_held(VK_ESCAPE);
    wait_while_held(VK_RETURN);
}

// Missing art leaves its picture empty and undrawn.
void load_picture(Image* image, const char* path) {
    *image = Image{};
    if (img_image_exists(path)) img_load_image(path, image);
}

void load_sprite(Image* image, const char* path) {
    // Unlike load_picture, a missing file leaves the image as it was. That lets load_art load two
    // files into one image in turn, the second replacing the first when it exists.
    if (!plat_data_file_exists(path)) return;
    plat_free_ptr(image->pixels);
    img_load_sprite(path, image, 0, 0);
}

void free_picture(Image* image) {
    plat_free_ptr(image->pixels);
    *image = Image{};
}

void load_art() {
    load_picture(&art.background, "data\\tgas\\blnkback.tga");
    for (i32 b = 0; b < BUTTONS; ++b)
        for (i32 l = 0; l < LOOKS; ++l) load_picture(&art.buttons[b][l], BUTTON_PLACES[b].files[l]);
    load_picture(&art.arrow_up, "data\\tgas\\arrowup.tga");
    load_picture(&art.arrow_down, "data\\tgas\\arrowdn.tga");
    load_picture(&art.arrow_up_hover, "data\\tgas\\arrowups.tga");
    load_picture(&art.arrow_down_hover, "data\\tgas\\arrowdns.tga");
    load_picture(&art.arrow_corner, "data\\tgas\\arrownw.tga");
    load_picture(&art.slider, "data\\tgas\\slidr2al.tga");
    load_picture(&art.window, "data\\tgas\\ewind2.tga");
    load_sprite(&art.missile, "data\\mnc\\mnd\\spts\\animis.spt");
    // The older puff stands in for the smoke trail when the trail is missing.
    load_sprite(&art.smoke, "data\\explodes\\bigpuff.spt");
    load_sprite(&art.smoke, "data\\mnc\\mnd\\spts\\anismk2.spt");
    load_sprite(&art.explosion, "data\\explodes\\bigbomb.spt");
}

bool network_game() { return net_state != NET_STATE_OFF; }

// Player names arrive from the peers: they are shown up to their table's size.
const char* player_name(i32 slot) {
    // One buffer serves every call, so the text must be used before the next call;
    // own_network_name shares it too.
    static char name[NET_PLAYER_NAME_SIZE];
    // An owner number of 0 reaches here as slot -1 and gives an empty name.
    if (slot < 0 || slot >= NET_MAX_PLAYERS) return "";
    std::memcpy(name, net_player_name_table[slot], NET_PLAYER_NAME_SIZE);
    name[NET_PLAYER_NAME_SIZE - 1] = '\0';
    return name;
}

const char* own_network_name() { return player_name(net_local_owner() - 1); }

// The columns cross over between the two row groups: friendly units are in column 0 of the built
// rows but column 1 of the lost rows, and enemy units the other way round.
i32 friendly_built(i32 c) { return mission_statistics[STATS_BUILT_FIRST + c][0]; }
i32 friendly_lost(i32 c) { return mission_statistics[STATS_LOST_FIRST + c][1]; }
i32 enemy_built(i32 c) { return mission_statistics[STATS_BUILT_FIRST + c][1]; }
i32 enemy_lost(i32 c) { return mission_statistics[STATS_LOST_FIRST + c][0]; }
// Each network slot has a pair of columns after the first two: slot 1 has its built count in
// column 4 and its lost count in column 5.
i32 slot_built(i32 s, i32 c) { return mission_statistics[STATS_BUILT_FIRST + c][2 + 2 * s]; }
i32 slot_lost(i32 s, i32 c) { return mission_statistics[STATS_LOST_FIRST + c][3 + 2 * s]; }

bool mission_in_tables(i32 mission) { return mission >= 0 && mission < CONFIG_MISSION_IDS; }

void fill_headers() {
    if (network_game())
        std::snprintf(texts.friendly_header, TEXT_SIZE, "%s\n", own_network_name());
    else
        std::snprintf(texts.friendly_header, TEXT_SIZE, "%s\n", tr("Friendly"));
    std::snprintf(texts.enemy_header, TEXT_SIZE, "%s\n", tr("Enemy"));
}

void fill_labels_and_numbers() {
    // Label c + 1 stands beside class index c in draw_block, so this order must match the class
    // order of the statistics rows.
    static const char* const LABEL_TEXTS[LABELS] = {"             Built/Deployed    Lost\n", "Air Assets:  ",
                                                    "Land Assets: ", "Sea Assets:  ", "Spec. Assets:", "Built Assets:"};
    for (i32 i = 0; i < LABELS; ++i) std::snprintf(texts.labels[i], TEXT_SIZE, "%s", tr(LABEL_TEXTS[i]));
    for (i32 c = 0; c < ASSET_CLASSES; ++c) {
        // Each field holds seven characters and the terminator; a longer number is cut, not
        // written past its end.
        std::snprintf(texts.numbers[0][c], sizeof texts.numbers[0][c], "%3d", friendly_built(c));
        std::snprintf(texts.numbers[1][c], sizeof texts.numbers[1][c], "%3d", friendly_lost(c));
        std::snprintf(texts.numbers[2][c], sizeof texts.numbers[2][c], "%3d", enemy_built(c));
        std::snprintf(texts.numbers[3][c], sizeof texts.numbers[3][c], "%3d", enemy_lost(c));
    }
}

void draw_right_aligned(const char* text, i32 right, i32 y) { img_draw_text(text, right - img_text_width(text), y); }

// One block of the page: the header, the six labels from y + 20 and the
// five classes' counts on the label rows after the first.
void draw_block(const char* header, i32 r, i32 g, i32 b, i32 y, const char* const built[ASSET_CLASSES],
                const char* const lost[ASSET_CLASSES]) {
    img_select_font(FONT, r, g, b);
    img_draw_text(header, 10, y);
    img_select_font(FONT, 190, 190, 190);
    for (i32 i = 0; i < LABELS; ++i) img_draw_text(texts.labels[i], 10, y + 20 + 20 * i);
    for (i32 c = 0; c < ASSET_CLASSES; ++c) {
        draw_right_aligned(built[c], 200, y + 40 + 20 * c);
        draw_right_aligned(lost[c], 300, y + 40 + 20 * c);
    }
}

// Builds the pointer tables draw_block takes, so the shared texts and the per-player local buffers
// can be drawn by the same code.
void draw_counts(const char* header, i32 r, i32 g, i32 b, i32 y, const char (*built)[8], const char (*lost)[8]) {
    const char* b_texts[ASSET_CLASSES];
    const char* l_texts[ASSET_CLASSES];
    for (i32 c = 0; c < ASSET_CLASSES; ++c) {
        b_texts[c] = built[c];
        l_texts[c] = lost[c];
    }
    draw_block(header, r, g, b, y, b_texts, l_texts);
}

// The mission's picture under the counts; the page keeps the rows it has.
i32 draw_snapshot(i32 end) {
    // The return value is where the page's content ends, and becomes content_height. With end at
    // 340 the picture starts at 350, and one 200 high gives 550; without a picture the result is
    // 350.
    const i32 top = end + 10;
    if (!img_image_exists(DEBRIEF_SNAPSHOT_PATH)) return top;
    Image shot = {};
    if (!img_load_image(DEBRIEF_SNAPSHOT_PATH, &shot)) return top;
    img_blit(&shot, 10, top);
    const i32 height = shot.height;
    free_picture(&shot);
    const i32 bottom = top + height;
    return bottom < DEBRIEF_PAGE_HEIGHT ? bottom : DEBRIEF_PAGE_HEIGHT;
}

// --- The running screen --------------------------------------------------------------

struct Run {
    i32 result;
    // Copied at the start because Continue changes current_mission_number before keep_record files
    // the result under this number.
    i32 mission;  // the mission being debriefed
    i32 frame;    // frames shown so far + 1
    // Goes from launch to missile to explosion to window, and stays there.
    i32 stage;
    // shell_step_sprite_animation advances these; the smoke and explosion counters become -1 when
    // they have played through.
    i32 missile_frame, smoke_frame, explosion_frame;
    i32 page_built;
    i32 scrolling;  // +1 up, -1 down, 0 still
    // Ends the loop after the current frame has been finished. The first choice to set it wins, as
    // the later ones test it.
    bool done;
};

void main_menu_exit(Run& run) {
    shell_request = SHELL_REQUEST_MAIN_MENU;
    skirmish_active = 0;
    net_winner_slot = 0;
    if (launch_network_start == NETWORK_START_JOIN) {
        // The program that starts by joining goes back to joining: leaving
        // its network screens then ends it.
        network_role = -1;
        // Set together with the role, and net_state is left alone here; the other branch turns the
        // network off just when no role switch is already set.
        net_role_switch = 1;
    } else if (net_role_switch == 0) {
        net_state = NET_STATE_OFF;
    }
    run.done = true;
}

void credits_corner() {
    if (plat_mouse_in_rect(CREDITS_X0, CREDITS_Y0, CREDITS_X1, CREDITS_Y1)) {
        // Both branches pump, so the cursor is chosen on every frame, whether or not the mouse is
        // in the corner.
        plat_pump_with_cursor(CURSOR_SELECT);
        if (plat_mouse_clicked_in_rect(CREDITS_X0, CREDITS_Y0, CREDITS_X1, CREDITS_Y1, MOUSE_LEFT) &&
            debrief_credits_runner)
            debrief_credits_runner();
    } else {
        plat_pump_with_cursor(CURSOR_DEFAULT);
    }
}

// Draws a button in the look the mouse gives it; true when it was clicked
// (it is then drawn pressed).
bool button(i32 which) {
    const ButtonPlace& place = BUTTON_PLACES[which];
    Image* looks = art.buttons[which];
    // The plain picture's size sets the mouse area for all three looks. If that picture is missing
    // the size is 0 and the button cannot be clicked.
    const i32 w = looks[LOOK_PLAIN].width, h = looks[LOOK_PLAIN].height;
    // The far edges are inclusive, hence the - 1: a button 100 wide at x 416 covers 416 to 515.
    const bool over = w > 0 && h > 0 && plat_mouse_in_rect(place.x, place.y, place.x + w - 1, place.y + h - 1);
    const bool clicked = over && plat_mouse_clicked_in_rect(place.x, place.y, place.x + w - 1, place.y + h - 1, MOUSE_LEFT);
    Image* look = &looks[clicked ? LOOK_PRESSED : over ? LOOK_HOVER : LOOK_PLAIN];
    if (!look->pixels) look = &looks[LOOK_PLAIN];
    if (look->pixels) img_blit_keyed(look, place.x, place.y);
    return clicked;
}

void buttons(Run& run) {
    // Continue and Replay belong to numbered missions played alone; skirmish and network games get
    // just the main menu button.
    if (!skirmish_active && !network_game() && current_mission_number >= 0) {
        // button() both draws and tests, so it stands before the run.done test: a button is still
        // drawn in a frame where another choice has been made.
        if (run.result == DEBRIEF_RESULT_WON && next_mission_number >= 0 && button(BUTTON_CONTINUE) && !run.done) {
            page_play_selection_sound();
            shell_request = SHELL_REQUEST_PLAY;
            // With a score of 0 the mission number stays, so Continue plays the same mission
            // again.
            if (debrief_score >= 1) current_mission_number = next_mission_number;
            run.done = true;
        }
        if (button(BUTTON_REPLAY) && !run.done) {
            page_play_selection_sound();
            shell_request = SHELL_REQUEST_PLAY;
            run.done = true;
        }
    }
    if (button(BUTTON_MAIN_MENU) && !run.done) {
        page_play_selection_sound();
        main_menu_exit(run);
    }
}

void result_texts(const Run& run) {
    img_select_font(FONT, 245, 200, 40);
    char line[TEXT_SIZE + NET_PLAYER_NAME_SIZE];
    i32 next_y = 80;
    if (run.result == DEBRIEF_RESULT_WON) {
        std::snprintf(line, sizeof line, "%d %s", 100 - debrief_score, tr("percent of assets lost."));
        i32 y = 80;
        // The percentage starts at y 80. From frame 100, with a score of at least 1, it moves to
        // 104, which frees 80 for the winner's name and puts the next line at 128.
        if (run.frame >= SCORE_SETTLES_FRAME && debrief_score >= 1) y = 104;
        img_draw_text(line, 250, y);
        next_y = y + 24;
        if (run.frame >= SCORE_SETTLES_FRAME && debrief_score >= 1 && mission_started_networked) {
            std::snprintf(line, sizeof line, "%s %s!!", tr("Winner:"), own_network_name());
            img_draw_text(line, 250, 80);
        }
        // Tests for equality so that the sound is played on one frame alone.
        if (run.frame == SCORE_SETTLES_FRAME) snd_play(SFX_EXPLODE, SND_VOLUME_FULL, SND_VOLUME_FULL);
    }
    if (run.frame < RESULT_TEXT_FRAME) return;
    // Winner slots count from 1 and 0 means none, so 1 is subtracted for the name table.
    if (net_winner_slot > 0 && net_winner_slot <= NET_MAX_PLAYERS) {
        std::snprintf(line, sizeof line, "%s %s!!", tr("Winner:"), player_name(net_winner_slot - 1));
        img_draw_text(line, 250, next_y);
    } else if (run.result == DEBRIEF_RESULT_LOST) {
        img_draw_text(tr("All objectives were NOT completed!!!"), 250, next_y);
    } else if (run.result == DEBRIEF_RESULT_WON && debrief_score == 0) {
        img_draw_text(tr("All objectives were NOT met!!!"), 250, next_y);
    }
}

void draw_sprite(Image* sprite, i32 x, i32 y, i32 frame, f32 scale) {
    if (!sprite->pixels) return;
    // The keyed flag is shared with other sprite drawing, so its old value is put back afterwards.
    const i32 keyed = img_sprite_keyed;
    img_sprite_keyed = 1;
    img_draw_sprite_frame_simple(sprite, x, y, frame, scale, 0);
    img_sprite_keyed = keyed;
}

bool arrow_hovered(i32 y) { return plat_mouse_in_rect(ARROW_X, y, ARROW_X + ARROW_SIDE - 1, y + ARROW_SIDE - 1); }

void draw_arrow(Image* plain, Image* hover, i32 y) {
    Image* look = arrow_hovered(y) && hover->pixels ? hover : plain;
    if (look->pixels) img_blit_keyed(look, ARROW_X, y);
}

void scroll(Run& run) {
    DebriefPage& p = debrief_page;
    if (mouse_wheel_delta > 0 && p.position < PAGE_FIRST_POSITION) p.position += 10;
    // The sum is the screen row where the content ends. Content 650 high at position -250 ends at
    // 400, and there the page stops.
    if (mouse_wheel_delta < 0 && p.content_height + p.position > PAGE_LOWEST_END)
        p.position -= 10;
    for (const i32 direction : {1, -1}) {
        const i32 y = direction > 0 ? ARROW_UP_Y : ARROW_DOWN_Y;
        if (plat_mouse_clicked_in_rect(ARROW_X, y, ARROW_X + ARROW_SIDE - 1, y + ARROW_SIDE - 1, MOUSE_LEFT)) {
            page_play_selection_sound();
            // A click starts the movement; the code below keeps it going on each frame while the
            // button is held on that same arrow.
            run.scrolling = direction;
        }
    }
    if (!run.scrolling) return;
    const i32 y = run.scrolling > 0 ? ARROW_UP_Y : ARROW_DOWN_Y;
    if (!plat_mouse_held_in_rect(ARROW_X, y, ARROW_X + ARROW_SIDE - 1, y + ARROW_SIDE - 1, MOUSE_LEFT)) {
        run.scrolling = 0;
        return;
    }
    // At either end the held arrow lets go rather than pull the page past it.
    if ((run.scrolling > 0 && p.position >= PAGE_FIRST_POSITION) ||
        (run.scrolling < 0 && p.content_height + p.position <= PAGE_LOWEST_END)) {
        run.scrolling = 0;
        return;
    }
    // The up arrow adds to the position: the page moves down and its earlier rows come into view.
    p.position += 2 * run.scrolling;
}

void statistics_window(Run& run) {
    // The frame has been cleared and its background repainted by now, so this tint does not build
    // up from one frame to the next.
    img_tint_rect(DEBRIEF_WINDOW_X, DEBRIEF_WINDOW_Y, DEBRIEF_WINDOW_WIDTH, DEBRIEF_WINDOW_HEIGHT, -1, -2, -2);
    fill_labels_and_numbers();
    // Built once, at the first frame of the window: the texts are refilled on every frame, but the
    // page keeps the numbers it was drawn with.
    if (!run.page_built) {
        shell_build_statistics_page();
        run.page_built = 1;
    }
    if (debrief_page.image.pixels) {
        img_set_clip_rect(DEBRIEF_WINDOW_X, DEBRIEF_WINDOW_Y, DEBRIEF_WINDOW_WIDTH, DEBRIEF_WINDOW_HEIGHT);
        img_blit_keyed_clipped(&debrief_page.image, DEBRIEF_WINDOW_X, debrief_page.position);
        // Opens the clip to the whole target again, or the arrows and everything drawn later would
        // be cut to the window.
        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    }
    draw_arrow(&art.arrow_up, &art.arrow_up_hover, ARROW_UP_Y);
    draw_arrow(&art.arrow_down, &art.arrow_down_hover, ARROW_DOWN_Y);
    scroll(run);
}

enum Stage : i32 { STAGE_WINDOW = 0, STAGE_LAUNCH = 1, STAGE_MISSILE = 2, STAGE_EXPLOSION = 3 };

void animation(Run& run) {
    // The launch takes no frame of its own: the sound plays and the missile's first step follows
    // in the same call.
    if (run.stage == STAGE_LAUNCH) {
        // The strike is heard at full strength, whatever the effects level.
        snd_play(SFX_MISSILE, SND_VOLUME_FULL, 0);  // from the right only
        run.stage = STAGE_MISSILE;
    }
    switch (run.stage) {
    case STAGE_MISSILE: {
        // Zero while the missile flies, then its frame count. With 20 frames the last call returns
        // 20 and shown becomes 19, so the missile is drawn at 700 - 8 * 19 = 548.
        const i32 ended = shell_step_sprite_animation(&art.missile, &run.missile_frame);
        i32 shown = run.missile_frame;
        if (ended) {
            shown = ended - 1;  // it stays on its last frame as it strikes
            snd_play(SFX_BIG_EXPLOSION, SND_VOLUME_FULL, SND_VOLUME_FULL);
            run.stage = STAGE_EXPLOSION;
        }
        draw_sprite(&art.missile, 700 - 8 * shown, 420, shown, 1.0f);
        // The smoke plays once. It is drawn in this stage alone, so a trail longer than the
        // missile's flight is cut off by the explosion.
        if (run.smoke_frame >= 0) {
            if (shell_step_sprite_animation(&art.smoke, &run.smoke_frame))
                run.smoke_frame = -1;
            else
                draw_sprite(&art.smoke, 720, 460, run.smoke_frame, 1.0f);
        }
        break;
    }
    case STAGE_EXPLOSION:
        if (shell_step_sprite_animation(&art.explosion, &run.explosion_frame)) {
            run.explosion_frame = -1;
            // Nothing is drawn on this frame; the statistics window appears on the next.
            run.stage = STAGE_WINDOW;
        } else {
            draw_sprite(&art.explosion, 570, 250, run.explosion_frame, 2.0f);
        }
        break;
    case STAGE_WINDOW: statistics_window(run); break;
    default: break;
    }
}

// Every frame waits out the rest of the animation clock's step, so each
// frame shows one step of the animation.
void wait_for_animation_step() {
    const u32 elapsed = host_tick_ms() - animation_clock;
    // The step test needs more than 33 ms, hence the + 1: after 20 ms this sleeps 14 and reaches
    // 34. The subtraction is unsigned, so it stays right when the tick counter wraps.
    if (elapsed <= ANIMATION_STEP_MS) host_sleep_ms(ANIMATION_STEP_MS + 1 - elapsed);
}

void show_frame(Run& run) {
    // Must come before animation(), which moves the sprites on just when the step has run out.
    wait_for_animation_step();
    plat_clear_frame_buffer();
    if (art.background.pixels) img_blit(&art.background, 0, 0);
    credits_corner();
    buttons(run);
    result_texts(run);
    fill_headers();
    animation(run);
    ui_handle_debrief_escape();
    plat_present_frame();
    plat_clear_cursor_kind_flag();
    snd_service();
    plat_pump_frame();
    // Escape and Enter act as the main menu button, unless a button has already made the choice in
    // this frame.
    if (!run.done && (key_held(VK_ESCAPE) || key_held(VK_RETURN))) main_menu_exit(run);
    // The clock moves on after all drawing. The missile and the smoke both test it in one frame,
    // and restarting it between them would hold the second one still.
    if (host_tick_ms() - animation_clock > ANIMATION_STEP_MS) animation_clock = host_tick_ms();
}

void keep_campaign_progress(i32 mission) {
    if (debrief_score < 1) return;
    const i32 next = next_mission_number;
    if (next == NEXT_MISSION_CAMPAIGN_OVER) {
        // The next number is -2 here and names no campaign, so the mission just played tells which
        // progress to clear.
        if (mission >= US_FIRST && mission <= US_LAST) config_block.us_campaign_progress = 0;
        if (mission >= ILA_FIRST && mission <= ILA_LAST) config_block.ila_campaign_progress = 0;
    } else if (next >= US_FIRST && next < US_LAST) {
        config_block.us_campaign_progress = next;
    } else if (next >= ILA_FIRST && next < ILA_LAST) {
        config_block.ila_campaign_progress = next;
    }
}

void score_mission(const Run& run) {
    // Anything but a win scores 0, which also keeps campaign progress and the best score from
    // changing.
    debrief_score = run.result == DEBRIEF_RESULT_WON ? shell_debrief_score() : 0;
}

void keep_record(const Run& run) {
    if (!mission_in_tables(run.mission)) return;
    i32& best = config_block.best_score[run.mission];
    // The best score can only rise, while the last statistics below are replaced after every
    // debrief, lost missions included.
    if (debrief_score > best) best = debrief_score;
    i32* last = config_block.last_stats[run.mission];
    // The asset constants count from 1 and the statistics rows from 0, hence the - 1.
    last[0] = friendly_built(ASSET_LAND - 1);
    last[1] = friendly_built(ASSET_AIR - 1);
    last[2] = friendly_built(ASSET_SEA - 1);
}

}  // namespace

i32 shell_debrief_score() {
    i64 built = 0, lost = 0;
    for (i32 c = 0; c < ASSET_CLASSES; ++c) {
        built += friendly_built(c);
        lost += friendly_lost(c);
    }
    // Nothing built means nothing to divide by, and counts as a full score.
    if (built == 0) return 100;
    // More lost than built (units fielded by the map and lost) would go
    // below nothing, and negative counts above everything.
    const i64 score = 100 - lost * 100 / built;
    // For 30 built and 10 lost, 1000 / 30 is 33 and the score 67. For 10 built and 12 lost, 100 -
    // 120 is -20, held to 0.
    return static_cast<i32>(score < 0 ? 0 : score > 100 ? 100 : score);
}

i32 shell_step_sprite_animation(Image* sprite, i32* frame) {
    if (!frame) return 0;
    // Reads the clock without restarting it, so several sprites can step in the same frame.
    if (host_tick_ms() - animation_clock > ANIMATION_STEP_MS) ++*frame;
    const u32 count = sprite && sprite->pixels ? img_sprite_frame_count(reinterpret_cast<const u8*>(sprite->pixels)) : 0;
    // A missing sprite counts as one frame, so its stage ends at the first step and the debrief
    // still reaches the statistics window.
    const i32 frames = count > 0 ? static_cast<i32>(count) : 1;
    if (*frame < frames) return 0;
    *frame = 0;
    return frames;
}

void shell_build_statistics_page() {
    DebriefPage& p = debrief_page;
    // Frees the earlier page before its record is overwritten, so the page can be built again.
    free_picture(&p.image);
    p.image.pixels = static_cast<u16*>(plat_alloc(DEBRIEF_PAGE_WIDTH * DEBRIEF_PAGE_HEIGHT * 2));
    p.image.width = DEBRIEF_PAGE_WIDTH;
    p.image.height = DEBRIEF_PAGE_HEIGHT;
    p.image.colour_key = 0;

    img_push_target();
    // Pictures and text have separate pixel pointers; both must name the page, or one of them
    // would still go to the screen.
    draw_target.image_pixels = draw_target.text_pixels = p.image.pixels;
    draw_target.width = DEBRIEF_PAGE_WIDTH;
    draw_target.height = DEBRIEF_PAGE_HEIGHT;
    img_set_clip_rect(0, 0, DEBRIEF_PAGE_WIDTH, DEBRIEF_PAGE_HEIGHT);

    draw_counts(texts.friendly_header, 63, 131, 121, 20, texts.numbers[0], texts.numbers[1]);
    i32 end = PAGE_SINGLE_END;
    if (!network_game()) {
        draw_counts(texts.enemy_header, 245, 50, 50, 200, texts.numbers[2], texts.numbers[3]);
    } else {
        i32 y = PAGE_PLAYERS_TOP;
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
            // Slots without statistics take no room. With two received, the blocks start at 200
            // and 380 and end becomes 560.
            if (!net_statistics_received[s]) continue;
            char built[ASSET_CLASSES][8], lost[ASSET_CLASSES][8];
            for (i32 c = 0; c < ASSET_CLASSES; ++c) {
                std::snprintf(built[c], sizeof built[c], "%3d", slot_built(s, c));
                std::snprintf(lost[c], sizeof lost[c], "%3d", slot_lost(s, c));
            }
            draw_counts(player_name(s), 245, 50, 50, y, built, lost);
            y += PAGE_PLAYER_ROWS;
        }
        end = y;
    }
    p.content_height = draw_snapshot(end);

    // The pop comes first because the next line reads the size of the restored target to open the
    // clip for it.
    img_pop_target();
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

void shell_free_debrief_art() {
    free_picture(&debrief_page.image);
    debrief_page.content_height = 0;
    free_picture(&art.background);
    for (auto& looks : art.buttons)
        for (Image& look : looks) free_picture(&look);
    for (Image* image : {&art.arrow_up, &art.arrow_down, &art.arrow_up_hover, &art.arrow_down_hover, &art.arrow_corner,
                         &art.slider, &art.window, &art.missile, &art.smoke, &art.explosion})
        free_picture(image);
}

void shell_run_debrief(i32 result) {
    if (network_game()) {
        // Sent even when this player stood down; only the wait for the others is left out then.
        // Both come before scoring and before the page is built from the counts.
        net_send_statistics();
        if (result != DEBRIEF_RESULT_STOOD_DOWN) {
            plat_show_network_loading_screen("Waiting for all players to finish:");
            net_wait_for_statistics();
        }
    }

    // load_picture overwrites its image without freeing it, so pictures left from an earlier
    // debrief have to go first.
    shell_free_debrief_art();
    Run run = {};
    run.result = result;
    run.mission = current_mission_number;
    run.stage = STAGE_LAUNCH;
    run.frame = 1;
    img_sprite_anchor_offset[0] = img_sprite_anchor_offset[1] = 0;
    plat_clear_cursor_kind_flag();
    plat_pump_with_cursor(CURSOR_DEFAULT);
    wait_for_escape_then_enter();

    load_art();
    run.missile_frame = run.smoke_frame = run.explosion_frame = 0;
    animation_clock = host_tick_ms();
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    debrief_page.position = PAGE_FIRST_POSITION;
    fill_headers();

    score_mission(run);
    if (next_mission_number == NEXT_MISSION_CAMPAIGN_OVER && debrief_score >= 1) {
        // The campaign's closing page; it may leave other counts or a
        // different follow-up behind.
        if (trigger_switches.win_scripts_name[0] && shell_page_runner) shell_page_runner(trigger_switches.win_scripts_name);
        // Scored again because the counts may have changed; the buttons, texts and record all use
        // this value.
        score_mission(run);
    }
    start_map_number = 0;
    // Runs after the closing page, as it reads next_mission_number, which that page may have
    // changed.
    keep_campaign_progress(run.mission);

    debrief_showing = 1;
    while (!run.done) {
        show_frame(run);
        ++run.frame;
    }
    debrief_showing = 0;

    keep_record(run);
    wait_for_escape_then_enter();
    // Saves after both keep_campaign_progress and keep_record, so one write holds the progress and
    // the scores.
    shell_save_config();
    img_set_text_smoothing(0);
    img_set_text_shadow(0, 0, 0);
    shell_free_debrief_art();
    plat_clear_cursor_kind_flag();
    plat_pump_with_cursor(CURSOR_WAIT);
    // The credits come after the save, so the record does not depend on the player sitting through
    // them.
    if (next_mission_number == NEXT_MISSION_CAMPAIGN_OVER && debrief_credits_runner) debrief_credits_runner();
}
