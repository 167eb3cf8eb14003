#pragma once
// Showing the game's 16-bit frame in the main window. The game draws 5:5:5
// pixels (bit 15 is never shown) into memory of its own; a present turns them
// into the window's picture, either centred in the window or, full screen,
// scaled to the desktop with the aspect kept. Mouse positions that arrive in
// window pixels are mapped back to frame pixels here.
#include "host/types.h"

struct HostWindow;

struct HostDisplayMode {
    i32 width;            // the frame, in pixels
    i32 height;
    bool full_screen;     // the desktop's full screen, scaled
    i32 client_width;     // windowed: the least client area the frame sits in,
    i32 client_height;    // centred; it grows to hold a larger frame
    bool hardware_3d;     // a 3D batch is drawn over the frame: the frame, the
                          // depth and the batch go through the 3D device (host/
                          // gl3d) into a frame-sized target the window shows;
                          // otherwise the frame goes straight into the window's
                          // own pixels
};

enum HostDisplayResult : i32 {
    HOST_DISPLAY_OK = 0,
    HOST_DISPLAY_NO_RENDERER,     // nothing can draw into the window
    HOST_DISPLAY_NO_FULL_SCREEN,  // the window could not take the screen
    HOST_DISPLAY_NO_PICTURE,      // no texture of the frame's size
    HOST_DISPLAY_NO_3D,           // 3D was asked for and no OpenGL 3.3 device can be made
};

// Opens or changes the mode. The device behind the window is kept across
// mode changes; it goes with host_display_release.
HostDisplayResult host_display_open(HostWindow* window, const HostDisplayMode& mode);
// Drops the picture of the open mode (the window keeps what it shows).
void host_display_close();
// Drops everything, device included; before the window itself goes.
void host_display_release();
bool host_display_is_open();
// A window is going: the device made for it goes first.
void host_display_forget_window(HostWindow* window);

// A present in two halves, so that a 3D batch can be drawn over the frame
// between them: the frame becomes the picture, then the picture goes to the
// window. False when the frame does not match the open mode or the device
// refused; the caller skips the frame, nothing is retried.
bool host_display_upload(const u16* frame, i32 width, i32 height);
bool host_display_show();
bool host_display_present(const u16* frame, i32 width, i32 height);
// Shows the last picture again (the window was uncovered or came back).
bool host_display_refresh();
// For headless runs nobody watches (the fuzz targets): presents keep the
// picture for read-back but leave the window's own pixels as they are.
void host_display_keep_pictures_only(bool on);

// The picture last presented, back as 5:5:5 pixels (width x height, pitch =
// width). False when nothing of that size has been presented.
bool host_display_read_back(u16* pixels, i32 width, i32 height);

// Where the frame sits in an area of the given size (window or screen pixels).
struct HostRect {
    i32 x, y, w, h;
};
HostRect host_display_layout(i32 frame_width, i32 frame_height, i32 area_width, i32 area_height,
                             bool full_screen);

// A window point becomes the frame pixel under it, held inside the frame; a
// frame point becomes a window point that maps back to it. Identity while no
// display is open.
void host_display_window_to_frame(i32* x, i32* y);
void host_display_frame_to_window(i32* x, i32* y);
