// The collision-mask editor. The author paints a sector's terrain classes and
// clip bits at one byte a pixel; the tiles can hold only two classes each, so
// a store folds the rest and a rebuild (F1) shows what the tiles kept.
#include "tools/collision_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "tools/map_editor.h"
#include "tools/tool_common.h"

// The editor's one shared state. Its overlay and undo pointers name overlay_a and overlay_b while
// the editor runs and are null after it, and a last_x of -1 means no stroke is under way.
CollisionEditor collision_editor;

namespace {

// The length of one pass of the main loop. A pass that took 20 ms sleeps the other 12, and a
// longer one does not sleep.
constexpr u32 FRAME_MS = 32;
constexpr u16 EMPTY_SECTOR_PIXEL = 0x0C0C;
constexpr u16 ZOOM_FRAME_COLOUR = 0x7C00;
constexpr i32 GRID_DARKEN = 3;

// The first index is the clip layer, the second the class number, so the names must stay in the
// order of the terrain classes.
constexpr const char* CLASS_NAMES[2][TERRAIN_CLASS_COUNT] = {
    {"Passable", "Non Passable", "Air Passable", "Road", "Ice Pack", "Rocks", "Hard Dirt", "Soft Dirt", "Soft Sand",
     "Ocean Beach", "Ocean", "River", "Stream", "Hard Snow", "Soft Snow", "Cliff"},
    {"Clip Passable", "Clip Non Passable", "Clip Air Passable", "Clip Road", "Clip Ice", "Clip Rocks",
     "Clip Hard Dirt", "Clip Soft Dirt", "Clip Soft Sand", "Clip Ocean Beach", "Clip Ocean", "Clip River",
     "Clip Stream", "Clip Hard Snow", "Clip Soft Snow", "Clip Cliff"},
};

constexpr const char* HELP_TEXT =
    "A,D,Left,Right: Advance Sectors.\nF1: Reset Mask.\nF2: Toggle Sector Overlay.\nEscape: Exit Editor.\n"
    "U: Undo last Paint.\nF3: Toggle Tile Grid.\nF4: Toggle Partial Trans Sector.\nF5: Toggle Non Trans Sector.\n"
    "Left or Right Arrow with Right Mouse\n     while in left sector window\n        adjusts zoom.";

// Screen places of the controls.
constexpr i32 CLIP_X0 = 160, CLIP_Y0 = 16, CLIP_X1 = 224, CLIP_Y1 = 28;
// Row t is drawn and clicked from the same numbers: class 3 starts at y 16 + 12 * 3 = 52 and takes
// clicks down to y 63.
constexpr i32 ROWS_X0 = 24, ROWS_X1 = 88, ROWS_Y = 16, ROW_STEP = 12, SWATCH = 8;
constexpr i32 SIZES_X = 300, SIZES_Y = 16, SIZES_GAP = 8, SIZES_WIDTH = 64;

// The painted overlay and its undo copy. U swaps the pointers to them, so either array may be the
// current one: go through the pointers, never through these names.
u8 overlay_a[ED_MASK_BYTES];
u8 overlay_b[ED_MASK_BYTES];
// The overlay as it was last stored or read: what differs from it would be
// lost on leaving.
u8 overlay_stored[ED_MASK_BYTES];
// The sector at one element a pixel, unzoomed. draw_right_window composes it here and then
// magnifies it onto the screen.
u16 right_window[ED_MASK_BYTES];
// Explicit stack of the fill: every pixel is pushed at most once.
i32 fill_stack[ED_MASK_BYTES];
// The fill under way: its overlay, the value it replaces and the one it writes.
u8* fill_overlay = nullptr;
// Equal values mean there is nothing to fill, which is also the state before the first fill.
u8 fill_seed = 0, fill_value = 0;

// Water classes stand in for one another when a tile has to fold a third class.
bool is_water(i32 cls) { return cls == TERRAIN_OCEAN || cls == TERRAIN_RIVER || cls == TERRAIN_STREAM; }

// The tile a sector entry names for the mask: none past the library, tile 0
// in place of one without pixels.
TerrainTile* mask_tile(u16 entry, i32* index) {
    if (!terrain_tile_table) return nullptr;
    i32 i = entry;
    if (i >= terrain_tile_count || i >= tile_library_capacity) return nullptr;
    // The index becomes 0 along with the tile, so a caller takes pixels and clip rows from the
    // same tile.
    if (!terrain_tile_table[i].pixels) i = 0;
    if (!terrain_tile_table[i].pixels) return nullptr;
    *index = i;
    return &terrain_tile_table[i];
}

// Null for a sector outside the table. The builder and the store then do nothing, and the drawing
// paints an empty sector.
const u16* sector_tiles(i32 sector) {
    if (sector < 0 || sector >= map_sector_count || sector >= MAP_SECTOR_MAX || !map_sector_table) return nullptr;
    return map_sector_table[sector].tiles;
}

i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The top bits of a channel below, halved, under half of the pixel.
u16 half_over(u16 p, u16 below) {
    // With 20 over 31 the result is 10 + 14 = 24: the mask makes 28 of the 31 before it is halved.
    // Two full channels give 15 + 14 = 29, so the sum stays within five bits.
    const i32 r = (img_red(p) >> 1) + ((img_red(below) & 0x1C) >> 1);
    const i32 g = (img_green(p) >> 1) + ((img_green(below) & 0x1C) >> 1);
    const i32 b = (img_blue(p) >> 1) + ((img_blue(below) & 0x1C) >> 1);
    return img_pixel(r, g, b);
}

u16 grey_half(u16 p, u16 below) {
    // The upper pixel loses its hue, so any tint in the result comes from the mask colour below.
    // Channels 30, 15, 0 give grey 15, and over a red of 31 that makes 23.
    const i32 grey = (img_red(p) + img_green(p) + img_blue(p)) / 3;
    return img_pixel((grey + img_red(below)) / 2, (grey + img_green(below)) / 2, (grey + img_blue(below)) / 2);
}

// Left and top are inside, right and bottom are outside. Code that writes image_pixels directly
// has to ask this first.
bool in_clip(i32 x, i32 y) {
    return x >= draw_target.clip_left && x < draw_target.clip_right && y >= draw_target.clip_top &&
           y < draw_target.clip_bottom;
}

void put_pixel(i32 x, i32 y, u16 colour) {
    if (in_clip(x, y)) draw_target.image_pixels[y * draw_target.width + x] = colour;
}

// A one-pixel frame, inside the clip rectangle.
void frame_rect(i32 x, i32 y, i32 w, i32 h, u16 colour) {
    for (i32 i = 0; i < w; ++i) {
        put_pixel(x + i, y, colour);
        put_pixel(x + i, y + h - 1, colour);
    }
    for (i32 j = 0; j < h; ++j) {
        put_pixel(x, y + j, colour);
        put_pixel(x + w - 1, y + j, colour);
    }
}

void fill_clipped(i32 x, i32 y, i32 w, i32 h, u16 colour) {
    for (i32 j = 0; j < h; ++j)
        for (i32 i = 0; i < w; ++i) put_pixel(x + i, y + j, colour);
}

// --- Editor state -------------------------------------------------------------------------

// The function keys follow F1 in order.
constexpr i32 KEY_F2 = VK_F1 + 1, KEY_F3 = VK_F1 + 2, KEY_F5 = VK_F1 + 4;

// Keys act on their press; the sector keys step again while held for a second.
u8 key_was_down[256];
u32 key_down_since[256];

// The keys that go through pressed or stepping. reset_editor latches exactly these, so a key added
// to the commands belongs here too, or holding it on entry would count as a press.
constexpr i32 WATCHED_KEYS[12] = {VK_F1, KEY_F2, KEY_F3, VK_F4, KEY_F5, 'A', 'D', 'U', 'S', VK_LEFT, VK_RIGHT, VK_ESCAPE};

// Asking changes the latch: a second call for the same key in one pass returns false, so ask once
// a pass and keep the answer.
bool pressed(i32 vk) {
    const bool down = plat_key_down(vk) != 0;
    const bool edge = down && !key_was_down[vk];
    if (edge) key_down_since[vk] = host_tick_ms();
    key_was_down[vk] = down;
    return edge;
}

// True on the press itself, then on every pass once the key has been down for
// ED_MASK_KEY_REPEAT_MS. pressed has to run first, since it brings the latch and the press time up
// to date.
bool stepping(i32 vk) {
    if (pressed(vk)) return true;
    return key_was_down[vk] && host_tick_ms() - key_down_since[vk] >= ED_MASK_KEY_REPEAT_MS;
}

// Sector 0 is not offered here: the editor moves between 1 and this one.
i32 last_sector() { return map_sector_count - 1; }

// The same byte the builder writes: the class in the low bits and the clip layer as one bit above
// them.
u8 paint_value() {
    const CollisionEditor& e = collision_editor;
    return static_cast<u8>((e.brush_class & ED_MASK_CLASS) | (e.clip ? ED_MASK_CLIP_BIT : 0));
}

// How many overlay pixels the right window shows along a side, rounded down. Zoom 2 shows half the
// side.
i32 view_span() { return static_cast<i32>(static_cast<f32>(ED_MASK_SIDE) / collision_editor.zoom); }

// Keeps the visible square inside the overlay. It has to run after any change of zoom or origin,
// because a smaller zoom shows more and lowers the largest origin allowed.
void hold_origin() {
    CollisionEditor& e = collision_editor;
    if (e.zoom <= ED_MASK_ZOOM_MIN) {
        e.origin_x = e.origin_y = 0;
        return;
    }
    const i32 most = ED_MASK_SIDE - view_span();
    e.origin_x = clamp_i(e.origin_x, 0, most);
    e.origin_y = clamp_i(e.origin_y, 0, most);
}

// The overlay pixel under a point of the right window.
i32 overlay_x(i32 sx) {
    // With the origin at 40 and zoom 2, a point 10 pixels into the window is overlay pixel 45. A
    // point outside the window gives a value outside the overlay, so callers clamp or clip.
    return collision_editor.origin_x + static_cast<i32>(static_cast<f32>(sx - ED_MASK_RIGHT_X) / collision_editor.zoom);
}
i32 overlay_y(i32 sy) {
    return collision_editor.origin_y + static_cast<i32>(static_cast<f32>(sy - ED_MASK_RIGHT_Y) / collision_editor.zoom);
}

// Both ends are inside, unlike the clip rectangle, which is why the callers pass the last pixel
// and not the one after it.
bool in_rect(i32 x, i32 y, i32 x0, i32 y0, i32 x1, i32 y1) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
bool in_left_window() {
    return in_rect(mouse_x, mouse_y, ED_MASK_LEFT_X, ED_MASK_LEFT_Y, ED_MASK_LEFT_X + ED_MASK_SIDE - 1,
                   ED_MASK_LEFT_Y + ED_MASK_SIDE - 1);
}
bool in_right_window() {
    return in_rect(mouse_x, mouse_y, ED_MASK_RIGHT_X, ED_MASK_RIGHT_Y, ED_MASK_RIGHT_X + ED_MASK_SIDE - 1,
                   ED_MASK_RIGHT_Y + ED_MASK_SIDE - 1);
}

// Adds up the squares and gaps above square k. With k equal to SIZE_COUNT it gives the place below
// the last square, where the fill mode line sits.
i32 size_square_y(i32 k) {
    i32 y = SIZES_Y;
    for (i32 i = 0; i < k; ++i) y += ED_MASK_BRUSH_SIZES[i] + SIZES_GAP;
    return y;
}
constexpr i32 SIZE_COUNT = 7;

// The snapshot is the overlay as painted, not what the tiles kept. Folded classes therefore stay
// visible until a rebuild, and the question on leaving is only about later strokes.
void store() {
    ed_store_sector_mask(collision_editor.sector, collision_editor.overlay);
    std::memcpy(overlay_stored, collision_editor.overlay, ED_MASK_BYTES);
    collision_editor.passes_since_store = 0;
}

void rebuild() {
    CollisionEditor& e = collision_editor;
    // The builder skips places without a tile, so the previous sector's mask would show through
    // there if it were not cleared.
    std::memset(e.overlay, 0, ED_MASK_BYTES);
    ed_build_sector_mask(e.sector, e.overlay);
    // Undo starts equal to the overlay, so U cannot bring in the mask of another sector.
    std::memcpy(e.undo, e.overlay, ED_MASK_BYTES);
    std::memcpy(overlay_stored, e.overlay, ED_MASK_BYTES);
}

// --- Painting --------------------------------------------------------------------------------

void stamp(u8* overlay, i32 cx, i32 cy, i32 size, u8 value) {
    // An even size reaches one pixel further up and left: size 4 at 10 covers 8 to 11, size 1
    // covers 10 alone. The bounds are cut to the overlay, since a stroke may run out of the
    // window.
    const i32 x0 = std::max(cx - size / 2, 0), y0 = std::max(cy - size / 2, 0);
    const i32 x1 = std::min(cx - size / 2 + size, ED_MASK_SIDE), y1 = std::min(cy - size / 2 + size, ED_MASK_SIDE);
    for (i32 y = y0; y < y1; ++y)
        for (i32 x = x0; x < x1; ++x) overlay[y * ED_MASK_SIDE + x] = value;
}

// One square per pixel of distance from the previous point, then the point.
void paint_stroke(i32 x, i32 y) {
    CollisionEditor& e = collision_editor;
    const u8 value = paint_value();
    if (e.last_x >= 0) {
        const i32 dx = x - e.last_x, dy = y - e.last_y;
        // The longer axis sets the count, so the squares leave no gap. From (10,10) to (14,12)
        // they fall at (10,10), (11,10), (12,11) and (13,11), and the last stamp adds (14,12).
        // Without movement the count is 0 and the loop never divides.
        const i32 steps = std::max(std::abs(dx), std::abs(dy));
        for (i32 i = 0; i < steps; ++i)
            stamp(e.overlay, e.last_x + dx * i / steps, e.last_y + dy * i / steps, e.brush_size, value);
    }
    stamp(e.overlay, x, y, e.brush_size, value);
    e.last_x = x;
    e.last_y = y;
}

// --- Input ------------------------------------------------------------------------------------

// A save writes the tiles as they are shown: the overlay is stored first, then the file is
// written by kind just as the map editor's S writes it.
void save_by_kind() {
    const char* chosen = plat_ask_save_file_name("ALL Map Files", "Save An Editor File.");
    // Cancelling leaves the tiles as they were, because the store comes only after a name is
    // chosen.
    if (!chosen) return;
    char path[256];
    std::snprintf(path, sizeof path, "%s", chosen);
    store();
    ed_save_editor_file(path);
}

// Wraps at both ends: with 9 sectors in the map, 8 goes on to 1 and 1 goes back to 8.
void step_sector(i32 by) {
    CollisionEditor& e = collision_editor;
    e.sector += by;
    if (e.sector > last_sector()) e.sector = 1;
    if (e.sector < 1) e.sector = last_sector();
}

// Returns true when the author confirmed the exit.
bool key_commands(bool zooming) {
    CollisionEditor& e = collision_editor;
    if (pressed(KEY_F2)) e.overlay_view ^= 1;
    if (pressed(VK_F4)) e.partial_view ^= 1;
    if (pressed(KEY_F5)) e.opaque_view ^= 1;
    if (pressed(KEY_F3)) e.tile_grid ^= 1;
    // With the right button in the left window the arrows zoom instead.
    const bool next = stepping('D'), back = stepping('A');
    // stepping is asked before zooming is tested, so the latch follows the arrows while they zoom.
    // Otherwise letting go of the right button with an arrow down would look like a fresh press.
    const bool right = stepping(VK_RIGHT) && !zooming, left = stepping(VK_LEFT) && !zooming;
    if (next || right) step_sector(1);
    else if (back || left) step_sector(-1);
    // Only the pointers change places, so a second U brings the paint back.
    if (pressed('U')) std::swap(e.overlay, e.undo);
    if (pressed('S')) save_by_kind();
    if (pressed(VK_ESCAPE) && ed_ask("Exit Collision Mask Editor?")) return true;
    return false;
}

void control_clicks() {
    CollisionEditor& e = collision_editor;
    // Acts on the press alone: a held button would flip the clip layer on every pass.
    if (!(mouse_buttons_pressed & MOUSE_LEFT)) return;
    const i32 x = mouse_x, y = mouse_y;
    if (in_rect(x, y, CLIP_X0, CLIP_Y0, CLIP_X1, CLIP_Y1)) e.clip ^= 1;
    for (i32 t = 0; t < TERRAIN_CLASS_COUNT; ++t)
        if (in_rect(x, y, ROWS_X0, ROWS_Y + ROW_STEP * t, ROWS_X1, ROWS_Y + ROW_STEP * t + ROW_STEP - 1)) e.brush_class = t;
    // Each band runs to the pixel before the next square, so a click in the gap picks the square
    // above it.
    for (i32 k = 0; k < SIZE_COUNT; ++k)
        if (in_rect(x, y, SIZES_X, size_square_y(k), SIZES_X + SIZES_WIDTH, size_square_y(k + 1) - 1))
            e.brush_size = ED_MASK_BRUSH_SIZES[k];
    // A brush size of 0 is the fill mode. paint_input tests for it before it paints a stroke.
    const i32 fill_y = size_square_y(SIZE_COUNT);
    if (in_rect(x, y, SIZES_X, fill_y, SIZES_X + 2 * SIZES_WIDTH, fill_y + ROW_STEP - 1)) e.brush_size = 0;
}

void zoom_input(bool zooming) {
    CollisionEditor& e = collision_editor;
    if (in_left_window() && (mouse_buttons_held & MOUSE_LEFT)) {
        // Centres the visible square on the pointer. The result may lie past an edge until
        // hold_origin pulls it back.
        e.origin_x = mouse_x - ED_MASK_LEFT_X - view_span() / 2;
        e.origin_y = mouse_y - ED_MASK_LEFT_Y - view_span() / 2;
    }
    if (zooming) {
        // Reads the key itself and not the latch, so the zoom moves on every pass while the arrow
        // is held.
        if (plat_key_down(VK_LEFT)) e.zoom = std::min(e.zoom + ED_MASK_ZOOM_STEP, ED_MASK_ZOOM_MAX);
        else if (plat_key_down(VK_RIGHT)) e.zoom = std::max(e.zoom - ED_MASK_ZOOM_STEP, ED_MASK_ZOOM_MIN);
    }
    hold_origin();
}

void paint_input() {
    CollisionEditor& e = collision_editor;
    // Releasing the button ends the stroke, so the next press does not draw a line from the old
    // point.
    if (!(mouse_buttons_held & MOUSE_LEFT)) {
        e.last_x = e.last_y = -1;
        return;
    }
    const bool starts = (mouse_buttons_pressed & MOUSE_LEFT) && in_right_window();
    // Copied before the first pixel changes, so one U takes back the whole stroke or fill.
    if (starts) std::memcpy(e.undo, e.overlay, ED_MASK_BYTES);
    const i32 x = overlay_x(mouse_x), y = overlay_y(mouse_y);
    if (e.brush_size == 0) {
        // A fill runs once per press, while a stroke goes on for as long as the button is held.
        if (starts) ed_start_flood_fill(e.overlay, x, y, paint_value());
        return;
    }
    // A stroke begins with a press in the window and may then leave it.
    if (starts || e.last_x >= 0) paint_stroke(x, y);
}

// --- Drawing ---------------------------------------------------------------------------------

void select_white() { img_select_font(0, 255, 255, 255); }

void select_class_colour(i32 index) {
    const u16 c = terrain_class_palette[index];
    // Widens five-bit channels to the eight bits the font takes: 31 becomes 248.
    img_select_font(0, img_red(c) << 3, img_green(c) << 3, img_blue(c) << 3);
}

void draw_controls() {
    const CollisionEditor& e = collision_editor;
    char text[64];
    select_white();
    std::snprintf(text, sizeof text, "Sector: %d of %d", e.sector, last_sector());
    img_draw_text(text, 16, 256);
    img_draw_text(HELP_TEXT, 540, 16);
    img_draw_text(e.clip ? "Clip Layer 'ON '" : "Clip Layer 'OFF '", 160, 24);
    // The palette holds the 16 plain class colours first and the 16 clip colours after them.
    const i32 set = e.clip ? 16 : 0;
    for (i32 t = 0; t < TERRAIN_CLASS_COUNT; ++t) {
        const i32 y = ROWS_Y + ROW_STEP * t;
        img_fill_rect(ROWS_X0, y, SWATCH, SWATCH, terrain_class_palette[set + t]);
        std::snprintf(text, sizeof text, "  %s", ed_mask_class_name(t, e.clip));
        img_draw_text(text, ROWS_X0, y + SWATCH);
    }
    img_draw_text("Select Brush For", 300, 12);
    select_class_colour(set + e.brush_class);
    std::snprintf(text, sizeof text, "%s:", ed_mask_class_name(e.brush_class, e.clip));
    img_draw_text(text, 410, 12);
    // The chosen size in the brush colour, the others grey.
    for (i32 k = 0; k < SIZE_COUNT; ++k) {
        const i32 s = ED_MASK_BRUSH_SIZES[k];
        img_fill_rect(SIZES_X, size_square_y(k), s, s,
                      s == e.brush_size ? terrain_class_palette[set + e.brush_class] : img_pixel(16, 16, 16));
    }
    select_white();
    img_draw_text(e.brush_size == 0 ? "Fill Mode Is < On >:" : "Fill Mode Is < Off >:", SIZES_X,
                  size_square_y(SIZE_COUNT) + ROW_STEP - 2);
}

void draw_left_window() {
    const CollisionEditor& e = collision_editor;
    ed_draw_sector_for_mask_editor(e.sector, ED_MASK_LEFT_X, ED_MASK_LEFT_Y, 0);
    // The frame marks the part of the sector the right window magnifies. Unzoomed, that is all of
    // it and no frame is needed.
    if (e.zoom > ED_MASK_ZOOM_MIN)
        frame_rect(ED_MASK_LEFT_X + e.origin_x, ED_MASK_LEFT_Y + e.origin_y, view_span(), view_span(), ZOOM_FRAME_COLOUR);
}

u16 darken(u16 p) {
    return img_pixel(std::max(img_red(p) - GRID_DARKEN, 0), std::max(img_green(p) - GRID_DARKEN, 0),
                     std::max(img_blue(p) - GRID_DARKEN, 0));
}

void draw_right_window() {
    const CollisionEditor& e = collision_editor;
    // The drawing routines write to whatever draw_target names, so it is pointed at right_window
    // for the composition and put back before anything goes to the screen.
    img_push_target();
    const DrawTarget screen = draw_target;
    draw_target.image_pixels = draw_target.text_pixels = right_window;
    draw_target.width = draw_target.height = ED_MASK_SIDE;
    draw_target.clip_left = draw_target.clip_top = 0;
    draw_target.clip_right = draw_target.clip_bottom = ED_MASK_SIDE;
    // The mask goes down first, because the half-over and grey views mix the sector with what is
    // already there.
    ed_draw_mask_overlay(e.overlay, 0, 0);
    // The views exclude one another in this order: the opaque sector hides the other two, and the
    // partial one comes before the grey.
    if (e.opaque_view) ed_draw_sector_for_mask_editor(e.sector, 0, 0, 0);
    else if (e.partial_view) ed_draw_sector_for_mask_editor(e.sector, 0, 0, ED_SECTOR_HALF_OVER);
    else if (e.overlay_view) ed_draw_sector_for_mask_editor(e.sector, 0, 0, ED_SECTOR_GREY_HALF);
    img_pop_target();
    draw_target = screen;

    // The grid is counted in window pixels, which match tile edges only when unzoomed with the
    // origin at 0.
    const bool grid = e.tile_grid && e.zoom <= ED_MASK_ZOOM_MIN;
    for (i32 j = 0; j < ED_MASK_SIDE; ++j) {
        // view_span rounds down, so at the far origin the last rows can come out as ED_MASK_SIDE
        // itself. The limit repeats the edge row instead of reading past the buffer.
        const i32 sy = std::min(overlay_y(ED_MASK_RIGHT_Y + j), ED_MASK_SIDE - 1);
        for (i32 i = 0; i < ED_MASK_SIDE; ++i) {
            const i32 sx = std::min(overlay_x(ED_MASK_RIGHT_X + i), ED_MASK_SIDE - 1);
            u16 p = right_window[sy * ED_MASK_SIDE + sx];
            if (grid && (i % MAP_TILE_SIZE == 0 || j % MAP_TILE_SIZE == 0)) p = darken(p);
            put_pixel(ED_MASK_RIGHT_X + i, ED_MASK_RIGHT_Y + j, p);
        }
    }
}

void draw_brush_preview() {
    const CollisionEditor& e = collision_editor;
    if (!in_right_window()) return;
    const u16 colour = terrain_class_palette[(e.clip ? 16 : 0) + e.brush_class];
    // The outline grows with the zoom: brush 4 at zoom 2 is 8 screen pixels wide. Fill mode has
    // size 0 and is outlined as a single overlay pixel.
    const i32 size = std::max(1, static_cast<i32>(static_cast<f32>(std::max(e.brush_size, 1)) * e.zoom));
    const DrawTarget screen = draw_target;
    // Clipping to the window keeps a large outline near its edge off the controls.
    draw_target.clip_left = ED_MASK_RIGHT_X;
    draw_target.clip_top = ED_MASK_RIGHT_Y;
    draw_target.clip_right = ED_MASK_RIGHT_X + ED_MASK_SIDE;
    draw_target.clip_bottom = ED_MASK_RIGHT_Y + ED_MASK_SIDE;
    frame_rect(mouse_x - size / 2, mouse_y - size / 2, size, size, colour);
    draw_target = screen;
}

void draw_screen() {
    plat_clear_frame_buffer();
    // Every pixel written below is tested against this rectangle, so it has to be set before the
    // first draw. The brush outline comes last to lie on top of the right window.
    img_set_clip_rect(0, 0, display_width, display_height);
    draw_controls();
    draw_left_window();
    draw_right_window();
    draw_brush_preview();
}

void reset_editor(i32 sector) {
    CollisionEditor& e = collision_editor;
    // Nothing carries over from an earlier run: views, zoom and brush start afresh, and the buffer
    // pointers have to be set again below.
    e = CollisionEditor{};
    e.sector = sector;
    e.brush_size = 1;
    e.overlay_view = 1;
    e.zoom = ED_MASK_ZOOM_MIN;
    e.last_x = e.last_y = -1;
    e.overlay = overlay_a;
    e.undo = overlay_b;
    std::memset(key_was_down, 0, sizeof key_was_down);
    // A key still held from opening the editor (Alt+U) does not act here.
    for (i32 vk : WATCHED_KEYS) key_was_down[vk] = plat_key_down(vk) != 0;
}

}  // namespace

const char* ed_mask_class_name(i32 cls, i32 clip) {
    // The mask drops the clip bit, so a whole overlay byte can be passed as the class.
    return CLASS_NAMES[clip ? 1 : 0][cls & ED_MASK_CLASS];
}

void ed_build_sector_mask(i32 sector, u8* overlay) {
    const u16* tiles = sector_tiles(sector);
    if (!tiles || !overlay) return;
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        i32 index = 0;
        const TerrainTile* tile = mask_tile(tiles[k], &index);
        if (!tile) continue;
        // A tile names two classes in its class word, and a bit in each pixel chooses between
        // them.
        const u8 low = static_cast<u8>(tile->class_word & TILE_CLASS_LOW);
        const u8 high = static_cast<u8>((tile->class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT);
        // Without the mask table the classes are still built, just with no clip bits.
        const u32* rows = terrain_tile_mask_table ? map_tile_mask(index) : nullptr;
        u8* out = overlay + (k / MAP_SECTOR_SIDE) * MAP_TILE_SIZE * ED_MASK_SIDE + (k % MAP_SECTOR_SIDE) * MAP_TILE_SIZE;
        for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
            for (i32 c = 0; c < MAP_TILE_SIZE; ++c) {
                const u16 p = tile->pixels[r * MAP_TILE_SIZE + c];
                u8 v = (p & TILE_PIXEL_HALF) ? high : low;
                // The leftmost pixel is the top bit: column 0 is bit 31, column 5 is bit 26. The
                // store packs the rows the same way.
                if (rows && (rows[r] >> (31 - c) & 1)) v |= ED_MASK_CLIP_BIT;
                out[r * ED_MASK_SIDE + c] = v;
            }
    }
}

void ed_store_sector_mask(i32 sector, const u8* overlay) {
    const u16* tiles = sector_tiles(sector);
    // Without the mask table nothing is stored at all, not even the classes, since the clip rows
    // would have nowhere to go.
    if (!tiles || !overlay || !terrain_tile_mask_table) return;
    bool changed = false;
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        i32 index = 0;
        // The store writes to the tile library itself, so a change shows in every sector that uses
        // the tile. If this sector names the tile more than once, the last place decides.
        TerrainTile* tile = mask_tile(tiles[k], &index);
        if (!tile) continue;
        const u8* in = overlay + (k / MAP_SECTOR_SIDE) * MAP_TILE_SIZE * ED_MASK_SIDE + (k % MAP_SECTOR_SIDE) * MAP_TILE_SIZE;
        u32 rows[MAP_TILE_SIZE] = {};
        i32 count[TERRAIN_CLASS_COUNT] = {};
        bool masked = false;
        for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
            for (i32 c = 0; c < MAP_TILE_SIZE; ++c) {
                const u8 v = in[r * ED_MASK_SIDE + c];
                ++count[v & ED_MASK_CLASS];
                if (v & ED_MASK_CLIP_BIT) {
                    rows[r] |= 0x80000000u >> c;
                    masked = true;
                }
            }
        // The exchange sort decides ties, so the classes a tile keeps are
        // the same on every store.
        i32 order[TERRAIN_CLASS_COUNT];
        // Starting in class order makes the result repeatable. A tile painted wholly in class 3
        // ends with 3 first and class 1 second, though no pixel has class 1, and then no pixel
        // takes the second half.
        for (i32 i = 0; i < TERRAIN_CLASS_COUNT; ++i) order[i] = i;
        for (i32 j = 0; j < TERRAIN_CLASS_COUNT; ++j)
            for (i32 r = j; r < TERRAIN_CLASS_COUNT; ++r)
                if (count[order[r]] > count[order[j]]) std::swap(order[r], order[j]);
        const i32 first = order[0], second = order[1];

        for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
            for (i32 c = 0; c < MAP_TILE_SIZE; ++c) {
                const i32 cls = in[r * ED_MASK_SIDE + c] & ED_MASK_CLASS;
                bool half = cls == second;
                // A third class normally joins the most common one. Water is kept as water: with
                // Rocks first and River second, stray Ocean pixels become River, while stray Hard
                // Dirt becomes Rocks.
                if (cls != first && cls != second) half = is_water(cls) && is_water(second);
                u16& p = tile->pixels[r * MAP_TILE_SIZE + c];
                // Only the half bit is replaced, so the tile's picture keeps its colours.
                const u16 now = static_cast<u16>((p & TILE_PIXEL_COLOUR) | (half ? TILE_PIXEL_HALF : 0));
                changed |= now != p;
                p = now;
            }
        const u16 word = static_cast<u16>((second << TILE_CLASS_HIGH_SHIFT) | first | (masked ? TILE_CLASS_MASKED : 0));
        u32* mask = map_tile_mask(index);
        changed |= word != tile->class_word || std::memcmp(mask, rows, sizeof rows) != 0;
        tile->class_word = word;
        std::memcpy(mask, rows, sizeof rows);
    }
    // The periodic stores often write back what is there already. Only a real difference clears
    // the saved flag and reports a changed view.
    if (changed) {
        map_file_saved_flags[MAP_FILE_TILES] = 0;
        map_view_changed = 1;
    }
}

void ed_draw_mask_overlay(const u8* overlay, i32 x, i32 y) {
    if (!overlay) return;
    map_build_class_palette();
    for (i32 j = 0; j < ED_MASK_SIDE; ++j)
        for (i32 i = 0; i < ED_MASK_SIDE; ++i) {
            const u8 v = overlay[j * ED_MASK_SIDE + i];
            put_pixel(x + i, y + j, terrain_class_palette[(v & ED_MASK_CLASS) + (v & ED_MASK_CLIP_BIT ? 16 : 0)]);
        }
}

void ed_draw_sector_for_mask_editor(i32 sector, i32 x, i32 y, i32 flags) {
    const u16* tiles = sector_tiles(sector);
    if (!tiles) {
        fill_clipped(x, y, ED_MASK_SIDE, ED_MASK_SIDE, EMPTY_SECTOR_PIXEL);
        return;
    }
    map_build_class_palette();
    for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) {
        i32 index = 0;
        const TerrainTile* tile = mask_tile(tiles[k], &index);
        // A place without a tile keeps what was drawn there before.
        if (!tile) continue;
        const i32 low = tile->class_word & TILE_CLASS_LOW;
        const i32 high = (tile->class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT;
        const i32 tx = x + (k % MAP_SECTOR_SIDE) * MAP_TILE_SIZE, ty = y + (k / MAP_SECTOR_SIDE) * MAP_TILE_SIZE;
        for (i32 r = 0; r < MAP_TILE_SIZE; ++r)
            for (i32 c = 0; c < MAP_TILE_SIZE; ++c) {
                if (!in_clip(tx + c, ty + r)) continue;
                u16 p = tile->pixels[r * MAP_TILE_SIZE + c];
                if (flags & ED_SECTOR_CLASS_COLOURS) p = terrain_class_palette[(p & TILE_PIXEL_HALF) ? high : low];
                // The half bit is class data and not colour, so it is removed before the pixel is
                // mixed or written.
                p &= TILE_PIXEL_COLOUR;
                u16& below = draw_target.image_pixels[(ty + r) * draw_target.width + tx + c];
                // Grey wins when both mixing flags are given.
                if (flags & ED_SECTOR_GREY_HALF) below = grey_half(p, below);
                else if (flags & ED_SECTOR_HALF_OVER) below = half_over(p, below);
                else below = p;
            }
    }
}

void ed_start_flood_fill(u8* overlay, i32 x, i32 y, u8 value) {
    if (!overlay || x < 0 || y < 0 || x >= ED_MASK_SIDE || y >= ED_MASK_SIDE) return;
    fill_overlay = overlay;
    // The seed is read before anything is written. If it already equals the new value, the fill is
    // not started.
    fill_seed = overlay[y * ED_MASK_SIDE + x];
    fill_value = value;
    if (fill_seed != fill_value) ed_flood_fill_mask(x, y);
}

void ed_flood_fill_mask(i32 x, i32 y) {
    u8* overlay = fill_overlay;
    if (!overlay || fill_seed == fill_value || x < 0 || y < 0 || x >= ED_MASK_SIDE || y >= ED_MASK_SIDE) return;
    const u8 seed = fill_seed, value = fill_value;
    if (overlay[y * ED_MASK_SIDE + x] != seed) return;
    // Each pixel takes the value as it is pushed, so none is pushed twice and
    // the stack never holds more than the overlay: no depth to run out of.
    i32 top = 0;
    overlay[y * ED_MASK_SIDE + x] = value;
    fill_stack[top++] = y * ED_MASK_SIDE + x;
    while (top > 0) {
        const i32 at = fill_stack[--top];
        const i32 px = at % ED_MASK_SIDE, py = at / ED_MASK_SIDE;
        // The edge tests stop a step left from column 0 landing on the end of the row above. Only
        // the four direct neighbours count, so a diagonal line of another value holds the fill
        // back.
        const i32 next[4] = {px > 0 ? at - 1 : -1, py > 0 ? at - ED_MASK_SIDE : -1,
                             px < ED_MASK_SIDE - 1 ? at + 1 : -1, py < ED_MASK_SIDE - 1 ? at + ED_MASK_SIDE : -1};
        for (i32 n : next)
            if (n >= 0 && overlay[n] == seed) {
                overlay[n] = value;
                fill_stack[top++] = n;
            }
    }
}

void ed_run_collision_mask_editor() {
    // Sector 0 is not edited, so a map needs at least two sectors for the editor to open.
    if (map_sector_count < 2 || !map_sector_table) return;
    i32 start = map_editor.current_sector;
    if (start < 1 || start > map_sector_count - 1) start = 1;
    reset_editor(start);
    map_build_class_palette();
    i32 font_slot = 0, font_r = 0, font_g = 0, font_b = 0, line_height = 0;
    // The controls change the font colour on every pass, so the caller's font is kept here and put
    // back on leaving.
    img_get_font_state(&font_slot, &font_r, &font_g, &font_b, &line_height);

    CollisionEditor& e = collision_editor;
    rebuild();
    for (;;) {
        const u32 begun = host_tick_ms();
        plat_pump_frame();
        if (pressed(VK_F1)) {
            // The store has to come first: the rebuild reads the tiles and would drop any paint
            // they do not hold yet.
            store();
            rebuild();
        } else if (++e.passes_since_store >= ED_MASK_STORE_PASSES) {
            store();
        }
        // key_commands may move to another sector while the overlay still holds this one's mask,
        // so the old number is needed for the store below.
        const i32 shown = e.sector;
        const bool zooming = in_left_window() && (mouse_buttons_held & MOUSE_RIGHT);
        if (key_commands(zooming)) break;
        if (e.sector != shown) {
            // Names the old sector outright, because store() would write this mask into the tiles
            // of the new one. The rebuild then refreshes the stored snapshot.
            ed_store_sector_mask(shown, e.overlay);
            rebuild();
            e.passes_since_store = 0;
            // Ends a stroke still under way, so that it does not run on into the new sector.
            e.last_x = e.last_y = -1;
        }
        control_clicks();
        zoom_input(zooming);
        paint_input();

        draw_screen();
        if (tool_frame_hook) tool_frame_hook();
        plat_present_frame();
        const u32 spent = host_tick_ms() - begun;
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);
    }
    // Strokes since the last store are in the overlay alone: the author says
    // whether they go into the tiles before it is dropped.
    if (std::memcmp(overlay_stored, e.overlay, ED_MASK_BYTES) != 0 &&
        ed_ask("The Last Strokes Are Not Stored.\nStore Them Before Leaving?"))
        store();
    img_select_font(font_slot, font_r, font_g, font_b);
    // Cleared only after the last comparison and store, which still read the overlay. Both point
    // at static arrays, so nothing is freed.
    e.overlay = e.undo = nullptr;
    map_editor.last_sector_shown = 0xFFFF;
    ed_request_redraw();
}
