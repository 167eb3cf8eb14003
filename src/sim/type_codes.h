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

// What the mission editor calls the types up to the small bullet.
constexpr i32 DEF_TYPE_NAMED_COUNT = DEF_TYPE_SMALLBULLET + 1;
inline constexpr const char* def_type_display_names[DEF_TYPE_NAMED_COUNT] = {
    "Generic", "Land", "Sea", "Air", "Spec. Ops", "Building", "Satellite", "Projectile", "Bridge",
    "LargeMissile", "GuidedMissile", "Transport", "Lodge Transport", "Supply", "Barrier", "E. War", "Morale", "Bullet",
};
