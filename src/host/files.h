#pragma once
// File access by Windows-style name against the real file system.
//
// The game names its files the way it always has: "data\maps\x.prj", in any
// case, with either slash, sometimes with trailing blanks or dots on a name.
// Each component is matched case-insensitively against the folder's listing;
// relative names start at the current folder (the one that holds data\).
// A name below data\ is found only where it really lies in data\: a link
// there may lead elsewhere inside it, never out of it, for reading, writing
// or a folder's listing.
#include <cstdio>
#include <string>
#include <vector>

#include "host/types.h"

// Writes the real path of an existing file or folder into out; 1 when found,
// 0 when missing or when the path does not fit.
i32 host_files_resolve(const char* name, char* out, i32 out_size);

// Opens a file with a C stdio mode ("rb", "wb", "r+b", ...). Reading needs an
// existing file (never a folder); writing reuses the case of an existing file
// and of the folders on the way, and a new file keeps the case it was given.
// The stream joins the list of open streams until host_files_close.
FILE* host_files_open(const char* name, const char* mode);
void host_files_close(FILE* stream);
// Streams opened and not yet closed.
i32 host_files_open_count();
// Closes every stream opened through the host file layer (shutdown).
void host_files_close_all();

// Size in bytes of an existing file, -1 when there is none.
i64 host_files_size(const char* name);

// One entry of a folder: its name as it stands on disk, and whether it is a
// folder itself (a link counts as what it leads to).
struct HostFolderEntry {
    std::string name;
    bool is_folder = false;
};
// The entries of an existing folder, from the cached listing, without "."
// and ".."; in no particular order. False when there is no such folder.
bool host_files_list_folder(const char* name, std::vector<HostFolderEntry>* out);

// Listings are cached; the cache checks a folder's change time on each use,
// and this drops it all (tests that change folders behind the game's back).
void host_files_forget_listings();

// For a harness that runs the game over and over on one data tree that
// nothing else changes: the listings are trusted without looking at the
// folders again, and what each name resolved to is kept as well. A folder
// that changes goes with every name whose walk read it: one the game writes a
// file into, or one the harness names as changed (found by identity, however
// the game named it); a write by the settings store drops it all. Turning it
// on or off starts from nothing.
void host_files_trust_listings(bool on);
void host_files_forget_folder(const char* name);

// What tells one file from another and one state of it from the next.
struct HostFileIdentity {
    u64 device = 0;
    u64 inode = 0;
    i64 size = 0;
    i64 changed_sec = 0;
    i64 changed_nsec = 0;
    bool operator==(const HostFileIdentity&) const = default;
};
// The identity of an existing file (never a folder); false when there is none.
bool host_files_identity(const char* name, HostFileIdentity* out);
// The watch is told of every file written through this layer, by its
// identity, as it is opened and again as it is closed, and with null when a
// file was written outside the layer: whatever was kept about it is stale.
void host_files_watch_writes(void (*watch)(const HostFileIdentity* written));
// A file was written outside this layer (the settings store): drops the
// listings and tells the watch.
void host_files_note_write();

// 1 when a name that came from a peer or a saved game stays inside the data
// folder: relative, first component "data", no step up to a parent.
i32 host_files_confined_to_data(const char* name);
