#pragma once
// Unit statistics, linked objects, re-keying, the boarding test and the
// game-end test.
#include "host/types.h"

// Asset classes of the debrief, by TYPE; 0 means not counted.
constexpr i32 ASSET_NONE = 0;
constexpr i32 ASSET_AIR = 1;
constexpr i32 ASSET_LAND = 2;
constexpr i32 ASSET_SEA = 3;
constexpr i32 ASSET_SPECOPS = 4;
constexpr i32 ASSET_BUILT = 5;
constexpr i32 ASSET_CLASSES = 5;

// Ten tables of ten words: the built-or-deployed tables of the five classes
// (Air, Land, Sea, Spec., Built), then their lost tables, as the debrief
// shows them and the network statistics message carries them. In each table
// [0] and [1] are this machine's counts (built: [0] friendly, [1] enemy;
// lost: [1] friendly, [0] enemy); [2 + 2s] and [3 + 2s] hold network player
// slot s's own pair.
constexpr i32 STATS_TABLES = 10;
constexpr i32 STATS_WORDS = 10;
constexpr i32 STATS_BUILT_FIRST = 0;
constexpr i32 STATS_LOST_FIRST = 5;
extern i32 mission_statistics[STATS_TABLES][STATS_WORDS];

// The table of a class (1..5) and kind, and the word of side 1 or 2.
inline i32& stats_built(i32 asset, i32 side) {
    return mission_statistics[STATS_BUILT_FIRST + asset - 1][side == 1 ? 0 : 1];
}
inline i32& stats_lost(i32 asset, i32 side) {
    return mission_statistics[STATS_LOST_FIRST + asset - 1][side == 1 ? 1 : 0];
}

// Clears the statistics and the game-end test's poll counter (mission start).
void ai_reset_unit_statistics();

// The asset class of a definition (0 for none or a bad index).
i32 ai_asset_class_of(i32 def);
// Counts one unit of the definition for side 1 or 2 once it has entered the
// map; returns the asset class.
i32 ai_count_unit_class(i32 def, i32 side);
// Takes a unit of the definition's class out of the side's fielded count
// (the editors delete a row); returns the asset class.
i32 ai_uncount_unit_class(i32 def, i32 side);
// A lost unit of the definition for its army (1 or 2); returns the asset class.
i32 ai_unit_class_count(i32 def, i32 army);
// A unit that is ordered to a building site is counted as deployed, once.
void ai_count_unit_class_ordered(i32 row);

// Kills the objects that are linked to this one (and an air park's aircraft
// while it is on the ground or in transition).
void ai_kill_linked_units(i32 row);
// Applies the same damage to the objects linked to this one.
void ai_damage_linked_units(i32 row, i32 amount, i32 attacker);

// Every stored reference to old_id becomes new_id; the row of the object with
// the old id (or what the network announcement answers); 0 when either id is 0.
i32 ai_rekey_object_references(i32 old_id, i32 new_id);

// 1 while the unit boards a carrier, or a transport stands waiting for a unit
// that boards it.
i32 ai_is_boarding(i32 row);

// Per frame from the mission loop: 0 go on, 1 won, 2 lost.
i32 ai_poll_game_end();
// 1 when, in this machine's world, the player of `owner` (1..4) has won a
// network game: none of the other players' units is left.
i32 ai_network_player_has_won(i32 owner);
