// The command vocabulary and the row of command buttons the selected-unit
// and task-force panels share: layouts, hot keys, the blinking prompts and
// the buttons themselves.
#include "ui/command_panel.h"

#include <cstdio>

#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/shade.h"
#include "media/sound_fx.h"
#include "net/chat.h"
#include "platform/input.h"
#include "sim/mission_state.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/hud_roster.h"
#include "ui/hud_view_input.h"
#include "ui/order_lines.h"
#include "ui/selection.h"

const char hud_command_names[COMMAND_CODE_COUNT][COMMAND_NAME_SIZE] = {
    "No Command", "Attack",       "Patrol in Location", "Move",   "Sabotage",       "Return To Base",
    "Support/Protect", "Search and Destroy", "Move", "Patrol", "Move/Base",      "Build",
    "Drop",       "Suicide Attack", "Move Supply",      "Stage",  "Sabotage",       "Drop Supply",
    "Supply Location", "ATTACK TRIGGER", "", "Supply A Unit", "Track", "Locate", "Deploy a unit",
    "Locate",     "Locate",       "Locate",             "Locate",
};
// Indexed by command code.
const char hud_command_keys[] = " APMSROS   BDS        FLD";

// Slot 0 is never shown, slot 1 is always Track and slot 2 never Locate.
const i32 hud_button_layouts[LAYOUT_COUNT][PANEL_SLOTS] = {
    {-1, 22, -23, 1, 2, 3, 5, -4, 6, -7},     // A: default units
    {-1, 22, -23, -1, -2, 3, 5, -4, -6, 12},  // B: layers, loaded weaponless transports
    {-1, 22, -23, -1, -2, 3, 5, -4, -6, -7},  // C: empty weaponless transports
    {-1, 22, -23, 1, 2, 3, 5, -4, -6, -7},    // D: empty armed transports
    {-1, 22, -23, 1, 2, 3, 5, -4, -6, 12},    // E: loaded armed transports
    {-1, 22, -23, -1, -2, 3, -5, 18, 21, -7}, // F: supply carriers
    {-1, 22, -23, -1, -2, -3, 19, -4, -6, -7},// G: supply carriers standing by
    {-1, 22, -23, -1, -2, 3, -5, -4, -6, -7}, // H: units in container state 4
    {-1, 22, -23, 1, -2, 3, 5, 4, -6, -7},    // I: saboteurs
    {-1, 22, -23, -1, -2, 3, 5, -4, -6, -11}, // J: builders that move
    {-1, 22, -23, -1, -2, -3, -5, -4, -6, -11},  // K: builders that stand
    {-1, 22, -23, -1, -2, 3, 5, -4, -6, -24},    // L: producers of spawned units that move
    {-1, 22, -23, -1, -2, -3, -5, -4, -6, -24},  // M: producers of spawned units that stand
    {-1, 22, -23, -1, 2, 3, 5, -4, -6, -7},   // N: scouts
    {-1, 22, -23, -1, 2, -3, -5, -4, -6, -7}, // O: commanders
    {-1, 22, -23, 1, -2, -3, -5, -4, -6, -7}, // P: fire units
    {-1, 22, -23, 1, -2, 3, 5, -4, -6, 12},   // Q: layers with a second weapon
    {-1, 22, -23, 1, 2, 3, 5, 4, 6, -7},      // R: waders
    {-1, 22, -23, -1, 2, 3, 5, 13, 6, -7},    // S: coupled infantry
};
// Equal to layout A but a table of its own: a change to one does not reach the other.
const i32 task_force_layout[PANEL_SLOTS] = {-1, 22, -23, 1, 2, 3, 5, -4, 6, -7};

i32 remembered_command = -1;
// Shared by all texts given to hud_blink_prompt, so one that replaces another carries on in the
// same phase.
i32 prompt_counter = 0;
// While set, chosen_x and chosen_y hold the open command's location; their values mean nothing
// otherwise.
i32 location_chosen = 0;
i32 chosen_x = 0, chosen_y = 0;

namespace {

constexpr i32 PANEL_X = 504, PANEL_Y = 482;  // the plate, from the panel origin
constexpr i32 PANEL_W = 296, PANEL_H = 118;
constexpr i32 BUTTON_X = 507, BUTTON_Y = 514, BUTTON_STEP_X = 36, BUTTON_STEP_Y = 30;
constexpr i32 BUTTON_W = 32, BUTTON_H = 24;
constexpr i32 BUTTONS_PER_ROW = 7;
constexpr i32 PROMPT_BLINK = 16, PROMPT_ON = 7;


// A code without a picture gets icon 0, and nothing is drawn if that is missing too. The last
// three arguments shift the colours; zeros draw the icon plain.
void draw_button(i32 code, i32 x, i32 y, i32 dr, i32 dg, i32 db) {
    Image* icon = code > 0 && code < COMMAND_ICON_COUNT && hud_command_icon_table[code].pixels
                      ? &hud_command_icon_table[code]
                      : &hud_command_icon_table[0];
    if (!icon->pixels) return;
    img_blit_scaled_tinted_clipped(icon, x, y, BUTTON_W, BUTTON_H, dr, dg, db);
}

}  // namespace

// A positive code shows the button; a negative one hides it while the slots after it keep their
// numbers.
bool hud_layout_shows(const i32* layout, i32 slot) { return slot >= 0 && slot < PANEL_SLOTS && layout[slot] > 0; }

// Opens the slot that holds the code, not the code itself: in layout A, R belongs to code 5, which
// stands in slot 6, so mode 6 opens. If two shown codes share a letter the later slot wins, so a
// layout should show only one of codes 4, 7 and 13, which all use S.
void hud_handle_command_hotkeys(const i32* layout) {
    if (net_chat_open || plat_key_down(VK_CONTROL) || plat_key_down(VK_MENU)) return;
    // Leaves out the terminating zero, so that a code past the last letter has no key.
    constexpr i32 keys = static_cast<i32>(sizeof hud_command_keys) - 1;
    for (i32 slot = 0; slot < PANEL_SLOTS; ++slot) {
        const i32 code = layout[slot];
        if (code <= 0 || code >= keys || hud_command_keys[code] == ' ') continue;
        if (plat_key_pressed(hud_command_keys[code])) hud_command_mode = slot;
    }
}

void hud_blink_prompt(const char* text, i32 draw) {
    // Phases 0 to 6 are dark and 7 to 15 show the text. The sound and the counter go on when draw
    // is 0, so the rhythm does not depend on drawing.
    const i32 phase = prompt_counter % PROMPT_BLINK;
    if (draw && phase >= PROMPT_ON) {
        img_set_text_shadow(1, 1, 1);
        img_draw_text(text, view_width / 2 - 100, 32);
        img_set_text_shadow(0, 0, 0);
    }
    if (phase == PROMPT_ON) snd_play_centred(SFX_TARGET);
    ++prompt_counter;
}

void hud_claim_panel_plate() {
    // The corners are inclusive, hence the - 1: 296 pixels from 504 end at 799.
    ui_add_hot_rect(panel_x + PANEL_X, panel_y + PANEL_Y, panel_x + PANEL_X + PANEL_W - 1,
                    panel_y + PANEL_Y + PANEL_H - 1);
}

void hud_draw_panel_plate() {
    Image& plate = hud_art[HUD_ART_PANEL_PLATE];
    if (plate.pixels) img_blit_keyed(&plate, panel_x + PANEL_X, panel_y + PANEL_Y);
}

// Runs twice over the layout: the first pass finds out whether the pointer is on a button, which
// the second must know before it draws the active one. Hidden slots take no room, so n counts
// shown buttons only: slot 6 of layout A is the fifth shown, n = 4, at x = 507 + 4 * 36 = 651 from
// the panel origin.
ButtonRow hud_run_command_buttons(const i32* layout, i32 draw, const i32 active_tint[3]) {
    ButtonRow result{};
    const auto button_x = [](i32 n) { return panel_x + BUTTON_X + (n % BUTTONS_PER_ROW) * BUTTON_STEP_X; };
    const auto button_y = [](i32 n) { return panel_y + BUTTON_Y + (n / BUTTONS_PER_ROW) * BUTTON_STEP_Y; };
    // The open mode's button is marked only while the pointer rests on no
    // button: over one, the row shows plainly what a click would do.
    for (i32 slot = 0, n = 0; slot < PANEL_SLOTS; ++slot) {
        if (layout[slot] <= 0) continue;
        const i32 x = button_x(n), y = button_y(n);
        ++n;
        if (plat_mouse_in_rect(x, y, x + BUTTON_W - 1, y + BUTTON_H - 1)) result.hovered = true;
    }
    i32 n = 0;
    // Read before the loop, so a mode opened by a click inside it is treated as active only from
    // the next call on.
    const i32 active = hud_command_mode == PICKING_ATTACK_MODE ? 3 : hud_command_mode;
    for (i32 slot = 0; slot < PANEL_SLOTS; ++slot) {
        const i32 code = layout[slot];
        if (code <= 0) continue;
        const i32 x = button_x(n), y = button_y(n);
        ++n;
        const bool over = plat_mouse_in_rect(x, y, x + BUTTON_W - 1, y + BUTTON_H - 1) != 0;
        if (hud_command_mode == 0) {
            if (!over) {
                if (draw) draw_button(code, x, y, 0, 0, 0);
                continue;
            }
            std::snprintf(hover_text, sizeof hover_text, "\x84%c%c%c%s", 40, 150, 192,
                          code < COMMAND_CODE_COUNT ? hud_command_names[code] : "");
            hud_caption_on = 1;
            if (plat_mouse_clicked_in_rect(x, y, x + BUTTON_W - 1, y + BUTTON_H - 1, MOUSE_LEFT)) {
                snd_play_centred(SFX_CONTROL_BUTTON);
                if (draw) draw_button(code, x, y, -4, 8, -4);
                // Set inside the loop, so the slots still to come take the path of an open mode:
                // they are drawn plain, and one click cannot open two.
                hud_command_mode = slot;
                location_chosen = 0;
                chosen_x = chosen_y = 0;
                // Slot 0 is hidden in all the layouts, which leaves 0 free to mean that nothing
                // was chosen.
                result.chosen = slot;
                continue;
            }
            if (draw) draw_button(code, x, y, 8, -4, -4);
            continue;
        }
        if (slot == active) {
            if (draw && !result.hovered) draw_button(code, x, y, active_tint[0], active_tint[1], active_tint[2]);
            else if (draw) draw_button(code, x, y, 0, 0, 0);
            // Either mouse button cancels, while opening a command takes the left one.
            if (plat_mouse_clicked_in_rect(x, y, x + BUTTON_W - 1, y + BUTTON_H - 1, MOUSE_LEFT | MOUSE_RIGHT))
                result.cancelled = true;
        } else if (draw) {
            draw_button(code, x, y, 0, 0, 0);
        }
    }
    // The mode is cleared only after the loop; cleared earlier, the remaining buttons would be
    // handled as if no command had been open.
    if (result.cancelled) {
        snd_play_centred(SFX_CANCEL);
        hud_command_mode = attack_mode = hud_pick_pending = 0;
    }
    return result;
}

// Keeps the first click: later ones do not move the location until hud_end_command_mode, a newly
// clicked button or hud_reset_panels clears the flag. Panels stay out of it only if they have
// registered their hot rectangles.
bool hud_view_location_taken() {
    if (location_chosen) return true;
    if (ui_hot_rect_recently_under_mouse() || !plat_mouse_clicked_in_rect(0, 0, view_width, view_height, MOUSE_LEFT)) return false;
    location_chosen = 1;
    chosen_x = mouse_world_x;
    chosen_y = mouse_world_y;
    return true;
}

void hud_end_command_mode() {
    hud_command_mode = 0;
    // The coordinates stay behind; without the flag they no longer count.
    location_chosen = 0;
}

void hud_drop_selection_and_modes() {
    hud_command_mode = attack_mode = hud_pick_pending = 0;
    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
}

void hud_reset_panels() {
    remembered_command = -1;
    // From 0, the first prompt afterwards stays dark for 7 frames before it shows and sounds.
    prompt_counter = 0;
    location_chosen = 0;
    chosen_x = chosen_y = 0;
    info_package = info_class = info_unit = 0;
    hud_portrait_request = {};
    hud_reset_deploy_panel();
    roster_scroll = target_scroll = target_count = 0;
}
