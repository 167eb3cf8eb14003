#pragma once
// The sound system.
#include "host/types.h"

void snd_init();
void snd_shutdown();
