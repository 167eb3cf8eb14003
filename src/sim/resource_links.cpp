// Creating definitions and adding graphic links to them: the pictures,
// sprites and models each link kind loads, with their companion files.
#include "sim/resource_defs.h"

#include <cstring>

#include "map/mission_load.h"
#include "media/image.h"
#include "media/shade.h"
#include "media/sprite.h"
#include "platform/display.h"
#include "platform/startup.h"
#include "render3d/model.h"
#include "render3d/textures.h"
#include "sim/resource_defs_internal.h"

namespace {

constexpr u32 ADD_LINK_MARK = 0x80000000u;  // a def argument marked "add" by the graphics keywords

// Graphic word of each link kind; a model's word is built from its handle.
constexpr u32 link_kind_word[8] = {GFX_IMAGE,       GFX_ANIM,        0,
                                   GFX_IMAGE_MERGED, GFX_ANIM_MODE_1, GFX_ANIM_MODE_2,
                                   GFX_ANIM_MODE_3, GFX_ALT_SEQUENCE};

bool is_sprite_kind(i32 kind) {
    return kind == DEF_LINK_ANIM || (kind >= DEF_LINK_ANIM_MODE_1 && kind <= DEF_LINK_ANIM_MODE_3);
}

i32 sprite_mode_of(i32 kind) { return kind == DEF_LINK_ANIM ? 0 : kind - DEF_LINK_ANIM_MODE_1 + 1; }

// A model that failed to load must not give the free-row word 0xFFFFFFFF; its
// handle bits then name no model, which the drawing and the release skip.
u32 model_word(i32 handle) {
    return GFX_MODEL | (handle < 0 ? GFX_MODEL_HANDLE_MASK : static_cast<u32>(handle) & GFX_MODEL_HANDLE_MASK);
}

// Loads an optional companion picture; a missing file is not an error.
bool load_companion(const char* path, char letter, Image* out) {
    char name[DEF_COMPANION_NAME_SIZE];
    def_companion_name(path, letter, name);
    *out = Image{};
    if (img_image_exists(name) == 0) return false;
    return img_load_image(name, out) != nullptr;
}

bool same_size(const Image& a, const Image& b) {
    return a.pixels && b.pixels && a.width == b.width && a.height == b.height;
}

// A companion of another size than the main picture is of no use.
bool load_companion_sized(const char* path, char letter, const Image& main, Image* out) {
    if (!load_companion(path, letter, out)) return false;
    if (same_size(main, *out)) return true;
    def_free_image(*out);
    return false;
}

void apply_camouflage_mask(Image* image, const Image& mask) {
    if (current_cammo_slot < 0 || current_cammo_slot >= CAMMO_SLOTS) return;
    img_tile_pattern(image, &mask, &cammo_image_table[current_cammo_slot][0].image,
                     &cammo_image_table[current_cammo_slot][1].image);
}

// Splits the main picture against its second layer. Key and magenta pixels
// are nothing in either; elsewhere what the layer marks with 0 moves into the
// layer and the rest of the layer is left empty. The marker mask flags layer
// pixels (bit 15) wherever it differs from its own first pixel.
void split_layers(Image& main, Image* layer, const Image* marker) {
    const u16 key = static_cast<u16>(main.colour_key);
    const i64 count = static_cast<i64>(main.width) * main.height;
    for (i64 i = 0; i < count; ++i) {
        u16& m = main.pixels[i];
        if (img_is_key_colour(m) || m == key) {
            m = key;
            if (layer) layer->pixels[i] = DEF_EMPTY_PIXEL;
        } else if (layer) {
            if (layer->pixels[i] != 0) {
                layer->pixels[i] = DEF_EMPTY_PIXEL;
            } else {
                layer->pixels[i] = m;
                m = key;
            }
        }
    }
    if (!layer || !marker) return;
    const u16 first = marker->pixels[0];
    for (i64 i = 0; i < count; ++i)
        if (marker->pixels[i] != first) layer->pixels[i] |= 0x8000;
}

void load_layered_image(ResourceDef& d, const char* path) {
    Image& main = d.link_image[0];
    img_load_image(path, &main);
    if (!main.pixels) return;
    def_apply_camouflage(path, &main);
    Image* layer = load_companion_sized(path, 'c', main, &d.link_image[1]) ? &d.link_image[1] : nullptr;
    Image marker{};
    const bool has_marker = load_companion_sized(path, 'm', main, &marker);
    d.empty_pixel = DEF_EMPTY_PIXEL;
    split_layers(main, layer, has_marker ? &marker : nullptr);
    def_free_image(marker);
}

// The picture a merged link blends with: the caller's second image when it
// names a picture of the same size, else the link's own picture.
void merge_with_second(ResourceDef& d, Image& image, bool may_use_texture) {
    Image second{};
    if (def_second_image_path[0] && img_image_exists(def_second_image_path) &&
        img_load_image(def_second_image_path, &second) && !same_size(image, second))
        def_free_image(second);
    def_second_image_path[0] = '\0';
    const Image mask = second.pixels ? second : image;
    // With 3D the blend is the texture's: the image carries its id so that
    // the alpha drawer emits it. The picture keeps its alpha plane all the
    // same: without a texture, or once 3D is given up, the software drawer
    // reads it, and would otherwise read past the pixels.
    if (may_use_texture && hardware_3d_on)
        d.alpha_texture = image.texture_id =
            tex_create_alpha(image.pixels, mask.pixels, image.width, image.height, 0);
    img_add_alpha_plane(&image, &mask);
    def_free_image(second);
}

void load_camouflaged_image(const char* path, Image* image) {
    img_load_image(path, image);
    if (image->pixels) def_apply_camouflage(path, image);
}


void mark_ground_trail(ResourceDef& d) {
    if (def_ground_trail_only) d.sprite_flags = static_cast<u8>(d.sprite_flags | DEF_SPRITE_KEEPS_KEY);
}

i32 create_definition(const char* path, i32 kind, const char* name, i32 slot, f32 model_scale) {
    if (resource_def_count >= RESOURCE_DEF_MAX) return RESOURCE_DEF_MAX;
    const i32 index = resource_def_count;
    ResourceDef& d = resource_def_table[index];
    def_reset_definition(d, name, kind, slot);
    u32 word = link_kind_word[kind];
    switch (kind) {
    case DEF_LINK_IMAGE:
        load_layered_image(d, path);
        break;
    case DEF_LINK_IMAGE_MERGED:
        load_camouflaged_image(path, &d.link_image[0]);
        if (d.link_image[0].pixels) merge_with_second(d, d.link_image[0], true);
        break;
    case DEF_LINK_MODEL:
        word = model_word(mdl_load(path, model_scale, 0, 0));
        break;
    case DEF_LINK_ANIM_SET:
        img_load_sprite(path, &d.anim_slots[0], 0, 0);
        d.link_image[0] = d.anim_slots[0];
        break;
    default:
        img_load_sprite(path, &d.link_image[0], 1, sprite_mode_of(kind));
        mark_ground_trail(d);
        break;
    }
    d.graphic = word;
    ++resource_def_count;
    return index;
}

i32 add_link(ResourceDef& d, i32 def, const char* path, i32 kind, i32 slot, f32 model_scale) {
    const i32 k = d.link_count;
    if (kind == DEF_LINK_ANIM_SET) {
        // The slot comes from the definition text; one outside the set loads nothing.
        if (slot >= 0 && slot < DEF_ANIM_SLOTS) img_load_sprite(path, &d.anim_slots[slot], 0, 0);
        // The links this forgets would otherwise stay loaded until shutdown,
        // one set per mission; a copy sharing another's graphics owns none.
        if (d.linked_def < 1) def_release_further_links(d);
        if (k >= 0 && k < DEF_LINK_MAX) d.link_graphic[k] = 0;
        d.link_count = 0;
        d.anim_set = 1;
        return def;
    }
    if (k > DEF_LINK_MAX - 1) plat_fatal("Object has Too Many Links...");
    Image& image = d.link_extra[k];
    u32 word = link_kind_word[kind];
    if (kind == DEF_LINK_IMAGE) {
        load_camouflaged_image(path, &image);
    } else if (kind == DEF_LINK_IMAGE_MERGED) {
        load_camouflaged_image(path, &image);
        if (image.pixels) merge_with_second(d, image, false);
    } else if (kind == DEF_LINK_MODEL) {
        word = model_word(mdl_load(path, model_scale, 0, 0));
    } else if (is_sprite_kind(kind)) {
        img_load_sprite(path, &image, 1, sprite_mode_of(kind));
        mark_ground_trail(d);
    }
    d.link_graphic[k] = word;
    d.link_count = k + 1;
    return def;
}

}  // namespace

void def_reset_definition(ResourceDef& d, const char* name, i32 kind, i32 slot) {
    std::memset(&d, 0, sizeof d);
    if (name && std::strlen(name) < DEF_NAME_SIZE) std::strcpy(d.name, name);
    d.visual_range = 128;
    d.stealth_factor = 100;
    d.obj_zoom = 1.0f;
    for (i32 s = 0; s < DEF_ORDNANCE_SLOTS; ++s) {
        d.shot_count[s] = 1;
        d.slot_p5[s] = DEF_ORDNANCE_COST_DEFAULT;
    }
    d.alt_delta_2 = 6;
    d.building_list = -1;
    static constexpr f32 terrain_defaults[DEF_TERRAIN_CLASSES] = {
        1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.9f, 0.85f, 0.0f, 0.0f, 0.0f, 0.16f, 0.95f, 0.8f, 0.0f};
    std::memcpy(d.terrain_speed, terrain_defaults, sizeof terrain_defaults);
    d.player = local_player_slot - 1;
    d.anim_set = slot;
    d.link_kind = kind;
    d.editor_value = 1;
    d.owns_graphics = 1;
}

void def_apply_camouflage(const char* path, Image* image) {
    Image mask{};
    if (!load_companion(path, 'a', &mask)) return;
    if (same_size(*image, mask)) apply_camouflage_mask(image, mask);
    def_free_image(mask);
}

i32 def_create_or_add_link(const char* path, i32 kind, i32 def, const char* name, i32 slot,
                           f32 model_scale) {
    if (kind < DEF_LINK_IMAGE || kind > DEF_LINK_ANIM_SET) return RESOURCE_DEF_MAX;
    if (def == 0) return create_definition(path, kind, name, slot, model_scale);
    const i32 index = static_cast<i32>(static_cast<u32>(def) & ~ADD_LINK_MARK);
    // Only a definition that exists can take a link.
    if (index < 1 || index >= resource_def_count) return RESOURCE_DEF_MAX;
    return add_link(resource_def_table[index], index, path, kind, slot, model_scale);
}

