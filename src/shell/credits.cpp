/*
 * Shows a text file as lines rising over a darkened picture, then fades a burst of light over the
 * same picture. The slots form a ring: one that leaves the top goes back below the screen and
 * takes the next line from the file, so text is read only as it is needed. The roll holds the
 * style of the latest FONTSET line, and each slot gets a copy when it is filled. The end of the
 * file, Escape or Space ends the roll; the flash follows each of these, and also runs when the
 * text file cannot be opened.
 */
#include "shell/credits.h"

#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/draw_target.h"
#include "platform/files.h"
#include "platform/input.h"
#include "shell/text_lines.h"
#include "sim/effects.h"
#include "ui/hud_clocks.h"
#include "ui/modal_frame.h"

namespace {

constexpr const char CREDITS_FILE[] = "data\\credits.txt";
constexpr const char CREDITS_FONT_FILE[] = "data\\fonts\\graphs.tga";
constexpr const char CREDITS_BACKGROUND[] = "data\\tgas\\jfldng.tga";
constexpr const char CREDITS_MUSIC[] = "data\\sounds\\credits.vag";
constexpr i32 CREDITS_FONT = 14;
constexpr i32 LINE_SIZE = 256;

// The slots start below the screen, one line apart; until the first of them
// has scrolled off the top they move a line a frame, then two pixels.
constexpr i32 FIRST_SLOT_Y = 640, SLOT_SPACING = 40;
constexpr i32 OFF_THE_TOP = -39;
constexpr i32 FAST_STEP = 40, SCROLL_STEP = 2;
constexpr i32 CENTRE_X = 400;
constexpr i32 BACKGROUND_DARKENING = 8;
constexpr u32 ROLL_FRAME_MS = 10;

constexpr i32 FLASH_START = 1600, FLASH_END = 100, FLASH_STEP = 20, FLASH_SCALE = 32;
constexpr u32 FLASH_FRAME_MS = 32;

// Cuts the text to the slot's 63 characters. It is passed as an argument, not as the format, so a
// percent sign in the credits prints as itself.
void set_text(CreditsSlot* slot, const char* text) { std::snprintf(slot->text, sizeof slot->text, "%s", text); }

struct Roll {
    CreditsSlot slots[CREDITS_SLOTS];
    CreditsStyle style;
    ImageRecord background;
    bool started;
    bool stop;
};

void draw_background(Roll& r) {
    if (r.background.image.pixels) img_blit(&r.background.image, 0, 0);
    img_tint_rect(0, 0, draw_target.width, draw_target.height, -BACKGROUND_DARKENING, -BACKGROUND_DARKENING,
                  -BACKGROUND_DARKENING);
}

void roll_slot(Roll& r, CreditsSlot& slot, FILE* file) {
    // The first slot goes from 640 to -40 in 17 fast frames, all with empty text, and is filled on
    // the next. On a 600-high target it returns to 640, a trip of 680 or 17 slots of 40, which
    // keeps the lines evenly spaced.
    if (slot.y < OFF_THE_TOP) {
        slot.y = draw_target.height + SLOT_SPACING;
        r.started = true;
        if (!shell_read_credits_line(file, &r.style, &slot)) r.stop = true;
    }
    if (plat_key_down(VK_ESCAPE) || plat_key_down(VK_SPACE)) r.stop = true;
    img_select_font(slot.style.font, slot.style.red, slot.style.green, slot.style.blue);
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 2, 2);
    img_draw_text(slot.text, CENTRE_X - img_text_width(slot.text) / 2, slot.y);
    if (slot.sound) {
        snd_play_taunt(slot.sound, 0);
        // The slot is drawn again on every frame, so the sound is cleared to play once per line.
        slot.sound = 0;
    }
    slot.y -= r.started ? SCROLL_STEP : FAST_STEP;
}

void roll(Roll& r, FILE* file) {
    u32 frame_start = host_tick_ms();
    while (!r.stop) {
        snd_play_file_on_stream(CREDITS_MUSIC, 0);
        snd_service();
        draw_background(r);
        for (CreditsSlot& slot : r.slots) roll_slot(r, slot, file);
        plat_present_frame();
        ui_modal_pace(frame_start, ROLL_FRAME_MS);
        frame_start = host_tick_ms();
        plat_pump_frame();
    }
}

// The flash fades from white over the background; nothing skips it.
void flash(Roll& r) {
    screen_flash = FLASH_START;
    snd_play(SFX_HUGE_EXPLOSION, sound_effect_level, sound_effect_level);
    hud_load_light_filter();
    while (screen_flash > FLASH_END) {
        const u32 frame_start = host_tick_ms();
        snd_service();
        draw_background(r);
        // Runs from 1600 / 32 = 50 down to 120 / 32 = 3 over 75 frames.
        const i32 light = screen_flash / FLASH_SCALE;
        img_tint_rect(0, 0, draw_target.width, draw_target.height, light, light, light);
        screen_flash -= FLASH_STEP;
        plat_present_frame();
        ui_modal_pace(frame_start, FLASH_FRAME_MS);
        plat_pump_frame();
    }
    hud_free_light_filter();
}

}  // namespace

i32 shell_read_credits_line(FILE* file, CreditsStyle* style, CreditsSlot* slot) {
    // y is left alone: the caller places the slot.
    slot->style = *style;
    slot->sound = 0;
    slot->text[0] = '\0';
    char line[LINE_SIZE];
    char word[LINE_SIZE];
    for (;;) {
        if (!shell_read_text_line(file, line, LINE_SIZE)) return 0;
        if (std::strstr(line, "FONTSET")) {
            // Scanning into a copy keeps the old value of any number the line lacks.
            CreditsStyle s = *style;
            std::sscanf(line, "%255s %d %d %d %d", word, &s.font, &s.red, &s.green, &s.blue);
            *style = slot->style = s;
            continue;
        }
        if (std::strstr(line, "SOUNDLINE")) {
            std::sscanf(line, "%255s %d", word, &slot->sound);
            // The line after SOUNDLINE is taken as text whatever it says, so a keyword there would
            // be shown.
            if (!shell_read_text_line(file, line, LINE_SIZE)) return 0;
            set_text(slot, line);
            return 1;
        }
        set_text(slot, std::strstr(line, "BLANKLINE") ? "\n\n" : line);
        return 1;
    }
}

void shell_run_credits() {
    img_load_font(CREDITS_FONT, img_image_exists(CREDITS_FONT_FILE) ? CREDITS_FONT_FILE : nullptr);
    Roll r = {};
    ui_load_image_record(&r.background, CREDITS_BACKGROUND);
    FILE* file = plat_open_data_file(CREDITS_FILE, "rb");
    if (file) {
        for (i32 k = 0; k < CREDITS_SLOTS; ++k) r.slots[k].y = FIRST_SLOT_Y + SLOT_SPACING * k;
        roll(r, file);
        plat_close_data_file(file);
    }
    flash(r);
    ui_free_image_record(&r.background);
    img_free_font(CREDITS_FONT);
}
