#include "tools/editor_panels.h"

// stand-in: there is no panel picture.
void ed_load_panel_images() {}
// stand-in: there is no panel picture.
void ed_free_panel_images() {}
// stand-in: the panel closes at once.
i32 ed_edit_tile_attributes() { return 0; }
// stand-in: the panel closes at once.
i32 ed_edit_object_attributes() { return 0; }
// stand-in: the panel closes at once.
i32 ed_edit_lodgement_attributes() { return 0; }
// stand-in: no panel is ever hit.
i32 ed_panel_hit() { return 0; }
