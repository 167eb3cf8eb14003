#include "platform/file_dialog.h"

#include <cstdio>

char file_dialog_path[256] = "data\\maps\\*.*";

// stand-in: no dialog is shown; every dialog counts as cancelled.
const char* plat_ask_open_file_name(const char*, const char*) { return nullptr; }
// stand-in: no dialog is shown; every dialog counts as cancelled.
const char* plat_ask_save_file_name(const char*, const char*) { return nullptr; }
void plat_set_file_dialog_path(const char* text) { std::snprintf(file_dialog_path, sizeof file_dialog_path, "%s", text); }
// stand-in: no file is of a known kind.
i32 plat_classify_data_path(char*) { return FILE_KIND_NONE; }
