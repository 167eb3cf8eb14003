#include "ui/minimap_art.h"

// Stand-in until the mini-map is built: it owns no art and no buffers.

void hud_load_minimap_buttons() {}
void hud_free_minimap_buttons() {}
void hud_free_minimap_buffers() {}
