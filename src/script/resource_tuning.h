#pragma once
// The resource tuning file "data\missions\resource.tun".
#include "host/types.h"

void trig_load_resource_tuning();
