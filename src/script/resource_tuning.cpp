#include "script/resource_tuning.h"

// Stand-in until the tuning file is read.

void trig_load_resource_tuning() {}
