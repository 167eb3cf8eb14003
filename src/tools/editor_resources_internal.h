#pragma once
// Shared by the editor's resource lists, their reader and the preview box.
#include "tools/editor_resources.h"

// Allocates the global list's records (tag ALLOC_TAG_GLOBAL_RESOURCES) when
// they are not there yet.
void ed_ensure_global_tables();
// ed_add_global_resource with the alpha picture a kind-3 graphic blends with.
i32 ed_add_global_resource_with_alpha(const char* path, i32 kind, u32 resource, const char* name, i32 slot,
                                      const char* alpha_path);
// Frees a record's pictures, sprites, models and icon.
void ed_free_record_graphics(ResourceDef& d);
