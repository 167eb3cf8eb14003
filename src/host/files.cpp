// Windows-style names over a case-sensitive file system.
//
// The data was authored on a system that ignores case and trailing blanks and
// dots, so "DATA\Maps\X.PRJ." and "data/maps/x.prj" are one file. We walk the
// name a component at a time and match each against the folder's listing.
// Listings are cached by folder and checked against the folder's identity and
// change time before each use, so a file that appears is seen at once.
#include "host/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Listing {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec changed = {};
    // Folded name -> real names with that folding, sorted so a folder holding
    // both "A" and "a" always answers the same way.
    std::unordered_map<std::string, std::vector<std::string>> by_folded;
};

std::unordered_map<std::string, Listing> listings;
std::vector<FILE*> open_streams;

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        c = fold(c);
    return r;
}

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

// A component as the old system saw it: trailing blanks and dots do not
// count, except that "." and ".." keep their meaning. A component that is
// nothing but dots and blanks is the current folder.
std::string normalise_component(const std::string& raw) {
    std::string t = raw;
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    if (t == "." || t == "..") return t;
    while (!t.empty() && (t.back() == ' ' || t.back() == '.'))
        t.pop_back();
    return t.empty() ? std::string(".") : t;
}

struct SplitName {
    bool absolute = false;
    std::vector<std::string> parts; // normalised, "." already dropped
};

SplitName split_name(const char* name) {
    SplitName s;
    s.absolute = is_separator(name[0]);
    std::string cur;
    auto flush = [&]() {
        if (!cur.empty()) {
            std::string c = normalise_component(cur);
            if (c != ".") s.parts.push_back(c);
        }
        cur.clear();
    };
    for (const char* p = name; *p; ++p) {
        if (is_separator(*p))
            flush();
        else
            cur += *p;
    }
    flush();
    return s;
}

std::string join(const std::string& folder, const std::string& leaf) {
    if (folder.empty()) return leaf;
    if (folder.back() == '/') return folder + leaf;
    return folder + "/" + leaf;
}

const Listing* listing_of(const std::string& folder) {
    const std::string where = folder.empty() ? std::string(".") : folder;
    struct stat st;
    if (stat(where.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        listings.erase(where);
        return nullptr;
    }
    auto it = listings.find(where);
    if (it != listings.end()) {
        const Listing& l = it->second;
        if (l.dev == st.st_dev && l.ino == st.st_ino && l.changed.tv_sec == st.st_mtim.tv_sec &&
            l.changed.tv_nsec == st.st_mtim.tv_nsec)
            return &l;
    }
    DIR* d = opendir(where.c_str());
    if (!d) return nullptr;
    Listing l;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.changed = st.st_mtim;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        l.by_folded[folded(n)].push_back(n);
    }
    closedir(d);
    for (auto& [key, names] : l.by_folded)
        std::sort(names.begin(), names.end());
    return &(listings[where] = std::move(l));
}

// The real name of a folder entry matching the component, preferring an exact match.
bool find_entry(const std::string& folder, const std::string& component, std::string& real) {
    const Listing* l = listing_of(folder);
    if (!l) return false;
    auto it = l->by_folded.find(folded(component));
    if (it == l->by_folded.end()) return false;
    const auto& names = it->second;
    real = std::find(names.begin(), names.end(), component) != names.end() ? component : names.front();
    return true;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the name to a real path. With for_writing the last component need not
// exist: an existing entry lends its case, otherwise the given name is used.
bool resolve(const char* name, bool for_writing, std::string& out) {
    if (!name || !name[0]) return false;
    const SplitName s = split_name(name);
    std::string path = s.absolute ? "/" : "";
    if (s.parts.empty()) {
        out = s.absolute ? "/" : ".";
        return !for_writing;
    }
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const std::string& c = s.parts[i];
        const bool last = i + 1 == s.parts.size();
        if (c == "..") {
            if (last && for_writing) return false;
            path = join(path, c);
            continue;
        }
        std::string real;
        if (find_entry(path, c, real)) {
            path = join(path, real);
        } else if (last && for_writing) {
            path = join(path, c);
        } else {
            return false;
        }
        if (!last && !is_folder(path)) return false;
    }
    out = path;
    return true;
}

bool mode_writes(const char* mode) {
    return std::strpbrk(mode, "wa+") != nullptr;
}

bool mode_creates(const char* mode) {
    return std::strpbrk(mode, "wa") != nullptr;
}

// Windows accepted "t" for text mode; stdio here has no such letter.
std::string stdio_mode(const char* mode) {
    std::string m;
    for (const char* p = mode; *p; ++p)
        if (*p != 't') m += *p;
    return m;
}

} // namespace

i32 host_files_resolve(const char* name, char* out, i32 out_size) {
    std::string real;
    if (!out || out_size <= 0) return 0;
    out[0] = 0;
    if (!resolve(name, false, real) || real.size() + 1 > static_cast<size_t>(out_size)) return 0;
    std::memcpy(out, real.c_str(), real.size() + 1);
    return 1;
}

FILE* host_files_open(const char* name, const char* mode) {
    if (!name || !mode || !mode[0]) return nullptr;
    const bool writes = mode_writes(mode);
    const bool creates = mode_creates(mode);
    std::string real;
    if (!resolve(name, creates, real)) return nullptr;
    if (is_folder(real)) return nullptr; // stdio would open a folder for reading; Windows never did
    FILE* f = std::fopen(real.c_str(), stdio_mode(mode).c_str());
    if (!f) return nullptr;
    // A created file changes its folder: its listing must be read again.
    if (writes) host_files_forget_listings();
    open_streams.push_back(f);
    return f;
}

void host_files_close(FILE* stream) {
    if (!stream) return;
    auto it = std::find(open_streams.begin(), open_streams.end(), stream);
    if (it != open_streams.end()) open_streams.erase(it);
    std::fclose(stream);
}

i32 host_files_open_count() {
    return static_cast<i32>(open_streams.size());
}

void host_files_close_all() {
    for (FILE* f : open_streams)
        std::fclose(f);
    open_streams.clear();
}

i64 host_files_size(const char* name) {
    std::string real;
    struct stat st;
    if (!resolve(name, false, real) || stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<i64>(st.st_size);
}

void host_files_forget_listings() {
    listings.clear();
}

i32 host_files_confined_to_data(const char* name) {
    if (!name || !name[0] || is_separator(name[0])) return 0;
    // Judge the raw components: the old system read ".. " or "..." as a way
    // up, and a drive letter as a root, whatever the walk here makes of them.
    std::string cur;
    for (const char* p = name;; ++p) {
        if (*p && !is_separator(*p)) {
            cur += *p;
            continue;
        }
        while (!cur.empty() && cur.back() == ' ')
            cur.pop_back();
        if (cur.size() >= 2 && cur.find_first_not_of('.') == std::string::npos) return 0;
        if (cur.find(':') != std::string::npos) return 0;
        cur.clear();
        if (!*p) break;
    }
    const SplitName s = split_name(name);
    return !s.parts.empty() && folded(s.parts[0]) == "data";
}
