// The yes/no question: a question popup with a No and a Yes button.
#include <cstdio>

#include "platform/display.h"
#include "platform/startup.h"
#include "platform/translate.h"
#include "script/popup.h"
#include "shell/modal.h"

namespace {
constexpr i32 QUESTION_TEXT_SIZE = 512;
}

i32 ui_ask_yes_no(const char* message) {
    const char* translated = plat_translate_text(message ? message : "", 0);
    // Without a display the question still has to be answered.
    if (!plat_get_frame_buffer(nullptr, nullptr)) return plat_ask_yes_no(translated);
    const bool loaded_here = !popup_art.loaded;
    ui_load_popup_art();
    char question[QUESTION_TEXT_SIZE];
    std::snprintf(question, sizeof question, "\n\n %s", translated);
    popup_reset_position();
    popup_request.mode = POPUP_MODE_QUESTION;
    popup_show_modal(question);
    if (loaded_here) ui_free_popup_art();
    return popup_request.mode == POPUP_ANSWER_YES ? 1 : 0;
}
