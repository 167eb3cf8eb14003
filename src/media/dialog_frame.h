#pragma once
// What the program's own dialogs (the tools' file chooser, the message
// boxes) share: the state they borrow from the screen behind them and give
// back, their panel in the game's border, their buttons and their text.
#include <string>

#include "host/types.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"

constexpr u16 DIALOG_PANEL = img_pixel(3, 4, 6);
constexpr u16 DIALOG_WELL = img_pixel(1, 2, 3);  // lists and text fields
constexpr u16 DIALOG_RIM = img_pixel(14, 18, 24);
constexpr u16 DIALOG_SELECTED = img_pixel(6, 9, 14);
constexpr u16 DIALOG_BUTTON = img_pixel(5, 7, 10);

// While a dialog is up: the game's font (the built-in one in slot 0 when
// none is loaded at all), white without shadow, the whole screen to draw on
// and the system's pointer, as over any dialog. Everything goes back as it
// was when the scope ends.
class DialogScope {
  public:
    DialogScope();
    ~DialogScope();
    DialogScope(const DialogScope&) = delete;
    DialogScope& operator=(const DialogScope&) = delete;
    i32 slot() const { return slot_; }
    i32 line_height() const { return line_height_; }
    bool border_art() const { return border_art_; }

  private:
    TextState text_before_;
    DrawTarget clip_before_;
    i32 software_cursor_before_;
    bool system_cursor_before_;
    bool font_loaded_here_ = false;
    i32 slot_ = 0;
    i32 line_height_ = 0;
    bool border_art_ = false;
};

// The panel: filled, framed in the game's border art, or a plain rim
// where the data has none.
void img_dialog_panel(const DialogScope& scope, i32 x, i32 y, i32 w, i32 h);
// A button with its label in the middle, lighter under the pointer.
void img_dialog_button(const DialogScope& scope, const char* label, i32 x, i32 y, i32 w, i32 h, bool hover);
// Text the font can draw as it stands: bytes it would read as control codes
// (line breaks, the escape, font switches) show as '?'.
std::string img_printable_text(const std::string& s);
