#pragma once
// What the headless skirmish tests share: the skirmish switched on at a
// difficulty for one test (and everything it leaves behind cleared after
// it), and the rows they look for on the demo's skirmish map.
#include <vector>

#include "map/skirmish.h"
#include "net/net_state.h"
#include "script/script_slots.h"
#include "script/triggers.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"

// The armies as the set-up screen's Start leaves them: the player takes the
// army the computer does not have (the U.S. against the computer's record
// as a fresh program has it). Each side's own units exist only for its army.
inline void skirmish_start_armies() {
    net_player_table[SKIRMISH_PLAYER].side = net_player_table[SKIRMISH_COMPUTER].side == ARMY_US ? ARMY_ILA : ARMY_US;
}

struct SkirmishRun {
    explicit SkirmishRun(i32 difficulty) {
        skirmish_active = 1;
        skirmish_difficulty = difficulty;
    }
    ~SkirmishRun() {
        skirmish_active = 0;
        skirmish_difficulty = 0;
        scr_free_all_scripts();
        trig_reset_mission_tables();
    }
    SkirmishRun(const SkirmishRun&) = delete;
    SkirmishRun& operator=(const SkirmishRun&) = delete;
};

// The side's live land units (what the game-end test counts on the ground).
inline std::vector<i32> skirmish_land_units(i32 side) {
    std::vector<i32> rows;
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        if (!obj_live_row(r) || placement_table[r].side != side || placement_table[r].kind != PLACE_KIND_OBJECT) continue;
        const ResourceDef* d = def_of_row(r);
        if (d && d->type == DEF_TYPE_LAND && object_table[r].id != 0 && placement_table[r].altitude >= 0) rows.push_back(r);
    }
    return rows;
}

// The side's headquarters, 0 when it has none.
inline i32 skirmish_headquarters_of(i32 side) {
    for (i32 r = static_object_count; r < obj_used_rows(); ++r) {
        const ResourceDef* d = def_of_row(r);
        if (obj_live_row(r) && placement_table[r].side == side && d && d->type == DEF_TYPE_LANDBASE) return r;
    }
    return 0;
}
