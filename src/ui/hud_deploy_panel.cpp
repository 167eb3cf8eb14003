// The deploy panel: the selected producer's build list as ten slots beside
// the lower panel, ordered by a click or Alt plus a letter; its deliveries on
// the way with their clocks; its rally point. And the placement of what a
// construction unit puts up, with the ghost the world drawing shows.
#include <cstdio>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "ai/supply.h"
#include "host/keys.h"
#include "media/blit.h"
#include "media/cursor.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "map/terrain_classes.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "sim/map_bounds.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "ui/command_panel.h"
#include "ui/formations.h"
#include "ui/group_orders.h"
#include "ui/hot_rects.h"
#include "ui/hud_art.h"
#include "ui/hud_clocks.h"
#include "ui/hud_deploy.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/order_lines.h"
#include "ui/package_table.h"
#include "ui/selection.h"
#include "ui/view_requests.h"

i32 deploy_scroll = 0;
// The value -1 matches no producer with a list, so the next list shown starts at its top.
i32 deploy_last_producer = -1;
i32 deploy_hover_slot = -1;

namespace {

// Offsets from panel_x and panel_y. A 48-pixel slot on steps of 52 and 53 leaves gaps of 4 pixels
// across and 5 down.
constexpr i32 SLOT_X = 169, SLOT_Y = 491;
constexpr i32 SLOT_STEP_X = 52, SLOT_STEP_Y = 53;
constexpr i32 SLOT_SIZE = 48;
constexpr i32 SLOTS_PER_ROW = 5;
constexpr i32 ARROW_X = 432, ARROW_UP_Y = 505, ARROW_DOWN_Y = 559;
constexpr i32 ARROW_SIZE = 16;  // the arrows' area when the art has none
// The list's area, which keeps clicks off the view: the information box's
// backing and the arrows beside it.
constexpr i32 LIST_X = 166, LIST_Y = 489, LIST_W = 266 + ARROW_SIZE, LIST_H = 108;
// Seven deliveries at a step of 36 take 252 pixels; each icon is 32 wide, which leaves 4 between
// neighbours.
constexpr i32 QUEUE_X = 507, QUEUE_Y = 544, QUEUE_STEP = 36, QUEUE_W = 32, QUEUE_H = 24;
constexpr f32 QUEUE_CLOCK_SCALE = 0.5f;
constexpr i32 CLOCK_STEPS = 17;
constexpr i32 SUPPLY_SYMBOL_SIZE = 8;
constexpr i32 PRICE_FONT = 10;
constexpr i32 COMMAND_MODE_BUILD = 9;
constexpr i32 RALLY_HALF_AREA = 16;  // the rally point needs a free 32-unit square
constexpr i32 CAPTION_R = 40, CAPTION_G = 150, CAPTION_B = 192;
// Slot tints: hovered and orderable; not allowed; allowed but not orderable now.
constexpr i32 TINT_HOVER[3] = {0, -10, -10};
constexpr i32 TINT_REFUSED[3] = {-12, -12, -12};
constexpr i32 TINT_WAITING[3] = {-10, -8, -10};

bool key_held(i32 vk) { return plat_key_down(vk) != 0; }

// A resolved word is either a definition index or, with BUILD_PACKAGE_BIT set, a package index in
// the bits below it. Test the bit before using the word as an index into either table.
bool package_word(i32 resolved) { return (resolved & BUILD_PACKAGE_BIT) != 0; }
i32 package_of(i32 resolved) { return resolved & (BUILD_PACKAGE_BIT - 1); }
// Null for a reserved index or one past the loaded packages, so callers have to test the result.
const Package* package_at(i32 p) {
    return p >= PACKAGE_RESERVED && p < package_count && p < PACKAGE_MAX ? &package_table[p] : nullptr;
}

// What the caption and the queue's hover call an entry or a delivery.
const char* resolved_name(i32 resolved) {
    // A package is called by its description, else its short name, else its plain name; an index
    // outside the table gives an empty text. A definition index out of range is passed on as null.
    if (package_word(resolved)) {
        const Package* p = package_at(package_of(resolved));
        if (!p) return "";
        if (p->description && p->description[0]) return p->description;
        return p->short_name && p->short_name[0] ? p->short_name : p->name;
    }
    return def_display_name(resolved > 0 && resolved < resource_def_count ? def_at(resolved) : nullptr);
}

void draw_icon(i32 resolved, i32 x, i32 y, i32 w, i32 h) {
    // The package index is stripped of its bit before it is handed on. A word of 0 draws nothing.
    if (package_word(resolved))
        hud_draw_unit_icon(package_of(resolved), -2, x, y, w, h);
    else if (resolved > 0)
        hud_draw_unit_icon(resolved, -1, x, y, w, h);
}

// The kinds a player may open for placement with Shift before the side can pay.
bool placed_kind(i32 kind) {
    return kind == BUILD_KIND_BUILD || kind == BUILD_KIND_A_BUILD || kind == BUILD_KIND_REPLACE ||
           kind == BUILD_KIND_REPAIR;
}
// These kinds need no site, so order_entry and hud_run_placement send them straight to the arrival
// queue. A kind missing here is treated as one that has to be placed.
bool queued_kind(i32 kind) {
    return kind == BUILD_KIND_SPAWNED || kind == BUILD_KIND_T_SPAWNED || kind == BUILD_KIND_C_SPAWNED ||
           kind == BUILD_KIND_P_SPAWNED || kind == BUILD_KIND_W_SPAWNED;
}

// A rally point matters to producers whose deliveries come out of them.
bool allows_rally(const BuildList& list) {
    // One matching entry is enough. The C and P spawned kinds are queued too but do not count
    // here.
    for (i32 e = list.first_row; e < list.first_row + list.row_count; ++e) {
        const i32 kind = build_row_table[e].kind;
        if (kind == BUILD_KIND_SPAWNED || kind == BUILD_KIND_T_SPAWNED || kind == BUILD_KIND_W_SPAWNED) return true;
    }
    return false;
}

// Tells whether a rally point may lie on terrain class cls, given the producer's own build
// terrain. The range test needs the classes from TERRAIN_ROAD to TERRAIN_SOFT_SAND to stay
// consecutive; the two snow classes are tested apart. A shore producer takes ocean only, and other
// build terrains take no point at all.
bool rally_terrain(i32 build_terrain, i32 cls) {
    if (build_terrain == 0) return (cls >= TERRAIN_ROAD && cls <= TERRAIN_SOFT_SAND) || cls == TERRAIN_HARD_SNOW || cls == TERRAIN_SOFT_SNOW;
    if (build_terrain == BUILD_TERRAIN_SHORE) return cls == TERRAIN_OCEAN;
    return false;
}

// The site orders of order_entry and hud_run_placement both pass through here, so the voice flag
// is set and the serial cleared ahead of each of them.
void give_order(i32 row, i32 x, i32 y, i32 target, i32 code) {
    order_ack_voice = 1;
    object_table[row].order_serial = 0;
    hud_give_player_order(row, x, y, target, code);
}

i32 own_x(i32 row) { return static_cast<i32>(placement_table[row].x); }
i32 own_y(i32 row) { return static_cast<i32>(placement_table[row].y); }

// A full queue of seven refuses each kind, even those that are placed rather than queued. Supply
// equal to the cost is enough. The rules of engagement and requirements are not looked at, so
// callers check hud_deploy_type_allowed as well.
bool orderable(i32 producer, const BuildRow& row, i32 queued) {
    if (queued >= DEPLOY_QUEUE_MAX) return false;
    if (ai_side_supply(producer) >= row.value) return true;
    return key_held(VK_SHIFT) && placed_kind(row.kind);
}

// Ordering entry `index` of the producer's list (already found orderable).
void order_entry(i32 producer, const BuildList& list, i32 index) {
    snd_play_centred(SFX_CONTROL_BUTTON_2);
    // Stored as an index within the list, not as a table row. hud_run_placement finds the entry
    // again through it in later frames, so it must be set before mode 9 opens.
    object_table[producer].build_slot = index;
    const i32 entry = list.first_row + index;
    const BuildRow& row = build_row_table[entry];
    if (queued_kind(row.kind)) {
        hud_queue_deploy_entry(producer, entry);
        return;
    }
    // When the building to be replaced stands where the producer is, there is nothing to choose:
    // the order goes out at once with the producer as its own target.
    if (row.kind == BUILD_KIND_REPLACE &&
        hud_deploy_from_slot(producer, entry, own_x(producer), own_y(producer)) == DEPLOY_AT_BUILDING) {
        give_order(producer, own_x(producer), own_y(producer), producer, ORDER_GO_BUILD);
        return;
    }
    // hovered_idle_unit holds a row plus one, so 0 becomes -1 here; row 0 is turned down as well.
    const i32 idle = hovered_idle_unit - 1;
    if (row.kind == BUILD_KIND_REPAIR && idle > 0 && obj_live_row(idle)) {
        give_order(producer, own_x(producer), own_y(producer), idle, ORDER_PRODUCE);
        return;
    }
    // What is left needs a location. The mode stays open until hud_run_placement or another
    // command ends it.
    hud_command_mode = COMMAND_MODE_BUILD;
}

// The remaining count a slot shows, held in network games to what the
// player may still have.
i32 shown_left(i32 left, const BuildRow& row, i32 side) {
    if (net_state == NET_STATE_OFF) return left;
    // Counts the running arrivals of the whole side, not just this producer's, because the cap is
    // per player. With 190 units and 6 on the way the room is 200 - 190 - 6 = 4, so a limit with
    // 10 left shows 4. Packages are weighed against net_package_limit and the combat units
    // instead.
    i32 queued = 0;
    for (const PendingArrival& a : arrival_queue)
        if (a.def_word != 0 && a.countdown > 0 && a.side == side) ++queued;
    const i32 room = package_word(row.resolved_unit) ? net_package_limit - player_combat_unit_count - queued
                                                     : NET_UNIT_CAP - player_unit_count - queued;
    if (room < left) left = room;
    // Units and arrivals together can pass the cap, which would make the room negative; the slot
    // then shows 0.
    return left < 0 ? 0 : left;
}

void draw_slot(i32 x, i32 y, const BuildRow& row, bool allowed, i32 left, i32 side) {
    // A refused entry shows the command icon and no price, but its remaining count is still
    // written below when it has one.
    if (!allowed) {
        Image& none = hud_art[HUD_ART_COMMAND_ICON];
        if (none.pixels) img_blit_scaled(&none, x, y, SLOT_SIZE, SLOT_SIZE);
    } else {
        draw_icon(row.resolved_unit, x, y, SLOT_SIZE, SLOT_SIZE);
        Image& supply = hud_art[HUD_ART_BIG_SUPPLY];
        if (supply.pixels) img_blit_scaled(&supply, x + 4, y + 34, SUPPLY_SYMBOL_SIZE, SUPPLY_SYMBOL_SIZE);
    }
    i32 slot = 0, r = 0, g = 0, b = 0;
    // The font and colour are saved here and put back at the end, so drawing a slot does not
    // change the text drawn after it. The shadow is not saved; it is set to 0, 0, 0.
    img_get_font_state(&slot, &r, &g, &b, nullptr);
    img_select_font(PRICE_FONT, 240, 240, 240);
    img_set_text_shadow(1, 1, 1);
    char text[24];
    if (allowed) {
        // A fifth of the cost, worked out as the price always was.
        const i32 price = static_cast<i32>(static_cast<f32>(row.value) * 0.002f * 100.0f);
        std::snprintf(text, sizeof text, "=%d", price);
        img_draw_text(text, x + 12, y + 42);
    }
    if (left >= 0) {
        std::snprintf(text, sizeof text, "%d", shown_left(left, row, side));
        // The text width is taken off so that the number ends at x + 44 however many digits it
        // has.
        img_draw_text(text, x + 44 - img_text_width(text), y + 16);
    }
    img_set_text_shadow(0, 0, 0);
    img_select_font(slot, r, g, b);
}

Image& arrow_art(bool up) { return hud_art[up ? HUD_ART_ARROW_UP_SMALL : HUD_ART_ARROW_DOWN_SMALL]; }

// One scroll arrow: drawn while hovered; a left click moves the scroll.
void scroll_arrow(bool up, i32 count, i32 draw) {
    Image& art = arrow_art(up);
    const i32 x = panel_x + ARROW_X, y = panel_y + (up ? ARROW_UP_Y : ARROW_DOWN_Y);
    // The same size serves the hover test and the click, so the arrow works without its picture.
    // The draw flag governs painting only; a click counts either way.
    const i32 w = art.pixels ? art.width : ARROW_SIZE, h = art.pixels ? art.height : ARROW_SIZE;
    if (!plat_mouse_in_rect(x, y, x + w - 1, y + h - 1)) return;
    if (draw && art.pixels) img_blit_keyed(&art, x, y);
    if (!plat_mouse_clicked_in_rect(x, y, x + w - 1, y + h - 1, MOUSE_LEFT)) return;
    if (up) {
        deploy_scroll = deploy_scroll >= DEPLOY_SCROLL_STEP ? deploy_scroll - DEPLOY_SCROLL_STEP : 0;
    } else if (deploy_scroll + DEPLOY_SCROLL_STEP < count) {
        // Moves only while the new first entry exists: with 12 entries the scroll goes 0, 5, 10
        // and stays there, since 15 is past the end.
        deploy_scroll += DEPLOY_SCROLL_STEP;
    }
    snd_play_centred(SFX_CONTROL_BUTTON_4);
}

void rally_point(i32 producer, const BuildList& list) {
    if (!allows_rally(list)) return;
    ObjectRecord& o = object_table[producer];
    // A producer that moves has no ground of its own to send its deliveries
    // to: they gather beside it, and the marker goes with it.
    obj_keep_rally_point_beside(producer);
    // Ctrl or Shift marks the click as one for the rally point. An open command mode or a location
    // already chosen has first claim on it.
    if (view_click_released && (key_held(VK_CONTROL) || key_held(VK_SHIFT)) && hud_command_mode == 0 &&
        !location_chosen) {
        const i32 x = mouse_world_x, y = mouse_world_y;
        const ResourceDef* d = def_of_row(producer);
        // Only a producer that cannot move gets a point by click. The producer itself is passed to
        // the area test, and the ground has to suit its build terrain; otherwise the old point
        // stays.
        if (d && !(d->speed > 0.0f) && !obj_area_blocked(x, y, RALLY_HALF_AREA, producer) &&
            rally_terrain(d->build_terrain, map_terrain_class_at(x, y))) {
            o.rally_x = x;
            o.rally_y = y;
        }
    }
    // Requested again on each call, after the click has been handled, so a point just set is
    // marked in the same frame.
    deploy_marker_request = DeployMarkerRequest{1, o.rally_x, o.rally_y};
}

// The deliveries on the way, with their clocks; a right click cancels one.
void delivery_queue(i32 producer, const i32* queue, i32 queued, i32 draw) {
    if (attack_mode || queued == 0) return;
    const i32 shown = queued < DEPLOY_QUEUE_MAX ? queued : DEPLOY_QUEUE_MAX;
    // Only the deliveries shown are claimed: three of them take 108 pixels, and clicks to the
    // right of those still reach the view.
    ui_add_hot_rect(panel_x + QUEUE_X, panel_y + QUEUE_Y, panel_x + QUEUE_X + shown * QUEUE_STEP - 1,
                    panel_y + QUEUE_Y + QUEUE_H - 1);
    for (i32 k = 0; k < queued && k < DEPLOY_QUEUE_MAX; ++k) {
        const PendingArrival& a = arrival_queue[queue[k]];
        const i32 x = panel_x + QUEUE_X + k * QUEUE_STEP, y = panel_y + QUEUE_Y;
        if (draw) {
            draw_icon(a.def_word, x, y, QUEUE_W, QUEUE_H);
            hud_draw_clock_image(hud_deploy_clock_step(queue[k]), x + 16, y + 12, QUEUE_CLOCK_SCALE);
        }
        if (!plat_mouse_in_rect(x, y, x + QUEUE_W - 1, y + QUEUE_H - 1)) continue;
        std::snprintf(hover_text, sizeof hover_text, "%s\x80\xE8\xE8\xE8 %s", "Deploying:", resolved_name(a.def_word));
        hud_caption_on = 1;
        if (plat_mouse_clicked_in_rect(x, y, x + QUEUE_W - 1, y + QUEUE_H - 1, MOUSE_RIGHT)) {
            snd_play_centred(SFX_CANCEL);
            hud_cancel_deploy_entry(queue[k]);
            // Cancelling moves the later deliveries up, so the remaining indexes in queue may no
            // longer name the same entries. The loop has to stop here.
            return;
        }
    }
}

void formation_bar(i32 draw) {
    if (draw) hud_draw_info_backing();
    const i32 chosen = hud_draw_formation_icons(panel_x + 169, panel_y + 491, draw);
    // 0 means no icon was chosen, and a negative answer means the choice of no formation.
    if (chosen != 0) hud_form_group_from_selection(chosen < 0 ? FORMATION_NONE : chosen);
}

void deploy_list(i32 producer, const BuildList& list, i32 draw) {
    ObjectRecord& o = object_table[producer];
    const ResourceDef* d = def_of_row(producer);
    if (!key_held(VK_CONTROL) && !hud_pick_pending && !attack_mode && d &&
        (d->type == DEF_TYPE_LANDBASE || d->type == DEF_TYPE_BUILDING))
        info_class = 18;
    rally_point(producer, list);
    const i32 count = list.row_count;
    // Brings the stored index back inside this list before anything uses it as an offset from
    // first_row.
    if (o.build_slot < 0 || o.build_slot >= count) o.build_slot = 0;
    if (producer != deploy_last_producer) deploy_scroll = 0;
    if (deploy_scroll < 0 || deploy_scroll >= count) deploy_scroll = 0;
    // The network caps weigh what the player has now, not at the last look.
    if (net_state != NET_STATE_OFF) hud_count_player_units();
    // This fills deploy_checks, which hud_deploy_type_allowed reads below, so it must run before
    // the slots and the hot keys are looked at.
    hud_count_deployable(producer);

    ui_add_hot_rect(panel_x + LIST_X, panel_y + LIST_Y, panel_x + LIST_X + LIST_W - 1, panel_y + LIST_Y + LIST_H - 1);
    if (draw) hud_draw_info_backing();
    scroll_arrow(true, count, draw);
    scroll_arrow(false, count, draw);

    i32 queue[ARRIVAL_QUEUE_MAX];
    const i32 queued = hud_list_deploy_queue(producer, queue);
    const i32 side = placement_table[producer].side;
    i32 hovered = -1, ordered = -1;
    for (i32 n = 0; n < DEPLOY_SLOTS && deploy_scroll + n < count; ++n) {
        const i32 index = deploy_scroll + n, entry = list.first_row + index;
        const BuildRow& row = build_row_table[entry];
        const bool allowed = hud_deploy_type_allowed(entry) != 0;
        // hud_deploy_type_allowed sets this for the entry just checked, and the next call
        // overwrites it, so it is copied at once.
        const i32 left = deploy_limit_left;
        const bool clickable = allowed && orderable(producer, row, queued);
        const i32 x = hud_deploy_slot_x(n), y = hud_deploy_slot_y(n);
        const bool over = plat_mouse_in_rect(x, y, x + SLOT_SIZE - 1, y + SLOT_SIZE - 1) != 0;
        if (draw) {
            draw_slot(x, y, row, allowed, left, side);
            // The first match wins: an allowed entry the side cannot pay for keeps the waiting
            // tint even under the mouse.
            const i32* tint = !allowed ? TINT_REFUSED : !clickable ? TINT_WAITING : over ? TINT_HOVER : nullptr;
            if (tint) img_tint_rect(x, y, SLOT_SIZE, SLOT_SIZE, tint[0], tint[1], tint[2]);
        }
        if (!over) continue;
        hovered = n;
        if (allowed) {
            // The colour values travel as characters inside the text, so none of them may be 0,
            // which would end the string early.
            std::snprintf(hover_text, sizeof hover_text, "\x84%c%c%c%s", CAPTION_R, CAPTION_G, CAPTION_B,
                          resolved_name(row.resolved_unit));
            hud_caption_on = 1;
        }
        // The click is only noted here. The order is given after the loop, so all the slots of one
        // frame are judged against the same supply and queue.
        if (clickable && plat_mouse_clicked_in_rect(x, y, x + SLOT_SIZE - 1, y + SLOT_SIZE - 1, MOUSE_LEFT))
            ordered = index;
    }
    // Sounds once on entering a slot: deploy_hover_slot still holds the slot of the last call and
    // is renewed at the end of this function.
    if (hovered >= 0 && hovered != deploy_hover_slot) snd_play_centred(SFX_CONTROL_BUTTON_4);

    // Alt and a letter order from the whole list, shown or not.
    if (ordered < 0 && !net_chat_open && key_held(VK_MENU)) {
        for (i32 i = 0; i < DEPLOY_HOTKEY_COUNT && i < count; ++i) {
            if (!plat_key_pressed(DEPLOY_HOTKEYS[i])) continue;
            const i32 entry = list.first_row + i;
            if (hud_deploy_type_allowed(entry) && orderable(producer, build_row_table[entry], queued)) {
                ordered = i;
                // The page that holds it, on the scroll's own steps.
                deploy_scroll = i / DEPLOY_SLOTS * DEPLOY_SLOTS;
            }
            // Only the first pressed letter counts, in the order of DEPLOY_HOTKEYS, even when its
            // entry is refused.
            break;
        }
    }
    if (ordered >= 0) order_entry(producer, list, ordered);

    // Uses the list taken before the order was given, so a delivery ordered in this call appears
    // in the next one.
    delivery_queue(producer, queue, queued, draw);
    deploy_hover_slot = hovered;
}

}  // namespace

i32 hud_deploy_clock_step(i32 entry) {
    if (entry < 0 || entry >= ARRIVAL_QUEUE_MAX) return 0;
    const PendingArrival& a = arrival_queue[entry];
    // A countdown above the delay means the delivery is still waiting behind another, so its clock
    // stays empty.
    if (a.def_word == 0 || a.delay <= 0 || a.countdown > a.delay) return 0;
    // Multiplying before the whole-number division keeps the steps. With a delay of 100, a
    // countdown of 100 gives 0, 50 gives 17 - 8 = 9, and 0 gives 17.
    return CLOCK_STEPS - CLOCK_STEPS * a.countdown / a.delay;
}

// Slots run left to right, then down: slot 7 is column 2 of row 1, at x 169 + 104 = 273 and y 491
// + 53 = 544 within the panel.
i32 hud_deploy_slot_x(i32 n) { return panel_x + SLOT_X + (n % SLOTS_PER_ROW) * SLOT_STEP_X; }
i32 hud_deploy_slot_y(i32 n) { return panel_y + SLOT_Y + (n / SLOTS_PER_ROW) * SLOT_STEP_Y; }

void hud_draw_deploy_panel(i32 draw) {
    // This way out leaves deploy_last_producer alone, so coming back to the same producer keeps
    // its scroll. Showing the unit information below forgets the producer, and its list then
    // starts at the top again.
    if (formation_bar_shown && hud_multi_selection_count) {
        formation_bar(draw);
        return;
    }
    const i32 producer = hud_selected_unit;
    const BuildList* list = hud_multi_selection_count ? nullptr : hud_build_list_of(producer);
    if (!list || list->row_count == 0) {
        hud_draw_unit_info(draw);
        deploy_last_producer = -1;
        deploy_hover_slot = -1;
        return;
    }
    deploy_list(producer, *list, draw);
    // Set only after deploy_list has run, because that compares it with the current producer to
    // notice a change.
    deploy_last_producer = producer;
}

void hud_run_placement(i32 row, i32 draw) {
    const i32 entry = hud_current_deploy_entry(row);
    if (entry < 0) {
        hud_end_command_mode();
        return;
    }
    const BuildRow& e = build_row_table[entry];
    // The current entry may be one that needs no site. It is queued if it can be had now, and the
    // mode ends in either case.
    if (queued_kind(e.kind)) {
        if (hud_can_deploy_another(row)) hud_queue_deploy_entry(row, entry);
        hud_end_command_mode();
        return;
    }
    const bool repair = e.kind == BUILD_KIND_REPAIR;
    hud_blink_prompt(repair ? "Select Unit!" : "Select Location!", draw);
    plat_pump_with_cursor(CURSOR_HOVER);
    const bool taken = hud_view_location_taken();
    const bool over_view = taken || (!ui_hot_rect_recently_under_mouse() && mouse_x >= 0 && mouse_y >= 0 &&
                                     mouse_x < view_width && mouse_y < view_height);
    // Away from the view nothing is tested and no new ghost is asked for, but the mode stays open.
    if (!over_view) return;
    // A location already taken is used in place of the mouse, which may have moved on since the
    // click.
    const i32 x = taken ? chosen_x : mouse_world_x, y = taken ? chosen_y : mouse_world_y;
    // A package has no single definition, so it is tested with radius 0 and build terrain 0.
    const i32 def = package_word(e.resolved_unit) ? 0 : e.resolved_unit;
    const ResourceDef* d = def > 0 && def < resource_def_count ? def_at(def) : nullptr;
    // A building's half size is its VISUAL_RANGE value: the order refuses a
    // site by it and the builder stands off by it, so the ghost tests the same.
    const i32 radius = d ? d->visual_range : 0;
    const i32 terrain = d ? d->build_terrain : 0;
    const i32 idle = hovered_idle_unit - 1;
    const bool idle_producer = idle > 0 && obj_live_row(idle);
    const i32 test = hud_deploy_from_slot(row, entry, x, y);
    i32 kind = PREVIEW_ACCEPTED;
    // The order of these tests matters. A replacement depends only on its building being there,
    // and a first requirement of value 10 that is met skips the site test. A repair needs a live
    // idle unit under the mouse. Other kinds need both their requirements and the site; what
    // remains is blocked.
    if (e.kind == BUILD_KIND_REPLACE && test != 0) {
        kind = PREVIEW_AT_BUILDING;
    } else if (e.pairs[0].value == 10 && test != 0) {
        kind = PREVIEW_ACCEPTED;
    } else if (repair && idle_producer && test != 0) {
        kind = PREVIEW_PRODUCE;
    } else if (e.kind == BUILD_KIND_REPLACE || repair || !hud_can_deploy_at_slot(row, x, y, radius, terrain) || test == 0) {
        kind = PREVIEW_BLOCKED;
        // Placement can be opened with Shift before the side can pay. Over a blocked spot a lack
        // of supply closes it, even without a click.
        if (ai_side_supply(row) < e.value) {
            hud_end_command_mode();
            remembered_command = -1;
            return;
        }
    }
    // Written before the click is looked at, so the ghost follows the mouse and shows why a site
    // would be refused.
    PlacementPreview& pv = placement_preview;
    pv.state = kind;
    pv.def = def;
    pv.x = x;
    pv.y = y;
    pv.radius = radius;
    if (!taken) return;
    switch (kind) {
    case PREVIEW_AT_BUILDING:
        give_order(row, x, y, hud_find_unit_near(x, y, row), ORDER_GO_BUILD);
        hud_end_command_mode();
        return;
    case PREVIEW_ACCEPTED:
        give_order(row, x, y, 0, ORDER_GO_BUILD);
        hud_end_command_mode();
        return;
    case PREVIEW_PRODUCE:
        // Mode 9 stays open for the next producer.
        give_order(row, x, y, idle, ORDER_PRODUCE);
        // The location is used up here; left set, the same click would give the order again in the
        // next frame.
        location_chosen = 0;
        return;
    default:
        location_chosen = 0;  // a refused site keeps the placement open
        return;
    }
}

void hud_reset_deploy_panel() {
    deploy_scroll = 0;
    deploy_last_producer = -1;
    deploy_hover_slot = -1;
    // This word belongs to the rules rather than the panel; -1 says that no count limit applies.
    deploy_limit_left = -1;
}
