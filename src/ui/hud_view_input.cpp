#include "ui/hud_view_input.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "ai/orders.h"
#include "ai/unit_state.h"
#include "ai/weapon_reach.h"
#include "host/keys.h"
#include "map/fog.h"
#include "map/passability.h"
#include "media/cursor.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "platform/draw_target.h"
#include "platform/input.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/type_codes.h"
#include "ui/command_panel.h"
#include "ui/formations.h"
#include "ui/hot_rects.h"
#include "ui/group_orders.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/minimap.h"
#include "ui/package_table.h"
#include "ui/packages.h"
#include "ui/patrol_paths.h"
#include "ui/selection.h"

i32 hud_hovered_object = 0;
i32 hovered_target = 0;
i32 hovered_neutral = 0;
i32 hovered_fire_target = 0;
i32 hovered_idle_unit = 0;
i32 drag_active = 0;
i32 hud_select_marker_def = 0, hud_select_marker_x = 0, hud_select_marker_y = 0;
char hover_text[HOVER_TEXT_SIZE] = {};
i32 hud_caption_on = 0;
DragBox drag_box{};
i32 view_click_released = 0;
i32 editor_has_selection = 0;
i32 attack_grace_frames = 0, attack_grace_id = 0;
i32 attack_hover_target = 0;

namespace {

constexpr i32 DRAG_THRESHOLD = 16;     // world units on both axes before a box opens
constexpr i32 EDITOR_DRAG_THRESHOLD = 8;  // the editor's, in pixels
constexpr i32 DRAG_HOVER_FREEZE = 5;   // a box this open stops the hover search
constexpr i32 BOX_SLACK = 10;          // units left of and above the box still taken
constexpr i32 ATTACK_KEY_FRAMES = 10;  // frames the A or S key is remembered
constexpr i32 ATTACK_GRACE = 10;       // frames a target stays valid after the cursor left it
constexpr i32 ATTACK_REPEAT_TICKS = 48;
constexpr i32 DEFAULT_CARRIER_ROOM = 7;
constexpr i32 MIN_HIT_HALF = 8;
constexpr i32 ATTACK_SLOT = 3;   // the panel slot of the attack command
constexpr i32 PATROL_SLOT = 4;
constexpr i32 MOVE_SLOT = 5;
constexpr i32 SPECIAL_SLOT = 7;  // recon, sabotage: the unit's special location command
constexpr i32 PICKING_ATTACK = 20;
constexpr i32 BOX_COLOUR_IDLE = 960;
constexpr i32 BOX_COLOUR_A = 12;
constexpr i32 BOX_COLOUR_S = 28;
constexpr i32 BOX_COLOUR_ATTACK = 0x7000;

// The repeat guard of the attack click: the unit last sent at a target by a
// click, and that target. How long the guard holds is the target's own
// attack_flag, which the simulation step counts down.
i32 repeat_attacker = -1, repeat_target = -1;

bool key_held(i32 vk) { return plat_key_down(vk) != 0; }
// The attack keys: A counts without Ctrl, S with or without it, and neither
// while the chat line takes what the player types.
bool a_key_held() { return hud_key_down_without_ctrl('A') != 0; }
bool s_key_held() { return !net_chat_open && key_held('S'); }
bool left_clicked_in_view() { return plat_mouse_clicked_in_rect(0, 0, view_width, view_height, MOUSE_LEFT) != 0; }
bool left_held_in_view() { return plat_mouse_held_in_rect(0, 0, view_width, view_height, MOUSE_LEFT) != 0; }

void set_cursor(i32 kind) { plat_pump_with_cursor(kind); }

bool live_dynamic(i32 row) {
    return row >= static_object_count && row < obj_used_rows() && !obj_row_is_free(row) && object_table[row].def > 0;
}

const ResourceDef* def_of(i32 row) { return def_of_row(row); }
i32 type_of(i32 row) { return def_of(row) ? def_of(row)->type : -1; }
i32 armour_of(i32 row) { return def_of(row) ? def_of(row)->armor_class : -1; }
i32 command_of(i32 row) { return object_table[row].primary_command; }
bool rides_hidden(i32 row) { return object_table[row].carrier != 0 && object_table[row].ground_level == 0.0f; }

i32 selected_type() { return hud_selected_unit >= 0 && hud_selected_unit < obj_used_rows() ? type_of(hud_selected_unit) : -1; }
bool single_unit_selected() { return hud_selected_unit >= 0 && hud_selected_unit < obj_used_rows(); }

i32 carrier_room(i32 row) {
    const ResourceDef* d = def_of(row);
    return d && d->max_children > 0 ? d->max_children : DEFAULT_CARRIER_ROOM;
}

// An object's name behind the colour of its side: neutral, own, enemy,
// anything else.
void coloured_name(i32 row, char* out, i32 size) {
    static const u8 colours[4][3] = {{64, 64, 232}, {24, 128, 192}, {232, 64, 64}, {192, 192, 192}};
    const u8 side = placement_table[row].side;
    const u8* c = colours[side <= SIDE_OTHER ? side : 3];
    std::snprintf(out, static_cast<size_t>(size), "\x84%c%c%c%s", c[0], c[1], c[2], hud_object_name(row));
}

void format_hover_text(i32 row) { coloured_name(row, hover_text, sizeof hover_text); }

// Where the world drawing last put the object lies in the view.
bool on_screen(i32 row) {
    const ObjectRecord& o = object_table[row];
    return o.screen_x >= 0 && o.screen_y >= 0 && o.screen_x < view_width && o.screen_y < view_height;
}

// Where the world drawing last put the object lies in the frame (when
// there is one to draw into).
bool in_frame(i32 row) {
    if (draw_target.width <= 0 || draw_target.height <= 0) return true;
    const ObjectRecord& o = object_table[row];
    return o.screen_x >= 0 && o.screen_y >= 0 && o.screen_x < draw_target.width && o.screen_y < draw_target.height;
}

// Objects the hover search may find.
bool hover_candidate(i32 row, i32 mode) {
    if (obj_row_is_free(row) || object_table[row].def < 0) return false;
    const PlacementRecord& p = placement_table[row];
    const i32 armour = armour_of(row);
    if (armour == ARMOR_SUPPLY_STATION || armour == ARMOR_SATELLITE) return false;
    // Off the view (under the menu bar too), unless the search takes objects
    // off screen; outside the frame never.
    if (mode != 2 && hud_object_off_screen(row)) return false;
    if (!in_frame(row)) return false;
    if (p.kind != PLACE_KIND_OBJECT && p.kind != PLACE_KIND_LODGE_3 && p.kind != PLACE_KIND_LODGE_4 &&
        p.kind != PLACE_KIND_SUPPLY_PACKAGE && p.kind != PLACE_KIND_ANNOUNCED)
        return false;
    if (rides_hidden(row)) return false;
    if (row < static_object_count) return true;
    const i32 type = type_of(row);
    if (type == DEF_TYPE_BUILDING || type == DEF_TYPE_BRIDGE || type == DEF_TYPE_LANDBARRIER) return true;
    if (p.side == SIDE_OWN || p.side == SIDE_OTHER) return true;
    if (type == DEF_TYPE_GENERIC) return p.side == SIDE_BRIDGE;
    return type == DEF_TYPE_SUPPLY &&
           (command_of(row) == CMD_SUPPLY || command_of(row) == CMD_MOVE || armour == ARMOR_SUPPLY_STATION);
}

bool hit(i32 row) {
    const ObjectRecord& o = object_table[row];
    const i32 divisor = row < static_object_count ? 2 : 4;
    i32 hw = o.screen_w / divisor, hh = o.screen_h / divisor;
    if (hw < MIN_HIT_HALF) hw = MIN_HIT_HALF;
    if (hh < MIN_HIT_HALF) hh = MIN_HIT_HALF;
    return std::abs(mouse_x - o.screen_x) <= hw && std::abs(mouse_y - o.screen_y) <= hh;
}

bool reaches(i32 target) { return !single_unit_selected() || ai_weapon_range_if_in_range(hud_selected_unit, target) != 0; }

void note_hit(i32 row) {
    const u8 side = placement_table[row].side;
    if (side == SIDE_BRIDGE) {
        hovered_neutral = hovered_target = row + 1;
        // A coupled attacker may fire on anything it finds.
        if (single_unit_selected() && ai_is_coupled_kind47(hud_selected_unit)) hovered_fire_target = row + 1;
        if (!reaches(row)) hovered_neutral = hovered_target = 0;
        if (hud_pick_pending && row >= static_object_count) hud_hovered_object = row + 1;
    } else if (side == SIDE_OTHER) {
        hovered_target = hovered_fire_target = row + 1;
        if (!reaches(row)) hovered_target = hovered_neutral = 0;
    } else if (side == SIDE_OWN) {
        hud_hovered_object = row + 1;
        const i32 type = type_of(row);
        const bool building = def_is_building_or_silo(row) != 0;
        const bool unit = type == DEF_TYPE_LAND || type == DEF_TYPE_SEA || type == DEF_TYPE_AIR;
        // Free for new work: no order under way (the order its line shows),
        // and a unit idle by what it is doing.
        if (object_table[row].queue_draw < 1 && (building || (unit && ai_is_idle(row))))
            hovered_idle_unit = row + 1;
    }
    format_hover_text(row);
    // The attack cursor's target keeps the line for its own name.
    if (attack_hover_target == 0) hud_caption_on = 1;
}

// The right click that drops the selection (not over the lower panel).
void right_click() {
    // A right press on the mini-map moves the camera, and keeps the selection.
    if (key_held(VK_MENU) || key_held(VK_CONTROL) || minimap_mouse_over) return;
    if (!plat_mouse_clicked_in_rect(0, 0, view_width, view_height, MOUSE_RIGHT)) return;
    if (plat_mouse_in_rect(panel_x + 508, panel_y + 486, view_width, view_height + side_panel_offset)) return;
    if (hud_has_selection()) {
        hud_command_mode = attack_mode = hud_pick_pending = hud_multi_selection_count = 0;
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
        patrol_marker_count = 0;
    } else {
        info_package = 0;  // the information box forgets the package it showed
    }
    snd_play_centred(SFX_CANCEL);
}

// --- Clicks on own units ---------------------------------------------------------------

bool qualifies_for_click(i32 row) {
    const i32 type = type_of(row);
    const i32 command = command_of(row);
    return command == CMD_SUPPLY || command == CMD_MOVE || (type >= 0 && type < DEF_TYPE_BUILDING) ||
           type == DEF_TYPE_TRANSPORT || type == DEF_TYPE_LANDBASE || armour_of(row) == ARMOR_CARRIER;
}

// The selection can board this carrier with a click.
bool boardable(i32 carrier) {
    if (key_held(VK_CONTROL)) return false;
    const ObjectRecord& c = object_table[carrier];
    if (placement_table[carrier].altitude >= 1 || c.selection > 0) return false;
    if (command_of(carrier) != CMD_TRANSPORT && armour_of(carrier) != ARMOR_CARRIER) return false;
    if (c.passenger_count >= carrier_room(carrier)) return false;
    if (single_unit_selected()) {
        const i32 armour = armour_of(hud_selected_unit);
        return armour == ARMOR_INFANTRY || (armour == ARMOR_FIXED && armour_of(carrier) == ARMOR_LANDING_CRAFT);
    }
    if (!hud_multi_selection_count) return false;
    i32 selected = 0;
    for (i32 r = static_object_count; r < obj_used_rows() && selected < 2; ++r)
        if (object_table[r].selection > 0) ++selected;
    return selected > 1;
}

void board(i32 carrier, bool grace) {
    const i32 x = static_cast<i32>(placement_table[carrier].x), y = static_cast<i32>(placement_table[carrier].y);
    if (hud_multi_selection_count) {
        hud_order_group_board_carrier(hud_multi_selection_count, x, y, carrier);
    } else if (single_unit_selected()) {
        const i32 unit = hud_selected_unit;
        object_table[unit].order_serial = object_table[unit].attack_wave = 0;
        order_ack_voice = 1;
        hud_give_player_order(unit, x, y, carrier, ORDER_MOVE);
        const PlacementRecord& up = placement_table[unit];
        const bool stranded = !grace && hud_point_unreachable(carrier, x, y);
        if (object_table[carrier].move_mode == MOVE_MODE_NAVAL && (grace || stranded)) {
            queue_next_order = 1;
            hud_give_player_order(carrier, static_cast<i32>(up.x), static_cast<i32>(up.y), 0, ORDER_MOVE);
            queue_next_order = 0;
        }
    }
    if (!grace && armour_of(carrier) != ARMOR_CARRIER) hud_select_only(carrier);
}

// One click on an own unit; grace runs without the redirections.
void click_unit(i32 row, bool grace) {
    if (!qualifies_for_click(row) || object_table[row].carry_state == CARRY_NOT_LISTED) return;
    const bool load = boardable(row);
    // A carrier of this class is only ever boarded, never selected.
    if (armour_of(row) == ARMOR_CARRIER && !load) return;
    set_cursor(load ? CURSOR_LOAD : CURSOR_SELECT);
    if (!grace) {
        ObjectRecord& o = object_table[row];
        if (o.carry_state == CARRY_PASSES_CLICKS) {
            if (o.passenger_count > 0 && live_dynamic(o.passengers[0]))
                row = o.passengers[0];
            else
                o.carry_state = 0;
        }
        // A moving unit stays clickable for a few frames after it slid away.
        click_grace_frames = hud_moving_unit_speed_factor(row);
        click_grace_id = object_table[row].id;
    }
    if (!left_clicked_in_view()) return;
    ObjectRecord& o = object_table[row];
    if (key_held(VK_CONTROL) && hud_has_selection()) {
        const i32 command = command_of(row);
        const bool armed_transport = command == CMD_TRANSPORT && (o.slot_weapon[3] > 0 || o.slot_weapon[4] > 0);
        const bool may_join = grace || command == CMD_ATTACK || command == CMD_MOVE || command == CMD_NONE || armed_transport;
        if (o.selection <= 0) {
            if (may_join) hud_toggle_in_selection(row, 1);
        } else {
            hud_toggle_in_selection(row, 0);
        }
        click_grace_frames = 0;
        return;
    }
    if (load) {
        board(row, grace);
        return;
    }
    hud_select_only(row);
}

// --- The drag box ------------------------------------------------------------------

bool any_unit_selected() {
    const i32 type = selected_type();
    return hud_multi_selection_count || type == DEF_TYPE_LAND || type == DEF_TYPE_SEA || type == DEF_TYPE_AIR;
}

i32 box_colour() {
    if (drag_box.attack_key_frames > 0 && --drag_box.attack_key_frames < 1) drag_box.attack_key = 0;
    if (attack_mode) {
        boxed_target_count = 0;
        if (a_key_held()) {
            drag_box.attack_key = 'A';
            drag_box.attack_key_frames = ATTACK_KEY_FRAMES;
            return BOX_COLOUR_A;
        }
        if (s_key_held()) {
            drag_box.attack_key = 'S';
            drag_box.attack_key_frames = ATTACK_KEY_FRAMES;
            return BOX_COLOUR_S;
        }
        return BOX_COLOUR_ATTACK;
    }
    if (!any_unit_selected() || hud_command_mode || attack_mode) return BOX_COLOUR_IDLE;
    const bool a = a_key_held(), s = s_key_held() && hud_multi_selection_count;
    if (!a && !s) return 0;
    hud_command_mode = ATTACK_SLOT;
    attack_mode = 1;
    boxed_target_count = 0;
    drag_box.attack_key = a ? 'A' : 'S';
    drag_box.attack_key_frames = ATTACK_KEY_FRAMES;
    return a ? BOX_COLOUR_A : BOX_COLOUR_S;
}

i32 world_to_screen(i32 world, i32 camera, i32 offset, i32 extent) {
    return offset + extent / 2 + static_cast<i32>(static_cast<f32>(world - camera) * camera_zoom);
}

void plot(i32 x, i32 y, u16 colour) {
    if (!draw_target.image_pixels || x < 0 || y < 0 || x >= draw_target.width || y >= draw_target.height) return;
    draw_target.image_pixels[static_cast<size_t>(y) * static_cast<size_t>(draw_target.width) + static_cast<size_t>(x)] = colour;
}

// A one-pixel outline between two screen corners, clipped to the frame.
void draw_outline(i32 x0, i32 y0, i32 x1, i32 y1, i32 colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const i32 left = x0 < 0 ? 0 : x0, right = x1 >= draw_target.width ? draw_target.width - 1 : x1;
    const i32 top = y0 < 0 ? 0 : y0, bottom = y1 >= draw_target.height ? draw_target.height - 1 : y1;
    const u16 c = static_cast<u16>(colour);
    for (i32 x = left; x <= right; ++x) {
        plot(x, y0, c);
        plot(x, y1, c);
    }
    for (i32 y = top; y <= bottom; ++y) {
        plot(x0, y, c);
        plot(x1, y, c);
    }
}

void draw_box(i32 colour) {
    draw_outline(world_to_screen(drag_box.start_x, camera_x, hud_offset_x, menu_area_width),
                 world_to_screen(drag_box.start_y, camera_y, hud_offset_y, menu_area_height),
                 world_to_screen(drag_box.end_x, camera_x, hud_offset_x, menu_area_width),
                 world_to_screen(drag_box.end_y, camera_y, hud_offset_y, menu_area_height), colour);
}

// A box marks a row to be selected, or with Ctrl a selected one to be
// dropped; the marks settle once every row is seen.
void mark_for_box(i32 row) {
    i32& mark = object_table[row].selection;
    if (drag_box.adds && mark > 0 && mark != MARK_TO_SELECT)
        mark = MARK_TO_DESELECT;
    else if (mark != MARK_TO_DESELECT)
        mark = MARK_TO_SELECT;
    hud_propagate_selection_to_group(row);
}

// The settled mark of a row after a box; the carrier of a carried row takes
// its mark when `carrier_too` says so.
void settle_box_mark(i32 row, bool carrier_too) {
    ObjectRecord& o = object_table[row];
    const i32 carrier = obj_linked_row(o.carrier);
    if (o.selection == MARK_TO_DESELECT) {
        o.selection = MARK_NONE;
        if (carrier >= 0) object_table[carrier].selection = MARK_NONE;
    } else if (o.selection == MARK_TO_SELECT) {
        o.selection = MARK_SELECTED;
        if (carrier >= 0 && carrier_too) object_table[carrier].selection = MARK_SELECTED;
    } else if (o.selection == MARK_MEMBER_TO_SELECT) {
        o.selection = MARK_GROUP_MEMBER;
    }
}

bool box_takes(i32 row, i32 left, i32 top, i32 right, i32 bottom) {
    if (!live_dynamic(row)) return false;
    const ObjectRecord& o = object_table[row];
    const PlacementRecord& p = placement_table[row];
    if (p.x < static_cast<f32>(left - BOX_SLACK) || p.x > static_cast<f32>(right)) return false;
    if (p.y < static_cast<f32>(top - BOX_SLACK) || p.y > static_cast<f32>(bottom)) return false;
    if (o.carry_state >= CARRY_AWAITING_ORDER) return false;
    const i32 armour = armour_of(row), type = type_of(row), command = command_of(row);
    if (attack_mode && armour == ARMOR_SATELLITE) return false;
    if (!fog_visibility_at(static_cast<i32>(p.x), static_cast<i32>(p.y))) return false;
    const bool role = command == CMD_NONE || command == CMD_ATTACK || command == CMD_MOVE || command == CMD_DROP ||
                      command == CMD_TRANSPORT || command == CMD_FIRE || type == DEF_TYPE_SEA ||
                      armour == ARMOR_SILO || armour == ARMOR_LAUNCHER;
    if (!attack_mode && !role) return false;
    if (p.side != (attack_mode ? SIDE_OTHER : SIDE_OWN)) return false;
    if (!attack_mode && o.speed == 0.0f) return false;
    if (attack_mode && (o.flags & OBJF_SUBMERGED)) return false;
    const bool kind = (type >= DEF_TYPE_LAND && type <= DEF_TYPE_SPECOPS) || (attack_mode && type == DEF_TYPE_LANDBASE);
    return kind && !rides_hidden(row);
}

void list_target(i32 row) {
    for (i32 i = 0; i < boxed_target_count; ++i)
        if (boxed_targets[i] == row) return;
    if (boxed_target_count < BOXED_TARGET_MAX) boxed_targets[boxed_target_count++] = row;
    object_table[row].selection = MARK_BOXED_TARGET;
}

void evaluate_box() {
    const i32 left = std::min(drag_box.start_x, drag_box.end_x), right = std::max(drag_box.start_x, drag_box.end_x);
    const i32 top = std::min(drag_box.start_y, drag_box.end_y), bottom = std::max(drag_box.start_y, drag_box.end_y);
    if (!attack_mode && !drag_box.adds) {
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
    }
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!box_takes(r, left, top, right, bottom)) continue;
        i32 row = r;
        ObjectRecord& o = object_table[r];
        if (group_id(o) != 0 && group_role(o) != PACKAGE_ROLE_PRIMARY && live_dynamic(hud_group_leader_of(r)))
            row = hud_group_leader_of(r);
        else if (o.carry_state == CARRY_PASSES_CLICKS) {
            if (o.passenger_count > 0 && live_dynamic(o.passengers[0]))
                row = o.passengers[0];
            else
                o.carry_state = 0;
        }
        if (!attack_mode) {
            mark_for_box(row);
        } else if (boxed_target_count < BOXED_TARGET_MAX - 1) {
            const i32 leader = group_id(object_table[row]) != 0 ? hud_group_leader_of(row) : 0;
            if (leader > 0 && live_dynamic(leader)) {
                list_target(leader);
                for (i32 m = group_next_row(object_table[leader]), n = 0; m > 0 && live_dynamic(m) && n < GROUP_CHAIN_LIMIT;
                     m = group_next_row(object_table[m]), ++n)
                    list_target(m);
            } else {
                list_target(row);
            }
        }
    }
    // The marks of the evaluation settle, and the taken rows are counted.
    i32 counted = 0, last = -1;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ObjectRecord& o = object_table[r];
        settle_box_mark(r, o.ground_level == 0.0f);
        const bool heads = group_id(o) == 0 || group_role(o) == PACKAGE_ROLE_PRIMARY;
        const bool taken = attack_mode ? o.selection == MARK_BOXED_TARGET : o.selection > 0;
        if (heads && taken && live_dynamic(r)) {
            ++counted;
            last = r;
        }
    }
    // Boxing targets leaves the selection as it was: a single selected unit
    // sent at them stays the selected unit (dropping it here would leave its
    // mark behind on a unit the panels no longer show).
    if (attack_mode) {
        if (counted < 1 || boxed_target_count < 1) return;
        attack_share_flags = 0;
        if (drag_box.attack_key == 'A' || a_key_held()) attack_share_flags |= SHARE_FIRST_TARGET;
        if (drag_box.attack_key == 'S' || s_key_held()) attack_share_flags |= SHARE_ENGAGE;
        hud_order_group_to_target(hud_multi_selection_count ? hud_multi_selection_count : 1, -1);
        attack_share_flags = 0;
        attack_mode = 0;
        hud_command_mode = 0;
        return;
    }
    if (counted >= 2) {
        hud_selected_unit = -1;
        // Each selected row's formation, none included, is given to the new
        // selection in turn: the first row's sets the others' too, and even
        // where no formation can be made (a network game) the units are
        // marked as being formed.
        for (i32 r = static_object_count; r < obj_used_rows(); ++r)
            if (object_table[r].selection > 0) hud_form_group_from_selection(formation_type(object_table[r]));
        hud_cap_selection();
        hud_multi_selection_count = 1;
    } else if (counted == 1) {
        hud_selected_unit = last;
        hud_multi_selection_count = 0;
        hud_clear_selection_mark(MARK_SELECTED);
    }
}

// The editor's box takes every object drawn inside it, whatever its side.
void evaluate_editor_box() {
    const i32 left = std::min(drag_box.start_x, drag_box.end_x), right = std::max(drag_box.start_x, drag_box.end_x);
    const i32 top = std::min(drag_box.start_y, drag_box.end_y), bottom = std::max(drag_box.start_y, drag_box.end_y);
    if (!drag_box.adds) {
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
    }
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!live_dynamic(r) || !on_screen(r)) continue;
        const ObjectRecord& o = object_table[r];
        if (o.screen_x >= left && o.screen_x <= right && o.screen_y >= top && o.screen_y <= bottom) mark_for_box(r);
    }
    bool any = false;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        settle_box_mark(r, true);
        any |= live_dynamic(r) && object_table[r].selection > 0;
    }
    if (!any) hud_clear_selection_mark(MARK_SELECTED);
    editor_has_selection = hud_multi_selection_count = any ? 1 : 0;
}

// The press, drag and release both boxes share, with the pointer at (x, y):
// a left press in the view (not on a panel) starts a box, the end follows
// the pointer once it is beyond the threshold on both axes, and the release
// ends it.
enum class BoxStep { NOTHING, HELD_OPEN, RELEASED_OPEN };
BoxStep drag_box_step(i32 x, i32 y, i32 threshold) {
    if (hud_pick_pending) {
        drag_active = 0;
        return BoxStep::NOTHING;
    }
    if (!drag_active) {
        if (!left_clicked_in_view() || ui_hot_rect_recently_under_mouse()) return BoxStep::NOTHING;
        drag_active = 1;
        drag_box.start_x = drag_box.end_x = x;
        drag_box.start_y = drag_box.end_y = y;
        drag_box.adds = key_held(VK_CONTROL) ? 1 : 0;
        return BoxStep::NOTHING;
    }
    if (mouse_buttons_held & MOUSE_LEFT) {
        if (std::abs(x - drag_box.start_x) <= threshold || std::abs(y - drag_box.start_y) <= threshold)
            return BoxStep::NOTHING;
        drag_box.end_x = x;
        drag_box.end_y = y;
        return BoxStep::HELD_OPEN;
    }
    drag_active = 0;
    const bool open =
        std::abs(drag_box.end_x - drag_box.start_x) > threshold && std::abs(drag_box.end_y - drag_box.start_y) > threshold;
    return open ? BoxStep::RELEASED_OPEN : BoxStep::NOTHING;
}

// The point laid by the view click goes to the patrol path being laid. The
// next point comes through the view click again, which sees the markers.
void lay_patrol_point(i32 x, i32 y) {
    hud_command_mode = PATROL_SLOT;
    hud_lay_patrol_point(x, y, key_held('P') || key_held(VK_SHIFT));
    hud_command_mode = 0;
}

// A left click on a target: the selection attacks it through the panel
// that owns the command, a recon unit or a coupled attacker goes there on
// its special command instead, and a layer that cannot reach it is not sent.
void click_on_target(i32 target, bool coupled) {
    const bool multi = hud_multi_selection_count != 0;
    if (multi) {
        hud_command_mode = PICKING_ATTACK;
        attack_mode = 1;
        hud_draw_task_force_panel(0);
    } else if (single_unit_selected()) {
        const i32 unit = hud_selected_unit;
        const i32 command = command_of(unit);
        const bool stored_supply = command == CMD_SUPPLY && object_table[unit].carry_state == CARRY_AWAITING_ORDER;
        if (stored_supply) {
            // A supply carrier standing by is given nothing.
        } else if (command == CMD_RECON || coupled) {
            hud_command_mode = SPECIAL_SLOT;
            location_chosen = 1;
            chosen_x = static_cast<i32>(placement_table[target].x);
            chosen_y = static_cast<i32>(placement_table[target].y);
        } else if (command != CMD_DROP || reaches(target)) {
            hud_command_mode = PICKING_ATTACK;
            attack_mode = 1;
            hud_draw_selected_unit_panel(0);
        }
    }
    hud_handle_attack_click();
    if (multi)
        hud_draw_task_force_panel(0);
    else
        hud_draw_selected_unit_panel(0);
    hud_command_mode = 0;
    location_chosen = 0;
    snd_play_centred(SFX_BUTTON_ON);
    // The click is spent on the target: a frame's input is taken afresh, so
    // that the handlers after this one (a moving unit's click grace, the
    // drag box) do not take the same click again.
    plat_pump_frame();
}

}  // namespace

void hud_update_hovered_object(i32 mode) {
    right_click();
    if (mode == 0) hud_hovered_object = hovered_target = hovered_neutral = hovered_fire_target = hovered_idle_unit = 0;
    if (drag_active && (std::abs(drag_box.end_x - drag_box.start_x) > DRAG_HOVER_FREEZE ||
                        std::abs(drag_box.end_y - drag_box.start_y) > DRAG_HOVER_FREEZE))
        return;
    for (i32 r = obj_used_rows() - 1; r >= 1; --r) {
        if (!hover_candidate(r, mode) || !hit(r)) continue;
        note_hit(r);
        if (placement_table[r].altitude >= 0) break;
    }
}

void hud_click_hovered_unit(i32) {
    if ((hud_command_mode && hud_has_selection()) || attack_mode || hud_pick_pending) return;
    const i32 hovered = hud_hovered_object - 1;
    if (live_dynamic(hovered)) {
        i32 row = hovered;
        const i32 leader = hud_group_leader_of(row);
        if (group_id(object_table[row]) != 0 && live_dynamic(leader)) row = leader;
        click_unit(row, false);
        return;
    }
    if (click_grace_frames <= 0) return;
    --click_grace_frames;
    const i32 row = obj_find_dynamic_by_id(click_grace_id) - 1;
    if (!live_dynamic(row) || placement_table[row].side != SIDE_OWN) {
        click_grace_frames = 0;
        return;
    }
    click_unit(row, true);
}

void hud_pick_target_unit() {
    if (hud_pick_pending != 1 || hud_hovered_object <= 0) return;
    const i32 row = hud_hovered_object - 1;
    if (!live_dynamic(row)) return;
    const i32 type = type_of(row);
    const bool qualifies = placement_table[row].side == SIDE_NEUTRAL || command_of(row) == CMD_SUPPLY ||
                           (type >= 0 && type <= DEF_TYPE_BUILDING) || type == DEF_TYPE_TRANSPORT ||
                           type == DEF_TYPE_LANDBASE || type == DEF_TYPE_LANDBARRIER;
    if (!qualifies) return;
    set_cursor(CURSOR_PROTECT);
    if (!left_clicked_in_view()) return;
    i32 picked = row;
    const i32 leader = hud_group_leader_of(row);
    if (group_id(object_table[row]) != 0 && live_dynamic(leader)) picked = leader;
    if (picked == hud_selected_unit) return;
    if (hud_multi_selection_count && object_table[picked].selection == hud_multi_selection_count) return;
    hud_pick_pending = picked + 1;
}

void hud_update_drag_box(i32 draw) {
    const i32 colour = box_colour();
    if (single_unit_selected() && !drag_active && !left_held_in_view()) return;
    switch (drag_box_step(mouse_world_x, mouse_world_y, DRAG_THRESHOLD)) {
    case BoxStep::HELD_OPEN:
        drag_box.click_pending = 0;
        if (draw) draw_box(colour);
        break;
    case BoxStep::RELEASED_OPEN:
        evaluate_box();
        break;
    case BoxStep::NOTHING:
        break;
    }
}

void hud_update_editor_drag_box(i32 draw) {
    switch (drag_box_step(mouse_x, mouse_y, EDITOR_DRAG_THRESHOLD)) {
    case BoxStep::HELD_OPEN:
        if (draw) draw_outline(drag_box.start_x, drag_box.start_y, drag_box.end_x, drag_box.end_y, BOX_COLOUR_IDLE);
        break;
    case BoxStep::RELEASED_OPEN:
        evaluate_editor_box();
        break;
    case BoxStep::NOTHING:
        break;
    }
}

void hud_end_drag_box() { drag_active = 0; }

void hud_handle_view_click() {
    view_click_released = 0;
    if (attack_mode || hud_pick_pending || hud_command_mode || hud_hovered_object) return;
    if (key_held(VK_CONTROL) || key_held(VK_MENU) || key_held(VK_DELETE) || !hud_has_selection()) return;
    i32 target = hovered_target;
    const bool coupled = single_unit_selected() && ai_is_coupled_kind47(hud_selected_unit);
    if (coupled && !target) target = hovered_fire_target;
    if (single_unit_selected() && !coupled &&
        (command_of(hud_selected_unit) == CMD_MOVE || command_of(hud_selected_unit) == CMD_BUILDER)) {
        hovered_target = 0;
        target = 0;
    }
    set_cursor(target ? CURSOR_TARGET : CURSOR_HOVER);
    // Pointing at a target, or at nothing, ends what Shift would reopen.
    const bool nothing_hovered = !target && !hovered_target && !hovered_neutral && !hovered_fire_target;
    if ((target || nothing_hovered) && !key_held(VK_SHIFT)) remembered_command = -1;
    const bool patrol = key_held(VK_TAB) || patrol_marker_count > 0;
    if (!target && !patrol) {
        // The order waits for the release, so that a drag can still become a box.
        if (left_clicked_in_view()) {
            drag_box.click_pending = 1;
            return;
        }
        if (!drag_box.click_pending || (mouse_buttons_held & MOUSE_LEFT)) return;
        drag_box.click_pending = 0;
        view_click_released = 1;
        plat_inject_mouse_held(MOUSE_LEFT);
        plat_inject_mouse_click(MOUSE_LEFT);
    } else if (!left_clicked_in_view()) {
        return;
    }
    if (target) {
        click_on_target(target - 1, coupled);
        return;
    }
    if (click_grace_frames > 0) return;
    if (patrol) {
        lay_patrol_point(mouse_world_x, mouse_world_y);
        return;
    }
    hud_command_mode = MOVE_SLOT;
    if (hud_multi_selection_count) {
        hud_move_group_in_formation(hud_multi_selection_count, mouse_world_x, mouse_world_y, MOVE_SLOT);
    } else if (single_unit_selected()) {
        const i32 unit = hud_selected_unit;
        const bool d = key_held('D');
        const bool drops = (command_of(unit) == CMD_TRANSPORT && d && !key_held(VK_CONTROL) &&
                            object_table[unit].passenger_count > 0) ||
                           (command_of(unit) == CMD_DROP && d);
        object_table[unit].order_serial = 0;
        order_ack_voice = 1;
        hud_give_player_order(unit, mouse_world_x, mouse_world_y, 0, drops ? ORDER_GO_BUILD : ORDER_MOVE);
    }
    hud_command_mode = 0;
}

void hud_order_selection_to_target(i32 target) {
    hud_selection_event = 1;
    attack_share_flags = 0;
    if (a_key_held() || drag_box.attack_key == 'A') attack_share_flags |= SHARE_FIRST_TARGET;
    if (s_key_held()) attack_share_flags |= SHARE_ENGAGE;
    hud_order_group_to_target(hud_multi_selection_count, target);
    attack_share_flags = 0;
    attack_mode = 0;
}

void hud_recall_to_attack_height(i32 unit) {
    if (!obj_live_row(unit)) return;
    ObjectRecord& u = object_table[unit];
    if (!(u.state_flags & STATEF_HOLD)) return;
    u.state_flags &= ~STATEF_HOLD;
    u.vel_z = 0.0f;
    placement_table[unit].altitude = static_cast<i16>(u.state_data_4);
}

void hud_handle_attack_click() {
    if (attack_grace_frames > 0) --attack_grace_frames;
    if (!hud_has_selection()) {
        hud_pick_pending = attack_mode = 0;
        return;
    }
    if (hud_pick_pending || !attack_mode) return;
    i32 target = hovered_target ? hovered_target - 1 : hovered_neutral ? hovered_neutral - 1 : -1;
    if (target >= 0 && target < obj_used_rows()) {
        const ObjectRecord& t = object_table[target];
        const i32 carrier = obj_linked_row(t.carrier);
        if (carrier >= 0 && t.ground_level != 0.0f) target = carrier;
        const i32 parent = obj_linked_row(object_table[target].boarding_carrier);
        if (object_table[target].id == 0 && parent >= 0) target = parent;
        attack_grace_frames = ATTACK_GRACE;
        attack_grace_id = object_table[target].id;
    } else if (attack_grace_frames > 0) {
        target = obj_find_dynamic_by_id(attack_grace_id) - 1;
        if (target < 0) attack_grace_frames = 0;
    }
    if (target < 0) return;
    attack_hover_target = target + 1;
    if (attack_mode == 1) set_cursor(CURSOR_TARGET);
    if (!left_clicked_in_view()) return;
    attack_grace_frames = 0;
    last_attack_target = target;
    if (hud_multi_selection_count) {
        hud_order_selection_to_target(target);
        return;
    }
    if (single_unit_selected()) hud_recall_to_attack_height(hud_selected_unit);
    if (single_unit_selected() && attack_mode == 1) {
        const i32 unit = hud_selected_unit;
        ObjectRecord& t = object_table[target];
        const bool repeat = repeat_attacker == unit && repeat_target == target && t.attack_flag > 0;
        if (!repeat) {
            repeat_attacker = unit;
            repeat_target = target;
            t.attack_flag = ATTACK_REPEAT_TICKS;
            object_table[unit].order_serial = object_table[unit].attack_wave = 0;
            order_ack_voice = 1;
            hud_selection_event = 1;
            hud_give_player_order(unit, static_cast<i32>(placement_table[target].x),
                                  static_cast<i32>(placement_table[target].y), target, ORDER_ATTACK);
        }
    }
    attack_mode = 0;
}

void hud_object_name_line(i32 row, char* out, i32 size) {
    if (size < 1) return;
    out[0] = '\0';
    if (row < 0 || row >= obj_used_rows()) return;
    char name[HOVER_TEXT_SIZE];
    coloured_name(row, name, sizeof name);
    const i32 carrier = obj_linked_row(object_table[row].carrier);
    char carried_by[HOVER_TEXT_SIZE] = "";
    if (carrier >= 0 && carrier != row) coloured_name(carrier, carried_by, sizeof carried_by);
    std::snprintf(out, static_cast<size_t>(size), "%s:%s%s", name, carried_by[0] ? " " : "", carried_by);
}

i32 hud_bottom_line_y(i32 y) {
    i32 line_height = 0;
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line_height);
    const i32 below_baseline = std::max(line_height - img_text_baseline(), 0);
    return std::min(y, draw_target.height - 1 - below_baseline);
}

void hud_draw_name_line_text(const char* text) {
    const i32 y = hud_bottom_line_y(hud_offset_y + NAME_LINE_Y);
    img_set_clip_rect(hud_offset_x + NAME_LINE_X, y - 20, NAME_LINE_WIDTH, 40);
    img_draw_text(text, hud_offset_x + NAME_LINE_X, y);
    img_set_clip_rect(0, 0, draw_target.width, draw_target.height);
}

void hud_draw_caption_line(i32 draw) {
    if (draw && hud_caption_on && attack_hover_target == 0 && hover_text[0]) hud_draw_name_line_text(hover_text);
    hud_caption_on = 0;
}

void hud_reset_view_input() {
    hud_hovered_object = hovered_target = hovered_neutral = hovered_fire_target = hovered_idle_unit = 0;
    drag_active = 0;
    drag_box = DragBox{};
    hover_text[0] = '\0';
    hud_caption_on = 0;
    view_click_released = 0;
    editor_has_selection = 0;
    attack_grace_frames = attack_grace_id = attack_hover_target = 0;
    repeat_attacker = repeat_target = -1;
}

