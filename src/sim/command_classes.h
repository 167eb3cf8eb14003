#pragma once
// Command classes: a unit's role, the PRIMARY_COMMAND of its definition, which
// spawn copies into the object's primary_command. A role is named by the
// order code it stands for; 18 and 19 are roles without a word of their own.
#include "sim/order_codes.h"

constexpr i32 CMD_NONE = 0;  // the definition names no role: spawn makes it CMD_ATTACK
constexpr i32 CMD_ATTACK = ORDER_ATTACK;
constexpr i32 CMD_PATROL = ORDER_PATROL;  // PATROL or DEFEND: a building with it patrols from its spawn
constexpr i32 CMD_MOVE = ORDER_MOVE;     // an airborne one runs the spotting scan
constexpr i32 CMD_RECON = ORDER_RECON;
constexpr i32 CMD_BUILDER = ORDER_BUILD;  // a construction unit
constexpr i32 CMD_DROP = ORDER_DROP;     // lays or drops its first weapon
constexpr i32 CMD_TRANSPORT = ORDER_PICK_UP;
constexpr i32 CMD_SUPPLY = ORDER_SUPPLY;  // a supply unit
constexpr i32 CMD_COMMANDER = 19;        // patrolling marks the units it commands
constexpr i32 CMD_FIRE = ORDER_FIRE;
