#include "ai/state_codes.h"

#include "ai/arrivals.h"
#include "ai/auto_engage.h"
#include "ai/behaviour_aircraft.h"
#include "ai/behaviour_mines.h"
#include "ai/behaviour_move.h"
#include "ai/behaviour_patrol.h"
#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "ai/construction.h"
#include "ai/group_approach.h"
#include "ai/launchers.h"
#include "ai/manoeuvres.h"
#include "ai/supply.h"
#include "ai/unit_services.h"
#include "ai/wrecks_drones.h"
#include "map/path_requests.h"
#include "platform/timers.h"
#include "script/command_script.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/projectiles.h"
#include "sim/spawn.h"
#include "sim/weapons.h"

// Codes are a stored format: a row here never moves, and a behaviour that
// serves several codes is always written back as the lowest of them.
const ObjectProcess state_handler_table[STATE_SLOT_COUNT] = {
    ai_state_wait_for_orders,  // 0 STATE_WAIT_FOR_ORDERS
    ai_state_plane_waiting,  // 1 STATE_PLANE_WAITING
    ai_state_heli_waiting,  // 2 STATE_HELI_WAITING
    ai_state_patrol_around,  // 3 STATE_PATROL_AROUND
    ai_state_wait_with_radar,  // 4 STATE_WAIT_WITH_RADAR
    ai_state_mine,  // 5 STATE_MINE
    ai_state_plane_patrol,  // 6 STATE_PLANE_PATROL
    ai_state_heli_patrol,  // 7 STATE_HELI_PATROL
    ai_state_plane_take_off,  // 8 STATE_PLANE_TAKE_OFF
    ai_state_heli_take_off,  // 9 STATE_HELI_TAKE_OFF
    ai_state_move_to_target,  // 10 STATE_MOVE_TO_TARGET
    ai_state_continue_motion,  // 11 STATE_CONTINUE_MOTION
    wpn_state_fire_ordnance,  // 12 STATE_FIRE_ORDINANCE
    ai_state_go_to_location,  // 13 STATE_GO_TO_LOCATION
    ai_state_wait_and_defend,  // 14 STATE_WAIT_AND_DEFEND
    ai_state_heli_patrol,  // 15 STATE_HELI_PATROL_2
    ai_state_protect_and_defend,  // 16 STATE_PROTECT_AND_DEFEND
    ai_state_run_command_script,  // 17 STATE_RUN_C_AND_C
    ai_state_radar_plane,  // 18 STATE_RADAR_PLANE
    ai_state_open_silo_fire,  // 19 STATE_OPEN_SILO_FIRE
    ai_state_delay_trigger,  // 20 STATE_DELAY_TRIGGER
    ai_state_wait_trigger,  // 21 STATE_WAIT_TRIGGER
    wpn_fire,  // 22 STATE_INIT_FIRE
    ai_state_wait_for_orders,  // 23 STATE_WAIT_FOR_DEATH
    ai_state_drone_spawner,  // 24 STATE_DRONE_SPAWNER
    fx_state_animate_always,  // 25 STATE_ANIMATE_ALWAYS
    ai_state_travel_trans,  // 26 STATE_TRAVEL_TRANS
    ai_state_wait_to_pickup,  // 27 STATE_WAIT_TO_PICKUP
    ai_state_backup_first,  // 28 STATE_BACKUP_FIRST
    ai_state_roll_and_fire,  // 29 STATE_ROLL_AND_FIRE
    ai_state_loop_and_follow,  // 30 STATE_LOOP_AND_FOLLOW
    ai_state_looping,  // 31 STATE_LOOPING
    ai_state_to_base,  // 32 STATE_TO_BASE
    ai_state_to_base_2,  // 33 STATE_TO_BASE_2
    ai_state_reset_to_parent,  // 34 STATE_RESET_TO_PARENT
    ai_state_wait_for_orders_2,  // 35 STATE_WAIT_FOR_ORDERS_2
    ai_state_move_parent,  // 36 STATE_MOVE_PARENT
    ai_state_lay_barriers,  // 37 STATE_LAY_BARRIERS
    ai_state_close_patrol,  // 38 STATE_CLOSE_PATROL
    ai_state_travel_to_stage,  // 39 STATE_TRAVEL_TO_STAGE
    ai_state_set_old_base,  // 40 STATE_SET_OLD_BASE
    ai_state_pickup_target,  // 41 STATE_PICKUP_TARGET
    ai_state_travel_to_pickup,  // 42 STATE_TRAVEL_TO_PICKUP
    ai_state_land_supply,  // 43 STATE_LAND_SUPPLY
    ai_state_air_supply,  // 44 STATE_AIR_SUPPLY
    ai_state_do_nothing,  // 45 STATE_FOLLOW_TO_LOCATION
    ai_state_move_from_parent,  // 46 STATE_MOVE_FROM_PARENT
    ai_state_stage_to_location,  // 47 STATE_STAGE_TO_LOCATION
    ai_state_wait_next_command,  // 48 STATE_WAIT_NEXT_COMMAND
    ai_state_build_building,  // 49 STATE_BUILD_BUILDING
    ai_state_do_nothing,  // 50 STATE_DO_NO_PROC
    ai_state_travel_to_supply,  // 51 STATE_TRAVEL_TO_SUPPLY
    ai_state_run_away,  // 52 STATE_RUN_AWAY
    ai_state_plane_veer_left,  // 53 STATE_PLANE_VEER_LEFT
    ai_state_plane_veer_right,  // 54 STATE_PLANE_VEER_RIGHT
    fx_state_spawn_particles,  // 55 STATE_SPAWN_PARTICLES
    ai_state_move_away,  // 56 STATE_MOVE_AWAY
    ai_state_land_at_base,  // 57 STATE_LAND_AT_BASE
    ai_state_sea_supply,  // 58 STATE_SEA_SUPPLY
    ai_state_large_air_supply,  // 59 STATE_LARGE_AIR_SUPPLY
    ai_state_travel_at_target,  // 60 STATE_TRAVEL_AT_TARGET
    ai_state_board_carrier,  // 61 STATE_BOARD_CARRIER
    ai_state_parachute_drop,  // 62 STATE_PARACHUTE_DROP
    obj_state_end,  // 63 STATE_END
    fx_state_smoke_puff,  // 64 STATE_FX_SMOKE_PUFF
    path_follow_handler,  // 65 STATE_AVOID_OBSTACLE
    ai_state_radar_plane,  // 66 STATE_RADAR_PLANE_2
    fx_state_smoke_column,  // 67 STATE_FX_SMOKE_COLUMN
    ai_state_plane_patrol,  // 68 STATE_PLANE_PATROL_2
    fx_state_burning,  // 69 STATE_FX_BURNING
    fx_state_anim_once_successor,  // 70 STATE_FX_PLAY_RATE_1
    fx_state_anim_once_half,  // 71 STATE_FX_PLAY_RATE_2
    fx_state_anim_once_quarter,  // 72 STATE_FX_PLAY_RATE_4
    fx_state_particle_cloud,  // 73 STATE_FX_PARTICLE_CLOUD
    fx_state_anim_fast,  // 74 STATE_FX_PLAY_FAST
    fx_state_nuclear_explosion,  // 75 STATE_FX_NUCLEAR_BLAST
    fx_state_rising_debris,  // 76 STATE_FX_RISING_DEBRIS
    fx_advance_frame,  // 77 STATE_FX_ANIMATE
    fx_state_loop_anim,  // 78 STATE_FX_LOOP_ANIMATION
    fx_step_script_anim,  // 79 STATE_FX_DEATH_ANIMATION
    fx_state_anim_successor_hold,  // 80 STATE_FX_PLAY_THEN_SUCCESSOR
    fx_state_linger_fade,  // 81 STATE_FX_FADE
    fx_state_projectile,  // 82 STATE_PROJECTILE_FLIGHT
    fx_state_guided_missile,  // 83 STATE_PROJECTILE_FLIGHT_2
    ai_state_pickup_target,  // 84 STATE_PICKUP_TARGET_2
    ai_state_wait_for_orders,  // 85 STATE_SPARE_IDLE_85
    ai_state_wait_for_orders,  // 86 STATE_SPARE_IDLE_86
    ai_state_travel_trans,  // 87 STATE_TRAVEL_TRANS_2
    ai_state_land_at_base,  // 88 STATE_LAND_AT_BASE_2
    ai_move_to_point_step,  // 89 STATE_MOVE_TO_POINT
    ai_state_travel_to_pickup,  // 90 STATE_TRAVEL_TO_PICKUP_2
    ai_state_wait_to_pickup,  // 91 STATE_WAIT_TO_PICKUP_2
    ai_state_attack_ground_point,  // 92 STATE_ATTACK_GROUND_POINT
    ai_state_engineer_build,  // 93 STATE_ENGINEER_BUILD
    ai_state_move_parent,  // 94 STATE_MOVE_PARENT_2
    ai_state_reset_to_parent,  // 95 STATE_RESET_TO_PARENT_2
    ai_state_wait_next_command,  // 96 STATE_WAIT_NEXT_COMMAND_2
    ai_state_fx_count_then_fade,  // 97 STATE_FX_COUNT_THEN_FADE
    wpn_next_order_from_list,  // 98 STATE_RUN_ORDER_LIST
    wpn_state_drift_stop,  // 99 STATE_DRIFT_TO_STOP
    wpn_state_fire_once,  // 100 STATE_FIRE_ONCE_AND_RETURN
    ai_state_spawn_fire_effect,  // 101 STATE_SPAWN_FIRE_EFFECT
    wpn_fire,  // 102 STATE_FIRE_WEAPON
    wpn_impact,  // 103 STATE_IMPACT
    wpn_state_burning_wreck,  // 104 STATE_FX_BIG_BILLOW
    wpn_state_burning,  // 105 STATE_FX_BIG_BILLOW_2
    wpn_state_death,  // 106 STATE_UNIT_DEATH
    ai_spawn_launch_smoke,  // 107 STATE_LAUNCH_SMOKE
    ai_state_wait_for_orders,  // 108 STATE_SPARE_IDLE_108
    ai_state_wait_for_orders,  // 109 STATE_SPARE_IDLE_109
    ai_state_wait_for_orders,  // 110 STATE_SPARE_IDLE_110
    ai_state_wait_for_orders,  // 111 STATE_SPARE_IDLE_111
    ai_state_bullet_flight,  // 112 STATE_BULLET_FLIGHT
    ai_state_wait_for_orders,  // 113 STATE_SPARE_IDLE_113
    ai_state_wait_for_orders,  // 114 STATE_SPARE_IDLE_114
    ai_state_wait_for_orders,  // 115 STATE_SPARE_IDLE_115
    ai_auto_engage,  // 116 STATE_AUTO_ENGAGE
    ai_try_air_manoeuvre,  // 117 STATE_AIR_MANOEUVRES
    ai_state_plane_veer_left,  // 118 STATE_PLANE_VEER_LEFT_2
    ai_state_plane_veer_right,  // 119 STATE_PLANE_VEER_RIGHT_2
    ai_state_run_away,  // 120 STATE_RUN_AWAY_2
    ai_state_move_away,  // 121 STATE_MOVE_AWAY_2
    ai_state_roll_and_fire,  // 122 STATE_ROLL_AND_FIRE_2
    ai_state_nearest_object_probe,  // 123 STATE_NEAREST_OBJECT_PROBE
    ai_always_false,  // 124 STATE_ALWAYS_FALSE
    ai_state_supply_station,  // 125 STATE_SUPPLY_STATION
    ai_state_fly_off,  // 126 STATE_FLY_OFF
    ai_state_wreck,  // 127 STATE_WRECK
    ai_state_supply_source,  // 128 STATE_SUPPLY_SOURCE
    ai_state_travel_at_target,  // 129 STATE_TRAVEL_AT_TARGET_2
    ai_auto_engage_2,  // 130 STATE_AUTO_ENGAGE_2
    fx_run_script,  // 131 STATE_PARTICLE_SCRIPT
    fx_state_anim_fast_fade,  // 132 STATE_FX_PLAY_FAST_FADE
    fx_state_wreck_anim,  // 133 STATE_FX_PLAY_THEN_WRECK
    ai_state_attached_follow,  // 134 STATE_ATTACHED_FOLLOW
    ai_state_attack_if_roe_allows,  // 135 STATE_ATTACK_IF_ROE_ALLOWS
    ai_state_close_on_target_by_roe,  // 136 STATE_CLOSE_ON_TARGET_BY_ROE
    ai_state_slide_to_point,  // 137 STATE_SLIDE_TO_POINT
    obj_state_countdown_kill,  // 138 STATE_COUNTDOWN_KILL
    obj_state_stop_or_kill_off_screen,  // 139 STATE_STOP_CHECK_ON_SCREEN
    fx_state_loop_anim,  // 140 STATE_FX_LOOP_ANIMATION_2
    fx_state_anim_once,  // 141 STATE_FX_PLAY_ONCE
    ai_state_to_base,  // 142 STATE_TO_BASE_3
};

const char state_name_table[STATE_SLOT_COUNT][STATE_NAME_SIZE] = {
    "Wait For Orders",
    "Plane Waiting",
    "Heli Waiting",
    "Patrol Around",
    "Wait With Radar",
    "Patrol Around",
    "Plane Patrol",
    "Heli Patrol",
    "Plane Take Off",
    "Heli Take Off",
    "Move To Target",
    "Continue Motion",
    "Fire Ordinance",
    "Go To Location",
    "Wait And Defend",
    "Heli Patrol",
    "Protect&Defend",
    "Run C&C",
    "Radar Plane",
    "Open Silo/Fire",
    "Delay Trigger",
    "Wait Trigger",
    "Init Fire",
    "Wait For Death",
    "Drone Spawner",
    "Animate Always",
    "Travel Trans",
    "Wait To Pickup",
    "Backup first",
    "roll and fire",
    "loop and foll",
    "looping",
    "to base",
    "to base 2",
    "Reset to prnt",
    "wait for orders",
    "move prnt",
    "lay barriers",
    "close patrol",
    "travel to stage",
    "set old base",
    "pickup target",
    {'t', 'r', 'a', 'v', 'e', 'l', ' ', 't', 'o', ' ', 'p', 'i', 'c', 'k', 'u', 'p'},  // "travel to pickup", no room for a terminator
    "land sply",
    "air sply",
    "follow to loc",
    "move frm prnt",
    "stage to loc",
    "wait next cmd",
    "Build Building",
    "Do No Proc",
    {'T', 'r', 'a', 'v', 'e', 'l', ' ', 't', 'o', ' ', 'S', 'u', 'p', 'p', 'l', 'y'},  // "Travel to Supply", no room for a terminator
    "Run Away",
    "Plane Vere Lt",
    "Plane Vere Rt",
    "Spawn Particles",
    "Move Away",
    "Land at base",
    "Sea supply",
    "Large Air Sply",
    {'T', 'r', 'a', 'v', 'e', 'l', ' ', 'a', 't', ' ', 't', 'a', 'r', 'g', 'e', 't'},  // "Travel at target", no room for a terminator
    "none",
    "none",
    "END",
};

const SecondaryState secondary_state_table[SECONDARY_STATE_COUNT] = {
    {"Do Nothing", ai_state_wait_for_orders}, {"Run C2", ai_state_run_command_script},
    {"Do Nothing", ai_state_wait_for_orders}, {"Do Nothing", ai_state_wait_for_orders},
    {"Do Nothing", ai_state_wait_for_orders}, {"Do Nothing", ai_state_wait_for_orders},
    {"Do Nothing", ai_state_wait_for_orders}, {"Do Nothing", ai_state_wait_for_orders},
    {"Do Nothing", ai_state_wait_for_orders},
};

// Parked plane (1) and helicopter (2) take off first (8, 9); everything else
// needs nothing before an order.
const i32 take_off_state_table[STATE_SLOT_COUNT] = {0, STATE_PLANE_TAKE_OFF, STATE_HELI_TAKE_OFF};

// Only the two take-offs: a restarted order list must not take off twice.
const i32 one_shot_state_table[STATE_SLOT_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1};

namespace {

constexpr i32 C2_TIMER = 8;

i32 lowest_code_of(ObjectProcess process) {
    if (process == nullptr) return -1;
    for (i32 code = 0; code < STATE_SLOT_COUNT && state_handler_table[code] != nullptr; ++code)
        if (state_handler_table[code] == process) return code;
    return -1;
}

}  // namespace


ObjectProcess ai_state_handler_of(i32 code) {
    if (code < 1 || code > 254) code = 0;
    return state_handler_table[code];
}

i32 ai_resume_state_code(i32 resume_state) {
    return resume_state >= 1 && resume_state <= STATE_CODE_COUNT ? resume_state - 1 : -1;
}

i32 ai_state_index_of(ObjectProcess process) {
    const i32 code = lowest_code_of(process);
    return code < 0 ? 0 : code;
}

i32 ai_state_index_or_minus_one(ObjectProcess process) { return lowest_code_of(process); }

// Secondary identifiers and parked codes come from map files and saved
// games, so they are bounded here rather than trusted.
ObjectProcess ai_secondary_state_of(i32 index) {
    if (index < 0 || index >= SECONDARY_STATE_COUNT) index = 0;
    return secondary_state_table[index].process;
}

i32 ai_take_off_state_of(i32 code) {
    if (code < 0 || code >= STATE_SLOT_COUNT) return 0;
    return take_off_state_table[code];
}

i32 ai_state_run_command_script(i32 row) {
    plat_timer_start(C2_TIMER, "C2 Time");
    ObjectRecord& o = object_table[row];
    if ((o.script_flags & SCRIPT_FLAG_HAS_SCRIPT) == 0) {
        if (o.secondary_process == ai_state_run_command_script) o.secondary_process = nullptr;
        if (o.process == ai_state_run_command_script) o.process = nullptr;
        plat_timer_stop(C2_TIMER);
        return 1;
    }
    script_object_row = row;
    if (o.script_flags & SCRIPT_FLAG_COMPILED)
        scr_run_object_script(row);
    else
        scr_compile_object_script(row);
    plat_timer_stop(C2_TIMER);
    return 1;
}

i32 ai_state_spawn_fire_effect(i32 row) {
    const PlacementRecord& p = placement_table[row];
    wpn_spawn_fire_effect(row, p.x, p.y);
    return 1;
}

// The probe answers a question about a point and changes nothing, so an
// object left in this state simply goes on.
i32 ai_state_nearest_object_probe(i32 row) {
    (void)row;
    return 1;
}
