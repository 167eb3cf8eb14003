// What the shell frees between missions and at the program's end.
#include "shell/shell.h"

#include "map/fog.h"
#include "map/map_project.h"
#include "map/passability.h"
#include "map/path_store.h"
#include "map/terrain.h"
#include "map/terrain_draw.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/shade.h"
#include "net/game_messages.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "render3d/ocean.h"
#include "script/triggers.h"
#include "shell/mission_loop.h"
#include "shell/modal.h"
#include "shell/page_effects_menu.h"
#include "shell/pause_screen.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "ui/hud_menu_bar.h"
#include "ui/hud_clocks.h"
#include "ui/hud_notices.h"
#include "ui/hud_view_input.h"
#include "ui/minimap.h"

void shell_free_mission_data() {
    hud_free_formation_icons();
    shell_free_pause_background();
    shell_free_hint_lines();
    shell_free_objective_lines();
    r3d_free_ocean_images();
    path_free_grid();
    path_free_all();
    img_free_border();
    page_free_next_button();
    net_free_deferred_messages();
    net_free_resend_list();
    map_free_terrain_cache();
    r3d_free_light_grid();
    hud_free_menu_bar_images();
    hud_free_clock_images();
    ui_free_popup_art();
    hud_free_side_markers();
    hud_free_light_filter();
    shell_free_mission_art();
    hud_free_command_icons();
}

void shell_shutdown() {
    // A fatal error inside the clean-up comes back here through the shutdown:
    // the first run finishes alone.
    static i32 running = 0;
    if (running) return;
    struct Running {
        Running() { running = 1; }
        ~Running() { running = 0; }
    } guard;
    // The fog grids are freed, never built again here: building allocates, and
    // the shutdown is also the way out when memory has run out.
    map_set_size(0, 0);
    hud_free_minimap_button_images();
    map_free_terrain_cache();
    path_free_grid();
    map_reset_sectors(0);
    map_reset_tiles(0);
    map_free_tile_library();
    map_free_overlays();
    img_free_all_fonts();
    // The table lives in a tracked block the shutdown frees with the rest.
    img_free_font_lookup();
    fog_free_grids();
    shell_free_mission_data();
    def_unload_all();
    hud_free_minimap_buffers();
    net_free_resend_list();
    net_free_deferred_messages();
    obj_reset_tables();
    mdl_reset_all();
    img_free_colour_tables();
    path_free_all();
}
