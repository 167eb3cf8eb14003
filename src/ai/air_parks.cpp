#include "ai/air_parks.h"

// Placeholder until air parks land: no park is held by anything but the
// object's own fields, which removal already renumbers.

void ai_release_air_park(i32 row) { (void)row; }
void ai_renumber_air_parks(i32 removed) { (void)removed; }

// Stand-in until air parks are built: nothing is assigned.
void ai_assign_all_air_parks() {}
