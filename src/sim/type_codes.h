#pragma once
// TYPE codes: the broad kind a definition's TYPE line gives. Definitions and
// the editors store the numbers, so they never change.
#include "host/types.h"

constexpr i32 DEF_TYPE_GENERIC = 0;
constexpr i32 DEF_TYPE_LAND = 1;
constexpr i32 DEF_TYPE_SEA = 2;
constexpr i32 DEF_TYPE_AIR = 3;
constexpr i32 DEF_TYPE_SPECOPS = 4;
constexpr i32 DEF_TYPE_BUILDING = 5;
constexpr i32 DEF_TYPE_SATELLITE = 6;
constexpr i32 DEF_TYPE_PROJECTILE = 7;
constexpr i32 DEF_TYPE_BRIDGE = 8;
constexpr i32 DEF_TYPE_LARGEMISSILE = 9;
constexpr i32 DEF_TYPE_GUIDEDMISSILE = 10;
constexpr i32 DEF_TYPE_TRANSPORT = 11;
constexpr i32 DEF_TYPE_LODGETRANSPORT = 12;
constexpr i32 DEF_TYPE_SUPPLY = 13;
constexpr i32 DEF_TYPE_BARRIER = 14;
constexpr i32 DEF_TYPE_ELECWAR = 15;
constexpr i32 DEF_TYPE_MORALE = 16;
constexpr i32 DEF_TYPE_SMALLBULLET = 17;
constexpr i32 DEF_TYPE_LANDBASE = 18;
constexpr i32 DEF_TYPE_LANDBARRIER = 24;
