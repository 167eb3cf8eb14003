/*
 * Loads and frees the one set of pictures that both popups draw from. Loading also settles which
 * box is in use and leaves the answer in font_lookup_found, which popup_button_row reads, so it
 * has to come before a box is composed. The loaded flag makes a second load do nothing; there is
 * no count of users, so a popup frees the set only if it loaded it.
 */
#include <cstring>

#include "media/font.h"
#include "media/image.h"
#include "script/popup.h"
#include "ui/modal_frame.h"

PopupArt popup_art = {};

namespace {

constexpr const char POPUP_BOX[] = "data\\popups\\popup.tga";
constexpr const char POPUP_BOX_LARGE[] = "data\\popups\\popupb.tga";
// Indexed by POPUP_BUTTON_*: page, Yes, No, OK, the same order as the hover table.
constexpr const char* const POPUP_BUTTON_FILES[POPUP_BUTTON_COUNT] = {
    "data\\popups\\tbut1.tga", "data\\popups\\tbutyes.tga", "data\\popups\\tbutno.tga", "data\\popups\\tbutok.tga"};
constexpr const char* const POPUP_BUTTON_HOVER_FILES[POPUP_BUTTON_COUNT] = {
    "data\\popups\\tbut1h.tga", "data\\popups\\tbutyesh.tga", "data\\popups\\tbutnoh.tga", "data\\popups\\tbutokh.tga"};

}  // namespace

void ui_load_popup_art() {
    if (popup_art.loaded) return;
    const char* box = POPUP_BOX;
    if (font_lookup_found && img_image_exists(POPUP_BOX_LARGE))
        box = POPUP_BOX_LARGE;
    else
        font_lookup_found = 0;
    ui_load_image_record(&popup_art.box, box);
    for (i32 i = 0; i < POPUP_BUTTON_COUNT; ++i) {
        ui_load_image_record(&popup_art.button[i], POPUP_BUTTON_FILES[i]);
        ui_load_image_record(&popup_art.button_hover[i], POPUP_BUTTON_HOVER_FILES[i]);
    }
    popup_art.loaded = 1;
}

void ui_free_popup_art() {
    ui_free_image_record(&popup_art.box);
    for (i32 i = 0; i < POPUP_BUTTON_COUNT; ++i) {
        ui_free_image_record(&popup_art.button[i]);
        ui_free_image_record(&popup_art.button_hover[i]);
    }
    popup_art.loaded = 0;
}

