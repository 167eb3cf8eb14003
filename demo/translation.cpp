// Placeholder until the translation tables writer lands.
#include "demo.h"
int demo_write_translation(const std::string&) { return 1; }
