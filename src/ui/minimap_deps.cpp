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

// The mission's arrow art, loaded and freed with the rest of the HUD's.
Image* hud_edge_arrow(i32 which) {
    static constexpr i32 slots[4] = {HUD_ART_ARROW_N, HUD_ART_ARROW_S, HUD_ART_ARROW_W, HUD_ART_ARROW_E};
    if (which < 0 || which >= 4) return nullptr;
    Image* arrow = &hud_art[slots[which]];
    return arrow->pixels ? arrow : nullptr;
}
