// The selected-unit panel: the unit's icon, health, cargo and name, and the
// command buttons of its layout with the modes they open; and the health
// bar and cargo icons other panels use too.
#include <cstdio>

#include "ai/orders.h"
#include "ai/supply.h"
#include "ai/unit_state.h"
#include "host/keys.h"
#include "map/packages.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/draw_target.h"
#include "platform/draw_target.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "ui/command_panel.h"
#include "ui/group_orders.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_deploy.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

namespace {

constexpr i32 SFX_CENTRE_ON_UNIT = 31;
constexpr i32 NAME_R = 40, NAME_G = 115, NAME_B = 190;
// The speed must be above this, not equal to it, for a builder to get a layout for one that moves.
constexpr f32 BUILDER_MOVES = 0.05f;
constexpr i32 ACTIVE_TINT[3] = {-2, 6, -2};

// The values are what hud_command_mode and remembered_command hold while a mode is open, so they
// must stay in step with the numbers the button layouts give out.
enum Slot : i32 {
    SLOT_TRACK = 1,
    SLOT_LOCATE = 2,
    SLOT_ATTACK = 3,
    SLOT_PATROL = 4,
    SLOT_MOVE = 5,
    SLOT_RETURN = 6,
    SLOT_SPECIAL = 7,
    SLOT_SUPPORT = 8,
    SLOT_DROP = 9,
};

bool key_held(i32 vk) { return plat_key_down(vk) != 0; }

// Takes any number: the range is tested before the tables are read. Static rows and rows without a
// type do not count.
bool live_unit(i32 row) { return row >= static_object_count && row < obj_used_rows() && !obj_row_is_free(row) && object_table[row].def > 0; }

const ResourceDef* weapon_def(const ObjectRecord& o, i32 slot) { return o.slot_weapon[slot] > 0 ? def_at(o.slot_weapon[slot]) : nullptr; }

// A unit that lays what its first weapon holds: barriers, morale, or a
// barrier layer's load.
bool lays(i32 row) {
    // A row that does not have the drop command can still qualify through a build_state above 0,
    // but its first weapon must be of a laying kind either way.
    const ObjectRecord& o = object_table[row];
    if (o.primary_command != CMD_DROP && o.build_state <= 0) return false;
    const ResourceDef* w = weapon_def(o, 0);
    return w && (w->type == DEF_TYPE_BARRIER || w->type == DEF_TYPE_MORALE || w->armor_class == ARMOR_BARRIER_LAYER);
}

bool any_weapon(const ObjectRecord& o) {
    for (i32 w : o.slot_weapon)
        if (w > 0) return true;
    return false;
}

// The build entry under the builder's cursor (checked: the cursor comes from
// saves and peers), or null.
const BuildRow* build_entry(i32 row) {
    const i32 index = ai_build_product_row(row);
    return index >= 0 ? &build_row_table[index] : nullptr;
}

void draw_name(i32 row) {
    const i32 px = panel_x, py = panel_y;
    char text[160];
    const i32 carrier = obj_linked_row(object_table[row].carrier);
    i32 slot = 0, r = 0, g = 0, b = 0, line = 0;
    img_get_font_state(&slot, &r, &g, &b, &line);
    img_select_font(slot, NAME_R, NAME_G, NAME_B);
    // Long names are cut at the plate's text area. The clip rectangle is shared state, so it is
    // opened to the whole target again before returning.
    img_set_clip_rect(px + 539, py + 476, 176, 64);
    // A carried unit shows its carrier on a second line, so its text starts 12 pixels higher. Each
    // name is held to 40 characters, which keeps both within the buffer.
    if (carrier >= 0) {
        std::snprintf(text, sizeof text, "%.40s:\n\x80\xE8\x28\x28(%.40s)", hud_object_name(row), hud_object_name(carrier));
        img_draw_text_clipped(text, px + 543, py + 492);
    } else {
        std::snprintf(text, sizeof text, "%.40s:", hud_object_name(row));
        img_draw_text_clipped(text, px + 543, py + 504);
    }
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
    img_select_font(slot, r, g, b);
}

// Turns following off only when the camera already follows this very row; if it follows another,
// it switches over to this one.
void track(i32 row) {
    const bool on = camera_follow_mode == CAMERA_FOLLOW && camera_followed_row == row;
    camera_followed_row = row;
    camera_follow_mode = on ? CAMERA_FREE : CAMERA_FOLLOW;
}

void locate(i32 row) {
    camera_followed_row = row;
    camera_follow_mode = CAMERA_LOCATE;
}

// Move, recon, build, return and protect orders pass through here, so attack_wave and order_serial
// are reset before each. Patrol points go through hud_lay_patrol_point instead.
void order(i32 row, i32 x, i32 y, i32 target, i32 code) {
    order_ack_voice = 1;
    object_table[row].attack_wave = -1;
    object_table[row].order_serial = 0;
    hud_give_player_order(row, x, y, target, code);
}

// The modes that wait for a location in the view (or on the mini-map).
void location_mode(i32 row, i32 mode) {
    // hovered_fire_target is a row plus one, so nothing hovered gives -1 here.
    const i32 enemy = hovered_fire_target - 1;
    const bool aims = mode == SLOT_SPECIAL && enemy >= 0 && hud_enemy_spotted(enemy);
    plat_pump_with_cursor(aims ? CURSOR_TARGET : CURSOR_HOVER);
    if (!hud_view_location_taken()) return;
    switch (mode) {
    // Returns before the closing call below, leaving the mode open for more points, so it has to
    // clear location_chosen itself.
    case SLOT_PATROL:
        location_chosen = 0;
        order_ack_voice = 1;
        hud_lay_patrol_point(chosen_x, chosen_y, key_held('P') || key_held(VK_SHIFT));
        return;
    case SLOT_SPECIAL:
        // Without a hovered row in the used range the target is 0, and the order goes to the
        // chosen point alone.
        order(row, chosen_x, chosen_y, enemy >= 0 && enemy < obj_used_rows() ? enemy : 0, ORDER_RECON);
        break;
    case SLOT_MOVE:
        // Moving a supply unit also moves its home, so a later return order brings it to the new
        // place.
        if (object_table[row].primary_command == CMD_SUPPLY) {
            object_table[row].home_x = chosen_x;
            object_table[row].home_y = chosen_y;
        }
        order(row, chosen_x, chosen_y, 0, ORDER_MOVE);
        break;
    // Reached for SLOT_DROP, which run_mode sends here for units that are not builders.
    default:
        order(row, chosen_x, chosen_y, 0, ORDER_GO_BUILD);
        break;
    }
    hud_end_command_mode();
}

void run_mode(i32 row, i32 draw) {
    switch (hud_command_mode) {
    case -1:
        hud_drop_selection_and_modes();
        return;
    case SLOT_TRACK:
        track(row);
        hud_end_command_mode();
        return;
    case SLOT_LOCATE:
        locate(row);
        hud_end_command_mode();
        return;
    case SLOT_ATTACK:
        attack_mode = 1;
        hud_command_mode = PICKING_ATTACK_MODE;
        return;
    case PICKING_ATTACK_MODE:
        // The pick is over: what the unit was protecting or holding to
        // before it was sent at a target no longer stands.
        if (!attack_mode) {
            object_table[row].state_flags = 0;
            object_table[row].protect_target = 0;
            hud_end_command_mode();
        }
        return;
    case SLOT_RETURN:
        order(row, object_table[row].home_x, object_table[row].home_y, 0, ORDER_RETURN_TO_BASE);
        hud_end_command_mode();
        return;
    case SLOT_SUPPORT: {
        order_ack_voice = 1;
        // The first call opens the pick and returns, because a pending value of 1 gives row 0.
        // Later calls wait until the value names a live unit, and only then are the order given
        // and the pick closed.
        if (hud_pick_pending == 0) hud_pick_pending = 1;
        const i32 picked = hud_pick_pending - 1;
        if (picked < 1 || !live_unit(picked)) return;
        order(row, static_cast<i32>(placement_table[picked].x), static_cast<i32>(placement_table[picked].y), picked,
              ORDER_PROTECT);
        snd_play_centred(SFX_BUTTON);
        hud_pick_pending = 0;
        hud_end_command_mode();
        return;
    }
    case SLOT_DROP:
        // A builder places its product through hud_run_placement, which has its own handling of
        // the location. Other units fall through to the shared location prompt.
        if (object_table[row].primary_command == CMD_BUILDER) {
            hud_run_placement(row, draw);
            return;
        }
        [[fallthrough]];
    case SLOT_PATROL:
    case SLOT_MOVE:
    case SLOT_SPECIAL:
        hud_blink_prompt("Select Location!", draw);
        location_mode(row, hud_command_mode);
        return;
    default:
        return;
    }
}

}  // namespace

// The first matching test wins, so the order matters: builders and layers come before the tests on
// armour class, and those before the plain commands. A row that is not a live unit gets LAYOUT_A.
i32 hud_unit_layout(i32 row) {
    if (!live_unit(row)) return LAYOUT_A;
    ObjectRecord& o = object_table[row];
    const ResourceDef* d = def_of_row(row);
    const i32 command = o.primary_command;
    if (command == CMD_BUILDER) {
        const bool moves = o.max_speed > BUILDER_MOVES;
        const BuildRow* entry = build_entry(row);
        const bool spawned = entry && entry->kind == BUILD_KIND_SPAWNED;
        return spawned ? (moves ? LAYOUT_L : LAYOUT_M) : (moves ? LAYOUT_J : LAYOUT_K);
    }
    if (lays(row)) {
        const i32 first = o.slot_weapon[0];
        // Looks for a second kind of weapon beside the first: slots holding 12 and 12 give
        // LAYOUT_B, while 12 and 15 give LAYOUT_Q.
        for (i32 s = 1; s < OBJ_WEAPON_SLOTS; ++s)
            if (o.slot_weapon[s] > 0 && o.slot_weapon[s] != first) return LAYOUT_Q;
        return LAYOUT_B;
    }
    if (command == CMD_RECON) return LAYOUT_I;
    if (d && d->armor_class == ARMOR_INFANTRY_WADER) return LAYOUT_R;
    if (ai_is_coupled_kind47(row)) return LAYOUT_S;
    // Reads the command of the type, not of the row, so a unit of a firing type gets LAYOUT_P even
    // if its own command differs. Rows whose own command is CMD_FIRE are caught further down.
    if (d && d->primary_command == CMD_FIRE) return LAYOUT_P;
    if (command == CMD_MOVE) return LAYOUT_N;
    if (command == CMD_DROP) return LAYOUT_B;
    if (command == CMD_TRANSPORT) {
        const bool loaded = obj_passenger_count(o) > 0;
        // Armed transports get E when loaded and D when empty; unarmed ones get B and C.
        return any_weapon(o) ? (loaded ? LAYOUT_E : LAYOUT_D) : (loaded ? LAYOUT_B : LAYOUT_C);
    }
    if (command == CMD_COMMANDER) return LAYOUT_O;
    if (command == CMD_FIRE) return LAYOUT_P;
    if (command == CMD_SUPPLY) {
        if (o.carry_state != CARRY_AWAITING_ORDER) return LAYOUT_F;
        // Asking for the layout has a side effect: a supply unit awaiting an order loses its
        // protect target.
        o.protect_target = 0;
        return LAYOUT_G;
    }
    return o.carry_state == CARRY_UNLOADING ? LAYOUT_H : LAYOUT_A;
}

// Returns the width used, also with draw off, so a caller can measure without drawing. Skipped
// passengers leave no gap: three passengers, one of them without an icon, give 32.
i32 hud_draw_cargo_icons(i32 row, i32 x, i32 y, i32 draw) {
    if (!obj_row_in_table(row)) return 0;
    const ObjectRecord& o = object_table[row];
    i32 width = 0;
    for (i32 i = 0; i < obj_passenger_count(o); ++i) {
        // Passenger rows and their packages come from saves and peers.
        const i32 p = o.passengers[i];
        if (!live_unit(p)) continue;
        const i32 package = group_package(object_table[p]);
        // Packages below PACKAGE_RESERVED get no icon, and the upper tests keep the number inside
        // package_table.
        if (package <= PACKAGE_RESERVED - 1 || package >= package_count || package >= PACKAGE_MAX) continue;
        Image* icon = &package_table[package].icon.image;
        if (!icon->pixels) continue;
        if (draw) img_blit_scaled(icon, x + width, y, 16, 12);
        width += 16;
    }
    return width;
}

void hud_draw_health_bar(i32 row, i32 x, i32 y, i32 length) {
    if (!obj_row_in_table(row)) return;
    const ObjectRecord& o = object_table[row];
    const i64 most = o.max_health;
    if (most < 1 || length <= 0) return;
    // With a maximum of 400, two units lost at 100 each and 50 damage, 150 is left. On a bar of 28
    // that is 28 * 150 / 400, cut down to 10 columns. The 64-bit sums keep large values from
    // overflowing.
    const i64 left = most - static_cast<i64>(o.units_lost) * o.unit_health - o.unit_damage;
    // Damage past the whole draws an empty bar, health past it a full one.
    i64 n = static_cast<i64>(length) * left / most;
    if (n < 0) n = 0;
    if (n > length) n = length;
    for (i32 i = 0; i < static_cast<i32>(n); ++i) {
        img_fill_rect(x + i, y, 1, 1, img_pixel_from_rgb8(250, 80, 80));
        img_fill_rect(x + i, y + 1, 1, 1, img_pixel_from_rgb8(250, 8, 8));
    }
}

// Runs in a fixed order: open picks first, then drawing, remembered mode, hotkeys, buttons and
// last the open mode. A pick returns early, so no command can be opened over it.
void hud_draw_selected_unit_panel(i32 draw) {
    if (hud_pick_pending == 1) {
        hud_blink_prompt("Select Unit!", draw);
        hud_update_hovered_object(0);
        hud_pick_target_unit();
        return;
    }
    if (attack_mode) {
        // The attack key opens the pick itself; its mode becomes the pick's,
        // which ends with the attack.
        if (hud_command_mode == SLOT_ATTACK) hud_command_mode = PICKING_ATTACK_MODE;
        hud_blink_prompt("Select Target!", draw);
        return;
    }
    // A multi-selection belongs to the task-force panel, so the two panels never both run their
    // commands.
    if (hud_multi_selection_count || !live_unit(hud_selected_unit)) return;
    const i32 row = hud_selected_unit;
    const i32 px = panel_x, py = panel_y;
    hud_claim_panel_plate();
    if (draw) {
        hud_draw_panel_plate();
        hud_draw_unit_icon(object_table[row].def, row, px + 507, py + 484, 32, 24);
        hud_draw_health_bar(row, px + 510, py + 505, 28);
        hud_draw_cargo_icons(row, px + 543, py + 484, 1);
        hud_draw_countdown_bar(row, px + 720, py + 490);
        draw_name(row);
    }
    // A right click on the unit's icon centres the camera on it once, without changing the follow
    // mode.
    if (plat_mouse_clicked_in_rect(px + 507, py + 484, px + 539, py + 508, MOUSE_RIGHT)) {
        camera_x = static_cast<i32>(placement_table[row].x);
        camera_y = static_cast<i32>(placement_table[row].y);
        snd_play_centred(SFX_CENTRE_ON_UNIT);
    }
    const i32 layout = hud_unit_layout(row);
    if (object_table[row].primary_command == CMD_BUILDER && hud_command_mode != 0) {
        const BuildRow* entry = build_entry(row);
        // A builder whose side cannot pay for the chosen product has its mode turned into -1,
        // which drops the selection when run_mode sees it. The remembered mode goes to -1 too, so
        // Shift does not bring the old one back.
        if (entry && ai_side_supply(row) < entry->value) hud_command_mode = remembered_command = -1;
    }
    if (key_held(VK_SHIFT) && hud_command_mode != SLOT_PATROL && hud_command_mode != SLOT_MOVE &&
        hud_command_mode != SLOT_RETURN && hud_command_mode != SLOT_SUPPORT) {
        // Holding Shift repeats a command. After a drop order closes its mode, the remembered 9
        // opens it again for the next location. Track, patrol, move, return and support are not
        // reopened this way.
        const i32 r = remembered_command;
        if (r != SLOT_TRACK && r != SLOT_PATROL && r != SLOT_MOVE && r != SLOT_RETURN && r != SLOT_SUPPORT && r != -1)
            hud_command_mode = r;
    }
    // Remembered every frame, so that a mode closed (or a new unit chosen)
    // is not reopened by the next Shift.
    remembered_command = hud_command_mode;
    const i32* slots = hud_button_layouts[layout];
    const i32 before_keys = hud_command_mode;
    hud_handle_command_hotkeys(slots);
    // A command opened by its key is remembered as its button would be.
    if (hud_command_mode != before_keys) remembered_command = hud_command_mode;
    const ButtonRow buttons = hud_run_command_buttons(slots, draw, ACTIVE_TINT);
    // Set before the return below, because the chosen mode only starts running on the next call.
    if (buttons.chosen) remembered_command = buttons.chosen;
    if (buttons.chosen || buttons.cancelled) return;
    run_mode(row, draw);
}
