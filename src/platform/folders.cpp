// Placeholder until the folder settings land.
#include "platform/folders.h"

char folder_root[256] = "";
char folder_data[256] = "data\\";
char folder_video[256] = "vids\\";

void plat_load_folder_settings() {}
i32 plat_read_registry_string(const char*, char*) { return 0; }
void plat_write_registry_string(const char*, const char*) {}
