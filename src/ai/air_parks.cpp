#include "ai/air_parks.h"

// stand-in: no park is held by anything but the object's own fields, which
// removal already renumbers.
void ai_release_air_park(i32) {}
// stand-in: as above, nothing else to renumber.
void ai_renumber_air_parks(i32) {}

// stand-in: nothing is assigned.
void ai_assign_all_air_parks() {}

void ai_seek_landing_site(i32, i32) {}                             // stand-in: flies on.
i32 ai_find_landing_site_near(i32, i32, i32, i32) { return 1; }  // stand-in: there is always one.
