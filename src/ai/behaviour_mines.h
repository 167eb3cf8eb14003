#pragma once
// Mines, charges, barrier laying, missile silos and builders: the behaviours of this group, each an object process
// (called once per step with the row; a negative result means it freed the row).
#include "host/types.h"

// The silo's cycle, by its state counter: the door opens up to SILO_OPEN,
// stays open and smokes to SILO_FIRE, fires, stays open to SILO_CLOSE,
// closes to SILO_CLOSED and rests until SILO_CYCLE_END.
constexpr i32 SILO_OPEN = 64;
constexpr i32 SILO_FIRE = 74;
constexpr i32 SILO_CLOSE = 165;
constexpr i32 SILO_CLOSED = 229;
constexpr i32 SILO_CYCLE_END = 513;
constexpr const char* SILO_SMOKE_NAME = "SmokePuf";

// Charges and mines: the reach of one that has none, the steps a proximity
// charge waits after a victim came near, how fast a mine sinks high up, the
// reach of a mine that wakes the others, the steps a mine spares its
// launcher and the damage it does.
constexpr i32 CHARGE_DEFAULT_REACH = 20;
constexpr i32 CHARGE_FUSE_STEPS = 40;
constexpr i32 MINE_SINK_FAST = 20;
constexpr i32 MINE_WAKER_REACH = 160;
constexpr i32 MINE_LAUNCHER_GRACE = 50;
constexpr i32 MINE_DAMAGE = 180;
// A morale drop drifts back this far and sinks this far a step.
constexpr f32 MORALE_DRIFT = 2.0f;
constexpr i32 MORALE_SINK = 5;
// A floating sensor on the water plays this sequence and lasts this long.
constexpr i32 SENSOR_SEQUENCE = 6;
constexpr i32 SENSOR_LIFE = 9600;
// The radius of the area a charge or mine takes away on the other machines.
constexpr i32 NET_AREA_REMOVAL_CHARGE = 8;

// A builder's new site: the progress it starts with when the builder came to
// it (an immobile builder's starts from 0), and its health while it stands.
constexpr i32 SITE_BUILDER_HEAD_START = 60;
constexpr i32 SITE_HEALTH = 4;
// Steps a counted effect stands before it fades.
constexpr i32 FX_FADE_AFTER = 10;

i32 ai_state_mine(i32 row);
i32 ai_state_open_silo_fire(i32 row);
i32 ai_state_delay_trigger(i32 row);
i32 ai_state_wait_trigger(i32 row);
i32 ai_state_lay_barriers(i32 row);
i32 ai_state_attack_ground_point(i32 row);
i32 ai_state_engineer_build(i32 row);
// 1 while the unit raises a building: it runs the engineer-build process, or
// steers round an obstacle with that process saved.
i32 ai_is_engineer_building(i32 row);
i32 ai_state_fx_count_then_fade(i32 row);
