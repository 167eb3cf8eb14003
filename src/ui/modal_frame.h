#pragma once
// What the modal screens and the popups share: the copy of the screen they
// draw over, their frame pacing, the wait for released keys and the network
// service that keeps other players from timing out while one player answers.
#include "host/types.h"
#include "media/image.h"

// A picture of the popup art with its file name; a missing file leaves it
// empty. Freeing clears the record.
void ui_load_image_record(ImageRecord* record, const char* path);
void ui_free_image_record(ImageRecord* record);
// The mouse over a screen button at (x, y): the area of its hovered picture,
// else of its pressed one, else w x h when both are missing.
bool ui_mouse_over_button(const ImageRecord& over, const ImageRecord& down, i32 x, i32 y, i32 w, i32 h);

struct ModalBackground {
    u16* pixels;  // a tracked block; null when there is no display
    i32 width;
    i32 height;
};

// Copies the picture on screen; the copy is null when no display is open.
ModalBackground ui_modal_save_screen();
// Puts the copy back into the frame buffer (not presented).
void ui_modal_restore_screen(const ModalBackground& background);
void ui_modal_free_screen(ModalBackground& background);

// Frames of a modal screen are at least this far apart, so they do not spin.
constexpr u32 MODAL_FRAME_MS = 32;
// The pause some modal screens add after each presented frame.
constexpr u32 MODAL_PAUSE_MS = 20;
// Sleeps what is left of a frame begun at start.
void ui_modal_pace(u32 start, u32 frame_ms);
// Pumps (sleeping between pumps) until none of the keys is held, and with
// `mouse_too` no mouse button either: a click that answered a modal screen
// is not the screen below's.
void ui_modal_wait_release(const i32* keys, i32 count, bool mouse_too = false);
// Pumps until the key is released or limit_ms have passed.
void ui_modal_wait_release_or(i32 key, u32 limit_ms);
// In a network game: receive, resend and check time-outs.
void ui_modal_service_network();
