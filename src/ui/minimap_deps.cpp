#include "ui/minimap_deps.h"

#include "sim/objects.h"

// Weak stand-ins: the owners' definitions take over at link time as they
// land. The roster's spotted test is small enough to be the real one; the
// target board is off and no row carries a marker.

[[gnu::weak]] i32 hud_enemy_spotted(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 0;
    return placement_table[row].side == SIDE_OTHER && (object_table[row].flags & OBJF_SEEN) ? 1 : 0;
}

[[gnu::weak]] i32 target_board_flag = 0;

[[gnu::weak]] i32 obj_marker_word(i32) { return 0; }

namespace {

// Until the HUD's art slots exist the arrows are loaded here on first use,
// each once; a missing picture stays missing.
const char* const edge_arrow_paths[4] = {"data\\tgas\\arrown.tga", "data\\tgas\\arrows.tga", "data\\tgas\\arroww.tga",
                                         "data\\tgas\\arrowe.tga"};
Image edge_arrows[4];
bool edge_arrow_tried[4];

}  // namespace

[[gnu::weak]] Image* hud_edge_arrow(i32 which) {
    if (which < 0 || which >= 4) return nullptr;
    if (!edge_arrow_tried[which]) {
        edge_arrow_tried[which] = true;
        if (img_image_exists(edge_arrow_paths[which])) img_load_image(edge_arrow_paths[which], &edge_arrows[which]);
    }
    return edge_arrows[which].pixels ? &edge_arrows[which] : nullptr;
}
