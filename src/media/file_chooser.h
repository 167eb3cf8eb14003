#pragma once
// The tools' file chooser: a screen of its own over the frame buffer, in the
// game's fonts and border, that lists the folders below data\ and the files
// matching the dialog's patterns, and takes a name by click or by typing.
// It never leaves data\: names go down into folders and back up to data\,
// no further. The platform's open and save dialogs reach it through the hook
// the shell sets at start-up.
#include <string>
#include <vector>

#include "host/types.h"
#include "platform/file_dialog.h"

// Shows the chooser until a name is chosen or the dialog is cancelled.
// `path` (path_size bytes) holds the initial name or pattern
// ("data\maps\*.*", "data\missions\demo.mis"); on a choice it receives the
// chosen "data\..." name and 1 is returned; on cancel it is left alone and 0
// is returned. Open needs an existing file; save asks before replacing a
// file and before creating one. Esc or the Cancel button cancels.
i32 img_run_file_chooser(FileDialogMode mode, const char* filter, const char* title, char* path, i32 path_size);

// The patterns a dialog lists, ';'-separated: the initial name's when it holds
// a wildcard and is not the match-all "*.*" or "*", else those the filter
// names ("Mission Files: *.mis", "*.ASE;*.QMD;*.BSE;*.TGA;"); empty lists all.
std::string img_file_chooser_patterns(const char* filter, const char* initial_path);
// Whether a name matches one of the ';'-separated patterns ('*' any run, '?'
// any one character, letters in any case); an empty list matches all.
bool img_file_name_matches(const char* name, const char* patterns);

struct FileChooserEntry {
    std::string name;  // as on disk; ".." for the way back up
    bool is_folder = false;
};
// What the chooser shows of a folder below data\ ("data", "data\maps"): ".."
// unless the folder is data\ itself, then the folders, then the files that
// match the patterns, each group sorted by name without regard to case.
// Names starting with '.' are not shown. False when there is no such folder.
bool img_file_chooser_list(const char* folder, const char* patterns, std::vector<FileChooserEntry>* out);

// Where the chooser puts its parts on a frame of this size with the font it
// draws in (the current one when loaded, else slot 0's, else the built-in
// font's height). Rectangles are x, y, width, height.
struct FileChooserLayout {
    i32 panel_x, panel_y, panel_w, panel_h;
    i32 line_height;
    i32 title_y, filter_y, folder_y;  // tops of the text lines
    i32 list_x, list_y, list_w, list_h;
    i32 row_height, rows;  // rows shown at once
    i32 name_x, name_y, name_w, name_h;
    i32 ok_x, ok_y, ok_w, ok_h;  // "Open" or "Save"
    i32 cancel_x, cancel_y, cancel_w, cancel_h;
};
FileChooserLayout img_file_chooser_layout(i32 width, i32 height, i32 line_height);
