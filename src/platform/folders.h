#pragma once
// Folder settings kept in the registry: the install, data and video folders.
#include "host/types.h"

// Texts of up to 255 characters; defaults "", "data\", "vids\".
extern char folder_root[256];
extern char folder_data[256];
extern char folder_video[256];

void plat_load_folder_settings();
i32 plat_read_registry_string(const char* value_name, char* out);  // out holds 256 chars
void plat_write_registry_string(const char* value_name, const char* text);
