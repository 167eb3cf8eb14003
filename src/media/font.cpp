// Placeholder until bitmap fonts land.
#include "media/font.h"

void img_load_font_lookup() {}
