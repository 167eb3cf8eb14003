#include "render3d/cammo.h"

#include <cstdio>
#include <cstring>

#include "media/sprite.h"
#include "platform/memory.h"
#include "render3d/textures.h"

static_assert(CAMMO_SLOTS == 4, "the name table holds the sprites' cammo slots");

char cammo_names[4][2][CAMMO_NAME_SIZE];

namespace {

bool valid_slot(i32 slot) { return slot >= 0 && slot < CAMMO_SLOTS; }

bool fits(const char* name) { return std::strlen(name) < CAMMO_NAME_SIZE; }

}  // namespace

void tex_set_cammo_names(const char* image1, const char* image2, i32 slot) {
    if (!valid_slot(slot)) return;
    const char* first = image1 ? image1 : "";
    const char* second = image2 ? image2 : "";
    if (!fits(first) || !fits(second)) {
        std::fprintf(stderr, "Camouflage image name too long for slot %d: %.40s...\n", slot,
                     fits(first) ? second : first);
        return;
    }
    std::snprintf(cammo_names[slot][0], CAMMO_NAME_SIZE, "%s", first);
    std::snprintf(cammo_names[slot][1], CAMMO_NAME_SIZE, "%s", second);
}

void tex_reload_cammo_texture(i32 slot) {
    if (!valid_slot(slot)) return;
    // The pictures stay until the next reload frees them, across the shell's
    // bulk free of a mission's blocks: under its tag they would be freed
    // twice, the second time taking whatever block lives there by then.
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    for (i32 k = 0; k < 2; ++k) {
        Image& image = cammo_image_table[slot][k].image;
        plat_free_ptr(image.pixels);
        tex_release(image.texture_id);
        image = Image{};
        const char* name = cammo_names[slot][k];
        if (name[0] && img_image_exists(name)) img_load_image(name, &image);
    }
}

void tex_reload_cammo_textures() {
    for (i32 slot = 0; slot < CAMMO_SLOTS; ++slot) tex_reload_cammo_texture(slot);
}
