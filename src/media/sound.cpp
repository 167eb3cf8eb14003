// Placeholder until the sound system lands.
#include "media/sound.h"

void snd_init() {}
void snd_shutdown() {}
