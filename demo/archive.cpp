// Placeholder until the archive packer lands.
#include "demo.h"
int demo_write_archive(const std::string&) { return 1; }
