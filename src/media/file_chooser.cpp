/*
 * Runs a modal file picker for the folders below data\: a loop that reads input, changes a
 * Chooser, draws it and waits out the frame until a name is taken or the dialog is cancelled.
 * img_run_file_chooser fills the Chooser from the initial path and the filter; clicks and Return
 * then lead to enter, which changes folder, or to choose, which checks a name and writes the
 * answer. read_folder refills the rows through img_file_chooser_list, and needs the layout set
 * first because scrolling depends on its row count. The caller's path is written only when a
 * choice succeeds.
 */
#include "media/file_chooser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/window.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/dialog_frame.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/startup.h"

namespace {

// Shortest time one pass of the loop takes, about 31 frames a second.
constexpr u32 FRAME_MS = 32;
constexpr i32 WHEEL_ROWS = 3;  // rows scrolled by one notch
constexpr i32 MARGIN = 24;     // frame edge to panel
constexpr i32 PAD = 12;        // panel edge to its contents
constexpr i32 BUTTON_W = 96;

// Colour scales of the font (256 = the picture's own colours).
struct Shade {
    i32 r, g, b;
};
constexpr Shade TITLE_SHADE = {256, 256, 256};
constexpr Shade NOTE_SHADE = {176, 176, 176};
constexpr Shade FOLDER_SHADE = {256, 224, 128};
constexpr Shade FILE_SHADE = {232, 232, 232};

// Folds A to Z alone, whatever the locale; other bytes compare as they stand, so accented letters
// still differ by case.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// Compares folded letters, then length, then the exact bytes: "Map" comes before "map2" because it
// is the shorter of two names equal so far. Two different names never count as equal, so the order
// on screen does not depend on the order the host lists them in.
bool folded_less(const FileChooserEntry& a, const FileChooserEntry& b) {
    const size_t n = std::min(a.name.size(), b.name.size());
    for (size_t i = 0; i < n; ++i)
        if (fold(a.name[i]) != fold(b.name[i])) return fold(a.name[i]) < fold(b.name[i]);
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;  // "A" and "a" side by side, always in one order
}

// Glob matching without regard to case; '*' backtracks to its last use.
bool glob(const char* name, const char* pattern, size_t pattern_size) {
    // star is the place of the last '*' in the pattern and star_name the point in the name where
    // its share ends. For "a.tga" against "*.TGA" the '*' first takes nothing; 'a' fails against
    // '.', so the '*' takes the 'a' and matching goes on from the dot.
    size_t p = 0;
    const char* n = name;
    size_t star = std::string::npos;
    const char* star_name = nullptr;
    while (*n) {
        if (p < pattern_size && (pattern[p] == '?' || (pattern[p] != '*' && fold(pattern[p]) == fold(*n)))) {
            ++p;
            ++n;
        } else if (p < pattern_size && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern_size && pattern[p] == '*') ++p;
    // The name is used up here, so whatever pattern remains may only be stars: "ab" matches "ab*"
    // but not "ab?".
    return p == pattern_size;
}

// "*.*" has to be caught here, since glob would ask for a real dot and turn down a name such as
// "readme".
bool matches_all(const std::string& pattern) { return pattern == "*" || pattern == "*.*"; }

// The extension a saved name takes when it has none: the first pattern's
// own, as the pattern spells it (".TGA" of "*.TGA"); none when no pattern
// names one.
std::string default_extension(const std::string& patterns) {
    // Without a ';' end is npos and substr takes the whole string. "*.TGA;*.BMP" gives ".TGA";
    // "*.*" gives nothing, as its extension is itself a wildcard.
    const size_t end = patterns.find(';');
    const std::string first = patterns.substr(0, end);
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0) return "";
    const std::string extension = first.substr(1);
    return extension.find_first_of("*?") == std::string::npos ? extension : "";
}

std::vector<std::string> split_patterns(const char* patterns) {
    std::vector<std::string> out;
    std::string cur;
    // The loop also runs once on the terminator, so the last pattern is stored like the others.
    // Empty pieces are dropped: "*.tga;;*.bmp" gives two patterns, and null or "" gives none.
    for (const char* p = patterns ? patterns : "";; ++p) {
        if (*p && *p != ';') {
            cur += *p;
            continue;
        }
        if (!cur.empty()) out.push_back(cur);
        cur.clear();
        if (!*p) break;
    }
    return out;
}

// --- The screen ------------------------------------------------------------------

// A key and the characters it types, plain and with Shift; the set a file
// name needs, so no key types a separator or a wildcard.
struct NameKey {
    u32 vk;
    // 0 means the key types nothing in that state.
    char plain, shifted;
};
constexpr NameKey NAME_KEYS[] = {
    {VK_SPACE, ' ', ' '},         {VK_OEM_PERIOD, '.', 0}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_COMMA, ',', 0},       {VK_OEM_4, '[', '{'},    {VK_OEM_6, ']', '}'},     {VK_DECIMAL, '.', '.'},
    {VK_SUBTRACT, '-', '-'},      {VK_ADD, '+', '+'},
};

// Returns 0 for a key that types nothing, which the caller skips. A digit of the top row with
// Shift held falls through to the table, finds no entry there and so gives 0.
char typed_char(i32 key, bool shift) {
    const u32 vk = static_cast<u32>(key);
    if (vk >= VK_A && vk <= VK_A + 25) return static_cast<char>((shift ? 'A' : 'a') + (vk - VK_A));
    if (vk >= VK_0 && vk <= VK_0 + 9 && !shift) return static_cast<char>('0' + (vk - VK_0));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
    for (const NameKey& k : NAME_KEYS)
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    return 0;
}

struct Chooser {
    FileDialogMode mode;
    std::string title;
    std::string filter_line;
    // Separated by ';'; empty lets every file through.
    std::string patterns;
    std::vector<std::string> below;  // the folders below data\, real names
    // Refilled by read_folder, so row numbers and references into it do not outlive a change of
    // folder.
    std::vector<FileChooserEntry> entries;
    i32 top = 0;                     // first row shown
    i32 selected = -1;               // row picked with the arrow keys
    std::string name;                // the name line
    // Size of the caller's buffer, terminator included.
    size_t path_size;
    FileChooserLayout layout;
    bool armed = false;              // the left button has been up since the chooser opened

    std::string folder() const {
        std::string f = "data";
        for (const std::string& c : below) f += "\\" + c;
        return f;
    }
    // Room for the name: the folder, a separator and the terminator come first.
    size_t name_room() const {
        // With a buffer of 20 and the folder "data", 4 + 2 are used and 14 remain: "data\" (5),
        // the name (14) and the terminator (1) fill it exactly.
        const size_t used = folder().size() + 2;
        return path_size > used ? path_size - used : 0;
    }

    void read_folder() {
        // A folder that cannot be listed shows no rows, not even "..", but typing ".." still leads
        // up.
        if (!img_file_chooser_list(folder().c_str(), patterns.c_str(), &entries)) entries.clear();
        top = 0;
        selected = -1;
        // Marks the row of the name already on the name line. This matters for the first read,
        // since enter clears the name before it reads.
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].is_folder && !name.empty() && same_name(entries[i].name, name)) {
                selected = static_cast<i32>(i);
                keep_selected_shown();
            }
    }
    void enter(const FileChooserEntry& e) {
        if (e.name == "..") {
            if (below.empty()) return;
            below.pop_back();
        } else {
            below.push_back(e.name);
        }
        // The name belonged to the folder just left. e may refer into entries, so it must not be
        // used once read_folder has refilled them.
        name.clear();
        read_folder();
    }

    // With 20 entries and 14 rows the list can start at row 6 at most; with 5 entries it stays at
    // 0.
    i32 last_top() const { return std::max(0, static_cast<i32>(entries.size()) - layout.rows); }
    void scroll(i32 rows) { top = std::clamp(top + rows, 0, last_top()); }
    // Scrolls no further than needed. With 10 rows, top 0 and row 12 selected, top becomes 3 and
    // the row is the last one shown.
    void keep_selected_shown() {
        if (selected < 0) return;
        if (selected < top) top = selected;
        if (selected >= top + layout.rows) top = selected - layout.rows + 1;
        top = std::clamp(top, 0, last_top());
    }
    void move_selection(i32 step) {
        if (entries.empty()) return;
        // With nothing selected, Down starts at the first row and Up at the last. The clamp stops
        // at both ends instead of wrapping round.
        selected = std::clamp(selected < 0 ? (step > 0 ? 0 : static_cast<i32>(entries.size()) - 1) : selected + step,
                              0, static_cast<i32>(entries.size()) - 1);
        // A folder leaves the name line alone, so passing over one does not lose a typed name.
        if (!entries[selected].is_folder) name = entries[selected].name;
        keep_selected_shown();
    }
    i32 row_at(i32 x, i32 y) const {
        const FileChooserLayout& l = layout;
        // The right and lower edges are outside. Blank space below the last entry also gives -1,
        // so a result from 0 up is a valid index into entries.
        if (x < l.list_x || x >= l.list_x + l.list_w || y < l.list_y || y >= l.list_y + l.rows * l.row_height) return -1;
        const i32 row = top + (y - l.list_y) / l.row_height;
        return row < static_cast<i32>(entries.size()) ? row : -1;
    }

    // The name line's name, or the entry clicked, as the answer: 1 when it
    // is taken (path holds it), 0 when the chooser stays open.
    i32 choose(std::string wanted, char* path) {
        while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
        if (wanted.empty()) return 0;
        // "." and ".." name no file: ".." goes up as its row does (never
        // above data\), anything else made of dots is dropped.
        if (wanted.find_first_not_of('.') == std::string::npos) {
            if (wanted == "..") enter({"..", true});
            // Needed even after "..", because enter returns early at the top and leaves the name
            // standing.
            name.clear();
            return 0;
        }
        const FileChooserEntry* file = nullptr;
        for (const FileChooserEntry& e : entries) {
            if (!same_name(e.name, wanted)) continue;
            if (e.is_folder) {
                // Typing a folder's name opens it. The return must follow at once, since enter has
                // refilled the entries this loop walks.
                enter(e);
                return 0;
            }
            file = &e;
        }
        // A name saved through a dialog for one kind of file is of that kind:
        // with no extension it takes the kind's, with another it is refused
        // before anything is asked about it.
        if (mode == FILE_DIALOG_SAVE && !file && !img_file_name_matches(wanted.c_str(), patterns.c_str())) {
            const std::string extension = default_extension(patterns);
            // For "*.TGA", "shot" becomes "shot.TGA" and passes the test below, while "shot.bmp"
            // keeps its extension and is refused.
            if (wanted.find('.') == std::string::npos && !extension.empty()) wanted += extension;
            if (!img_file_name_matches(wanted.c_str(), patterns.c_str())) {
                plat_show_message("%s\nThis dialog saves %s files only.", wanted.c_str(), patterns.c_str());
                return 0;
            }
            // The longer name may be one already listed, so it is looked up again; if it turns out
            // to be a folder, the chooser just stays open.
            for (const FileChooserEntry& e : entries)
                if (same_name(e.name, wanted)) file = &e;
            if (file && file->is_folder) return 0;
        }
        // A file the patterns hide still counts as there.
        const std::string listed = file ? file->name : wanted;
        // Uses the spelling of the listed file where there is one, so the answer does not depend
        // on how the user typed it.
        const std::string full = folder() + "\\" + listed;
        const bool exists = host_files_size(full.c_str()) >= 0;
        if (mode == FILE_DIALOG_OPEN && !exists) {
            plat_show_message("%s\nFile not found.\nCheck the file name and try again.", listed.c_str());
            return 0;
        }
        // Saving asks in both cases, to replace and to create; a no returns to the chooser with
        // the name kept.
        if (mode == FILE_DIALOG_SAVE) {
            char question[300];
            std::snprintf(question, sizeof question,
                          exists ? "%s already exists.\nDo you want to replace it?"
                                 : "%s does not exist.\nDo you want to create it?",
                          listed.c_str());
            if (!plat_ask_yes_no(question)) return 0;
        }
        // The 1 is for the terminator: a buffer of 260 takes 259 characters. Typed names are held
        // to name_room, but an added extension or a clicked entry can still be too long.
        if (full.size() + 1 > path_size) {
            plat_show_message("%.40s...\nThe name with its folders is too long:\nat most %d characters.", full.c_str(),
                              static_cast<i32>(path_size) - 1);
            return 0;
        }
        // The one place that writes the caller's buffer, after the last check; cancelling
        // therefore leaves the initial path intact.
        std::memcpy(path, full.c_str(), full.size() + 1);
        return 1;
    }

    void draw_text(const std::string& text, i32 x, i32 top_y, Shade shade) const {
        img_select_font(text_state.slot, shade.r, shade.g, shade.b);
        // top_y is the top of the line, while the text is placed by its baseline.
        img_draw_text_clipped(img_printable_text(text).c_str(), x, top_y + img_text_baseline());
    }
    void draw(const DialogScope& scope) const {
        const FileChooserLayout& l = layout;
        plat_clear_frame_buffer();
        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
        img_dialog_panel(scope, l.panel_x, l.panel_y, l.panel_w, l.panel_h);
        const i32 text_x = l.list_x;
        const i32 text_w = l.list_w;
        // Keeps long titles and folder paths inside the panel's text column.
        img_set_clip_rect(text_x, l.panel_y, text_w, l.panel_h);
        draw_text(title, text_x, l.title_y, TITLE_SHADE);
        draw_text(filter_line, text_x, l.filter_y, NOTE_SHADE);
        draw_text(folder() + "\\", text_x, l.folder_y, NOTE_SHADE);

        // The clip must be opened again before each part, or the one set for the last part would
        // cut this one off.
        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
        img_fill_rect(l.list_x, l.list_y, l.list_w, l.list_h, DIALOG_WELL);
        const i32 hover = row_at(mouse_x, mouse_y);
        img_set_clip_rect(l.list_x, l.list_y, l.list_w, l.list_h);
        for (i32 r = 0; r < l.rows && top + r < static_cast<i32>(entries.size()); ++r) {
            const i32 i = top + r;
            const FileChooserEntry& e = entries[i];
            const i32 y = l.list_y + r * l.row_height;
            // Selection first, then the hover tint over it, then the text, so a row that is both
            // shows both and stays readable.
            if (i == selected) img_fill_rect(l.list_x, y, l.list_w, l.row_height, DIALOG_SELECTED);
            if (i == hover) img_tint_rect_clipped(l.list_x, y, l.list_w, l.row_height, 4, 4, 4);
            draw_text(e.is_folder ? e.name + "\\" : e.name, l.list_x + 6, y + (l.row_height - l.line_height) / 2,
                      e.is_folder ? FOLDER_SHADE : FILE_SHADE);
        }

        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
        img_fill_rect(l.name_x, l.name_y, l.name_w, l.name_h, DIALOG_WELL);
        img_set_clip_rect(l.name_x, l.name_y, l.name_w, l.name_h);
        draw_text(name + "_", l.name_x + 6, l.name_y + (l.name_h - l.line_height) / 2, FILE_SHADE);

        img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
        // Same half-open test as row_at: a button at x 400 and 96 wide covers 400 to 495.
        const auto inside = [](i32 x, i32 y, i32 w, i32 h) {
            return mouse_x >= x && mouse_x < x + w && mouse_y >= y && mouse_y < y + h;
        };
        img_dialog_button(scope, mode == FILE_DIALOG_SAVE ? "Save" : "Open", l.ok_x, l.ok_y, l.ok_w, l.ok_h,
                    inside(l.ok_x, l.ok_y, l.ok_w, l.ok_h));
        img_dialog_button(scope, "Cancel", l.cancel_x, l.cancel_y, l.cancel_w, l.cancel_h,
                    inside(l.cancel_x, l.cancel_y, l.cancel_w, l.cancel_h));
    }
};

// The folders of the initial path below data\, as far as they exist; a path
// that does not start at data\ starts the chooser there.
std::vector<std::string> initial_folders(const char* path) {
    // For "data\tgas\a.tga" parts becomes "data" and "tgas", and the result is "tgas". Doubled
    // separators leave no empty part.
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = path;; ++p) {
        if (*p && !is_separator(*p)) {
            cur += *p;
            continue;
        }
        if (!*p) break;  // the last part is the name or pattern
        if (!cur.empty()) parts.push_back(cur);
        cur.clear();
    }
    std::vector<std::string> below;
    if (parts.empty() || !same_name(parts[0], "data")) return below;
    std::vector<FileChooserEntry> listed;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string folder = "data";
        for (const std::string& c : below) folder += "\\" + c;
        // Each level is listed before the next is tried, so the walk ends at the deepest folder
        // that exists. The empty patterns do not matter, as only folders are looked at.
        if (!img_file_chooser_list(folder.c_str(), "", &listed)) break;
        const auto it = std::find_if(listed.begin(), listed.end(), [&](const FileChooserEntry& e) {
            // A ".." in the path matches nothing and ends the walk, so the start cannot lie above
            // data\.
            return e.is_folder && e.name != ".." && same_name(e.name, parts[i]);
        });
        if (it == listed.end()) break;
        // Takes the listed spelling rather than the caller's.
        below.push_back(it->name);
    }
    return below;
}

std::string initial_name(const char* path) {
    const char* name = path;
    // Ends just past the last separator; a path that ends in one gives an empty name.
    for (const char* p = path; *p; ++p)
        if (is_separator(*p)) name = p + 1;
    return has_wildcard(name) ? std::string() : std::string(name);
}

}  // namespace

std::string img_file_chooser_patterns(const char* filter, const char* initial_path) {
    const char* name = initial_path ? initial_path : "";
    for (const char* p = name; *p; ++p)
        if (is_separator(*p)) name = p + 1;
    // A wildcard in the initial path beats the filter: "data\*.wav" gives "*.wav". One that
    // matches everything leaves the choice to the filter.
    if (has_wildcard(name) && !matches_all(name)) return name;
    // A filter is a description and patterns ("Wav Files: *.wav"): the words
    // that hold a wildcard are the patterns.
    std::string out, word;
    for (const char* p = filter ? filter : "";; ++p) {
        // *p is tested first because strchr also finds the terminator, and the end of the text has
        // to close the last word.
        if (*p && !std::strchr(" \t;,:|", *p)) {
            word += *p;
            continue;
        }
        if (has_wildcard(word)) {
            // One pattern for everything makes the others pointless; the empty result is what
            // img_file_name_matches takes as no limit.
            if (matches_all(word)) return std::string();
            if (!out.empty()) out += ';';
            out += word;
        }
        word.clear();
        if (!*p) break;
    }
    return out;
}

bool img_file_name_matches(const char* name, const char* patterns) {
    const std::vector<std::string> list = split_patterns(patterns);
    // No patterns, null included, means that any name matches.
    if (list.empty()) return true;
    for (const std::string& p : list)
        if (matches_all(p) || glob(name, p.data(), p.size())) return true;
    return false;
}

bool img_file_chooser_list(const char* folder, const char* patterns, std::vector<FileChooserEntry>* out) {
    std::vector<HostFolderEntry> listed;
    if (!out) return false;
    // Emptied before the host is asked, so a failed listing leaves no rows of the previous folder
    // behind.
    out->clear();
    if (!host_files_list_folder(folder, &listed)) return false;
    std::vector<FileChooserEntry> folders, files;
    for (const HostFolderEntry& e : listed) {
        // A name with a backslash cannot be written the game's way: it would
        // read as folders (and ".." among them as a way out of data\).
        if (e.name.empty() || e.name[0] == '.' || e.name.find('\\') != std::string::npos) continue;
        // Folders skip the patterns, or a filter such as "*.wav" would hide the way to files
        // further down.
        if (e.is_folder)
            folders.push_back({e.name, true});
        else if (img_file_name_matches(e.name.c_str(), patterns))
            files.push_back({e.name, false});
    }
    std::sort(folders.begin(), folders.end(), folded_less);
    std::sort(files.begin(), files.end(), folded_less);
    // The top is data\ itself, whatever way the name spells it.
    i32 depth = 0;
    // Counts the levels of the path: "data" gives 1 and no ".." row, "data\sound" gives 2 and one.
    // "." adds nothing and ".." takes a level off.
    std::string cur;
    for (const char* p = folder;; ++p) {
        if (*p && !is_separator(*p)) {
            cur += *p;
            continue;
        }
        if (!cur.empty() && cur != ".") depth += cur == ".." ? -1 : 1;
        cur.clear();
        if (!*p) break;
    }
    if (depth > 1) out->push_back({"..", true});
    out->insert(out->end(), folders.begin(), folders.end());
    out->insert(out->end(), files.begin(), files.end());
    return true;
}

// The title block is placed from the top and the buttons and name line from the bottom; the list
// gets what is left. At 640 by 480 with a line height of 16, list_y is 100 and name_y 390, so 282
// pixels hold 14 rows of 20.
FileChooserLayout img_file_chooser_layout(i32 width, i32 height, i32 line_height) {
    FileChooserLayout l{};
    l.line_height = std::max(line_height, 8);
    l.panel_x = MARGIN;
    l.panel_y = MARGIN;
    // The least width, 240, still holds both buttons and the gap between them; on a narrower
    // screen the panel runs past the edge.
    l.panel_w = std::max(width - 2 * MARGIN, 4 * PAD + 2 * BUTTON_W);
    l.panel_h = std::max(height - 2 * MARGIN, 12 * l.line_height);
    const i32 step = l.line_height + 4;
    l.title_y = l.panel_y + PAD;
    l.filter_y = l.title_y + step;
    l.folder_y = l.filter_y + step;
    l.list_x = l.panel_x + PAD;
    l.list_w = l.panel_w - 2 * PAD;
    l.list_y = l.folder_y + step + 4;

    l.ok_w = l.cancel_w = BUTTON_W;
    l.ok_h = l.cancel_h = l.line_height + 8;
    l.ok_y = l.cancel_y = l.panel_y + l.panel_h - PAD - l.ok_h;
    l.cancel_x = l.list_x + l.list_w - l.cancel_w;
    l.ok_x = l.cancel_x - PAD - l.ok_w;

    l.name_x = l.list_x;
    l.name_h = l.line_height + 6;
    l.name_y = l.ok_y - 8 - l.name_h;
    l.name_w = l.list_w;

    l.row_height = l.line_height + 4;
    // At least one row, even where the space comes out negative, so the list and its scrolling
    // keep a valid size.
    l.rows = std::max(1, (l.name_y - 8 - l.list_y) / l.row_height);
    // Whole rows only, so the well ends exactly below the last one.
    l.list_h = l.rows * l.row_height;
    return l;
}

// Returns 1 with the full name in path, or 0 when cancelled or when there is no screen.
i32 img_run_file_chooser(FileDialogMode mode, const char* filter, const char* title, char* path, i32 path_size) {
    i32 width = 0, height = 0;
    if (!path || path_size <= 0 || !plat_get_frame_buffer(&width, &height)) {
        std::fprintf(stderr, "[%s] no file chosen: there is no screen to choose on\n", title ? title : "");
        return 0;
    }
    // Made after the early return, so nothing is borrowed when there is no screen. It must outlive
    // the loop, since each draw uses it.
    const DialogScope scope;
    const i32 line_height = scope.line_height();

    Chooser c;
    c.mode = mode;
    c.title = title ? title : "";
    c.patterns = img_file_chooser_patterns(filter, path);
    c.filter_line = filter && filter[0] ? filter : (c.patterns.empty() ? "*.*" : c.patterns);
    c.path_size = static_cast<size_t>(path_size);
    c.layout = img_file_chooser_layout(width, height, line_height);
    c.below = initial_folders(path);
    c.name = initial_name(path);
    // A save offers no name of another kind (the project just opened, say).
    if (c.name.size() > c.name_room() ||
        (mode == FILE_DIALOG_SAVE && !img_file_name_matches(c.name.c_str(), c.patterns.c_str())))
        c.name.clear();
    // Comes after the patterns, layout, folders and name, all of which it uses.
    c.read_folder();
    // A button still down from the click that opened the chooser must come up before it can choose
    // anything.
    c.armed = (mouse_buttons_held & MOUSE_LEFT) == 0;
    // Keys queued before the chooser opened would otherwise be typed into the name.
    plat_clear_keys();

    i32 chosen = -1;
    while (chosen < 0) {
        const u32 start = host_tick_ms();
        plat_pump_frame();
        // Worked out before armed is renewed below, so the frame that sees the button up arms only
        // the next one.
        const bool click = c.armed && (mouse_buttons_pressed & MOUSE_LEFT) != 0 && plat_is_window_active();
        if ((mouse_buttons_held & MOUSE_LEFT) == 0) c.armed = true;
        // A positive delta scrolls up: two notches, 240, give -2 * 3 = -6 rows.
        if (mouse_wheel_delta != 0) c.scroll(-mouse_wheel_delta / WHEEL_DELTA * WHEEL_ROWS);

        const FileChooserLayout& l = c.layout;
        if (click) {
            const i32 row = c.row_at(mouse_x, mouse_y);
            if (row >= 0) {
                // A copy, because entering a folder refills entries while the entry is still in
                // hand.
                const FileChooserEntry e = c.entries[row];
                if (e.is_folder) {
                    c.enter(e);
                } else {
                    // Put on the name line before choosing, so a refused or declined file stays
                    // there to be edited.
                    c.name = e.name;
                    c.selected = row;
                    if (c.choose(e.name, path)) chosen = 1;
                }
            } else if (plat_mouse_in_rect(l.ok_x, l.ok_y, l.ok_x + l.ok_w - 1, l.ok_y + l.ok_h - 1)) {
                if (c.choose(c.name, path)) chosen = 1;
            } else if (plat_mouse_in_rect(l.cancel_x, l.cancel_y, l.cancel_x + l.cancel_w - 1,
                                          l.cancel_y + l.cancel_h - 1)) {
                chosen = 0;
            }
        }
        const bool shift = plat_key_down(VK_SHIFT) != 0;
        // Stops once the dialog is decided, so later keys in the queue cannot change the result.
        for (i32 vk = plat_pop_key(); vk != 0 && chosen < 0; vk = plat_pop_key()) {
            switch (vk) {
            case VK_ESCAPE: chosen = 0; break;
            case VK_RETURN:
                // A folder picked with the arrows comes before the name line. selected is safe to
                // index with, as each refill of entries resets it.
                if (c.selected >= 0 && c.entries[c.selected].is_folder)
                    c.enter(c.entries[c.selected]);
                else if (c.choose(c.name, path))
                    chosen = 1;
                break;
            case VK_BACK:
                if (!c.name.empty()) c.name.pop_back();
                // Editing drops the picked row, so that Return takes the typed name and not a
                // folder selected earlier.
                c.selected = -1;
                break;
            case VK_UP: c.move_selection(-1); break;
            case VK_DOWN: c.move_selection(1); break;
            case VK_PRIOR: c.scroll(-l.rows); break;
            case VK_NEXT: c.scroll(l.rows); break;
            default:
                // A key is ignored when it types nothing or when the name already fills the room
                // left in the buffer.
                if (const char ch = typed_char(vk, shift); ch != 0 && c.name.size() < c.name_room()) {
                    c.name += ch;
                    c.selected = -1;
                }
                break;
            }
        }
        // Leaves before drawing, so a decided dialog is not shown for another frame.
        if (chosen >= 0) break;
        c.draw(scope);
        plat_present_frame();
        // Unsigned subtraction stays right when the tick count wraps. A pass that took 10 ms
        // sleeps for 22; one over 32 does not sleep.
        const u32 spent = host_tick_ms() - start;
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);
    }

    // What the chooser pressed is not the tool's to see, not even a key or
    // button still held; the screen stays blank until the tool draws again.
    plat_swallow_held_input();
    // Runs before scope ends, so the screen's font, clip and pointer come back after the dialog
    // has been wiped.
    plat_clear_frame_buffer();
    return chosen;
}
