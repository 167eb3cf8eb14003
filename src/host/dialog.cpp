/*
 * Answers each message box from the first source that can: a queued scripted answer, the program's
 * drawn box, SDL's box, and last the default. Scripted answers win even when a display is present.
 * The title and text are stored before the box is answered, so tests can read them back whichever
 * source replied. File dialogs have a queue and a record of their own, and host_dialog_reset
 * clears both sets.
 */
#include "host/dialog.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

#include "host/window_sdl.h"

HostDrawnMessageBox host_drawn_message_box = nullptr;

namespace {

bool forced_headless = false;
std::deque<i32> scripted;
// An entry without a value is a queued cancel, which differs from an empty queue.
std::deque<std::optional<std::string>> scripted_file_names;
i32 shown_count = 0;
std::string last_title;
std::string last_text;
i32 file_dialog_count = 0;
std::string last_file_filter;
std::string last_file_title;

}  // namespace

bool host_dialog_headless() {
    // Only the presence of the variable counts, so DUNMERE_HEADLESS set to 0 or to nothing still
    // means headless.
    if (forced_headless || std::getenv("DUNMERE_HEADLESS")) return true;
    // Without a real video driver a box would either fail or, worse, open on
    // whatever display happens to be around and wait for a user.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) return true;
    return !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
}

namespace {

bool show_sdl_box(const char* title, const char* text, HostDialogKind kind, i32 default_answer, i32* answer) {
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    if (kind == HOST_DIALOG_OK) {
        buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                            HOST_ANSWER_OK, "OK"};
    } else {
        const u32 yes_flags = default_answer == HOST_ANSWER_YES ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // Escape picks No whatever the default is, while Return picks the default; a default other
        // than HOST_ANSWER_YES counts as No.
        const u32 no_flags = (default_answer == HOST_ANSWER_YES ? 0 : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) |
                             SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons[count++] = {yes_flags, HOST_ANSWER_YES, "Yes"};
        buttons[count++] = {no_flags, HOST_ANSWER_NO, "No"};
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION, host_window_sdl(host_window_current()),
                                  title, text, count, buttons, nullptr};
    int hit = -1;
    // On failure answer is left alone and the caller falls back to the default.
    if (SDL_ShowMessageBox(&data, &hit) != 0) return false;
    // Closing the box without a button counts as the escape button.
    *answer = hit < 0 ? (kind == HOST_DIALOG_OK ? HOST_ANSWER_OK : HOST_ANSWER_NO) : hit;
    return true;
}

}  // namespace

i32 host_message_box(const char* title, const char* text, HostDialogKind kind, i32 default_answer) {
    ++shown_count;
    last_title = title ? title : "";
    last_text = text ? text : "";
    // The queued number is returned as it stands, so a test must queue one that suits the kind of
    // box.
    if (!scripted.empty()) {
        const i32 answer = scripted.front();
        scripted.pop_front();
        std::fprintf(stderr, "[%s] %s\n", last_title.c_str(), last_text.c_str());
        return answer;
    }
    i32 answer = default_answer;
    if (!host_dialog_headless() && host_drawn_message_box) {
        // Only one at a time: a box that would open while ours is up (its
        // pumps end the program on a close) goes to the system.
        static bool drawing = false;
        if (!drawing) {
            drawing = true;
            answer = host_drawn_message_box(last_title.c_str(), last_text.c_str(), kind, default_answer);
            drawing = false;
            if (answer >= 0) return answer;
            answer = default_answer;
        }
    }
    if (!host_dialog_headless() && show_sdl_box(last_title.c_str(), last_text.c_str(), kind, default_answer, &answer))
        return answer;
    // Reached in headless runs and when SDL cannot show its box, so the text is not lost.
    std::fprintf(stderr, "[%s] %s\n", last_title.c_str(), last_text.c_str());
    return default_answer;
}

void host_dialog_force_headless(bool on) { forced_headless = on; }
void host_dialog_script_answer(i32 answer) { scripted.push_back(answer); }

// Leaves forced_headless as it is, so a test that forced headless boxes must turn that off itself.
void host_dialog_reset() {
    scripted.clear();
    scripted_file_names.clear();
    shown_count = 0;
    last_title.clear();
    last_text.clear();
    file_dialog_count = 0;
    last_file_filter.clear();
    last_file_title.clear();
}

i32 host_dialog_count() { return shown_count; }
// Points into the stored string, so copy the text if it must outlive the next box or reset.
const char* host_dialog_last_title() { return last_title.c_str(); }
const char* host_dialog_last_text() { return last_text.c_str(); }

void host_dialog_script_file_name(const char* name) {
    if (name)
        scripted_file_names.emplace_back(std::string(name));
    else
        scripted_file_names.emplace_back(std::nullopt);
}

i32 host_dialog_next_file_name(char* out, i32 out_size) {
    if (scripted_file_names.empty()) return -1;
    const std::optional<std::string> name = std::move(scripted_file_names.front());
    // Taken off the queue before the size test, so a name that does not fit is used up too.
    scripted_file_names.pop_front();
    if (out && out_size > 0) out[0] = 0;
    // The 1 is for the closing zero: a 7-letter name needs an out_size of at least 8. When this
    // returns, an out with room already holds an empty string.
    if (!name || !out || name->size() + 1 > static_cast<size_t>(out_size)) return 0;
    std::memcpy(out, name->c_str(), name->size() + 1);
    return 1;
}

void host_dialog_note_file_dialog(const char* filter, const char* title) {
    ++file_dialog_count;
    last_file_filter = filter ? filter : "";
    last_file_title = title ? title : "";
}

i32 host_dialog_file_dialog_count() { return file_dialog_count; }
const char* host_dialog_last_file_dialog_filter() { return last_file_filter.c_str(); }
const char* host_dialog_last_file_dialog_title() { return last_file_title.c_str(); }
