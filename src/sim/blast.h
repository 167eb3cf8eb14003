#pragma once
// Blast damage and destruction: blasts hand damage to everything in a square
// around an object or a point (over the object grid); an object whose damage
// steps run out plays its definition's destruction sequence, burns and dies.
#include "ai/state_codes.h"
#include "host/types.h"

// 0 normally; 1 during a nuclear explosion's blast, 2 during a particle
// cloud's: the blast then ignores altitude and the damage is overwhelming.
extern i32 area_blast_kind;
// 1 only around the blast of a floating charge (submerged targets take steps
// instead of dying).
extern i32 depth_charge_blast;

// Blast of the given radius and damage centred on the object, on behalf of
// its shooter.
void wpn_blast_around_object(i32 row, i32 radius, i32 damage);
// Blast centred on a point, with no attacker: ground objects only.
void wpn_blast_at_point(i32 x, i32 y, i32 radius, i32 damage);

// One step of the definition's destruction sequence (fires, smoke columns,
// debris, the final object or particle script); counts the step. Returns 0.
i32 wpn_run_destruction_sequence(i32 row);

// Processes: a wreck that smokes and then dies (state 104), a map object that
// burns on (105), and death with its explosion (106).
i32 wpn_state_burning_wreck(i32 row);
i32 wpn_state_burning(i32 row);
i32 wpn_state_death(i32 row);

// The explosion object `blast` becomes a nuclear blast with the damage, reach,
// side and owner slot of `from`.
void wpn_make_nuclear_blast(i32 blast, i32 from);
// Spawns an effect object (effect flag set) of a definition found by name or
// index; 0 when the name is unknown or no row is free.
i32 wpn_spawn_effect(i32 def, i32 x, i32 y, i32 heading, ObjectProcess process, i32 altitude, i32 side);
i32 wpn_spawn_named_effect(const char* name, i32 x, i32 y, i32 heading, ObjectProcess process, i32 altitude,
                           i32 side);
// Makes a spawned effect stand still: no velocity, step counter 1.
void wpn_hold_still(i32 row);
// Adds a light at the row's position from its definition's LIGHT values;
// returns the slot (0 none).
i32 wpn_light_from_def(i32 row, i32 x, i32 y, i32 attachment);
// The unit vector of a heading (4096ths of a turn, y growing downward).
void wpn_direction(i32 heading, f32* dx, f32* dy);
// 1 when the terrain at the point is open water (ocean, river, stream).
i32 wpn_is_water_at(i32 x, i32 y);
