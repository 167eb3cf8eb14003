#include "sim/world_reset.h"

#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/damage.h"
#include "ai/display_smoothing.h"
#include "ai/orders.h"
#include "ai/pad_claims.h"
#include "ai/weapon_reach.h"
#include "ai/unit_statistics.h"
#include "map/fog.h"
#include "map/passability.h"
#include "map/path_store.h"
#include "map/res_reader.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_query.h"
#include "map/waypoints.h"
#include "platform/present_random.h"
#include "render3d/lights.h"
#include "render3d/model.h"
#include "script/popup.h"
#include "script/script_build.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/blast.h"
#include "sim/command_lists.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/queued_orders.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "ui/alert.h"
#include "ui/group_orders.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/package_table.h"
#include "ui/patrol_paths.h"
#include "ui/script_switches.h"
#include "ui/selection.h"

void sim_reset_world() {
    // Paths and the object grid name rows: they go while the rows still stand.
    path_free_all();
    path_free_grid();
    waypoint_count = 0;
    obj_grid_free();
    obj_reset_command_lists();
    obj_clear_order_queue();
    ai_reset_orders();
    obj_reset_tables();
    obj_reset_spawn_state();
    obj_reset_step_state();
    std::memset(lodgement_table, 0, sizeof lodgement_table);
    lodgements_placed = 0;
    lodgements_changed = 0;

    // Copies of definitions share their roots' pictures, and definitions hold
    // models: the definitions go first.
    def_unload_all();
    def_reset_build_lists();
    mdl_reset_all();
    hud_reset_package_tables();
    hud_reset_selection();
    hud_reset_view_input();
    hud_reset_group_orders();
    hud_reset_formations();
    hud_reset_panels();
    order_line_phase = 0;

    map_reset_terrain_store();
    map_reset_remap_tables();
    map_reset_terrain_queries();
    fog_free_grids();

    trig_reset_mission_tables();
    // The mission's scripts end with it: a process that plays game after game
    // would otherwise fill the slots and the strings.
    scr_free_all_scripts();
    scr_reset_build_state();
    // Effects draw from the presentation generator: a new world starts it
    // afresh, so that a mission played again looks the same.
    plat_seed_present_random(1);
    main_clock = 0;
    mission_unpaused_frames = 0;
    start_popup_pending = 0;
    popup_message_state = 0;
    // A message left up by the last mission's script names that mission's
    // slot, which the new mission's scripts take again.
    popup_request = PopupRequest{};

    ai_reset_arrival_queue();
    pad_claim_table = PadClaimTable{};
    std::memset(previous_drawn_altitude, 0, sizeof previous_drawn_altitude);
    ai_reset_display_state();
    ai_reset_unit_statistics();
    ai_reset_weapon_reach();
    std::memset(area_weapon_count, 0, sizeof area_weapon_count);
    area_blast_kind = 0;
    depth_charge_blast = 0;

    hud_reset_selection_state();
    hud_reset_patrol_paths();
    hud_reset_script_switches();
    hud_selected_unit = -1;
    hud_multi_selection_count = 0;
    hud_hovered_object = 0;
    hud_alert_text[0] = '\0';
    hud_alert_frames = 0;
    hud_alert_box_width = 0;
    std::memset(light_table, 0, sizeof light_table);
}
