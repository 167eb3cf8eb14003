/*
 * Lays out a page of cells column by column and turns the mouse into scrolling, hover tests and
 * captions for it. Positions are offsets from panel_x and panel_y, so drawing and hit areas move
 * together with the panel. The caller owns the scroll offset; it is clamped before use and after
 * each step, so a list that shrank cannot leave it past the end.
 */
#include "ui/panel_grid.h"

#include <cstdio>

#include "media/blit.h"
#include "platform/input.h"
#include "sim/objects.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_view_input.h"

namespace {

constexpr i32 GRID_X = 507, GRID_Y = 484;
constexpr i32 STEP_X = 36, STEP_Y = 30;
constexpr i32 GRID_ROWS = 3;
constexpr i32 ARROW_X = 764, ARROW_UP_Y = 499, ARROW_DOWN_Y = 552;
constexpr i32 ARROW_SIZE = 16;  // the arrows' area while their art is missing
// The area the grid and the target panel's art cover, from the panel origin.
constexpr i32 CLAIM_X0 = 504, CLAIM_Y0 = 463, CLAIM_X1 = 780, CLAIM_Y1 = 580;

struct Arrow {
    i32 y, step, art, hovered_art;
};

}  // namespace

// Cell 4 is column 1, row 1: 543, 514 from the panel origin.
GridCell hud_grid_cell(i32 n) {
    return {panel_x + GRID_X + (n / GRID_ROWS) * STEP_X, panel_y + GRID_Y + (n % GRID_ROWS) * STEP_Y};
}

i32 hud_grid_held_scroll(i32 scroll, i32 count) {
    // With 25 entries the offset stops at 4, showing entries 4 to 24.
    const i32 last = count > GRID_CELLS ? count - GRID_CELLS : 0;
    if (scroll > last) return last;
    return scroll < 0 ? 0 : scroll;
}

void hud_grid_scroll_arrows(i32* scroll, i32 count, i32 draw) {
    *scroll = hud_grid_held_scroll(*scroll, count);
    if (count <= GRID_CELLS) return;
    // Up is the mission art's arrow up, down its arrow down; the "s" pictures
    // are their hovered looks.
    const Arrow arrows[2] = {{ARROW_UP_Y, -1, HUD_ART_ARROW_UP, HUD_ART_ARROW_UP_SMALL},
                             {ARROW_DOWN_Y, 1, HUD_ART_ARROW_DOWN, HUD_ART_ARROW_DOWN_SMALL}};
    for (const Arrow& a : arrows) {
        Image& art = hud_art[a.art];
        const i32 w = art.pixels ? art.width : ARROW_SIZE, h = art.pixels ? art.height : ARROW_SIZE;
        const i32 x = panel_x + ARROW_X, y = panel_y + a.y;
        const bool over = plat_mouse_in_rect(x, y, x + w - 1, y + h - 1) != 0;
        if (draw) {
            Image& shown = over && hud_art[a.hovered_art].pixels ? hud_art[a.hovered_art] : art;
            if (shown.pixels) img_blit_keyed(&shown, x, y);
        }
        // Independent of draw: each call with the button held moves one step, so two calls in a
        // frame scroll twice.
        if (plat_mouse_held_in_rect(x, y, x + w - 1, y + h - 1, MOUSE_LEFT))
            *scroll = hud_grid_held_scroll(*scroll + a.step, count);
    }
}

void hud_grid_claim() {
    ui_add_hot_rect(panel_x + CLAIM_X0, panel_y + CLAIM_Y0, panel_x + CLAIM_X1, panel_y + CLAIM_Y1);
}

bool hud_grid_over(const GridCell& c) {
    return plat_mouse_in_rect(c.x, c.y, c.x + GRID_CELL_W - 1, c.y + GRID_CELL_H - 1) != 0;
}

void hud_grid_caption(const char* text, i32 side) {
    const bool own = side == SIDE_OWN;
    // The colour bytes must be nonzero, since a 0 would end the string before the name.
    std::snprintf(hover_text, sizeof hover_text, "\x84%c%c%c%s", own ? 24 : 232, own ? 128 : 64, own ? 192 : 64, text);
    hud_caption_on = 1;
}
