// Data files by name: archive members first, then loose files, then loose
// files under the data folder named in the registry.
#include "platform/files.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <strings.h>
#include <unistd.h>

#include "host/files.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "platform/startup.h"

ArchiveEntry* archive_directory = nullptr;
u32 archive_entry_count = 0;
char archive_path[DATA_PATH_SIZE] = "";
i32 archive_on = 0;
ArchiveOpenSlot archive_open_table[ARCHIVE_OPEN_SLOTS];

namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

u32 get_u32(const u8* p) {
    return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
           static_cast<u32>(p[3]) << 24;
}

void put_u32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}

// Stored names may fill all 64 bytes with no NUL.
size_t entry_name_length(const ArchiveEntry& e) {
    const void* nul = std::memchr(e.name, 0, ARCHIVE_NAME_SIZE);
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - e.name) : ARCHIVE_NAME_SIZE;
}

void free_slot(ArchiveOpenSlot& s) {
    s.stream = nullptr;
    s.read_position = -1;
    s.member_size = 0xFFFFFFFFu;
    s.member_offset = 0xFFFFFFFFu;
}

ArchiveOpenSlot* slot_of(FILE* stream) {
    if (!stream) return nullptr;
    for (ArchiveOpenSlot& s : archive_open_table)
        if (s.stream == stream) return &s;
    return nullptr;
}

void free_directory() {
    if (archive_directory) {
        void* p = archive_directory;
        plat_free(&p);
    }
    archive_directory = nullptr;
    archive_entry_count = 0;
    archive_on = 0;
}

bool mode_writes(const char* mode) {
    return mode && std::strpbrk(mode, "wa+") != nullptr;
}

i64 stream_size(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(f);
    return end < 0 ? -1 : static_cast<i64>(end);
}

// Reads the directory from an open archive. The count, every name and every
// member's extent are checked against the file before anything is kept.
bool read_directory(FILE* f) {
    const i64 file_size = stream_size(f);
    u8 raw[ARCHIVE_ENTRY_SIZE];
    if (file_size < 4 || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(raw, 1, 4, f) != 4) return false;
    const u32 count = get_u32(raw);
    if (static_cast<u64>(count) * ARCHIVE_ENTRY_SIZE > static_cast<u64>(file_size - 4)) return false;
    if (static_cast<u64>(count) * sizeof(ArchiveEntry) > 0x7FFFFFFFu) return false;
    if (count == 0) return true; // an empty archive: on, and every lookup misses
    // The directory lives as long as the program: keep it out of any screen's tag.
    {
        AllocTagScope long_lived(ALLOC_TAG_DEFAULT);
        archive_directory =
            static_cast<ArchiveEntry*>(plat_alloc(static_cast<i32>(count * sizeof(ArchiveEntry))));
    }
    archive_entry_count = count;
    for (u32 i = 0; i < count; ++i) {
        ArchiveEntry& e = archive_directory[i];
        if (std::fread(raw, 1, ARCHIVE_ENTRY_SIZE, f) != ARCHIVE_ENTRY_SIZE) return false;
        plat_decode_archive_entry(raw, &e);
        if (static_cast<u64>(e.offset) + e.size > static_cast<u64>(file_size)) return false;
        const size_t n = entry_name_length(e);
        for (size_t k = 0; k < n; ++k)
            e.name[k] = upper(e.name[k]);
    }
    return true;
}

// Reads up to n bytes of a member (never past its end) into buffer.
u32 read_member(const ArchiveEntry& e, void* buffer, u32 n) {
    if (n > e.size) n = e.size;
    FILE* f = host_files_open(archive_path, "rb");
    if (!f) return 0;
    u32 got = 0;
    if (std::fseek(f, static_cast<long>(e.offset), SEEK_SET) == 0)
        got = static_cast<u32>(std::fread(buffer, 1, n, f));
    host_files_close(f);
    return got;
}

// Kept bytes of loose files, by identity (see plat_keep_data_files).
struct KeptFile {
    HostFileIdentity identity;
    std::vector<u8> bytes;
};
struct IdentityHash {
    size_t operator()(const std::pair<u64, u64>& k) const { return std::hash<u64>{}(k.first * 1000003u ^ k.second); }
};
bool keeping_files = false;
std::unordered_map<std::pair<u64, u64>, KeptFile, IdentityHash> kept_files;
size_t kept_bytes = 0;
// Names from outside can reach any file: past this much, what was kept goes.
constexpr size_t KEPT_BYTES_MAX = 64u << 20;

void forget_kept_files() {
    kept_files.clear();
    kept_bytes = 0;
}

void forget_kept(const std::pair<u64, u64>& key) {
    const auto it = kept_files.find(key);
    if (it == kept_files.end()) return;
    kept_bytes -= it->second.bytes.size();
    kept_files.erase(it);
}

// A file the game writes is not kept as it was; one written where the file
// layer cannot say which takes everything kept along.
void forget_written(const HostFileIdentity* written) {
    if (written)
        forget_kept({written->device, written->inode});
    else
        forget_kept_files();
}

// The file as kept, when it is kept and still the same file; otherwise null,
// with identity set when the file was found (so a whole read can keep it).
const KeptFile* kept_file(const char* path, HostFileIdentity* identity, bool* found) {
    *found = false;
    if (!keeping_files || !host_files_identity(path, identity)) return nullptr;
    *found = true;
    const auto it = kept_files.find({identity->device, identity->inode});
    return it != kept_files.end() && it->second.identity == *identity ? &it->second : nullptr;
}

// Reads up to n bytes of a loose file; with whole set, n is ignored and the
// whole file is read.
u32 read_loose(const char* path, void* buffer, u32 n, bool whole) {
    HostFileIdentity identity;
    bool found = false;
    if (const KeptFile* kept = kept_file(path, &identity, &found)) {
        u32 want = kept->bytes.size() > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<u32>(kept->bytes.size());
        if (!whole && n < want) want = n;
        if (want) std::memcpy(buffer, kept->bytes.data(), want);
        return want;
    }
    FILE* f = host_files_open(path, "rb");
    if (!f) return 0;
    u32 got = 0;
    const i64 size = stream_size(f);
    if (size >= 0 && std::fseek(f, 0, SEEK_SET) == 0) {
        u32 want = size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<u32>(size);
        if (!whole && n < want) want = n;
        got = static_cast<u32>(std::fread(buffer, 1, want, f));
    }
    host_files_close(f);
    // Only a file read whole, and still as it was when looked at, is kept.
    if (found && static_cast<i64>(got) == size && size == identity.size &&
        static_cast<size_t>(size) <= KEPT_BYTES_MAX) {
        forget_kept({identity.device, identity.inode});
        if (kept_bytes + static_cast<size_t>(size) > KEPT_BYTES_MAX) forget_kept_files();
        const auto* bytes = static_cast<const u8*>(buffer);
        kept_files[{identity.device, identity.inode}] = KeptFile{identity, std::vector<u8>(bytes, bytes + got)};
        kept_bytes += static_cast<size_t>(size);
    }
    return got;
}

bool redirection_off() {
    return map_editor_active || mission_editor_active || tool_running;
}

bool copy_bounded(const char* path, char* out, i32 out_size) {
    if (!out || out_size <= 0) return false;
    out[0] = 0;
    if (!path) return false;
    const size_t n = std::strlen(path);
    if (n + 1 > static_cast<size_t>(out_size)) return false;
    std::memcpy(out, path, n + 1);
    return true;
}

// The shared walk of both redirections: a missing name is upper-cased, and
// its last "DATA\" (any case) is replaced by folder then the rest. out
// already holds the copy of path.
void redirect_data_part(const char* path, const char* folder, const char* between, char* out, i32 out_size,
                        bool spare_saves) {
    const size_t n = std::strlen(path);
    char work[DATA_PATH_SIZE];
    if (n + 1 > sizeof work) return;
    for (size_t i = 0; i <= n; ++i)
        work[i] = upper(path[i]);
    // The walk upper-cases the name whether or not it is then redirected.
    std::memcpy(out, work, n + 1);
    const char* at = nullptr;
    for (const char* p = std::strstr(work, "DATA\\"); p; p = std::strstr(p + 1, "DATA\\"))
        at = p;
    if (!at) return;
    if (spare_saves && std::strstr(work, "GAMESAVE")) return;
    const size_t before = static_cast<size_t>(at - work);
    const char* rest = at + 5;
    const size_t total = before + std::strlen(folder) + std::strlen(between) + std::strlen(rest);
    if (total + 1 > static_cast<size_t>(out_size)) return; // not redirected: it stays missing
    std::memcpy(out, work, before);
    out[before] = 0;
    std::strcat(out, folder);
    std::strcat(out, between);
    std::strcat(out, rest);
}

// The name a data file is read by: as named when that file is there and not
// empty, otherwise under the data folder. as_named gets the size the name
// had as named when it was looked up (-1 when it was not).
i32 redirect_to_data_tree(const char* path, char* out, i32 out_size, i64* as_named) {
    if (!copy_bounded(path, out, out_size)) return 0;
    if (redirection_off() || !path[0]) return 1;
    *as_named = plat_file_size_as_named(path);
    if (*as_named != 0) return 1;
    redirect_data_part(path, folder_data, "", out, out_size, true);
    return 1;
}

} // namespace

void plat_decode_archive_entry(const u8* in, ArchiveEntry* out) {
    std::memcpy(out->name, in, ARCHIVE_NAME_SIZE);
    out->hash = get_u32(in + 64);
    out->offset = get_u32(in + 68);
    out->size = get_u32(in + 72);
}

void plat_encode_archive_entry(const ArchiveEntry* in, u8* out) {
    std::memcpy(out, in->name, ARCHIVE_NAME_SIZE);
    put_u32(out + 64, in->hash);
    put_u32(out + 68, in->offset);
    put_u32(out + 72, in->size);
}

u32 plat_hash_archive_name(const char* name) {
    u32 hash = 0;
    if (!name) return 0;
    for (size_t i = 0; name[i];) {
        u32 group = 0;
        for (int k = 0; k < 4; ++k) {
            char c = name[i];
            if (c) ++i;
            c = upper(c);
            if (c == '\\' || c == '/') c = ':';
            // Characters from 0x80 up widen with their sign: stored hashes depend on it.
            const u32 widened = static_cast<u32>(static_cast<i32>(static_cast<i8>(c)));
            group |= widened << (8 * k);
        }
        hash ^= group;
    }
    return hash;
}

i32 plat_find_archive_entry(const char* path) {
    if (!archive_on || !path) return -1;
    const size_t n = std::strlen(path);
    if (n > static_cast<size_t>(ARCHIVE_NAME_SIZE)) return -1; // no stored name is that long
    char name[ARCHIVE_NAME_SIZE + 1];
    for (size_t i = 0; i <= n; ++i)
        name[i] = upper(path[i]);
    const u32 hash = plat_hash_archive_name(name);
    for (u32 i = 0; i < archive_entry_count; ++i) {
        const ArchiveEntry& e = archive_directory[i];
        if (e.hash == hash && entry_name_length(e) == n && std::memcmp(e.name, name, n) == 0)
            return static_cast<i32>(i);
    }
    return -1;
}

void plat_reset_archive() {
    for (ArchiveOpenSlot& s : archive_open_table)
        free_slot(s);
    free_directory();
    archive_path[0] = 0;
}

void plat_load_archive(const char* path) {
    for (ArchiveOpenSlot& s : archive_open_table)
        free_slot(s);
    char where[DATA_PATH_SIZE];
    if (!plat_redirect_to_dir_tree(path, where, sizeof where)) return;
    std::memcpy(archive_path, where, sizeof where);
    FILE* f = host_files_open(archive_path, "rb");
    if (!f) return;
    free_directory();
    const bool ok = read_directory(f);
    host_files_close(f);
    if (!ok) {
        free_directory();
        std::fprintf(stderr, "%s: damaged archive directory, not used\n", archive_path);
        return;
    }
    archive_on = 1;
}

void plat_keep_data_files(bool on) {
    keeping_files = on;
    forget_kept_files();
    host_files_watch_writes(on ? forget_written : nullptr);
}

void plat_forget_kept_file(const char* path) {
    HostFileIdentity identity;
    if (host_files_identity(path, &identity)) forget_kept({identity.device, identity.inode});
}

const u8* plat_kept_data_file(const char* path, u32* size) {
    if (!keeping_files || !size || plat_find_archive_entry(path) >= 0) return nullptr;
    char name[DATA_PATH_SIZE];
    if (!plat_redirect_to_data_tree(path, name, sizeof name)) return nullptr;
    HostFileIdentity identity;
    bool found = false;
    const KeptFile* kept = kept_file(name, &identity, &found);
    if (!kept || kept->bytes.size() > 0xFFFFFFFF) return nullptr;
    *size = static_cast<u32>(kept->bytes.size());
    return kept->bytes.data();
}

u32 plat_loose_file_size(const char* path) {
    const i64 size = host_files_size(path);
    if (size < 0) return 0;
    return size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<u32>(size);
}

u32 plat_file_size_as_named(const char* path) {
    const i32 i = plat_find_archive_entry(path);
    return i >= 0 ? archive_directory[i].size : plat_loose_file_size(path);
}

u32 plat_data_file_size(const char* path) {
    const i32 i = plat_find_archive_entry(path);
    if (i >= 0) return archive_directory[i].size;
    char name[DATA_PATH_SIZE];
    i64 as_named = -1;
    if (!redirect_to_data_tree(path, name, sizeof name, &as_named)) return 0;
    // The redirection looked the name up already: a file found as named, or a
    // name the redirection left as it was, is not looked up a second time.
    // Names are found without regard to case, so one only upper-cased is the same missing file.
    if (as_named > 0 || (as_named == 0 && strcasecmp(name, path) == 0)) return static_cast<u32>(as_named);
    return plat_loose_file_size(name);
}

u32 plat_read_data_file(const char* path, void* buffer) {
    if (!buffer) return 0;
    const i32 i = plat_find_archive_entry(path);
    if (i >= 0) return read_member(archive_directory[i], buffer, archive_directory[i].size);
    char name[DATA_PATH_SIZE];
    return plat_redirect_to_data_tree(path, name, sizeof name) ? read_loose(name, buffer, 0, true) : 0;
}

u32 plat_read_archive_member(const char* path, void* buffer) {
    return plat_read_data_file(path, buffer);
}

u32 plat_read_data_file_head(const char* path, void* buffer, u32 n) {
    if (!buffer) return 0;
    const i32 i = plat_find_archive_entry(path);
    if (i >= 0) return read_member(archive_directory[i], buffer, n);
    char name[DATA_PATH_SIZE];
    return plat_redirect_to_data_tree(path, name, sizeof name) ? read_loose(name, buffer, n, false) : 0;
}

namespace {
// The new file's name: the target's with an ending of its own.
bool fresh_name(const char* path, char* out, size_t size) {
    return std::snprintf(out, size, "%s.new", path) < static_cast<i32>(size);
}
}  // namespace

FILE* plat_begin_replacing(const char* path) {
    char fresh[DATA_PATH_SIZE * 2], existing[1024];
    if (!path || !fresh_name(path, fresh, sizeof fresh)) return nullptr;
    // Only a file is replaced: a device or a folder of that name is never
    // renamed over, and a name that is one cannot be written as a file.
    std::error_code error;
    if (host_files_resolve(path, existing, sizeof existing) &&
        !std::filesystem::is_regular_file(std::filesystem::status(existing, error)))
        return nullptr;
    return host_files_open(fresh, "wb");
}

i32 plat_finish_replacing(FILE* stream, const char* path, bool written) {
    if (!stream) return 0;
    bool ok = written && std::ferror(stream) == 0 && std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
    host_files_close(stream);
    char fresh[DATA_PATH_SIZE * 2], fresh_real[1024], target_real[1024], existing[1024];
    if (!fresh_name(path, fresh, sizeof fresh) || !host_files_resolve(fresh, fresh_real, sizeof fresh_real)) return 0;
    // The target's real name is the new file's less its ending, or the old
    // file's where one exists (writes keep the case it was found in).
    std::snprintf(target_real, sizeof target_real, "%s", fresh_real);
    target_real[std::strlen(target_real) - 4] = '\0';
    const bool replaces = host_files_resolve(path, existing, sizeof existing);
    if (replaces) std::snprintf(target_real, sizeof target_real, "%s", existing);
    if (ok) ok = std::rename(fresh_real, target_real) == 0;
    if (!ok) std::remove(fresh_real);
    // The folder's listing changed unless an old file was replaced; the new
    // file's bytes were noted as written when its stream closed.
    if (!replaces || !ok) host_files_note_write();
    return ok ? 1 : 0;
}

u32 plat_write_file(const char* path, const void* buffer, u32 n) {
    if (!buffer && n) return 0;
    FILE* f = plat_begin_replacing(path);
    if (!f) return 0;
    const u32 put = n ? static_cast<u32>(std::fwrite(buffer, 1, n, f)) : 0;
    return plat_finish_replacing(f, path, put == n) ? put : 0;
}

FILE* plat_open_archive_member(const char* path, const char* mode) {
    // Writing to a member would go nowhere: a writer always gets the loose file.
    const i32 i = mode_writes(mode) ? -1 : plat_find_archive_entry(path);
    if (i < 0) return host_files_open(path, mode);
    ArchiveOpenSlot* slot = nullptr;
    for (ArchiveOpenSlot& s : archive_open_table)
        if (!s.stream) {
            slot = &s;
            break;
        }
    // Untracked, a member's lines would run on into the next member.
    if (!slot) {
        std::fprintf(stderr, "%s: too many archive members open\n", path);
        return nullptr;
    }
    FILE* f = host_files_open(archive_path, "rb");
    if (!f) return nullptr;
    const ArchiveEntry& e = archive_directory[i];
    if (std::fseek(f, static_cast<long>(e.offset), SEEK_SET) != 0) {
        host_files_close(f);
        return nullptr;
    }
    slot->stream = f;
    slot->read_position = 0;
    slot->member_size = e.size;
    slot->member_offset = e.offset;
    return f;
}

FILE* plat_open_data_file_direct(const char* path, const char* mode) {
    return plat_open_archive_member(path, mode);
}

FILE* plat_open_data_file(const char* path, const char* mode) {
    if (!mode_writes(mode) && plat_find_archive_entry(path) >= 0) return plat_open_archive_member(path, mode);
    char name[DATA_PATH_SIZE];
    return plat_redirect_to_data_tree(path, name, sizeof name) ? host_files_open(name, mode) : nullptr;
}

i32 plat_data_file_exists(const char* path) {
    FILE* f = plat_open_data_file(path, "rb");
    if (!f) return 0;
    plat_close_data_file(f);
    return 1;
}

char* plat_read_data_line(char* buffer, i32 n, FILE* stream) {
    if (!buffer || n <= 0 || !stream) return nullptr;
    ArchiveOpenSlot* s = slot_of(stream);
    if (!s) return std::fgets(buffer, n, stream);
    const long at = std::ftell(stream);
    if (at < 0) return nullptr;
    const i64 pos = static_cast<i64>(at) - s->member_offset;
    if (pos < 0 || pos >= static_cast<i64>(s->member_size)) return nullptr;
    s->read_position = static_cast<i32>(pos);
    // A last line without a newline must not read on into the next member.
    const i64 room = static_cast<i64>(s->member_size) - pos + 1;
    return std::fgets(buffer, room < n ? static_cast<i32>(room) : n, stream);
}

void plat_close_data_file(FILE* stream) {
    if (!stream) return;
    if (ArchiveOpenSlot* s = slot_of(stream)) free_slot(*s);
    host_files_close(stream);
}

void plat_companion_name(const char* path, const char* suffix, char* out, i32 out_size) {
    if (!out || out_size <= 0) return;
    const i32 suffix_size = static_cast<i32>(std::strlen(suffix)) + 1;
    if (out_size < suffix_size) {
        out[0] = '\0';
        return;
    }
    i32 end = 0, name = 0;
    while (path && static_cast<u8>(path[end]) >= 0x20) {
        if (path[end] == '\\' || path[end] == '/') name = end + 1;
        ++end;
    }
    i32 n = name;
    while (n < end && path[n] != '.') ++n;
    if (n > out_size - suffix_size) n = out_size - suffix_size;
    if (n > 0) std::memcpy(out, path, static_cast<size_t>(n));
    std::memcpy(out + n, suffix, static_cast<size_t>(suffix_size));
}

i32 plat_redirect_to_data_tree(const char* path, char* out, i32 out_size) {
    i64 as_named = -1;
    return redirect_to_data_tree(path, out, out_size, &as_named);
}

i32 plat_redirect_to_dir_tree(const char* path, char* out, i32 out_size) {
    if (!copy_bounded(path, out, out_size)) return 0;
    if (redirection_off() || !path[0] || plat_loose_file_size(path) != 0) return 1;
    redirect_data_part(path, folder_root, "data\\", out, out_size, false);
    return 1;
}
