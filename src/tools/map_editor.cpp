/*
 * Runs the map and sector editor as one loop: draw the screen, sleep out the rest of a 20 ms pass,
 * then take file and editing commands, until the exit is confirmed. Drawing and commands share
 * map_editor, the map tables and the current tile, overlay and view words. The redraw flag asks
 * draw_screen to count the used tiles again. Highlight frames are written into the live tile and
 * sector data while drawing, so paint_frames and restore_frames must stay a pair. The help page
 * runs its own loop around draw_screen.
 */
#include "tools/map_editor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/dialog.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/editor_state.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "shell/modal.h"
#include "sim/objects.h"
#include "tools/collision_editor.h"
#include "tools/editor_panels.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor_internal.h"
#include "tools/tool_common.h"
#include "ui/minimap.h"
#include "ui/static_objects.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

// All zero, with a zoom of 0, until ed_reset_map_editor gives it its starting values.
MapEditorState map_editor{};
const char* const ED_NOT_WHILE_ANIMATING = "Function Not Available While Animating\nSelect Animate Button.";
const char* const ED_BUTTON_NOT_WHILE_ANIMATING = "Function Not Available While Animateing\nSelect Animate Button.";

// The header fixes the length. One line too many does not compile, and one too few leaves a null
// pointer that show_help_page would pass on to be drawn.
const char* const ed_help_lines[ED_HELP_LINE_COUNT] = {
    "A,D,W,X  =  Scroll the Map. Q,E =  Goto Next Sector.",
    "Z,C      =  Goto Next Tile. 1,2 =  Goto Next Object.",
    "Alt+Z                =  Reset Zoom.",
    "Control+Left Mouse   =  Place A sector or Tile.",
    "Control+Right Mouse  =  Pickup A sector or Tile.",
    "ALT+Left Mouse       =  Place Overlay.",
    "ALT+Right Mouse      =  Pickup Overlay.",
    "Right Mouse in Map   =  Move Map Around.",
    "F+Right Mouse        =  Set Cropping Lines",
    "Control+C            =  Crop The Map",
    "L                    =  Load File:.TGA .TIL .OVL .MAP .OCT",
    "S                    =  Save File:.TIL .OVL .MAP .OCT",
    "ALT+R                =  Re-Load Sector...           ",
    "ALT+O                =  Re-Load An Object...",
    "ALT+C                =  Clear All Marked Tiles           ",
    "ALT+P                =  Turn Paths On.",
    "P,M,G,B+Left Mouse         =  (while in Map Window) Add A Path.",
    "SHIFT+C              =  Mark All Tiles Within The Current Sector...",
    "F2                   =  Build Tile Brush from marked tiles.OR Cancel Brush.",
    "TAB+Right Mouse      =  Build Tile Brush. (Must be pointing within sector) ",
    "F3+Left Mouse        =  Place Tile Brush into current sector.",
    "F3+Right Mouse       =  Place Tile Brush into Map.(Builds new sectors)",
    "F4                   =  Delete Unused Tiles.",
    "F12                  =  Save Current Sector as .TGA",
    "DEL                  =  Delete Current Object",
    "F5,F6                =  Flip Sectors x or y.",
    "F7,F8                =  Flip Marked Tiles in Sector x or y.",
    "BACKSPACE            =  Delete the Current Tile.",
    "",
    "Tile Attributes:",
    "SHIFT+Mouse Select  =  Set Current And All Marked Tiles.    ",
    "F1 = Show Color Coded by attributes..                    ",
    "",
    "File Extension Determines the Action to Take:",
    ".PRJ = Project File.      .TGA = 16 Bit Targa. (320x320 = Sector)",
    ".OVL = Overlay Objects.   .OCT = Sector Pieces.",
    ".TIL = Tile Pieces.       .MAP = Map Data.",
};

namespace map_editor_detail {

namespace {

// The shortest time for drawing and waiting in one pass, which allows at most 50 passes a second.
constexpr u32 FRAME_MS = 20;
constexpr const char* MENU_PICTURE = "data\\editor\\menu.tga";
constexpr const char* VERSION_TEXT = "V-C.1";
constexpr u16 TILE_FRAME_COLOUR = 0x7000;
constexpr u16 COLUMN_MARK_COLOUR = 0x7008;
constexpr u16 GUIDE_COLOUR = 8;
constexpr u16 GRID_COLOUR = 0x4210;
constexpr u16 KNOB_COLOUR = 0x7BDE;
// The most the zoom slider moves in one pass on its way to the target.
constexpr i32 SLIDER_STEP = 16;
constexpr i32 HELP_LINE_STEP = 12;

// Its pixels stay null when the picture file does not exist, and draw_screen then clears the frame
// buffer instead.
Image menu_picture{};
// Set while the help page is up: the screen under it is drawn, but its
// views take no clicks.
bool help_showing = false;
// Tiles in use, counted again whenever the map view is redrawn for a change.
i32 used_tiles = 0;
// Indexed by virtual key: 1 once key_once has reported the press, 0 again when key_once finds the
// key up.
u8 key_latched[256];

// The highlighted tile's or sector's own data while its frame is painted in.
u16 framed_tile_pixels[TILE_PIXELS];
// The tile whose pixels are saved above, or -1 when no frame is painted. framed_sector works the
// same way.
i32 framed_tile = -1;
u16 framed_sector_tiles[MAP_SECTOR_TILES];
i32 framed_sector = -1;

// Checks the index, the table and the sector's own tile array, so a caller may go straight on to
// read or write the tiles.
bool sector_has_tiles(i32 s) { return s >= 0 && s < map_sector_count && map_sector_table && map_sector_table[s].tiles; }
bool tile_has_pixels(i32 t) {
    return t >= 0 && t < terrain_tile_count && terrain_tile_table && terrain_tile_table[t].pixels;
}

// The frames are painted into the tile and the sector only while the screen
// is drawn, so that nothing saved or measured ever holds them.
void paint_frames() {
    // The index and a full copy are kept before the border is written. restore_frames therefore
    // repairs the right tile even if the current one changes during drawing.
    const MapEditorState& e = map_editor;
    if (e.tile_frame_highlight && tile_has_pixels(editor_current_tile)) {
        framed_tile = editor_current_tile;
        u16* px = terrain_tile_table[framed_tile].pixels;
        std::memcpy(framed_tile_pixels, px, sizeof framed_tile_pixels);
        for (i32 y = 0; y < MAP_TILE_SIZE; ++y)
            for (i32 x = 0; x < MAP_TILE_SIZE; ++x)
                if (x < 2 || y < 2 || x >= MAP_TILE_SIZE - 2 || y >= MAP_TILE_SIZE - 2)
                    px[y * MAP_TILE_SIZE + x] = TILE_FRAME_COLOUR;
    }
    // The sector's frame is made of tile 0 in its outer cells. These are real map data while
    // drawn, so the map view shows the frame wherever the sector is placed.
    if (e.sector_frame_highlight && sector_has_tiles(e.current_sector)) {
        framed_sector = e.current_sector;
        u16* tiles = map_sector_table[framed_sector].tiles;
        std::memcpy(framed_sector_tiles, tiles, sizeof framed_sector_tiles);
        for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
            for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x)
                if (x == 0 || y == 0 || x == MAP_SECTOR_SIDE - 1 || y == MAP_SECTOR_SIDE - 1)
                    tiles[y * MAP_SECTOR_SIDE + x] = 0;
    }
}

// Copies the whole tile and sector back, so a change made to them after paint_frames would be
// lost. It does nothing when no frame was painted, and resetting both indexes makes a second call
// harmless.
void restore_frames() {
    if (framed_tile >= 0 && tile_has_pixels(framed_tile))
        std::memcpy(terrain_tile_table[framed_tile].pixels, framed_tile_pixels, sizeof framed_tile_pixels);
    if (framed_sector >= 0 && sector_has_tiles(framed_sector))
        std::memcpy(map_sector_table[framed_sector].tiles, framed_sector_tiles, sizeof framed_sector_tiles);
    framed_tile = framed_sector = -1;
}

void move_zoom_slider() {
    // Moves toward the target without passing it: from 0 to a target of 40 the slider goes 16, 32,
    // 40. The zoom is worked out again even when the slider is at rest.
    MapEditorState& e = map_editor;
    if (e.zoom_slider < e.zoom_target) e.zoom_slider = e.zoom_slider + SLIDER_STEP > e.zoom_target ? e.zoom_target : e.zoom_slider + SLIDER_STEP;
    else if (e.zoom_slider > e.zoom_target) e.zoom_slider = e.zoom_slider - SLIDER_STEP < e.zoom_target ? e.zoom_target : e.zoom_slider - SLIDER_STEP;
    update_zoom();
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void draw_text_at(i32 x, i32 y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void draw_text_at(i32 x, i32 y, const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 127 characters and still ends in a null.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    img_draw_text(text, x, y);
}

void draw_map_view() {
    const MapEditorState& e = map_editor;
    // The sea goes down first, and terrain, objects, brush and crop lines are drawn over it in
    // that order.
    tool_draw_sea(ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, VIEW_W, VIEW_H, editor_view_x, editor_view_y, e.zoom,
                  map_width_cells * MAP_CELL_SIZE, map_height_cells * MAP_CELL_SIZE);
    img_set_clip_rect(ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, VIEW_W, VIEW_H);
    if (map_cell_grid && map_width_cells > 0 && map_height_cells > 0) {
        // An exact comparison works because update_zoom gives exactly 1.0 when the slider is at 0.
        if (e.zoom != 1.0f)
            map_draw_terrain_zoomed(editor_view_x, editor_view_y, ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, VIEW_W, VIEW_H, e.zoom);
        else
            map_draw_terrain(editor_view_x, editor_view_y, ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, VIEW_W, VIEW_H);
        view_draw_static_objects_sorted(ED_MAP_VIEW_X0, ED_MAP_VIEW_Y0, VIEW_W, VIEW_H, editor_view_x, editor_view_y,
                                        e.zoom);
        if (ed_brush_active()) ed_draw_tile_brush_in_map();
        // A plain left press in the view starts or ends a block selection,
        // unless art is carried or the clicks change heights.
        const bool plain_mouse = !ctrl_down() && !alt_down() && !shift_down();
        if (!help_showing && !map_editor_animating && !editor_height_view && e.carried_overlay == 0 && plain_mouse)
            ed_copy_paste_map_block();
        if (!editor_height_view) ed_draw_crop_rectangle();
    }
    // The clip is shared by later drawing, so it goes back to the whole display even when there is
    // no map.
    img_set_clip_rect(0, 0, display_width, display_height);
}

void draw_sector_view() {
    const MapEditorState& e = map_editor;
    img_fill_rect(ED_SECTOR_VIEW_X, ED_SECTOR_VIEW_Y, SECTOR_VIEW_SIDE, SECTOR_VIEW_SIDE, 0);
    if (sector_has_tiles(e.current_sector)) ed_draw_sector(e.current_sector, ED_SECTOR_VIEW_X, ED_SECTOR_VIEW_Y);
    if (ed_brush_active()) ed_draw_tile_brush();
    if (e.tile_grid) {
        // Starts at 1, so lines fall between tiles and not on the view's left or top edge.
        for (i32 k = 1; k < MAP_SECTOR_SIDE; ++k) {
            img_fill_rect(ED_SECTOR_VIEW_X + k * MAP_TILE_SIZE, ED_SECTOR_VIEW_Y, 1, SECTOR_VIEW_SIDE, GRID_COLOUR);
            img_fill_rect(ED_SECTOR_VIEW_X, ED_SECTOR_VIEW_Y + k * MAP_TILE_SIZE, SECTOR_VIEW_SIDE, 1, GRID_COLOUR);
        }
    }
}

void draw_tile_strip() {
    // The current tile sits in slot tile_strip_offset. With tile 25 and offset 4 the strip starts
    // at tile 21; with tile 2 it would start at -2, so the first two slots stay empty.
    const i32 first = editor_current_tile - map_editor.tile_strip_offset;
    for (i32 k = 0; k < STRIP_TILES; ++k) {
        const i32 t = first + k;
        if (t < 0 || t >= terrain_tile_count) continue;
        const i32 x = ED_TILE_STRIP_X + k * MAP_TILE_SIZE;
        if (t == editor_current_tile) ed_draw_tile(t, x, ED_TILE_STRIP_Y);
        else ed_draw_tile_tinted(t, x, ED_TILE_STRIP_Y);
    }
}

void draw_overlay_preview() {
    MapOverlay* o = current_overlay();
    // An overlay without a size has nothing to show, and draw_preview_guides leaves on the same
    // test.
    if (!o || o->width <= 0 || o->height <= 0) return;
    const f32 s = preview_scale(*o);
    const i32 w = static_cast<i32>(static_cast<f32>(o->width) * s), h = static_cast<i32>(static_cast<f32>(o->height) * s);
    ed_draw_overlay_object(editor_current_overlay, ED_OVERLAY_BOX_X, ED_OVERLAY_BOX_Y, w, h);
}

// The lines of the preview: where the art stands (height byte), its left
// and right columns, its mask height and its draw offset.
void draw_preview_guides() {
    MapOverlay* o = current_overlay();
    if (!o || o->width <= 0 || o->height <= 0) return;
    const f32 s = preview_scale(*o);
    const i32 x0 = ED_OVERLAY_BOX_X, y0 = ED_OVERLAY_BOX_Y, w = ED_OVERLAY_BOX_W, h = ED_OVERLAY_BOX_H;
    // Turns a distance in the art's own pixels into box pixels, with the same scale as the
    // preview, so the lines stay on the art.
    auto at = [s](i32 v) { return static_cast<i32>(static_cast<f32>(v) * s); };
    img_set_clip_rect(x0, y0, w, h);
    // A line outside the box is dropped. The values come from the overlay's data and may lie
    // beyond what the box shows.
    const auto hline = [&](i32 y, u16 c) { if (y >= 0 && y < h) img_fill_rect(x0, y0 + y, w, 1, c); };
    const auto vline = [&](i32 x, u16 c) { if (x >= 0 && x < w) img_fill_rect(x0 + x, y0, 1, h, c); };
    hline(at(o->height_byte), TILE_FRAME_COLOUR);
    vline(at(o->left_column), COLUMN_MARK_COLOUR);
    vline(at(o->right_column), COLUMN_MARK_COLOUR);
    hline(at(o->mask_height), GUIDE_COLOUR);
    vline(at(o->hit_shield), GUIDE_COLOUR);  // the first spare byte is the draw offset x
    img_set_clip_rect(0, 0, display_width, display_height);
}

void draw_status_lines() {
    const MapEditorState& e = map_editor;
    draw_text_at(478, 468, "%d", map_width_cells);
    draw_text_at(522, 468, "%d", map_height_cells);
    draw_text_at(460, 500, "Placed Objects:%4d", static_object_count);
    draw_text_at(150, 14, "Xpos=%4d, Ypos=%4d Zoom=%3.3f", editor_view_x, editor_view_y, static_cast<f64>(e.zoom));
    draw_text_at(590, 372, "Tiles=%5d, Used=%5d", terrain_tile_count, used_tiles);
    // The index is checked before the usage table is read; a tile outside the range shows 0 uses.
    const i32 uses = editor_current_tile >= 0 && editor_current_tile < TILE_REMAP_SIZE ? tile_usage_table[editor_current_tile] : 0;
    draw_text_at(590, 424, "Current=%4d, Used=%3d", editor_current_tile, uses);
    draw_text_at(598, 12, "Current=%3d Used=%3d", e.current_sector, ed_count_sector_uses());
    if (const MapOverlay* o = current_overlay()) {
        draw_text_at(702, 593, "%d", o->width);
        draw_text_at(744, 593, "%d", o->height);
        // The height Ctrl+F would give the art: the rows from the mouse down.
        if (plat_mouse_in_rect(ED_OVERLAY_BOX_X, ED_OVERLAY_BOX_Y, ED_OVERLAY_BOX_X + ED_OVERLAY_BOX_W - 1,
                               ED_OVERLAY_BOX_Y + ED_OVERLAY_BOX_H - 1))
            draw_text_at(656, 562, "%d", ed_preview_height_under_mouse());
    }
    img_draw_text(VERSION_TEXT, 768, 12);
}

void draw_carried_overlay() {
    const MapEditorState& e = map_editor;
    // The carried number is the overlay's row plus 1, so 1 up to the overlay count is valid, and 5
    // means row 4.
    if (e.carried_overlay <= 0 || e.carried_overlay > map_overlay_count) return;
    const MapOverlay& o = map_overlay_table[e.carried_overlay - 1];
    const i32 w = static_cast<i32>(static_cast<f32>(o.width) * e.zoom), h = static_cast<i32>(static_cast<f32>(o.height) * e.zoom);
    // The draw offset is scaled with the art, which keeps the same point of the art under the
    // mouse at each zoom.
    ed_draw_overlay_object(e.carried_overlay - 1, mouse_x - static_cast<i32>(o.hit_shield * e.zoom),
                           mouse_y - static_cast<i32>(o.mask_height * e.zoom), w, h);
}

void draw_panels() {
    MapEditorState& e = map_editor;
    // The lodgement panel shuts out the other two while it is up. Their flags are kept, so they
    // come back once it closes.
    if (e.lodgement_panel) {
        if (!ed_edit_lodgement_attributes()) e.lodgement_panel = 0;
        return;
    }
    // A panel's function draws and edits it for one pass, and a result of 0 closes it.
    if (e.tile_panel && !ed_edit_tile_attributes()) e.tile_panel = 0;
    if (e.object_panel && !ed_edit_object_attributes()) e.object_panel = 0;
}

}  // namespace

// True on the first call that finds the key down, then false until a call has found it up. The
// latch is shared: when two callers ask for the same key in one pass, the first takes the press.
bool key_once(i32 vk) {
    const u8 k = static_cast<u8>(vk);
    if (!plat_key_down(vk)) {
        key_latched[k] = 0;
        return false;
    }
    if (key_latched[k]) return false;
    key_latched[k] = 1;
    return true;
}

bool ctrl_down() { return plat_key_down(VK_CONTROL) != 0; }
// VK_MENU is the Windows code for the Alt key.
bool alt_down() { return plat_key_down(VK_MENU) != 0; }
bool shift_down() { return plat_key_down(VK_SHIFT) != 0; }
// Unlike key_once this has no latch, so it is true on each call while the key is held alone.
bool plain(i32 vk) { return plat_key_down(vk) && !ctrl_down() && !alt_down() && !shift_down(); }

// A flag of 0 means unsaved, and ed_confirm_exit asks about it. A kind out of range changes no
// flag but still asks for a redraw.
void mark_unsaved(i32 kind) {
    if (kind >= 0 && kind < MAP_FILE_KINDS) map_file_saved_flags[kind] = 0;
    if (kind == MAP_FILE_LODGEMENTS) lodgements_changed = 1;
    ed_request_redraw();
}

void clamp_camera() {
    // The limit is the full map size, not the size less one view, so the view's origin may stand
    // on the far edge with no map inside the view.
    const i32 w = map_width_cells * MAP_CELL_SIZE, h = map_height_cells * MAP_CELL_SIZE;
    editor_view_x = editor_view_x < 0 ? 0 : editor_view_x > w ? w : editor_view_x;
    editor_view_y = editor_view_y < 0 ? 0 : editor_view_y > h ? h : editor_view_y;
}

void update_zoom() {
    MapEditorState& e = map_editor;
    // The two sides have different slopes: slider 100 gives 2.0, while -153 comes out near 0 and
    // is raised to the minimum below.
    f32 z = e.zoom_slider < 0 ? static_cast<f32>(e.zoom_slider) * 0.006535948f + 1.0f
                              : static_cast<f32>(e.zoom_slider) * 0.01f + 1.0f;
    hud_snap_zoom_to_32nds(&z);
    // The far end of the slider would round to nothing, and every mouse
    // point in the map view is divided by the zoom.
    if (z < 0.03125f) z = 0.03125f;
    e.zoom = z;
}

void reset_zoom() {
    // Slider and target are set together. With the target left alone, move_zoom_slider would glide
    // back to the old zoom.
    map_editor.zoom_slider = map_editor.zoom_target = 0;
    update_zoom();
    ed_request_redraw();
}

// Gives a pointer into the overlay table itself, so writing through it edits the map's overlay.
// Null means there is no valid current overlay, and callers must test for it.
MapOverlay* current_overlay() {
    if (!map_overlay_table || editor_current_overlay < 0 || editor_current_overlay >= map_overlay_count) return nullptr;
    return &map_overlay_table[editor_current_overlay];
}

f32 preview_scale(const MapOverlay& o) {
    // Avoids dividing by zero for art without a size.
    if (o.width <= 0 || o.height <= 0) return 1.0f;
    const f32 sx = static_cast<f32>(ED_OVERLAY_BOX_W) / static_cast<f32>(o.width);
    const f32 sy = static_cast<f32>(ED_OVERLAY_BOX_H) / static_cast<f32>(o.height);
    // The smaller scale fits both ways and keeps the proportions: art of 252 x 100 gives 0.5 and
    // 1.27, so it is drawn at 0.5 as 126 x 50.
    return sx < sy ? sx : sy;
}

// Keeps control until Space is pressed, drawing and pumping input itself, because the editor's
// main loop stands still meanwhile.
void show_help_page() {
    // The page waits for a fresh Space.
    while (plat_key_down(VK_SPACE)) {
        present();
        plat_pump_frame();
    }
    help_showing = true;
    for (;;) {
        // The whole screen is drawn anew each time, so the tint falls on a fresh picture and does
        // not build up.
        draw_screen();
        img_tint_rect(0, 0, display_width, display_height, -18, -18, -18);
        img_draw_text("Help Me!!!", 50, 30);
        for (i32 i = 0; i < ED_HELP_LINE_COUNT; ++i) img_draw_text(ed_help_lines[i], 50, 60 + i * HELP_LINE_STEP);
        present();
        plat_pump_frame();
        if (plat_key_down(VK_SPACE)) break;
    }
    help_showing = false;
    // Latches the Space that closed the page, so that a later key_once does not take the same
    // press as a new one.
    key_once(VK_SPACE);
}

// Draws one full frame from back to front. The order matters beyond looks: some steps change the
// map data for a while, and some also handle the mouse.
void draw_screen() {
    MapEditorState& e = map_editor;
    if (menu_picture.pixels) img_blit(&menu_picture, 0, 0);
    else plat_clear_frame_buffer();
    img_set_clip_rect(0, 0, display_width, display_height);
    tool_select_text_font();
    img_fill_rect(e.zoom_slider + 303, 520, 6, 12, KNOB_COLOUR);
    // The preview and the strip come before paint_frames, so they show the art without the
    // highlight frames.
    draw_overlay_preview();
    draw_tile_strip();
    paint_frames();
    draw_sector_view();
    draw_map_view();
    restore_frames();
    // Counted after restore_frames, since a framed sector holds tile 0 along its border and would
    // give a wrong count. It also comes before the status lines that print the number.
    if (e.redraw) used_tiles = map_count_used_tiles();
    e.last_sector_shown = e.current_sector;
    // Cleared before the panels run, so a redraw they ask for lasts until the next frame.
    e.redraw = 0;
    draw_status_lines();
    draw_carried_overlay();
    if (!help_showing) draw_panels();
    if (!help_showing) ed_pick_tile_brush();
    draw_preview_guides();
    // Drawn last, over the finished screen, so a pressed button's tint is not covered.
    ed_draw_hot_spot_tint(ed_map_hot_spots, ed_hot_spot_state);
}

void present() {
    // The hook, when one is set, runs with the frame fully drawn but not yet presented.
    if (tool_frame_hook) tool_frame_hook();
    plat_present_frame();
}

// Returns true when the command must be dropped, after telling the user why. Callers test it last,
// so the message appears only for a command that could otherwise run.
bool refused_while_animating(const char* message) {
    if (!map_editor_animating) return false;
    // Passed through "%s" so that a percent sign in the message is not read as a format.
    plat_show_message("%s", message);
    return true;
}

}  // namespace map_editor_detail

using namespace map_editor_detail;

// Starts with -1 for both rows, because 0 is a real row.
HotSpotState ed_hot_spot_state{-1, 0, -1};

// Resets the editor's own state and the shared view words, but not the map tables or their saved
// flags, so unsaved work is still known as unsaved.
void ed_reset_map_editor() {
    map_editor = MapEditorState{};
    // Row 0 is a real lodgement, so the zero from the line above would select it.
    map_editor.selected_lodgement = -1;
    map_editor.last_sector_shown = 0xFFFF;
    map_editor.redraw = 1;
    map_editor.zoom = 1.0f;
    editor_current_tile = 0;
    editor_current_overlay = 0;
    editor_view_x = editor_view_y = 0;
    map_editor_animating = 0;
    editor_class_view = 0;
    editor_height_view = 0;
    editor_selected_row = 0;
    ed_hot_spot_reset(&ed_hot_spot_state);
    std::memset(key_latched, 0, sizeof key_latched);
    framed_tile = framed_sector = -1;
    help_showing = false;
}

i32 ed_run_map_editor() {
    ed_reset_map_editor();
    map_editor_active = MAP_EDITOR_RUNNING;
    plat_enable_software_cursor(0);
    host_show_system_cursor(true);
    // The editor holds twice the game's tiles; an empty library is made again
    // at that size.
    if (terrain_tile_count <= 1) map_reset_tiles(1);
    // Without any sectors a fresh set is made, before anything is drawn from it.
    if (map_sector_count == 0) map_reset_sectors(1);
    hud_free_minimap_buffers();
    if (img_image_exists(MENU_PICTURE)) img_load_image(MENU_PICTURE, &menu_picture);
    ed_load_panel_images();
    tool_select_text_font();
    ed_reload_placements();
    // A click still held from before the editor opened would otherwise act on whatever lies under
    // the mouse.
    tool_wait_for_buttons_up();
    close_box_asks = 1;

    for (;;) {
        const u32 start = host_tick_ms();
        MapEditorState& e = map_editor;
        // Shifted by one, so 0 stands for no selection: row -1 gives 0 and row 3 gives 4.
        editor_selected_row = e.selected_lodgement + 1;
        move_zoom_slider();
        if (map_editor_animating) map_animate_tiles();
        ++world_draw_frame_counter;
        draw_screen();
        present();
        plat_pump_frame();
        snd_service();
        // If 7 ms were spent the loop sleeps 13, and at 20 or more it does not sleep. The commands
        // below run after this and are not counted.
        const u32 spent = host_tick_ms() - start;
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);

        ed_map_editor_file_menu();
        ed_map_editor_commands();

        if (e.collision_request || (alt_down() && key_once('U'))) {
            // Cleared before the checks, so a refused request is dropped instead of giving its
            // message again on each pass.
            e.collision_request = 0;
            if (map_sector_count > 1 && !refused_while_animating(ED_NOT_WHILE_ANIMATING)) {
                // The collision editor is not opened on sector 0. The count test above makes sure
                // that sector 1 exists.
                if (e.current_sector == 0) e.current_sector = 1;
                ed_run_collision_mask_editor();
                ed_request_redraw();
            }
        }
        // Escape and the window's close box ask the same questions.
        if ((key_once(VK_ESCAPE) || plat_take_close_request()) && ed_confirm_exit()) break;
    }

    close_box_asks = 0;
    // If the animation is still running on exit, the sectors are put back before the flag is
    // dropped.
    if (map_editor_animating) {
        map_restore_sectors();
        map_editor_animating = 0;
    }
    if (menu_picture.pixels) plat_free_ptr(menu_picture.pixels);
    // Forgets the freed pixels. On the next entry the picture may not load, and draw_screen would
    // then blit from a dead pointer.
    menu_picture = Image{};
    ed_free_panel_images();
    hud_free_minimap_buffers();
    tool_free_sea();
    editor_selected_row = 0;
    map_editor_active = 0;
    return 1;
}

// Asks the general question first, then one for each kind of data still unsaved, and stops at the
// first no. It saves nothing itself; 1 lets the editor close.
i32 ed_confirm_exit() {
    if (!ed_ask("Ready To Exit?\nChanges Do not get Saved Automatically.")) return 0;
    struct Unsaved {
        i32 kind;
        const char* question;
    };
    // The questions come in this order, not in the order of the kind numbers.
    static constexpr Unsaved order[] = {
        {MAP_FILE_TILES, "Tiles Not Saved\n Still Want To Exit?"},
        {MAP_FILE_SECTORS, "Sectors Not Saved\n Still Want To Exit?"},
        {MAP_FILE_OVERLAYS, "Overlays Not Saved\n Still Want To Exit?"},
        {MAP_FILE_CELLS, "Map Not Saved\n Still Want To Exit?"},
        {MAP_FILE_LODGEMENTS, "Lodgements Not Saved\n Still Want To Exit?"},
    };
    for (const Unsaved& u : order)
        if (!map_file_saved_flags[u.kind] && !ed_ask(u.question)) return 0;
    return 1;
}

// A test or a headless run answers from the scripted answers; a player
// answers the game's own question box.
i32 ed_ask(const char* text) { return host_dialog_headless() ? plat_ask_yes_no(text) : ui_ask_yes_no(text); }

// Just sets a flag, so several requests before the next frame cost one recount.
void ed_request_redraw() { map_editor.redraw = 1; }

void ed_reload_placements() {
    // Keeps the count between 0 and the size of the object table, so the copy cannot run past it.
    const i32 n = static_object_count < 0 ? 0 : static_object_count > OBJ_TABLE_ROWS ? OBJ_TABLE_ROWS : static_object_count;
    // Rows keep their numbers, so row i of the placed objects is lodgement i and a selected row
    // means the same in both tables.
    for (i32 i = 0; i < n; ++i) placement_table[i] = lodgement_table[i];
    object_count = n;
    // Told after both the rows and the count are in place.
    obj_note_rows_rewritten();
    // After a reload with fewer lodgements the selected row may be gone, so the selection is
    // dropped.
    if (map_editor.selected_lodgement >= n) map_editor.selected_lodgement = -1;
    ed_request_redraw();
}

void ed_map_point_under_mouse(i32* x, i32* y) {
    // Undoes the view's shift and scale: with zoom 2 and view x 100, mouse x 217 is 200 pixels
    // into the view, so the result is 100 + 100 = 200. The mouse is not checked against the view,
    // so the point may lie outside the map. A zoom of 0 counts as 1 to avoid dividing by it.
    const f32 z = map_editor.zoom > 0.0f ? map_editor.zoom : 1.0f;
    *x = editor_view_x + static_cast<i32>(static_cast<f32>(mouse_x - ED_MAP_VIEW_X0) / z);
    *y = editor_view_y + static_cast<i32>(static_cast<f32>(mouse_y - ED_MAP_VIEW_Y0) / z);
}
