#pragma once
// Mission loading tests: the resource reader's fixture over an empty object
// world in single play, with a few definitions of the kinds the lodgement
// pass treats apart, and a reader of stderr for the messages of bad lines.
#include <string>

#include "host/clock.h"
#include "map/mission_load.h"
#include "res_fixture.h"
#include "shell/saved_games.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/spawn.h"
#include "ui/package_table.h"

class MissionFixture : public ResFixture {
protected:
    void SetUp() override {
        obj_reset_tables();
        obj_reset_spawn_state();
        lodgements_placed = 1;
        net_local_player_id = 0;
        net_reset_player_tables();
        hud_reset_package_tables();
        pending_load_slot = 0;
        mission_lodged_object_count = 0;
        night_mission = 0;
        host_clock_use_fake(true);
        sim_seed_random(1);
        ResFixture::SetUp();
        tank = add_unit("Tank", DEF_TYPE_LAND);
        ship = add_unit("Ship", DEF_TYPE_SEA);
        marker = add_unit("HQMarker", DEF_TYPE_BUILDING, ARMOR_HEADQUARTERS_MARKER);
        add_unit("US_Headquarters", DEF_TYPE_BUILDING);
        add_unit("ILA_Headquarters", DEF_TYPE_BUILDING);
        add_unit("Dummy", DEF_TYPE_LAND);
        yard = add_unit("Shipyard", DEF_TYPE_BUILDING);
        resource_def_table[yard].build_terrain = 2;
    }
    void TearDown() override {
        net_local_player_id = 0;
        net_reset_player_tables();
        obj_reset_tables();
        hud_reset_package_tables();
        host_clock_use_fake(false);
        ResFixture::TearDown();
    }
    i32 add_unit(const char* name, i32 type, i32 armor = 0) {
        const i32 d = add_root(name);
        resource_def_table[d].type = type;
        resource_def_table[d].armor_class = armor;
        resource_def_table[d].graphic = 0x40000000u;
        return d;
    }
    // Runs the lodgement pass over text; returns what it wrote to stderr.
    std::string lodge(const std::string& text) {
        testing::internal::CaptureStderr();
        std::snprintf(current_mission_path, MISSION_PATH_SIZE, "data\\maps\\t.res");
        parse(text, 1);
        return testing::internal::GetCapturedStderr();
    }
    // Rows of a definition, in row order.
    std::vector<i32> rows_of(i32 def) const {
        std::vector<i32> rows;
        for (i32 r = 0; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }
    i32 live_rows() const {
        i32 n = 0;
        for (i32 r = 0; r < object_count; ++r) n += !obj_row_is_free(r) && object_table[r].def > 0;
        return n;
    }

    i32 tank = 0, ship = 0, marker = 0, yard = 0;
};
