// The terrain's ambient sounds: water where water was drawn, and the
// tileset's wildlife around the view. What is heard differs from machine to
// machine, so every draw here comes from the presentation generator; the
// simulation's generator must not move with the frame rate.
#include "map/res_reader.h"
#include "map/terrain_query.h"
#include "media/sound_fx.h"
#include "platform/present_random.h"
#include "sim/mission_state.h"

TerrainPoint drawn_ocean_point = {0, 0};
TerrainPoint drawn_river_point = {0, 0};
i32 ambient_sound_counter = 0;

namespace {

constexpr i32 AMBIENT_FRAMES = 30;  // frames between two chances of a sound
constexpr i32 SFX_RIVER = 55;       // two variants each
constexpr i32 SFX_OCEAN = 57;

// The first of the tileset's three wildlife samples, 0 for none.
i32 wildlife_sample() {
    switch (mission_tileset) {
    case 1: return 59;
    case 2: return 62;
    case 3: return 65;
    default: return 0;
    }
}

void water_sound(const TerrainPoint& at, i32 sample) {
    if (at.x == 0 && at.y == 0) return;
    if (plat_present_random() % 100 <= 80) return;
    snd_play_at(sample + plat_present_random() % 2, at.x, at.y);
}

}  // namespace

void map_play_ambient_sounds() {
    if (++ambient_sound_counter < AMBIENT_FRAMES) return;
    ambient_sound_counter = 0;
    water_sound(drawn_river_point, SFX_RIVER);
    water_sound(drawn_ocean_point, SFX_OCEAN);
    const i32 wildlife = wildlife_sample();
    if (!wildlife || plat_present_random() % 100 <= 90) return;
    snd_play_at(wildlife + plat_present_random() % 3, camera_x, camera_y);
}
