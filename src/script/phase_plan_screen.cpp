// The "Phase Plan" screen: every phase of the mission with its text and how
// far it has come, opened from the menu pages or over the game.
#include "script/phase_plan_screen.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "script/triggers.h"
#include "ui/hotkeys.h"
#include "ui/modal_frame.h"

namespace {

constexpr const char BACKGROUND_FILE[] = "data\\mnc\\mnd\\tgas\\backmnd.tga";
// The menu pages name the exit button with a blank at the end; the file layer
// finds the file all the same.
constexpr const char EXIT_FILE[] = "data\\mnc\\gamesel\\tgas\\EXbUtt.tga ";
constexpr const char EXIT_LIT_FILE[] = "data\\mnc\\gamesel\\tgas\\EXbutth.tga";
constexpr const char EXIT_MASK_FILE[] = "data\\mnc\\gamesel\\tgas\\buttah.tga";

constexpr i32 EXIT_X = 370, EXIT_Y = 530;
constexpr i32 TITLE_X = 650, TITLE_Y = 64;
constexpr i32 HEADING_Y = 100;
constexpr i32 NUMBER_X = 50, TEXT_X = PHASE_PLAN_TEXT_X, STATUS_X = PHASE_PLAN_STATUS_X;
constexpr i32 FIRST_ROW_Y = 150, ROW_GAP = 16;

struct Colour {
    i32 r, g, b;
};
constexpr Colour TITLE_COLOUR = {30, 115, 180};
constexpr Colour HEADING_COLOUR = {205, 205, 205};
constexpr Colour TEXT_COLOUR = {127, 127, 127};

struct Status {
    const char* word;
    Colour colour;
};
constexpr Status COMPLETE = {"Complete", TITLE_COLOUR};
constexpr Status IN_PROGRESS = {"In Progress", {63, 131, 121}};
constexpr Status INCOMPLETE = {"Incomplete", {245, 50, 50}};

struct ScreenArt {
    ImageRecord background, exit, exit_lit, mask;
};

void load_art(ScreenArt& art) {
    ui_load_image_record(&art.background, BACKGROUND_FILE);
    ui_load_image_record(&art.exit, EXIT_FILE);
    ui_load_image_record(&art.exit_lit, EXIT_LIT_FILE);
    ui_load_image_record(&art.mask, EXIT_MASK_FILE);
}

void free_art(ScreenArt& art) {
    ui_free_image_record(&art.background);
    ui_free_image_record(&art.exit);
    ui_free_image_record(&art.exit_lit);
    ui_free_image_record(&art.mask);
}

void text_in(i32 slot, const Colour& c, const char* text, i32 x, i32 y) {
    img_select_font(slot, c.r, c.g, c.b);
    img_draw_text(text, x, y);
}

// The mask weighs the button's pixels; a mask of another size than the
// button would be read past its end, so the button is then mixed half and half.
void draw_exit(ScreenArt& art, bool lit) {
    Image& button = lit ? art.exit_lit.image : art.exit.image;
    const Image& mask = art.mask.image;
    const bool fits = mask.pixels && mask.width == button.width && mask.height == button.height;
    img_blit_translucent(&button, fits ? mask.pixels : nullptr, EXIT_X, EXIT_Y);
}

bool over_exit(const ScreenArt& art) {
    const Image& b = art.exit.image;
    return b.width > 0 && b.height > 0 && plat_mouse_in_rect(EXIT_X, EXIT_Y, EXIT_X + b.width - 1, EXIT_Y + b.height - 1);
}

void draw_phases(i32 slot) {
    const i32 current = phase_plan.current_phase;
    // Phase names and texts are kept for PHASE_SLOTS phases only.
    const i32 last = phase_plan.last_phase < PHASE_SLOTS ? phase_plan.last_phase : PHASE_SLOTS - 1;
    i32 y = FIRST_ROW_Y;
    for (i32 n = 1; n <= last; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d.", n);
        text_in(slot, TEXT_COLOUR, number, NUMBER_X, y);
        text_in(slot, TEXT_COLOUR, phase_plan.texts[n], TEXT_X, y);
        const Status& s = n < current ? COMPLETE : n == current ? IN_PROGRESS : INCOMPLETE;
        text_in(slot, s.colour, s.word, STATUS_X, y);
        y += img_text_height(phase_plan.texts[n]) + ROW_GAP;
    }
}

void draw_screen(ScreenArt& art, i32 slot, bool lit) {
    if (art.background.image.pixels) img_blit(&art.background.image, 0, 0);
    text_in(slot, TITLE_COLOUR, "Phase Plan", TITLE_X, TITLE_Y);
    text_in(slot, HEADING_COLOUR, "Phase", TEXT_X, HEADING_Y);
    text_in(slot, HEADING_COLOUR, "Status", STATUS_X, HEADING_Y);
    draw_exit(art, lit);
    draw_phases(slot);
}

// The frame buffer as it stands, to be put back when the screen ends.
ModalBackground copy_frame_buffer() {
    ModalBackground copy = {};
    const u16* frame = plat_get_frame_buffer(&copy.width, &copy.height);
    if (!frame || copy.width <= 0 || copy.height <= 0) return ModalBackground{};
    const size_t bytes = static_cast<size_t>(copy.width) * copy.height * sizeof(u16);
    copy.pixels = static_cast<u16*>(plat_alloc(static_cast<i32>(bytes)));
    std::memcpy(copy.pixels, frame, bytes);
    return copy;
}

}  // namespace

void trig_run_phase_plan_screen(i32 save_screen) {
    // There is nothing to show the plan on without a display.
    if (!plat_get_frame_buffer(nullptr, nullptr)) return;
    plat_pump_frame();
    ModalBackground saved = save_screen ? copy_frame_buffer() : ModalBackground{};
    ScreenArt art = {};
    load_art(art);
    const TextState text_before = text_state;
    i32 slot = 0;
    img_get_font_state(&slot, nullptr, nullptr, nullptr, nullptr);

    for (;;) {
        const u32 start = host_tick_ms();
        const bool lit = over_exit(art);
        draw_screen(art, slot, lit);
        const bool leave = lit && (mouse_buttons_held & MOUSE_LEFT) != 0;
        ui_modal_service_network();
        ui_modal_pace(start, MODAL_FRAME_MS);
        plat_present_frame();
        plat_pump_frame();
        if (leave) break;
        if (cfg_is_hotkey_held(HOTKEY_ESCAPE)) {
            const i32 pair[2] = {current_hotkeys[2 * HOTKEY_ESCAPE], current_hotkeys[2 * HOTKEY_ESCAPE + 1]};
            ui_modal_wait_release(pair, 2);
            break;
        }
    }

    free_art(art);
    text_state = text_before;
    if (saved.pixels) {
        ui_modal_restore_screen(saved);
        plat_present_frame();
        ui_modal_free_screen(saved);
    }
}
