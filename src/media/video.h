#pragma once
// Video playback.
#include "host/types.h"

// Closes the MPEG decoder when it holds a stream.
void vid_close_decoder_if_open();
