#pragma once
// The mini-map's button images and picture buffers.
#include "host/types.h"

void hud_load_minimap_buttons();
void hud_free_minimap_buttons();
void hud_free_minimap_buffers();
