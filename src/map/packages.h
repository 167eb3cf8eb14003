#pragma once
// Build lists: what a producing building can build. The mission files
// declare them in BUILD_LIST blocks; the lists share one table of rows. The
// readers of these blocks and of PACKAGE_RESOURCE are declared with the
// resource reader (map/res_reader.h).
#include "host/types.h"

constexpr i32 BUILD_NAME_SIZE = 32;
constexpr i32 BUILD_ROW_MAX = 210;
// A list may be empty, so the rows do not bound the lists; a mission needs
// one list per kind of producing building, far below this.
constexpr i32 BUILD_LIST_MAX = 64;
constexpr i32 BUILD_PAIRS = 8;
// A resolved index naming a package rather than a definition.
constexpr i32 BUILD_PACKAGE_BIT = 0x8000;

enum BuildKind : i32 {
    BUILD_KIND_BUILD = 0,
    BUILD_KIND_SPAWNED = 1,
    BUILD_KIND_T_SPAWNED = 2,
    BUILD_KIND_C_SPAWNED = 3,
    BUILD_KIND_P_SPAWNED = 4,
    BUILD_KIND_A_BUILD = 5,
    BUILD_KIND_W_SPAWNED = 6,
    BUILD_KIND_REPLACE = 7,
    BUILD_KIND_REPAIR = 8,
};

struct BuildPair {
    i32 value;
    char name[BUILD_NAME_SIZE];
    i32 resolved;  // definition, package | BUILD_PACKAGE_BIT, or 0
    i32 spare;     // cleared by the resolution
};

struct BuildRow {
    char unit[BUILD_NAME_SIZE];
    i32 kind;
    i32 value;
    BuildPair pairs[BUILD_PAIRS];
    i32 resolved_unit;
};

struct BuildList {
    char name[BUILD_NAME_SIZE];
    i16 first_row;
    i16 row_count;
};

extern BuildList build_list_table[BUILD_LIST_MAX];
extern i32 build_list_count;
extern BuildRow build_row_table[BUILD_ROW_MAX];
extern i32 build_row_count;
