#pragma once
// The command scripts' building and deployment: how the computer opponent
// finds sites and spends its supply, under the same deploy rules as the
// player's deploy panel.
#include "host/types.h"

// BUILD x y builder name (opcode 46) and SEARCHTOBUILD builder radius unit x y
// (opcode 74) at the object's script_pc; the search answers 1 when it found a
// site and the next instruction runs in the same tick.
void scr_run_build(i32 slot, i32 row, i32 guard);
i32 scr_run_search_to_build(i32 slot, i32 row, i32 guard);

// A build site for the builder's build-list row of `unit` near (x, y) at the
// radius, trying four angles from angle_offset: 1 with the site in x, y; 0 none.
// scr_start_build_gave_up tells a refused row (or no object to build onto)
// from a ring without a site.
i32 scr_start_build(i32 builder, i32 radius, i32 unit, i32* x, i32* y, i32 angle_offset);
extern i32 scr_start_build_gave_up;
// The row chosen by a build onto an object (row kind 7); 0 none.
extern i32 scr_start_build_object_row;
// Counts the sites found; each new site starts its tries a quarter turn on.
extern i32 scr_build_site_counter;
// The words above back to a fresh mission's.
void scr_reset_build_state();
// 1 with the first land point on the ring around the row clear of other objects.
i32 scr_find_land_on_ring(i32 row, i32 radius, i32* x, i32* y);
// The deploy rules for the builder's current build-list row: 1 allowed.
i32 scr_check_deploy_allowed(i32 builder);
// 1 while fewer than 7 active arrivals name the object as their producer.
i32 scr_can_queue_build(i32 row);
// 1 unless the current row's unit is a bridge that may not be laid at (x, y).
i32 scr_can_build_here(i32 builder, i32 x, i32 y);
