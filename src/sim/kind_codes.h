#pragma once
// Placement kind bytes: how the world treats a placement besides its
// definition. Lodgement files and saved games hold them, so they never change.
#include "host/types.h"

constexpr u8 PLACE_KIND_OBJECT = 0;  // an ordinary object
// A projectile, an explosion or a buried charge: takes no orders, drawn in
// the ground band when not above the ground.
constexpr u8 PLACE_KIND_PROJECTILE = 1;
constexpr u8 PLACE_KIND_SMOKE = 2;  // a smoke or still effect, the first row an allocator reuses
// Carried off by its engineers: never plans a path of its own.
constexpr u8 PLACE_KIND_LIFTED = 7;
constexpr u8 PLACE_KIND_HELD = 9;  // a particle object of this kind does not start its script
// Flat on the ground: never in the way of a build site, drawn in the ground band.
constexpr u8 PLACE_KIND_FLAT = 10;
constexpr u8 PLACE_KIND_GROUND = 11;  // a ground object such as a trail mark
constexpr u8 PLACE_KIND_LODGE_12 = 12;
constexpr u8 PLACE_KIND_ANNOUNCED = 13;  // removal announced one by one on the network
