// The mission editor's mouse commands: the hot-spot table and what each row does.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ai/state_codes.h"
#include "host/keys.h"
#include "map/res_reader.h"
#include "platform/file_dialog.h"
#include "platform/input.h"
#include "shell/modal.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "tools/editor_resources.h"
#include "tools/map_editor.h"
#include "tools/mission_editor.h"
#include "tools/mission_editor_internal.h"

namespace {

using namespace mission_editor_detail;

constexpr i32 V_X0 = ED_MISSION_VIEW_X0, V_Y0 = ED_MISSION_VIEW_Y0, V_X1 = ED_MISSION_SPOT_X1, V_Y1 = ED_MISSION_SPOT_Y1;
// These values number the rows of mission_kinds, so the two must keep the same order: CTRL is 2
// and row 2 is the one that names VK_CONTROL. A new kind needs an entry in both.
enum : i32 { HELD = 0, CLICKED = 1, CTRL = 2, ALT = 3, SHIFT = 4, T_HELD = 5, B_HELD = 6 };
enum : i32 { LEFT = HOT_SPOT_LEFT, RIGHT = HOT_SPOT_RIGHT };

constexpr u32 modifier_keys[] = {VK_CONTROL, VK_MENU, VK_SHIFT, 'T', 'B'};
// One bit for each entry of modifier_keys, five bits in all. A sixth modifier key needs the mask
// widened to 0x3F.
constexpr u32 ANY_MODIFIER = 0x1F;
constexpr HotSpotKind mission_kinds[] = {
    {0, ANY_MODIFIER, HOT_SPOT_HELD},
    {0, ANY_MODIFIER, HOT_SPOT_REPEATING},
    {VK_CONTROL, 0, HOT_SPOT_CLICKED},
    {VK_MENU, 0, HOT_SPOT_CLICKED},
    {VK_SHIFT, 0, HOT_SPOT_BY_FLAG},
    {'T', 0, HOT_SPOT_CLICKED},
    {'B', 0, HOT_SPOT_CLICKED},
};
constexpr i32 REPEAT_AFTER = 10;
constexpr i32 VIEW_STEP = 32;
constexpr i32 ZOOM_ORIGIN = 306;
constexpr i16 HEADING_STEP = 10;

constexpr HotSpotRow button(i32 x1, i32 y1, i32 x2, i32 y2, i32 kind = CLICKED) { return {x1, y1, x2, y2, kind, LEFT, 1}; }
constexpr HotSpotRow view(i32 kind, i32 b) { return {V_X0, V_Y0, V_X1, V_Y1, kind, b, 0}; }
// Altitude and heading change every frame their buttons are held.
constexpr i32 attribute_kind(i32 k) { return k == ED_ATTR_ALTITUDE || k == ED_ATTR_HEADING ? HELD : CLICKED; }
// k is both the place in the column and the attribute number: act subtracts the first minus row
// from the row it gets and passes the rest on as the attribute. The rectangle moves down by
// ED_ATTRIBUTE_STEP for each k.
constexpr HotSpotRow minus(i32 k) {
    return button(ED_ATTRIBUTE_MINUS_X, ED_ATTRIBUTE_Y + ED_ATTRIBUTE_STEP * k, 619, 292 + ED_ATTRIBUTE_STEP * k, attribute_kind(k));
}
constexpr HotSpotRow plus(i32 k) {
    return button(ED_ATTRIBUTE_PLUS_X, ED_ATTRIBUTE_Y + ED_ATTRIBUTE_STEP * k, 641, 292 + ED_ATTRIBUTE_STEP * k, attribute_kind(k));
}

}  // namespace

// A row's position here is the number the scan returns and act switches on, so the order must
// match the ED_MSPOT_ values. The sixteen minus rows and the sixteen plus rows must each stay
// together and in attribute order, because act works out the attribute from the distance to the
// first of them. The view rows share one rectangle and differ only in kind and mouse button. An
// empty row closes the table.
const HotSpotRow ed_hot_spot_table[ED_MISSION_HOT_SPOT_ROWS + 1] = {
    button(48, 7, 66, 16, HELD), button(70, 7, 84, 16, HELD), button(2, 21, 12, 39, HELD), button(2, 42, 12, 60, HELD),
    button(154, 520, 452, 540, HELD), view(HELD, RIGHT),
    button(469, 7, 486, 18), button(489, 7, 508, 18), button(469, 258, 486, 270), button(489, 258, 508, 270),
    button(469, 456, 487, 468), button(469, 474, 487, 484), button(469, 492, 486, 502), button(489, 492, 508, 502),
    minus(0), minus(1), minus(2), minus(3), minus(4), minus(5), minus(6), minus(7),
    minus(8), minus(9), minus(10), minus(11), minus(12), minus(13), minus(14), minus(15),
    plus(0), plus(1), plus(2), plus(3), plus(4), plus(5), plus(6), plus(7),
    plus(8), plus(9), plus(10), plus(11), plus(12), plus(13), plus(14), plus(15),
    view(CTRL, LEFT), view(CTRL, RIGHT), view(CLICKED, LEFT), view(SHIFT, LEFT),
    button(674, 237, 796, 251), button(674, 255, 796, 268), button(156, 560, 458, 574), button(156, 580, 458, 594),
    view(ALT, LEFT), view(ALT, RIGHT), button(18, 540, 40, 590),
    button(602, 552, 619, 564), button(622, 552, 641, 564), button(602, 569, 619, 581), button(622, 569, 641, 581),
    button(470, 548, 487, 559), button(490, 548, 507, 559), button(94, 6, 112, 17),
    view(T_HELD, LEFT), view(T_HELD, RIGHT), button(200, 6, 240, 18), view(B_HELD, LEFT), view(B_HELD, RIGHT),
    HotSpotRow{},
};

const HotSpotRules ed_mission_hot_spot_rules = {
    modifier_keys, static_cast<i32>(sizeof modifier_keys / sizeof modifier_keys[0]),
    mission_kinds, static_cast<i32>(sizeof mission_kinds / sizeof mission_kinds[0]), REPEAT_AFTER,
};

namespace {

i32 clamp(i32 v, i32 low, i32 high) { return v < low ? low : v > high ? high : v; }
// Values past the 16-bit range stop at its ends instead of wrapping: 32768 is stored as 32767, not
// as -32768.
i16 clamp16(i32 v) { return static_cast<i16>(clamp(v, -32768, 32767)); }

bool state_is_end(i32 code) {
    // A code outside the table counts as an end, so the plus button cannot step further away from
    // the table and the name lookup below stays within it.
    if (code < 0 || code >= STATE_SLOT_COUNT) return true;
    // The copy has one byte more than a table entry, so a name that fills its whole slot still
    // gets a terminator before strstr reads it.
    char name[STATE_NAME_SIZE + 1];
    std::memcpy(name, state_name_table[code], STATE_NAME_SIZE);
    name[STATE_NAME_SIZE] = '\0';
    return std::strstr(name, "END") != nullptr;
}

// Some attributes live in the object record and some in the placement record. Where set_attribute
// stores a value in both, only one copy is read here: the placement's for state, owner and
// heading, the object's for units. An unknown attribute reads as 0.
i32 attribute_of(i32 k, i32 row) {
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    switch (k) {
    case ED_ATTR_STATE: return p.initial_state;
    case ED_ATTR_TRANSPORT: return p.lodge_time;
    case ED_ATTR_PACKAGE_ROLE: return o.lodge_extra[0];
    case ED_ATTR_SECONDARY_TARGET: return p.target_heading;
    case ED_ATTR_OWNER: return p.side;
    case ED_ATTR_TRANSPORT_FLAGS: return o.carry_state;
    case ED_ATTR_HIT_SHIELD: return o.hit_shield;
    case ED_ATTR_PRIMARY_COMMAND: return o.primary_command;
    case ED_ATTR_PARTICLE: return o.particle_script;
    case ED_ATTR_PACKAGE_TYPE: return o.package_data;
    case ED_ATTR_SECONDARY_PROCESS: return ed_secondary_process_of(row);
    case ED_ATTR_IDENTIFICATION: return o.identification;
    case ED_ATTR_ALTITUDE: return p.altitude;
    case ED_ATTR_HEADING: return p.heading;
    case ED_ATTR_UNITS: return o.unit_count;
    default: return 0;
    }
}

// State, owner, heading and unit count are each kept in more than one field, and every copy has to
// be written together. attribute_of reads just one of them, so a copy left behind would not show
// in the editor's value.
void set_attribute(i32 k, i32 row, i32 v) {
    ObjectRecord& o = object_table[row];
    PlacementRecord& p = placement_table[row];
    switch (k) {
    case ED_ATTR_STATE:
        p.initial_state = v;
        o.state_byte = static_cast<u8>(v);
        o.ai_mode = v;
        break;
    case ED_ATTR_TRANSPORT: p.lodge_time = v; break;
    case ED_ATTR_PACKAGE_ROLE: o.lodge_extra[0] = v; break;
    case ED_ATTR_SECONDARY_TARGET: p.target_heading = v; break;
    case ED_ATTR_OWNER:
        p.side = static_cast<u8>(v);
        o.army = v;
        break;
    case ED_ATTR_TRANSPORT_FLAGS: o.carry_state = static_cast<u8>(v); break;
    case ED_ATTR_HIT_SHIELD: o.hit_shield = v; break;
    case ED_ATTR_PRIMARY_COMMAND: o.primary_command = v; break;
    case ED_ATTR_PARTICLE: o.particle_script = v; break;
    case ED_ATTR_PACKAGE_TYPE: o.package_data = v; break;
    case ED_ATTR_SECONDARY_PROCESS: ed_set_secondary_process(row, v); break;
    case ED_ATTR_IDENTIFICATION: o.identification = v; break;
    case ED_ATTR_ALTITUDE: p.altitude = clamp16(v); break;
    // Carrier links hold row + 1, so for row 12 the loop looks for carrier 13. It turns the direct
    // load only; whatever that load carries in turn keeps its heading.
    case ED_ATTR_HEADING: {
        const i16 h = clamp16(v);
        p.heading = h;
        o.drawn_heading = h;
        // What it carries turns with it.
        for (i32 r = static_object_count; r < obj_used_rows(); ++r)
            if (r != row && mission_row(r) && object_table[r].carrier == row + 1) {
                placement_table[r].heading = h;
                object_table[r].drawn_heading = h;
            }
        break;
    }
    case ED_ATTR_UNITS:
        o.unit_count = v;
        p.lodge_units = v;
        break;
    default: break;
    }
}

// The value a minus (dir -1) or plus (+1) button gives.
i32 stepped(i32 k, i32 v, i32 dir) {
    switch (k) {
    // Minus stops at 0. Plus stops at the first state whose name contains END, and from there only
    // minus still moves.
    case ED_ATTR_STATE: return dir < 0 ? std::max(0, v - 1) : state_is_end(v) ? v : v + 1;
    case ED_ATTR_TRANSPORT:
    // These two have a floor of 0 but no upper limit.
    case ED_ATTR_UNITS: return dir < 0 ? std::max(0, v - 1) : v + 1;
    case ED_ATTR_PACKAGE_ROLE: return clamp(v + dir, 0, 7);
    case ED_ATTR_SECONDARY_TARGET: return clamp(v + dir, 0, 4);
    case ED_ATTR_OWNER: return clamp(v + dir, 0, 2);
    case ED_ATTR_TRANSPORT_FLAGS: return clamp(v + dir, 0, 4);
    case ED_ATTR_HIT_SHIELD:
    case ED_ATTR_PRIMARY_COMMAND:
    case ED_ATTR_PACKAGE_TYPE:
    case ED_ATTR_SECONDARY_PROCESS: return clamp(v + dir, 0, 100);
    case ED_ATTR_PARTICLE: {
        // Script 0 is the table's placeholder; with no scripts loaded the
        // wrap has nowhere to go and the value stays 0.
        const i32 last = particle_script_count > 0 ? particle_script_count - 1 : 0;
        // The value runs in a ring from 0 to last. With 5 scripts last is 4: minus takes 0 to 4,
        // plus takes 4 to 0. A value left over from a longer list, say 9, comes back into range at
        // once, to 4 on minus and to 0 on plus.
        if (dir < 0) return v <= 0 ? last : std::min(v - 1, last);
        return v >= last ? 0 : v + 1;
    }
    case ED_ATTR_IDENTIFICATION: return clamp(v + dir, 0, 3);
    case ED_ATTR_ALTITUDE: return v + dir;
    // Nothing wraps here: 355 plus one step is 365. The sum is held to 16 bits only when
    // set_attribute stores it.
    case ED_ATTR_HEADING: return v + dir * HEADING_STEP;
    default: return v;
    }
}

// The rows a change is stored into: every marked object in multi-object
// mode, else the selection.
std::vector<i32> targets(bool selected_only) {
    std::vector<i32> rows;
    // In multi-object mode the selection does not stand in for missing marks: with nothing marked
    // the list is empty and the command changes nothing.
    if (!selected_only && multi_object_mode()) {
        for (i32 r = static_object_count; r < obj_used_rows(); ++r)
            if (mission_row(r) && object_table[r].selection > 0) rows.push_back(r);
    } else if (obj_live_row(mission_editor.selected)) {
        rows.push_back(mission_editor.selected);
    }
    return rows;
}
// The row whose present value a change starts from. It need not be a live row, so callers test it
// with obj_live_row before they read its records.
i32 base_row(bool selected_only) {
    return !selected_only && multi_object_mode() ? first_marked_row() : mission_editor.selected;
}

void change_attribute(i32 k, i32 dir) {
    if (k == ED_ATTR_NOTHING || object_count <= 0) return;
    const bool selected_only = k == ED_ATTR_SECONDARY_TARGET;
    const i32 from = base_row(selected_only);
    if (!obj_live_row(from)) return;
    // The new value is worked out once, from the base row, and then stored in every target, so
    // marked objects end up alike. If the first marked one holds 3 and another 7, plus gives both
    // 4. The secondary target always goes to the selection alone.
    const i32 v = stepped(k, attribute_of(k, from), dir);
    for (i32 r : targets(selected_only)) set_attribute(k, r, v);
}

void change_script(bool mode, i32 dir) {
    const i32 from = base_row(false);
    if (!obj_live_row(from) || object_count <= 0) return;
    const ObjectRecord& b = object_table[from];
    // The result is fixed before the loop because b refers to a row that the loop may write
    // itself. The mode has only a floor of 0, while the script number is held between 0 and
    // ED_SCRIPT_NUMBER_MAX.
    const i32 v = mode ? std::max(0, b.script_mode + dir) : clamp(b.script_number + dir, 0, ED_SCRIPT_NUMBER_MAX);
    for (i32 r : targets(false)) (mode ? object_table[r].script_mode : object_table[r].script_number) = v;
}

// The remainder of a negative number is negative in C++, so count is added before the second
// division: for 5 entries, -1 gives -1, then 4, then 4, and 5 gives 0. An empty list gives 0,
// which place_object still refuses because it checks against resource_def_count.
i32 wrap(i32 v, i32 count) { return count <= 0 ? 0 : ((v % count) + count) % count; }

void place_object() {
    if (ed_current_mission_resource < 0 || ed_current_mission_resource >= resource_def_count) return;
    i32 x, y;
    point_under_mouse(&x, &y);
    const i32 row = obj_spawn(ed_current_mission_resource, x, y, 0, nullptr, 0, 0);
    // Row 0 is taken as no object, just like a negative result, and the selection then stays where
    // it was.
    if (row <= 0) return;
    ObjectRecord& o = object_table[row];
    o.name_flag[0] = '\0';
    // The unit count is kept in both records, as set_attribute does for the units attribute.
    o.unit_count = mission_editor.units_per_group;
    placement_table[row].lodge_units = mission_editor.units_per_group;
    o.sight = resource_def_table[ed_current_mission_resource].visual_range;
    mission_editor.selected = row;
    mission_editor.counted_resource = -1;
}

bool near(i32 row, i32 x, i32 y) {
    const i32 reach = pick_distance();
    // The test is a square, not a circle, and each difference loses its fraction before it is
    // compared. With a reach of 10, an object 9.9 away counts and one exactly 10 away does not.
    const i32 dx = static_cast<i32>(placement_table[row].x - static_cast<f32>(x));
    const i32 dy = static_cast<i32>(placement_table[row].y - static_cast<f32>(y));
    return (dx < 0 ? -dx : dx) < reach && (dy < 0 ? -dy : dy) < reach;
}

// Removes a row, keeping the selection on the object it was on.
void delete_row(i32 row) {
    MissionEditorState& e = mission_editor;
    obj_delete_row(row);
    // The rows above the deleted one have moved down by one: with 8 selected and 5 deleted, the
    // same object is now 7. If the selected row itself went, its number now belongs to the object
    // that followed, and only when there is none does the selection fall back to the new last row.
    if (e.selected > row) --e.selected;
    else if (e.selected == row && e.selected >= object_count) e.selected = std::max(0, object_count - 1);
}

// Every mission object near the point goes, each with the objects it parents.
void remove_objects() {
    i32 x, y;
    point_under_mouse(&x, &y);
    i32 r = static_object_count;
    // r advances only past rows that stay. After a removal the next object has slid into r and
    // must be tested too, and object_count is read afresh on each pass.
    while (r < object_count) {
        if (!mission_row(r) || !near(r, x, y)) {
            ++r;
            continue;
        }
        // The children are gathered while their links still name row r, but are noted by the
        // numbers they will have once r is gone: with r at 5, a child in row 9 is noted as 8 and
        // one in row 3 stays 3.
        std::vector<i32> children;
        for (i32 c = static_object_count; c < object_count; ++c)
            if (c != r && mission_row(c) && object_table[c].carrier == r + 1) children.push_back(c > r ? c - 1 : c);
        delete_row(r);
        // Highest row first, so that deleting one child does not shift the children still waiting.
        std::sort(children.rbegin(), children.rend());
        for (i32 c : children) {
            delete_row(c);
            // A child below r pulls all later rows down once more, so r follows; otherwise the
            // object now at r - 1 would be skipped.
            if (c < r) --r;
        }
    }
    mission_editor.counted_resource = -1;
}

// The carrier field is the parent's row + 1, with 0 for none, which lets row 0 be a parent as
// well.
bool has_parent(i32 row) { return object_table[row].carrier > 0; }

// An object heads for where it stands unless the mission bound it to a
// point of its own: moved, it takes its own place along.
void move_row_to(i32 row, f32 x, f32 y) {
    PlacementRecord& place = placement_table[row];
    ObjectRecord& o = object_table[row];
    // This comparison needs the old place, so it must come before x and y are overwritten. The
    // destination is a whole number, so the place is cut to one as well: standing at 100.7 with
    // destination 100 counts as its own spot.
    if (o.dest_x == static_cast<i32>(place.x) && o.dest_y == static_cast<i32>(place.y)) {
        o.dest_x = static_cast<i32>(x);
        o.dest_y = static_cast<i32>(y);
    }
    place.x = x;
    place.y = y;
}

void move_objects() {
    i32 x, y;
    point_under_mouse(&x, &y);
    // The marked objects move as a formation whose average position lands on the mouse: objects at
    // x 100 and 200 have their centre at 150, so a click at 400 puts them at 350 and 450. Carried
    // objects are left out of both the centre and the move, since their destination is an offset
    // from the carrier.
    if (multi_object_mode()) {
        std::vector<i32> rows;
        f32 cx = 0.0f, cy = 0.0f;
        for (i32 r : targets(false))
            if (!has_parent(r)) {
                rows.push_back(r);
                cx += placement_table[r].x;
                cy += placement_table[r].y;
            }
        // With no free-standing object marked, the average below would divide by zero.
        if (rows.empty()) return;
        cx /= static_cast<f32>(rows.size());
        cy /= static_cast<f32>(rows.size());
        for (i32 r : rows)
            move_row_to(r, placement_table[r].x + static_cast<f32>(x) - cx, placement_table[r].y + static_cast<f32>(y) - cy);
        return;
    }
    const i32 s = mission_editor.selected;
    if (!mission_row(s)) return;
    ObjectRecord& o = object_table[s];
    const i32 parent = o.carrier - 1;
    // For a carried object only the offset from its carrier changes, not its own place: with the
    // carrier at x 500, a click at 530 gives dest_x 30. The y offset is set to 0 whatever the
    // mouse's height.
    if (obj_live_row(parent)) {
        o.dest_x = x - static_cast<i32>(placement_table[parent].x);
        o.dest_y = 0;
        return;
    }
    move_row_to(s, static_cast<f32>(x), static_cast<f32>(y));
}

void parent_to(i32 under) {
    const i32 s = mission_editor.selected;
    if (under < 0 || under == s || !mission_row(s)) return;
    ObjectRecord& o = object_table[s];
    // The link is stored twice, as the parent's row + 1 and as its id. From here on dest_x and
    // dest_y mean an offset from the parent instead of a map point: a child at x 530 under a
    // parent at 500 gets 30.
    o.carrier = under + 1;
    o.parent_id = object_table[under].id;
    o.dest_x = static_cast<i32>(placement_table[s].x - placement_table[under].x);
    o.dest_y = static_cast<i32>(placement_table[s].y - placement_table[under].y);
}

void edit_group_name() {
    const i32 s = mission_editor.selected;
    if (multi_object_mode() || !mission_row(s)) return;
    char name[sizeof object_table[0].name_flag];
    // The precision stops the read one byte short of the field's size, so a name without a
    // terminator is not read past its end. Editing works on this copy, and a cancelled edit leaves
    // the object's name as it was.
    std::snprintf(name, sizeof name, "%.*s", static_cast<i32>(sizeof name - 1), object_table[s].name_flag);
    if (!ui_edit_text_line(680, 248, 116, 12, name, static_cast<i32>(sizeof name))) return;
    ed_accept_group_name(name, object_table[s].name_flag);
}

void set_cameras(i32 x, i32 y) {
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!mission_row(r) || !near(r, x, y)) continue;
        i32* camera = nullptr;
        switch (placement_table[r].side) {
        case 1: camera = &camera_fix_f; break;
        case 2: camera = &camera_fix_e; break;
        case 0: camera = &camera_fix_g; break;
        default: break;
        }
        if (!camera) continue;
        // Choosing the object a camera already holds clears that camera to 0. The loop does not
        // stop at the first hit, so when several objects of one side are near, each is applied in
        // row order and the last one decides.
        const i32 id = placement_table[r].object_id;
        *camera = *camera == id ? 0 : id;
    }
}

void associate(i32 under) {
    const i32 s = mission_editor.selected;
    if (under < 0 || under == s || !mission_row(s)) return;
    ObjectRecord& o = object_table[under];
    // The old link is dropped before the question, so answering no is also the way to clear an
    // association.
    o.lodge_extra[1] = 0;
    const ResourceDef* a = def_of_row(under);
    const ResourceDef* b = def_of_row(s);
    char question[128];
    std::snprintf(question, sizeof question, "Associate %.*s with %.*s?", DEF_NAME_SIZE, a ? a->name : "",
                  DEF_NAME_SIZE, b ? b->name : "");
    if (ed_ask(question)) o.lodge_extra[1] = placement_table[s].object_id;
}

void step_object(i32 dir) {
    // Empty rows are skipped in the direction of travel. Running off either end of the table
    // changes nothing.
    i32 r = mission_editor.selected + dir;
    while (r >= 0 && r < object_count && object_table[r].def == DEF_NONE) r += dir;
    if (r < 0 || r >= object_count) return;
    centre_on(r);
}

// The dialog of the two file rows remembers its own folder.
char file_row_path[PATH_SIZE] = "data\\maps\\*.prj";

void choose_file(bool project) {
    plat_set_file_dialog_path(file_row_path);
    const char* chosen = plat_ask_open_file_name(FILE_FILTER, FILE_TITLE);
    if (!chosen) return;
    char name[PATH_SIZE];
    std::snprintf(name, sizeof name, "%s", chosen);
    // The path is remembered before its kind is checked: a file of the wrong kind is not loaded,
    // but the next dialog still starts from it.
    std::snprintf(file_row_path, sizeof file_row_path, "%s", name);
    const i32 kind = kind_of_file(name);
    if (project && kind == FILE_KIND_PRJ) load_project_keeping_objects(name);
    if (!project && kind == FILE_KIND_QWT) set_menu_page_from(name);
}

void drag_view() {
    MissionEditorState& e = mission_editor;
    // The first frame of a drag only records the mouse position; later frames move the view
    // against the mouse by the distance since the last frame. At scale 2, a move of 20 pixels to
    // the right lowers view_x by 10.
    if (e.dragging) {
        e.view_x -= static_cast<i32>(static_cast<f32>(mouse_x - e.drag_x) / e.scale);
        e.view_y -= static_cast<i32>(static_cast<f32>(mouse_y - e.drag_y) / e.scale);
    }
    e.dragging = 1;
    e.drag_x = mouse_x;
    e.drag_y = mouse_y;
}

void act(i32 row) {
    MissionEditorState& e = mission_editor;
    i32 x = 0, y = 0;
    point_under_mouse(&x, &y);
    // The two attribute blocks are handled as ranges before the switch, and the offset within the
    // block is the attribute number.
    if (row >= ED_MSPOT_ATTRIBUTE_MINUS && row < ED_MSPOT_ATTRIBUTE_MINUS + ED_ATTRIBUTE_ROWS) {
        change_attribute(row - ED_MSPOT_ATTRIBUTE_MINUS, -1);
        return;
    }
    if (row >= ED_MSPOT_ATTRIBUTE_PLUS && row < ED_MSPOT_ATTRIBUTE_PLUS + ED_ATTRIBUTE_ROWS) {
        change_attribute(row - ED_MSPOT_ATTRIBUTE_PLUS, 1);
        return;
    }
    switch (row) {
    case ED_MSPOT_VIEW_LEFT: e.view_x -= VIEW_STEP; break;
    case ED_MSPOT_VIEW_RIGHT: e.view_x += VIEW_STEP; break;
    case ED_MSPOT_VIEW_UP: e.view_y -= VIEW_STEP; break;
    case ED_MSPOT_VIEW_DOWN: e.view_y += VIEW_STEP; break;
    // The target is the signed distance from x 306: a mouse at 356 gives 50, one at 256 gives -50.
    case ED_MSPOT_ZOOM: e.zoom_target = mouse_x - ZOOM_ORIGIN; break;
    case ED_MSPOT_DRAG: drag_view(); break;
    case ED_MSPOT_GLOBAL_PREV: ed_current_global_resource = wrap(ed_current_global_resource - 1, editor_global_resource_count); break;
    case ED_MSPOT_GLOBAL_NEXT: ed_current_global_resource = wrap(ed_current_global_resource + 1, editor_global_resource_count); break;
    case ED_MSPOT_MISSION_PREV: ed_current_mission_resource = wrap(ed_current_mission_resource - 1, resource_def_count); break;
    case ED_MSPOT_MISSION_NEXT: ed_current_mission_resource = wrap(ed_current_mission_resource + 1, resource_def_count); break;
    case ED_MSPOT_ADD_RESOURCE: ed_add_mission_resource(); break;
    case ED_MSPOT_REMOVE_RESOURCE:
        ed_delete_mission_resource();
        e.counted_resource = -1;
        // Deleting a resource can leave fewer objects, so a selection past the end is brought back
        // to the last row, but not below the first row after the static objects.
        if (e.selected >= object_count) e.selected = std::max(static_object_count, object_count - 1);
        break;
    case ED_MSPOT_UNITS_DOWN: e.units_per_group = std::max(1, e.units_per_group - 1); break;
    case ED_MSPOT_UNITS_UP: e.units_per_group = std::min(ED_UNITS_PER_GROUP_MAX, e.units_per_group + 1); break;
    case ED_MSPOT_PLACE: place_object(); break;
    case ED_MSPOT_REMOVE: remove_objects(); break;
    case ED_MSPOT_SELECT: {
        // With C held only carried objects are picked, so one can be reached
        // under its carrier.
        const bool carried_only = plat_key_down('C') != 0;
        const i32 reach_x = x, reach_y = y;
        // The lowest matching row wins where objects overlap, and if nothing is near the old
        // selection stays.
        for (i32 r = static_object_count; r < obj_used_rows(); ++r)
            if (mission_row(r) && near(r, reach_x, reach_y) && (!carried_only || has_parent(r))) {
                e.selected = r;
                break;
            }
        break;
    }
    case ED_MSPOT_MOVE: move_objects(); break;
    case ED_MSPOT_GROUP_NAME: edit_group_name(); break;
    case ED_MSPOT_NOTHING: break;
    case ED_MSPOT_PROJECT_FILE: choose_file(true); break;
    case ED_MSPOT_MENU_FILE: choose_file(false); break;
    case ED_MSPOT_PARENT: parent_to(object_at(x, y)); break;
    // This works on the object under the mouse, not on the selection, and then selects it. Both
    // halves of the link that parent_to sets are cleared.
    case ED_MSPOT_UNPARENT: {
        const i32 under = object_at(x, y);
        if (under < 0) break;
        object_table[under].carrier = 0;
        object_table[under].parent_id = 0;
        // Offsets from a parent that is gone mean nothing; kept, the file
        // would give them back as a point to build at.
        object_table[under].dest_x = object_table[under].dest_y = 0;
        e.selected = under;
        break;
    }
    case ED_MSPOT_HELP: show_help_page(); break;
    case ED_MSPOT_SCRIPT_DOWN: change_script(false, -1); break;
    case ED_MSPOT_SCRIPT_UP: change_script(false, 1); break;
    case ED_MSPOT_MODE_DOWN: change_script(true, -1); break;
    case ED_MSPOT_MODE_UP: change_script(true, 1); break;
    case ED_MSPOT_OBJECT_PREV: step_object(-1); break;
    case ED_MSPOT_OBJECT_NEXT: step_object(1); break;
    case ED_MSPOT_NIGHT: night_mission = night_mission ? 0 : 1; break;
    case ED_MSPOT_SET_TRANSPORT: {
        // lodge_time receives the id of the object under the mouse here. It is the same field that
        // the transport attribute buttons step by one.
        const i32 under = object_at(x, y);
        if (under >= 0 && under != e.selected && mission_row(e.selected))
            placement_table[e.selected].lodge_time = placement_table[under].object_id;
        break;
    }
    case ED_MSPOT_CLEAR_TRANSPORT: {
        const i32 under = object_at(x, y);
        if (under < 0) break;
        e.selected = under;
        placement_table[under].lodge_time = 0;
        break;
    }
    case ED_MSPOT_TILESET:
        // The button cycles 1, 2, 3 and back to 1, and any tileset outside that range also goes to
        // 1. The global resources are reloaded at once so that they match the new tileset.
        ed_tileset = ed_tileset >= 1 && ed_tileset < 3 ? ed_tileset + 1 : 1;
        reload_global_resources();
        break;
    case ED_MSPOT_CAMERA: set_cameras(x, y); break;
    case ED_MSPOT_ASSOCIATE: associate(object_at(x, y)); break;
    default: break;
    }
}

}  // namespace

void ed_accept_group_name(const char* typed, char* name) {
    // The mission file ends a group name at its closing quote: a typed one is refused.
    i32 n = 0;
    // Dropped quotes do not count towards the limit: A"B becomes AB with a length of 2. The target
    // needs room for ED_GROUP_NAME_MAX characters and the terminator, and an empty input clears
    // the name.
    for (const char* c = typed; *c && n < ED_GROUP_NAME_MAX; ++c)
        if (*c != '"') name[n++] = *c;
    name[n] = '\0';
}

void ed_mission_editor_mouse() {
    const i32 row = ed_hot_spot_scan(ed_hot_spot_table, ed_mission_hot_spot_rules, &ed_mission_hot_spot_state);
    // Any frame without the drag row ends the drag. Otherwise the next one would measure from the
    // old mouse position and the view would jump.
    if (row != ED_MSPOT_DRAG) mission_editor.dragging = 0;
    if (row >= 0) act(row);
}
