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
    // game holds (is paused) while it is shown.
    i32 message_active;
    i32 owner_slot;
    i32 holds_game;
    // The next modal popup is drawn in the doctrine style.
    i32 doctrine;
};
extern PopupRequest popup_request;
// The default position: 160 down, x half the draw target's width - 160.
// Every modal popup returns to it when it closes.
constexpr i32 POPUP_DEFAULT_Y = 160;
constexpr i32 POPUP_HALF_WIDTH = 160;
void popup_reset_position();
// Message popup: 0 none, 1 show request, 2 shown, 3 shown and holding the
// game (the pause switch is on until it closes; resuming closes it), 4 close
// request.
extern i32 popup_message_state;
enum : i32 {
    POPUP_MESSAGE_NONE = 0,
    POPUP_MESSAGE_SHOW = 1,
    POPUP_MESSAGE_SHOWN = 2,
    POPUP_MESSAGE_HOLDING = 3,
    POPUP_MESSAGE_CLOSE = 4
};
// Close triggers of the message popup: none; at once; a click of mouse
// button 1 or 2 in its rectangle; -2, whose script goes on beside it; -3,
// read as none; from 3 on an object id (closes when the object is selected
// or gone).
enum : i32 {
    POPUP_TRIGGER_NONE = 0,
    POPUP_TRIGGER_AT_ONCE = -1,
    POPUP_TRIGGER_DETACHED = -2,
    POPUP_TRIGGER_IGNORED = -3,
    POPUP_TRIGGER_FIRST_OBJECT = 3,
};

// The open popup's box keeps clicks off the game view.
void popup_register_hot_rect();

// The last text shown, kept for whoever wants to read it.
extern char popup_last_text[POPUP_NAME_SIZE];
// Shows a modal popup and returns when it closes.
void popup_show_modal(const char* text);

// Button layouts (the request's mode going in) and the answers the popup
// leaves in the same word. A timer that runs out leaves the mode as it was.
//   0 OK; 1 and 2 a page button and OK (2 also opens the page on the popup
//   page hot key); 3 a page button that answers and OK; 4 No and Yes; 5 No, a
//   page button and Yes; 6 No, a phase-plan button, a page button and Yes.
enum : i32 {
    POPUP_MODE_OK = 0,
    POPUP_MODE_PAGE = 1,
    POPUP_MODE_PAGE_HOTKEY = 2,
    POPUP_MODE_PAGE_ANSWERS = 3,
    POPUP_MODE_QUESTION = 4,
    POPUP_MODE_QUESTION_PAGE = 5,
    POPUP_MODE_WARNING = 6,
};
constexpr i32 POPUP_ANSWER_OK = 0;          // OK, or Enter or Esc in modes 0..3
constexpr i32 POPUP_ANSWER_NO = -1;         // No, or Enter or Esc in modes 5 and 6
constexpr i32 POPUP_ANSWER_DISMISSED = 1;   // Enter or Esc on the question (mode 4)
constexpr i32 POPUP_ANSWER_PAGE = 3;        // mode 3's page button
constexpr i32 POPUP_ANSWER_YES = 4;         // Yes of mode 4 (5 and 6 answer their own number)
constexpr i32 POPUP_ANSWER_PHASE_PLAN = 6;  // mode 6's phase plan, when it asks to close
// With a text opens the message popup; with none (every frame) handles it.
void popup_show_message(const char* text, i32 draw);
// Closes the message popup at once, whatever its state (a new mission).
void popup_drop_message();
// A question with the lettered answers A and B; returns when the answer
// numbered `right` (1 = A) is given, and answers it; with right 0 either is
// taken, and text A also heads the box as the script's question.
i32 popup_run_question_box(const char* text_a, const char* text_b, i32 right);

// The menu page the request names, run over the game; the game's picture is
// back when it ends.
void popup_run_page_over_game();
// The phase-plan screen over the game; answers 0.
i32 popup_run_phase_plan_over_game();

// Stores x, y, w, h in the image and copies that rectangle of the current 2D
// draw target (the back buffer when a popup captures) into its pixels (row
// length w); what lies outside the target is skipped.
void popup_capture_screen_rect(Image* image, i32 x, i32 y, i32 w, i32 h);
// The same from the frame the player sees, 3D included.
void popup_capture_screen_rect_locked(Image* image, i32 x, i32 y, i32 w, i32 h);

// Pictures the mission's popups hold; freed with the mission's trigger tables.
constexpr i32 POPUP_PICTURE_SLOTS = 100;
extern void* popup_picture_table[POPUP_PICTURE_SLOTS];
void popup_free_images();

// What the popups need of the game above them: the menu page run over the
// game, installed at start-up (while null the page button does nothing); and
// whether a hot-key pair is held alone, the settings' own test unless a test
// puts in another.
struct PopupHooks {
    void (*run_page)(const char* page_name);
    i32 (*hotkey_held)(i32 pair);
};
extern PopupHooks popup_hooks;

// --- Popup art -----------------------------------------------------------------

enum : i32 {
    POPUP_BUTTON_PAGE = 0,  // "data\popups\tbut1.tga"
    POPUP_BUTTON_YES = 1,
    POPUP_BUTTON_NO = 2,
    POPUP_BUTTON_OK = 3,
    POPUP_BUTTON_COUNT = 4,
};
struct PopupArt {
    ImageRecord box;  // popupb.tga with the large box, else popup.tga
    ImageRecord button[POPUP_BUTTON_COUNT];
    ImageRecord button_hover[POPUP_BUTTON_COUNT];
    i32 loaded;
};
extern PopupArt popup_art;
// Rows of the popup buttons below the box's top, small and large box.
constexpr i32 POPUP_BUTTON_ROW = 156;
constexpr i32 POPUP_BUTTON_ROW_LARGE = 220;

// Loads the box and the eight button pictures (a missing one is the image
// loader's fatal error); does nothing while they are loaded. With the glyph
// table found at start-up (font_lookup_found) the box is the large one when
// its picture exists; when it does not the flag is cleared.
void ui_load_popup_art();
void ui_free_popup_art();
