// Placeholder until packages and build lists are written: their blocks are
// read to their end and dropped, and no list or package is ever found.
#include "map/res_reader.h"

namespace {

void skip_block(ResParse* p) {
    while (res_next_line(p))
        if (res_contains(p->word, "END_RESOURCE")) return;
}

}  // namespace

void def_read_package_block(ResParse* p) { skip_block(p); }
void def_read_build_list_block(ResParse* p) { skip_block(p); }
void def_reset_build_lists() {}

i32 def_find_build_list(const char* name) {
    (void)name;
    return -1;
}

void def_resolve_build_lists(i32 player) { (void)player; }
i32 hud_package_count() { return 0; }
void hud_resolve_package_entries() {}
