#include "host/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const char* const store_header =
    "# Dunmere registry values: one name=value a line.\n"
    "# A byte that would break a line is written as % and two hex digits (%25 is %).\n";

using Entry = std::pair<std::string, std::string>;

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

bool read_store(const std::string& path, std::vector<Entry>* entries) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        Entry e;
        bool stopped = false;
        size_t after = unescape(line, 0, true, &e.first, &stopped);
        if (!stopped) continue; // not a value line
        unescape(line, after, false, &e.second, &stopped);
        entries->push_back(std::move(e));
    }
    return true;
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
bool write_store(const std::string& folder, const std::string& path, const std::vector<Entry>& entries) {
    std::string text = store_header;
    for (const Entry& e : entries)
        text += escape(e.first, true) + "=" + escape(e.second, false) + "\n";
    std::string temp = folder + "/.registry.XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = write_all(fd, text) && fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    return ok;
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
    return write_store(folder, path, {}) ? HOST_REGISTRY_CREATED : HOST_REGISTRY_FAILED;
}

i32 host_registry_get(const char* name, char* out, u32 out_size) {
    std::string path = host_registry_path();
    std::vector<Entry> entries;
    if (path.empty() || !name || !out || !read_store(path, &entries)) return 0;
    for (const Entry& e : entries) {
        if (!same_name(e.first, name)) continue;
        // A value with a NUL inside could not be handed out whole as a text.
        if (e.second.size() >= out_size || e.second.find('\0') != std::string::npos) return 0;
        std::memcpy(out, e.second.c_str(), e.second.size() + 1);
        return 1;
    }
    return 0;
}

i32 host_registry_set(const char* name, const char* text) {
    if (!name || !text) return 0;
    std::string folder = config_folder();
    if (folder.empty() || !make_folders(folder)) return 0;
    std::string path = folder + "/registry";
    std::vector<Entry> entries;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !read_store(path, &entries)) return 0; // unreadable: don't clobber it
    bool placed = false;
    std::vector<Entry> kept;
    for (Entry& e : entries) {
        if (!same_name(e.first, name)) {
            kept.push_back(std::move(e));
        } else if (!placed) {
            e.second = text;
            kept.push_back(std::move(e));
            placed = true;
        } // later duplicates (a hand-edited store) go: the first was the one read
    }
    if (!placed) kept.emplace_back(name, text);
    return write_store(folder, path, kept) ? 1 : 0;
}
