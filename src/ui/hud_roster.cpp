// The unit roster: the player's units of the class the information box
// shows, packages first, on a page of 21 cells with a status letter each.
// A click selects a unit, Ctrl adds one, a click on a selected unit takes it
// out, and while a panel waits for a unit to be picked the click picks it.
#include "ui/hud_roster.h"

#include <algorithm>
#include <cstdio>

#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_patrol.h"
#include "ai/unit_services.h"
#include "ai/unit_state.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "platform/translate.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/panel_grid.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

namespace {

constexpr i32 STATUS_FONT = 7;
constexpr i32 STATUS_R = 240, STATUS_G = 240, STATUS_B = 240;
constexpr i32 LETTER_X = 12, LETTER_Y = 24, DIMMED_LETTER_Y = 12;
constexpr i32 BAR_X = 3, BAR_Y = 21, BAR_LENGTH = 28;
constexpr i32 SELECTED_TINT[3] = {-8, -2, -8};
constexpr i32 HOVER_TINT[3] = {12, -6, -6};
constexpr i32 CLICK_TINT[3] = {-6, 12, -6};
constexpr i32 DIMMED_TINT[3] = {-8, -8, -8};
// A unit this far outside the map is listed only while it flies.
constexpr i32 OUTSIDE_MARGIN = 200;
// A carrier at this altitude or above flies.
constexpr i32 FLYING_ALTITUDE = 2;
// A dropper shows it is at work while it has at most this many drops left.
constexpr i32 DROPPER_MOST_DROPS = 30;
// Weapon slots that let a transport join a selection by Ctrl-click.
constexpr i32 JOIN_WEAPON_SLOT_A = 3, JOIN_WEAPON_SLOT_B = 4;

// Scratch space refilled by each hud_draw_children_panel call; nothing in it carries over between
// frames.
i32 roster_list[PANEL_LIST_MAX];

const ResourceDef* def_of(i32 row) { return def_of_row(row); }
// A row without a definition gives -1, as does armour_of.
i32 type_of(i32 row) { return def_of(row) ? def_of(row)->type : -1; }
i32 armour_of(i32 row) { return def_of(row) ? def_of(row)->armor_class : -1; }
bool flies(const ObjectRecord& o) { return o.mode_byte == MODE_PLANE || o.mode_byte == MODE_HELICOPTER; }
// Rows below static_object_count are map objects and never count as units. Callers rely on the
// range test here before they index the tables with a row.
bool live_unit(i32 row) {
    return row >= static_object_count && row < obj_used_rows() && !obj_row_is_free(row) && object_table[row].def > 0;
}

// The class the box shows is a TYPE code: 1 land, 2 sea, 3 air, 4 special
// operations, 13 supply, 18 bases.
i32 shown_class() { return info_class == 0 ? DEF_TYPE_LAND : info_class; }

// A lodge transport is listed among the aircraft only while the simulation is paused.
bool of_class(i32 row, i32 cls) {
    const i32 type = type_of(row);
    return type == cls || (cls == DEF_TYPE_AIR && type == DEF_TYPE_LODGETRANSPORT && simulation_paused);
}

// Decides whether a row gets a cell. Ctrl widens the list from the shown package to the whole
// class and lets in units aboard flying carriers, since it is held to add units to a selection.
// The live_unit test must stay first, because the rest indexes tables with the row.
bool listed(i32 row, i32 cls, bool ctrl) {
    if (!live_unit(row)) return false;
    const ObjectRecord& o = object_table[row];
    if (placement_table[row].side != SIDE_OWN || !of_class(row, cls)) return false;
    const u8 state = o.carry_state;
    // Units in some stage of being carried are left out, except those unloading and supply units
    // that await an order.
    if (state != 0 && state != CARRY_UNLOADING && !(state == CARRY_AWAITING_ORDER && o.primary_command == CMD_SUPPLY))
        return false;
    const i32 carrier = obj_linked_row(o.carrier);
    // While a pick is awaited, units already selected are not offered, nor are carried units when
    // the selected unit is a transport.
    if (hud_pick_pending) {
        if (o.selection > 0) return false;
        if (carrier >= 0 && live_unit(hud_selected_unit) && object_table[hud_selected_unit].primary_command == CMD_TRANSPORT)
            return false;
    } else {
        if (info_package >= PACKAGE_RESERVED && !ctrl && group_package(o) != info_package) return false;
        if (carrier >= 0 && !ctrl && placement_table[carrier].altitude >= FLYING_ALTITUDE &&
            object_table[carrier].carry_state != CARRY_PASSES_CLICKS)
            return false;
    }
    // Unlike the flying-carrier test above, this one holds with Ctrl down and during a pick too.
    if (carrier >= 0 && object_table[carrier].carry_state >= CARRY_NOT_LISTED) return false;
    const i32 leader = hud_group_leader_of(row);
    // A group is shown by its leader alone; a member whose group yields no leader stands for
    // itself.
    if (group_id(o) != 0 && leader > 0 && leader != row) return false;
    if (o.process == ai_state_fly_off) return false;
    const i32 armour = armour_of(row);
    if (armour == ARMOR_UNLISTED || armour == ARMOR_UNLISTED_SILENT) return false;
    if (armour == ARMOR_PASSENGER_WEAPON && ctrl) return false;
    if (obj_is_outside_map(row, OUTSIDE_MARGIN) && !flies(o)) return false;
    // A unit walking to board a carrier shows only among its own package.
    if (o.boarding_carrier != 0 && !ctrl &&
        (hud_pick_pending || (info_package >= PACKAGE_RESERVED && group_package(o) != info_package)))
        return false;
    return true;
}

// Packages by number, highest first (a negative number from a save counts
// as the highest); then, among the units of no package, one bubble pass by
// definition.
void order_rows(i32* list, i32 count) {
    // Stable, so units of one package keep their row order and cells do not change places from
    // frame to frame.
    std::stable_sort(list, list + count, [](i32 a, i32 b) {
        return static_cast<u32>(group_package(object_table[a])) > static_cast<u32>(group_package(object_table[b]));
    });
    const auto reserved = [](i32 row) {
        return static_cast<u32>(group_package(object_table[row])) < static_cast<u32>(PACKAGE_RESERVED);
    };
    // A single pass is not a full sort: definitions 5, 3, 1 come out as 3, 1, 5. Rows of numbered
    // packages are never moved.
    for (i32 i = 1; i < count; ++i)
        if (reserved(list[i]) && reserved(list[i - 1]) && object_table[list[i]].def < object_table[list[i - 1]].def)
            std::swap(list[i], list[i - 1]);
}

// In a carrier that is itself carried: shown dimmed, never clicked.
bool nested(i32 row) {
    const i32 carrier = obj_linked_row(object_table[row].carrier);
    return carrier >= 0 && object_table[carrier].carrier != 0;
}

void tint(const GridCell& c, const i32 t[3]) { img_tint_rect(c.x, c.y, GRID_CELL_W, GRID_CELL_H, t[0], t[1], t[2]); }

// Draws nothing for letter 0, the value hud_roster_status_letter gives when there is none. The
// caller's font and colour are selected again afterwards.
void draw_letter(char letter, i32 x, i32 y) {
    if (!letter) return;
    const char text[2] = {letter, '\0'};
    i32 slot = 0, r = 0, g = 0, b = 0, line = 0;
    img_get_font_state(&slot, &r, &g, &b, &line);
    img_select_font(STATUS_FONT, STATUS_R, STATUS_G, STATUS_B);
    img_draw_text(text, x, y);
    img_select_font(slot, r, g, b);
}

// The tint goes on last so that it colours the icon, letter and bar together. A dimmed cell
// returns early and shows neither its usual status letter, a health bar nor the selection tint.
void draw_cell(i32 row, const GridCell& c, bool dimmed) {
    const ObjectRecord& o = object_table[row];
    hud_draw_unit_icon(o.def, row, c.x, c.y, GRID_CELL_W, GRID_CELL_H);
    if (dimmed) {
        tint(c, DIMMED_TINT);
        draw_letter('D', c.x + LETTER_X, c.y + DIMMED_LETTER_Y);
        return;
    }
    draw_letter(hud_roster_status_letter(row), c.x + LETTER_X, c.y + LETTER_Y);
    if (hud_roster_shows_health_bar(row)) hud_draw_health_bar(row, c.x + BAR_X, c.y + BAR_Y, BAR_LENGTH);
    if (o.selection > 0) tint(c, SELECTED_TINT);
}

// The first matching state wins, so a unit still aboard while unloading is captioned as unloading
// and not by its carrier's name. Text longer than HOVER_TEXT_SIZE is cut off.
void caption(i32 row) {
    const ObjectRecord& o = object_table[row];
    char text[HOVER_TEXT_SIZE];
    const i32 carrier = obj_linked_row(o.carrier);
    if (o.carry_state == CARRY_UNLOADING)
        std::snprintf(text, sizeof text, "%s %s", plat_translate_text("Unloading:", 0), hud_object_name(row));
    else if (o.process == ai_state_plane_take_off || o.process == ai_state_heli_take_off)
        std::snprintf(text, sizeof text, "%s %s", plat_translate_text("Taking Off", 0), hud_object_name(row));
    else if (o.process == ai_state_land_at_base)
        std::snprintf(text, sizeof text, "%s %s", plat_translate_text("Landing:", 0), hud_object_name(row));
    else if (carrier >= 0)
        std::snprintf(text, sizeof text, "%s (%s)", hud_object_name(row), hud_object_name(carrier));
    else
        std::snprintf(text, sizeof text, "%s", hud_object_name(row));
    hud_grid_caption(text, SIDE_OWN);
}

// Tells whether Ctrl-click may add the unit to a selection. A transport qualifies only with a
// weapon in one of the two join slots.
bool may_join(const ObjectRecord& o) {
    switch (o.primary_command) {
    case CMD_NONE:
    case CMD_ATTACK:
    case CMD_MOVE:
    case CMD_FIRE: return true;
    case CMD_TRANSPORT: return o.slot_weapon[JOIN_WEAPON_SLOT_A] > 0 || o.slot_weapon[JOIN_WEAPON_SLOT_B] > 0;
    default: return false;
    }
}

// The units carrying the plain selection mark: how many, and the last.
i32 marked_units(i32* last) {
    // When no unit is marked, last is not written, so the caller has to give it a value
    // beforehand.
    i32 n = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (object_table[r].selection == MARK_SELECTED && !obj_row_is_free(r)) {
            ++n;
            *last = r;
        }
    return n;
}

// No mark left drops the selection; one left is the single selection.
void settle_selection() {
    i32 last = -1;
    const i32 n = marked_units(&last);
    // Two or more marks leave everything as it is; only the cases of none and one need
    // hud_selected_unit brought into line.
    if (n == 0) {
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
    } else if (n == 1) {
        hud_selected_unit = last;
        object_table[last].selection = MARK_SELECTED;
        hud_propagate_selection_to_group(last);
        // A lone unit is a single selection, so the multi-selection count goes back to 0 and
        // hud_has_multi_selection turns false.
        hud_multi_selection_count = 0;
    }
}

// Handles a left click in one of three ways: answering a pending pick, taking out a selected unit,
// or selecting. Taking out comes before the Ctrl test, so a selected unit is dropped with or
// without Ctrl.
void click(i32 row, bool ctrl) {
    ObjectRecord& o = object_table[row];
    if (hud_pick_pending) {
        // Stored as row + 1 so that the value stays nonzero for any row: row 41 is kept as 42. The
        // panel is then run without drawing and sees the pick at once.
        hud_pick_pending = row + 1;
        hud_draw_selected_unit_panel(0);
    } else if (o.selection > 0) {
        o.selection = MARK_NONE;
        hud_propagate_selection_to_group(row);
        if (hud_selected_unit == row) hud_selected_unit = -1;
        snd_play_centred(SFX_CANCEL);
    } else if (ctrl) {
        // A unit that may not join is passed over and the selection stays as it was.
        if (may_join(o)) hud_toggle_in_selection(row, 1);
    } else {
        hud_select_only(row);
    }
    // Runs after the marks have changed, since it counts them: with two units marked and one
    // clicked out, the other becomes hud_selected_unit.
    settle_selection();
    attack_mode = 0;
}

}  // namespace

// Fills list with the rows to show, in cell order, and returns their number. The caller's array
// needs room for every row that passes listed.
i32 hud_list_roster_rows(i32* list) {
    const i32 cls = shown_class();
    const bool ctrl = plat_key_down(VK_CONTROL) != 0;
    i32 n = 0;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (listed(r, cls, ctrl)) list[n++] = r;
    order_rows(list, n);
    return n;
}

namespace {

bool patrolling(const ObjectRecord& o) {
    return o.process == ai_state_patrol_around || o.process == ai_state_plane_patrol ||
           o.process == ai_state_heli_patrol || o.process == ai_state_close_patrol;
}

// A dropper at work: in the air with drops left (its rounds, at most a
// load's worth), a definition to drop, and no builder.
bool busy_dropper(i32 row) {
    const ObjectRecord& o = object_table[row];
    return placement_table[row].altitude > 0 && o.ammo >= 1 && o.ammo <= DROPPER_MOST_DROPS && o.build_state > 0 &&
           o.primary_command != CMD_BUILDER;
}

// An idle unit shows no letter.
bool shows_no_letter(const ObjectRecord& o, i32 row) {
    return ai_is_idle(row) && o.carry_state != CARRY_AWAITING_ORDER;
}

}  // namespace

// The order of the tests sets the priority. Both C cases would also meet the conditions for B, so
// they come first; being carried or carrying outranks idleness, and E outranks F. A row that is
// not a live unit gives 0, like an idle one.
char hud_roster_status_letter(i32 row) {
    if (!live_unit(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const i32 carrier = obj_linked_row(o.carrier);
    const i32 passengers = obj_passenger_count(o);
    // With exactly one passenger only slot 0 is looked at, and its row is checked before its
    // armour class is read.
    const bool carries_coupled = o.primary_command == CMD_TRANSPORT && passengers == 1 &&
                                 obj_row_in_table(o.passengers[0]) && armour_of(o.passengers[0]) == ARMOR_INFANTRY_COUPLED;
    const bool coupled_alone = armour_of(row) == ARMOR_INFANTRY_COUPLED && carrier >= 0 &&
                               obj_passenger_count(object_table[carrier]) == 1;
    if (carries_coupled || coupled_alone) return 'C';
    if ((o.primary_command == CMD_TRANSPORT && passengers > 0) || carrier >= 0 || o.carry_state == CARRY_UNLOADING)
        return 'B';
    if (shows_no_letter(o, row)) return 0;
    if (busy_dropper(row) && patrolling(o)) return 'E';
    return (o.flags & OBJF_ENGAGED) ? 'F' : 'A';
}

i32 hud_roster_shows_health_bar(i32 row) {
    if (!live_unit(row)) return 0;
    const ObjectRecord& o = object_table[row];
    const char letter = hud_roster_status_letter(row);
    // Letter 0 on a live unit means it is idle, and then only planes and helicopters get a bar.
    if (letter == 0) return shows_no_letter(o, row) && flies(o);
    // Units showing B or C never get a bar; the others do only as droppers at work that are not
    // being carried.
    return (letter == 'E' || letter == 'F' || letter == 'A') && busy_dropper(row) && o.carry_state == 0;
}

// Lists, draws and handles the cells in one pass. The list is built before any click, so a click
// changes selection marks but not the cells still to come in this call.
void hud_draw_children_panel(i32 draw) {
    info_unit = 0;
    const i32 count = hud_list_roster_rows(roster_list);
    hud_grid_claim();
    roster_scroll = hud_grid_held_scroll(roster_scroll, count);
    const bool ctrl = plat_key_down(VK_CONTROL) != 0;
    // Stops at the end of the page or of the list: with 30 rows and a scroll of 21, cells 0 to 8
    // are filled.
    for (i32 n = 0; n < GRID_CELLS && roster_scroll + n < count; ++n) {
        const i32 row = roster_list[roster_scroll + n];
        const GridCell c = hud_grid_cell(n);
        // While a pick is awaited, a unit in a carried carrier is neither dimmed nor barred from
        // clicks.
        const bool dimmed = !hud_pick_pending && nested(row);
        if (draw) draw_cell(row, c, dimmed);
        if (!hud_grid_over(c)) continue;
        caption(row);
        // Kept as row + 1, with 0 for no unit under the mouse; the reset at the top clears last
        // frame's value.
        info_unit = row + 1;
        hud_hovered_object = row + 1;
        pointer_arrow[0] = PointerArrow{row + 1, obj_truncate_coordinate(placement_table[row].x),
                                        obj_truncate_coordinate(placement_table[row].y)};
        // A dimmed unit still gets its caption and hover state, but both mouse buttons are
        // ignored.
        if (dimmed) continue;
        if (plat_mouse_clicked_in_rect(c.x, c.y, c.x + GRID_CELL_W - 1, c.y + GRID_CELL_H - 1, MOUSE_RIGHT)) {
            camera_x = obj_truncate_coordinate(placement_table[row].x);
            camera_y = obj_truncate_coordinate(placement_table[row].y);
            snd_play_centred(SFX_CONTROL_BUTTON);
        }
        if (!plat_mouse_clicked_in_rect(c.x, c.y, c.x + GRID_CELL_W - 1, c.y + GRID_CELL_H - 1, MOUSE_LEFT)) {
            if (draw) tint(c, HOVER_TINT);
            continue;
        }
        snd_play_centred(SFX_CONTROL_BUTTON);
        // The cell was drawn before the click took effect, so this tint marks it now and the
        // selection tint follows on the next drawn frame.
        if (draw) tint(c, CLICK_TINT);
        click(row, ctrl);
    }
    // Comes after the cells, so a changed scroll offset shows from the next call on.
    hud_grid_scroll_arrows(&roster_scroll, count, draw);
}
