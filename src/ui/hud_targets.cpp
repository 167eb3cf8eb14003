// The target panel: while an attack target is being picked (or the player
// keeps the panel open with T), the spotted enemies the selected unit can
// reach, on the roster's grid; a click gives the attack to the unit or the
// whole selection.
#include <cstdio>

#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "script/command_script.h"
#include "sim/armour_classes.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "ui/command_panel.h"
#include "ui/group_orders.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_roster.h"
#include "ui/hud_view_input.h"
#include "ui/packages.h"
#include "ui/panel_grid.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

// First list entry shown, so cell n holds entry target_scroll + n; with a scroll of 4, cell 2
// shows entry 6.
i32 target_scroll = 0;
i32 target_count = 0;
// The listing writes without a bounds check: it adds each table row at most once, which is why one
// slot per table row is enough.
i32 target_list[PANEL_LIST_MAX];

namespace {

// The panel's art is the mission's targeting picture.
constexpr i32 ART_X = 504, ART_Y = 463;
// A right click here closes the pick; Shift with the left button keeps it.
constexpr i32 AREA_X0 = 507, AREA_Y0 = 484, AREA_X1 = 759, AREA_Y1 = 574;
constexpr i32 MARKED_TINT[3] = {-8, -2, -8};
constexpr i32 HOVER_TINT[3] = {12, -6, -6};

// The range tests come first so that the free-row query is not asked about a row outside the used
// part of the table. Row 0 never counts as live.
bool live_row(i32 row) { return row >= 1 && row < obj_used_rows() && !obj_row_is_free(row); }
// Gives -1 for no selection, a static object, a freed row or a row without a definition. The
// callers read -1 as "no single shooter", so a stale selection is treated like none.
i32 selected_unit() {
    const i32 u = hud_selected_unit;
    return u >= static_object_count && live_row(u) && object_table[u].def > 0 ? u : -1;
}
i32 type_of(i32 row) { return def_of_row(row) ? def_of_row(row)->type : -1; }
i32 armour_of(i32 row) { return def_of_row(row) ? def_of_row(row)->armor_class : -1; }
i32 x_of(i32 row) { return obj_truncate_coordinate(placement_table[row].x); }
i32 y_of(i32 row) { return obj_truncate_coordinate(placement_table[row].y); }

// The reach query says what the shooter's weapon for the target reaches;
// the target must also stand that close.
bool within_reach(i32 shooter, i32 target) {
    // A result of zero or less means no usable weapon reach, and must be refused here because
    // squaring a negative reach would make it look valid.
    const i32 reach = ai_weapon_range_if_in_range(shooter, target);
    if (reach <= 0) return false;
    const f64 dx = static_cast<f64>(placement_table[target].x) - static_cast<f64>(placement_table[shooter].x);
    const f64 dy = static_cast<f64>(placement_table[target].y) - static_cast<f64>(placement_table[shooter].y);
    // Comparing squares avoids a root: with reach 100, an offset of 60 and 80 gives 3600 + 6400 =
    // 10000 and still counts as in reach.
    return dx * dx + dy * dy <= static_cast<f64>(reach) * static_cast<f64>(reach);
}

bool listed(i32 row, i32 shooter) {
    if (!live_row(row)) return false;
    const ObjectRecord& o = object_table[row];
    if (placement_table[row].side != SIDE_OTHER || !(o.flags & OBJF_SEEN)) return false;
    const i32 leader = hud_group_leader_of(row);
    // A group appears once, through its leader; a member whose leader cannot be found is listed
    // for itself.
    if (group_id(o) != 0 && leader > 0 && leader != row) return false;
    // Cargo at ground level zero is hidden inside its carrier. Cargo at another level stays
    // listed, and attack() passes the click on to the carrier.
    if (o.carrier != 0 && o.ground_level == 0.0f) return false;
    const i32 armour = armour_of(row), type = type_of(row);
    if (armour == ARMOR_SUPPLY_STATION || armour == ARMOR_SATELLITE || type == DEF_TYPE_BRIDGE) return false;
    // These types are refused only among dynamic rows; static objects of the same types pass this
    // test.
    if (row >= static_object_count &&
        (type == DEF_TYPE_SATELLITE || type == DEF_TYPE_PROJECTILE || type == DEF_TYPE_BARRIER))
        return false;
    if (target_board_flag && obj_marker_word(row) != 0) return false;
    // The reach test comes last, after the cheaper refusals, and is skipped when there is no
    // single shooter.
    return shooter < 0 || within_reach(shooter, row);
}

void caption(i32 row) {
    char text[HOVER_TEXT_SIZE];
    // A part has no id of its own and hangs on its parent.
    const i32 parent = obj_linked_row(object_table[row].boarding_carrier);
    if (object_table[row].id == 0 && parent >= 0)
        std::snprintf(text, sizeof text, "%s (%s)", hud_object_name(row), hud_object_name(parent));
    else
        std::snprintf(text, sizeof text, "%s", hud_object_name(row));
    hud_grid_caption(text, SIDE_OTHER);
}

// Settles the real target first, so that the remembered target and the order agree. A multiple
// selection takes the group path, where hud_order_selection_to_target clears attack_mode itself.
void attack(i32 target) {
    const ObjectRecord& t = object_table[target];
    const i32 carrier = obj_linked_row(t.carrier);
    if (carrier >= 0 && t.ground_level != 0.0f) target = carrier;
    snd_play_centred(SFX_CONTROL_BUTTON_3);
    last_attack_target = target;
    if (hud_multi_selection_count) {
        hud_order_selection_to_target(target);
        hud_draw_task_force_panel(0);
        return;
    }
    const i32 unit = selected_unit();
    if (unit < 0) return;
    // Ends a hold and restores the unit's stored altitude before the order is given; a unit that
    // is not holding is left unchanged.
    hud_recall_to_attack_height(unit);
    if (attack_mode == 1) {
        object_table[unit].order_serial = 0;
        order_ack_voice = 1;
        hud_selection_event = 1;
        hud_give_player_order(unit, x_of(target), y_of(target), target, ORDER_ATTACK);
    } else {
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
        snd_play_centred(SFX_CONTROL_BUTTON_3);
    }
    attack_mode = 0;
    hud_draw_selected_unit_panel(0);
}

void draw_cell(i32 row, const GridCell& c) {
    // Map objects show their map art, units their icon.
    hud_draw_unit_icon(object_table[row].def, row, c.x, c.y, GRID_CELL_W, GRID_CELL_H);
    // Any non-zero mark tints the cell, including the one the drag box puts on boxed targets. The
    // tint has to follow the icon, which would otherwise cover it.
    if (object_table[row].selection != 0)
        img_tint_rect(c.x, c.y, GRID_CELL_W, GRID_CELL_H, MARKED_TINT[0], MARKED_TINT[1], MARKED_TINT[2]);
}

}  // namespace

// Rows are taken in ascending order, so targets keep their relative places between frames.
// target_count is overwritten even when the caller passes a list of its own.
void hud_list_targets_in_range(i32* list) {
    const i32 shooter = selected_unit();
    i32 n = 0;
    for (i32 r = 1; r < obj_used_rows(); ++r)
        if (listed(r, shooter)) list[n++] = r;
    target_count = n;
}

i32 hud_count_targets_in_range(i32* list) {
    hud_list_targets_in_range(list);
    return target_count;
}

void hud_draw_target_panel(i32 draw, i32 force) {
    if (!attack_mode && !force) return;
    // The list is rebuilt even when draw is 0, because the hover and click handling below needs
    // current rows.
    const i32 count = hud_count_targets_in_range(target_list);
    hud_grid_claim();
    if (draw && hud_art[HUD_ART_TARGETING].pixels) img_blit_keyed(&hud_art[HUD_ART_TARGETING], panel_x + ART_X, panel_y + ART_Y);
    // Targets die and leave between frames: the offset follows the list.
    target_scroll = hud_grid_held_scroll(target_scroll, count);
    i32 clicked = -1;
    for (i32 n = 0; n < GRID_CELLS && target_scroll + n < count; ++n) {
        const i32 row = target_list[target_scroll + n];
        const GridCell c = hud_grid_cell(n);
        if (draw) draw_cell(row, c);
        if (!hud_grid_over(c)) continue;
        // Stored as row + 1 so that 0 can mean nothing hovered; readers subtract 1 again.
        hovered_target = row + 1;
        pointer_arrow[1] = PointerArrow{row + 1, x_of(row), y_of(row)};
        caption(row);
        if (plat_mouse_clicked_in_rect(c.x, c.y, c.x + GRID_CELL_W - 1, c.y + GRID_CELL_H - 1, MOUSE_RIGHT)) {
            camera_x = x_of(row);
            camera_y = y_of(row);
            snd_play_centred(SFX_CONTROL_BUTTON);
        }
        if (plat_mouse_clicked_in_rect(c.x, c.y, c.x + GRID_CELL_W - 1, c.y + GRID_CELL_H - 1, MOUSE_LEFT))
            clicked = row;
        else if (draw)
            img_tint_rect(c.x, c.y, GRID_CELL_W, GRID_CELL_H, HOVER_TINT[0], HOVER_TINT[1], HOVER_TINT[2]);
    }
    // The attack waits until the loop is done, since it can change the selection and attack_mode
    // while cells are still being handled.
    if (clicked >= 0) attack(clicked);
    const i32 x0 = panel_x + AREA_X0, y0 = panel_y + AREA_Y0, x1 = panel_x + AREA_X1, y1 = panel_y + AREA_Y1;
    if (plat_mouse_clicked_in_rect(x0, y0, x1, y1, MOUSE_RIGHT)) hud_pick_pending = attack_mode = hud_command_mode = 0;
    // This must follow the attack, which clears attack_mode: holding Shift sets it again, so the
    // next target can be clicked without reopening the pick.
    if (plat_key_down(VK_SHIFT) && plat_mouse_held_in_rect(x0, y0, x1, y1, MOUSE_LEFT)) {
        attack_mode = 1;
        hud_command_mode = PICKING_ATTACK_MODE;
    }
    // The cells are already drawn here, so a changed offset shows at the next call, after being
    // fitted to the new count.
    hud_grid_scroll_arrows(&target_scroll, count, draw);
}
