#include "tools/map_editor.h"

#include "shell/modal.h"

MapEditorState map_editor{};
const char* const ED_NOT_WHILE_ANIMATING = "Function Not Available While Animating\nSelect Animate Button.";

// stand-in: the editor closes at once.
i32 ed_run_map_editor() { return 1; }

i32 ed_ask(const char* text) { return ui_ask_yes_no(text); }

void ed_request_redraw() { map_editor.redraw = 1; }
