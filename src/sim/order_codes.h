#pragma once
// Order codes: what a unit is told to do. The numbers travel in command
// lists, queued orders, network messages and saved games, so they never
// change. A unit's command class (command_classes.h) is drawn from them too.
#include "host/types.h"

constexpr i32 ORDER_ATTACK = 1;
constexpr i32 ORDER_PATROL = 2;
constexpr i32 ORDER_MOVE = 3;
constexpr i32 ORDER_RECON = 4;
constexpr i32 ORDER_RETURN_TO_BASE = 5;
constexpr i32 ORDER_PROTECT = 6;
constexpr i32 ORDER_GO_BUILD = 7;
constexpr i32 ORDER_UNLOAD = 8;
constexpr i32 ORDER_PATROL_HERE = 9;
constexpr i32 ORDER_CARRIER_MOVE = 10;
constexpr i32 ORDER_BUILD = 11;
constexpr i32 ORDER_DROP = 12;
constexpr i32 ORDER_PICK_UP = 13;
constexpr i32 ORDER_CLOSE_IN = 15;
constexpr i32 ORDER_RECON_REBASE = 16;
constexpr i32 ORDER_LAND_SUPPLY = 17;
constexpr i32 ORDER_SUPPLY = 18;
constexpr i32 ORDER_STOP = 20;
constexpr i32 ORDER_FOLLOW = 28;
constexpr i32 ORDER_FIRE = 30;
constexpr i32 ORDER_STAGE = 31;
constexpr i32 ORDER_ASSIGN_LODGEMENT = 32;
constexpr i32 ORDER_PICK_UP_OR_WAIT = 33;
constexpr i32 ORDER_TRANSPORT = 34;
constexpr i32 ORDER_ROE_ENGAGE = 37;
constexpr i32 ORDER_TO_RALLY_POINT = 38;
constexpr i32 ORDER_PRODUCE = 39;
constexpr i32 ORDER_CODE_MAX = 39;
