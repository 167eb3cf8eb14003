#include "tools/mission_editor.h"

i32 ed_run_mission_editor() { return 1; }  // stand-in: the editor ends at once.
void ed_mission_editor_keys() {}  // stand-in: no key does anything.
void ed_mission_editor_mouse() {}  // stand-in: no click does anything.
