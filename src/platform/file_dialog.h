#pragma once
// The authoring tools' open and save dialogs, and the kind of a data file by
// its extension.
#include "host/types.h"

// The dialogs' shared path: the initial name or pattern, and the chosen name
// afterwards ("data\maps\*.*" at first).
extern char file_dialog_path[256];

// The shared path when a name was chosen, nullptr when the dialog was
// cancelled. `filter` holds the patterns offered; `title` heads the dialog.
// A name queued for the dialogs (host/dialog) answers first; with nothing
// queued a headless run counts as cancelled, anything else shows the chooser.
const char* plat_ask_open_file_name(const char* filter, const char* title);
const char* plat_ask_save_file_name(const char* filter, const char* title);
// The next dialog's initial name or pattern.
void plat_set_file_dialog_path(const char* text);

// The chooser draws with the game's fonts, which live above the platform: the
// shell points this at it at start-up. It works on `path` (path_size bytes),
// the initial name or pattern in and the chosen "data\..." name out, and
// returns 1 when a name was chosen, 0 when cancelled. Null: every dialog is
// cancelled.
enum FileDialogMode : i32 { FILE_DIALOG_OPEN = 0, FILE_DIALOG_SAVE = 1 };
extern i32 (*file_dialog_chooser)(FileDialogMode mode, const char* filter, const char* title, char* path,
                                  i32 path_size);

enum FileKind : i32 {
    FILE_KIND_NONE = 0,
    FILE_KIND_TGA = 1,
    FILE_KIND_MAP = 2,
    FILE_KIND_OCT = 3,
    FILE_KIND_TIL = 4,
    FILE_KIND_OVL = 5,
    FILE_KIND_PRJ = 6,
    FILE_KIND_MIS = 7,
    FILE_KIND_QWT = 8,
    FILE_KIND_QWS = 9,
    FILE_KIND_LOD = 10,
    FILE_KIND_MMS = 11,
    FILE_KIND_WAV = 12,
    FILE_KIND_VAG = 13,
    FILE_KIND_LST = 14,
};
// The kind of the file the path names, by the first three characters of its
// extension, which are upper-cased in place. A path with a folder named
// "data" on the way becomes a lower-case path beginning there
// ("C:\Games\X\Data\Maps\Sp Map.til" becomes "data\maps\sp map.TIL").
i32 plat_classify_data_path(char* path);
