// The attribute panels. Each pass a panel follows a drag, draws its picture,
// title and rows, applies the row whose button was clicked and puts the font
// back as it found it. Values are edited in the tables themselves.
#include "tools/editor_panels.h"

#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "map/editor_state.h"
#include "map/map_project.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/image.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "shell/modal.h"
#include "sim/objects.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"
#include "tools/panel_art.h"
#include "ui/hud_menu_bar.h"

// The object place also serves the lodgement panel, so dragging either one moves both. The zeros
// start each place with no drag in progress.
EdPanelPlace ed_tile_panel_place{ED_TILE_PANEL_X0, ED_TILE_PANEL_Y0, 0, 0, 0};
EdPanelPlace ed_object_panel_place{ED_OBJECT_PANEL_X0, ED_OBJECT_PANEL_Y0, 0, 0, 0};

namespace {

// One picture shared by all three panels. Until ed_load_panel_images fills it, pixels stays null:
// panel_width and panel_height then fall back to the constants and the rows are drawn without a
// background.
Image panel_image{};

// --- Name tables -------------------------------------------------------------------

const char* const ANIMATE_MODE_NAMES[] = {"Never", "Always", "On Collide", "On Destroy"};
const char* const COLLISION_NAMES[] = {"Collision Off", "Collision On"};
// Indexed by an object's target byte, which steps through 0..4, and by a lodgement's side, which
// steps only through 0..3.
const char* const TARGET_NAMES[] = {"Neutral", "Friendly", "Enemy", "Non Destruct", "Shadow"};
// Not indexed by the raw value: ed_marked_name turns any nonzero bit into entry 0.
const char* const MARKED_NAMES[] = {"On", "Off"};
// Nine entries, matching the 0..8 that lodgement row 2 holds initial_state to; a longer table
// needs that limit raised too.
const char* const INITIAL_AI_NAMES[] = {"Do Nothing", "Run C2",     "Do Nothing", "Do Nothing", "Do Nothing",
                                        "Do Nothing", "Do Nothing", "Do Nothing", "Do Nothing"};
const char* const SECONDARY_TRIGGER_NAMES[] = {"None", "Sattelite", "Visual/Radar", "Air Recon", "Ground Recon"};
const char* const SECONDARY_RANDOM_NAMES[] = {"Not Random", "Random Always", "Random Pick 1", "Random Pick 2"};
const char* const IDENTIFIED_NAMES[] = {"Un Identified", "Identified"};
// Trigger values 0..5 have names; from 6 up ed_mission_trigger_name shows a time instead.
const char* const MISSION_TRIGGER_NAMES[] = {"On Area",      "On Attack",  "On Destroy",
                                             "C&C Commands", "Not Random", "Random Always"};
constexpr i32 MISSION_TRIGGER_NAMED = 6;
constexpr i32 MISSION_TRIGGER_CC = 3;

// N is deduced from the array, so the bound follows the table when a name is added. A value
// outside it gives an empty string rather than a read past the end, which matters because the
// values can come straight from files.
template <i32 N> const char* by_value(const char* const (&names)[N], i32 v) { return v >= 0 && v < N ? names[v] : ""; }

// --- Value steps ----------------------------------------------------------------------

// Words from the files can hold anything: each step lands within its range.
// One step within 0..max, wrapping at both ends.
i32 wrap_step(i64 v, i32 step, i32 max) {
    // The sum is taken in 64 bits, so a stored i32 at its limit can't overflow. With max 15, 0
    // minus 1 gives 15 and 15 plus 1 gives 0; a stray 200 also lands on 0 whichever way it is
    // stepped.
    v += step;
    if (v < 0) return max;
    if (v > max) return 0;
    return static_cast<i32>(v);
}
// One step held to lo..hi.
i32 held_step(i64 v, i32 step, i32 lo, i32 hi) {
    // A value far outside goes to the nearer bound in one step: 300 held to 0..127 becomes 127.
    // The 64-bit sum keeps the addition from overflowing.
    v += step;
    return v < lo ? lo : v > hi ? hi : static_cast<i32>(v);
}
// For bytes whose whole range is allowed: the cast wraps modulo 256, so 255 plus 1 is 0 and 0
// minus 1 is 255.
u8 byte_step(u8 v, i32 step) { return static_cast<u8>(v + step); }

// The row a pick names (1..18) and its direction (-1 minus, +1 plus).
struct Pick {
    // 0 when nothing was clicked; panel_pass then applies nothing.
    i32 row;
    i32 step;
};
Pick split_pick(i32 pick) {
    // Undoes the encoding of ed_pick_panel_row: row 5's minus button arrives as 5 and gives {5,
    // -1}, its plus button as ED_PANEL_ROWS + 5 and gives {5, 1}.
    if (pick <= 0) return {0, 0};
    return pick > ED_PANEL_ROWS ? Pick{pick - ED_PANEL_ROWS, 1} : Pick{pick, -1};
}

// --- Panel frame ----------------------------------------------------------------------

i32 panel_width() { return panel_image.pixels ? panel_image.width : ED_PANEL_WIDTH; }
i32 panel_height() { return panel_image.pixels ? panel_image.height : ED_PANEL_HEIGHT; }

bool mouse_over(const EdPanelPlace& place) {
    // The right and bottom edges are outside: a panel at x 100 that is 200 wide covers 100..299.
    return mouse_x >= place.x && mouse_x < place.x + panel_width() && mouse_y >= place.y &&
           mouse_y < place.y + panel_height();
}

// The font as the panel found it, and the two colours it writes in.
struct PanelFont {
    // A full copy of the text state, taken before the constructor changes anything and written
    // back by the destructor.
    TextState saved;
    // Also publishes the panel's corner in attribute_panel_x and attribute_panel_y, which the row
    // drawing and the name box read. It must therefore be built after the drag has settled the
    // place.
    explicit PanelFont(const EdPanelPlace& place) : saved(text_state) {
        attribute_panel_x = place.x;
        attribute_panel_y = place.y;
        img_set_text_shadow(0, 0, 0);
    }
    // Runs when panel_pass ends, after the clicked row was applied, so question boxes and name
    // entry opened by a row still run inside the panel's font setting.
    ~PanelFont() { text_state = saved; }
    // A copy would write the saved state back a second time, at the end of its own life.
    PanelFont(const PanelFont&) = delete;
    PanelFont& operator=(const PanelFont&) = delete;
    // Both colour switches keep the font slot that was active before the panel; only the colour
    // differs, black here.
    void labels() const { img_select_font(saved.slot, 0, 0, 0); }
    void values(i32 r, i32 g, i32 b) const { img_select_font(saved.slot, r, g, b); }
};

// Text positions are relative to the panel's corner, while the tile and overlay pictures are drawn
// at absolute screen positions with the corner added by hand.
void label(i32 row, const char* text) { hud_draw_panel_text(text, ED_PANEL_LABEL_X, ed_panel_row_y(row)); }
void value_at(i32 x, i32 row, const char* text) { hud_draw_panel_text(text, x, ed_panel_row_y(row)); }
// Unlike value_at this takes a pixel y, not a row, because some numbers sit off the row grid. The
// longest i32 needs 12 bytes with its terminator, so 16 are enough.
void number_at(i32 x, i32 y, i32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    hud_draw_panel_text(text, x, y);
}

// One pass of a panel over its record: the drag, then the picture and rows
// at the place the drag left, then the clicked row (one of the first `rows`)
// applied while the panel's font is still set.
template <typename Record, typename Draw, typename Apply>
void panel_pass(EdPanelPlace& place, Record& record, i32 rows, Draw draw, Apply apply) {
    // The order matters: PanelFont copies the place, so the drag comes first or text and picture
    // would be a pass apart.
    ed_drag_panel(place);
    PanelFont font(place);
    if (panel_image.pixels) img_blit(&panel_image, place.x, place.y);
    draw(record, font);
    // Picked after drawing, because the pick tints the button under the mouse and the picture
    // would otherwise cover the tint. A changed value therefore shows up on the next pass.
    const Pick p = split_pick(ed_pick_panel_row(place));
    // The limit also protects tables indexed by row: the tile panel passes 12, the last index of
    // TILE_ROW_SELECTOR.
    if (p.row > 0 && p.row <= rows) apply(record, p, font);
}

// --- Tile panel ---------------------------------------------------------------------------

// Copy-to-marked selectors of the tile rows; -1 for rows that copy nothing.
constexpr i32 TILE_ROW_SELECTOR[13] = {-1, 0, 6, 6, -1, -1, 5, 2, 3, -1, 4, -1, -1};
constexpr u16 TILE_SPECIAL_KEPT = 0x8000;  // kept when the special tile changes

// Replaces the index part of a word and keeps the bits in kept_bits. Word 0x8005 with 0x8000 kept
// and index 7 becomes 0x8007. The index is masked as well, so an oversized one can't spill into
// the kept bits.
u16 with_index(u16 word, u16 kept_bits, i32 index) {
    return static_cast<u16>((word & kept_bits) | (static_cast<u32>(index) & ~static_cast<u32>(kept_bits) & 0xFFFF));
}

// False when the row changed nothing of the tile (the copy row marks the
// tiles itself).
bool apply_tile_row(TerrainTile& t, Pick p) {
    // The highest tile index, where the special tile and the next tile wrap back to 0.
    const i32 last = terrain_tile_count - 1;
    switch (p.row) {
    case 1:
        // Both terrain classes share class_word, so the old low class is masked out and the high
        // one passes through untouched.
        t.class_word = static_cast<u16>((t.class_word & ~TILE_CLASS_LOW) | wrap_step(t.class_word & TILE_CLASS_LOW, p.step, 15));
        break;
    case 2:
        t.special_anim = with_index(t.special_anim, TILE_SPECIAL_KEPT, wrap_step(t.special_anim & ~TILE_SPECIAL_KEPT, p.step, last));
        break;
    // No stepping here: either button makes the tile now being edited its own special tile.
    case 3: t.special_anim = with_index(t.special_anim, TILE_SPECIAL_KEPT, editor_current_tile); break;
    case 6: {
        // The high class is shifted down to step it as a plain 0..15, then shifted back below; in
        // that line the shift binds tighter than the OR.
        const i32 c = wrap_step((t.class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT, p.step, 15);
        t.class_word = static_cast<u16>((t.class_word & ~TILE_CLASS_HIGH) | c << TILE_CLASS_HIGH_SHIFT);
        break;
    }
    // level packs two values: the damage level, 0..127, goes into the low byte, the animate mode,
    // 0..3, into the high one. Each row masks so the other's byte survives; a new mode of 3 turns
    // 0x0204 into 0x0304.
    case 7: t.level = static_cast<u16>((t.level & 0xFF00) | wrap_step(tile_damage_level(t), p.step, 127)); break;
    case 8: t.level = static_cast<u16>((t.level & 0x00FF) | wrap_step(tile_animate_mode(t), p.step, 3) << 8); break;
    // A toggle, so both buttons do the same; the next-tile index in the same word is untouched.
    case 9: t.next_tile ^= TILE_MARKED; break;
    case 10: t.next_tile = with_index(t.next_tile, TILE_MARKED, wrap_step(t.next_tile & TILE_NEXT_INDEX, p.step, last)); break;
    case 11:
        if (ed_ask("Copy Tile Attributes To All\nMarked Tiles?")) map_copy_tile_attributes_to_marked();
        return false;
    case 12:
        // Clears the animation but not the tile's other settings: the mark stays while the next
        // tile becomes 0, and the damage level stays while the animate mode becomes 0, "Never".
        t.next_tile &= TILE_MARKED;
        t.special_anim = 0;
        t.level &= 0x00FF;
        break;
    default: return false;
    }
    return true;
}

// Labels go first in black, then the pictures, then the values in dark red. The tile shown is
// always the current one, so t must be its record.
void draw_tile_rows(const TerrainTile& t, const PanelFont& font) {
    static const char* const labels[] = {"Terrain 0:",     "Special Anim:", "Set Cur to Sp:", "Height Low Lt:",
                                         "Height Low Rt:", "Terrain 1:",    "D. Level:",      "Animate:",
                                         "Marked",         "Next Tile:",    "Copy Marked.",   "Clear Animation."};
    font.labels();
    char title[48];
    std::snprintf(title, sizeof title, "Tile Attributes: #%d", editor_current_tile);
    hud_draw_panel_text(title, 64, 18);
    for (i32 r = 1; r <= 12; ++r) label(r, labels[r - 1]);

    const i32 x = attribute_panel_x, y = attribute_panel_y;
    ed_draw_tile(editor_current_tile, x + panel_width() - 36, y + 4);
    // The index is masked out of the flag bits before it is compared or drawn; the result can't be
    // negative, so the upper bound is the only check needed.
    const i32 special = t.special_anim & ~TILE_SPECIAL_KEPT;
    const i32 next = t.next_tile & TILE_NEXT_INDEX;
    // The words come from the tile file: only tiles of the library are drawn.
    if (special < terrain_tile_count) ed_draw_tile(special, x + ED_TILE_PANEL_VALUE_X, y + 48);
    if (next < terrain_tile_count) ed_draw_tile(next, x + ED_TILE_PANEL_VALUE_X, y + 176);

    font.values(64, 0, 0);
    const i32 vx = ED_TILE_PANEL_VALUE_X;
    value_at(vx, 1, ed_terrain_class_name(t.class_word & TILE_CLASS_LOW));
    // Moved 33 pixels right to clear the tile picture drawn at the same x.
    number_at(vx + 33, ed_panel_row_y(2), special);
    value_at(vx, 6, ed_terrain_class_name((t.class_word & TILE_CLASS_HIGH) >> TILE_CLASS_HIGH_SHIFT));
    number_at(vx, ed_panel_row_y(7), tile_damage_level(t));
    value_at(vx, 8, ed_animate_mode_name(tile_animate_mode(t)));
    value_at(vx, 9, ed_marked_name(t.next_tile & TILE_MARKED));
    number_at(187, 188, next);
    value_at(vx, 11, "...");
}

// --- Object panel --------------------------------------------------------------------------

void apply_object_row(MapOverlay& o, Pick p) {
    // The last column of half the overlay, never below 0: width 32 gives 15, width 1 would give -1
    // and is held to 0.
    const i32 half_last = o.width / 2 - 1 < 0 ? 0 : o.width / 2 - 1;
    switch (p.row) {
    case 1: o.collision = static_cast<u8>(wrap_step(o.collision, p.step, 1)); break;
    case 2: o.height_byte = byte_step(o.height_byte, p.step); break;
    case 3: o.animate_mode = static_cast<u8>(wrap_step(o.animate_mode, p.step, 3)); break;
    case 4: o.target = static_cast<u8>(wrap_step(o.target, p.step, 4)); break;
    case 5: o.damage_level = byte_step(o.damage_level, p.step); break;
    case 6: o.next_overlay = static_cast<i16>(wrap_step(o.next_overlay, p.step, map_overlay_count - 1)); break;
    // Wraps over the whole table; a stored -1 becomes 0 on plus and the last overlay on minus.
    case 7: o.cog_type = byte_step(o.cog_type, p.step); break;
    case 8: o.mask_height = byte_step(o.mask_height, p.step); break;
    case 9: o.hit_shield = byte_step(o.hit_shield, p.step); break;
    case 10: o.primary_command = byte_step(o.primary_command, p.step); break;
    case 11: o.package_group = byte_step(o.package_group, p.step); break;
    case 12: o.package = byte_step(o.package, p.step); break;
    // The one signed byte here, held at both ends instead of wrapping so a click can't jump from
    // darkest to lightest.
    case 13: o.shadow_intensity = static_cast<i8>(held_step(o.shadow_intensity, p.step, -12, 12)); break;
    // 1-based: the last overlay is the count itself.
    case 14: o.shadow_object = static_cast<u8>(held_step(o.shadow_object, p.step, 0, map_overlay_count)); break;
    // Each column is held to its own half of the overlay, so neither step alone can reach past the
    // middle.
    case 15: o.left_column = static_cast<u8>(held_step(o.left_column, p.step, 0, half_last)); break;
    case 16: o.right_column = static_cast<u8>(held_step(o.right_column, p.step, 0, half_last)); break;
    default: return;
    }
    // Called after the new column is stored, and only for the two column rows; the other rows
    // leave the columns as they are.
    if (p.row == 15 || p.row == 16) map_hold_overlay_columns(o);
}

void draw_object_rows(const MapOverlay& o, const PanelFont& font) {
    static const char* const labels[] = {"Collision:",    "Height:",   "Animate:",         "Target:",
                                         "D. Level:",     "Next Object:     ---->", "C.O.G. Type 1:", "Mask Height:",
                                         "Nothing",       "Nothing",   "Nothing",          "Nothing",
                                         "Shadow Intensity", "Shadow Object", "Left Col",  "Right Col"};
    font.labels();
    char title[48];
    std::snprintf(title, sizeof title, "Object Attributes: #%d", editor_current_overlay);
    hud_draw_panel_text(title, 60, 18);
    for (i32 r = 1; r <= 16; ++r) label(r, labels[r - 1]);

    const i32 x = attribute_panel_x, y = attribute_panel_y;
    // The edited overlay itself, in the panel's top left corner.
    ed_draw_overlay_object(editor_current_overlay, x + 4, y + 4, 32, 32);
    // Both numbers come from the overlay file: only overlays of the table are drawn.
    if (o.animate_mode != 0 && o.next_overlay >= 0 && o.next_overlay < map_overlay_count)
        ed_draw_overlay_object(o.next_overlay, x + 190, y + 108, 32, 32);
    // The shadow number is 1-based with 0 for none, so a stored 1 draws overlay 0 and the table
    // count draws the last one.
    if (o.shadow_object > 0 && o.shadow_object <= map_overlay_count)
        ed_draw_overlay_object(o.shadow_object - 1, x + 150, y + 236, 40, 40);

    font.values(0, 64, 0);
    const i32 vx = ED_PANEL_VALUE_X;
    value_at(vx, 1, ed_collision_name(o.collision));
    number_at(vx, ed_panel_row_y(2), o.height_byte);
    value_at(vx, 3, ed_animate_mode_name(o.animate_mode));
    value_at(vx, 4, ed_target_name(o.target));
    number_at(vx, ed_panel_row_y(5), o.damage_level);
    // Shown under the same animate condition as the picture above; with mode 0 the number is
    // hidden, though its row still steps it.
    if (o.animate_mode != 0) number_at(vx, ed_panel_row_y(6), o.next_overlay);
    number_at(vx, ed_panel_row_y(7), o.cog_type);
    number_at(vx, ed_panel_row_y(8), o.mask_height);
    // The bytes behind rows 9..12, in the order apply_object_row steps them; changing one order
    // means changing the other.
    const u8 spare[4] = {o.hit_shield, o.primary_command, o.package_group, o.package};
    for (i32 k = 0; k < 4; ++k) number_at(vx, ed_panel_row_y(9 + k), spare[k]);
    number_at(190, 236, o.shadow_intensity);
    number_at(194, ed_panel_row_y(14), o.shadow_object);
    number_at(vx, ed_panel_row_y(15), o.left_column);
    number_at(vx, ed_panel_row_y(16), o.right_column);
}

// --- Lodgement panel --------------------------------------------------------------------------

// The carrier word's four bytes, lowest first: primary name, secondary name,
// secondary random, flags.
enum PackedByte : i32 { PACKED_PRIMARY = 0, PACKED_SECONDARY = 1, PACKED_RANDOM = 2, PACKED_FLAGS = 3 };
// The cast to unsigned keeps a set top bit from spreading on the shift, so the result is 0..255.
// For 0x01020304 the primary is 4, the secondary 3, the random 2 and the flags 1.
i32 packed(const PlacementRecord& l, PackedByte b) { return static_cast<i32>(static_cast<u32>(l.lodge_time) >> (8 * b) & 0xFF); }
// Clears the one byte and puts the low 8 bits of v in its place; the other three stay. Setting the
// secondary of 0x01020304 to 9 gives 0x01020904.
void set_packed(PlacementRecord& l, PackedByte b, i32 v) {
    const u32 shift = 8u * static_cast<u32>(b);
    const u32 word = (static_cast<u32>(l.lodge_time) & ~(0xFFu << shift)) | (static_cast<u32>(v) & 0xFF) << shift;
    l.lodge_time = static_cast<i32>(word);
}
constexpr i32 NAME_INDEX_MAX = BUILDING_NAME_ROWS - 1;
constexpr i32 COUNT_MAX = 64;
// The range of an i16, so the cast that stores the held altitude loses nothing.
constexpr i32 ALTITUDE_MIN = -32768, ALTITUDE_MAX = 32767;
constexpr i32 CAMERA_LEAD = 150;  // the camera stops this far (in pixels) above and left of the object
// The side that the minus button of "Clear Attributes" leaves behind; the plus button leaves 0.
constexpr u8 SIDE_CLEARED = 3;

// Resets the attributes but not the position, the graphic or the object id. Zeroing lodge_time
// clears all four packed bytes at once, so both names fall back to index 0.
void clear_lodgement(PlacementRecord& l, u8 side) {
    l.altitude = 0;
    l.initial_state = 0;
    l.lodge_time = 0;
    l.target_heading = 0;
    l.lodge_byte_1 = 0;
    l.lodge_byte_2 = 0;
    l.lodge_units = 0;
    l.side = side;
}

// Only the low 15 bits count as the overlay number, so it is never negative and callers check just
// the upper bound.
i32 overlay_number(const PlacementRecord& l) { return static_cast<i32>(l.graphic & 0x7FFF); }
// The lodgement records in use, held to the table.
i32 lodgement_rows() { return static_object_count < OBJ_TABLE_ROWS ? static_object_count : OBJ_TABLE_ROWS; }

// Lets the view's corner go as far as the map's far edge, but not beyond it or below 0.
void clamp_camera() {
    const i32 w = map_width_cells * MAP_CELL_SIZE, h = map_height_cells * MAP_CELL_SIZE;
    if (editor_view_x > w) editor_view_x = w;
    if (editor_view_y > h) editor_view_y = h;
    if (editor_view_x < 0) editor_view_x = 0;
    if (editor_view_y < 0) editor_view_y = 0;
}

// Needs at least one lodgement, or the wrap limit would be -1. ed_edit_lodgement_attributes makes
// sure of that by closing the panel when its row is outside the records in use.
void select_lodgement(i32 step) {
    const i32 next = wrap_step(map_editor.selected_lodgement, step, lodgement_rows() - 1);
    map_editor.selected_lodgement = next;
    const PlacementRecord& l = lodgement_table[next];
    // A zoom of zero or less counts as 1, which keeps the divisions below from dividing by zero.
    const f32 zoom = map_editor.zoom > 0.0f ? map_editor.zoom : 1.0f;
    // The lead is in screen pixels, so it is divided by the zoom to get map units: an object at x
    // 1000 under zoom 2 puts the view at 925.
    editor_view_x = static_cast<i32>(l.x - static_cast<f32>(CAMERA_LEAD) / zoom);
    editor_view_y = static_cast<i32>(l.y - static_cast<f32>(CAMERA_LEAD) / zoom);
    // Near the left or top edge the lead would push the view below 0.
    clamp_camera();
}

// A name row: the name that the index names, typed over in a box on the row.
void edit_name(const PlacementRecord& l, PackedByte which, i32 row) {
    // The byte can hold up to 255, more than the table may have rows; with an index past the last
    // row the click does nothing.
    const i32 index = packed(l, which);
    if (index < 0 || index > NAME_INDEX_MAX) return;
    char text[ED_NAME_ENTRY_SIZE];
    // Typing happens in a copy, so a cancelled entry never touches the table. A confirmed one
    // changes the name for each lodgement that uses the same index.
    std::snprintf(text, sizeof text, "%s", building_name_table[index]);
    // Esc or an empty entry leaves the name as it was.
    if (ui_edit_text_line(attribute_panel_x + 52, attribute_panel_y + ed_panel_row_y(row) - 18, 116, 12, text,
                          ED_NAME_ENTRY_SIZE))
        std::snprintf(building_name_table[index], BUILDING_NAME_SIZE, "%s", text);
}

// Rows that change the record break out to the flags at the end; rows that don't, such as names
// and selection, return before them.
void apply_lodgement_row(PlacementRecord& l, Pick p) {
    switch (p.row) {
    case 1: l.side = static_cast<u8>(wrap_step(l.side, p.step, 3)); break;
    case 2: l.initial_state = held_step(l.initial_state, p.step, 0, 8); break;
    // Stepping the packed byte also repairs it: a value from a file beyond the last name is pulled
    // back to that name's index.
    case 3: set_packed(l, PACKED_PRIMARY, held_step(packed(l, PACKED_PRIMARY), p.step, 0, NAME_INDEX_MAX)); break;
    case 4: set_packed(l, PACKED_SECONDARY, held_step(packed(l, PACKED_SECONDARY), p.step, 0, NAME_INDEX_MAX)); break;
    case 5: l.target_heading = held_step(l.target_heading, p.step, 0, 4); break;
    case 6: set_packed(l, PACKED_RANDOM, held_step(packed(l, PACKED_RANDOM), p.step, 0, 3)); break;
    case 7: set_packed(l, PACKED_FLAGS, held_step(packed(l, PACKED_FLAGS), p.step, 0, 1)); break;
    case 8: l.lodge_byte_1 = static_cast<u8>(held_step(l.lodge_byte_1, p.step, 0, 127)); break;
    case 9: l.lodge_byte_2 = static_cast<u8>(held_step(l.lodge_byte_2, p.step, 0, 127)); break;
    // The names live in the project file, not in the lodgements.
    case 10: edit_name(l, PACKED_PRIMARY, 10); return;
    case 11: edit_name(l, PACKED_SECONDARY, 11); return;
    case 12: l.altitude = static_cast<i16>(held_step(l.altitude, p.step, ALTITUDE_MIN, ALTITUDE_MAX)); break;
    case 13:
        // Without the guard an empty overlay table would give a limit of -1, and a minus step
        // would store it as the graphic.
        if (map_overlay_count > 0) l.graphic = static_cast<u32>(wrap_step(overlay_number(l), p.step, map_overlay_count - 1));
        break;
    case 14: l.lodge_units = held_step(l.lodge_units, p.step, 0, COUNT_MAX); break;
    // The two buttons differ: minus clears to SIDE_CLEARED, plus to side 0.
    case 15: clear_lodgement(l, p.step < 0 ? SIDE_CLEARED : 0); break;
    // Moves the selection and the camera but changes no record, so nothing is marked unsaved.
    case 16: select_lodgement(p.step); return;
    case 17:
        if (!ed_ask("Clear All Attributes?")) return;
        // Each lodgement keeps its own side here; the selected one is then cleared once more with
        // side 0, so that call has to come after the loop.
        for (i32 i = 0; i < lodgement_rows(); ++i) clear_lodgement(lodgement_table[i], lodgement_table[i].side);
        clear_lodgement(l, 0);
        break;
    default: return;
    }
    // 0 means unsaved. Each row that reaches this point is counted as a change, even when the
    // value was already at its limit.
    map_file_saved_flags[MAP_FILE_LODGEMENTS] = 0;
    lodgements_changed = 1;
}

void draw_lodgement_rows(const PlacementRecord& l, const PanelFont& font) {
    font.labels();
    // One buffer serves all composed lines, so each must be drawn before the next is formatted
    // into it.
    char text[64];
    std::snprintf(text, sizeof text, "Resource Attributes: Bld #%d, ID #%d", overlay_number(l), l.object_id);
    hud_draw_panel_text(text, 20, 18);
    label(1, "Target:");
    label(2, "Init AI:");
    std::snprintf(text, sizeof text, "Prim:%s", ed_building_name(packed(l, PACKED_PRIMARY)));
    label(3, text);
    std::snprintf(text, sizeof text, "Sec:%s", ed_building_name(packed(l, PACKED_SECONDARY)));
    label(4, text);
    static const char* const rest[] = {"Sec Trigger:",          "Sec Random:", "Flags:",          "Mission Trig:",
                                       "Mission Num:",          "Change Primary Name:",
                                       "Change Secondary Name:", "Altitude",   "Change Building", "COG",
                                       "Clear Attributes",      "Next Object:", "Clear All Attributes:"};
    // The first four labels are set above, two of them with names in them, so the fixed list
    // starts at row 5.
    for (i32 r = 5; r <= 17; ++r) label(r, rest[r - 5]);

    if (overlay_number(l) < map_overlay_count)
        ed_draw_overlay_object(overlay_number(l), attribute_panel_x + 4, attribute_panel_y + 4, 32, 32);

    font.values(0, 64, 0);
    const i32 vx = ED_PANEL_VALUE_X;
    value_at(vx, 1, ed_target_name(l.side));
    value_at(vx, 2, ed_initial_ai_name(l.initial_state));
    number_at(vx, ed_panel_row_y(3), packed(l, PACKED_PRIMARY));
    number_at(vx, ed_panel_row_y(4), packed(l, PACKED_SECONDARY));
    value_at(vx, 5, ed_secondary_trigger_name(l.target_heading));
    value_at(vx, 6, ed_secondary_random_name(packed(l, PACKED_RANDOM)));
    value_at(vx, 7, ed_identified_name(packed(l, PACKED_FLAGS)));
    value_at(vx, 8, ed_mission_trigger_name(l.lodge_byte_1, text, sizeof text));
    const i32 trigger = l.lodge_byte_1;
    // Mission number 0 means none and shows a "NO" text. Otherwise the number is padded to four
    // digits: 7 shows as SBMS0007.QWS, or CBMS0007.QWS under trigger 3.
    if (l.lodge_byte_2 == 0)
        std::snprintf(text, sizeof text, "%s", trigger >= 3 && trigger <= 5 ? "NO CBMS" : "NO SBMS");
    else
        std::snprintf(text, sizeof text, trigger == MISSION_TRIGGER_CC ? "CBMS%04d.QWS" : "SBMS%04d.QWS", l.lodge_byte_2);
    value_at(vx, 9, text);
    // A negative altitude is shown as a bridge, sign included: -5 reads "Bridge -5".
    if (l.altitude < 0)
        std::snprintf(text, sizeof text, "Bridge %d", l.altitude);
    else
        std::snprintf(text, sizeof text, "%d", l.altitude);
    value_at(vx, 12, text);
    number_at(vx, ed_panel_row_y(13), overlay_number(l));
    number_at(100, 252, l.lodge_units);
}

}  // namespace

// --- Name tables -----------------------------------------------------------------------------

const char* ed_terrain_class_name(i32 v) { return terrain_class_name(v); }
const char* ed_animate_mode_name(i32 v) { return by_value(ANIMATE_MODE_NAMES, v); }
const char* ed_collision_name(i32 v) { return by_value(COLLISION_NAMES, v); }
const char* ed_target_name(i32 v) { return by_value(TARGET_NAMES, v); }
const char* ed_marked_name(i32 marked) { return MARKED_NAMES[marked ? 0 : 1]; }
const char* ed_initial_ai_name(i32 v) { return by_value(INITIAL_AI_NAMES, v); }
const char* ed_secondary_trigger_name(i32 v) { return by_value(SECONDARY_TRIGGER_NAMES, v); }
const char* ed_secondary_random_name(i32 v) { return by_value(SECONDARY_RANDOM_NAMES, v); }
const char* ed_identified_name(i32 v) { return by_value(IDENTIFIED_NAMES, v); }

// The text is written to the caller's buffer because the time form is computed, and out is
// returned for use in place. A null buffer or a size below 1 gives a constant empty string
// instead.
const char* ed_mission_trigger_name(i32 v, char* out, i32 out_size) {
    if (!out || out_size < 1) return "";
    // A negative value also takes this branch and comes out empty. From 6 up each step adds 100,
    // starting at 0: 6 gives "Time=0", 7 gives "Time=100" and 127 gives "Time=12100".
    if (v < MISSION_TRIGGER_NAMED)
        std::snprintf(out, static_cast<size_t>(out_size), "%s", by_value(MISSION_TRIGGER_NAMES, v));
    else
        std::snprintf(out, static_cast<size_t>(out_size), "Time=%d", v * 100 - 600);
    return out;
}

// Returns a pointer into the live table, not a copy, so a renamed building shows at the next draw
// and the text must not be kept across an edit.
const char* ed_building_name(i32 index) {
    return index >= 0 && index < BUILDING_NAME_ROWS ? building_name_table[index] : "";
}

// --- Picture, drag and hits -------------------------------------------------------------------

void ed_load_panel_images() {
    // Drops a picture loaded earlier, so loading again doesn't leak it.
    ed_free_panel_images();
    // The decoder frees the blob it is given, so it gets a copy.
    auto* blob = static_cast<u8*>(plat_alloc(static_cast<i32>(ED_PANEL_ART_TGC_SIZE)));
    std::memcpy(blob, ED_PANEL_ART_TGC, ED_PANEL_ART_TGC_SIZE);
    panel_image = Image{};
    img_unpack_tgc(blob, ED_PANEL_ART_TGC_SIZE, &panel_image);
}

void ed_free_panel_images() {
    plat_free_ptr(panel_image.pixels);
    // Clears the freed pointer, so the panels see that there is no picture and use the constant
    // size.
    panel_image = Image{};
}

void ed_drag_panel(EdPanelPlace& place) {
    // Letting go of the right button ends the drag wherever the mouse is.
    if (!(mouse_buttons_held & MOUSE_RIGHT)) {
        place.dragging = 0;
        return;
    }
    if (!place.dragging) {
        // A drag starts only with a fresh press on the panel; sliding onto it with the button
        // already down doesn't grab it.
        if (!(mouse_buttons_pressed & MOUSE_RIGHT) || !mouse_over(place)) return;
        place.dragging = 1;
    } else {
        // Moves by the mouse's travel since the last pass: from 100 to 108 shifts the panel by 8.
        // The mouse need not be over the panel any more, so a fast move can't lose it.
        place.x += mouse_x - place.last_x;
        place.y += mouse_y - place.last_y;
    }
    // Stored on the starting pass too, so the first move is measured from the point of the press
    // and the panel doesn't jump.
    place.last_x = mouse_x;
    place.last_y = mouse_y;
}

// Returns 0 for no click, the row number for its minus button, and the row number plus
// ED_PANEL_ROWS for its plus button. Split_pick takes this apart again.
i32 ed_pick_panel_row(const EdPanelPlace& place) {
    if (!(mouse_buttons_held & MOUSE_LEFT) || !mouse_over(place)) return 0;
    const i32 rx = mouse_x - place.x, ry = mouse_y - place.y;
    if (rx < ED_PANEL_BUTTONS_X0 || rx > ED_PANEL_BUTTONS_X1) return 0;
    const bool minus = rx < ED_PANEL_MINUS_END, plus = rx > ED_PANEL_PLUS_START;
    // The strip between the two buttons belongs to neither.
    if (!minus && !plus) return 0;
    for (i32 r = 1; r <= ED_PANEL_ROWS; ++r) {
        const i32 top = ed_panel_button_y(r);
        // Top and bottom edges both count as hits; the first matching row ends the search.
        if (ry < top || ry > top + ED_PANEL_BUTTON_HEIGHT) continue;
        ed_tint_rect(place.x + (minus ? ED_PANEL_MINUS_X : ED_PANEL_PLUS_X), place.y + top, ED_PANEL_BUTTON_WIDTH,
                     ED_PANEL_BUTTON_HEIGHT);
        // The tint lasts as long as the button is held, but only the pass of the press reports a
        // row, so one click makes exactly one step.
        if (!(mouse_buttons_pressed & MOUSE_LEFT)) return 0;
        return minus ? r : r + ED_PANEL_ROWS;
    }
    return 0;
}

// Tells whether a held mouse button belongs to an open panel. Any button counts, since left picks
// rows and right drags.
i32 ed_panel_hit() {
    if (!mouse_buttons_held) return 0;
    // An open lodgement panel decides alone; the tile and object panels are not asked while it is
    // up.
    if (map_editor.lodgement_panel) return mouse_over(ed_object_panel_place) ? 1 : 0;
    if (map_editor.tile_panel && mouse_over(ed_tile_panel_place)) return 1;
    if (map_editor.object_panel && mouse_over(ed_object_panel_place)) return 1;
    return 0;
}

// --- The three panels ----------------------------------------------------------------------------

i32 ed_edit_tile_attributes() {
    // Tile 0 can't be edited. When the current tile is no longer valid the panel closes itself and
    // returns 0, before the table is indexed.
    if (editor_current_tile <= 0 || editor_current_tile >= terrain_tile_count || !terrain_tile_table) {
        map_editor.tile_panel = 0;
        return 0;
    }
    panel_pass(ed_tile_panel_place, terrain_tile_table[editor_current_tile], 12, draw_tile_rows,
               [](TerrainTile& t, Pick p, const PanelFont&) {
                   // Only a real change marks the tile file unsaved; rows that return false leave
                   // the flag alone.
                   if (apply_tile_row(t, p)) map_file_saved_flags[MAP_FILE_TILES] = 0;
                   const i32 selector = TILE_ROW_SELECTOR[p.row];
                   // With Shift held the field goes to the marked tiles too. It runs after the row
                   // was applied, so the copies get the new value.
                   if (selector >= 0 && plat_key_down(VK_SHIFT)) map_copy_tile_field_to_marked(selector);
               });
    return 1;
}

i32 ed_edit_object_attributes() {
    // Unlike tile 0, overlay 0 can be edited.
    if (editor_current_overlay < 0 || editor_current_overlay >= map_overlay_count || !map_overlay_table) {
        map_editor.object_panel = 0;
        return 0;
    }
    panel_pass(ed_object_panel_place, map_overlay_table[editor_current_overlay], 16, draw_object_rows,
               [](MapOverlay& o, Pick p, const PanelFont&) {
                   apply_object_row(o, p);
                   // The exit questions must know the overlays changed.
                   map_file_saved_flags[MAP_FILE_OVERLAYS] = 0;
                   ed_request_redraw();
               });
    return 1;
}

i32 ed_edit_lodgement_attributes() {
    const i32 row = map_editor.selected_lodgement;
    // The selection can outlive its record when the number in use shrinks; the panel then closes
    // and a redraw is requested.
    if (row < 0 || row >= lodgement_rows()) {
        map_editor.lodgement_panel = 0;
        ed_request_redraw();
        return 0;
    }
    panel_pass(ed_object_panel_place, lodgement_table[row], 17, draw_lodgement_rows,
               [](PlacementRecord& l, Pick p, const PanelFont& font) {
                   // A name is typed in the values' colour.
                   font.values(0, 64, 0);
                   // l remains the row chosen at the start of the pass, even when row 16 moves the
                   // selection; the newly selected record is drawn on the next pass.
                   apply_lodgement_row(l, p);
                   ed_request_redraw();
               });
    return 1;
}
