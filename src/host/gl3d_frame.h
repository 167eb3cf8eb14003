#pragma once
// Host-internal: the present through the 3D device. The frame and then the
// batch are drawn into a target of the frame's own size; the window shows
// that target scaled and read-backs read it, so window, full screen and
// captures all agree.
#include <SDL.h>

#include "host/types.h"

struct HostRect;

// The context on this (GL-capable) window; kept across mode changes.
bool host_gl3d_open(SDL_Window* window);
// The frame texture and the frame-sized target.
bool host_gl3d_open_frame(i32 width, i32 height);
void host_gl3d_close_frame();
// The context and every page with it.
void host_gl3d_release();
// The frame (as ARGB8888) into the target, the depth far: the batch draws next.
bool host_gl3d_upload_frame(const u32* frame);
// The target into the window at dest (window pixels from the top left),
// black around it, then the swap.
bool host_gl3d_show(const HostRect& dest, bool smooth);
bool host_gl3d_read_back(u16* pixels);
void host_gl3d_output_size(i32* width, i32* height);
