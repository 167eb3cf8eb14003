#pragma once
// The resource tuning file "data\missions\resource.tun".
// Stand-in until the tuning file is read: the definitions stay as loaded.
#include "host/types.h"

void trig_load_resource_tuning();
