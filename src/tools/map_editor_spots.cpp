// The map editor's mouse commands: the hot-spot table and what each row does.
#include <cstring>

#include "host/keys.h"
#include "map/editor_state.h"
#include "map/terrain.h"
#include "platform/input.h"
#include "platform/startup.h"
#include "sim/objects.h"
#include "tools/editor_panels.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"
#include "tools/map_editor_internal.h"

namespace {

using namespace map_editor_detail;

// The rectangles several rows share.
constexpr i32 MV_X0 = ED_MAP_VIEW_X0, MV_Y0 = ED_MAP_VIEW_Y0, MV_X1 = ED_MAP_VIEW_X1, MV_Y1 = ED_MAP_VIEW_Y1;
// The scan rectangles include their last pixel, hence the -1 on each far edge here and below.
constexpr i32 SV_X0 = ED_SECTOR_VIEW_X, SV_Y0 = ED_SECTOR_VIEW_Y, SV_X1 = SV_X0 + SECTOR_VIEW_SIDE - 1,
              SV_Y1 = SV_Y0 + SECTOR_VIEW_SIDE - 1;
constexpr i32 TS_X0 = ED_TILE_STRIP_X, TS_Y0 = ED_TILE_STRIP_Y, TS_X1 = TS_X0 + STRIP_TILES * MAP_TILE_SIZE - 1,
              TS_Y1 = TS_Y0 + MAP_TILE_SIZE - 1;
constexpr i32 OP_X0 = ED_OVERLAY_BOX_X, OP_Y0 = ED_OVERLAY_BOX_Y, OP_X1 = OP_X0 + ED_OVERLAY_BOX_W - 1,
              OP_Y1 = OP_Y0 + ED_OVERLAY_BOX_H - 1;

// These numbers index map_kinds and appear in the rows of ed_map_hot_spots. 5 is left out because
// that entry never answers.
enum : i32 { HELD = 0, CLICKED = 1, CTRL = 2, ALT = 3, SHIFT = 4, LEFT_ARROW = 6, RIGHT_ARROW = 7 };
enum : i32 { LEFT = HOT_SPOT_LEFT, RIGHT = HOT_SPOT_RIGHT };

// The position in this list is the key's bit in the masks below: Ctrl 0x01, Alt 0x02, Shift 0x04,
// left arrow 0x08, right arrow 0x10. Reordering the keys means changing the masks as well.
constexpr u32 modifier_keys[] = {VK_CONTROL, VK_MENU, VK_SHIFT, VK_LEFT, VK_RIGHT};
// While Ctrl, Alt or Shift is held only their kinds answer, and while an
// arrow is held only the arrows' kinds: with both held no row answers.
constexpr u32 ANY_MODIFIER = 0x1F, CTRL_ALT_SHIFT = 0x07, ARROWS = 0x18;
// The order must match the HELD to RIGHT_ARROW numbers above, because a row names its kind by its
// position here.
constexpr HotSpotKind map_kinds[] = {
    {0, ANY_MODIFIER, HOT_SPOT_HELD},
    {0, ANY_MODIFIER, HOT_SPOT_REPEATING},
    {VK_CONTROL, ARROWS, HOT_SPOT_BY_FLAG},
    {VK_MENU, ARROWS, HOT_SPOT_CLICKED},
    {VK_SHIFT, ARROWS, HOT_SPOT_BY_FLAG},
    {0, 0, HOT_SPOT_NEVER},
    {VK_LEFT, CTRL_ALT_SHIFT, HOT_SPOT_BY_FLAG},
    {VK_RIGHT, CTRL_ALT_SHIFT, HOT_SPOT_BY_FLAG},
};
// A clicked row repeats once held for more than this many passes.
constexpr i32 REPEAT_AFTER = 10;

// Set when a click placed an object: the map view's left-button rows rest
// until the button is let go, or one click would drop a pile.
bool placing_latched = false;
// The mouse position at the last drag pass, meaningful only while dragging is set.
i32 drag_last_x = 0, drag_last_y = 0;
bool dragging = false;

// This tests that a map with at least one cell exists, not where the mouse is. Callers still have
// to check their point.
bool in_map() { return map_cell_grid && map_width_cells > 0 && map_height_cells > 0; }

// The cell under the mouse in the map view, -1 off the map.
i32 cell_under_mouse() {
    if (!in_map()) return -1;
    i32 x, y;
    ed_map_point_under_mouse(&x, &y);
    // Negative points are refused before the division, which rounds toward zero and would put
    // points just left of or above the map in column or row 0.
    if (x < 0 || y < 0) return -1;
    const i32 cx = x / MAP_CELL_SIZE, cy = y / MAP_CELL_SIZE;
    if (cx >= map_width_cells || cy >= map_height_cells) return -1;
    return cx + cy * map_width_cells;
}

// Returns null for a bad sector number, and for a sector without tiles unless create is set. In
// that case the sector is given the pool slot of its own number, zeroed first so that no old tiles
// show up in it.
u16* current_sector_tiles(bool create) {
    const i32 s = map_editor.current_sector;
    if (!map_sector_table || s < 0 || s >= map_sector_count) return nullptr;
    MapSector& sector = map_sector_table[s];
    if (!sector.tiles && create) {
        sector.tiles = sector_tile_pool[s];
        std::memset(sector.tiles, 0, MAP_SECTOR_TILES * sizeof(u16));
    }
    return sector.tiles;
}

i32 tile_under_mouse_in_sector() {
    const i32 cell = sector_cell_under_mouse();
    const u16* tiles = current_sector_tiles(false);
    if (cell < 0 || !tiles) return -1;
    // The word also carries flag bits above the index, which are masked off. An index past the
    // tile table counts as no tile.
    const i32 t = tiles[cell] & TILE_INDEX_MASK;
    return t < terrain_tile_count ? t : -1;
}

// The lodgement whose art covers the world point, the last drawn first.
i32 lodgement_at(i32 x, i32 y) {
    // The count is also held to the table's size, so the walk cannot start past its end.
    const i32 n = static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS;
    for (i32 i = n - 1; i >= 0; --i) {
        const PlacementRecord& l = lodgement_table[i];
        if (l.graphic >= static_cast<u32>(map_overlay_count) || !map_overlay_table) continue;
        const MapOverlay& o = map_overlay_table[l.graphic];
        // A lodgement's position is a point inside its art, hit_shield pixels from the left edge
        // and mask_height from the top. At 500, 400 with 20 and 60, the art starts at 480, 340.
        // The test covers the whole rectangle of the art, whatever its pixels hold.
        const i32 left = static_cast<i32>(l.x) - o.hit_shield, top = static_cast<i32>(l.y) - o.mask_height;
        if (x >= left && x < left + o.width && y >= top && y < top + o.height) return i;
    }
    return -1;
}

// The overlay value under the mouse in the preview, in the art's pixels.
i32 preview_value(i32 mouse, i32 origin) {
    const MapOverlay* o = current_overlay();
    if (!o) return 0;
    // Dividing by the scale turns screen pixels into art pixels: at a scale of 0.5, 40 pixels from
    // the origin is 80. The result is held to 0..255 because the callers store it in a byte.
    const i32 v = static_cast<i32>(static_cast<f32>(mouse - origin) / preview_scale(*o));
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

void put_sector_in_cell() {
    const i32 cell = cell_under_mouse();
    const i32 s = map_editor.current_sector;
    // The cell test comes first because it also covers a missing grid. A cell that already holds
    // the sector is left alone, so painting over it does not mark the file as changed.
    if (cell < 0 || s < 0 || s >= map_sector_count || map_cell_grid[cell] == s) return;
    map_cell_grid[cell] = s;
    mark_unsaved(MAP_FILE_CELLS);
}

void put_tile_in_sector() {
    const i32 cell = sector_cell_under_mouse();
    if (cell < 0 || editor_current_tile < 0 || editor_current_tile >= terrain_tile_count) return;
    // Tile storage is created only after the cell and the current tile have passed, so a miss does
    // not attach an empty tile block to the sector.
    u16* tiles = current_sector_tiles(true);
    if (!tiles) return;
    // Only the index bits are replaced. The flag bits that the cell already had stay with it.
    const u16 word = static_cast<u16>((tiles[cell] & ~TILE_INDEX_MASK) | (editor_current_tile & TILE_INDEX_MASK));
    if (tiles[cell] == word) return;
    tiles[cell] = word;
    mark_unsaved(MAP_FILE_SECTORS);
}

// Ctrl with the right button in the sector view; with A or B held it links
// the current tile to the one under the mouse instead, once per press.
void pick_tile_in_sector(bool pressed) {
    const i32 t = tile_under_mouse_in_sector();
    if (t < 0) return;
    const bool a = plat_key_down('A') != 0, b = plat_key_down('B') != 0;
    if (!a && !b) {
        editor_current_tile = t;
        // The picked tile becomes current, and its strip column may not exceed its index, or the
        // strip would start before tile 0.
        if (map_editor.tile_strip_offset > t) map_editor.tile_strip_offset = t;
        return;
    }
    // Picking follows the mouse while the button is held, but a link is written just on the pass
    // of the press.
    if (!pressed || editor_current_tile < 0 || editor_current_tile >= terrain_tile_count) return;
    TerrainTile& cur = terrain_tile_table[editor_current_tile];
    if (a) {
        // The animation kind goes in the high byte and the low byte of level is kept. The link
        // below likewise keeps the tile's mark bit.
        cur.level = static_cast<u16>((cur.level & 0xFF) | (TILE_ANIMATE_ON_DESTROY << 8));
        cur.next_tile = static_cast<u16>((cur.next_tile & TILE_MARKED) | (t & TILE_NEXT_INDEX));
    } else {
        // The link takes the low 15 bits; the top bit is a separate value and is kept.
        cur.special_anim = static_cast<u16>((cur.special_anim & 0x8000) | (t & 0x7FFF));
    }
    mark_unsaved(MAP_FILE_TILES);
}

void drag_map(bool pressed) {
    if (plat_key_down('F')) {
        i32 x, y;
        ed_map_point_under_mouse(&x, &y);
        ed_set_crop_lines(x, y);
        ed_request_redraw();
        return;
    }
    // The first pass only records where the mouse is. Without that, the view would jump by the
    // distance from where the previous drag ended.
    if (pressed || !dragging) {
        dragging = true;
        drag_last_x = mouse_x;
        drag_last_y = mouse_y;
        return;
    }
    const f32 z = map_editor.zoom;
    // The view moves against the mouse so that the map follows it, and dividing by the zoom turns
    // screen pixels into map pixels: at zoom 2, 10 pixels to the right takes 5 off editor_view_x.
    // The zoom must not be 0.
    editor_view_x -= static_cast<i32>(static_cast<f32>(mouse_x - drag_last_x) / z);
    editor_view_y -= static_cast<i32>(static_cast<f32>(mouse_y - drag_last_y) / z);
    drag_last_x = mouse_x;
    drag_last_y = mouse_y;
    clamp_camera();
    ed_request_redraw();
}

void resize_map(i32 dw, i32 dh) {
    const i32 w = map_width_cells + dw, h = map_height_cells + dh;
    // A size of 0 is allowed, and in_map then reports no map. Only negative sizes are refused.
    if (w < 0 || h < 0) return;
    map_set_size(w, h);
    clamp_camera();
    mark_unsaved(MAP_FILE_CELLS);
}

void pick_up_lodgement() {
    i32 x, y;
    ed_map_point_under_mouse(&x, &y);
    const i32 row = lodgement_at(x, y);
    if (row < 0) return;
    // The graphic is read before the row is removed. It is stored plus one because 0 means nothing
    // is carried. The rest of the record is dropped, so putting the object down again creates a
    // new lodgement with a new key.
    map_editor.carried_overlay = static_cast<i32>(lodgement_table[row].graphic) + 1;
    obj_remove_lodgement(row);
    map_editor.selected_lodgement = -1;
    ed_reload_placements();
    mark_unsaved(MAP_FILE_LODGEMENTS);
}

void place_or_select() {
    i32 x, y;
    ed_map_point_under_mouse(&x, &y);
    if (map_editor.carried_overlay > 0) {
        place_carried_overlay(x, y);
        return;
    }
    // A click on bare ground gives -1, which clears the selection.
    map_editor.selected_lodgement = lodgement_at(x, y);
}

void move_selected_lodgement() {
    const i32 row = map_editor.selected_lodgement;
    if (row < 0 || row >= static_object_count || row >= OBJ_TABLE_ROWS) return;
    i32 x, y;
    ed_map_point_under_mouse(&x, &y);
    if (!in_map() || x < 0 || y < 0 || x >= map_width_cells * MAP_CELL_SIZE || y >= map_height_cells * MAP_CELL_SIZE)
        return;
    // Both tables use the same row numbers and are written together, so the move shows without a
    // call to ed_reload_placements.
    lodgement_table[row].x = placement_table[row].x = static_cast<f32>(x);
    lodgement_table[row].y = placement_table[row].y = static_cast<f32>(y);
    mark_unsaved(MAP_FILE_LODGEMENTS);
}

void toggle_animation() {
    if (!map_editor_animating) {
        // The backup has to come before the marking, so that stopping can bring back the sectors
        // as they were. While the flag is set, run_command refuses the rows that would edit the
        // map.
        map_backup_sectors();
        map_mark_animated_sectors();
        map_editor_animating = 1;
        ed_reload_placements();
    } else {
        map_editor_animating = 0;
        map_restore_sectors();
    }
    ed_request_redraw();
}

void set_overlay_byte(bool with_offset) {
    MapOverlay* o = current_overlay();
    if (!o) return;
    // The mouse row becomes height_byte. With Shift, the mouse column also becomes hit_shield, the
    // distance from the art's left edge to its position point, so lodgements using this art shift
    // sideways.
    o->height_byte = static_cast<u8>(preview_value(mouse_y, OP_Y0));
    if (with_offset) o->hit_shield = static_cast<u8>(preview_value(mouse_x, OP_X0));
    mark_unsaved(MAP_FILE_OVERLAYS);
}

void set_overlay_column(bool right) {
    MapOverlay* o = current_overlay();
    if (!o) return;
    (right ? o->right_column : o->left_column) = static_cast<u8>(preview_value(mouse_x, OP_X0));
    mark_unsaved(MAP_FILE_OVERLAYS);
}

// row is the position in ed_map_hot_spots, so the case numbers and the table must be changed
// together. pressed is true only on the pass where the row's own button went down.
void run_command(i32 row, bool pressed) {
    MapEditorState& e = map_editor;
    // Zoom, dragging and the animation switch itself still work during the animation. The message
    // waits for a press, so holding a button does not bring it up again and again.
    if (map_editor_animating && row != ED_SPOT_ZOOM && row != ED_SPOT_DRAG_MAP && row != ED_SPOT_ANIMATE) {
        if (pressed) refused_while_animating(ED_BUTTON_NOT_WHILE_ANIMATING);
        return;
    }
    const bool map_left_rests = placing_latched && (row == ED_SPOT_PLACE_IN_MAP || row == ED_SPOT_PLACE_LODGEMENT ||
                                                    row == ED_SPOT_DROP_CARRIED);
    if (map_left_rests) return;
    switch (row) {
    case 0: resize_map(-1, 0); break;
    case 1: resize_map(1, 0); break;
    case 2: step_tile(-1); break;
    case 3: step_tile(1); break;
    case 4: step_sector(-1); break;
    case 5: step_sector(1); break;
    case 6: editor_view_x -= MAP_TILE_SIZE, clamp_camera(), ed_request_redraw(); break;
    case 7: editor_view_x += MAP_TILE_SIZE, clamp_camera(), ed_request_redraw(); break;
    case 8:
        // A carried object takes the click before the sector brush does, so Ctrl with the left
        // button paints cells only with empty hands.
        if (e.carried_overlay > 0) {
            i32 x, y;
            ed_map_point_under_mouse(&x, &y);
            place_carried_overlay(x, y);
        } else {
            put_sector_in_cell();
        }
        break;
    case 9: {
        const i32 cell = cell_under_mouse();
        // The grid can hold numbers outside the sector table; such a cell leaves the current
        // sector as it is.
        if (cell >= 0 && map_cell_grid[cell] >= 0 && map_cell_grid[cell] < map_sector_count)
            e.current_sector = map_cell_grid[cell];
        break;
    }
    case 10: put_tile_in_sector(); break;
    case 11: pick_tile_in_sector(pressed); break;
    case 12: {
        const i32 k = (mouse_x - TS_X0) / MAP_TILE_SIZE;
        // Finds the tile drawn in column k. With tile 12 current in column 9, the strip starts at
        // tile 3, so a click on column 5 picks tile 8. Setting the offset to k keeps the strip
        // from moving under the mouse.
        const i32 t = editor_current_tile - e.tile_strip_offset + k;
        if (k >= 0 && k < STRIP_TILES && t >= 0 && t < terrain_tile_count) {
            editor_current_tile = t;
            e.tile_strip_offset = k;
        }
        break;
    }
    // The middle of the slider, x = 306, gives 0. The row's rectangle runs from 154 to 452, so the
    // target stays within -152..146.
    case 13: e.zoom_target = mouse_x - 306; break;
    case 14: editor_view_y -= MAP_TILE_SIZE, clamp_camera(), ed_request_redraw(); break;
    case 15: editor_view_y += MAP_TILE_SIZE, clamp_camera(), ed_request_redraw(); break;
    case 16: {
        const i32 s = map_add_sector(nullptr);
        if (s >= 0) {
            e.current_sector = s;
            mark_unsaved(MAP_FILE_SECTORS);
        }
        break;
    }
    case 17:
        if (map_sector_count > 0 && ed_ask("Are you sure you\nWant to DELETE a SECTOR?")) {
            ed_remove_sector(e.current_sector);
            // If the last sector was removed, the one before it becomes current. An empty table
            // gives 0.
            if (e.current_sector >= map_sector_count) e.current_sector = map_sector_count > 0 ? map_sector_count - 1 : 0;
            mark_unsaved(MAP_FILE_SECTORS);
            // The cells refer to sectors by number, so a removal marks the map file as well as the
            // sector file.
            mark_unsaved(MAP_FILE_CELLS);
            if (ed_ask("Delete Un-Used Tiles?")) ed_delete_unused_tiles();
        }
        break;
    case 18: drag_map(pressed); break;
    case 19: resize_map(0, -1); break;
    case 20: resize_map(0, 1); break;
    case 21: step_overlay(-1); break;
    case 22: step_overlay(1); break;
    case 23:
        // Stored plus one, as everywhere for carried_overlay: overlay 0 is carried as 1.
        if (current_overlay()) e.carried_overlay = editor_current_overlay + 1;
        break;
    case 24: pick_up_lodgement(); break;
    case 25: place_or_select(); break;
    case 26: show_help_page(); break;
    case 27: {
        const u16* tiles = current_sector_tiles(false);
        if (!tiles || !ed_ask("Replicate The Current Sector?")) break;
        u16 copy[MAP_SECTOR_TILES];
        // The tiles are copied out first, so the source pointer is not needed after the sector
        // table has grown.
        std::memcpy(copy, tiles, sizeof copy);
        // A new sector of its own: map_add_sector would hand back the
        // sector that already holds these tiles.
        const i32 s = map_add_sector_code(MAP_SECTOR_ZEROED);
        if (s < 0) break;
        std::memcpy(map_sector_table[s].tiles, copy, sizeof copy);
        e.current_sector = s;
        mark_unsaved(MAP_FILE_SECTORS);
        break;
    }
    case 28:
        // The tile and object panels exclude each other: opening one closes the other, while
        // closing one opens nothing.
        e.tile_panel = !e.tile_panel;
        if (e.tile_panel) e.object_panel = 0;
        break;
    case 29:
        e.object_panel = !e.object_panel;
        if (e.object_panel) e.tile_panel = 0;
        break;
    case 30: e.tile_frame_highlight = !e.tile_frame_highlight, ed_request_redraw(); break;
    case 31: e.sector_frame_highlight = !e.sector_frame_highlight, ed_request_redraw(); break;
    case 32: toggle_animation(); break;
    case 33: ed_mark_tile_under_mouse(); break;
    case 34:
        if (e.tile_panel) ed_set_next_tile_under_mouse();
        break;
    case 35: move_selected_lodgement(); break;
    case 36: e.lodgement_panel = !e.lodgement_panel; break;
    case 37: set_overlay_byte(false); break;
    case 38: set_overlay_byte(true); break;
    case 39:
        // Without a modifier, the left button on the map only puts down a carried object. Painting
        // and selecting need Ctrl or Alt.
        if (e.carried_overlay > 0) {
            i32 x, y;
            ed_map_point_under_mouse(&x, &y);
            place_carried_overlay(x, y);
        }
        break;
    // This only raises a request; nothing in this switch carries it out.
    case 40: e.collision_request = 1; break;
    case 41: set_overlay_column(false); break;
    case 42: set_overlay_column(true); break;
    default: break;
    }
}

}  // namespace

// clang-format off
const HotSpotRow ed_map_hot_spots[ED_MAP_HOT_SPOT_ROWS + 1] = {
    {472, 481, 488, 490, CLICKED, LEFT, 1},   {492, 481, 509, 490, CLICKED, LEFT, 1},
    {503, 363, 519, 371, CLICKED, LEFT, 1},   {524, 363, 540, 372, CLICKED, LEFT, 1},
    {505, 4, 521, 12, CLICKED, LEFT, 1},      {527, 4, 541, 12, CLICKED, LEFT, 1},
    {48, 7, 66, 16, HELD, LEFT, 1},           {70, 7, 84, 16, HELD, LEFT, 1},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, CTRL, LEFT, 0},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, CTRL, RIGHT, 0},
    {SV_X0, SV_Y0, SV_X1, SV_Y1, CTRL, LEFT, 0},
    {SV_X0, SV_Y0, SV_X1, SV_Y1, CTRL, RIGHT, 0},
    {TS_X0, TS_Y0, TS_X1, TS_Y1, CLICKED, LEFT, 0},
    {154, 520, 452, 540, HELD, LEFT, 0},
    {2, 21, 12, 39, HELD, LEFT, 1},           {2, 42, 12, 60, HELD, LEFT, 1},
    {648, 345, 689, 357, CLICKED, LEFT, 1},   {711, 345, 753, 357, CLICKED, LEFT, 1},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, HELD, RIGHT, 0},
    {517, 481, 535, 490, CLICKED, LEFT, 1},   {538, 481, 555, 490, CLICKED, LEFT, 1},
    {654, 572, 671, 581, CLICKED, LEFT, 1},   {675, 572, 692, 581, CLICKED, LEFT, 1},
    {OP_X0, OP_Y0, OP_X1, OP_Y1, CLICKED, LEFT, 0},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, ALT, RIGHT, 0},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, ALT, LEFT, 0},
    {18, 540, 40, 590, CLICKED, LEFT, 1},
    {585, 347, 626, 356, CLICKED, LEFT, 1},
    {743, 366, 793, 375, CLICKED, LEFT, 1},   {730, 432, 779, 440, CLICKED, LEFT, 1},
    {546, 362, 588, 372, CLICKED, LEFT, 1},
    {549, 4, 591, 12, CLICKED, LEFT, 1},
    {89, 7, 141, 17, CLICKED, LEFT, 1},
    {SV_X0, SV_Y0, SV_X1, SV_Y1, SHIFT, RIGHT, 0},
    {SV_X0, SV_Y0, SV_X1, SV_Y1, ALT, RIGHT, 0},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, SHIFT, LEFT, 0},
    {512, 429, 562, 437, CLICKED, LEFT, 1},
    {OP_X0, OP_Y0, OP_X1, OP_Y1, HELD, RIGHT, 0},
    {OP_X0, OP_Y0, OP_X1, OP_Y1, SHIFT, RIGHT, 0},
    {MV_X0, MV_Y0, MV_X1, MV_Y1, HELD, LEFT, 0},
    {743, 6, 790, 16, CLICKED, LEFT, 1},
    {OP_X0, OP_Y0, OP_X1, OP_Y1, LEFT_ARROW, RIGHT, 0},
    {OP_X0, OP_Y0, OP_X1, OP_Y1, RIGHT_ARROW, RIGHT, 0},
    {0, 0, 0, 0, 0, 0, 0},
};
// clang-format on

const HotSpotRules ed_map_hot_spot_rules = {modifier_keys, 5, map_kinds, 8, REPEAT_AFTER};

namespace map_editor_detail {

// Cells are numbered row by row. With 32-pixel tiles and 10 tiles to a row, a mouse 70 right and
// 40 down of the corner gives 40 / 32 * 10 + 70 / 32 = 12. The multiplication must follow the
// division, which drops the part of a row.
i32 sector_cell_under_mouse() {
    if (mouse_x < SV_X0 || mouse_x > SV_X1 || mouse_y < SV_Y0 || mouse_y > SV_Y1) return -1;
    return (mouse_y - SV_Y0) / MAP_TILE_SIZE * MAP_SECTOR_SIDE + (mouse_x - SV_X0) / MAP_TILE_SIZE;
}

// Every refusal returns before carried_overlay is cleared, so the object stays in hand and can be
// tried elsewhere.
i32 place_carried_overlay(i32 x, i32 y) {
    MapEditorState& e = map_editor;
    // The value is one above the overlay index, so it may equal the count.
    if (e.carried_overlay <= 0 || e.carried_overlay > map_overlay_count || !in_map()) return 0;
    // Outside the map nothing is placed.
    if (x < 0 || y < 0 || x >= map_width_cells * MAP_CELL_SIZE || y >= map_height_cells * MAP_CELL_SIZE) return 0;
    // The key is taken before the new row is appended.
    const i32 key = obj_next_lodgement_key();
    const i32 row = obj_append_lodgement(static_cast<u32>(e.carried_overlay - 1), static_cast<f32>(x), static_cast<f32>(y));
    if (row < 0) return 0;
    PlacementRecord& rec = lodgement_table[row];
    // The whole record is rewritten: graphic and position come from the appended row, the key is
    // the new one, and the other fields become 0.
    const PlacementRecord placed = {rec.graphic, rec.x, rec.y, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, key, 0};
    rec = placed;
    e.carried_overlay = 0;
    // The button is still down at this point. The latch keeps the map's placing rows quiet until
    // ed_map_editor_commands sees it released, so the same click cannot go on to paint or select.
    placing_latched = true;
    ed_reload_placements();
    mark_unsaved(MAP_FILE_LODGEMENTS);
    return 1;
}

}  // namespace map_editor_detail

i32 ed_preview_height_under_mouse() {
    const MapOverlay* o = current_overlay();
    if (!o) return 0;
    // Counts the art rows from the mouse to the bottom. At a scale of 0.5, a mouse 30 pixels below
    // the box's top is on row 60, so art 100 rows high gives 40. Above the box the full height is
    // returned, and below the art 0; cut_overlay_top cuts nothing in either case.
    const i32 row = static_cast<i32>(static_cast<f32>(mouse_y - OP_Y0) / preview_scale(*o));
    const i32 h = o->height - (row < 0 ? 0 : row);
    return h < 0 ? 0 : h;
}

void ed_map_editor_commands() {
    // Both releases are noticed before the early returns below, so letting go over a panel or in
    // height mode still ends the latch and the drag.
    if (!(mouse_buttons_held & MOUSE_LEFT)) placing_latched = false;
    if (!(mouse_buttons_held & MOUSE_RIGHT)) dragging = false;
    // A button held over an open panel is the panel's.
    if (ed_panel_hit()) {
        // No row is tinted while the panel has the mouse.
        ed_hot_spot_state.tint_row = -1;
        return;
    }
    // In height mode the map view's clicks raise and lower the ground.
    if (editor_height_view && mouse_x >= MV_X0 && mouse_x <= MV_X1 && mouse_y >= MV_Y0 && mouse_y <= MV_Y1) {
        // The scan is skipped in this mode, so its state is reset; a row held before would
        // otherwise still count as held when scanning resumes.
        ed_hot_spot_reset(&ed_hot_spot_state);
        dragging = false;
        if (map_editor_animating) {
            if (mouse_buttons_pressed) refused_while_animating(ED_NOT_WHILE_ANIMATING);
        } else if (in_map()) {
            ed_height_mode_input();
        }
        return;
    }
    const i32 row = ed_hot_spot_scan(ed_map_hot_spots, ed_map_hot_spot_rules, &ed_hot_spot_state);
    if (row < 0) {
        // No row acting on this pass does not by itself end a drag: it goes on as long as the drag
        // row is still the one held.
        if (ed_hot_spot_state.held_row != ED_SPOT_DRAG_MAP) dragging = false;
        return;
    }
    // A row can also act on later passes while its button is held, so the press is worked out
    // separately, from that row's button alone.
    const bool pressed = (mouse_buttons_pressed & ed_hot_spot_button_bit(ed_map_hot_spots[row])) != 0;
    if (row != ED_SPOT_DRAG_MAP) dragging = false;
    run_command(row, pressed);
}
