// The map editor's key commands and its file menu: L and S by the chosen
// file's kind, with the questions that merge a second map into the first.
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "map/editor_state.h"
#include "map/map_export.h"
#include "map/map_project.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "sim/objects.h"
#include "tools/editor_tiles.h"
#include "tools/map_editor.h"
#include "tools/map_editor_internal.h"
#include "tools/sector_images.h"

namespace {

using namespace map_editor_detail;

constexpr const char* FILE_FILTER = "ALL Map Files";
// chosen() writes up to this many bytes without knowing its target, so the arrays passed to it
// must have this size. Longer names are cut to 255 characters.
constexpr i32 PATH_SIZE = 256;

// The merge questions chain: tiles merged arm the sector question, sectors
// merged arm the map question; any other load disarms both.
enum MergeChain { MERGE_NONE, MERGE_SECTORS_NEXT, MERGE_MAP_NEXT };
MergeChain merge_chain = MERGE_NONE;

// Brings v into 0..count-1 for negative steps too: wrap(-1, 10) is (-1 + 10) % 10 = 9. An empty
// table gives 0, so a result of 0 does not prove that an entry exists.
i32 wrap(i32 v, i32 count) { return count <= 0 ? 0 : ((v % count) + count) % count; }

// dx and dy are directions (-1, 0 or 1) and scroll_step is the distance. The camera is clamped
// after both axes have moved.
void scroll(i32 dx, i32 dy) {
    MapEditorState& e = map_editor;
    editor_view_x += dx * e.scroll_step;
    editor_view_y += dy * e.scroll_step;
    clamp_camera();
    ed_request_redraw();
}

// scroll_step grows by one on each pass with a key held, so the view moves 1, then 2, then 3, and
// speeds up. view_keys sets it back to 0 once this returns false. Opposite keys cancel out but
// still count as held.
bool scroll_keys() {
    const bool left = plain('A'), right = plain('D'), up = plain('W'), down = plain('X');
    if (!(left || right || up || down)) return false;
    ++map_editor.scroll_step;
    scroll((right ? 1 : 0) - (left ? 1 : 0), (down ? 1 : 0) - (up ? 1 : 0));
    return true;
}

// A name chosen in a dialog, copied out of the dialogs' shared path.
bool chosen(const char* name, char* out) {
    if (!name) return false;
    std::snprintf(out, PATH_SIZE, "%s", name);
    return true;
}

// Ctrl+F over the preview: the art keeps the rows from the mouse down, and
// the lines measured from its top move up with it.
void cut_overlay_top() {
    // keep counts the rows from the mouse to the bottom. With a height of 100 and the mouse on row
    // 30, keep is 70 and cut is 30. A keep equal to the height means there is nothing above the
    // mouse to cut.
    MapOverlay* o = current_overlay();
    const i32 keep = ed_preview_height_under_mouse();
    if (!o || !o->pixels || keep <= 0 || keep >= o->height) return;
    const i32 cut = o->height - keep;
    // The kept rows move to the start of the same buffer. Source and target can overlap, hence
    // memmove. The width is unchanged, so rows stay o->width apart.
    std::memmove(o->pixels, o->pixels + static_cast<i64>(cut) * o->width,
                 static_cast<size_t>(keep) * static_cast<size_t>(o->width) * sizeof(u16));
    o->height = keep;
    // Both values are rows counted from the top of the art, so they drop by cut and stop at 0:
    // with a cut of 30, 50 becomes 20 and 10 becomes 0. Lowering mask_height also keeps the
    // remaining art in place on the map, since lodgement_at takes the top edge as y minus
    // mask_height.
    o->height_byte = static_cast<u8>(o->height_byte > cut ? o->height_byte - cut : 0);
    o->mask_height = static_cast<u8>(o->mask_height > cut ? o->mask_height - cut : 0);
    mark_unsaved(MAP_FILE_OVERLAYS);
}

// A cell counts as empty when it holds 0 or less, or a number past the sector table. Sector 0 is
// therefore refused as the filler: its cells would still count as empty.
void fill_empty_cells() {
    const i32 s = map_editor.current_sector;
    if (!map_cell_grid || s <= 0 || s >= map_sector_count) return;
    const i64 cells = static_cast<i64>(map_width_cells) * map_height_cells;
    for (i64 i = 0; i < cells; ++i)
        if (map_cell_grid[i] <= 0 || map_cell_grid[i] >= map_sector_count) map_cell_grid[i] = s;
    mark_unsaved(MAP_FILE_CELLS);
}

// The indices into the tables are reset along with them, or they would point at entries that are
// gone. The lodgements are not cleared here, so their file is the one kind left unmarked.
void clear_map_set() {
    if (!ed_ask("Clear The Entire Map Set?")) return;
    map_reset_tiles(1);
    map_reset_sectors(1);
    map_free_overlays();
    map_set_size(0, 0);
    map_editor.current_sector = 0;
    map_editor.carried_overlay = 0;
    map_editor.tile_strip_offset = 0;
    editor_current_tile = editor_current_overlay = 0;
    editor_view_x = editor_view_y = 0;
    for (i32 k = 0; k < MAP_FILE_KINDS; ++k)
        if (k != MAP_FILE_LODGEMENTS) mark_unsaved(k);
}

void reload_sector() {
    char name[PATH_SIZE];
    if (!chosen(plat_ask_open_file_name(FILE_FILTER, "Re-Load Sector..."), name)) return;
    ed_global_tile_replace = ed_ask("Do you wish to do\nGlobal Tile Replacements.");
    if (plat_classify_data_path(name) == FILE_KIND_TGA) {
        ed_generate_clip_layer_from_image(name, map_editor.current_sector);
        mark_unsaved(MAP_FILE_SECTORS);
        mark_unsaved(MAP_FILE_TILES);
    }
    if (ed_ask("Delete Unused Tiles?")) ed_delete_unused_tiles();
}

// The file is asked for first. A file that is not a TGA, or an empty overlay table, then ends the
// command without a change.
void reload_object() {
    char name[PATH_SIZE];
    if (!chosen(plat_ask_open_file_name(FILE_FILTER, "Re-Load An Object..."), name)) return;
    if (plat_classify_data_path(name) != FILE_KIND_TGA || !current_overlay()) return;
    ed_replace_overlay_image(name, editor_current_overlay);
    mark_unsaved(MAP_FILE_OVERLAYS);
}

// Keys that only move the view or choose what is current: they work while
// the tile animation runs.
void view_keys() {
    MapEditorState& e = map_editor;
    // Letting go of the scroll keys restarts the acceleration from 1.
    if (!scroll_keys()) e.scroll_step = 0;
    // key_once comes first so that the press is used up even with a modifier down. Tested the
    // other way round, holding Ctrl+Q and then letting go of Ctrl would step the sector.
    if (key_once('Q') && plain('Q')) step_sector(1);
    if (key_once('E') && plain('E')) step_sector(-1);
    if (key_once('Z')) {
        if (alt_down()) reset_zoom();
        else if (!ctrl_down() && !shift_down()) step_tile(1);
    }
    if (key_once('1')) step_overlay(1);
    if (key_once('2')) step_overlay(-1);
    if (key_once(VK_F1)) editor_class_view = !editor_class_view, ed_request_redraw();
    if (key_once(VK_F1 + 4)) e.tile_grid = !e.tile_grid;
}

// Each command below changes the map or its files: refused while the
// animation runs.
bool edit_key(i32 vk, bool when) {
    // The press is used up before the condition is looked at, so a key held with the wrong
    // modifier does not fire later when that modifier changes. The refusal message appears only
    // for a press that would have run the command.
    if (!key_once(vk) || !when) return false;
    return !refused_while_animating(ED_NOT_WHILE_ANIMATING);
}

void edit_keys() {
    MapEditorState& e = map_editor;
    // The modifiers are read once, so every command in this pass sees the same state, even after a
    // dialog has been open.
    const bool ctrl = ctrl_down(), alt = alt_down(), shift = shift_down();
    const bool plain_key = !ctrl && !alt && !shift;
    // C alone steps back through the tiles, with the strip.
    if (key_once('C')) {
        // Stepping back only changes what is current, so it is allowed during the animation,
        // unlike the modified forms. Among those, Ctrl wins over Alt and Alt over Shift.
        if (plain_key) {
            step_tile(-1);
        } else if (!refused_while_animating(ED_NOT_WHILE_ANIMATING)) {
            if (ctrl) ed_crop_map(), mark_unsaved(MAP_FILE_CELLS);
            else if (alt) ed_clear_all_marks();
            else ed_mark_sector_tiles();
            ed_request_redraw();
        }
    }
    if (edit_key('N', plain_key)) clear_map_set();
    // F without Ctrl or Alt does nothing here: drag_map reads it as a held key for the crop lines.
    // Ctrl+F cuts only with the mouse over the overlay preview, and Alt+F fills the empty cells.
    if (key_once('F') && (ctrl || alt) && !refused_while_animating(ED_NOT_WHILE_ANIMATING)) {
        if (ctrl && plat_mouse_in_rect(ED_OVERLAY_BOX_X, ED_OVERLAY_BOX_Y, ED_OVERLAY_BOX_X + ED_OVERLAY_BOX_W - 1,
                                       ED_OVERLAY_BOX_Y + ED_OVERLAY_BOX_H - 1))
            cut_overlay_top();
        else if (alt) fill_empty_cells();
    }
    if (key_once('S')) {
        // Toggling the snap changes no map data, so Alt+S skips the animation check that saving
        // goes through.
        if (alt) e.block_sector_snap = !e.block_sector_snap;
        else if (plain_key && !refused_while_animating(ED_NOT_WHILE_ANIMATING)) {
            char name[PATH_SIZE];
            if (chosen(plat_ask_save_file_name(FILE_FILTER, "Save An Editor File."), name)) ed_save_editor_file(name);
        }
    }
    if (key_once('M') && ctrl) editor_height_view = !editor_height_view, ed_request_redraw();
    if (edit_key(VK_F4, true) && ed_ask("Delete Unused Tiles?")) ed_delete_unused_tiles(), mark_unsaved(MAP_FILE_TILES);
    if (edit_key(VK_BACK, true) && ed_ask("Delete The Current Tile?")) {
        ed_delete_tile(editor_current_tile);
        // A step of 0 brings the index back into range after the table has shrunk. If tile 9 was
        // current and the count is now 9, it wraps to 0. step_sector(0) and step_overlay(0) below
        // do the same for their tables.
        step_tile(0);
        mark_unsaved(MAP_FILE_TILES);
    }
    if (edit_key(VK_DELETE, true) && current_overlay() && ed_ask("DELETE Object?")) {
        ed_delete_overlay();
        step_overlay(0);
        mark_unsaved(MAP_FILE_OVERLAYS);
    }
    if (edit_key(VK_F12, true)) {
        if (alt) {
            if (ed_ask("Delete Unused Sectors?")) ed_delete_unused_sectors(), step_sector(0), mark_unsaved(MAP_FILE_SECTORS);
        } else {
            ed_save_sector_tga();
        }
    }
    if (edit_key(VK_F12 - 1, true)) ed_save_all_sectors_tga();
    if (edit_key(VK_F12 - 2, true)) ed_open_all_sectors_tga(), ed_request_redraw();
    if (edit_key(VK_F1 + 1, true)) {
        if (alt) ed_brush_to_new_sector();
        else ed_build_tile_brush();
        ed_request_redraw();
    }
    if (edit_key('R', alt)) reload_sector();
    if (edit_key('O', alt)) reload_object();
    if (edit_key('L', plain_key)) {
        char name[PATH_SIZE];
        if (chosen(plat_ask_open_file_name(FILE_FILTER, "Open An Editor File."), name)) ed_open_editor_file(name);
    }
    if (edit_key('0', plain_key)) ed_associate_marked_tiles();
    if (edit_key('Y', true)) {
        if (ctrl) ed_link_tiles_from_remembered();
        else if (alt) ed_clear_tile_links();
        else ed_remember_sector();
    }
}

}  // namespace

namespace map_editor_detail {

// tile_strip_offset is the column of the current tile in the strip, so the first tile shown is the
// current one minus the offset. A step moves the column until it reaches an end, then the strip
// scrolls under it: from tile 12 in column 9, a step forward gives tile 13, still in column 9.
void step_tile(i32 by) {
    MapEditorState& e = map_editor;
    const i32 before = editor_current_tile;
    editor_current_tile = wrap(editor_current_tile + by, terrain_tile_count);
    if (by > 0 && editor_current_tile > before) e.tile_strip_offset += 1;
    else if (by < 0 && editor_current_tile < before) e.tile_strip_offset -= 1;
    else if (by != 0) e.tile_strip_offset = editor_current_tile == 0 ? 0 : STRIP_TILES - 1;
    if (e.tile_strip_offset > STRIP_TILES - 1) e.tile_strip_offset = STRIP_TILES - 1;
    // A column greater than the tile's index would make the strip start before tile 0.
    if (e.tile_strip_offset > editor_current_tile) e.tile_strip_offset = editor_current_tile;
    if (e.tile_strip_offset < 0) e.tile_strip_offset = 0;
}

void step_sector(i32 by) { map_editor.current_sector = wrap(map_editor.current_sector + by, map_sector_count); }

void step_overlay(i32 by) { editor_current_overlay = wrap(editor_current_overlay + by, map_overlay_count); }

}  // namespace map_editor_detail

// The two halves ask key_once about different keys. The first to ask uses up the press, so a key
// asked for in both would be lost to the second.
void ed_map_editor_file_menu() {
    view_keys();
    edit_keys();
}

void ed_open_editor_file(const char* chosen_name) {
    char name[PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", chosen_name ? chosen_name : "");
    // The chain is taken and disarmed before the file kind is known, so even an unrecognised file
    // breaks it. A full merge goes tiles, sectors, map, with a yes at each step; a no loads that
    // file as a replacement and ends the chain.
    const MergeChain armed = merge_chain;
    merge_chain = MERGE_NONE;
    switch (plat_classify_data_path(name)) {
    case FILE_KIND_TGA:
        ed_generate_map_from_image(name);
        break;
    case FILE_KIND_MAP:
        map_merge_mode = armed == MERGE_MAP_NEXT && map_width_cells > 1 && ed_ask("Merge New Map With Existing Map?");
        map_load_cell_grid(name);
        map_merge_mode = 0;
        break;
    case FILE_KIND_OCT:
        map_merge_mode = armed == MERGE_SECTORS_NEXT && map_sector_count > 1 &&
                         ed_ask("Merge New Sectors With Existing Sectors?");
        map_load_sector_file(name);
        // This reads the answer, so it must come before the mode is cleared. The mode is on only
        // around the load call and cannot leak into the next one.
        if (map_merge_mode) merge_chain = MERGE_MAP_NEXT;
        map_merge_mode = 0;
        break;
    case FILE_KIND_TIL:
        map_merge_mode = terrain_tile_count >= 2 && ed_ask("Merge New Tiles With Existing Tiles?");
        map_load_tile_file(name);
        if (map_merge_mode) merge_chain = MERGE_SECTORS_NEXT;
        map_merge_mode = 0;
        break;
    case FILE_KIND_OVL:
        map_load_overlay_file(name);
        break;
    case FILE_KIND_PRJ:
        // The loading state covers just the project load. The placements are rebuilt after the
        // editor is back in its running state.
        map_editor_active = MAP_EDITOR_LOADING_PROJECT;
        map_load_project(name);
        map_editor_active = MAP_EDITOR_RUNNING;
        ed_reload_placements();
        break;
    case FILE_KIND_LOD:
        map_load_lodgement_file(name);
        ed_reload_placements();
        break;
    default:
        return;
    }
    // What was current may be gone with the old tables.
    MapEditorState& e = map_editor;
    step_tile(0);
    step_sector(0);
    step_overlay(0);
    // carried_overlay is the overlay index plus one, with 0 for none, so the count itself is still
    // valid: with 5 overlays, 5 means index 4. selected_lodgement is a plain row number, hence the
    // different comparison below.
    if (e.carried_overlay > map_overlay_count) e.carried_overlay = 0;
    if (e.selected_lodgement >= static_object_count) e.selected_lodgement = -1;
    clamp_camera();
    ed_request_redraw();
}

void ed_save_editor_file(const char* chosen_name) {
    char name[PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", chosen_name ? chosen_name : "");
    switch (plat_classify_data_path(name)) {
    case FILE_KIND_TGA:
        if (!img_export_map_tga(name, map_width_cells * MAP_CELL_SIZE, map_height_cells * MAP_CELL_SIZE))
            plat_show_message("%s\nCould Not Be Saved.", name);
        break;
    case FILE_KIND_MAP: map_save_cell_grid(name); break;
    case FILE_KIND_OCT: map_save_sector_file(name); break;
    case FILE_KIND_TIL: map_save_tile_file(name); break;
    case FILE_KIND_OVL: map_save_overlay_file(name); break;
    case FILE_KIND_PRJ: map_save_project(name); break;
    case FILE_KIND_LOD:
        // The lodgements are noted as saved only when the save reports more than zero, so a failed
        // save leaves them marked as changed.
        if (map_save_lodgement_file(name) > 0) {
            lodgements_changed = 0;
            map_file_saved_flags[MAP_FILE_LODGEMENTS] = 1;
        }
        break;
    default: plat_show_message("Not A Valid File Type..."); break;
    }
}
