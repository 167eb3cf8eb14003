// The unit information box beside the lower panel: the package or class of
// the selected unit with its icon, its name over a few lines, what it is
// for, and the selected unit's kills.
#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/translate.h"
#include "script/triggers.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_panels.h"
#include "ui/packages.h"
#include "ui/selection.h"

i32 info_package = 0, info_class = 0, info_unit = 0;
PortraitRequest hud_portrait_request = {};

namespace {

constexpr i32 INFO_FONT = 10;
constexpr i32 WRAP_COLUMNS = 36;
constexpr i32 LINE_STEP = 11;
constexpr i32 PACKAGE_LAST_WITH_ICON = 98;
constexpr char rank_words[3][16] = {"Veteran.", "Killer.", "Warrior."};
constexpr i32 KILLS_PER_RANK = 8;
// The portrait's box without an icon to take the size from.
constexpr i32 PORTRAIT_W = 48, PORTRAIT_H = 48;

// The class texts of a package without a description of its own.
const char* class_text(i32 package_class) {
    switch (package_class) {
    case 1: return "Land resources consist of vehicles and\npersonnel that are used to move over and\nattack on land surfaces.";
    case 2: return "Sea resources consist of vehicles and\npersonnel that are used to move over\nand attack on all liquid surfaces.";
    case 3: return "Air resources consist of vehicles and\npersonnel that are used to fly over\nand attack on all surfaces.";
    case 4: return "SPECOPS resources consist of vehicles and\npersonnel that are used to do\nspecial operations.";
    case 18: return "Building resources consist of buildings that\ngenerate or deploy energy,\nsupply or new forces.";
    default: return "";
    }
}

Image* class_icon(i32 package_class) {
    static constexpr i32 icons[5] = {HUD_ART_UNIT_ICON, HUD_ART_BIG_LAND, HUD_ART_BIG_NAVY, HUD_ART_BIG_AIR,
                                     HUD_ART_BIG_SPECOP};
    const i32 art = package_class >= 0 && package_class < 5 ? icons[package_class] : HUD_ART_BIG_SUPPLY;
    return hud_art[art].pixels ? &hud_art[art] : nullptr;
}

bool valid_package(i32 p) { return p >= 0 && p < package_count && p < PACKAGE_MAX; }

}  // namespace

i32 hud_split_package_name(const char* name, char lines[INFO_NAME_LINES][PACKAGE_NAME_SIZE]) {
    i32 count = 0, len = 0;
    for (i32 i = 0; i < INFO_NAME_LINES; ++i) lines[i][0] = '\0';
    const auto end_line = [&]() {
        if (len == 0) return;
        lines[count][len] = '\0';
        len = 0;
        ++count;
    };
    for (size_t i = 0; name[i] && count < INFO_NAME_LINES; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 33 || c == '_' || c == '-') {
            end_line();
            continue;
        }
        if (len > 0 && c >= 'A' && c <= 'Z' && lines[count][len - 1] >= 'a' && lines[count][len - 1] <= 'z') end_line();
        if (count >= INFO_NAME_LINES) break;
        if (len < PACKAGE_NAME_SIZE - 1) lines[count][len++] = static_cast<char>(c);
    }
    if (count < INFO_NAME_LINES) end_line();
    return count;
}

void hud_draw_unit_info(i32 draw) {
    const i32 px = panel_x, py = panel_y;
    if (draw) hud_draw_info_backing();
    const i32 unit = hud_selected_unit;
    const bool selected = unit >= static_object_count && unit < obj_used_rows() && !obj_row_is_free(unit);
    i32 kills[2] = {0, 0};
    i32 row = -1;
    if (selected) {
        row = unit;
        info_package = group_package(object_table[unit]);
        kills[0] = object_table[unit].kills;
        kills[1] = object_table[unit].vehicle_kills;
    }
    // The roster may name a unit of its own (its row + 1).
    if (info_unit > 0 && info_unit - 1 < obj_used_rows() && !obj_row_is_free(info_unit - 1)) {
        row = info_unit - 1;
        info_package = group_package(object_table[row]);
    }
    // Packages come from saves and peers: one past the table shows nothing of it.
    const Package* package = valid_package(info_package) ? &package_table[info_package] : nullptr;
    const bool picking = hud_pick_pending || attack_mode || plat_key_down(VK_CONTROL);
    if (package && !picking && package->package_class >= 1) info_class = package->package_class;
    if (!draw) return;
    Image* icon = nullptr;
    if (package && info_package >= PACKAGE_RESERVED && info_package <= PACKAGE_LAST_WITH_ICON)
        icon = package->icon.image.pixels ? const_cast<Image*>(&package->icon.image) : class_icon(0);
    else
        icon = class_icon(info_class);
    i32 icon_h = 0;
    if (icon) {
        img_blit(icon, px + 171, py + 491);
        icon_h = icon->height;
    }
    // The selected unit turns in the icon's place.
    if (selected && object_table[unit].def > 0)
        hud_portrait_request = PortraitRequest{object_table[unit].def + 1, px + 171, py + 491,
                                               icon ? icon->width : PORTRAIT_W, icon ? icon->height : PORTRAIT_H};
    i32 slot = 0, r = 0, g = 0, b = 0, line_height = 0;
    img_get_font_state(&slot, &r, &g, &b, &line_height);
    img_select_font(INFO_FONT, 40, 115, 190);
    const char* name = "";
    if (package) name = package->short_name && package->short_name[0] ? package->short_name : package->name;
    if (row >= 0 && info_package >= 0 && info_package < PACKAGE_RESERVED && info_unit > 0)
        name = object_table[row].name_flag[0] ? object_table[row].name_flag : "";
    char lines[INFO_NAME_LINES][PACKAGE_NAME_SIZE];
    const i32 n = hud_split_package_name(name, lines);
    for (i32 i = 0; i < n; ++i) img_draw_text(lines[i], px + 171, py + 503 + icon_h + i * LINE_STEP);
    const char* description = package && package->description ? package->description : class_text(info_class);
    // The wrap works on the text in place: a copy, not the translation table's.
    char paragraph[512];
    std::snprintf(paragraph, sizeof paragraph, "%s", plat_translate_text(description, 0));
    char* wrapped = popup_wrap_text_flat(paragraph, static_cast<i32>(std::strlen(paragraph)), WRAP_COLUMNS, 0);
    img_draw_text(wrapped, px + 227, py + 507);
    plat_free_ptr(wrapped);
    if (selected && kills[0] != 0) {
        i32 rank = (kills[0] + kills[1]) / KILLS_PER_RANK;
        // Counts from a save can be anything: the rank stays among the three words.
        if (rank < 0) rank = 0;
        if (rank > 2) rank = 2;
        char text[96];
        std::snprintf(text, sizeof text, "%s %d,  %s", plat_translate_text("Confirmed kills:", 0), kills[0],
                      rank_words[rank]);
        img_draw_text(text, px + 171, py + 591);
    }
    img_select_font(slot, r, g, b);
}
