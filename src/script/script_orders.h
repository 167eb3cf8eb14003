#pragma once
// The command scripts' unit orders, the object search, patrols and the
// deployment and supply commands: everything a script does to the units of
// the world, as scr_execute_command hands it over.
#include "host/types.h"
#include "map/terrain.h"

// 1 for the opcodes scr_run_order_command runs.
i32 scr_is_order_opcode(i32 op);
// Runs the order command at the object's script_pc for the slot; the command
// leaves script_pc on the next instruction, or where it is while it waits.
void scr_run_order_command(i32 slot, i32 row, i32 guard);

// FINDARESOURCEID side x y radius name mode, the instruction's seven words.
void scr_find_resource(i32 slot, const i32* words);

// A kind-1 patrol gives its points in tiles: each stored point is scaled by
// this to world units before the unit's position is added (kind 3 gives them
// in world units), so a path keeps its shape at the grain the map is drawn in.
constexpr i32 SCRIPT_PATROL_SCALE = MAP_TILE_SIZE;

// RCNUNIT's retry counter: the ground check gives way after this many tries,
// and the command gives up at the limit.
constexpr i32 RECON_TRIES_CHECKED = 58;
constexpr i32 RECON_TRIES_LIMIT = 60;
// How far inside the map edge RCNUNIT's random points lie.
constexpr i32 RECON_EDGE_MARGIN = 480;
