#pragma once
// The fixed 50 ms simulation step: the per-frame driver (one step in single
// play; in a network game the network services and as many steps as keep
// pace with the fastest machine), one step, and the three passes over the
// object table.
#include "host/types.h"

constexpr i32 SIM_SIDES = 2;  // index 0 side 1, index 1 side 2
constexpr i32 SIM_MAX_CATCH_UP_STEPS = 6;
constexpr i32 SIM_SYNC_INTERVAL = 1000;
constexpr i32 SUPPLY_CAPACITY_BASE = 6000;
constexpr i32 SUPPLY_CAPACITY_MAX = 100000;
constexpr i32 ALARM_STEPS = 500;

// Steps run in this mission; stamps every network message.
extern i32 simulation_tick;
// Frames counted by obj_run_frame_ticks, and one more every 32 frames (in a
// network game every 32 steps, which every machine counts alike).
extern i32 frame_count;
extern i32 slow_count;
// slow_count at the end of the previous step: a step that sees it change is a slow step.
extern i32 slow_count_seen;
// 0..3: the target scan spreads its work over it.
extern i32 tick_phase;
// 1 while F2 is held, else 2 for F3, else 3 for F4, else 0: the keys as the
// end of the last step found them (the manoeuvre keys' latch).
extern i32 view_keys;
// The same for the keys as they are held now.
i32 obj_manoeuvre_keys_now();
// Impact effects counted in this step.
extern i32 impact_counter;
// 0..29: which rows reveal fog this step.
extern i32 fog_cycle;
// Per side (index 0 = side 1), rebuilt every step.
extern i32 side_power_produced[SIM_SIDES];
extern i32 side_power_used[SIM_SIDES];
extern i32 side_power_margin[SIM_SIDES];
// Side 1's produced power plus its margin: below -1 its power has failed.
inline i32 sim_side1_power_balance() { return side_power_produced[0] + side_power_margin[0]; }
// Supplies persist; capacity is rebuilt every step.
extern i32 side_supply_table[SIM_SIDES];
extern i32 side_supply_cap_table[SIM_SIDES];
// Steps before the music goes back from the attack mood to calm.
extern i32 alarm_timer;
// Frames a network game has waited for the slowest machine.
extern i32 sim_wait_frames;
// A debugging value: the state code whose handler the "AI-Only" timer
// measures in the step's second pass (0, waiting for orders, by default).
extern i32 profiled_state_code;

// Once per frame when a step is due; the new frame_count.
i32 obj_run_frame_ticks();
// One step (only the view keys while the simulation is off or paused).
void obj_run_tick();
// What each side's units and buildings see as the mission opens, before its
// first step: a campaign mission opens paused under its briefing, and the
// map behind it is not all fog. The first step sees the same.
void obj_reveal_fog_at_start();
// The three passes over the object table.
void obj_update_all();
// Everything above back to the start of a mission.
void obj_reset_step_state();
