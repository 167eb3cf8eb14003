#include "script/resource_tuning.h"

void trig_load_resource_tuning() {}  // stand-in: the definitions stay as loaded.
