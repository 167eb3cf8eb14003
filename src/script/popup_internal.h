#pragma once
// What the modal and the message popup share: the box they compose, its
// place on the screen, its voice and its buttons.
#include "host/types.h"
#include "media/image.h"
#include "script/popup.h"

// Button strips, drawn at these offsets from the box's left edge. Their
// labels sit at one end of each strip, and the clicks are taken there.
constexpr i32 POPUP_LEFT_DRAW_X = 10;   // page (modes 1..3) or No (modes 4..6)
constexpr i32 POPUP_RIGHT_DRAW_X = 179;  // OK (modes 0..3) or Yes (modes 4..6)
constexpr i32 POPUP_LEFT_HIT_X0 = 15, POPUP_LEFT_HIT_X1 = 63;
constexpr i32 POPUP_RIGHT_HIT_X0 = 300, POPUP_RIGHT_HIT_X1 = 348;
constexpr i32 POPUP_HIT_HEIGHT = 24;

// The box a popup shows: a copy of the box picture with the text and the
// buttons drawn into it, keyed where the picture is.
struct PopupBox {
    Image composed;  // pixels null when nothing is composed
    i32 row;         // button row below the box's top
};

// The button row of the box picture in use.
i32 popup_button_row();
// The request's position, held so that a w x h box lies on the screen.
void popup_clamp_position(i32 w, i32 h);
// The font, colour, smoothing and shadow of popup texts.
void popup_select_text_style();
// A wrapped copy of text (columns 0: copied as it is); a tracked block the
// caller frees.
char* popup_wrap_copy(const char* text, i32 columns);
// Wraps text for a box (unless it is preformatted, which is then cleared);
// a tracked block the caller frees.
char* popup_prepare_text(const char* text);
// Copies the box picture into box->composed and draws the text at (32, 32)
// and each listed button (picture index, x offset) on the button row.
struct PopupButtonPlace {
    i32 button;
    i32 x;
};
void popup_compose(PopupBox* box, const char* text, const PopupButtonPlace* buttons, i32 count);
void popup_free_box(PopupBox* box);
// Draws a button picture (its hover form when hovered) into the draw target.
void popup_draw_button(i32 button, bool hovered, i32 x, i32 y);

// The voice of the request when its flag is set (a file that does not load
// plays nothing), else the dialog sound; both at full level.
void popup_start_sound();
// Fades a playing voice towards silence: level 0..SND_VOLUME_FULL.
void popup_set_voice_level(i32 level);
// Stops and frees the voice and clears its flag.
void popup_stop_voice();

// The rectangle popup_register_hot_rect claims; w 0 claims none.
void popup_note_rect(i32 x, i32 y, i32 w, i32 h);

// Keeps the last text shown; false for a text too short to show.
bool popup_keep_text(const char* text);

// Mouse button 2 held in a w x h box at the request's position moves it with
// the mouse, kept on the screen.
struct PopupDrag {
    bool dragging;
    i32 grab_dx, grab_dy;
};
void popup_drag(PopupDrag* drag, i32 w, i32 h);

// Enter or Esc as a popup reads them: a key held when the popup opened (the
// key that led to it often is) counts only once it has been let go, and an
// answer waits for the key's release. armed starts as "up when opened".
// True when it closes the popup.
bool popup_key_closes(i32 key, bool& armed);
