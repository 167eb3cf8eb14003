#include "shell/order_keys.h"

#include <cstdio>

#include "ai/orders.h"
#include "host/keys.h"
#include "net/chat.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/sound_fx.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/translate.h"
#include "shell/camera.h"
#include "shell/mission_loop.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/alert.h"
#include "ui/group_orders.h"
#include "ui/package_table.h"
#include "ui/hud_panels.h"
#include "ui/packages.h"
#include "ui/selection.h"

i32 unit_category_filter = DEF_TYPE_LAND;
i32 last_task_force = 0;

const char* const task_force_names[TASK_FORCE_MAX + 1] = {
    "Non Assigned.", "Alpha.", "Bravo.", "Charlie.", "Delta.", "Echo.", "Foxtrot.", "Golf", "Hotel",
};

const char* const category_button_paths[2 * CATEGORY_BUTTON_COUNT] = {
    "data\\tgas\\recbut01.tga", "data\\tgas\\recbut02.tga", "data\\tgas\\recbut03.tga", "data\\tgas\\recbut04.tga",
    "data\\tgas\\recbut05.tga", "data\\tgas\\recbut06.tga", "data\\tgas\\recbut07.tga", "data\\tgas\\recbut08.tga",
    "data\\tgas\\recbut09.tga", "data\\tgas\\recbut10.tga",
};
Image category_button_images[2 * CATEGORY_BUTTON_COUNT];

namespace {

// The mark an object carries while the selection keys gather it, before it
// becomes selected with the rest.
constexpr i32 MARK_GATHERED = 0x1000;

struct CategoryButton {
    i32 category;
    i32 key;
    i32 x0, x1;  // relative to the HUD's horizontal offset
    i32 image;   // index of the active image; the hovered one is CATEGORY_BUTTON_COUNT further
};
// In the order the buttons are tested; the first click that lands wins.
constexpr CategoryButton category_buttons[CATEGORY_BUTTON_COUNT] = {
    {DEF_TYPE_AIR, 'I', 611, 649, 2},  {DEF_TYPE_LAND, 'L', 507, 545, 0}, {DEF_TYPE_SEA, 'S', 559, 597, 1},
    {DEF_TYPE_SPECOPS, 'E', 664, 702, 3}, {DEF_TYPE_LANDBASE, 'B', 715, 753, 4},
};
// The keys are tested in their own order.
constexpr i32 category_key_order[CATEGORY_BUTTON_COUNT] = {1, 0, 2, 3, 4};
constexpr i32 BUTTON_TOP = 466, BUTTON_BOTTOM = 478;

bool key_held(u32 vk) { return plat_key_down(static_cast<i32>(vk)) != 0; }
bool key_pressed(i32 vk) { return plat_key_pressed(vk) != 0; }

// The definition of a row that has one (index 0 is no definition).
const ResourceDef* row_def(i32 row) {
    if (row < 0 || row >= object_count || object_table[row].def < 1) return nullptr;
    return def_at(object_table[row].def);
}

i32 row_type(i32 row) {
    const ResourceDef* d = row_def(row);
    return d ? d->type : 0;
}

// The package an object was spawned from (0..2 when none), and whether it
// leads its package group.
i32 group_type_word(const ObjectRecord& o) { return group_package(o); }
bool leads_group(const ObjectRecord& o) { return group_role(o) == PACKAGE_ROLE_PRIMARY; }

bool on_screen(const ObjectRecord& o) {
    const i32 w = draw_target.width > 0 ? draw_target.width : view_width;
    const i32 h = draw_target.height > 0 ? draw_target.height : view_height;
    return o.screen_x >= 0 && o.screen_x < w && o.screen_y >= 0 && o.screen_y < h;
}

void show_task_force_alert(const char* heading, i32 force) {
    // Translations share one buffer: the heading is copied before the name is looked up.
    char first[HUD_ALERT_TEXT_SIZE];
    std::snprintf(first, sizeof first, "%s", plat_translate_text(heading, 0));
    char text[2 * HUD_ALERT_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%s%s.", first, plat_translate_text(task_force_names[force], 0));
    hud_show_alert_notice(text);
}

void build_task_force(i32 force) {
    show_task_force_alert("Building\nTask Force\n", force);
    for (i32 r = static_object_count; r < object_count; ++r) {
        ObjectRecord& o = object_table[r];
        if (!row_def(r)) continue;
        const bool joins = o.selection > 0 && shell_is_object_commandable(r) &&
                           (group_type_word(o) < PACKAGE_RESERVED || leads_group(o));
        if (joins) {
            o.task_force = force;
            last_task_force = force;
        } else if (o.task_force == force) {
            o.task_force = 0;
        }
    }
}

void select_task_force(i32 force) {
    hud_selected_unit = -1;
    hud_clear_selection_mark(MARK_SELECTED);
    hud_multi_selection_count = 0;
    show_task_force_alert("Selecting\nTask Force\n", force);
    i32 first = -1;
    for (i32 r = static_object_count; r < object_count; ++r) {
        ObjectRecord& o = object_table[r];
        // A member that died keeps its number but is no longer the player's to select.
        if (o.task_force != force || !row_def(r) || placement_table[r].side != SIDE_OWN) continue;
        if (first < 0) first = r;
        o.selection = MARK_SELECTED;
        o.formation_state[0] = object_table[first].formation_state[0];
        hud_propagate_selection_to_group(r);
    }
    if (first >= 0) hud_multi_selection_count = 1;
}

// The digit of the task-force keys: 8 wins, else the highest of 1..7 pressed.
i32 pressed_task_force() {
    if (key_pressed('8')) return 8;
    for (i32 d = 7; d >= 1; --d)
        if (key_pressed('0' + d)) return d;
    return 0;
}

void gather_same_group_on_screen(i32 from) {
    const ObjectRecord& ref = object_table[from];
    const u8 side = placement_table[from].side;
    for (i32 r = static_object_count; r < object_count; ++r) {
        ObjectRecord& o = object_table[r];
        if (r == from || !row_def(r) || placement_table[r].side != side) continue;
        if (group_type_word(o) < PACKAGE_RESERVED || group_type_word(o) != group_type_word(ref) || !on_screen(o)) continue;
        if (o.selection <= 0) o.selection = MARK_GATHERED;
    }
}

void insert_with_selected_unit() {
    const i32 sel = hud_selected_unit;
    if (group_type_word(object_table[sel]) < PACKAGE_RESERVED) return;
    gather_same_group_on_screen(sel);
    bool any = false;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].selection == MARK_GATHERED) {
            object_table[r].selection = MARK_SELECTED;
            any = true;
        }
    if (!any) return;
    object_table[sel].selection = MARK_SELECTED;
    hud_selected_unit = -1;
    hud_multi_selection_count = 1;
}

void insert_with_multi_selection() {
    for (i32 r = static_object_count; r < object_count; ++r) {
        const ObjectRecord& o = object_table[r];
        if (o.selection > 0 && o.selection != MARK_GATHERED && row_def(r) && group_type_word(o) >= PACKAGE_RESERVED)
            gather_same_group_on_screen(r);
    }
    for (i32 r = static_object_count; r < object_count; ++r)
        if (object_table[r].selection == MARK_GATHERED) {
            object_table[r].selection = MARK_SELECTED;
            hud_propagate_selection_to_group(r);
        }
    hud_multi_selection_count = 1;
}

void select_category() {
    plat_pump_messages();
    bool any = false;
    for (i32 r = static_object_count; r < object_count; ++r) {
        if (placement_table[r].side != SIDE_OWN || row_type(r) != unit_category_filter) continue;
        object_table[r].selection = MARK_SELECTED;
        hud_propagate_selection_to_group(r);
        any = true;
    }
    // What is selected now is a task force: a single selected unit from
    // before gives way to it, as with Insert, the drag box and the task-force
    // keys. Left beside it, no panel would serve the selection (the task
    // force's panel waits for it to go) and no order would reach it.
    if (any) {
        hud_selected_unit = -1;
        hud_multi_selection_count = 1;
    }
}

bool may_change_category() {
    if (net_chat_open || key_held(VK_MENU)) return false;
    const i32 type = hud_selected_unit >= 0 ? row_type(hud_selected_unit) : 0;
    const bool unit_selected = type >= DEF_TYPE_LAND && type <= DEF_TYPE_AIR;
    return (!unit_selected && hud_multi_selection_count == 0) || key_held(VK_CONTROL) || attack_mode ||
           hud_pick_pending;
}

void draw_button(i32 image, i32 x) {
    Image* im = &category_button_images[image];
    if (im->pixels) img_blit_keyed_clipped(im, hud_offset_x + x, hud_offset_y + BUTTON_TOP);
}

}  // namespace

void shell_load_category_buttons() {
    shell_free_category_buttons();
    // Missing art leaves the buttons undrawn; they still answer clicks and keys.
    for (i32 i = 0; i < 2 * CATEGORY_BUTTON_COUNT; ++i)
        if (img_image_exists(category_button_paths[i])) img_load_image(category_button_paths[i], &category_button_images[i]);
}

void shell_free_category_buttons() {
    for (Image& im : category_button_images) {
        plat_free_ptr(im.pixels);
        im = Image{};
    }
}

void shell_handle_order_keys(i32 draw) {
    const i32 before = unit_category_filter;
    if (may_change_category())
        for (i32 k : category_key_order)
            if (key_pressed(category_buttons[k].key)) {
                unit_category_filter = category_buttons[k].category;
                break;
            }
    if (attack_mode || target_panel_view) return;
    bool clicked = false;
    for (const CategoryButton& b : category_buttons) {
        const i32 x0 = hud_offset_x + b.x0, x1 = hud_offset_x + b.x1;
        const i32 y0 = hud_offset_y + BUTTON_TOP, y1 = hud_offset_y + BUTTON_BOTTOM;
        if (!clicked && plat_mouse_clicked_in_rect(x0, y0, x1, y1, MOUSE_LEFT)) {
            clicked = true;
            unit_category_filter = b.category;
            if (draw) draw_button(b.image, b.x0);
        } else if (draw) {
            if (b.category == unit_category_filter) draw_button(b.image, b.x0);
            if (plat_mouse_in_rect(x0, y0, x1, y1)) draw_button(b.image + CATEGORY_BUTTON_COUNT, b.x0);
        }
    }
    if (unit_category_filter == before || hud_pick_pending || attack_mode) return;
    snd_play(SFX_CONTROL_BUTTON, sound_effect_level, sound_effect_level);
    roster_scroll = 0;
    if ((hud_selected_unit != -1 || hud_multi_selection_count > 0) && !key_held(VK_CONTROL)) {
        hud_selected_unit = -1;
        hud_clear_selection_mark(MARK_SELECTED);
    }
}

void shell_handle_task_force_keys() {
    if (net_chat_open || key_held(VK_MENU)) return;
    const i32 force = pressed_task_force();
    if (force == 0) return;
    if (key_held(VK_CONTROL))
        build_task_force(force);
    else
        select_task_force(force);
}

void shell_handle_selection_keys() {
    if (attack_mode || hud_pick_pending) return;
    if (key_pressed(VK_INSERT)) {
        if (hud_selected_unit >= 0 && hud_selected_unit < object_count)
            insert_with_selected_unit();
        else if (hud_multi_selection_count > 0)
            insert_with_multi_selection();
    }
    if (!net_chat_open && key_held(VK_CONTROL) && key_pressed('A') && unit_category_filter != DEF_TYPE_LANDBASE)
        select_category();
}

