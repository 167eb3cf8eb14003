// The editor's two resource lists: records of the global list and their
// graphics, the mission list (resource_def_table) with its add and delete,
// and the lookups the screen and the writer ask.
#include "tools/editor_resources.h"

#include <cstring>

#include "media/image.h"
#include "media/sprite.h"
#include "platform/startup.h"
#include "render3d/model.h"
#include "sim/objects.h"
#include "sim/spawn.h"
#include "tools/editor_resources_internal.h"

const char* const ed_tileset_resource_files[ED_TILESET_FILES] = {
    "data\\maps\\global.res",      "data\\maps\\desert.res",      "data\\maps\\snow.res",
    "data\\maps\\jungle.res",      "data\\gamesave\\desert.mis",  "data\\gamesave\\snow.mis",
    "data\\gamesave\\jungle.mis",  "data\\gamesave\\bigunsd.mis", "data\\gamesave\\bigunss.mis",
    "data\\gamesave\\bigunsj.mis",
};

ResourceDef* editor_global_resource_table = nullptr;
EdResourceInfo* editor_global_resource_info = nullptr;
i32 editor_global_resource_count = 0;
i32 ed_tileset = 1;
i32 ed_current_global_resource = 0;
i32 ed_current_mission_resource = 0;
char ed_kept_package_names[PACKAGE_MAX][PACKAGE_NAME_SIZE];
i32 ed_package_names_kept = 0;

namespace {


// Every new global record starts from these; neutral, as nothing reads them
// but the screen.
constexpr u8 default_bytes[64] = {};

constexpr u32 kind_word[8] = {GFX_IMAGE,       GFX_ANIM,        GFX_MODEL,       GFX_IMAGE_MERGED,
                              GFX_ANIM_MODE_1, GFX_ANIM_MODE_2, GFX_ANIM_MODE_3, GFX_ALT_SEQUENCE};

i32 sprite_mode_of(i32 kind) {
    return kind == DEF_LINK_ANIM ? 0 : kind - DEF_LINK_ANIM_MODE_1 + 1;
}

bool is_model(u32 word) {
    return (word & GFX_MODEL) != 0;
}

// A model that failed to load keeps handle bits that name no model, which
// the drawing and the release pass over.
u32 model_word(i32 row) {
    return GFX_MODEL | (row < 0 ? GFX_MODEL_HANDLE_MASK : static_cast<u32>(row) & GFX_MODEL_HANDLE_MASK);
}

void free_model(u32 word) {
    mdl_free(static_cast<i32>(word & GFX_MODEL_HANDLE_MASK));
}

// The picture of a kind-3 graphic blends with the alpha picture the line
// names when it exists and has its size, else with itself.
void load_with_alpha(const char* path, const char* alpha_path, Image* image) {
    if (!img_load_image(path, image)) return;
    Image mask{};
    if (alpha_path && alpha_path[0] && img_image_exists(alpha_path) && img_load_image(alpha_path, &mask) &&
        (mask.width != image->width || mask.height != image->height))
        plat_free_ptr(mask.pixels);
    const Image own = *image;
    img_add_alpha_plane(image, mask.pixels ? &mask : &own);
    plat_free_ptr(mask.pixels);
}

// Loads the graphic of a kind into image; the graphic word it gives.
u32 load_graphic(const char* path, i32 kind, Image* image, const char* alpha_path) {
    // The pictures belong to the list's records, not to the tag that frees
    // the records: they are freed one by one, and a mission copy may take
    // them over (ed_free_global_resources).
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    switch (kind) {
    case DEF_LINK_IMAGE:
        img_load_image(path, image);
        return GFX_IMAGE;
    case DEF_LINK_MODEL:
        return model_word(mdl_load(path, 1.0f, 0, 0));
    case DEF_LINK_IMAGE_MERGED:
        load_with_alpha(path, alpha_path, image);
        return GFX_IMAGE_MERGED;
    case DEF_LINK_ANIM_SET:
        img_load_sprite(path, image, 0, 0);
        return GFX_ALT_SEQUENCE;
    default:
        img_load_sprite(path, image, 1, sprite_mode_of(kind));
        return kind_word[kind];
    }
}

bool valid_kind(i32 kind) {
    return kind >= DEF_LINK_IMAGE && kind <= DEF_LINK_ANIM_SET;
}

void free_image(Image& image) {
    plat_free_ptr(image.pixels);
    image = Image{};
}

} // namespace

// --- Graphics of one record ------------------------------------------------------------

void ed_free_record_graphics(ResourceDef& d) {
    for (Image& slot : d.anim_slots) {
        if (slot.pixels && d.link_image[0].pixels == slot.pixels) d.link_image[0] = Image{};
        free_image(slot);
    }
    if (is_model(d.graphic))
        free_model(d.graphic);
    else
        free_image(d.link_image[0]);
    free_image(d.link_image[1]);
    const i32 links = d.link_count < 0 ? 0 : (d.link_count > DEF_LINK_MAX ? DEF_LINK_MAX : d.link_count);
    for (i32 k = 0; k < links; ++k) {
        if (is_model(d.link_graphic[k]))
            free_model(d.link_graphic[k]);
        else
            free_image(d.link_extra[k]);
    }
    free_image(d.icon);
    d.graphic = 0;
    d.link_count = 0;
}

void ed_ensure_global_tables() {
    if (editor_global_resource_table && editor_global_resource_info) return;
    AllocTagScope tag(ALLOC_TAG_GLOBAL_RESOURCES);
    editor_global_resource_table =
        static_cast<ResourceDef*>(plat_alloc(static_cast<i32>(sizeof(ResourceDef) * ED_GLOBAL_RESOURCE_MAX)));
    editor_global_resource_info = static_cast<EdResourceInfo*>(
        plat_alloc(static_cast<i32>(sizeof(EdResourceInfo) * ED_GLOBAL_RESOURCE_MAX)));
    editor_global_resource_count = 0;
}

i32 ed_add_global_resource_with_alpha(const char* path, i32 kind, u32 resource, const char* name, i32 slot,
                                      const char* alpha_path) {
    ed_ensure_global_tables();
    if (!valid_kind(kind)) return editor_global_resource_count;
    if (resource == 0) {
        if (editor_global_resource_count >= ED_GLOBAL_RESOURCE_MAX) {
            plat_show_message("Maximum Global Resources loaded. %s, %s", path, name);
            return editor_global_resource_count;
        }
        const i32 index = editor_global_resource_count;
        ResourceDef& d = editor_global_resource_table[index];
        EdResourceInfo& info = editor_global_resource_info[index];
        d.name[0] = '\0';
        if (std::strlen(name) < DEF_NAME_SIZE)
            std::strcpy(d.name, name);
        else
            plat_show_message("Resource Name:%s is to long\nMust Be %d characters or Less.", name,
                              DEF_NAME_SIZE);
        info.sprite_slot = slot;
        d.link_kind = kind;
        d.link_count = 0;
        d.owns_graphics = 1;
        std::memcpy(info.defaults, default_bytes, sizeof info.defaults);
        if (kind == DEF_LINK_ANIM_SET) {
            // A sprite set's first file goes into its numbered slot and is
            // also the record's picture.
            const i32 s = slot >= 0 && slot < DEF_ANIM_SLOTS ? slot : 0;
            d.graphic = load_graphic(path, kind, &d.anim_slots[s], alpha_path);
            d.link_image[0] = d.anim_slots[s];
        } else {
            d.graphic = load_graphic(path, kind, &d.link_image[0], alpha_path);
        }
        ++editor_global_resource_count;
        return index;
    }
    const i32 index = static_cast<i32>(resource & ~ED_ADD_LINK);
    if (index < 0 || index >= editor_global_resource_count) return editor_global_resource_count;
    ResourceDef& d = editor_global_resource_table[index];
    if (kind == DEF_LINK_ANIM_SET) {
        // Slots come from the resource file: one outside the set loads nothing.
        if (slot >= 0 && slot < DEF_ANIM_SLOTS && !d.anim_slots[slot].pixels) {
            load_graphic(path, kind, &d.anim_slots[slot], alpha_path);
            editor_global_resource_info[index].sprite_slot = slot;
        }
        return index;
    }
    const i32 k = d.link_count;
    if (k > DEF_LINK_MAX - 1) plat_fatal("Object has Too Many Links...");
    d.link_graphic[k] = load_graphic(path, kind, &d.link_extra[k], alpha_path);
    d.link_count = k + 1;
    return index;
}

i32 ed_add_global_resource(const char* path, i32 kind, u32 resource, const char* name, i32 slot) {
    return ed_add_global_resource_with_alpha(path, kind, resource, name, slot, nullptr);
}

void ed_free_global_resources() {
    if (editor_global_resource_table) {
        for (i32 i = 0; i < editor_global_resource_count; ++i) {
            ResourceDef& g = editor_global_resource_table[i];
            // A mission copy of this record would be left with freed
            // pictures: it takes them over instead.
            bool handed_over = false;
            for (i32 m = 0; m < resource_def_count && !handed_over; ++m) {
                ResourceDef& copy = resource_def_table[m];
                if (copy.owns_graphics || copy.graphic != g.graphic ||
                    copy.link_image[0].pixels != g.link_image[0].pixels ||
                    std::strcmp(copy.name, g.name) != 0)
                    continue;
                copy.owns_graphics = 1;
                handed_over = true;
            }
            if (!handed_over) ed_free_record_graphics(g);
        }
    }
    plat_free_ptr(editor_global_resource_table);
    plat_free_ptr(editor_global_resource_info);
    editor_global_resource_count = 0;
    ed_current_global_resource = 0;
}

// --- The mission list ----------------------------------------------------------------------

void ed_add_mission_resource() {
    if (!editor_global_resource_table || ed_current_global_resource < 0 ||
        ed_current_global_resource >= editor_global_resource_count)
        return;
    const ResourceDef& g = editor_global_resource_table[ed_current_global_resource];
    if (ed_find_resource_by_name(g.name)) {
        plat_show_message("This Resource is already in the list.");
        return;
    }
    if (resource_def_count >= ED_MISSION_RESOURCE_MAX) {
        plat_show_message("Can't Add Any More..");
        return;
    }
    if (resource_def_count < 0) resource_def_count = 0;
    ResourceDef& copy = resource_def_table[resource_def_count];
    copy = g;
    copy.owns_graphics = 0;
    ed_current_mission_resource = resource_def_count;
    ++resource_def_count;
}

namespace {

// The placed rows that ride on row (their parent), first one first; -1 none.
i32 first_child_of(i32 row) {
    for (i32 r = static_object_count; r < object_count; ++r)
        if (r != row && object_table[r].def != DEF_NONE && object_table[r].carrier == row + 1) return r;
    return -1;
}

// Deletes a placed row and every row whose parent it was; the rows after
// each deleted one move down.
void delete_with_children(i32 row) {
    for (i32 child = first_child_of(row); child >= 0; child = first_child_of(row)) {
        obj_delete_with_parts(child);
        if (child < row) --row;
    }
    obj_delete_with_parts(row);
}

// A pointer into record `from` of the table moves to the same place of
// record `from - 1`.
template <typename T> void follow_record_down(T*& pointer, i32 removed) {
    if (!pointer) return;
    const auto* p = reinterpret_cast<const u8*>(pointer);
    const auto* base = reinterpret_cast<const u8*>(resource_def_table);
    const auto* end = reinterpret_cast<const u8*>(resource_def_table + RESOURCE_DEF_TABLE_SIZE);
    if (p < base || p >= end) return;
    const i64 record = (p - base) / static_cast<i64>(sizeof(ResourceDef));
    if (record <= removed) return;
    pointer = reinterpret_cast<T*>(const_cast<u8*>(p - sizeof(ResourceDef)));
}

} // namespace

i32 ed_delete_mission_resource() {
    if (!plat_ask_yes_no("Remove Current Mission Resource?")) return 0;
    if (resource_def_count <= 0) return 0;
    i32 removed = ed_current_mission_resource;
    if (removed < 0 || removed >= resource_def_count) return 0;
    for (i32 row = static_object_count; row < object_count;) {
        if (object_table[row].def == removed) {
            delete_with_children(row);
            row = static_object_count; // rows before this one may have moved too
            continue;
        }
        ++row;
    }
    ResourceDef& gone = resource_def_table[removed];
    // A copy of the game's reader (LINKEDRESOURCE) shares its root's graphics.
    if (gone.owns_graphics && gone.linked_def < 1) ed_free_record_graphics(gone);
    for (i32 i = removed; i + 1 < resource_def_count; ++i)
        resource_def_table[i] = resource_def_table[i + 1];
    --resource_def_count;
    resource_def_table[resource_def_count] = ResourceDef{};
    for (i32 row = static_object_count; row < object_count; ++row) {
        ObjectRecord& o = object_table[row];
        if (o.def > removed) --o.def;
        if (o.parent_def > removed) --o.parent_def;
        follow_record_down(o.link, removed);
        follow_record_down(o.link_2, removed);
    }
    if (ed_current_mission_resource >= resource_def_count)
        ed_current_mission_resource = resource_def_count > 0 ? resource_def_count - 1 : 0;
    return removed;
}

// --- Lookups ----------------------------------------------------------------------------

i32 ed_find_resource_by_name(const char* name) {
    if (!name) return 0;
    for (i32 i = 0; i < resource_def_count && i < RESOURCE_DEF_TABLE_SIZE; ++i)
        if (std::strcmp(resource_def_table[i].name, name) == 0) return i + 1;
    return 0;
}

i32 ed_sum_group_sizes_of_type(i32 definition) {
    i32 sum = 0;
    for (i32 row = static_object_count; row < object_count; ++row)
        if (object_table[row].def == definition) sum += object_table[row].unit_count;
    return sum;
}

i32 ed_count_package_name_uses(const char* name) {
    if (!name) return 0;
    i32 uses = 0;
    const i32 packages = package_count < PACKAGE_MAX ? package_count : PACKAGE_MAX;
    for (i32 p = PACKAGE_RESERVED; p < packages; ++p) {
        const Package& package = package_table[p];
        const i32 entries = package.entry_count < PACKAGE_ENTRY_MAX ? package.entry_count : PACKAGE_ENTRY_MAX;
        for (i32 e = 0; e < entries; ++e)
            if (std::strcmp(package.entries[e].unit, name) == 0) ++uses;
    }
    return uses;
}

const char* ed_package_name(i32 package_type) {
    if (package_type < 0 || package_type >= PACKAGE_MAX) return "";
    return package_table[package_type].name;
}
