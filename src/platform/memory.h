#pragma once
// Tracked memory: every long-lived block carries a tag so a group can be freed
// at once, and everything left is freed at shutdown.
#include "host/types.h"

void* plat_alloc(i32 size);  // zeroed; never null (failure is fatal)
void plat_free(void** address_of_pointer);
void plat_free_all();
void plat_free_tagged(i32 tag);
i32 plat_set_alloc_tag(i32 tag);
i32 plat_get_alloc_tag();
void plat_reset_allocator();

// Typed convenience over plat_free for any pointer type.
template <typename T> inline void plat_free_ptr(T*& p) {
    void* v = p;
    plat_free(&v);
    p = static_cast<T*>(v);
}
