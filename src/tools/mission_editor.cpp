/*
 * Runs the mission editor as one blocking loop and draws its screen. ed_run_mission_editor reads
 * the global resources, then repeats a fixed pass: start_frame updates counts, zoom and carried
 * objects, draw_screen fills the frame buffer, present shows it, and the mouse and key commands
 * act on what was shown. All steps share mission_editor, whose selected row indexes object_table
 * and placement_table alike. Most helpers check a row or resource index before using it, because
 * commands and loads can leave it out of range. Once the exit is confirmed, end_editor frees the
 * session's data and zeroes the table counts.
 */
#include "tools/mission_editor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "ai/display_smoothing.h"
#include "ai/state_codes.h"
#include "host/clock.h"
#include "host/keys.h"
#include "host/window.h"
#include "map/editor_state.h"
#include "map/fog.h"
#include "map/res_reader.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound.h"
#include "media/sound_fx.h"
#include "platform/display.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "render3d/model.h"
#include "script/script_slots.h"
#include "shell/shell.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "tools/editor_resources.h"
#include "tools/map_editor.h"
#include "tools/mission_editor_internal.h"
#include "tools/mission_writer.h"
#include "tools/tool_common.h"
#include "ui/hud_view_input.h"
#include "ui/minimap.h"
#include "ui/package_table.h"
#include "ui/view_requests.h"
#include "ui/world_draw.h"

MissionEditorState mission_editor{};
HotSpotState ed_mission_hot_spot_state{-1, 0, -1};
i32 (*ed_global_resource_reader)() = ed_load_global_resources;

namespace mission_editor_detail {

namespace {

// The shortest time for one pass, which holds the loop to at most 50 passes a second.
constexpr u32 FRAME_MS = 20;
constexpr const char* BACKGROUND = "data\\editor\\lodgmenu.tga";
constexpr const char* VERSION_TEXT = "V-C.1";
// Both view corners are inclusive, hence the + 1: 453 - 17 + 1 gives 437 pixels across, and 507 -
// 25 + 1 gives 483 down.
constexpr i32 VIEW_W = ED_MISSION_VIEW_X1 - ED_MISSION_VIEW_X0 + 1;
constexpr i32 VIEW_H = ED_MISSION_VIEW_Y1 - ED_MISSION_VIEW_Y0 + 1;
// KNOB_X is the knob's place at zoom_steps 0; draw_screen adds the steps to it, one pixel per
// step.
constexpr i32 KNOB_X = 303, KNOB_Y = 520, KNOB_W = 7, KNOB_H = 24;
constexpr i32 ZOOM_STEP = 16;
constexpr i32 ATTRIBUTE_X = 646;
constexpr i32 GLOBAL_INFO_X = 602, GLOBAL_INFO_Y = 36, GLOBAL_INFO_STEP = 12;

Image background{};
// The zoom knob: a small raised grip, drawn from these rows.
u16 knob_pixels[KNOB_W * KNOB_H];
// Borrows knob_pixels, which is static storage, so unlike the background it must not be freed.
Image knob{};

// The number a placed object's secondary process was given, by object id:
// several numbers name the same behaviour, and the file keeps the number.
std::map<i32, i32> secondary_numbers;

// Builds a bevelled grip: the light test comes first, so the top right and bottom left corner
// pixels are light, and the dark edge covers only the rest of the right column and bottom row.
void make_knob() {
    const u16 light = img_pixel(26, 26, 28), face = img_pixel(18, 18, 20), dark = img_pixel(8, 8, 9);
    for (i32 y = 0; y < KNOB_H; ++y)
        for (i32 x = 0; x < KNOB_W; ++x)
            knob_pixels[y * KNOB_W + x] = (x == 0 || y == 0) ? light : (x == KNOB_W - 1 || y == KNOB_H - 1) ? dark : face;
    knob = Image{};
    knob.pixels = knob_pixels;
    knob.width = KNOB_W;
    knob.height = KNOB_H;
}

// The attribute has the compiler check the arguments against the format, which is parameter 3 with
// its values starting at 4.
void draw_text_at(i32 x, i32 y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void draw_text_at(i32 x, i32 y, const char* format, ...) {
    char text[256];
    va_list args;
    // The text is cut at 255 characters, so a long path or name cannot run past the buffer.
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    img_draw_text(text, x, y);
}

// Texts with Windows line ends are drawn with the line breaks alone.
void draw_lines(const char* text, i32 x, i32 y) {
    std::string s;
    for (const char* c = text; *c; ++c)
        if (*c != '\r') s += *c;
    img_draw_text(s.c_str(), x, y);
}

// Turns the zoom steps into the view's scale with a different slope on each side of 1: -51 steps
// give 1 - 51/153, about 0.67, while +50 steps give 1.5. The result is then snapped, and held to
// at least 1/32.
void update_scale() {
    MissionEditorState& e = mission_editor;
    f32 s = e.zoom_steps < 0 ? 1.0f + static_cast<f32>(e.zoom_steps) / 153.0f
                             : 1.0f + static_cast<f32>(e.zoom_steps) * 0.01f;
    hud_snap_zoom_to_32nds(&s);
    // The far left of the slider snaps to nothing, and every point in the
    // view is divided by the scale.
    if (s < 0.03125f) s = 0.03125f;
    e.scale = s;
}

// Moves zoom_steps toward its target by at most ZOOM_STEP a call and lands on it exactly: from 0
// to a target of 40 it goes 16, 32, 40. The last short step keeps it from swinging back and forth
// around the target.
void move_zoom() {
    MissionEditorState& e = mission_editor;
    if (e.zoom_steps < e.zoom_target)
        e.zoom_steps = e.zoom_target - e.zoom_steps < ZOOM_STEP ? e.zoom_target : e.zoom_steps + ZOOM_STEP;
    else if (e.zoom_steps > e.zoom_target)
        e.zoom_steps = e.zoom_steps - e.zoom_target < ZOOM_STEP ? e.zoom_target : e.zoom_steps - ZOOM_STEP;
    update_scale();
}

bool has_map() { return map_cell_grid && map_width_cells > 0 && map_height_cells > 0; }

// Paints from back to front: sea, terrain, then the objects. The clip rectangle is narrowed to the
// view for terrain and objects, and must be widened again at the end or later drawing would be cut
// to the view.
void draw_map_view() {
    const MissionEditorState& e = mission_editor;
    tool_draw_sea(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H, e.view_x, e.view_y, e.scale,
                  map_width_cells * MAP_CELL_SIZE, map_height_cells * MAP_CELL_SIZE);
    img_set_clip_rect(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H);
    if (has_map()) {
        // The author sees the tiles as they are, whatever the player's
        // effects setting says.
        const i32 water_effects = water_effect_enabled;
        water_effect_enabled = 0;
        // Only a scale of exactly 1 takes the unscaled draw; any other value goes through the
        // zoomed one.
        if (e.scale == 1.0f)
            map_draw_terrain(e.view_x, e.view_y, ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H);
        else
            map_draw_terrain_zoomed(e.view_x, e.view_y, ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H, e.scale);
        // Puts the player's own setting back, so the change lasts for this terrain draw alone.
        water_effect_enabled = water_effects;
    }
    if (object_count > 0) {
        // Stored as the row plus one, which leaves 0 to mean no selection; end_editor writes that
        // 0.
        editor_selected_row = e.selected + 1;
        // The display positions are brought up to date before any of the three layers is drawn, so
        // all of them show an object at the same place.
        ai_smooth_all_display_positions();
        ++world_draw_frame_counter;
        view_draw_object_layer_a(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H, e.view_x, e.view_y, e.scale);
        view_draw_world_objects(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H, e.view_x, e.view_y, e.scale);
        view_draw_object_layer_b(ED_MISSION_VIEW_X0, ED_MISSION_VIEW_Y0, VIEW_W, VIEW_H, e.view_x, e.view_y, e.scale);
    }
    img_set_clip_rect(0, 0, display_width, display_height);
}

// Null when the list is not loaded or the index lies outside it. The pointer goes straight into
// the table, so it must not be kept across reload_global_resources, which frees the list.
ResourceDef* current_global() {
    if (!editor_global_resource_table || ed_current_global_resource < 0 ||
        ed_current_global_resource >= editor_global_resource_count)
        return nullptr;
    return &editor_global_resource_table[ed_current_global_resource];
}
// The same rule for the mission's own resource table: null for an index outside 0 to
// resource_def_count - 1.
ResourceDef* current_mission_resource() {
    if (ed_current_mission_resource < 0 || ed_current_mission_resource >= resource_def_count) return nullptr;
    return &resource_def_table[ed_current_mission_resource];
}

void draw_global_info() {
    const ResourceDef* r = current_global();
    if (!r) return;
    const i32 g = ed_current_global_resource;
    // The info table runs parallel to the resource table and shares its index. Without it the
    // ordnance names stay blank and the Ranges and Cost lines are left out.
    const EdResourceInfo* info = editor_global_resource_info ? &editor_global_resource_info[g] : nullptr;
    i32 y = GLOBAL_INFO_Y;
    // Hands out the y of the next line and steps past it, 36, then 48, then 60, so the lines below
    // close up when some are skipped.
    const auto line = [&y]() {
        const i32 at = y;
        y += GLOBAL_INFO_STEP;
        return at;
    };
    draw_text_at(GLOBAL_INFO_X, line(), "Component Type: %s",
                 r->type >= 0 && r->type < DEF_TYPE_NAMED_COUNT ? def_type_display_names[r->type] : "");
    draw_text_at(GLOBAL_INFO_X, line(), "Motion Speed: %f", static_cast<f64>(r->speed));
    draw_text_at(GLOBAL_INFO_X, line(), "Visual Range: %d", r->visual_range);
    static constexpr const char* ordnance_labels[DEF_ORDNANCE_SLOTS] = {
        "Air to Air: %.*s", "Air To Gnd: %.*s", "Gnd TO Air: %.*s", "Gnd TO Armor: %.*s", "Gnd TO Troop: %.*s"};
    for (i32 k = 0; k < DEF_ORDNANCE_SLOTS; ++k) {
        // The name is printed with DEF_NAME_SIZE as its precision, so one that fills its field
        // without a terminator is not read past its end.
        const char* name = info ? info->ordnance_name[k] : "";
        char text[96];
        std::snprintf(text, sizeof text, ordnance_labels[k], DEF_NAME_SIZE, name);
        img_draw_text(text, GLOBAL_INFO_X, line());
    }
    if (info) {
        // The first four numbers come from the info entry; the fifth is the definition's visual
        // range.
        draw_text_at(GLOBAL_INFO_X, line(), "Ranges: %d %d %d %d %d", info->ranges[0], info->ranges[1], info->ranges[2],
                     info->ranges[3], r->visual_range);
        // Each ordnance slot's supply cost.
        draw_text_at(GLOBAL_INFO_X, line(), "Cost: %d %d %d %d %d", info->ordnance_value[0][3],
                     info->ordnance_value[1][3], info->ordnance_value[2][3], info->ordnance_value[3][3],
                     info->ordnance_value[4][3]);
    }
    draw_text_at(GLOBAL_INFO_X, line(), "Stealth Factor %d Percent", r->stealth_factor);
}

void draw_attributes() {
    const MissionEditorState& e = mission_editor;
    // The selection may point at a freed or missing row, for instance after a removal, and neither
    // table may be read then.
    if (!obj_live_row(e.selected) || object_count <= 0) return;
    const ObjectRecord& o = object_table[e.selected];
    const PlacementRecord& p = placement_table[e.selected];
    char text[160];
    if (const ResourceDef* d = def_of_row(e.selected)) draw_text_at(674, 232, "%.*s", DEF_NAME_SIZE, d->name);
    draw_text_at(680, 248, "%.*s", static_cast<i32>(sizeof o.name_flag), o.name_flag);
    // Text row k sits at 290 + 17k, as row 4 does at 358, except that some start 6 or 7 pixels
    // higher. Rows 3, 8 and 10 are among these, and their texts have a line break and need the
    // room.
    static constexpr i32 rows_y[ED_ATTRIBUTE_ROWS] = {290, 307, 324, 334, 358, 369, 392, 409,
                                                      420, 437, 454, 477, 494, 511, 528, 545};
    for (i32 k = 0; k < ED_ATTRIBUTE_ROWS; ++k) {
        ed_attribute_text(k, text, sizeof text);
        img_draw_text(text, ATTRIBUTE_X, rows_y[k]);
    }
    // Script number 0 means none. The script mode picks the file prefix: number 12 shows as
    // CBMS0012.QWS in modes 3 to 5 and as SBMS0012.QWS in the others.
    if (o.script_number == 0) img_draw_text("NO SBMS Assigned", ATTRIBUTE_X, 562);
    else draw_text_at(ATTRIBUTE_X, 562, o.script_mode >= 3 && o.script_mode <= 5 ? "CBMS%04d.QWS" : "SBMS%04d.QWS", o.script_number);
    static constexpr const char* modes[] = {"In Area", "If Attacked", "If Destroyed", "C&C Commands", "Second C&C", "SkirmishAI"};
    // Modes 0 to 5 are named triggers; other values are shown as a time worked out from the mode,
    // so mode 6 shows 0 and mode 7 shows (35 - 30) * 20 = 100.
    if (o.script_mode >= 0 && o.script_mode <= 5) draw_text_at(ATTRIBUTE_X, 579, "M-Trigger=%s", modes[o.script_mode]);
    else draw_text_at(ATTRIBUTE_X, 579, "M-Time=%d", (o.script_mode * 5 - 30) * 20);
    // carrier holds the carrying row plus one, so 0, for no carrier, becomes -1 here.
    const i32 parent = o.carrier - 1;
    if (obj_live_row(parent))
        draw_text_at(604, 592, "Parent = %.*s", static_cast<i32>(sizeof o.name_flag), object_table[parent].name_flag);
    if (o.lodge_extra[1]) draw_text_at(604, 592, "Link = %d", o.lodge_extra[1]);
    draw_text_at(547, 548, "%d", e.selected);
    draw_text_at(472, 573, "RID = %d", p.object_id);
    draw_text_at(472, 593, "X=%d Y=%d", static_cast<i32>(p.x), static_cast<i32>(p.y));
}

void draw_texts() {
    const MissionEditorState& e = mission_editor;
    img_draw_text(night_mission ? "ON" : "OFF", 172, 15);
    static constexpr const char* tilesets[] = {"Global", "Desert", "Snow", "Jungle"};
    if (ed_tileset >= 0 && ed_tileset <= 3) img_draw_text(tilesets[ed_tileset], 200, 15);
    draw_text_at(0, 590, "%d", camera_fix_f);
    draw_text_at(516, 502, "%3d", e.units_per_group);
    draw_text_at(472, 523, "%3d", e.placed_units);
    img_draw_text(VERSION_TEXT, 770, 12);
    draw_text_at(166, 572, "Current Map File = %s", mission_project_path);
    draw_text_at(166, 588, "Current Menu File= %s", mission_menu_page);
    if (mission_description_present) {
        // The title is what stands between the description's first two quotes.
        const char* open = std::strchr(mission_description, '"');
        const char* close = open ? std::strchr(open + 1, '"') : nullptr;
        // Prints the title in place through the precision, leaving out both quotes: with quotes at
        // positions 0 and 6 it takes 5 characters. Nothing is drawn if the second quote is
        // missing.
        if (close) draw_text_at(20, 560, "%.*s", static_cast<i32>(close - open - 1), open + 1);
    }
    draw_global_info();
    draw_attributes();
}

}  // namespace

i32 kind_of_file(const char* name) {
    char copy[PATH_SIZE];
    std::snprintf(copy, sizeof copy, "%s", name);
    return plat_classify_data_path(copy);
}

// Blocks the editor while the key is down. It draws nothing itself, so the picture already in the
// frame buffer stays on screen.
void wait_for_release(i32 vk) {
    while (plat_key_down(vk)) {
        present();
        plat_pump_frame();
    }
}

// The range test comes first, so object_table is read only for a row within the used rows.
bool mission_row(i32 row) {
    return row >= static_object_count && row < obj_used_rows() && object_table[row].def != DEF_NONE &&
           !obj_row_is_free(row);
}

i32 first_marked_row() {
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (mission_row(r) && object_table[r].selection > 0) return r;
    return -1;
}

// The flag alone is not enough: the marked rows may have been removed since it was set, and
// callers rely on first_marked_row finding one.
bool multi_object_mode() { return editor_has_selection != 0 && first_marked_row() >= 0; }

// Undoes the view's offset and scale: with view_x 1000, scale 0.5 and the mouse 100 pixels inside
// the view, x becomes 1000 + 100 / 0.5 = 1200. It does not check that the mouse is in the view.
void point_under_mouse(i32* x, i32* y) {
    const MissionEditorState& e = mission_editor;
    *x = e.view_x + static_cast<i32>(static_cast<f32>(mouse_x - ED_MISSION_VIEW_X0) / e.scale);
    *y = e.view_y + static_cast<i32>(static_cast<f32>(mouse_y - ED_MISSION_VIEW_Y0) / e.scale);
}

// Depends on the zoom: 16 at scale 1 and 9 at scale 0.5.
i32 pick_distance() { return static_cast<i32>(14.0f * mission_editor.scale + 2.0f); }

// Tests a square around the point, with the reach itself excluded: at scale 1 an object 15 away on
// an axis counts and one 16 away does not. Where several objects overlap, the lowest row wins, not
// the nearest.
i32 object_at(i32 x, i32 y) {
    const i32 reach = pick_distance();
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!mission_row(r)) continue;
        const i32 dx = static_cast<i32>(placement_table[r].x - static_cast<f32>(x));
        const i32 dy = static_cast<i32>(placement_table[r].y - static_cast<f32>(y));
        if ((dx < 0 ? -dx : dx) < reach && (dy < 0 ? -dy : dy) < reach) return r;
    }
    return -1;
}

void centre_on(i32 row) {
    MissionEditorState& e = mission_editor;
    // The selection is set even for a row outside the table; only the view stays put in that case.
    // That is why readers of selected check it themselves.
    e.selected = row;
    if (!obj_row_in_table(row)) return;
    // Puts the object 160 world units right of and below the view's top left corner.
    e.view_x = static_cast<i32>(placement_table[row].x) - 160;
    e.view_y = static_cast<i32>(placement_table[row].y) - 160;
}

i32 reload_global_resources() {
    ed_free_global_resources();
    // The new list may be shorter, so the index goes back to the first entry before anything uses
    // it.
    ed_current_global_resource = 0;
    return ed_global_resource_reader();
}

void show_help_page() {
    static constexpr const char* help_text =
        "Features for Mission Editor:\r\nResources are Loaded From the Global Resource File \"global.res\""
        "\r\nAdd a Resource to a mission before trying to Use it.\r\n\r\nControl+Left Mouse = Place a Resource in "
        "the Map.\r\nControl+Right Mouse = Remove a Resource in the Map.\r\n\r\nAlt+Left Mouse = Parent A "
        "Resource.\r\nAlt+Right Mouse = Un-Parent A Resource.\r\n\r\nUse the LEft Mouse Button in the Attributes "
        "fields to\r\nSet the Appropriate attributes.\r\n\r\n\r\n";
    // Tints the picture already in the frame buffer, so the help text stands over the editor's
    // last frame.
    img_tint_rect(0, 0, display_width, display_height, -18, -18, -18);
    tool_select_text_font();
    img_draw_text("Help Me!!!", 50, 30);
    draw_lines(help_text, 50, 60);
    present();
    // The page stays until a fresh Space.
    wait_for_release(VK_SPACE);
    // Runs only after any Space held on entry is up; otherwise that press would close the page at
    // once.
    do {
        present();
        plat_pump_frame();
    } while (!plat_key_down(VK_SPACE));
    // Waits out the closing press as well, so the editor does not resume with Space still down.
    wait_for_release(VK_SPACE);
}

// Fills the frame buffer only; ed_run_mission_editor presents it after the rubber band step.
void draw_screen() {
    MissionEditorState& e = mission_editor;
    // The background is optional: if it was not loaded, the buffer is cleared so that nothing of
    // the last frame shows through.
    if (background.pixels) img_blit_keyed(&background, 0, 0);
    else plat_clear_frame_buffer();
    img_set_clip_rect(0, 0, display_width, display_height);
    tool_select_text_font();
    img_blit_clipped(&knob, KNOB_X + e.zoom_steps, KNOB_Y);
    draw_map_view();
    ed_draw_resource_preview(ED_PREVIEW_X, ED_GLOBAL_PREVIEW_Y, ED_PREVIEW_SIDE, ED_PREVIEW_SIDE, current_global());
    ed_draw_resource_preview(ED_PREVIEW_X, ED_MISSION_PREVIEW_Y, ED_PREVIEW_SIDE, ED_PREVIEW_SIDE,
                             current_mission_resource());
    // Tints and texts lie all over the screen, so the clip is set to the full display again,
    // whatever the previews left behind.
    img_set_clip_rect(0, 0, display_width, display_height);
    ed_draw_hot_spot_tint(ed_hot_spot_table, ed_mission_hot_spot_state);
    draw_texts();
}

void present() {
    if (tool_frame_hook) tool_frame_hook();
    plat_present_frame();
}

}  // namespace mission_editor_detail

using namespace mission_editor_detail;

namespace {

// The position in each of these name tables is the value stored in the object or its placement, so
// an entry cannot be moved or dropped without changing what existing missions show.
constexpr const char* package_roles[] = {"No pck", "Leader", "Subordinate", "Protector", "Supplier", "Follower", "Com-Link", "none"};
constexpr const char* target_idents[] = {"None", "Sattelite", "Visual/Radar", "Air Recon", "Ground Recon"};
constexpr const char* owners[] = {"Generic", "Friendly", "Enemy", "None"};
constexpr const char* transport_flags[] = {"NONE", "Transport", "Supply", "Pre-Lodge", "Set-Lodge"};
constexpr const char* primary_commands[] = {
    "No Command", "Attack", "Patrol in Location", "Move", "Sabotage", "Return To Base", "Support/Protect",
    "Search and Destroy", "Move", "Patrol", "Move/Base", "Build", "Drop", "Suicide Attack", "Move Supply", "Stage",
    "Sabotage", "Drop Supply", "Supply Location", "ATTACK TRIGGER", "", "Supply A Unit",
};
constexpr const char* identifications[] = {"Un Identified", "Identified", "mine-killer", "Id-mine-kill"};
// SHOWN_MAX is the largest value kept as it is, and ABOVE is the one value that stands for
// everything higher: a primary command of 25 becomes 20, and an identification of 7 becomes 3.
constexpr i32 PRIMARY_SHOWN_MAX = 19, PRIMARY_ABOVE = 20;
constexpr i32 PACKAGE_TYPE_ABOVE = PACKAGE_MAX;
constexpr i32 IDENTIFICATION_SHOWN_MAX = 2, IDENTIFICATION_ABOVE = 3;

// N is deduced from the table, so the range check follows when names are added. A value outside it
// gives an empty string, never null, and can go straight into a format.
template <i32 N>
const char* name_in(const char* const (&names)[N], i32 v) {
    return v >= 0 && v < N ? names[v] : "";
}

// Returns one shared static buffer that the next call overwrites, so the name must be used or
// copied before asking for another.
const char* state_name(i32 code) {
    static char name[STATE_NAME_SIZE + 1];
    if (code < 0 || code >= STATE_SLOT_COUNT) return "";
    std::memcpy(name, state_name_table[code], STATE_NAME_SIZE);  // a full-width name has no terminator
    name[STATE_NAME_SIZE] = '\0';
    return name;
}

}  // namespace

void ed_reset_mission_editor() {
    // Zeroes every word first; the lines below set only those that must start otherwise.
    mission_editor = MissionEditorState{};
    MissionEditorState& e = mission_editor;
    // The first row after the map's lodgements, which is where placed mission objects begin. It
    // may still be empty, so readers check it.
    e.selected = static_object_count;
    e.units_per_group = 1;
    // Matches no resource index, so the first start_frame counts the placed units.
    e.counted_resource = -1;
    e.scale = 1.0f;
    e.last_mouse_x = mouse_x;
    e.last_mouse_y = mouse_y;
    ed_current_global_resource = 0;
    ed_current_mission_resource = 0;
    ed_hot_spot_reset(&ed_mission_hot_spot_state);
    // Object ids can come up again in another mission, so numbers remembered from the last session
    // must go.
    secondary_numbers.clear();
    editor_has_selection = 0;
    ed_mission_source_path[0] = '\0';
    ed_forget_kept_lodgements();
}

i32 ed_secondary_process_of(i32 row) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    if (!o.secondary_process) return 0;
    const auto known = secondary_numbers.find(o.id);
    // The remembered number counts only while it still names the behaviour the object has; if the
    // process was changed elsewhere, the table search decides. If numbers 3 and 7 share a
    // behaviour, an object set to 7 gives 7 here, while one read from a file gives 3.
    if (known != secondary_numbers.end() && ai_secondary_state_of(known->second) == o.secondary_process) return known->second;
    // Read from a file: the first number that names the behaviour.
    for (i32 k = 1; k < SECONDARY_STATE_COUNT; ++k)
        if (secondary_state_table[k].process == o.secondary_process) return k;
    return 0;
}

// Index 0 clears both the behaviour and the remembered number. Setting the object's process
// directly would lose which of several equal numbers was chosen.
void ed_set_secondary_process(i32 row, i32 index) {
    if (!obj_row_in_table(row)) return;
    ObjectRecord& o = object_table[row];
    o.secondary_process = index ? ai_secondary_state_of(index) : nullptr;
    if (index) secondary_numbers[o.id] = index;
    else secondary_numbers.erase(o.id);
}

void ed_attribute_text(i32 k, char* out, i32 size) {
    // Emptied first, so a dead row or an unknown k leaves a valid empty text; size must therefore
    // be at least 1. Longer texts are cut to fit.
    out[0] = '\0';
    const i32 row = mission_editor.selected;
    if (!obj_live_row(row)) return;
    // Not const, because three of the cases below write a folded value back into the object.
    ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    switch (k) {
    case ED_ATTR_STATE: std::snprintf(out, static_cast<size_t>(size), "AI = %s", state_name(p.initial_state)); break;
    case ED_ATTR_TRANSPORT: {
        // lodge_time is used here as the transport's object id, with 0 for none, and the lookup's
        // result as its row.
        const i32 carrier = p.lodge_time ? obj_find_by_id(p.lodge_time) : 0;
        if (carrier > 0) std::snprintf(out, static_cast<size_t>(size), "%.*s", static_cast<i32>(sizeof o.name_flag), object_table[carrier].name_flag);
        else std::snprintf(out, static_cast<size_t>(size), "No Transport ID");
        break;
    }
    case ED_ATTR_PACKAGE_ROLE: std::snprintf(out, static_cast<size_t>(size), "%s", name_in(package_roles, o.lodge_extra[0])); break;
    case ED_ATTR_SECONDARY_TARGET:
        std::snprintf(out, static_cast<size_t>(size), "Secondary Target\nID = %s", name_in(target_idents, p.target_heading));
        break;
    case ED_ATTR_OWNER: std::snprintf(out, static_cast<size_t>(size), "Owner = %s", name_in(owners, p.side)); break;
    case ED_ATTR_NOTHING: std::snprintf(out, static_cast<size_t>(size), "Nothing"); break;
    case ED_ATTR_TRANSPORT_FLAGS:
        // A value past the table is shown as its number, so it stays visible instead of going
        // blank.
        if (o.carry_state < std::size(transport_flags)) std::snprintf(out, static_cast<size_t>(size), "Trans Flags = %s", transport_flags[o.carry_state]);
        else std::snprintf(out, static_cast<size_t>(size), "Trans Flags = %d", o.carry_state);
        break;
    case ED_ATTR_HIT_SHIELD: std::snprintf(out, static_cast<size_t>(size), "Hit Shield = %d", o.hit_shield); break;
    case ED_ATTR_PRIMARY_COMMAND:
        if (o.primary_command > PRIMARY_SHOWN_MAX) o.primary_command = PRIMARY_ABOVE;
        std::snprintf(out, static_cast<size_t>(size), "Primary\nCmd = %s", name_in(primary_commands, o.primary_command));
        break;
    case ED_ATTR_PARTICLE: std::snprintf(out, static_cast<size_t>(size), "Particle = %s", fx_script_name(o.particle_script)); break;
    case ED_ATTR_PACKAGE_TYPE:
        // The name table holds PACKAGE_MAX names: the value past it names none.
        if (o.package_data >= PACKAGE_TYPE_ABOVE) o.package_data = PACKAGE_TYPE_ABOVE;
        // After the fold the value can equal PACKAGE_MAX, one past the last entry, so the index is
        // checked again before the table is read.
        std::snprintf(out, static_cast<size_t>(size), "Package Type =\n%.*s", PACKAGE_NAME_SIZE,
                      o.package_data >= 0 && o.package_data < PACKAGE_MAX ? package_table[o.package_data].name : "");
        break;
    case ED_ATTR_SECONDARY_PROCESS: {
        const i32 v = ed_secondary_process_of(row);
        // Secondary numbers are one above the state codes because 0 means none: number 5 takes the
        // name of state 4.
        if (v == 0) std::snprintf(out, static_cast<size_t>(size), "AI 2: None");
        else std::snprintf(out, static_cast<size_t>(size), "AI 2: %s", state_name(v - 1));
        break;
    }
    case ED_ATTR_IDENTIFICATION:
        if (o.identification > IDENTIFICATION_SHOWN_MAX) o.identification = IDENTIFICATION_ABOVE;
        std::snprintf(out, static_cast<size_t>(size), "%s", name_in(identifications, o.identification));
        break;
    case ED_ATTR_ALTITUDE: std::snprintf(out, static_cast<size_t>(size), "Altitude = %d", p.altitude); break;
    case ED_ATTR_HEADING: std::snprintf(out, static_cast<size_t>(size), "Heading = %d", p.heading); break;
    case ED_ATTR_UNITS: std::snprintf(out, static_cast<size_t>(size), "Units = %d", o.unit_count); break;
    default: break;
    }
}

namespace {

// Brings the editor's words up to date before anything is drawn, so counts, positions and scale
// all belong to the frame about to be shown.
void start_frame() {
    MissionEditorState& e = mission_editor;
    // 1. The units placed of the current mission resource, when it changed.
    if (e.counted_resource != ed_current_mission_resource) {
        e.counted_resource = ed_current_mission_resource;
        // Summed only when the resource changes, not every frame; code that alters the groups must
        // adjust the count or set counted_resource to -1.
        e.placed_units = ed_sum_group_sizes_of_type(ed_current_mission_resource);
    }
    // 2. I with the right button: every placed object follows the mouse.
    const i32 dx = mouse_x - e.last_mouse_x, dy = mouse_y - e.last_mouse_y;
    e.last_mouse_x = mouse_x;
    e.last_mouse_y = mouse_y;
    if (plat_key_down('I') && (mouse_buttons_held & MOUSE_RIGHT) && (dx || dy)) {
        for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
            if (!mission_row(r)) continue;
            placement_table[r].x += static_cast<f32>(dx);
            placement_table[r].y += static_cast<f32>(dy);
        }
    }
    // 3. Alt+Z: back to scale 1; the zoom eases toward its target.
    if (plat_key_down('Z') && alt_down()) e.zoom_target = 0;
    move_zoom();
    // Comes after the move above, so carried objects take their places from where their carriers
    // now stand.
    obj_place_carried_at_offsets();
}

void end_editor() {
    if (background.pixels) plat_free_ptr(background.pixels);
    // Drops the freed pointer, so a later session whose background fails to load falls back to
    // clearing the screen.
    background = Image{};
    ed_free_global_resources();
    hud_reset_package_tables();
    fog_mode = FOG_MODE_OFF;
    snd_stop_all_streams();
    fog_free_grids();
    shell_free_mission_data();
    scr_free_all_scripts();
    def_unload_all();
    mdl_free_all();
    obj_reset_tables();
    // With the counts at zero, loops and range checks over these tables find no rows left from the
    // mission.
    object_count = 0;
    static_object_count = 0;
    resource_def_count = 0;
    plat_free_tagged(ALLOC_TAG_GLOBAL_RESOURCES);
    editor_selected_row = 0;
    tool_free_sea();
    editor_has_selection = 0;
    // Nothing of the mission opened goes into a later save.
    ed_mission_source_path[0] = '\0';
    ed_forget_kept_lodgements();
    mission_editor_active = 0;
    // Replaces the editor's last picture with an empty frame before control returns to the caller.
    plat_clear_frame_buffer();
    present();
}

}  // namespace

i32 ed_run_mission_editor() {
    img_set_text_shadow(0, 0, 0);
    mission_editor_active = 1;
    ed_reset_mission_editor();
    update_scale();
    // Fails before the background is loaded, so only the active flag needs undoing. The result is
    // 1 here too, the same as after a normal exit.
    if (ed_global_resource_reader() != 0) {
        mission_editor_active = 0;
        return 1;
    }
    if (img_image_exists(BACKGROUND) && img_load_image(BACKGROUND, &background))
        background.colour_key = background.pixels[0];
    make_knob();
    tool_select_text_font();
    current_cursor_kind = CURSOR_DEFAULT;
    // A button still held from before the editor opened would otherwise act as a command in the
    // first pass.
    tool_wait_for_buttons_up();
    // Set only around the loop, which is the part that polls for a close request and asks.
    close_box_asks = 1;

    for (;;) {
        const u32 start = host_tick_ms();
        start_frame();
        draw_screen();
        // 5. The rubber band marks objects; Shift moves them instead.
        if (!shift_down()) hud_update_editor_drag_box(1);
        present();
        plat_pump_frame();
        snd_service();
        const u32 spent = host_tick_ms() - start;
        // Sleeps for what is left of the 20 ms: 8 after a pass that took 12, and nothing after a
        // slower one, where the unsigned difference would wrap to a huge wait.
        if (spent < FRAME_MS) host_sleep_ms(FRAME_MS - spent);
        // 7. In multi-object mode a marked object is always the selection.
        if (multi_object_mode() &&
            (!obj_row_in_table(mission_editor.selected) || object_table[mission_editor.selected].selection <= 0))
            mission_editor.selected = first_marked_row();
        // The commands run after the selection has been settled, so in multi-object mode they
        // start from a marked row. Their effects show in the next pass.
        ed_mission_editor_mouse();
        ed_mission_editor_keys();
        // Escape and the window's close box ask the same question.
        if ((key_once(VK_ESCAPE) || plat_take_close_request()) && ed_ask("Still Want To Exit?")) break;
    }
    close_box_asks = 0;
    end_editor();
    return 1;
}
