// Placeholder until the translation tables land.
#include "platform/translate.h"

const char* plat_translate_text(const char* text, i32) { return text; }
