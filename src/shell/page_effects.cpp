#include "shell/page_effects.h"

// Stand-in until the page element effects are built: no titles.

void page_build_mission_titles() {}
