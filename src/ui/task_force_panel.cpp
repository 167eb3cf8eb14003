// The task-force panel shown over a multi-selection, its group commands, and
// the unit counts the deploy rules and the scripts use.
#include <cstdio>
#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/construction.h"
#include "map/packages.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "platform/translate.h"
#include "host/keys.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/command_panel.h"
#include "ui/group_orders.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/order_lines.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

namespace {

// Entry 0 is the name for no task force, and draw_panel falls back to it for a number outside the
// table.
constexpr i32 TASK_FORCE_NAMES = 9;
constexpr char task_force_names[TASK_FORCE_NAMES][16] = {
    "Non Assigned.", "Alpha.", "Bravo.", "Charlie.", "Delta.", "Echo.", "Foxtrot.", "Golf", "Hotel",
};
constexpr i32 ACTIVE_TINT[3] = {-4, 8, -4};


bool networked() { return net_state != NET_STATE_OFF; }

// The first dynamic row carrying the selection's mark.
i32 first_marked_row() {
    // The lowest marked row stands for the whole group when the camera tracks or locates it; -1
    // means no row carries the mark.
    for (i32 r = static_object_count; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && object_table[r].def > 0 && object_table[r].selection == hud_multi_selection_count)
            return r;
    return -1;
}

void draw_panel(i32 draw) {
    if (!draw || hud_pick_pending) return;
    const i32 px = panel_x, py = panel_y;
    hud_draw_panel_plate();
    if (hud_command_icon_table[0].pixels) img_blit_scaled(&hud_command_icon_table[0], px + 507, py + 484, 32, 24);
    // A task force number from a script or a save names no force past the table.
    const i32 force = current_task_force >= 0 && current_task_force < TASK_FORCE_NAMES ? current_task_force : 0;
    char text[64];
    // The label is written first and the name appended in the space left. The first call leaves at
    // most 63 characters, so the second always has room for the terminator, and a long translation
    // is cut short.
    std::snprintf(text, sizeof text, "%s ", plat_translate_text("Joint Task Force:", 0));
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "%s", plat_translate_text(task_force_names[force], 0));
    i32 slot = 0, r = 0, g = 0, b = 0, line = 0;
    // The font state is shared by all text drawing, so the colour is changed for this line only
    // and put back afterwards.
    img_get_font_state(&slot, &r, &g, &b, &line);
    img_select_font(slot, 40, 115, 190);
    img_draw_text(text, px + 543, py + 504);
    img_select_font(slot, r, g, b);
}

// Carries the open mode one step further on each call. A mode that waits for a click or a pick
// returns with hud_command_mode unchanged and is entered again on the next call.
void run_mode(i32 draw) {
    const i32 mark = hud_multi_selection_count;
    switch (hud_command_mode) {
    case -1:
        hud_drop_selection_and_modes();
        return;
    // Mode 2 jumps to the group's first row, while mode 1 toggles following. The toggle looks only
    // at the camera mode, so using it while the camera follows some other unit frees the camera.
    case 1:
    case 2: {
        const i32 row = first_marked_row();
        if (row >= 0) {
            camera_followed_row = row;
            if (hud_command_mode == 2)
                camera_follow_mode = CAMERA_LOCATE;
            else
                camera_follow_mode = camera_follow_mode == CAMERA_FOLLOW ? CAMERA_FREE : CAMERA_FOLLOW;
        }
        hud_end_command_mode();
        return;
    }
    // The panel returns early while attack_mode is set, so PICKING_ATTACK_MODE is normally reached
    // again only once the pick has been cleared elsewhere, and then it closes the mode.
    case 3:
        attack_mode = 1;
        hud_command_mode = PICKING_ATTACK_MODE;
        return;
    case PICKING_ATTACK_MODE:
        if (!attack_mode) hud_end_command_mode();
        return;
    case 4:
    case 5:
    case 7:
    case 9:
        hud_blink_prompt("Select Location!", draw);
        plat_pump_with_cursor(CURSOR_HOVER);
        if (!hud_view_location_taken()) return;
        // Patrol does not close the mode here, so further points can follow. It clears
        // location_chosen itself so that one click is not laid as two points.
        if (hud_command_mode == 4) {
            location_chosen = 0;
            hud_lay_patrol_point(chosen_x, chosen_y, plat_key_down('P') || plat_key_down(VK_SHIFT));
            return;
        }
        // The mode number goes along with the location, because modes 5, 7 and 9 share this call
        // and only the number tells them apart.
        hud_move_group_in_formation(mark, chosen_x, chosen_y, hud_command_mode);
        hud_end_command_mode();
        return;
    case 6:
        hud_order_group_return(mark);
        hud_end_command_mode();
        return;
    case 8: {
        // hud_pick_pending is 0 for no pick, 1 while waiting and otherwise the picked row plus
        // one: 58 means row 57. While it is 1 the panel returns at its top, so this case resumes
        // once a unit has been picked.
        if (hud_pick_pending == 0) hud_pick_pending = 1;
        if (hud_pick_pending <= 1) return;
        hud_order_group_protect(mark, hud_pick_pending - 1);
        snd_play_centred(SFX_BUTTON);
        hud_pick_pending = 0;
        hud_end_command_mode();
        return;
    }
    default:
        return;
    }
}

}  // namespace

void hud_draw_task_force_panel(i32 draw) {
    // An open pick has the screen to itself: no plate, hotkeys or buttons are handled until it is
    // over.
    if (hud_pick_pending == 1 || attack_mode) return;
    if (!hud_multi_selection_count || hud_selected_unit != -1) return;
    hud_claim_panel_plate();
    draw_panel(draw);
    hud_handle_command_hotkeys(task_force_layout);
    const ButtonRow buttons = hud_run_command_buttons(task_force_layout, draw, ACTIVE_TINT);
    // A mode opened by a button first runs on the next call, while one opened by a hotkey just
    // above runs in this one.
    if (buttons.chosen || buttons.cancelled) return;
    run_mode(draw);
}

// Adds up rows in play, products still being raised and arrivals still queued. The side always has
// to match; the owner is compared only in a network game.
i32 hud_count_units_of_type(i32 def, i32 player, i32 side) {
    i32 n = 0;
    const bool net = networked();
    const i32 local = net_local_owner();
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ObjectRecord& o = object_table[r];
        if (obj_row_is_free(r) || o.def <= 0 || placement_table[r].side != side) continue;
        if (net && o.owner != player) continue;
        // A row can add two: one for being of the type and one more for raising another of it.
        if (o.def == def) ++n;
        // A producer raising one counts it ahead.
        if (o.process == ai_state_build_building && o.build_state == def && (!net || (side == SIDE_OWN && player == local)))
            ++n;
    }
    // Queued arrivals are matched by side alone, with no test of the player, and in a network game
    // only for SIDE_OWN.
    if (!net || side == SIDE_OWN)
        for (const PendingArrival& a : arrival_queue)
            if (a.def_word != 0 && a.side == side && !(a.def_word & ARRIVAL_PACKAGE_BIT) && a.def_word == def) ++n;
    return n;
}

// Counts the units whose package matches, plus queued packages. Unlike the count by type, it does
// not count a product still being raised.
i32 hud_count_units_of_class(i32 package, i32 player, i32 side) {
    i32 n = 0;
    const bool net = networked();
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ObjectRecord& o = object_table[r];
        if (obj_row_is_free(r) || o.def <= 0 || placement_table[r].side != side) continue;
        if (net && o.owner != player) continue;
        if (group_package(o) == package) ++n;
    }
    // A queued package has ARRIVAL_PACKAGE_BIT set and its number in the bits below. It counts as
    // one, and entries for single types are passed over.
    if (!net || side == SIDE_OWN)
        for (const PendingArrival& a : arrival_queue)
            if (a.def_word != 0 && a.side == side && (a.def_word & ARRIVAL_PACKAGE_BIT) &&
                (a.def_word & (ARRIVAL_PACKAGE_BIT - 1)) == package)
                ++n;
    return n;
}
