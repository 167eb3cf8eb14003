// Placeholder until video playback lands.
#include "media/video.h"

void vid_close_decoder_if_open() {}
