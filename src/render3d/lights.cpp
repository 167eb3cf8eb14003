#include "render3d/lights.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "media/draw_target.h"
#include "platform/present_random.h"
#include "render3d/light_glow.h"

LightSlot light_table[LIGHT_SLOTS];
i32 dynamic_lights_on = 1;

namespace {

// Glows drawn this frame per screen cell, made for the draw target's size.
struct LightGrid {
    std::vector<u8> counts;
    i32 columns = 0, rows = 0;
    i32 width = 0, height = 0;  // the draw target it was made for
    bool made = false;
};
LightGrid light_grid;

void make_grid() {
    light_grid.width = draw_target.width;
    light_grid.height = draw_target.height;
    // A target narrower than a cell still has one cell to count in.
    light_grid.columns = std::max(draw_target.width / LIGHT_GRID_CELL, 1);
    light_grid.rows = std::max(draw_target.height / LIGHT_GRID_CELL, 1);
    light_grid.counts.assign(static_cast<size_t>(light_grid.columns) * static_cast<size_t>(light_grid.rows), 0);
    light_grid.made = true;
}

// c x F / L: the colour of a light whose level F is part of the way to L,
// in wide integers; nothing shows at a level of 0.
i32 scaled_colour(i32 c, i32 f, i32 l) {
    if (l == 0) return 0;
    return static_cast<i32>(static_cast<i64>(c) * f / l);
}

void scale_colours(i32 c[3], i32 f, i32 l) {
    for (i32 i = 0; i < 3; ++i)
        if (c[i] != 0) c[i] = scaled_colour(c[i], f, l);
}

void store_current(i32* s, const i32 c[3], i32 level) {
    s[LIGHT_WORD_CUR_RED] = c[0];
    s[LIGHT_WORD_CUR_GREEN] = c[1];
    s[LIGHT_WORD_CUR_BLUE] = c[2];
    s[LIGHT_WORD_CUR_LEVEL] = level;
}

// Animates one slot in use and draws its glow when the update draws it.
void update_slot(i32 slot, i32 draw) {
    i32* s = light_table[slot];
    i32 c[3] = {s[LIGHT_WORD_RED], s[LIGHT_WORD_GREEN], s[LIGHT_WORD_BLUE]};
    i32 level = s[LIGHT_WORD_LEVEL];
    switch (s[LIGHT_WORD_KIND]) {
    case LIGHT_FLICKER:
        // Only what is seen changes: the presentation generator, in this order.
        level += plat_present_random() & 4;
        c[0] += plat_present_random() & 2;
        c[1] += plat_present_random() & 2;
        c[2] += plat_present_random() & 2;
        break;
    case LIGHT_FADE_IN: {
        const i32 f = s[LIGHT_WORD_FADE];
        if (f < level) {
            scale_colours(c, f, level);
            level = f;
        } else {
            // Grown to full size: it fades out from here.
            s[LIGHT_WORD_KIND] = LIGHT_FADE_OUT;
            s[LIGHT_WORD_FADE] = level;
            scale_colours(c, level, level);
        }
        s[LIGHT_WORD_FADE] += 30;
        break;
    }
    case LIGHT_FADE_OUT: {
        const i32 f = s[LIGHT_WORD_FADE];
        if (f > 0 && level != 0) {
            scale_colours(c, f, level);
            level = f;
        } else {
            // Gone. A light an object still holds waits until the object
            // lets go of it; the next update frees it then.
            if (s[LIGHT_WORD_DRAWN] > 0)
                s[LIGHT_WORD_DRAWN] = -1;
            else
                s[LIGHT_WORD_KIND] = 0;
            s[LIGHT_WORD_FADE] = 0;
            s[LIGHT_WORD_LEVEL] = 0;
            s[LIGHT_WORD_RED] = s[LIGHT_WORD_GREEN] = s[LIGHT_WORD_BLUE] = 0;
        }
        s[LIGHT_WORD_FADE] -= 10;
        break;
    }
    default:
        break;
    }
    if (draw && s[LIGHT_WORD_KIND] > 0 && level >= 2 && s[LIGHT_WORD_DRAWN] == 0) {
        store_current(s, c, level);
        r3d_draw_light_glow(slot, 1.0f);
    } else if (s[LIGHT_WORD_DRAWN] >= 0) {
        store_current(s, c, level);
    }
}

}  // namespace

i32 r3d_add_light(i32 x, i32 y, i32 kind, i32 red, i32 green, i32 blue, i32 level, i32 height) {
    if (!dynamic_lights_on) return 0;
    i32 slot = LIGHT_LAST_SLOT;
    for (i32 i = 1; i < LIGHT_LAST_SLOT; ++i) {
        if (light_table[i][LIGHT_WORD_KIND] == 0) {
            slot = i;
            break;
        }
    }
    i32* s = light_table[slot];
    std::memset(s, 0, sizeof light_table[slot]);
    const bool standalone = kind >= LIGHT_STANDALONE;
    if (standalone) kind -= LIGHT_STANDALONE;
    s[LIGHT_WORD_KIND] = kind;
    s[LIGHT_WORD_RED] = red;
    s[LIGHT_WORD_GREEN] = green;
    s[LIGHT_WORD_BLUE] = blue;
    s[LIGHT_WORD_LEVEL] = level;
    s[LIGHT_WORD_X] = x;
    s[LIGHT_WORD_Y] = y;
    s[LIGHT_WORD_HEIGHT] = height;
    s[LIGHT_WORD_FADE] = kind == LIGHT_FADE_OUT ? level : 0;
    s[LIGHT_WORD_DRAWN] = standalone ? 0 : 1;
    s[LIGHT_WORD_FIXED] = 0;
    return slot;
}

void r3d_update_lights(i32 draw) {
    if (!light_grid.made || light_grid.width != draw_target.width || light_grid.height != draw_target.height) {
        r3d_free_light_grid();
        make_grid();
    }
    if (!dynamic_lights_on) return;
    for (i32 slot = 0; slot < LIGHT_SLOTS; ++slot)
        if (light_table[slot][LIGHT_WORD_KIND] > 0) update_slot(slot, draw);
    std::fill(light_grid.counts.begin(), light_grid.counts.end(), 0);
}

void r3d_free_light_grid() { light_grid = LightGrid{}; }

i32 r3d_light_grid_columns() { return light_grid.made ? light_grid.columns : 0; }

i32 r3d_light_grid_rows() { return light_grid.made ? light_grid.rows : 0; }

bool r3d_light_grid_take(i32 x, i32 y) {
    if (!light_grid.made || light_grid.counts.empty()) return false;
    // A point off the target counts against the nearest edge cell.
    const i32 col = std::clamp(x, 0, std::max(light_grid.width - 1, 0)) / LIGHT_GRID_CELL;
    const i32 row = std::clamp(y, 0, std::max(light_grid.height - 1, 0)) / LIGHT_GRID_CELL;
    u8& n = light_grid.counts[static_cast<size_t>(std::min(row, light_grid.rows - 1)) * light_grid.columns +
                              std::min(col, light_grid.columns - 1)];
    if (n >= LIGHT_GRID_CELL_GLOWS) return false;
    ++n;
    return true;
}
