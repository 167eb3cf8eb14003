#include "platform/file_dialog.h"

#include <cstdio>
#include <cstring>

#include "host/dialog.h"

char file_dialog_path[256] = "data\\maps\\*.*";
i32 (*file_dialog_chooser)(FileDialogMode, const char*, const char*, char*, i32) = nullptr;

namespace {

// The extensions in kind order: kind n is entry n - 1.
constexpr char kind_extensions[][4] = {"TGA", "MAP", "OCT", "TIL", "OVL", "PRJ", "MIS",
                                       "QWT", "QWS", "LOD", "MMS", "WAV", "VAG", "LST"};

bool is_separator(char c) { return c == '\\' || c == '/'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the first folder named "data" begins, or -1. A name that merely
// holds the word ("mydata", "data2") is not the data folder.
i32 data_component_start(const char* path) {
    for (i32 i = 0; path[i]; ++i) {
        if (i > 0 && !is_separator(path[i - 1])) continue;
        if (lower(path[i]) == 'd' && lower(path[i + 1]) == 'a' && lower(path[i + 2]) == 't' &&
            lower(path[i + 3]) == 'a' && is_separator(path[i + 4]))
            return i;
    }
    return -1;
}

const char* ask(FileDialogMode mode, const char* filter, const char* title) {
    host_dialog_note_file_dialog(filter, title);
    char queued[sizeof file_dialog_path];
    switch (host_dialog_next_file_name(queued, sizeof queued)) {
    case 1: std::memcpy(file_dialog_path, queued, sizeof file_dialog_path); return file_dialog_path;
    case 0: return nullptr;
    default: break;
    }
    if (host_dialog_headless() || !file_dialog_chooser) {
        std::fprintf(stderr, "[%s] no file chosen: there is nobody to ask\n", title ? title : "");
        return nullptr;
    }
    return file_dialog_chooser(mode, filter ? filter : "", title ? title : "", file_dialog_path,
                               sizeof file_dialog_path)
               ? file_dialog_path
               : nullptr;
}

}  // namespace

const char* plat_ask_open_file_name(const char* filter, const char* title) {
    return ask(FILE_DIALOG_OPEN, filter, title);
}

const char* plat_ask_save_file_name(const char* filter, const char* title) {
    return ask(FILE_DIALOG_SAVE, filter, title);
}

void plat_set_file_dialog_path(const char* text) {
    std::snprintf(file_dialog_path, sizeof file_dialog_path, "%s", text ? text : "");
}

i32 plat_classify_data_path(char* path) {
    if (!path) return FILE_KIND_NONE;
    // A path with the data folder on the way becomes a lower-case data path
    // from that folder on. Only a folder named "data" counts: a name that
    // merely holds the word would cut the path in the wrong place.
    const i32 data = data_component_start(path);
    if (data >= 0) {
        char* out = path;
        for (const char* p = path + data; *p; ++p) *out++ = lower(*p);
        *out = '\0';
    }
    // The extension is the file name's: folders may hold dots ("data\maps.v2\x.prj").
    char* name = path;
    for (char* p = path; *p; ++p)
        if (is_separator(*p)) name = p + 1;
    char* dot = std::strchr(name, '.');
    if (!dot) return FILE_KIND_NONE;
    // Its three characters are upper-cased where they stand.
    for (i32 i = 1; i <= 3 && dot[i]; ++i)
        if (dot[i] >= 'a') dot[i] = static_cast<char>(dot[i] - 32);
    char extension[3] = {};
    for (i32 i = 0; i < 3 && dot[1 + i]; ++i) extension[i] = dot[1 + i];
    for (i32 kind = 0; kind < static_cast<i32>(sizeof kind_extensions / sizeof kind_extensions[0]); ++kind)
        if (std::strncmp(extension, kind_extensions[kind], 3) == 0) return kind + 1;
    return FILE_KIND_NONE;
}
