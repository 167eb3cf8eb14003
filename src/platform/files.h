#pragma once
// Data files: the packed archive first, then loose files in the data folders.
//
// "data\bigfile.dat" holds many members behind a directory. A name the
// archive does not hold is a loose file; a loose file missing where its name
// says is looked for again under the data folder from the registry.
#include <cstdio>

#include "host/types.h"

constexpr i32 ARCHIVE_NAME_SIZE = 64;
constexpr i32 ARCHIVE_ENTRY_SIZE = 76;
constexpr i32 ARCHIVE_OPEN_SLOTS = 32;
constexpr i32 DATA_PATH_SIZE = 256;

// One directory record, in the file and in memory. The name is upper case and
// NUL-terminated unless it fills all 64 bytes.
struct ArchiveEntry {
    char name[ARCHIVE_NAME_SIZE];
    u32 hash;   // plat_hash_archive_name of the upper-case name
    u32 offset; // of the member data from the start of the archive file
    u32 size;
};
static_assert(sizeof(ArchiveEntry) == ARCHIVE_ENTRY_SIZE, "archive entry is 76 bytes on disk");

// A stream open on an archive member; a free slot has a null stream and -1 elsewhere.
struct ArchiveOpenSlot {
    FILE* stream;
    i32 read_position; // of the last line read, relative to the member
    u32 member_size;
    u32 member_offset;
};

extern ArchiveEntry* archive_directory;
extern u32 archive_entry_count;
extern char archive_path[DATA_PATH_SIZE]; // as opened, after folder redirection
extern i32 archive_on;                    // 0 until a directory was read: every lookup misses
extern ArchiveOpenSlot archive_open_table[ARCHIVE_OPEN_SLOTS];

// The directory record codec (76 bytes, little-endian).
void plat_decode_archive_entry(const u8* in, ArchiveEntry* out);
void plat_encode_archive_entry(const ArchiveEntry* in, u8* out);

// Lookups.
u32 plat_hash_archive_name(const char* name);
i32 plat_find_archive_entry(const char* path); // entry index, -1 when missing or the archive is off
// Reads the directory; a damaged one is refused and the archive stays off.
void plat_load_archive(const char* path);
// Drops the directory and frees every slot (tests, and before a reload).
void plat_reset_archive();

// Whole files.
u32 plat_data_file_size(const char* path);
// 1 when the file is there (as an archive member or loose), even when empty:
// a size of 0 alone cannot tell a missing file from an empty one.
i32 plat_data_file_exists(const char* path);
u32 plat_file_size_as_named(const char* path);
u32 plat_loose_file_size(const char* path);
u32 plat_read_data_file(const char* path, void* buffer);
u32 plat_read_archive_member(const char* path, void* buffer);
u32 plat_read_data_file_head(const char* path, void* buffer, u32 n);
// Writes the whole file; returns the bytes written, n only when all of them
// reached the disk. The file is written beside the old one and replaces it
// only then, so a full disk or a folder that cannot be written leaves the
// old file whole.
u32 plat_write_file(const char* path, const void* buffer, u32 n);
// The same for writers that stream: the stream of the new file beside the
// old one (null when it cannot be made), then its end, which replaces the
// old file with it when everything written got there and the writer says
// so (returns 1), or throws it away (returns 0).
FILE* plat_begin_replacing(const char* path);
i32 plat_finish_replacing(FILE* stream, const char* path, bool written);

// For a harness that loads mission after mission over one data set: the
// bytes of each loose file read are kept, by the file's identity, and given
// out again while the file is the same one unchanged (its identity, size and
// change time, and not written by the game since). A file the harness
// rewrites itself is named to plat_forget_kept_file before it changes.
// Turning it on or off starts from nothing.
void plat_keep_data_files(bool on);
void plat_forget_kept_file(const char* path);
// The kept bytes of a data file, as a whole read would give them, without
// the copy; null when the file is not kept as it is now (or is an archive
// member). Good until the next read or write of a data file.
const u8* plat_kept_data_file(const char* path, u32* size);

// Streams. A write mode never opens an archive member.
FILE* plat_open_data_file(const char* path, const char* mode);
FILE* plat_open_data_file_direct(const char* path, const char* mode);
FILE* plat_open_archive_member(const char* path, const char* mode);
char* plat_read_data_line(char* buffer, i32 n, FILE* stream);
void plat_close_data_file(FILE* stream);

// A file's companion (its packed twin, its palettised sprite, its mask or
// colour layer): the path up to the first '.' of the file name, then suffix.
// Folders may hold dots ("data\v1.2\tank.tga"), so only the name is cut.
// The path is also cut at a control character and where out, with the suffix
// and its terminator, would be full; an out_size below the suffix's leaves out
// empty.
void plat_companion_name(const char* path, const char* suffix, char* out, i32 out_size);

// Folder redirection of a missing loose file. The result goes to out (the
// caller's path is never touched); a name that would not fit in out leaves
// out empty and returns 0, else 1 (also when nothing was redirected).
i32 plat_redirect_to_data_tree(const char* path, char* out, i32 out_size);
i32 plat_redirect_to_dir_tree(const char* path, char* out, i32 out_size);
