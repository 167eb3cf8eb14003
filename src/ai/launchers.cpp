#include "ai/launchers.h"

// Placeholder: these behaviours are not written yet. Each one leaves its
// object exactly as it is and lets it go on, so state codes that name them
// load, save and travel unchanged in the meantime.

i32 ai_spawn_launch_smoke(i32 row) {
    (void)row;
    return 1;
}

// Stand-in until launchers are built: the launcher stays empty.
void ai_spawn_launcher_projectile(i32 row) { (void)row; }
