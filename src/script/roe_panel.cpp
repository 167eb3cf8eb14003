// The rules panel: two supply sliders under a scrolling list of the rules,
// each row switched on or off by a click. The skirmish set-up and the lobby
// draw it in their own frame; the editors open it as a screen of its own
// over a copy of theirs until Esc.
#include <cstdio>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "ui/modal_frame.h"

RoePanelHooks roe_panel_hooks = {};
// No row is hovered at first, so entering row 0 also counts as a change and plays the hover sound.
RoePanelState roe_panel = {0, 0, 0, -1};

namespace {

enum : i32 { ART_UP = 0, ART_DOWN = 1, ART_UP_LIT = 2, ART_DOWN_LIT = 3, ART_KNOB = 4, ART_COUNT = 5 };
const char* const art_files[ART_COUNT] = {
    "data\\tgas\\arrowup.tga", "data\\tgas\\arrowdn.tga", "data\\tgas\\arrowups.tga",
    "data\\tgas\\arrowdns.tga", "data\\tgas\\splysld.tga",
};
ImageRecord art[ART_COUNT];
ModalBackground background;

constexpr i32 PANEL_FONT = 4;
constexpr i32 ROW_HEIGHT = 18;
// Half a row, so two steps move the list by one rule.
constexpr i32 SCROLL_STEP = 9;
constexpr i32 ARROW_WIDTH = 12;
constexpr i32 SLIDER_LENGTH = 100;
constexpr i32 PAYLOAD_NOTCH = 25;  // slider pixels per payload step
// The panel is darkened under its text: to black in the mission editor.
constexpr i32 TINT_MISSION_EDITOR = -38;
constexpr i32 TINT_ELSEWHERE = -10;

struct Colour {
    i32 r, g, b;
};
constexpr Colour TEXT_COLOUR = {230, 230, 230};
constexpr Colour SLIDER_HOVER = {230, 30, 30};
constexpr Colour ROW_HOVER = {240, 50, 50};
constexpr Colour DISABLED_COLOUR = {150, 140, 30};

void use_colour(const Colour& c) { img_select_font(PANEL_FONT, c.r, c.g, c.b); }

bool in_editor() { return mission_editor_active || map_editor_active; }

// Only the host of a network game switches the rules; its clients see them.
bool editable() { return net_state == NET_STATE_OFF || net_state == NET_STATE_HOST; }

// True for as long as the button is down, so sliders follow a drag and arrows keep scrolling; rows
// test the pressed flags instead.
bool left_held() { return (mouse_buttons_held & MOUSE_LEFT) != 0; }

void draw_knob(i32 x, i32 y) {
    if (art[ART_KNOB].image.pixels) img_blit_keyed(&art[ART_KNOB].image, x, y);
}

void draw_arrow(i32 which, i32 x, i32 y) {
    if (art[which].image.pixels) img_blit_keyed(&art[which].image, x, y);
}

// A translated text with its underscores shown as blanks.
void draw_words(const char* text, i32 x, i32 y) {
    // The underscores are replaced in a local copy because the translated text sits in a shared
    // buffer.
    char shown[TRANSLATE_BUFFER_SIZE];
    std::snprintf(shown, sizeof shown, "%s", plat_translate_text(text, TRANSLATE_ESCAPED));
    for (char* p = shown; *p; ++p)
        if (*p == '_') *p = ' ';
    img_draw_text_clipped(shown, x, y);
}

void play_selection_sound() {
    if (roe_panel_hooks.play_selection_sound)
        roe_panel_hooks.play_selection_sound();
    else
        snd_play_centred(SFX_BUTTON_ON);
}

i32 list_height() { return roe_rule_count * ROW_HEIGHT; }

void scroll_up() {
    // May step below 0 when the offset is no multiple of 9, for example from 7 to -2; run_pass
    // brings it back to 0 before the rows are drawn.
    if (roe_panel.scroll != 0) roe_panel.scroll -= SCROLL_STEP;
}

void scroll_down() {
    // Lets the offset pass the last useful position; run_pass pulls it back to the list height
    // less the panel height.
    if (roe_panel.scroll < list_height()) roe_panel.scroll += SCROLL_STEP;
}

// Draws both sliders below the list and sets the supply values straight from the mouse position. k
// is the knob's width, and the track starts half a knob in, so the knob's middle lies under the
// pointer. The result is 1 whenever the button is held on a track, even if the value stays the
// same. The caller must have selected the text colour, which the first slider uses unless it is
// hovered.
i32 run_sliders(i32 x, i32 y, i32 w, i32 h, i32 k) {
    (void)w;
    i32 changed = 0;
    char text[TRANSLATE_BUFFER_SIZE * 2];
    const i32 left = x + k / 2, right = left + SLIDER_LENGTH;

    const i32 payload_top = y + h + 7;
    if (editable() && plat_mouse_in_rect(left, payload_top, right, payload_top + 20)) {
        use_colour(SLIDER_HOVER);
        if (left_held()) {
            // Adding 11 before the division moves the switch points to about halfway between
            // notches: 13 pixels along gives 24 / 25 = 0, 14 gives 1, and the far end at 100 gives
            // 111 / 25 = 4, the largest payload allowed.
            roe_supply_amount = (mouse_x - k / 2 - x + 11) / PAYLOAD_NOTCH;
            changed = 1;
        }
    }
    draw_knob(x + PAYLOAD_NOTCH * roe_supply_amount, payload_top);
    std::snprintf(text, sizeof text, "%s = %d", plat_translate_text("Supply Payload Multiplier", TRANSLATE_ESCAPED),
                  roe_supply_amount + 1);
    img_draw_text(text, left + 108, y + h + 21);

    // Undoes the hover colour of the first slider before the second is drawn.
    use_colour(TEXT_COLOUR);
    const i32 armour_top = y + h + 31;
    if (editable() && plat_mouse_in_rect(left, armour_top, right, armour_top + 20)) {
        use_colour(SLIDER_HOVER);
        if (left_held()) {
            // One pixel is one percent, so the 100-pixel track covers 0 to 100.
            roe_supply_damage = mouse_x - k / 2 - x;
            changed = 1;
        }
        if (roe_supply_damage < 1) roe_supply_damage = 0;
    }
    draw_knob(x + roe_supply_damage, armour_top);
    // The translation buffer is shared: the first text is copied before the
    // second is looked up.
    char armour[TRANSLATE_BUFFER_SIZE];
    std::snprintf(armour, sizeof armour, "%s", plat_translate_text("Supply Unit Armor", TRANSLATE_ESCAPED));
    std::snprintf(text, sizeof text, "%s = %d %s", armour, roe_supply_damage,
                  plat_translate_text("percent.", TRANSLATE_ESCAPED));
    img_draw_text(text, left + 108, y + h + 45);
    return changed;
}

// Scrolling does not depend on editable(), so clients of a network game can still read the whole
// list. The wheel works over the list and the arrow column, the buttons only over their own arrow.
// A held button scrolls one step in each pass.
void run_arrows(i32 x, i32 y, i32 w, i32 h) {
    draw_arrow(ART_UP, x + w, y + 2);
    if (plat_mouse_in_rect(x, y + 2, x + w + ARROW_WIDTH, y + h - 2)) {
        if (mouse_wheel_delta > 0) scroll_up();
        if (mouse_wheel_delta < 0) scroll_down();
    }
    if (plat_mouse_in_rect(x + w, y + 2, x + w + ARROW_WIDTH, y + 14)) {
        draw_arrow(ART_UP_LIT, x + w, y + 2);
        if (left_held()) scroll_up();
    }
    draw_arrow(ART_DOWN, x + w, y + h - 32);
    if (plat_mouse_in_rect(x + w, y + h - 32, x + w + ARROW_WIDTH, y + h - 8)) {
        draw_arrow(ART_DOWN_LIT, x + w, y + h - 32);
        if (left_held()) scroll_down();
    }
}

i32 run_rows(i32 x, i32 y, i32 w, i32 h) {
    i32 changed = 0;
    bool hovered_any = false;
    // The 10-pixel inset keeps rows that are partly scrolled out at the edges from reacting to the
    // mouse.
    const bool inside_list = editable() && plat_mouse_in_rect(x + 10, y + 10, x + w - 10, y + h - 10);
    for (i32 i = 0; i < roe_rule_count; ++i) {
        // With a scroll of 36, row 2 lands at y - 36 + 4 + 36 = y + 4, where row 0 sits when
        // nothing is scrolled.
        const i32 top = y - roe_panel.scroll + 4 + ROW_HEIGHT * i;
        RoeEntry& rule = roe_table[i];
        use_colour(TEXT_COLOUR);
        // The hit area is 16 of the 18 pixels, so neighbouring rows cannot both be hovered.
        if (inside_list && plat_mouse_in_rect(x, top, x + w, top + 16)) {
            use_colour(ROW_HOVER);
            hovered_any = true;
            // Sounds once on entering a row, not in each pass the mouse rests there.
            if (roe_panel.hovered_row != i) {
                snd_play(SFX_MOUSE_OVER, sound_effect_level, sound_effect_level);
                roe_panel.hovered_row = i;
            }
            if (mouse_buttons_pressed & MOUSE_LEFT) {
                // A mission file may hold values other than 0 and 1: a click
                // always switches between off and on.
                rule.value = rule.value != 0 ? 0 : 1;
                play_selection_sound();
                changed = 1;
            }
        }
        draw_words(rule.label, x + 10, top + 12);
        // Selected after the label is drawn, so only the word "Disabled" takes this colour, even
        // on a hovered row.
        if (rule.value == 0) use_colour(DISABLED_COLOUR);
        draw_words(rule.value == 0 ? "Disabled" : "Enabled", x + w - 80, top + 12);
    }
    // Forgets the row once the mouse leaves it, so that coming back to the same row sounds again.
    if (!hovered_any) roe_panel.hovered_row = -1;
    return changed;
}

// One pass of the panel, drawn into the frame being built.
i32 run_pass(i32 x, i32 y) {
    const i32 w = roe_panel.width, h = roe_panel.height;
    // Without knob art the width counts as 0 and the sliders still work, with their tracks
    // starting at x.
    const i32 k = art[ART_KNOB].image.pixels ? art[ART_KNOB].image.width : 0;
    const TextState saved_text = text_state;

    const i32 tint = mission_editor_active ? TINT_MISSION_EDITOR : TINT_ELSEWHERE;
    img_tint_rect(x, y, w + 16, h, tint, tint, tint);
    use_colour(TEXT_COLOUR);
    i32 changed = run_sliders(x, y, w, h, k);
    run_arrows(x, y, w, h);

    // Set only now because the sliders lie below this rectangle and the arrows to its right; from
    // here on, rows scrolled past the edges are cut off.
    img_set_clip_rect(x, y, w, h);
    // Corrects the offset after the arrows have moved it and before the rows use it. The order of
    // the two tests matters: 10 rules are 180 pixels high, so in a panel of 200 the first gives
    // -20 and the second makes it 0.
    if (h + roe_panel.scroll > list_height()) roe_panel.scroll = list_height() - h;
    if (roe_panel.scroll < 1) roe_panel.scroll = 0;
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 2, 2);
    changed |= run_rows(x, y, w, h);

    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    text_state = saved_text;
    return changed;
}

}  // namespace

void roe_load_panel_images(i32 width, i32 height) {
    roe_panel.width = width;
    roe_panel.height = height;
    roe_panel.scroll = 0;
    // The editors open the panel over their own picture, which it keeps to
    // draw under every frame.
    if (in_editor()) {
        // Releases the picture kept from an earlier opening before a new one takes its place.
        ui_modal_free_screen(background);
        background = ui_modal_save_screen();
    }
    for (i32 i = 0; i < ART_COUNT; ++i)
        if (!art[i].image.pixels) ui_load_image_record(&art[i], art_files[i]);
}

void roe_free_panel_images() {
    ui_modal_free_screen(background);
    for (ImageRecord& a : art)
        if (a.image.pixels) ui_free_image_record(&a);
}

i32 roe_run_panel(i32 x, i32 y) {
    // Outside the editors the caller owns the frame: it pumps input, presents, and calls again for
    // the next pass.
    if (!in_editor()) return run_pass(x, y);
    roe_panel.scroll = 0;
    i32 changed = 0;
    for (;;) {
        const u32 start = host_tick_ms();
        plat_pump_frame();
        // Each pass tints what is already on the screen, so without a fresh copy of the picture
        // the panel would grow darker frame by frame.
        if (background.pixels) {
            img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
            ui_modal_restore_screen(background);
        }
        // Gathers changes over all passes, so one made early is still reported on leaving.
        changed |= run_pass(x, y);
        plat_present_frame();
        if (plat_key_down(VK_ESCAPE)) break;
        ui_modal_pace(start, MODAL_FRAME_MS);
    }
    const i32 escape = VK_ESCAPE;
    // Waits for Esc to come up, so the key press that closed the panel is not also taken by the
    // editor beneath.
    ui_modal_wait_release(&escape, 1);
    return changed;
}
