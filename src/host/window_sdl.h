#pragma once
// Host-internal: the SDL window behind a HostWindow, for the other host
// modules that draw into it or own dialogs over it.
#include <SDL.h>

#include "host/window.h"

SDL_Window* host_window_sdl(HostWindow* window);
// The window made last and not yet destroyed (the main window), or null.
HostWindow* host_window_current();
// Makes the window one OpenGL can draw into, anew when it was not: same
// title, place, size and flags. Whatever was made on the old system window
// must go first. False when no such window can be made (the old one stays).
bool host_window_make_gl_capable(HostWindow* window);
