// Placeholder until the stream rows land.
#include "media/sound.h"

void snd_stop_all_streams() {}
void snd_release_streams() {}
