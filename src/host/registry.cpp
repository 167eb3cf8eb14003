#include "host/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <utility>
#include <vector>

#include "host/files.h"

namespace {

const char* const store_header =
    "# Dunmere registry values: one name=value a line.\n"
    "# A byte that would break a line is written as % and two hex digits (%25 is %).\n";

std::string config_folder() {
    // XDG: a relative XDG_CONFIG_HOME is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/dunmere";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/dunmere";
    return {};
}

bool make_folders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Values are mostly Windows paths full of backslashes, so the escape is "%"
// and two hex digits: a path typed in by hand reads back as typed. Escaped are
// "%" itself, "=" (the split), control bytes (line ends), a name's leading "#"
// (a comment) and blanks at either end (an editor that trims lines).
std::string escape(const std::string& s, bool is_name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool at_end = i == 0 || i + 1 == s.size();
        if (c == '%' || c == '=' || c < 0x20 || c == 0x7F || (is_name && i == 0 && c == '#') ||
            (at_end && c == ' ')) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes up to the first "=" when stop_at_equals is set; returns the
// position after the stop (or the end). A "%" without two hex digits after it
// is an ordinary character.
size_t unescape(const std::string& s, size_t from, bool stop_at_equals, std::string* out, bool* stopped) {
    *stopped = false;
    size_t i = from;
    while (i < s.size()) {
        char c = s[i];
        if (c == '=' && stop_at_equals) {
            *stopped = true;
            return i + 1;
        }
        if (c == '%' && i + 2 < s.size() && hex_digit(s[i + 1]) >= 0 && hex_digit(s[i + 2]) >= 0) {
            *out += static_cast<char>(hex_digit(s[i + 1]) * 16 + hex_digit(s[i + 2]));
            i += 3;
        } else {
            *out += c;
            ++i;
        }
    }
    return i;
}

// The store as it stands on disk, line by line. Lines the game does not
// understand (comments, blank lines, lines without "=", a name given again)
// are kept as they were read and written back unchanged; only the first line
// of a name is its value.
struct Line {
    std::string text;  // as read, without the line end
    bool is_value = false;
    std::string name, value;
};

// One copy in memory, read again only when the file changed under it (a hand
// edit, another process): a large store is not re-read for every value.
struct Store {
    std::string path;
    bool loaded = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    std::vector<Line> lines;
};
Store store;

bool same_file(const struct stat& st) {
    return store.device == st.st_dev && store.inode == st.st_ino && store.size == st.st_size &&
           store.modified.tv_sec == st.st_mtim.tv_sec && store.modified.tv_nsec == st.st_mtim.tv_nsec;
}

void remember_identity(const struct stat& st) {
    store.device = st.st_dev;
    store.inode = st.st_ino;
    store.size = st.st_size;
    store.modified = st.st_mtim;
}

// A line of the store as the reader takes it.
Line parse_line(std::string text) {
    Line l;
    l.text = std::move(text);
    std::string line = l.text;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return l;
    bool stopped = false;
    const size_t after = unescape(line, 0, true, &l.name, &stopped);
    if (!stopped) {
        l.name.clear();
        return l;
    }
    unescape(line, after, false, &l.value, &stopped);
    l.is_value = true;
    return l;
}

// Makes `store` hold the file at path; false when it cannot be read.
bool load_store(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (store.loaded && store.path == path && same_file(st)) return true;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    store.loaded = false;
    store.path = path;
    store.lines.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        store.lines.push_back(parse_line(text.substr(pos, end - pos)));
        pos = end + 1;
    }
    // Names seen before are hand-edited repeats: kept, never read.
    std::unordered_set<std::string> seen;
    for (Line& l : store.lines) {
        if (!l.is_value) continue;
        std::string key = l.name;
        for (char& c : key) c = lower(c);
        if (!seen.insert(std::move(key)).second) l.is_value = false;
    }
    remember_identity(st);
    store.loaded = true;
    return true;
}

// The line holding the value, or null.
const Line* find_value(const char* name) {
    for (const Line& l : store.lines)
        if (l.is_value && same_name(l.name, name)) return &l;
    return nullptr;
}

bool write_all(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t w = ::write(fd, s.data() + done, s.size() - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(w);
    }
    return true;
}

// A crash or a full disk mid-write must never leave a half store behind: the
// new store is written beside the old one and renamed over it.
bool write_store(const std::string& folder, const std::string& path, const std::vector<Line>& lines) {
    std::string text;
    for (const Line& l : lines) {
        text += l.text;
        text += '\n';
    }
    std::string temp = folder + "/.registry.XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = write_all(fd, text) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    // The store's folder changed like any folder a file is written into.
    host_files_note_write();
    return ok;
}

// A new store starts with a header that says how it is written.
std::vector<Line> new_store_lines() {
    std::vector<Line> lines;
    const std::string header = store_header;
    size_t pos = 0;
    while (pos < header.size()) {
        const size_t end = header.find('\n', pos);
        lines.push_back(parse_line(header.substr(pos, end - pos)));
        pos = end + 1;
    }
    return lines;
}

Line value_line(const std::string& name, const std::string& value) {
    Line l;
    l.text = escape(name, true) + "=" + escape(value, false);
    l.is_value = true;
    l.name = name;
    l.value = value;
    return l;
}

} // namespace

std::string host_registry_path() {
    std::string folder = config_folder();
    return folder.empty() ? folder : folder + "/registry";
}

i32 host_registry_open() {
    std::string folder = config_folder();
    if (folder.empty()) return HOST_REGISTRY_NO_PLACE;
    std::string path = folder + "/registry";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0)
        return S_ISREG(st.st_mode) ? HOST_REGISTRY_EXISTED : HOST_REGISTRY_FAILED;
    if (!make_folders(folder)) return HOST_REGISTRY_FAILED;
    return write_store(folder, path, new_store_lines()) ? HOST_REGISTRY_CREATED : HOST_REGISTRY_FAILED;
}

i32 host_registry_get(const char* name, char* out, u32 out_size) {
    std::string path = host_registry_path();
    if (path.empty() || !name || !out || !load_store(path)) return 0;
    const Line* l = find_value(name);
    if (!l) return 0;
    // A value with a NUL inside could not be handed out whole as a text.
    if (l->value.size() >= out_size || l->value.find('\0') != std::string::npos) return 0;
    std::memcpy(out, l->value.c_str(), l->value.size() + 1);
    return 1;
}

i32 host_registry_set(const char* name, const char* text) {
    if (!name || !text) return 0;
    std::string folder = config_folder();
    if (folder.empty() || !make_folders(folder)) return 0;
    std::string path = folder + "/registry";
    std::vector<Line> lines;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
        if (!load_store(path)) return 0;  // unreadable: don't clobber it
        lines = store.lines;
    } else {
        lines = new_store_lines();
    }
    // The value takes the place of its first line, keeping the name's
    // spelling; everything else stays as it was.
    bool placed = false;
    for (Line& l : lines) {
        if (!l.is_value || !same_name(l.name, name)) continue;
        l = value_line(l.name, text);
        placed = true;
        break;
    }
    if (!placed) lines.push_back(value_line(name, text));
    if (!write_store(folder, path, lines)) return 0;
    store.loaded = false;
    if (stat(path.c_str(), &st) == 0) {
        store.path = path;
        store.lines = std::move(lines);
        remember_identity(st);
        store.loaded = true;
    }
    return 1;
}
