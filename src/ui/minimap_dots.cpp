/*
 * Draws the moving layer of the mini-map: first the object rows that pass a visibility test, then
 * a mark for the selected unit, then the pointer targets, so that later marks lie on top. A View
 * built for each call holds the window's rectangle, the camera point and the scale, and turns
 * world points into offsets inside the window. The call counter advances before drawing, and its
 * low five bits time the blinking of weakened enemy dots, the selection and the targets.
 */
#include "ui/minimap_dots.h"

#include <algorithm>

#include "ai/construction.h"
#include "map/fog.h"
#include "media/blit.h"
#include "net/net_state.h"
#include "script/command_script.h"
#include "shell/mission_loop.h"
#include "sim/map_bounds.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "ui/hud_panels.h"
#include "ui/selection.h"
#include "ui/static_objects.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"
#include "ui/world_draw_internal.h"

i32 minimap_call_counter = 0;
i32 minimap_dot_counter = 0;

namespace {

struct Colour {
    i32 r, g, b;
};

// The shifts turn 8-bit levels into the 0 to 31 range of the other colours, so 120 becomes 15 and
// 250 becomes 31.
constexpr Colour SIDE_1_COLOUR = {120 >> 3, 40 >> 3, 250 >> 3};
constexpr Colour SIDE_2_COLOUR = {240 >> 3, 50 >> 3, 50 >> 3};
constexpr Colour PLAYER_COLOURS[4] = {
    {120 >> 3, 40 >> 3, 250 >> 3}, {240 >> 3, 50 >> 3, 50 >> 3}, {220 >> 3, 190 >> 3, 0}, {0, 240 >> 3, 0}};
constexpr Colour WHITE = {31, 31, 31};
constexpr Colour BLACK = {0, 0, 0};
constexpr Colour MAGENTA = {31, 0, 31};
constexpr Colour MARKED = {0, 0, 26};

// ARMOR classes that never get a dot.
constexpr i32 NO_DOT_ARMOR[] = {16, 18, 21, 24, 25};

// Enemy dots go with side 1's power: gone below -9, blinking up to 0.
constexpr i32 ENEMY_DOTS_LOST_BELOW = -9;
constexpr i32 ENEMY_DOTS_STEADY_FROM = 1;

constexpr i32 ARROW_SIZE = 16;

void box(i32 size, i32 x, i32 y, Colour c) { img_draw_box(size, size, x, y, c.r, c.g, c.b); }

// A dot or square with its shadow one pixel down and right.
void shadowed_box(i32 size, i32 x, i32 y, Colour c) {
    box(size, x + 1, y + 1, BLACK);
    box(size, x, y, c);
}

i32 type_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->type : -1;
}

i32 armor_of(i32 row) {
    const ResourceDef* d = def_of_row(row);
    return d ? d->armor_class : 0;
}

// In a network game an object's owner from 1 to 4 picks the colour, owner 3 giving
// PLAYER_COLOURS[2]; otherwise the side decides. Rows outside the three groups tested first are
// white.
Colour dot_colour(i32 row) {
    if (!def_is_unit_or_land_barrier(row) && !def_is_building_or_silo(row) && !def_is_supply(row)) return WHITE;
    const PlacementRecord& p = placement_table[row];
    const i32 owner = object_table[row].owner;
    if (net_state != NET_STATE_OFF && p.kind == PLACE_KIND_OBJECT && owner >= 1 && owner <= 4)
        return PLAYER_COLOURS[owner - 1];
    if (p.side == SIDE_OWN) return SIDE_1_COLOUR;
    if (p.side == SIDE_OTHER) return SIDE_2_COLOUR;
    return WHITE;
}

struct View {
    i32 left, top, width, height, camera_x, camera_y;
    f32 zoom;

    // With a camera_x of 1000 and a zoom of 0.05, a world x of 2000 lands 50 pixels right of the
    // window's left edge.
    f32 px(f32 x) const { return zoom * (x - static_cast<f32>(camera_x)); }
    f32 py(f32 y) const { return zoom * (y - static_cast<f32>(camera_y)); }
    // Takes the offsets before they are cut to whole pixels: -0.5 would become 0 and pass for a
    // point inside.
    bool inside(f32 x, f32 y) const {
        return x >= 0.0f && x < static_cast<f32>(width) && y >= 0.0f && y < static_cast<f32>(height);
    }
};

bool gets_dot(i32 row, const View& v, bool enemy_shown) {
    if (obj_row_is_free(row) || world_blink_hidden(row, world_draw_frame_counter)) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.side == SIDE_NEUTRAL || o.process == ai_state_build_building) return false;
    if (!fog_visibility_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) return false;
    if (row < static_object_count && !(o.flags & OBJF_SEEN)) return false;
    const i32 armor = armor_of(row);
    for (i32 a : NO_DOT_ARMOR)
        if (armor == a) return false;
    if (p.side == SIDE_OTHER && !enemy_shown) return false;
    if (o.flags & OBJF_SATELLITE) return false;
    if (!view_shown_on_carrier(row) || obj_is_outside_map(row, 1)) return false;
    if (!v.inside(v.px(p.x), v.py(p.y))) return false;
    return type_of(row) != DEF_TYPE_PROJECTILE && p.graphic != 0;
}

void draw_dot(i32 row, const View& v) {
    const PlacementRecord& p = placement_table[row];
    const i32 x = v.left + static_cast<i32>(v.px(p.x));
    const i32 y = v.top + static_cast<i32>(v.py(p.y));
    // An unmarked row of side 1 gets a dot only past the static rows, so its static objects stay
    // blank even when the loop starts at row 1. A marked row gets a flat dot without shadow,
    // whichever side it is on, while target_board_flag is 0.
    if (obj_marker_word(row) == 0) {
        const bool own = p.side == SIDE_OWN && row >= static_object_count;
        const bool enemy = p.side == SIDE_OTHER && hud_enemy_spotted(row) && (object_table[row].flags & OBJF_SEEN);
        if (!own && !enemy) return;
        shadowed_box(2, x, y, dot_colour(row));
    } else if (!target_board_flag) {
        box(2, x, y, MARKED);
    } else {
        return;
    }
    minimap_dot_counter += 1;
}

// The mission's arrow art for the four edges; nothing while a picture is
// missing.
constexpr i32 EDGE_ARROW_NORTH = 0;
constexpr i32 EDGE_ARROW_SOUTH = 1;
constexpr i32 EDGE_ARROW_WEST = 2;
constexpr i32 EDGE_ARROW_EAST = 3;

void edge_arrow(i32 which, i32 x, i32 y) {
    // Indexed by the EDGE_ARROW constants, so both must keep the order north, south, west, east;
    // the index is not range-checked here.
    static constexpr i32 slots[4] = {HUD_ART_ARROW_N, HUD_ART_ARROW_S, HUD_ART_ARROW_W, HUD_ART_ARROW_E};
    Image* arrow = &hud_art[slots[which]];
    if (arrow->pixels) img_blit_keyed(arrow, x, y);
}

// The selected unit: a blinking square on the map, or an arrow on the edge
// it lies beyond.
void draw_selection(const View& v) {
    const i32 row = hud_selected_unit;
    if (row < static_object_count || row < 0 || row >= object_count || row >= OBJ_TABLE_ROWS) return;
    if (obj_row_is_free(row) || world_blink_hidden(row, world_draw_frame_counter)) return;
    const PlacementRecord& p = placement_table[row];
    if (p.side != SIDE_OWN) return;  // side 3 never shows, and only side 1 gets a mark
    if (type_of(row) == DEF_TYPE_PROJECTILE || p.graphic == 0) return;
    const f32 fx = v.px(p.x), fy = v.py(p.y);
    const i32 x = v.left + static_cast<i32>(fx), y = v.top + static_cast<i32>(fy);
    // Of every 32 calls the square shows in phases 8 to 31 and an arrow in phases 4 to 31, so an
    // arrow is dark for a shorter time.
    const i32 phase = minimap_call_counter & 31;
    if (v.inside(fx, fy)) {
        if (phase > 7) shadowed_box(6, x, y, MAGENTA);
        return;
    }
    if (phase <= 3) return;
    const i32 right = v.left + v.width, bottom = v.top + v.height;
    const i32 half = ARROW_SIZE / 2;
    // Above and below are tested first, so a unit beyond a corner gets the north or south arrow.
    // The clamp keeps the arrow's middle between the side edges: with left 100 and width 128, a
    // unit at x 300 gives 292, cut to 220.
    if (y < v.top) {
        edge_arrow(EDGE_ARROW_NORTH, std::clamp(x - half, v.left - half, right - half), v.top);
    } else if (y >= bottom) {
        edge_arrow(EDGE_ARROW_SOUTH, std::clamp(x - half, v.left - half, right - half), bottom - 17);
    } else if (x < v.left) {
        edge_arrow(EDGE_ARROW_WEST, v.left, y);
    } else {
        edge_arrow(EDGE_ARROW_EAST, right - 17, y);
    }
}

void draw_pointer_targets(const View& v) {
    if ((minimap_call_counter & 31) <= 7) return;
    for (i32 k = 0; k < 2; ++k) {
        const PointerArrow& a = pointer_arrow[k];
        const i32 row = a.row_plus_one - 1;
        // The first arrow needs a row past the static ones and below object_count; for the second
        // a positive row_plus_one is enough. The square's place comes from the arrow's own x and
        // y, not from the row.
        const bool wanted = k == 0 ? row >= static_object_count && row >= 0 && row < object_count : a.row_plus_one > 0;
        if (!wanted) continue;
        const f32 fx = v.px(static_cast<f32>(a.x)), fy = v.py(static_cast<f32>(a.y));
        if (!v.inside(fx, fy)) continue;
        shadowed_box(4, v.left + static_cast<i32>(fx), v.top + static_cast<i32>(fy), MAGENTA);
    }
}

}  // namespace

void view_draw_minimap_units(i32 left, i32 top, i32 width, i32 height, i32 camera_x, i32 camera_y, f32 zoom) {
    if (object_count == 0) return;
    minimap_call_counter += 1;
    // A balance of -10 hides enemy dots, -4 shows them in 16 of every 32 calls, and 1 or more
    // shows them steadily.
    const i32 balance = sim_side1_power_balance();
    const bool enemy_shown =
        balance >= ENEMY_DOTS_LOST_BELOW && !(balance < ENEMY_DOTS_STEADY_FROM && (minimap_call_counter & 31) > 15);
    const View v = {left, top, width, height, camera_x, camera_y, zoom};
    const i32 used = object_count < OBJ_TABLE_ROWS ? object_count : OBJ_TABLE_ROWS;
    const i32 first = attack_mode || target_panel_view || target_board_flag ? 1 : static_object_count;
    for (i32 row = first < 0 ? 0 : first; row < used; ++row)
        if (gets_dot(row, v, enemy_shown)) draw_dot(row, v);
    minimap_dot_counter += 1;
    draw_selection(v);
    draw_pointer_targets(v);
}
