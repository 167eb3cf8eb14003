// Windows-style names over a case-sensitive file system.
//
// The data was authored on a system that ignores case and trailing blanks and
// dots, so "DATA\Maps\X.PRJ." and "data/maps/x.prj" are one file. We walk the
// name a component at a time and match each against the folder's listing.
// Listings are cached by folder and checked against the folder's identity and
// change time before each use, so a file that appears is seen at once.
#include "host/files.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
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

// With the listings trusted, what each name resolved to is kept too, with the
// folders its walk read, so that a folder named as changed takes exactly the
// names that depended on it along.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const Identity& o) const { return dev == o.dev && ino == o.ino; }
};
struct Resolved {
    bool found = false;
    std::string real;
    std::vector<Identity> folders_read;
};
bool trusting = false;
std::unordered_map<std::string, Resolved> resolved_names;
// Names from outside can be anything: past these counts everything kept is
// dropped and read again as needed.
constexpr size_t KEPT_LISTINGS_MAX = 4096;
constexpr size_t KEPT_NAMES_MAX = 16384;

// Streams opened for writing, and who is told of each file written.
std::vector<FILE*> writing_streams;
void (*write_watch)(const HostFileIdentity*) = nullptr;

void forget_everything() {
    listings.clear();
    resolved_names.clear();
}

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
    if (trusting) {
        auto kept = listings.find(where);
        if (kept != listings.end()) return &kept->second;
        if (listings.size() >= KEPT_LISTINGS_MAX) forget_everything();
    }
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
bool find_entry(const Listing* l, const std::string& component, std::string& real) {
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

// The real location of a path, links and ways up followed; empty when it
// cannot be found.
std::string real_location(const std::string& path) {
    char real[PATH_MAX];
    return realpath(path.empty() ? "." : path.c_str(), real) ? std::string(real) : std::string();
}

// Whether a path found below the data folder (its first component, in the
// case it has on disk) really lies there: a link inside data\ may lead
// elsewhere in it, never out of it. A name still to be made is judged by its
// folder; a link that leads nowhere, by nothing: it is refused.
bool stays_in_data(const std::string& path, const std::string& data_folder, bool for_writing) {
    const std::string data = real_location(data_folder);
    if (data.empty()) return false;
    std::string real = real_location(path);
    struct stat st;
    if (real.empty()) {
        if (!for_writing || lstat(path.c_str(), &st) == 0) return false;
        const size_t slash = path.find_last_of('/');
        real = real_location(slash == std::string::npos ? std::string() : path.substr(0, slash));
        if (real.empty()) return false;
    }
    return real == data || (real.size() > data.size() && real.compare(0, data.size(), data) == 0 &&
                            real[data.size()] == '/');
}

bool names_data(const SplitName& s) { return !s.absolute && !s.parts.empty() && folded(s.parts[0]) == "data"; }

// Walks the name to a real path. With for_writing the last component need not
// exist: an existing entry lends its case, otherwise the given name is used.
// folders_read, when given, gets the identity of every folder listed on the way.
bool walk(const char* name, bool for_writing, std::string& out, std::vector<Identity>* folders_read) {
    const SplitName s = split_name(name);
    std::string path = s.absolute ? "/" : "";
    if (s.parts.empty()) {
        out = s.absolute ? "/" : ".";
        return !for_writing;
    }
    // A component that is not the last must name a folder. Looking in it
    // proves that (its listing is there only for a folder), so the stat of
    // its own is left for the cases that do not look: a way up, and a name
    // that is made new in a folder whose listing cannot be read.
    bool unproven = false;
    for (size_t i = 0; i < s.parts.size(); ++i) {
        const std::string& c = s.parts[i];
        const bool last = i + 1 == s.parts.size();
        if (c == "..") {
            if (last && for_writing) return false;
            if (unproven && !is_folder(path)) return false;
            unproven = false;
            path = join(path, c);
            continue;
        }
        const Listing* l = listing_of(path);
        if (l && folders_read) folders_read->push_back({l->dev, l->ino});
        if (!l && unproven && !is_folder(path)) return false;
        std::string real;
        if (l && find_entry(l, c, real)) {
            path = join(path, real);
        } else if (last && for_writing) {
            path = join(path, c);
        } else {
            return false;
        }
        unproven = !last;
    }
    // What the game names below data\ is found there or not at all.
    if (names_data(s)) {
        const size_t slash = path.find('/');
        if (!stays_in_data(path, path.substr(0, slash), for_writing)) return false;
    }
    out = path;
    return true;
}

bool resolve(const char* name, bool for_writing, std::string& out) {
    if (!name || !name[0]) return false;
    if (!trusting) return walk(name, for_writing, out, nullptr);
    std::string key = name;
    key += for_writing ? '\1' : '\0';
    auto kept = resolved_names.find(key);
    if (kept == resolved_names.end()) {
        if (resolved_names.size() >= KEPT_NAMES_MAX) forget_everything();
        Resolved r;
        r.found = walk(name, for_writing, r.real, &r.folders_read);
        kept = resolved_names.emplace(std::move(key), std::move(r)).first;
    }
    if (kept->second.found) out = kept->second.real;
    return kept->second.found;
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

// Drops the listing of the folder with this identity, however it was named,
// and every name whose walk read it.
void forget_identity(const Identity& changed) {
    for (auto it = listings.begin(); it != listings.end();) {
        if (Identity{it->second.dev, it->second.ino} == changed)
            it = listings.erase(it);
        else
            ++it;
    }
    for (auto it = resolved_names.begin(); it != resolved_names.end();) {
        const auto& read = it->second.folders_read;
        if (std::find(read.begin(), read.end(), changed) != read.end())
            it = resolved_names.erase(it);
        else
            ++it;
    }
}

void forget_folder_at(const std::string& real) {
    struct stat st;
    if (stat(real.empty() ? "." : real.c_str(), &st) != 0) {
        forget_everything();
        return;
    }
    forget_identity({st.st_dev, st.st_ino});
}

// Tells the watch about a file being written, by its open stream.
void watch_stream(FILE* f) {
    struct stat st;
    if (!write_watch) return;
    std::fflush(f);
    if (fstat(fileno(f), &st) != 0) {
        write_watch(nullptr);
        return;
    }
    const HostFileIdentity written{static_cast<u64>(st.st_dev), static_cast<u64>(st.st_ino),
                                   static_cast<i64>(st.st_size), static_cast<i64>(st.st_mtim.tv_sec),
                                   static_cast<i64>(st.st_mtim.tv_nsec)};
    write_watch(&written);
}

// A stream leaves the open list; one that was written is told of again as
// it closes, since what was read of it while it was open may be stale.
void drop_stream(FILE* f) {
    auto it = std::find(open_streams.begin(), open_streams.end(), f);
    if (it != open_streams.end()) open_streams.erase(it);
    auto w = std::find(writing_streams.begin(), writing_streams.end(), f);
    if (w == writing_streams.end()) return;
    watch_stream(f);
    writing_streams.erase(w);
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
    open_streams.push_back(f);
    if (writes) {
        // A created file changes its folder: its listing must be read again.
        // Trusted listings lose only that folder's; checked ones all go, as a
        // change inside one clock tick would not show in the folder's time.
        if (trusting) {
            const size_t slash = real.find_last_of('/');
            forget_folder_at(slash == std::string::npos ? std::string() : real.substr(0, slash == 0 ? 1 : slash));
        } else {
            forget_everything();
        }
        writing_streams.push_back(f);
        watch_stream(f);
    }
    return f;
}

void host_files_close(FILE* stream) {
    if (!stream) return;
    drop_stream(stream);
    std::fclose(stream);
}

i32 host_files_open_count() {
    return static_cast<i32>(open_streams.size());
}

void host_files_close_all() {
    while (!open_streams.empty()) {
        FILE* f = open_streams.back();
        drop_stream(f);
        std::fclose(f);
    }
}

i64 host_files_size(const char* name) {
    std::string real;
    struct stat st;
    if (!resolve(name, false, real) || stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return static_cast<i64>(st.st_size);
}

bool host_files_list_folder(const char* name, std::vector<HostFolderEntry>* out) {
    std::string real;
    if (!out) return false;
    out->clear();
    if (!resolve(name, false, real) || !is_folder(real)) return false;
    const Listing* l = listing_of(real);
    if (!l) return false;
    const bool in_data = names_data(split_name(name));
    const std::string data_folder = real.substr(0, real.find('/'));
    for (const auto& [key, names] : l->by_folded)
        for (const std::string& n : names) {
            // A link that leads out of data\ is not offered.
            struct stat st;
            const std::string entry = join(real, n);
            if (in_data && lstat(entry.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                !stays_in_data(entry, data_folder, false))
                continue;
            out->push_back({n, is_folder(entry)});
        }
    return true;
}

void host_files_forget_listings() {
    forget_everything();
}

bool host_files_identity(const char* name, HostFileIdentity* out) {
    std::string real;
    struct stat st;
    if (!out || !resolve(name, false, real) || stat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    *out = HostFileIdentity{static_cast<u64>(st.st_dev), static_cast<u64>(st.st_ino), static_cast<i64>(st.st_size),
                            static_cast<i64>(st.st_mtim.tv_sec), static_cast<i64>(st.st_mtim.tv_nsec)};
    return true;
}

void host_files_watch_writes(void (*watch)(const HostFileIdentity* written)) { write_watch = watch; }

void host_files_note_write() {
    forget_everything();
    if (write_watch) write_watch(nullptr);
}

void host_files_trust_listings(bool on) {
    trusting = on;
    forget_everything();
}

void host_files_forget_folder(const char* name) {
    std::string real;
    if (!name || !name[0] || !walk(name, false, real, nullptr)) {
        forget_everything();
        return;
    }
    forget_folder_at(real);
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
