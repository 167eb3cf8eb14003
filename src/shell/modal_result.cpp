// The mission result popup: won, lost or the special won picture over the
// last frame of the mission, until the player dismisses it.
#include <cstring>
#include <initializer_list>

#include "host/clock.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "script/popup.h"
#include "shell/modal.h"
#include "shell/modal_internal.h"

namespace {

struct ResultLook {
    const char* picture;
    i32 taunt_row;
};

const ResultLook RESULT_LOST = {"data\\popups\\popupl.tga", 3};
const ResultLook RESULT_WON = {"data\\popups\\popupw.tga", 4};
const ResultLook RESULT_SPECIAL_WON = {"data\\popups\\popupn.tga", 5};
constexpr const char RESULT_BUTTON[] = "data\\popups\\tbutok.tga";
constexpr const char RESULT_BUTTON_HOVER[] = "data\\popups\\tbutokh.tga";

constexpr u32 CAPTURE_KEY = 31775;
// Picture and button, from the middle of the screen.
constexpr i32 PICTURE_DX = -172, PICTURE_DY = -242;
constexpr i32 BUTTON_DX = 6, BUTTON_DY = 61;

const ResultLook& look_of(i32 kind) {
    if (kind == RESULT_KIND_WON) return RESULT_WON;
    if (kind == RESULT_KIND_SPECIAL_WON) return RESULT_SPECIAL_WON;
    return RESULT_LOST;
}

void load(ImageRecord* record, const char* path) {
    *record = {};
    std::strncpy(record->path, path, IMAGE_PATH_SIZE - 1);
    img_load_image(path, &record->image);
}

bool ending_key_held() {
    for (const i32 key : {static_cast<i32>(VK_ESCAPE), static_cast<i32>(VK_RETURN), static_cast<i32>(VK_F1),
                          static_cast<i32>(VK_SPACE)})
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
    ImageRecord capture = {};
    capture.image.pixels = static_cast<u16*>(plat_alloc(w * h * 2));
    popup_capture_screen_rect(&capture, 0, 0, w, h);
    capture.image.colour_key = CAPTURE_KEY;

    const ResultLook& look = look_of(kind);
    ImageRecord picture, button, button_hover;
    load(&picture, look.picture);
    load(&button, RESULT_BUTTON);
    load(&button_hover, RESULT_BUTTON_HOVER);
    snd_play_random_taunt(look.taunt_row);

    const i32 px = w / 2 + PICTURE_DX, py = h / 2 + PICTURE_DY;
    const i32 bx = w / 2 + BUTTON_DX, by = h / 2 + BUTTON_DY;
    for (;;) {
        const u32 start = host_tick_ms();
        img_blit(&capture.image, 0, 0);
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
    for (ImageRecord* r : {&picture, &button, &button_hover, &capture}) plat_free_ptr(r->image.pixels);
    snd_resume_all_streams();
    const i32 held_keys[] = {VK_ESCAPE, VK_RETURN, VK_F1, VK_SPACE};
    ui_modal_wait_release(held_keys, 4);
    return 1;
}
