#pragma once
// Folder settings kept in the registry: the install, data and video folders.
#include "host/types.h"

// Texts of up to 255 characters; defaults "", "data\", "vids\".
extern char folder_root[256];
extern char folder_data[256];
extern char folder_video[256];

// Back to the defaults (tests; the game reads the settings once at start-up).
void plat_reset_folder_settings();
// Each of "DIRTREE", "DATATREE", "VIDTREE" found in the registry replaces its
// setting; missing ones keep their defaults, without a message.
void plat_load_folder_settings();
i32 plat_read_registry_string(const char* value_name, char* out); // out holds 256 chars

// What plat_write_registry_string did (each outcome is also shown in a box).
enum RegistryWrite : i32 {
    REGISTRY_WRITE_FAILED = 0,  // "Couldn't Open Registry!" or "Couldn't Create Key %s"
    REGISTRY_WRITE_CREATED = 1, // "Created Key %s"
    REGISTRY_WRITE_FOUND = 2,   // "Found Key %s": the value already held the text
};
// Stores the text as given: the command line has already put back the
// blanks that it joined into the install switch's token.
i32 plat_write_registry_string(const char* value_name, const char* text);

// The video folder followed by the bare file name, in the buffer of slot 0
// or 1; valid until the next call for the same slot.
const char* plat_video_file_path(const char* file_name, i32 slot);
