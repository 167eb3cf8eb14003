#pragma once
// Shared by the store and the link loader: giving graphics back.
#include "sim/resource_defs.h"

constexpr i32 DEF_COMPANION_NAME_SIZE = 256;

void def_free_image(Image& image);
// Further links 0 .. link_count - 1 give back their model or picture.
void def_release_further_links(ResourceDef& d);
