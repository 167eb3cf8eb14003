#pragma once
// The animated sea drawn over the whole view before the terrain, so that
// water tiles and whatever lies past the map's edge show moving sea. The
// picture depends on the mission's tileset; the frames of an ocean animation
// are drawn over it one after another, and it is tiled and scrolled with the
// camera.
#include "host/types.h"
#include "media/image.h"

// The ocean's pictures by tileset (0 temperate, 1 desert, 2 snow, 3 jungle).
constexpr i32 OCEAN_TILESETS = 4;
extern const char* const ocean_image_files[OCEAN_TILESETS];
extern const char* const ocean_animation_files[OCEAN_TILESETS];

struct OceanState {
    Image work;       // every animation frame drawn so far
    Image display;    // what is shown: the work picture as of this frame
    Image animation;  // the animation sprite; empty for a still sea
    i32 tileset;      // the tileset they were loaded for
    i32 loaded;       // set by a load, cleared when the pictures are freed
    i32 frame_counter;
    i32 animation_frame;
};
extern OceanState ocean_state;

// Every frame of the mission loop, before the terrain.
void r3d_animate_ocean_image();
// On drawing frames, after the animation: fills the draw target. 1 when
// drawn (or when only the display picture is missing), else 0.
i32 r3d_draw_ocean_background();
// Mission teardown: the two pictures (the animation goes at the next load).
void r3d_free_ocean_images();
