// The one-line text entry of save names, the lobby and the editors.
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "map/editor_state.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "shell/modal.h"
#include "ui/modal_frame.h"
#include "sim/sim_step.h"

namespace {

// A key types its plain character, or its shifted one while Shift is held;
// 0 types nothing (the punctuation keys have no plain characters, but for
// the full stop, main or keypad, without which nobody types an address).
struct EntryKey {
    u8 vk;
    char plain;
    char shifted;
};

// Tested in this order each pass.
constexpr EntryKey TEXT_ENTRY_KEYS[] = {
    {'A', 'A', 'A'}, {'B', 'B', 'B'}, {'C', 'C', 'C'}, {'D', 'D', 'D'}, {'E', 'E', 'E'}, {'F', 'F', 'F'},
    {'G', 'G', 'G'}, {'H', 'H', 'H'}, {'I', 'I', 'I'}, {'J', 'J', 'J'}, {'K', 'K', 'K'}, {'L', 'L', 'L'},
    {'M', 'M', 'M'}, {'N', 'N', 'N'}, {'O', 'O', 'O'}, {'P', 'P', 'P'}, {'Q', 'Q', 'Q'}, {'R', 'R', 'R'},
    {'S', 'S', 'S'}, {'T', 'T', 'T'}, {'U', 'U', 'U'}, {'V', 'V', 'V'}, {'W', 'W', 'W'}, {'X', 'X', 'X'},
    {'Y', 'Y', 'Y'}, {'Z', 'Z', 'Z'}, {'1', '1', '!'}, {'2', '2', '@'}, {'3', '3', '#'}, {'4', '4', '$'},
    {'5', '5', '%'}, {'6', '6', '^'}, {'7', '7', '&'}, {'8', '8', '*'}, {'9', '9', '('}, {'0', '0', ')'},
    {VK_SPACE, ' ', ' '}, {VK_OEM_MINUS, 0, '_'}, {VK_OEM_PLUS, 0, '+'}, {VK_OEM_4, 0, '{'},
    {VK_OEM_6, 0, '}'}, {VK_OEM_1, 0, ':'}, {VK_OEM_7, 0, '"'}, {VK_OEM_COMMA, 0, '<'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, 0, '?'}, {VK_OEM_3, 0, '`'}, {VK_OEM_5, 0, '\\'},
    {VK_DECIMAL, '.', '.'},
};

// A held key types again after this long.
constexpr u32 KEY_REPEAT_MS = 250;
// The cursor shows for this many passes, then hides for as many.
constexpr i32 BLINK_PASSES = 4;
constexpr i32 EDITOR_TINT_HEIGHT = 12;
constexpr u32 TICK_REPORT_MS = 1000;
constexpr char CURSOR = '_';

// Typed text plus the cursor and the end.
char text_entry_buffer[TEXT_ENTRY_BUFFER_SIZE + 2];

bool in_editor() { return map_editor_active || mission_editor_active; }

u16 pixel_left_of(i32 x, i32 y) {
    i32 w = 0, h = 0;
    const u16* frame = plat_get_frame_buffer(&w, &h);
    if (!frame || x < 1 || x > w || y < 0 || y >= h) return 0;
    return frame[static_cast<i64>(y) * w + x - 1];
}

}  // namespace

char* ui_edit_text_line(i32 x, i32 y, i32 width, i32 height, char* text, i32 length) {
    // Room in the caller's buffer and in ours, one byte each for the end.
    i32 limit = length - 1;
    if (limit > TEXT_ENTRY_BUFFER_SIZE - 1) limit = TEXT_ENTRY_BUFFER_SIZE - 1;
    if (limit < 0) limit = 0;

    plat_pump_frame();
    ModalBackground background = ui_modal_save_screen();
    const u16 field_colour = pixel_left_of(x, y);
    const i32 field_top = y - img_text_baseline();

    i32 count = 0;
    if (text)
        while (count < limit && text[count] != '\0') {
            text_entry_buffer[count] = text[count];
            ++count;
        }
    text_entry_buffer[count] = CURSOR;
    text_entry_buffer[count + 1] = '\0';
    img_draw_text(text_entry_buffer, x, y);
    plat_present_frame();

    bool accepted = plat_key_down(VK_BACK) != 0;
    u32 last_report = host_tick_ms();
    for (i32 pass = 0; !accepted; ++pass) {
        const u32 start = host_tick_ms();
        plat_pump_frame();
        snd_service();
        if (net_state != NET_STATE_OFF && !in_editor()) {
            net_receive_messages();
            if (host_tick_ms() - last_report >= TICK_REPORT_MS) {
                net_send_tick_report(simulation_tick);
                last_report = host_tick_ms();
            }
        }
        if (plat_key_down(VK_BACK) && count > 0) {
            --count;
            ui_modal_wait_release_or(VK_BACK, KEY_REPEAT_MS);
        }
        const bool shift = plat_key_down(VK_SHIFT) != 0;
        for (const EntryKey& k : TEXT_ENTRY_KEYS) {
            if (count >= limit || !plat_key_down(k.vk)) continue;
            const char c = shift ? k.shifted : k.plain;
            if (c == 0) continue;
            text_entry_buffer[count++] = c;
            ui_modal_wait_release_or(k.vk, KEY_REPEAT_MS);
        }

        const bool cursor_shown = (pass / BLINK_PASSES) % 2 == 0;
        text_entry_buffer[count] = cursor_shown ? CURSOR : '\0';
        text_entry_buffer[count + 1] = '\0';
        ui_modal_restore_screen(background);
        if (in_editor()) {
            img_fill_rect(x, field_top, width, height, field_colour);
            if (cursor_shown) {
                img_tint_rect(x, field_top, img_text_width(text_entry_buffer), EDITOR_TINT_HEIGHT, 8, -8, -8);
                snd_play(SFX_DIALOG, SND_VOLUME_FULL, SND_VOLUME_FULL);
            }
        }
        img_draw_text(text_entry_buffer, x, y);
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
        if (plat_key_down(VK_ESCAPE)) break;
        if (plat_key_down(VK_RETURN)) accepted = true;
    }

    text_entry_buffer[count] = '\0';
    ui_modal_restore_screen(background);
    plat_present_frame();
    ui_modal_free_screen(background);
    const i32 ending_keys[] = {VK_ESCAPE, VK_RETURN};
    ui_modal_wait_release(ending_keys, 2);
    if (text && length > 0) std::memcpy(text, text_entry_buffer, static_cast<size_t>(count) + 1);
    return accepted && count > 0 ? text_entry_buffer : nullptr;
}
