// Placeholder until the tracked allocator lands.
#include "platform/memory.h"

#include <cstdlib>

void* plat_alloc(i32 size) { return std::calloc(1, size > 0 ? size : 1); }
void plat_free(void** p) {
    if (p && *p) {
        std::free(*p);
        *p = nullptr;
    }
}
void plat_free_all() {}
void plat_free_tagged(i32) {}
i32 plat_set_alloc_tag(i32 tag) { return tag; }
i32 plat_get_alloc_tag() { return 0; }
void plat_reset_allocator() {}
