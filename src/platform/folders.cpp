/*
 * Keeps three folder settings in global buffers and lays registry texts over them. Loading goes
 * through plat_read_registry_string, and a failed read leaves the buffer as it was. Writing
 * reports its outcome in a message as well as in the return value. The video folder is joined with
 * a bare file name to build paths in two static buffers.
 */
#include "platform/folders.h"

#include <cstdio>
#include <cstring>

#include "host/registry.h"
#include "platform/startup.h"

char folder_root[256] = "";
char folder_data[256] = "data\\";
char folder_video[256] = "vids\\";

namespace {

char video_path[2][256];

void load_setting(const char* value_name, char* setting) {
    char value[256];
    if (plat_read_registry_string(value_name, value)) std::snprintf(setting, 256, "%s", value);
}

} // namespace

void plat_reset_folder_settings() {
    std::snprintf(folder_root, sizeof folder_root, "%s", "");
    std::snprintf(folder_data, sizeof folder_data, "%s", "data\\");
    std::snprintf(folder_video, sizeof folder_video, "%s", "vids\\");
}

// Lays found values over the current texts, so a repeated load returns to the defaults only after
// plat_reset_folder_settings.
void plat_load_folder_settings() {
    load_setting("DIRTREE", folder_root);
    load_setting("DATATREE", folder_data);
    load_setting("VIDTREE", folder_video);
}

i32 plat_read_registry_string(const char* value_name, char* out) {
    // A store that had to be created just now cannot hold anything yet.
    if (host_registry_open() != HOST_REGISTRY_EXISTED) return 0;
    return host_registry_get(value_name, out, 256);
}

i32 plat_write_registry_string(const char* value_name, const char* value) {
    i32 opened = host_registry_open();
    if (opened == HOST_REGISTRY_NO_PLACE) {
        plat_show_message("Couldn't Open Registry!");
        return REGISTRY_WRITE_FAILED;
    }
    if (opened == HOST_REGISTRY_FAILED) {
        plat_show_message("Couldn't Create Key %s", value);
        return REGISTRY_WRITE_FAILED;
    }
    char stored[256];
    // An equal text is not stored again; strcmp heeds case, so a change of case alone is written.
    if (opened == HOST_REGISTRY_EXISTED && host_registry_get(value_name, stored, sizeof stored) &&
        std::strcmp(stored, value) == 0) {
        plat_show_message("Found Key %s", stored);
        return REGISTRY_WRITE_FOUND;
    }
    if (!host_registry_set(value_name, value)) {
        plat_show_message("Couldn't Create Key %s", value);
        return REGISTRY_WRITE_FAILED;
    }
    plat_show_message("Created Key %s", value);
    return REGISTRY_WRITE_CREATED;
}

const char* plat_video_file_path(const char* file_name, i32 slot) {
    // The bare name starts after the last "\" before the first "."; a name
    // without a "." is cut after its last "\".
    const char* dot = std::strchr(file_name, '.');
    const char* end = dot ? dot : file_name + std::strlen(file_name);
    const char* bare = file_name;
    // For "cut\intro.avi" bare ends at "intro.avi", extension included, and the default folder
    // gives "vids\intro.avi".
    for (const char* p = file_name; p < end; ++p)
        if (*p == '\\') bare = p + 1;
    // Any slot but 1 shares buffer 0.
    char* out = video_path[slot == 1 ? 1 : 0];
    std::snprintf(out, 256, "%s%s", folder_video, bare);
    return out;
}
