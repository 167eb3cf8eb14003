#pragma once
// Packages: named groups of units that a mission places as one and that the
// interface shows with an icon and texts. The mission files declare them;
// the first three slots are reserved blanks and never match a name.
#include "host/types.h"
#include "media/image.h"

constexpr i32 PACKAGE_MAX = 100;
constexpr i32 PACKAGE_RESERVED = 3;
constexpr i32 PACKAGE_ENTRY_MAX = 20;
constexpr i32 PACKAGE_NAME_SIZE = 48;
constexpr i32 PACKAGE_UNIT_NAME_SIZE = 32;

enum PackageRole : i32 {
    PACKAGE_ROLE_NONE = 0,
    PACKAGE_ROLE_PRIMARY = 1,
    PACKAGE_ROLE_SUBORDINATE = 2,
    PACKAGE_ROLE_PROTECTOR = 3,
    PACKAGE_ROLE_SUPPLY = 4,
    PACKAGE_ROLE_FOLLOWER = 5,
    PACKAGE_ROLE_COMLINK = 6,
    PACKAGE_ROLE_PCKCHILD = 7,  // the unit name is a package name
    PACKAGE_ROLE_CHILD = 8,
    PACKAGE_ROLE_TRANSPORT = 9,
    PACKAGE_ROLE_PCKLODGE = 12,  // the unit name is a package name
    PACKAGE_ROLE_CHILDLODGE = 13,
};

enum PackageTransport : i32 {
    PACKAGE_BY_GROUND = 0,
    PACKAGE_BY_PLANE = 1,
    PACKAGE_BY_HELICOPTER = 2,
};

struct PackageEntry {
    i32 def;  // -1 until the entries are resolved
    i32 count;
    i32 role;
    i32 transport;
    i32 order;
    char unit[PACKAGE_UNIT_NAME_SIZE];
};

struct Package {
    char name[PACKAGE_NAME_SIZE];
    i32 package_class;  // -1 none; 1 land, 2 sea, 3 air, 4 special operations, 13 supply, 18 building
    u8 terrain;         // 0 land, 1 water, 2 base, 3 land or sea
    i32 usable;         // 0 when an entry names a unit no definition has
    char* description;  // owned by the table; null when the block gave none
    char* short_name;
    ImageRecord icon;
    i32 entry_count;
    PackageEntry entries[PACKAGE_ENTRY_MAX];
};

extern Package package_table[PACKAGE_MAX];
// Slots in use, the reserved ones included.
extern i32 package_count;

// Frees the icons and texts and empties the table down to the reserved slots.
void hud_reset_package_tables();
// Sets each entry's definition from its unit name; entries naming packages
// (roles 7 and 12) are left alone. A package with an unknown unit becomes
// unusable.
void hud_resolve_package_entries();
// Index of the package called name, searched from the first slot after the
// reserved ones; 0 when none. Every '_' of name becomes a blank first, in
// place, as the mission files write blanks that way.
i32 hud_find_package_by_name(char* name);
i32 hud_package_count();

// A package member under fire: the members that can reach the attacker take
// it as theirs.
void hud_retarget_group(i32 row, i32 attacker);
