#pragma once
// Host-internal: the SDL window behind a HostWindow, for the other host
// modules that draw into it or own dialogs over it.
#include <SDL.h>

#include "host/window.h"

SDL_Window* host_window_sdl(HostWindow* window);
// The window made last and not yet destroyed (the main window), or null.
HostWindow* host_window_current();
