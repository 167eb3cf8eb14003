#include "ui/package_table.h"

#include <cstring>

#include "platform/memory.h"
#include "sim/resource_defs.h"
#include "ui/packages.h"

Package package_table[PACKAGE_MAX];
i32 package_count = PACKAGE_RESERVED;

void hud_reset_package_tables() {
    for (Package& package : package_table) {
        plat_free_ptr(package.icon.image.pixels);
        plat_free_ptr(package.description);
        plat_free_ptr(package.short_name);
        package = Package{};
    }
    package_count = PACKAGE_RESERVED;
    hud_reset_package_groups();
}

void hud_resolve_package_entries() {
    for (i32 i = PACKAGE_RESERVED; i < package_count && i < PACKAGE_MAX; ++i) {
        Package& package = package_table[i];
        package.usable = 1;
        for (i32 e = 0; e < package.entry_count && e < PACKAGE_ENTRY_MAX; ++e) {
            PackageEntry& entry = package.entries[e];
            if (entry.role == PACKAGE_ROLE_PCKCHILD || entry.role == PACKAGE_ROLE_PCKLODGE) continue;
            entry.def = def_find_by_name(entry.unit);
            if (entry.def <= 0) package.usable = 0;
        }
    }
}

i32 hud_find_package_by_name(const char* name) {
    // The caller's text stays as it was: the blanks go into a copy. The names
    // asked about are the tables' own (a package entry's unit, a definition's
    // LINKTO names), which must not come out of a lookup with blanks in them:
    // a later lookup by the written name, or an editor writing them back,
    // would find them changed.
    char wanted[PACKAGE_NAME_SIZE];
    const size_t length = std::strlen(name);
    if (length >= sizeof wanted) return 0;  // longer than any package name
    for (size_t c = 0; c <= length; ++c) wanted[c] = name[c] == '_' ? ' ' : name[c];
    for (i32 i = PACKAGE_RESERVED; i < package_count && i < PACKAGE_MAX; ++i)
        if (std::strncmp(package_table[i].name, wanted, sizeof wanted) == 0) return i;
    return 0;
}

i32 hud_package_count() { return package_count; }

