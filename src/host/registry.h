#pragma once
// Registry values: named texts kept in one small text file,
// $XDG_CONFIG_HOME/dunmere/registry (else ~/.config/dunmere/registry).
// Names are compared without regard to ASCII case, as the game expects of
// registry value names. The store is read once into memory and read again only
// when the file changed (tests point XDG_CONFIG_HOME elsewhere at will, and
// a player may edit it by hand); a write puts the whole store back, keeping
// the lines it does not understand (comments, lines without "=", a name
// given twice) exactly as they were.
#include <string>

#include "host/types.h"

enum HostRegistryOpen : i32 {
    HOST_REGISTRY_NO_PLACE = -1, // neither XDG_CONFIG_HOME nor HOME names a folder
    HOST_REGISTRY_FAILED = 0,    // the folder or the store could not be created
    HOST_REGISTRY_CREATED = 1,   // there was no store; an empty one now exists
    HOST_REGISTRY_EXISTED = 2,
};

// Makes sure the store exists (creating its folder and an empty store).
i32 host_registry_open();

// 1 when the value exists and fits into out with its NUL; else 0 and out is
// left alone (a value too long for the caller counts as not there, so nobody
// works with half a path).
i32 host_registry_get(const char* name, char* out, u32 out_size);

// Writes the value (creating the store when needed) with an atomic rewrite of
// the store; an existing value keeps the case its name was first stored with.
// 1 on success, 0 on failure (the old store is then untouched).
i32 host_registry_set(const char* name, const char* text);

// Where the store lives; empty when there is no place for it.
std::string host_registry_path();
