#include "ui/package_table.h"

#include <cstring>

#include "platform/memory.h"
#include "sim/resource_defs.h"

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

i32 hud_find_package_by_name(char* name) {
    for (char* c = name; *c; ++c)
        if (*c == '_') *c = ' ';
    for (i32 i = PACKAGE_RESERVED; i < package_count && i < PACKAGE_MAX; ++i)
        if (std::strcmp(package_table[i].name, name) == 0) return i;
    return 0;
}

i32 hud_package_count() { return package_count; }

// stand-in: the members keep their own targets.
void hud_retarget_group(i32, i32) {}
