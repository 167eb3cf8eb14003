/*
 * Keeps one byte per side for each map cell telling how recently it was seen, and draws the fog
 * from it. fog_init_grids has to run once the map size and fog_mode are set, because both decide
 * the grid. After that fog_reveal_circle writes marks, fog_update_tick wears them down and turns
 * the edge art, and fog_draw paints from side 1's bytes, only reading the grid. A query answers 1,
 * seen, where there is no fog or no cell to read, so callers need no test of their own.
 */
#include "map/fog.h"

#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/shade.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "render3d/batch.h"
#include "render3d/image_rotate.h"
#include "render3d/textures.h"
#include "sim/mission_state.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"

i32 fog_mode = FOG_MODE_OFF;
u8* fog_grid = nullptr;
i32 fog_grid_columns = 0;
i32 fog_grid_rows = 0;

Image fog_edge_image_a = {};
Image fog_edge_image_b = {};
Image fog_edge_rotated_a = {};
Image fog_edge_rotated_b = {};
i32 fog_edge_texture = 0;
i32 fog_angle_a = 0;
i32 fog_angle_b = 0;
i32 fog_decay_counter = 0;
i32 fog_scroll_counter = 0;

namespace {

constexpr i32 CELL = 1 << FOG_CELL_SHIFT;
constexpr i32 ANGLE_MASK = 4095;
constexpr i32 FOG_TIMER = 12;
// Pixel value of a blacked-out cell: near black, but not the key 0.
constexpr u16 FOG_BLACK = 1;
// Edge masks that mean "nothing to edge": fog off, or a window with no rows.
constexpr i32 EDGE_NONE = 511;
// The same number as EDGE_BITS, so a window with all five cells seen and a window with no rows
// give one answer: nothing to draw.
constexpr i32 EDGE_EMPTY = 186;
constexpr i32 EDGE_BITS = 0xBA;
constexpr i32 EDGE_CENTRE = 1 << 4;
// Decay per period of side 1's records while its power has failed.
constexpr i32 FAST_DECAY = 50;
// Shade level of fogged mini-map pixels (each channel 16 darker).
constexpr i32 MINIMAP_SHADE = 7;

bool fog_active() { return fog_mode != FOG_MODE_OFF && fog_grid; }

bool on_map(i32 x, i32 y) {
    return x >= 0 && y >= 0 && x < map_width_cells * MAP_CELL_SIZE && y < map_height_cells * MAP_CELL_SIZE;
}

// Byte `side` of the cell at grid coordinates already known to be inside.
u8& cell(i32 cx, i32 cy, i32 side) {
    // The two sides lie next to each other. In a grid of 50 columns, cell (3, 2) of side 1 is byte
    // (2 * 50 + 3) * 2 + 1 = 207.
    return fog_grid[(static_cast<i64>(cy) * fog_grid_columns + cx) * 2 + side];
}

// The map test comes first, so the shifts work on coordinates that are not negative. The grid is
// tested as well because it keeps the size fog_init_grids gave it.
u8 layer_at(i32 x, i32 y, i32 side) {
    if (!fog_active() || !on_map(x, y)) return 1;
    const i32 cx = x >> FOG_CELL_SHIFT;
    const i32 cy = y >> FOG_CELL_SHIFT;
    if (cx >= fog_grid_columns || cy >= fog_grid_rows) return 1;
    return cell(cx, cy, side);
}

// The whole record is emptied, so later tests of pixels find no picture.
void free_image(Image* image) {
    plat_free_ptr(image->pixels);
    *image = {};
}

// Loads one piece of edge art and its first turned copy; missing art is left out.
void load_edge(const char* path, Image* image, Image* rotated) {
    if (!img_image_exists(path)) return;
    if (!img_load_image(path, image)) return;
    // An unturned copy at scale 1, so draw_edge has something to blit before the first turn_edges.
    img_rotate_image(image, rotated, 0, 1.0f);
}

// Each turn starts from the loaded picture, not from the last copy, so losses do not add up. The
// copies take the camera zoom of this moment and keep it until the next call.
void turn_edges() {
    const f32 scale = camera_zoom > 0.0f ? camera_zoom : 1.0f;
    if (fog_edge_image_a.pixels) img_rotate_image(&fog_edge_image_a, &fog_edge_rotated_a, fog_angle_a & ANGLE_MASK, scale);
    if (fog_edge_image_b.pixels) img_rotate_image(&fog_edge_image_b, &fog_edge_rotated_b, fog_angle_b & ANGLE_MASK, scale);
}

// The hardware edge art: one texture coloured by "fow0a" and see-through by
// the brightness of "fow01"; the pictures go once it is made.
void load_edge_texture() {
    constexpr const char* ALPHA = "data\\tgas\\fow01.tga";
    constexpr const char* COLOUR = "data\\tgas\\fow0a.tga";
    if (!img_image_exists(ALPHA) || !img_image_exists(COLOUR)) return;
    Image alpha{}, colour{};
    // A pair of another size would read past the smaller picture.
    if (img_load_image(ALPHA, &alpha) && img_load_image(COLOUR, &colour) && alpha.width == colour.width &&
        alpha.height == colour.height && alpha.width > 0 && alpha.height > 0)
        fog_edge_texture = tex_create_alpha(colour.pixels, alpha.pixels, colour.width, colour.height, 0);
    free_image(&alpha);
    free_image(&colour);
}

// An edge piece is centred on the cell's screen corner, nudged toward the
// seen side for the shapes whose unseen part lies right or below.
void edge_shift(i32 mask, i32 s, i32* dx, i32* dy) {
    *dx = *dy = 0;
    // 26 is bits 1, 3 and 4: north, west and centre seen, east and south not. 58 lacks only south,
    // 154 only east, and 152 both north and east.
    if (mask == 26) *dx = s, *dy = s;
    else if (mask == 58) *dy = s;
    else if (mask == 152 || mask == 154) *dx = s, *dy = s / 2;
}

// The two pieces alternate like the squares of a chessboard: cell (3, 4) has an odd sum and takes
// the second. A piece without pixels is skipped.
void draw_edge(i32 mask, i32 cx, i32 cy, i32 px, i32 py, i32 s) {
    Image* piece = (cx + cy) & 1 ? &fog_edge_rotated_b : &fog_edge_rotated_a;
    if (!piece->pixels) return;
    i32 dx = 0, dy = 0;
    edge_shift(mask, s, &dx, &dy);
    img_blit_darken(piece, px + dx - piece->width / 2, py + dy - piece->height / 2);
}

// With hardware 3D the edge is a turning quad of the edge texture, six
// cells across.
void batch_edge(i32 mask, i32 cx, i32 cy, i32 px, i32 py, i32 s) {
    if (!fog_edge_texture) return;
    i32 dx = 0, dy = 0;
    edge_shift(mask, s, &dx, &dy);
    // A cell of 32 pixels gives 198, so the quad reaches well over its neighbours.
    const i32 size = static_cast<i32>(s * 6.2);
    r3d_emit_rotated_quad(fog_edge_texture, px + dx - size / 2, py + dy - size / 2, size, size,
                          (cx + cy) & 1 ? fog_angle_a : fog_angle_b);
}

void draw_map_view(i32 x, i32 y, i32 w, i32 h, f32 zoom) {
    if (!fog_setting) return;
    const f32 scaled = zoom * 32.0f;
    // Written so that a NaN zoom fails too. A cell needs at least one pixel because both loops
    // step by s and would never advance with 0.
    if (!(scaled >= 1.0f && scaled <= 1024.0f)) return;
    const i32 s = static_cast<i32>(scaled);
    // Covers hardware 3D being off when fog_load_textures ran. While the art is missing the
    // texture stays 0 and each draw tries again.
    if (hardware_3d_on && !fog_edge_texture) load_edge_texture();
    const i32 right = x + w + s;
    const i32 bottom = y + h + s;
    for (i32 cy = terrain_view_origin.world_y >> FOG_CELL_SHIFT, py = terrain_view_origin.screen_y; py <= bottom;
         ++cy, py += s) {
        if (cy < 0 || cy >= fog_grid_rows) break;
        for (i32 cx = terrain_view_origin.world_x >> FOG_CELL_SHIFT, px = terrain_view_origin.screen_x; px <= right;
             ++cx, px += s) {
            if (cx < 0 || cx >= fog_grid_columns) break;
            const i32 wx = cx * CELL;
            const i32 wy = cy * CELL;
            // Blackens in the layered mode only; otherwise the query answers 1 and the ground
            // stays visible.
            if (!fog_visibility_if_layered(wx, wy)) img_fill_rect(px, py, s, s, FOG_BLACK);
            const i32 m = fog_edge_mask(wx, wy);
            // Edges belong to seen cells with an unseen neighbour. Mask 26 holds the centre's 16
            // and is drawn; 170 does not and is left out.
            if (m == EDGE_NONE || m == EDGE_EMPTY || !(m & EDGE_CENTRE)) continue;
            if (hardware_3d_on)
                batch_edge(m, cx, cy, px, py, s);
            else
                draw_edge(m, cx, cy, px, py, s);
        }
    }
}

u16 darkened(u16 p) {
    if (shade_table) return shade_table[MINIMAP_SHADE * COLOUR_COUNT + (p & TILE_PIXEL_COLOUR)];
    // Without the table 16 is taken off each channel: 40 becomes 24, and 10 stops at 0.
    constexpr i32 d = 2 * MINIMAP_SHADE + 2;
    auto down = [](i32 c) { return c > d ? c - d : 0; };
    return img_pixel(down(img_red(p)), down(img_green(p)), down(img_blue(p)));
}

void draw_minimap(i32 x, i32 y, i32 w, i32 h, f32 zoom) {
    if (!(zoom > 0.0f) || !draw_target.image_pixels) return;
    const f32 inverse = 1.0f / zoom;
    if (!(inverse < 1048576.0f)) return;
    // Whole world units per pixel: zoom 0.0625 gives 16, so pixel 5 lies at world 80, in cell 2.
    // The limit above keeps the cast within an i32.
    const i32 k = static_cast<i32>(inverse);
    const i32 x0 = x > 0 ? x : 0;
    const i32 y0 = y > 0 ? y : 0;
    // Summed in 64 bits so that x + w cannot overflow. Offsets below still count from the
    // unclipped corner, which keeps the cells in place when the picture hangs over the target's
    // border.
    const i64 x1 = static_cast<i64>(x) + w < draw_target.width ? static_cast<i64>(x) + w : draw_target.width;
    const i64 y1 = static_cast<i64>(y) + h < draw_target.height ? static_cast<i64>(y) + h : draw_target.height;
    for (i32 py = y0; py < y1; ++py) {
        u16* row = draw_target.image_pixels + static_cast<i64>(py) * draw_target.width;
        const i64 wy = static_cast<i64>(py - y) * k;
        for (i32 px = x0; px < x1; ++px) {
            const i64 wx = static_cast<i64>(px - x) * k;
            const i64 cx = wx >> FOG_CELL_SHIFT;
            const i64 cy = wy >> FOG_CELL_SHIFT;
            if (cx >= fog_grid_columns || cy >= fog_grid_rows) continue;
            if (cell(static_cast<i32>(cx), static_cast<i32>(cy), 0) == 0) row[px] = darkened(row[px]);
        }
    }
}

}  // namespace

void fog_load_textures() {
    fog_free_textures();
    load_edge("data\\tgas\\fow1.tga", &fog_edge_image_a, &fog_edge_rotated_a);
    load_edge("data\\tgas\\fow2.tga", &fog_edge_image_b, &fog_edge_rotated_b);
    if (hardware_3d_on) load_edge_texture();
}

void fog_free_textures() {
    tex_release(fog_edge_texture);
    // With 0 batch_edge draws nothing, and draw_map_view loads the texture anew when hardware 3D
    // is on.
    fog_edge_texture = 0;
    free_image(&fog_edge_image_a);
    free_image(&fog_edge_image_b);
    free_image(&fog_edge_rotated_a);
    free_image(&fog_edge_rotated_b);
}

i32 fog_init_grids() {
    fog_free_grids();
    if (fog_mode != FOG_MODE_OFF) {
        fog_load_textures();
        fog_grid_columns = map_width_cells * MAP_SECTOR_SIDE + MAP_SECTOR_SIDE;
        fog_grid_rows = map_height_cells * MAP_SECTOR_SIDE + MAP_SECTOR_SIDE;
        const i64 bytes = static_cast<i64>(fog_grid_columns) * fog_grid_rows * 2;
        // The size is passed as an i32, so a larger grid is refused and its dimensions go back to
        // 0.
        if (fog_grid_columns > 0 && fog_grid_rows > 0 && bytes <= 0x7FFFFFFF)
            fog_grid = static_cast<u8*>(plat_alloc(static_cast<i32>(bytes)));
        else
            fog_grid_columns = fog_grid_rows = 0;
    }
    // Outside the fog test because fog_free_grids has freed the object grid too, whatever the
    // mode.
    obj_grid_allocate();
    return 1;
}

void fog_free_grids() {
    fog_free_textures();
    obj_grid_free();
    plat_free_ptr(fog_grid);
    fog_grid_columns = fog_grid_rows = 0;
}

u8 fog_visibility_at(i32 x, i32 y) { return layer_at(x, y, 0); }
u8 fog_second_layer_at(i32 x, i32 y) { return layer_at(x, y, 1); }

u8 fog_visibility_if_layered(i32 x, i32 y) {
    return fog_mode & FOG_MODE_LAYERED_BIT ? layer_at(x, y, 0) : 1;
}

// The sign of value picks the side and its magnitude is the mark, which replaces the old byte
// whether that was lower or higher. Cells out of reach keep theirs.
void fog_reveal_circle(i32 x, i32 y, i32 value, i32 radius) {
    if (!fog_grid || radius <= 1 || !on_map(x, y)) return;
    // Any reach beyond this covers every grid there can be, and keeps the
    // squares below inside 64 bits.
    constexpr i64 LONGEST_REACH = i64{1} << 30;
    // A radius of 100 reaches 100 + 50 + 32 = 182, so a cell is marked while its squared distance
    // is below 183 * 183 = 33489.
    i64 r = static_cast<i64>(radius) + radius / 2 + 32;
    if (r > LONGEST_REACH) r = LONGEST_REACH;
    const i32 side = value >= 0 ? 0 : 1;
    const u8 mark = static_cast<u8>(value >= 0 ? static_cast<i64>(value) : -static_cast<i64>(value));
    // Distances are integer square roots: within r while below (r + 1) squared.
    const i64 reach = (r + 1) * (r + 1);
    i64 cy0 = (y - r) >> FOG_CELL_SHIFT;
    i64 cx0 = (x - r) >> FOG_CELL_SHIFT;
    i64 cy1 = (y + r) >> FOG_CELL_SHIFT;  // exclusive
    i64 cx1 = (x + r) >> FOG_CELL_SHIFT;
    if (cy0 < 0) cy0 = 0;
    if (cx0 < 0) cx0 = 0;
    if (cy1 > fog_grid_rows) cy1 = fog_grid_rows;
    if (cx1 > fog_grid_columns) cx1 = fog_grid_columns;
    for (i64 cy = cy0; cy < cy1; ++cy) {
        const i64 dy = cy * CELL - y;
        for (i64 cx = cx0; cx < cx1; ++cx) {
            // Measured to the cell's top-left corner, not its middle.
            const i64 dx = cx * CELL - x;
            if (dx * dx + dy * dy < reach) cell(static_cast<i32>(cx), static_cast<i32>(cy), side) = mark;
        }
    }
}

void fog_update_tick() {
    if (!fog_active() || simulation_paused) return;
    if (hardware_3d_on) {
        // The mask also wraps below zero: 10 - 20 is -10, which becomes 4086.
        fog_angle_a = (fog_angle_a - 20) & ANGLE_MASK;
        fog_angle_b = (fog_angle_b + 10) & ANGLE_MASK;
    } else {
        // Software turning rebuilds both pictures, so it happens on one step in 20, and a new zoom
        // reaches the edge art only then.
        if (fog_scroll_counter % 20 == 0) {
            fog_angle_a = (fog_angle_a - 2) & ANGLE_MASK;
            fog_angle_b = (fog_angle_b + 4) & ANGLE_MASK;
            turn_edges();
        }
        ++fog_scroll_counter;
    }
    if ((fog_decay_counter & 31) == 0) {
        // Decay runs on one step in 32. At 1 a period a mark of 254 lasts 254 periods; at 50 it
        // goes 204, 154, 104, 54, 4, 0 and is gone after six.
        const i32 side1_step = sim_side1_power_balance() < -1 ? FAST_DECAY : 1;
        const i64 cells = static_cast<i64>(fog_grid_columns) * fog_grid_rows;
        for (i64 i = 0; i < cells; ++i) {
            u8& a = fog_grid[i * 2];
            u8& b = fog_grid[i * 2 + 1];
            // Stops at 0, as a plain subtraction would wrap round and make an old cell look
            // freshly seen.
            if (a) a = static_cast<u8>(a > side1_step ? a - side1_step : 0);
            if (b) --b;
        }
    }
    ++fog_decay_counter;
}

i32 fog_edge_mask(i32 x, i32 y) {
    if (!fog_active()) return EDGE_NONE;
    i32 col0 = (x - CELL) >> FOG_CELL_SHIFT;
    i32 row0 = (y - CELL) >> FOG_CELL_SHIFT;
    if (col0 < 0) col0 = 0;
    if (row0 < 0) row0 = 0;
    const i32 col1 = col0 + 3 < fog_grid_columns - 1 ? col0 + 3 : fog_grid_columns - 1;
    const i32 row1 = row0 + 3 < fog_grid_rows - 1 ? row0 + 3 : fog_grid_rows - 1;
    if (row0 >= row1) return EDGE_EMPTY;
    // Bits start set, so cells cut off by the window's right or bottom limit count as seen. With
    // only east unseen, bit 5 is cleared and the result is 186 - 32 = 154.
    i32 mask = 255;
    for (i32 cy = row0; cy < row1; ++cy)
        for (i32 cx = col0; cx < col1; ++cx) {
            const i32 bit = 1 << ((cy - row0) * 3 + (cx - col0));
            if (cell(cx, cy, 0))
                mask |= bit;
            else
                mask &= ~bit;
        }
    return mask & EDGE_BITS;
}

void fog_draw(i32 x, i32 y, i32 w, i32 h, f32 zoom, i32 kind) {
    // The drawing helpers index the grid without testing it, so they depend on this check.
    if (map_width_cells <= 0 || map_height_cells <= 0 || !map_cell_grid || !fog_active()) return;
    plat_timer_start(FOG_TIMER, "Fow Display");
    if (kind == FOG_DRAW_MAP_VIEW)
        draw_map_view(x, y, w, h, zoom);
    else if (kind == FOG_DRAW_MINIMAP)
        draw_minimap(x, y, w, h, zoom);
    plat_timer_stop(FOG_TIMER);
}
