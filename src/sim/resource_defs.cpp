/*
 * Stores the definition table, searches it by name from the front, and gives back the graphics its
 * records hold. Several records can point at the same pixels, so unloading compares pointers and
 * goes through the table twice, copies before owners. A lookup result of 0 means not found, and a
 * match at record 0 looks the same.
 */
#include "sim/resource_defs.h"

#include <cstring>

#include "map/res_graphics.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "sim/resource_defs_internal.h"

ResourceDef resource_def_table[RESOURCE_DEF_TABLE_SIZE];
// Also the index the next created definition takes.
i32 resource_def_count = 0;
char def_second_image_path[256];
i32 def_ground_trail_only = 0;

namespace {

bool is_model_word(u32 word) { return (word & GFX_MODEL) != 0; }

// The mask strips the kind bits: word 0x80000005 frees handle 5.
void release_model(u32 word) { mdl_free(static_cast<i32>(word & GFX_MODEL_HANDLE_MASK)); }

void release_definition(ResourceDef& d) {
    for (Image& slot : d.anim_slots) {
        // An animation-set definition is created with link_image[0] as a copy of slot 0, sharing
        // its pixels. Clearing the pointer first keeps them from being freed a second time below.
        if (d.link_image[0].pixels == slot.pixels) d.link_image[0].pixels = nullptr;
        def_free_image(slot);
    }
    def_free_image(d.icon);
    def_free_image(d.shadow_image);
    def_free_image(d.dir_shadow_image);
    def_free_image(d.dir_image);
    // For a model the first link lives in the graphic word; for the other kinds it is in
    // link_image.
    if (d.link_kind == DEF_LINK_MODEL) {
        release_model(d.graphic);
    } else {
        def_free_image(d.link_image[0]);
        def_free_image(d.link_image[1]);
    }
    def_release_further_links(d);
}

// A copy starts with its root's pictures; a picture line in the copy's own
// block (ICON, SHADOWIMAGE, ...) loads one it alone holds.
void release_copy_own_images(ResourceDef& copy, const ResourceDef& root) {
    auto own = [&](Image& mine, const Image& roots) {
        if (mine.pixels && mine.pixels != roots.pixels) def_free_image(mine);
    };
    own(copy.icon, root.icon);
    own(copy.shadow_image, root.shadow_image);
    own(copy.dir_shadow_image, root.dir_shadow_image);
    own(copy.dir_image, root.dir_image);
}

}  // namespace

void def_free_image(Image& image) {
    plat_free_ptr(image.pixels);
    image.width = image.height = 0;
}

void def_release_further_links(ResourceDef& d) {
    // Clamped so the loop stays inside the link arrays: -1 becomes 0, and 6 becomes 4.
    const i32 links = d.link_count < 0 ? 0 : (d.link_count > DEF_LINK_MAX ? DEF_LINK_MAX : d.link_count);
    for (i32 k = 0; k < links; ++k) {
        // The graphic word of each link decides how it is freed, as further links may differ in
        // kind from the first.
        if (is_model_word(d.link_graphic[k]))
            release_model(d.link_graphic[k]);
        else
            def_free_image(d.link_extra[k]);
    }
}

void def_companion_name(const char* path, char letter, char* out) {
    const char suffix[] = {letter, '.', 'T', 'G', 'A', '\0'};
    plat_companion_name(path, suffix, out, DEF_COMPANION_NAME_SIZE);
}

i32 def_find_by_name(const char* name) {
    if (!name || !name[0]) return 0;
    for (i32 i = 0; i < resource_def_count; ++i)
        if (std::strcmp(resource_def_table[i].name, name) == 0) return i;
    return 0;
}

// A record of this player wins; failing that, the first one of that name for whichever player is
// returned.
i32 def_find_by_name_for_player(const char* name, i32 player) {
    if (!name || !name[0]) return 0;
    for (i32 i = 0; i < resource_def_count; ++i)
        if (resource_def_table[i].player == player && std::strcmp(resource_def_table[i].name, name) == 0)
            return i;
    return def_find_by_name(name);
}

i32 def_anim_set_flag_by_name(const char* name) {
    const i32 i = def_find_by_name(name);
    return i > 0 ? resource_def_table[i].anim_set : 0;
}

void def_unload_all() {
    // Copies first: what they share is told apart by comparing with their
    // root's pictures, which must still be live.
    for (i32 i = 0; i < resource_def_count; ++i) {
        ResourceDef& d = resource_def_table[i];
        const i32 root = d.linked_def - 1;
        // linked_def is the root's index + 1, so 13 means record 12 and 0 means no root.
        if (d.linked_def >= 1 && root < resource_def_count) release_copy_own_images(d, resource_def_table[root]);
    }
    // A record that does not own its graphics (the mission editor's copy of a
    // global resource) leaves them to their owner.
    for (i32 i = 0; i < resource_def_count; ++i)
        if (resource_def_table[i].linked_def < 1 && resource_def_table[i].owns_graphics)
            release_definition(resource_def_table[i]);
    def_graphics_release_all();
    // The records keep their old contents; create_definition resets each one before it is used
    // again.
    resource_def_count = 0;
}
