#pragma once
// Popups that scripts and triggers raise during play.
#include "host/types.h"
#include "media/image.h"

// The parameters of the next popup, filled by its caller; the popup leaves
// its answer in `mode`.
constexpr i32 POPUP_NAME_SIZE = 256;
struct PopupRequest {
    i32 x, y;  // top-left corner of the box
    i32 page_flag;  // 1 when page_name names a page for the page button
    char page_name[POPUP_NAME_SIZE];
    char voice_name[POPUP_NAME_SIZE];
    i32 voice_flag;
    i32 mode;  // button layout in, answer out
    i32 timer;
    i32 close_trigger;
    i32 close_rect[4];
    i32 active;
    i32 preformatted;
    // The message popup a script opened: shown, the script slot that owns it
    // (its script waits while the close trigger holds it), and whether the
    // game holds while it is shown.
    i32 message_active;
    i32 owner_slot;
    i32 holds_game;
    // The next modal popup is drawn in the doctrine style.
    i32 doctrine;
};
extern PopupRequest popup_request;
// Message popup: 0 none, 1 show request, 2 shown, 4 close request.
extern i32 popup_message_state;

// The open popup's box keeps clicks off the game view.
void popup_register_hot_rect();

// The last text shown, kept for whoever wants to read it.
extern char popup_last_text[POPUP_NAME_SIZE];
// Shows a modal popup and returns when it closes.
void popup_show_modal(const char* text);

// The popup answer words of a yes/no popup: Yes, No, closed by Enter or Esc,
// and no display to ask on.
constexpr i32 YES_NO_YES = 4;
constexpr i32 YES_NO_NO = -1;
constexpr i32 YES_NO_DISMISSED = 1;
constexpr i32 YES_NO_NO_DISPLAY = 0;
// The box a yes/no popup is asked in, answering with one of the words above:
// the shell's question box, which the mission loop sets when a mission
// starts. While null a yes/no popup keeps its preset answer.
extern i32 (*popup_question_box)(const char* text);
// With a text opens the message popup; with none (every frame) handles it.
void popup_show_message(const char* text, i32 draw);
// A question with lettered answers; returns when the answer numbered `right`
// (1 = A) is given, and answers it.
i32 popup_run_question_box(const char* question, const char* answers, i32 right);
