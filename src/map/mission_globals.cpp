// Placeholder home until the mission language and the trigger reader land;
// they own these values and fill them.
#include "map/mission_globals.h"

i32 night_mission = 0;
i32 mission_weather = 0;
char mission_project_path[MISSION_PATH_SIZE];
