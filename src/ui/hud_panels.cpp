#include "ui/hud_panels.h"

#include "ai/unit_state.h"
#include "media/blit.h"
#include "media/image.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/formations.h"
#include "ui/hud_art.h"
#include "ui/hud_menu_bar.h"
#include "ui/selection.h"

i32 roster_scroll = 0;
i32 target_panel_view = 0;

// A data set without the backing shows the bar and the box on the view.
void hud_draw_info_backing() {
    Image& backing = hud_art[HUD_ART_INFO_BOX];
    if (backing.pixels) img_blit(&backing, panel_x + 166, panel_y + 489);
}

i32 hud_enemy_spotted(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return 0;
    return placement_table[row].side == SIDE_OTHER && (object_table[row].flags & OBJF_SEEN) ? 1 : 0;
}

const char* hud_object_name(i32 row) {
    if (!obj_row_in_table(row)) return "";
    const ObjectRecord& o = object_table[row];
    if (o.name_flag[0]) return o.name_flag;
    if (row < static_object_count) {
        // An unnamed map object goes by its definition.
        return def_display_name(def_of_row(row));
    }
    return ai_object_name_record(row);
}
