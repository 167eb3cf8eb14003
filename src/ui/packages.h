#pragma once
// Package groups: units that were produced or placed together and move as one.
// A group has no record of its own: it is its leader's row and the chain of
// members that starts there, kept in the members' object records.
#include "host/types.h"
#include "sim/objects.h"

// The group words of an object record.
inline i32& group_id(ObjectRecord& o) { return o.group_value; }             // 0: not in a group
inline i32 group_id(const ObjectRecord& o) { return o.group_value; }
inline i32& group_package(ObjectRecord& o) { return o.package_data; }       // 2: carried, none
inline i32 group_package(const ObjectRecord& o) { return o.package_data; }
inline i32& group_role(ObjectRecord& o) { return o.group_links[1]; }        // 1: the leader
inline i32 group_role(const ObjectRecord& o) { return o.group_links[1]; }
inline i32& group_leader_row(ObjectRecord& o) { return o.group_links_2[3]; }
inline i32 group_leader_row(const ObjectRecord& o) { return o.group_links_2[3]; }
inline i32& group_next_row(ObjectRecord& o) { return o.group_links_2[4]; }  // 0: end of the chain
inline i32 group_next_row(const ObjectRecord& o) { return o.group_links_2[4]; }

// Mark added to the selection of a member whose leader is selected.
constexpr i32 GROUP_MEMBER_MARK = 1024;
// Members stand this far from the anchor, which is as far behind the leader.
constexpr i32 GROUP_SPACING = 128;
// A chain never holds more members than the table has rows: a walk that
// goes on longer runs in a circle (a damaged save or a peer's message).
constexpr i32 GROUP_CHAIN_LIMIT = OBJ_TABLE_ROWS;

// Counter of the group ids hud_make_group_leader hands out (the mission
// reader advances it too).
extern i32 next_group_key;

// The leader's row when the object is in a group and that row is in the
// table, else 0.
i32 hud_group_leader_of(i32 row);
// The leader's selection mark spreads down its chain: members of a selected
// leader carry the mark plus GROUP_MEMBER_MARK.
void hud_propagate_selection_to_group(i32 row);
// 1 + the largest group id among the dynamic rows, at least 2.
i32 hud_next_free_group_id();
// Takes the object out of its package group; the chain is closed over the gap,
// and when the leader goes the next member leads the rest.
void hud_leave_group(i32 row);
// The object leads a new group of its own (a fresh id from next_group_key).
void hud_make_group_leader(i32 row);
// Appends row at the end of the chain that starts at leader.
void hud_append_group_member(i32 leader, i32 row);
// Every member but the leader gives up its orders and heads for base.
void hud_disband_group(i32 row);

// Fan angle of member n (1, 2, ...) around heading h: odd members to one
// side, even ones to the other, 320 further out each.
i32 hud_fan_angle(i32 h, i32 n);
// The point GROUP_SPACING behind (x, y) against heading h.
void hud_point_behind(f32 x, f32 y, i32 h, f32* out_x, f32* out_y);
// Sends every member to its place on the fan around the anchor behind the
// leader: hud_formation_position for a group moving to a point,
// hud_formation_position_alt (members further out) for one heading home or
// dropping, hud_leader_anchor_position for one staging behind its leader.
void hud_formation_position(i32 row);
void hud_formation_position_alt(i32 row);
void hud_leader_anchor_position(i32 row);

// Spawns a package as a group on a fan around (x, y) for side 1 or 2, its
// units riding in carrier when that is a row (0 none); packages named inside
// it come along. Returns the entries handled.
i32 hud_spawn_package_group(i32 package, i32 x, i32 y, i32 side, i32 carrier);
// The leader row of the last package spawned as a group; 0 when none was made.
extern i32 hud_spawned_leader_row;
// The row of the last unit that spawn made; 0 when none.
extern i32 hud_spawned_last_row;
// A package produced or delivered in play. In a network game a package of
// side 1 is this machine's own and the others are told of it; one of side 2
// replays another machine's package, its units taking the ids and rows of
// spawn_received_list in order for hud_package_origin_player.
void hud_spawn_package(i32 package, i32 x, i32 y, i32 side, i32 carrier);
// The network id of the player whose package is replayed.
extern i32 hud_package_origin_player;
// A mission's LODGE of a package: the lodged object leads the package when it
// is the package's first unit, else the whole package takes its place.
void hud_spawn_mission_packages(i32 row);

// Empties the group state (with the package table).
void hud_reset_package_groups();

// A package boards the carrier (a row) as one: its whole chain from the leader
// on, or nobody when the carrier has no room for all of them. 1.
i32 hud_board_group_into_carrier(i32 row, i32 carrier);
