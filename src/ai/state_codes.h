#pragma once
// State codes: the small numbers that stand for object behaviours wherever a
// behaviour outlives the program or leaves the machine (saved games, network
// messages, order lists, mission files, the tools). In memory an object holds
// the behaviour itself; these tables turn one into the other.
#include "host/types.h"

// A behaviour, called once per simulation step with the object's row. A
// negative result means it freed the row; 0 and 1 both mean go on.
using ObjectProcess = i32 (*)(i32 row);

constexpr i32 STATE_SLOT_COUNT = 256;   // codes fit one byte on the wire
constexpr i32 STATE_CODE_COUNT = 143;   // codes 0..142 hold a behaviour
constexpr i32 STATE_NAME_SIZE = 16;
constexpr i32 STATE_NAMED_CODES = 64;   // only codes 0..63 have a name
constexpr i32 SECONDARY_STATE_COUNT = 9;
// The secondary state that runs the object's command script beside its orders.
constexpr i32 SECONDARY_STATE_RUN_C2 = 1;

// Script flag bits of an object that the command-script state reads.
constexpr i32 SCRIPT_FLAG_HAS_SCRIPT = 1;
constexpr i32 SCRIPT_FLAG_COMPILED = 2;
constexpr i32 SCRIPT_FLAG_SKIRMISH_SIDE = 4;  // the script comes from the skirmish folder of the side
constexpr i32 SCRIPT_FLAG_SKIRMISH_MAIN = 8;  // from the shared skirmish folder "MAIN"
// When an object's command script starts (its script_mode).
enum : i32 {
    SCRIPT_MODE_IN_AREA = 0,
    SCRIPT_MODE_ON_ATTACK = 1,
    SCRIPT_MODE_ON_DESTROY = 2,
    SCRIPT_MODE_RUN_C2 = 3,
    SCRIPT_MODE_RUN_SECC2 = 4,
    SCRIPT_MODE_RUN_GENC2 = 5,
};

constexpr i32 STATE_WAIT_FOR_ORDERS = 0;
constexpr i32 STATE_PLANE_WAITING = 1;
constexpr i32 STATE_HELI_WAITING = 2;
constexpr i32 STATE_PATROL_AROUND = 3;
constexpr i32 STATE_WAIT_WITH_RADAR = 4;
constexpr i32 STATE_MINE = 5;
constexpr i32 STATE_PLANE_PATROL = 6;
constexpr i32 STATE_HELI_PATROL = 7;
constexpr i32 STATE_PLANE_TAKE_OFF = 8;
constexpr i32 STATE_HELI_TAKE_OFF = 9;
constexpr i32 STATE_MOVE_TO_TARGET = 10;
constexpr i32 STATE_CONTINUE_MOTION = 11;
constexpr i32 STATE_FIRE_ORDINANCE = 12;
constexpr i32 STATE_GO_TO_LOCATION = 13;
constexpr i32 STATE_WAIT_AND_DEFEND = 14;
constexpr i32 STATE_HELI_PATROL_2 = 15;
constexpr i32 STATE_PROTECT_AND_DEFEND = 16;
constexpr i32 STATE_RUN_C_AND_C = 17;
constexpr i32 STATE_RADAR_PLANE = 18;
constexpr i32 STATE_OPEN_SILO_FIRE = 19;
constexpr i32 STATE_DELAY_TRIGGER = 20;
constexpr i32 STATE_WAIT_TRIGGER = 21;
constexpr i32 STATE_INIT_FIRE = 22;
constexpr i32 STATE_WAIT_FOR_DEATH = 23;
constexpr i32 STATE_DRONE_SPAWNER = 24;
constexpr i32 STATE_ANIMATE_ALWAYS = 25;
constexpr i32 STATE_TRAVEL_TRANS = 26;
constexpr i32 STATE_WAIT_TO_PICKUP = 27;
constexpr i32 STATE_BACKUP_FIRST = 28;
constexpr i32 STATE_ROLL_AND_FIRE = 29;
constexpr i32 STATE_LOOP_AND_FOLLOW = 30;
constexpr i32 STATE_LOOPING = 31;
constexpr i32 STATE_TO_BASE = 32;
constexpr i32 STATE_TO_BASE_2 = 33;
constexpr i32 STATE_RESET_TO_PARENT = 34;
constexpr i32 STATE_WAIT_FOR_ORDERS_2 = 35;
constexpr i32 STATE_MOVE_PARENT = 36;
constexpr i32 STATE_LAY_BARRIERS = 37;
constexpr i32 STATE_CLOSE_PATROL = 38;
constexpr i32 STATE_TRAVEL_TO_STAGE = 39;
constexpr i32 STATE_SET_OLD_BASE = 40;
constexpr i32 STATE_PICKUP_TARGET = 41;
constexpr i32 STATE_TRAVEL_TO_PICKUP = 42;
constexpr i32 STATE_LAND_SUPPLY = 43;
constexpr i32 STATE_AIR_SUPPLY = 44;
constexpr i32 STATE_FOLLOW_TO_LOCATION = 45;
constexpr i32 STATE_MOVE_FROM_PARENT = 46;
constexpr i32 STATE_STAGE_TO_LOCATION = 47;
constexpr i32 STATE_WAIT_NEXT_COMMAND = 48;
constexpr i32 STATE_BUILD_BUILDING = 49;
constexpr i32 STATE_DO_NO_PROC = 50;
constexpr i32 STATE_TRAVEL_TO_SUPPLY = 51;
constexpr i32 STATE_RUN_AWAY = 52;
constexpr i32 STATE_PLANE_VEER_LEFT = 53;
constexpr i32 STATE_PLANE_VEER_RIGHT = 54;
constexpr i32 STATE_SPAWN_PARTICLES = 55;
constexpr i32 STATE_MOVE_AWAY = 56;
constexpr i32 STATE_LAND_AT_BASE = 57;
constexpr i32 STATE_SEA_SUPPLY = 58;
constexpr i32 STATE_LARGE_AIR_SUPPLY = 59;
constexpr i32 STATE_TRAVEL_AT_TARGET = 60;
constexpr i32 STATE_BOARD_CARRIER = 61;
constexpr i32 STATE_PARACHUTE_DROP = 62;
constexpr i32 STATE_END = 63;
constexpr i32 STATE_FX_SMOKE_PUFF = 64;
constexpr i32 STATE_AVOID_OBSTACLE = 65;
constexpr i32 STATE_RADAR_PLANE_2 = 66;
constexpr i32 STATE_FX_SMOKE_COLUMN = 67;
constexpr i32 STATE_PLANE_PATROL_2 = 68;
constexpr i32 STATE_FX_BURNING = 69;
constexpr i32 STATE_FX_PLAY_RATE_1 = 70;
constexpr i32 STATE_FX_PLAY_RATE_2 = 71;
constexpr i32 STATE_FX_PLAY_RATE_4 = 72;
constexpr i32 STATE_FX_PARTICLE_CLOUD = 73;
constexpr i32 STATE_FX_PLAY_FAST = 74;
constexpr i32 STATE_FX_NUCLEAR_BLAST = 75;
constexpr i32 STATE_FX_RISING_DEBRIS = 76;
constexpr i32 STATE_FX_ANIMATE = 77;
constexpr i32 STATE_FX_LOOP_ANIMATION = 78;
constexpr i32 STATE_FX_DEATH_ANIMATION = 79;
constexpr i32 STATE_FX_PLAY_THEN_SUCCESSOR = 80;
constexpr i32 STATE_FX_FADE = 81;
constexpr i32 STATE_PROJECTILE_FLIGHT = 82;
constexpr i32 STATE_PROJECTILE_FLIGHT_2 = 83;
constexpr i32 STATE_PICKUP_TARGET_2 = 84;
constexpr i32 STATE_SPARE_IDLE_85 = 85;
constexpr i32 STATE_SPARE_IDLE_86 = 86;
constexpr i32 STATE_TRAVEL_TRANS_2 = 87;
constexpr i32 STATE_LAND_AT_BASE_2 = 88;
constexpr i32 STATE_MOVE_TO_POINT = 89;
constexpr i32 STATE_TRAVEL_TO_PICKUP_2 = 90;
constexpr i32 STATE_WAIT_TO_PICKUP_2 = 91;
constexpr i32 STATE_ATTACK_GROUND_POINT = 92;
constexpr i32 STATE_ENGINEER_BUILD = 93;
constexpr i32 STATE_MOVE_PARENT_2 = 94;
constexpr i32 STATE_RESET_TO_PARENT_2 = 95;
constexpr i32 STATE_WAIT_NEXT_COMMAND_2 = 96;
constexpr i32 STATE_FX_COUNT_THEN_FADE = 97;
constexpr i32 STATE_RUN_ORDER_LIST = 98;
constexpr i32 STATE_DRIFT_TO_STOP = 99;
constexpr i32 STATE_FIRE_ONCE_AND_RETURN = 100;
constexpr i32 STATE_SPAWN_FIRE_EFFECT = 101;
constexpr i32 STATE_FIRE_WEAPON = 102;
constexpr i32 STATE_IMPACT = 103;
constexpr i32 STATE_FX_BIG_BILLOW = 104;
constexpr i32 STATE_FX_BIG_BILLOW_2 = 105;
constexpr i32 STATE_UNIT_DEATH = 106;
constexpr i32 STATE_LAUNCH_SMOKE = 107;
constexpr i32 STATE_SPARE_IDLE_108 = 108;
constexpr i32 STATE_SPARE_IDLE_109 = 109;
constexpr i32 STATE_SPARE_IDLE_110 = 110;
constexpr i32 STATE_SPARE_IDLE_111 = 111;
constexpr i32 STATE_BULLET_FLIGHT = 112;
constexpr i32 STATE_SPARE_IDLE_113 = 113;
constexpr i32 STATE_SPARE_IDLE_114 = 114;
constexpr i32 STATE_SPARE_IDLE_115 = 115;
constexpr i32 STATE_AUTO_ENGAGE = 116;
constexpr i32 STATE_AIR_MANOEUVRES = 117;
constexpr i32 STATE_PLANE_VEER_LEFT_2 = 118;
constexpr i32 STATE_PLANE_VEER_RIGHT_2 = 119;
constexpr i32 STATE_RUN_AWAY_2 = 120;
constexpr i32 STATE_MOVE_AWAY_2 = 121;
constexpr i32 STATE_ROLL_AND_FIRE_2 = 122;
constexpr i32 STATE_NEAREST_OBJECT_PROBE = 123;
constexpr i32 STATE_ALWAYS_FALSE = 124;
constexpr i32 STATE_SUPPLY_STATION = 125;
constexpr i32 STATE_FLY_OFF = 126;
constexpr i32 STATE_WRECK = 127;
constexpr i32 STATE_SUPPLY_SOURCE = 128;
constexpr i32 STATE_TRAVEL_AT_TARGET_2 = 129;
constexpr i32 STATE_AUTO_ENGAGE_2 = 130;
constexpr i32 STATE_PARTICLE_SCRIPT = 131;
constexpr i32 STATE_FX_PLAY_FAST_FADE = 132;
constexpr i32 STATE_FX_PLAY_THEN_WRECK = 133;
constexpr i32 STATE_ATTACHED_FOLLOW = 134;
constexpr i32 STATE_ATTACK_IF_ROE_ALLOWS = 135;
constexpr i32 STATE_CLOSE_ON_TARGET_BY_ROE = 136;
constexpr i32 STATE_SLIDE_TO_POINT = 137;
constexpr i32 STATE_COUNTDOWN_KILL = 138;
constexpr i32 STATE_STOP_CHECK_ON_SCREEN = 139;
constexpr i32 STATE_FX_LOOP_ANIMATION_2 = 140;
constexpr i32 STATE_FX_PLAY_ONCE = 141;
constexpr i32 STATE_TO_BASE_3 = 142;

struct SecondaryState {
    char name[STATE_NAME_SIZE];
    ObjectProcess process;
};

extern const ObjectProcess state_handler_table[STATE_SLOT_COUNT];
// NUL-padded names for the tools; empty from code 64 on.
extern const char state_name_table[STATE_SLOT_COUNT][STATE_NAME_SIZE];
extern const SecondaryState secondary_state_table[SECONDARY_STATE_COUNT];
// The state an aircraft parked in a state must run before it takes an order.
extern const i32 take_off_state_table[STATE_SLOT_COUNT];
// 1 for states an order list runs only once (take-offs).
extern const i32 one_shot_state_table[STATE_SLOT_COUNT];

// Code to behaviour: codes outside 1..254 give code 0's behaviour; empty
// slots give null (the step then skips the object).
ObjectProcess ai_state_handler_of(i32 code);
// The state a unit's resume word names: the word counts from 1 (0 is none).
// -1 when it names no state of the table (it comes from saves and peers).
i32 ai_resume_state_code(i32 resume_state);
// Behaviour to code: the lowest code that holds it; 0 when none does.
i32 ai_state_index_of(ObjectProcess process);
// As ai_state_index_of, but -1 when no slot holds the behaviour (saved games).
i32 ai_state_index_or_minus_one(ObjectProcess process);
// A map object's secondary behaviour; indices outside 0..8 give index 0's.
ObjectProcess ai_secondary_state_of(i32 index);
// The take-off state for a parked state code; 0 for codes outside 0..255.
i32 ai_take_off_state_of(i32 code);

// "Run C&C": compiles the object's command script on its first step and runs
// one step of it on every later one; removes itself when there is no script.
i32 ai_state_run_command_script(i32 row);
// Slot 101: spawns the fire effect at the object's own position.
i32 ai_state_spawn_fire_effect(i32 row);
// Slot 123: the point probe has no row to work on; as a behaviour it idles.
i32 ai_state_nearest_object_probe(i32 row);
