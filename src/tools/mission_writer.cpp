#include "tools/mission_writer.h"

i32 ed_write_mission_file(const char*) { return 0; }  // stand-in: nothing is written.
