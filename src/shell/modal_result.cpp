// The mission result popup: won, lost or the special won picture over the
// last frame of the mission, until the player dismisses it.

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/input.h"
#include "shell/modal.h"
#include "ui/modal_frame.h"

namespace {

struct ResultLook {
    const char* picture;
    i32 taunt_row;
};

const ResultLook RESULT_LOST = {"data\\popups\\popupl.tga", 3};
const ResultLook RESULT_WON = {"data\\popups\\popupw.tga", 4};
const ResultLook RESULT_SPECIAL_WON = {"data\\popups\\popupn.tga", 5};
// Any of these ends the popup.
constexpr i32 ENDING_KEYS[] = {VK_ESCAPE, VK_RETURN, VK_F1, VK_SPACE};
constexpr i32 ENDING_KEY_COUNT = sizeof ENDING_KEYS / sizeof ENDING_KEYS[0];
// Picture and button, from the middle of the screen.
constexpr i32 PICTURE_DX = -172, PICTURE_DY = -242;
constexpr i32 BUTTON_DX = 6, BUTTON_DY = 61;

const ResultLook& look_of(i32 kind) {
    if (kind == RESULT_KIND_WON) return RESULT_WON;
    if (kind == RESULT_KIND_SPECIAL_WON) return RESULT_SPECIAL_WON;
    return RESULT_LOST;
}

bool ending_key_held() {
    for (const i32 key : ENDING_KEYS)
        if (plat_key_down(key)) return true;
    return false;
}

}  // namespace

i32 ui_show_result_popup(i32 kind) {
    snd_pause_all_streams();
    i32 w = 0, h = 0;
    if (!plat_get_frame_buffer(&w, &h)) {
        snd_resume_all_streams();
        return 1;
    }
    // What was on screen, a 3D scene included, stays behind the popup.
    ModalBackground background = ui_modal_save_screen();
    const bool art_loaded_here = !popup_art.loaded;
    ui_load_popup_art();
    ImageRecord& button = popup_art.button[POPUP_BUTTON_OK];
    ImageRecord& button_hover = popup_art.button_hover[POPUP_BUTTON_OK];

    const ResultLook& look = look_of(kind);
    ImageRecord picture;
    ui_load_image_record(&picture, look.picture);
    snd_play_random_taunt(look.taunt_row);

    const i32 px = w / 2 + PICTURE_DX, py = h / 2 + PICTURE_DY;
    const i32 bx = w / 2 + BUTTON_DX, by = h / 2 + BUTTON_DY;
    for (;;) {
        const u32 start = host_tick_ms();
        ui_modal_restore_screen(background);
        if (picture.image.pixels) img_blit_keyed(&picture.image, px, py);
        const bool over =
            plat_mouse_in_rect(bx, by, bx + button.image.width - 1, by + button.image.height - 1) != 0;
        ImageRecord& shown = over ? button_hover : button;
        if (shown.image.pixels) img_blit_keyed(&shown.image, bx, by);
        if (over && (mouse_buttons_pressed & MOUSE_LEFT)) {
            snd_play(SFX_VIDGROW, SND_VOLUME_FULL, SND_VOLUME_FULL);
            break;
        }
        if (ending_key_held()) break;
        snd_service();
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
        plat_pump_frame();
    }

    // The last frame stays on screen until the debrief replaces it.
    ui_free_image_record(&picture);
    if (art_loaded_here) ui_free_popup_art();
    ui_modal_free_screen(background);
    snd_resume_all_streams();
    ui_modal_wait_release(ENDING_KEYS, ENDING_KEY_COUNT);
    return 1;
}
