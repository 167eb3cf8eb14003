// The lodgement pass: LODGE, COGS, EXTRA and PARENT lines, bad lines, and
// the work at the end of the pass (carriers, END rows, shore-side launch
// points, duplicate ids, headquarters, the skirmish opponent).
#include <algorithm>
#include <cstring>

#include "ai/orders.h"
#include "ai/state_codes.h"
#include "map/terrain.h"
#include "mission_fixture.h"
#include "sim/command_lists.h"
#include "sim/map_bounds.h"

namespace mission_lodge_test_cpp {

namespace {

using Lodge = MissionFixture;

// The LODGE columns after the units are x, y, altitude, heading, initial state, lodge time, target
// heading and a quoted name. Each value is checked where it lands, and several land twice: the
// army in the object and in the placement, the id in both, the units in both. A change that
// updates one of the two copies fails here.
TEST_F(Lodge, LodgeAndItsLinesFillTheObject) {
    const std::string err = lodge(
        "LODGE Tank 3 1000 2000 0 1024 5 77 1024 \"A very long group name that goes past thirty-one\"\n"
        "COGS 0 1 40 11 9 0 1 65\n"
        "EXTRA 1 2 8388700 3 12 6 NoScript\n");
    EXPECT_EQ(err, "");
    const std::vector<i32> rows = rows_of(tank);
    // An ASSERT, because the next lines index the tables with rows[0] and there must be one row to
    // index.
    ASSERT_EQ(rows.size(), 1u);
    const ObjectRecord& o = object_table[rows[0]];
    const PlacementRecord& p = placement_table[rows[0]];
    EXPECT_EQ(p.x, 1000.0f);
    EXPECT_EQ(p.y, 2000.0f);
    EXPECT_EQ(p.heading, 1024);
    EXPECT_EQ(p.altitude, 0);
    EXPECT_EQ(o.unit_count, 3);
    EXPECT_EQ(p.lodge_units, 3);
    EXPECT_EQ(p.initial_state, 5);
    EXPECT_EQ(o.state_byte, 5);
    // The numeric state also picks the handler, so state_byte and process have to change together.
    EXPECT_EQ(o.process, ai_state_handler_of(5));
    EXPECT_EQ(p.lodge_time, 77);
    EXPECT_EQ(p.target_heading, 1024);
    EXPECT_STREQ(o.name_flag, "A very long group name that goe");  // 31 characters
    // A ground LODGE with no PARENT line takes its own position as destination and as home.
    EXPECT_EQ(o.dest_x, 1000);
    EXPECT_EQ(o.dest_y, 2000);
    EXPECT_EQ(o.home_x, 1000);
    // COGS
    EXPECT_EQ(o.carry_state, 1);
    EXPECT_EQ(o.hit_shield, 40);
    // LODGE and COGS name no health figure; this and the maximum come from elsewhere than the
    // mission text.
    EXPECT_EQ(o.unit_health, 50);
    EXPECT_EQ(o.max_health, 50);  // no destruction steps: one step of health
    EXPECT_EQ(o.primary_command, CMD_BUILDER);
    // The COGS line asks for group 9, which is dropped. The mission editor is the case where it is
    // kept.
    EXPECT_EQ(o.group_value, 0);  // in play the COGS group is always 0
    // The package column is 0, which means none and is stored as 2, not as 0.
    EXPECT_EQ(o.package_data, 2);
    EXPECT_EQ(o.secondary_process, ai_secondary_state_of(1));
    EXPECT_EQ(o.identification, 65);
    // The mask lets other flags be on as well; bits 64 and 1, which make up 65, must both be set.
    EXPECT_EQ(o.flags & 65u, 65u);
    // EXTRA
    EXPECT_EQ(o.lodge_extra[0], 1);
    EXPECT_EQ(o.army, 2);
    EXPECT_EQ(p.side, 2);
    EXPECT_EQ(o.id, 8388700);
    EXPECT_EQ(p.object_id, 8388700);
    EXPECT_EQ(o.script_mode, 3);
    EXPECT_EQ(o.script_number, 12);
    EXPECT_EQ(o.lodge_extra[1], 6);
    // NoScript at the end of the line is no obstacle to the flag: script mode 3 with script number
    // 12 still gives it, and nothing more.
    EXPECT_EQ(o.script_flags, SCRIPT_FLAG_HAS_SCRIPT);
    EXPECT_EQ(mission_lodged_object_count, 0);  // only the loader's entry points count
}

TEST_F(Lodge, AnObjectInTheAirHasNoDestination) {
    lodge("LODGE Tank 1 500 600 300 0 0 0 0\n");
    // at(0) throws when nothing was lodged, so the test fails there instead of reading past an
    // empty vector. The same form is used throughout these tests.
    const ObjectRecord& o = object_table[rows_of(tank).at(0)];
    EXPECT_EQ(o.dest_x, 0);
    EXPECT_EQ(o.dest_y, 0);
    EXPECT_EQ(o.name_flag[0], '\0');  // no quotes, no name
}

// A unit placed on the ground has its placing point as home: sent back to
// base it goes there, and an aircraft's landing search sees a home on the map.
// Placed aloft it has none, and is sent to patrol instead.
TEST_F(Lodge, TheDestinationIsAlsoTheHomePoint) {
    // The outside-map test needs a map to compare with. At 320 units a cell, 8 x 8 is 2560 units a
    // side, so both placing points, 1000,1200 and 700,800, lie on it. The 1 for the second tank
    // therefore comes from its missing home and not from where it stands.
    map_set_size(8, 8);
    lodge("LODGE Tank 1 1000 1200 0 0 0 0 0\nEXTRA 0 1 8388701\nLODGE Tank 1 700 800 300 0 0 0 0\nEXTRA 0 1 8388702\n");
    const std::vector<i32> rows = rows_of(tank);
    ASSERT_EQ(rows.size(), 2u);
    const ObjectRecord& ground = object_table[rows[0]];
    EXPECT_EQ(ground.home_x, 1000);
    EXPECT_EQ(ground.home_y, 1200);
    EXPECT_EQ(obj_second_point_outside_map(rows[0], 0), 0);
    EXPECT_EQ(obj_second_point_outside_map(rows[1], 0), 1);

    // The tank is moved away from home and its destination cleared. Otherwise 1000,1200 would
    // still be there from the LODGE line, and the checks below would pass without the order doing
    // anything.
    placement_table[rows[0]].x = 2000.0f;
    placement_table[rows[0]].y = 2100.0f;
    object_table[rows[0]].dest_x = object_table[rows[0]].dest_y = 0;
    // Giving the order and running the command lists are two steps: the destination and the order
    // list are looked at after both.
    ASSERT_EQ(ai_give_order(rows[0], 0, 0, -1, ORDER_RETURN_TO_BASE, ORDER_NOW), 1);
    obj_run_command_lists();
    EXPECT_EQ(ground.dest_x, 1000);
    EXPECT_EQ(ground.dest_y, 1200);
    // Looks through the whole order list, since the state may stand in any of its slots and not
    // just the first.
    const auto lists = [](i32 row, i32 state) {
        const i32* list = object_table[row].order_list;
        return std::find(list, list + OBJ_ORDER_LIST_SIZE, state) != list + OBJ_ORDER_LIST_SIZE;
    };
    EXPECT_TRUE(lists(rows[0], STATE_TO_BASE));
    ASSERT_EQ(ai_give_order(rows[1], 0, 0, -1, ORDER_RETURN_TO_BASE, ORDER_NOW), 1);
    obj_run_command_lists();
    EXPECT_FALSE(lists(rows[1], STATE_TO_BASE));
    EXPECT_TRUE(lists(rows[1], STATE_PATROL_AROUND));
    // The map size is not part of the object tables, so the test puts it back itself.
    map_set_size(0, 0);
}

// Columns left out of EXTRA read as 0. The flags follow from the script mode: of the modes tried
// with a script number, 3 gives 1, 5 gives 5, while 1 and 6 give 0 although they too have a
// number.
TEST_F(Lodge, ExtraDefaultsAndScriptFlags) {
    const struct {
        const char* line;
        i32 id, mode, number, link, flags;
    } cases[] = {
        {"EXTRA 0 2\n", 0, 0, 0, 0, 0},
        {"EXTRA 0 1 99\n", 99, 0, 0, 0, 0},
        {"EXTRA 0 1 0 3 4 5\n", 0, 3, 4, 5, 1},
        {"EXTRA 0 1 0 5 4\n", 0, 5, 4, 0, 5},
        {"EXTRA 0 1 0 1 4\n", 0, 1, 4, 0, 0},
        {"EXTRA 0 1 0 6 2\n", 0, 6, 2, 0, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from empty tables, so row 0 of the tanks is the one this case lodged
        // and no value is left over from the case before.
        obj_reset_tables();
        lodge(std::string("LODGE Tank 1 10 10 0 0 0 0 0\n") + c.line);
        const ObjectRecord& o = object_table[rows_of(tank).at(0)];
        EXPECT_EQ(o.id, c.id) << c.line;
        EXPECT_EQ(o.script_mode, c.mode) << c.line;
        EXPECT_EQ(o.script_number, c.number) << c.line;
        EXPECT_EQ(o.lodge_extra[1], c.link) << c.line;
        EXPECT_EQ(o.script_flags, c.flags) << c.line;
    }
}

TEST_F(Lodge, CogsPackages) {
    // Ten packages are in use, yet slot 99 below is accepted: the limit is the size of the table,
    // 100 slots, and not package_count. A refused number falls back to 2, the same value as for
    // none, and differs from it by the message alone.
    package_count = 10;
    const struct {
        const char* cogs;
        i32 package;
        bool message;
    } cases[] = {
        {"COGS 0 0 0 1 0 0 0 0\n", 2, false},   // 0 means none
        {"COGS 0 0 0 1 7 1 0 0\n", 1, false},   // a reserved slot: no package group
        {"COGS 0 0 0 1 7 99 0 0\n", 99, false},  // the last slot of the table
        {"COGS 0 0 0 1 7 100 0 0\n", 2, true},  // past the table
        {"COGS 0 0 0 1 7 -1 0 0\n", 2, true},
        {"COGS 0 0 0 1 7 250 0 0\n", 2, true},
    };
    for (const auto& c : cases) {
        obj_reset_tables();
        const std::string err = lodge(std::string("LODGE Tank 1 10 10 0 0 0 0 0\n") + c.cogs);
        const ObjectRecord& o = object_table[rows_of(tank).at(0)];
        EXPECT_EQ(o.package_data, c.package) << c.cogs;
        // Compares in both directions: a missing message fails, and so does one printed for a
        // valid slot.
        EXPECT_EQ(err.find("outside the package table") != std::string::npos, c.message) << c.cogs << err;
    }
}

TEST_F(Lodge, TheMissionEditorKeepsThePackageGroup) {
    // The flag is read while the lines are lodged, so it is on for that call alone. With it on,
    // the group 7 of the COGS line survives; in play the same column ends as 0.
    mission_editor_active = 1;
    lodge("LODGE Tank 1 10 10 0 0 0 0 0\nCOGS 0 0 0 1 7 4 0 0\n");
    mission_editor_active = 0;
    EXPECT_EQ(object_table[rows_of(tank).at(0)].group_value, 7);
}

// A refused LODGE takes its following lines with it. They must not fall through to the object
// before it, or to definition 0, and the next good LODGE starts afresh.
TEST_F(Lodge, BadLodgeLinesAreSkippedWithAMessage) {
    const std::string err = lodge(
        "LODGE Tonk 1 10 10 0 0 0 0 0\n"
        "EXTRA 0 2 5 3 1 0\n"   // belongs to the skipped line: ignored
        "COGS 0 0 30 1 0 5 0 0\n"
        "LODGE Tank 1\n"          // no position
        "PARENT 5 0 0 0\n"
        "LODGE Tank 1 20 30\n");  // the rest may be left out
    EXPECT_NE(err.find("t.res line 1: no resource named Tonk, line skipped"), std::string::npos) << err;
    EXPECT_NE(err.find("t.res line 4: LODGE needs a resource name, units and a position, line skipped"),
              std::string::npos)
        << err;
    EXPECT_EQ(live_rows(), 1);
    // Definition 0 was never placed.
    EXPECT_TRUE(rows_of(0).empty());
    const i32 row = rows_of(tank).at(0);
    EXPECT_EQ(placement_table[row].x, 20.0f);
    // Had the EXTRA of the refused Tonk line been kept for the next object, the mode would be 3;
    // had the PARENT of the short line been kept, parent_id would be 5.
    EXPECT_EQ(object_table[row].script_mode, 0);
    EXPECT_EQ(object_table[row].parent_id, 0);
}

// A position at the ends of the i32 range, or far off the map, places
// nothing: the line is refused with the file and line named, and what
// follows it (EXTRA, COGS) has no object to amend.
TEST_F(Lodge, PositionsFarOffTheMapAreRefused) {
    // The limits are one map size beyond each edge, ends included: -3200 to 6400 on this map. So
    // -3201 and 6401 are the first values refused. The i32 ends are there because a sum or
    // difference made with them could overflow, and 99999999999 because it does not fit an i32 at
    // all.
    map_set_size(10, 10);  // 3200 x 3200 units
    const struct {
        const char* xy;
        bool placed;
    } cases[] = {
        {"0 0", true},
        {"-3200 6400", true},  // the margin off either edge
        {"-2147483648 100", false},
        {"100 -2147483648", false},
        {"2147483647 2147483647", false},
        {"-3201 100", false},
        {"100 6401", false},
        {"99999999999 5", false},
    };
    for (const auto& c : cases) {
        obj_reset_tables();
        const std::string err =
            lodge(std::string("LODGE Tank 1 ") + c.xy + " 0 0 0 0 0\nEXTRA 0 2 5 3 1 0\n");
        // The row count and the message are checked together, so a position is either placed in
        // silence or refused with a message, never half of each.
        EXPECT_EQ(rows_of(tank).size(), c.placed ? 1u : 0u) << c.xy;
        EXPECT_EQ(err.find("t.res line 1: LODGE position lies far outside the map, line skipped") != std::string::npos,
                  !c.placed)
            << c.xy << err;
    }
    map_set_size(0, 0);
}

TEST_F(Lodge, AnArmyOutsideTheSidesIsRefused) {
    const std::string err = lodge("LODGE Tank 1 10 10 0 0 0 0 0\nEXTRA 0 9 77\n");
    EXPECT_NE(err.find("army outside 0..3, line skipped"), std::string::npos) << err;
    // The whole EXTRA line is dropped, not just the army: the id 77 on it is not taken either. The
    // tank itself stays.
    EXPECT_EQ(object_table[rows_of(tank).at(0)].id, 0);
}

// A builder placed at work builds where its PARENT line binds it; anything
// else placed with a destination keeps its aim point.
TEST_F(Lodge, ABuilderPlacedAtWorkAimsAtItsDestination) {
    // State 93 is the building state, as the check below confirms. Both PARENT lines name carrier
    // 0, so they bind nobody to a carrier and serve only to give a point.
    lodge("LODGE Tank 1 100 100 0 0 93 0 0\nPARENT 0 600 700 0\n"
          "LODGE Tank 1 200 200 0 0 0 0 0\nPARENT 0 800 900 0\n");
    const std::vector<i32> tanks = rows_of(tank);
    ASSERT_EQ(tanks.size(), 2u);
    EXPECT_EQ(placement_table[tanks[0]].initial_state, STATE_ENGINEER_BUILD);
    EXPECT_EQ(object_table[tanks[0]].aim_x, 600);
    EXPECT_EQ(object_table[tanks[0]].aim_y, 700);
    // The PARENT point replaces the destination that the ground LODGE set, 200,200 here.
    EXPECT_EQ(object_table[tanks[1]].dest_x, 800);
    EXPECT_EQ(object_table[tanks[1]].aim_x, 0);
    EXPECT_EQ(object_table[tanks[1]].aim_y, 0);
}

// State 63 marks the END rows. Of six lodged rows the second, third and fifth go, so the fourth
// moves down by two and the sixth by three. The two neighbours matter: a loop that steps on after
// closing a gap would miss the row that has just moved into it.
TEST_F(Lodge, EndRowsGoAndTheRestMoveDown) {
    // Two END rows in a row, one between, and a carrier link across them.
    lodge("LODGE Tank 1 10 10 0 0 0 0 0\nEXTRA 0 1 8388609\n"
          "LODGE Ship 1 20 20 0 0 63 0 0\n"
          "LODGE Ship 1 30 30 0 0 63 0 0\n"
          "LODGE Tank 1 40 40 0 0 0 0 0\nEXTRA 0 1 8388610\nPARENT 8388609 0 0 0\n"
          "LODGE Ship 1 50 50 0 0 63 0 0\n"
          "LODGE Tank 1 60 60 0 0 0 0 0\n");
    EXPECT_TRUE(rows_of(ship).empty());
    const std::vector<i32> tanks = rows_of(tank);
    ASSERT_EQ(tanks.size(), 3u);
    // The count shrinks with the rows, so the last tank is also the last row in use.
    EXPECT_EQ(object_count, tanks.back() + 1);
    const f32 xs[] = {10, 40, 60};
    for (size_t i = 0; i < tanks.size(); ++i) EXPECT_EQ(placement_table[tanks[i]].x, xs[i]);
    // The passenger's carrier and the carrier's passenger list followed the shift.
    EXPECT_EQ(object_table[tanks[1]].carrier, tanks[0] + 1);
    EXPECT_EQ(object_table[tanks[0]].passenger_count, 1);
    EXPECT_EQ(object_table[tanks[0]].passengers[0], tanks[1]);
}

// The offset is 384 on each axis and the heading picks the signs. The quarters change at 1034,
// 2058 and 3082, each tested with the heading just below it. Heading 1034, for example, gives 1000
// + 384 and 2000 + 384, that is 1384,2384.
TEST_F(Lodge, ShoreSideLaunchPointsByHeading) {
    const struct {
        i32 heading, dx, dy;
    } cases[] = {
        {0, -384, 384},    {1033, -384, 384},  {1034, 384, 384},    {2057, 384, 384},
        {2058, 384, -384}, {3081, 384, -384},  {3082, -384, -384},  {4095, -384, -384},
    };
    std::string text;
    for (const auto& c : cases) text += "LODGE Shipyard 1 1000 2000 0 " + std::to_string(c.heading) + " 0 0 0\n";
    lodge(text);
    const std::vector<i32> rows = rows_of(yard);
    // Rows come in the order of the lines, so row i belongs to case i as long as the counts agree.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(object_table[rows[i]].rally_x, 1000 + cases[i].dx) << cases[i].heading;
        EXPECT_EQ(object_table[rows[i]].rally_y, 2000 + cases[i].dy) << cases[i].heading;
    }
}

// Nine tanks ask for the ship and the ninth finds it full. Three more name themselves, nobody and
// an id that is not there, which makes twelve, of which the first eight are carried.
TEST_F(Lodge, CarriersTakeAtMostEightAndNeverThemselves) {
    std::string text = "LODGE Ship 1 10 10 0 0 0 0 0\nEXTRA 0 1 8388609\n";
    for (i32 k = 0; k < 9; ++k) text += "LODGE Tank 1 10 10 0 0 0 0 0\nEXTRA 0 1 0\nPARENT 8388609 5 6 0\n";
    text += "LODGE Tank 1 10 10 0 0 0 0 0\nEXTRA 0 1 8388620\nPARENT 8388620 0 0 0\n";  // itself
    text += "LODGE Tank 1 10 10 0 0 0 0 0\nPARENT 0 0 0 0\n";                         // nobody
    text += "LODGE Tank 1 10 10 0 0 0 0 0\nPARENT 8388700 0 0 0\n";                   // not there
    lodge(text);
    const i32 carrier = rows_of(ship).at(0);
    EXPECT_EQ(object_table[carrier].passenger_count, 8);
    const std::vector<i32> tanks = rows_of(tank);
    ASSERT_EQ(tanks.size(), 12u);
    for (size_t i = 0; i < tanks.size(); ++i) {
        const ObjectRecord& o = object_table[tanks[i]];
        EXPECT_EQ(o.carrier, i < 8 ? carrier + 1 : 0) << i;
        EXPECT_EQ(o.boarding_carrier, i < 8 ? carrier + 1 : 0) << i;
        // Cleared for the refused ones too, so no request to board is left waiting after the pass.
        EXPECT_EQ(o.parent_pending, 0) << i;
        if (i < 8) {
            EXPECT_EQ(object_table[carrier].passengers[i], tanks[i]);
        }
    }
    EXPECT_EQ(object_table[tanks[0]].dest_x, 5);  // PARENT's offset
}

// A LODGE of a package inside a carrier: whatever the package makes of the
// lodged object, its units end up where the PARENT line put it.
TEST_F(Lodge, PackagesLodgedInACarrierKeepTheirPlaceAndLink) {
    const i32 dummy = def_find_by_name("Dummy");
    ASSERT_GT(dummy, 0);
    // Appends a package and returns its slot, which is the number the COGS line needs. Entries
    // name their units by text, with def left at -1, so hud_resolve_package_entries has to run
    // after all three are made and before one is lodged.
    const auto make_package = [](const char* name, std::vector<std::pair<const char*, i32>> entries) {
        const i32 index = package_count++;
        Package& p = package_table[index];
        // Clears whatever the slot held, so entries past the new count are empty.
        p = Package{};
        std::snprintf(p.name, sizeof p.name, "%s", name);
        p.entry_count = static_cast<i32>(entries.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            std::snprintf(p.entries[e].unit, sizeof p.entries[e].unit, "%s", entries[e].first);
            p.entries[e].count = 1;
            p.entries[e].role = entries[e].second;
            p.entries[e].def = -1;
        }
        return index;
    };
    const i32 led = make_package("Led", {{"Tank", PACKAGE_ROLE_PRIMARY}, {"Dummy", PACKAGE_ROLE_SUBORDINATE}});
    const i32 lifted = make_package("Lifted", {{"Tank", PACKAGE_ROLE_PRIMARY}, {"Dummy", PACKAGE_ROLE_TRANSPORT}});
    const i32 replaced = make_package("Replaced", {{"Dummy", PACKAGE_ROLE_PRIMARY}, {"Dummy", PACKAGE_ROLE_SUBORDINATE}});
    hud_resolve_package_entries();
    const std::string carrier_line = "LODGE Ship 1 10 10 0 0 0 0 0\nEXTRA 0 1 8388609\n";
    // The tank has its own id and heading, so a unit that takes its place can be recognised. The
    // package number goes into the sixth COGS column, and PARENT names the ship's id.
    const auto lodged_tank = [](i32 package) {
        return "LODGE Tank 1 300 400 0 1024 0 0 0\nEXTRA 0 1 8388610\nCOGS 0 0 0 1 0 " + std::to_string(package) +
               " 0 0\nPARENT 8388609 0 0 0\n";
    };
    {
        SCOPED_TRACE("the lodged tank leads: its member boards the carrier with it");
        obj_reset_tables();
        lodge(carrier_line + lodged_tank(led));
        const i32 ship_row = rows_of(ship).at(0), tank_row = rows_of(tank).at(0), member = rows_of(dummy).at(0);
        EXPECT_EQ(object_table[tank_row].carrier, ship_row + 1);
        EXPECT_EQ(object_table[member].carrier, ship_row + 1);
        EXPECT_EQ(object_table[ship_row].passenger_count, 2);
    }
    {
        SCOPED_TRACE("a transport boards the carrier and carries the tank");
        obj_reset_tables();
        lodge(carrier_line + lodged_tank(lifted));
        const i32 ship_row = rows_of(ship).at(0), tank_row = rows_of(tank).at(0), lorry = rows_of(dummy).at(0);
        EXPECT_EQ(object_table[lorry].carrier, ship_row + 1);
        EXPECT_EQ(object_table[tank_row].carrier, lorry + 1);
        // The ship lists the lorry alone. The tank hangs on the lorry, and listing it in both
        // would count it twice.
        ASSERT_EQ(object_table[ship_row].passenger_count, 1);
        EXPECT_EQ(object_table[ship_row].passengers[0], lorry);
    }
    {
        SCOPED_TRACE("the package replaces the tank: its first unit takes the tank's place, id and carrier");
        obj_reset_tables();
        lodge(carrier_line + lodged_tank(replaced));
        // Rows of tanks may remain, but none of them may be the first and still answer to the old
        // id.
        EXPECT_TRUE(rows_of(tank).empty() || object_table[rows_of(tank).at(0)].id != 8388610);
        const i32 ship_row = rows_of(ship).at(0);
        const std::vector<i32> units = rows_of(dummy);
        ASSERT_EQ(units.size(), 2u);
        // The search gives the row plus one, like the carrier field. The ASSERT below stops the
        // test before a wrong row is used as an index.
        const i32 first = obj_find_dynamic_by_id(8388610) - 1;
        ASSERT_EQ(first, units[0]);
        EXPECT_EQ(placement_table[first].x, 300.0f);
        EXPECT_EQ(placement_table[first].y, 400.0f);
        EXPECT_EQ(placement_table[first].heading, 1024);
        EXPECT_EQ(object_table[first].carrier, ship_row + 1);
        // Just the first unit is on board; the second of the package does not take a place here,
        // unlike the member led by the tank.
        ASSERT_EQ(object_table[ship_row].passenger_count, 1);
        EXPECT_EQ(object_table[ship_row].passengers[0], first);
    }
}

TEST_F(Lodge, DuplicateIdsLeaveTheLowestRowItsId) {
    lodge("LODGE Tank 1 10 10 0 0 0 0 0\nEXTRA 0 1 8388613\n"
          "LODGE Tank 1 20 10 0 0 0 0 0\nEXTRA 0 1 8388613\n"
          "LODGE Tank 1 30 10 0 0 0 0 0\nEXTRA 0 1 8388613\n"
          "LODGE Tank 1 40 10 0 0 0 0 0\nEXTRA 0 1 0\n");
    const std::vector<i32> tanks = rows_of(tank);
    EXPECT_EQ(object_table[tanks[0]].id, 8388613);
    EXPECT_NE(object_table[tanks[1]].id, 8388613);
    EXPECT_NE(object_table[tanks[2]].id, 8388613);
    // The new ids must differ from each other as well, or the clash would only have moved to
    // another number.
    EXPECT_NE(object_table[tanks[1]].id, object_table[tanks[2]].id);
    EXPECT_EQ(placement_table[tanks[2]].object_id, object_table[tanks[2]].id);
    EXPECT_EQ(object_table[tanks[3]].id, 0);  // no id is no duplicate
}

// Marker k stands at x = 1000 * (k + 1), so the x of a headquarters tells which marker it was
// placed at. Without the EXTRA line a marker is lodged but not counted as a place for a
// headquarters.
std::string markers(i32 count, bool with_extra = true) {
    std::string text;
    for (i32 k = 0; k < count; ++k) {
        text += "LODGE HQMarker 1 " + std::to_string(1000 * (k + 1)) + " 500 0 0 0 0 0\n";
        if (with_extra) text += "EXTRA 0 1 0\n";
    }
    return text;
}

TEST_F(Lodge, SinglePlayerHeadquartersAtTwoDifferentMarkers) {
    for (i32 seed = 1; seed <= 5; ++seed) {
        obj_reset_tables();
        // Seeded before the lodge, because the markers are drawn during it. Several seeds make it
        // likely that a draw which can pick the same marker twice shows itself.
        sim_seed_random(static_cast<u32>(seed));
        lodge(markers(3));
        const std::vector<i32> us = rows_of(def_find_by_name("US_Headquarters"));
        const std::vector<i32> ila = rows_of(def_find_by_name("ILA_Headquarters"));
        ASSERT_EQ(us.size(), 1u);
        ASSERT_EQ(ila.size(), 1u);
        EXPECT_NE(placement_table[us[0]].x, placement_table[ila[0]].x);
        EXPECT_EQ(placement_table[us[0]].y, 500.0f);
        EXPECT_EQ(placement_table[us[0]].side, 1);
        EXPECT_EQ(object_table[us[0]].army, 1);
        EXPECT_EQ(placement_table[ila[0]].side, 2);
        EXPECT_EQ(object_table[ila[0]].army, 2);
        EXPECT_EQ(object_table[us[0]].draw_flag, 0);
        EXPECT_NE(object_table[us[0]].id, 0);
    }
}

// No usable marker is silent, since a mission need not have any. One is too few for two sides and
// is reported.
TEST_F(Lodge, TooFewHeadquartersMarkersPlaceNone) {
    const struct {
        i32 markers;
        bool extra;
        bool message;
    } cases[] = {{0, true, false}, {3, false, false}, {1, true, true}};
    for (const auto& c : cases) {
        obj_reset_tables();
        const std::string err = lodge(markers(c.markers, c.extra));
        EXPECT_TRUE(rows_of(def_find_by_name("US_Headquarters")).empty()) << c.markers;
        EXPECT_TRUE(rows_of(def_find_by_name("ILA_Headquarters")).empty()) << c.markers;
        EXPECT_EQ(err.find("no headquarters placed") != std::string::npos, c.message) << err;
    }
}

TEST_F(Lodge, NetworkHeadquartersAtTheOwnColour) {
    // Slot s gets id 1000 + s and colour s + 1, and the colour picks the marker. Slot 2 has colour
    // 3 and x 3000; slot 3 has colour 4, for which three markers leave no place.
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_player_id_table[s] = 1000 + s;
        net_player_table[s].colour = s + 1;
    }
    net_player_table[2].side = 1;
    const struct {
        i32 slot;
        const char* name;
        i32 x;  // 0: none placed
    } cases[] = {{0, "US_Headquarters", 1000}, {2, "ILA_Headquarters", 3000}, {3, "US_Headquarters", 0}};
    for (const auto& c : cases) {
        obj_reset_tables();
        net_state = NET_STATE_HOST;
        // The id alone tells who the local player is, as local_player_slot stays 0 in every case.
        // Using that slot would put all of them at the first marker.
        net_local_player_id = 1000 + c.slot;
        local_player_slot = 0;  // a mission load
        lodge(markers(3));
        // Switched off before the first ASSERT that could leave the test early.
        net_state = NET_STATE_OFF;
        const std::vector<i32> rows = rows_of(def_find_by_name(c.name));
        if (c.x == 0) {
            EXPECT_TRUE(rows.empty()) << c.slot;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u) << c.slot;
        EXPECT_EQ(placement_table[rows[0]].x, static_cast<f32>(c.x));
        // The own headquarters is side 1 even for the ILA player, so this side is the army's
        // number and not the nation.
        EXPECT_EQ(placement_table[rows[0]].side, 1);
    }
}

TEST_F(Lodge, SkirmishHeadquartersAndDummies) {
    skirmish_active = 1;
    // The player is US, the computer ILA, as the set-up leaves them.
    net_player_table[0].side = 1;
    net_player_table[1].side = 0;
    lodge(markers(2));
    // The computer's headquarters stands at the first draw with side 2, the
    // player's at the other with side 1.
    const std::vector<i32> us = rows_of(def_find_by_name("US_Headquarters"));
    const std::vector<i32> ila = rows_of(def_find_by_name("ILA_Headquarters"));
    ASSERT_EQ(us.size(), 1u);
    ASSERT_EQ(ila.size(), 1u);
    EXPECT_EQ(placement_table[us[0]].side, 1);
    EXPECT_EQ(placement_table[ila[0]].side, 2);
    EXPECT_NE(placement_table[us[0]].x, placement_table[ila[0]].x);

    const std::vector<i32> dummies = rows_of(def_find_by_name("Dummy"));
    ASSERT_EQ(dummies.size(), 4u);
    // The four stand off the map's corner, 10 units apart and below ground: y is -200, -210, -220
    // and -230. Each runs its own script, numbers 1 to 4, for the computer's side.
    for (i32 k = 0; k < 4; ++k) {
        const ObjectRecord& o = object_table[dummies[static_cast<size_t>(k)]];
        const PlacementRecord& p = placement_table[dummies[static_cast<size_t>(k)]];
        EXPECT_EQ(p.x, -200.0f);
        EXPECT_EQ(p.y, -200.0f - 10.0f * static_cast<f32>(k));
        EXPECT_EQ(p.altitude, -20);
        EXPECT_EQ(p.side, 2);
        EXPECT_EQ(o.script_mode, 1);
        EXPECT_EQ(o.script_number, k + 1);
        EXPECT_EQ(o.script_flags & 9, 9);
        EXPECT_EQ(o.process, ai_state_run_command_script);
    }
}

// One lodged object decides it: a script mode other than 0, on side 2 or on side 0, means the
// mission brings its own scripts for the opponent. The script number alone is not enough, as the
// last case shows.
TEST_F(Lodge, AScriptedObjectOfTheOpponentOrOfNoSideSuppressesTheDummies) {
    skirmish_active = 1;
    const struct {
        const char* extra;
        size_t dummies;
    } cases[] = {
        {"EXTRA 0 2 0 3 1\n", 0},
        {"EXTRA 0 0 0 1 1\n", 0},
        {"EXTRA 0 1 0 3 1\n", 4},  // the player's own scripts do not count
        {"EXTRA 0 2 0 0 1\n", 4},  // no script mode
    };
    for (const auto& c : cases) {
        obj_reset_tables();
        lodge(std::string("LODGE Tank 1 10 10 0 0 0 0 0\n") + c.extra);
        EXPECT_EQ(rows_of(def_find_by_name("Dummy")).size(), c.dummies) << c.extra;
    }
    // Without a Dummy definition nothing else stands in for it.
    obj_reset_tables();
    // Renaming the definition makes the search by name fail while the table stays as it was. The
    // empty mission text still runs the work at the end of the pass, which is where the dummies
    // are made.
    std::strcpy(resource_def_table[def_find_by_name("Dummy")].name, "Gone");
    const std::string err = lodge("");
    EXPECT_EQ(live_rows(), 0);
    EXPECT_NE(err.find("no resource named Dummy"), std::string::npos);
}

TEST_F(Lodge, SatellitesFlyHigh) {
    const i32 sat = add_unit("Sat", DEF_TYPE_SATELLITE);
    resource_def_table[sat].visual_range = 2500;
    // The line asks for altitude 0, and the satellite is raised to 1000 all the same.
    lodge("LODGE Sat 1 10 10 0 0 0 0 0\n");
    const i32 row = rows_of(sat).at(0);
    EXPECT_NE(object_table[row].flags & OBJF_SATELLITE, 0u);
    EXPECT_EQ(placement_table[row].altitude, 1000);
}

// An aircraft placed aloft holds the height it was placed at; one on the
// ground has no height to hold.
TEST_F(Lodge, AnAircraftPlacedAloftHoldsItsHeight) {
    const i32 jet = add_unit("Jet", DEF_TYPE_AIR);
    lodge("LODGE Jet 1 500 500 400 0 0 0 0\nLODGE Jet 1 900 500 0 0 0 0 0\n");
    const std::vector<i32> rows = rows_of(jet);
    ASSERT_EQ(rows.size(), 2u);
    // The third number after the units, 400, is both the placing height and the height to hold.
    EXPECT_EQ(object_table[rows[0]].state_data_4, 400);
    EXPECT_EQ(object_table[rows[1]].state_data_4, 0);
}

TEST_F(Lodge, TheLoaderFreesTheRowsAboveTheStaticObjects) {
    lodge("LODGE Tank 1 10 10 0 0 0 0 0\nLODGE Tank 1 20 10 0 0 0 0 0\n");
    ASSERT_EQ(live_rows(), 2);
    folder.write("data/missions/miss07.mis", "LODGE Ship 1 10 10 0 0 0 0 0\n");
    // Asking for the size of mission 7 also sets current_mission_path, and the loader below takes
    // no argument. The order of the two calls therefore matters.
    EXPECT_GT(def_mission_file_size(7), 0u);
    EXPECT_STREQ(current_mission_path, "data\\missions\\miss07.mis");
    // This load replaces: the two tanks go before the ship is placed. The count is then set to the
    // rows in use, which a plain lodge leaves at 0.
    def_load_mission_lodgements();
    EXPECT_TRUE(rows_of(tank).empty());
    EXPECT_EQ(rows_of(ship).size(), 1u);
    EXPECT_EQ(mission_lodged_object_count, object_count);
    // The editor's load keeps what is there.
    def_load_lodgements_from("data\\missions\\miss07.mis");
    // One ship from the first load and one from this: the same file read again adds to the rows,
    // and the count follows.
    EXPECT_EQ(rows_of(ship).size(), 2u);
    EXPECT_EQ(mission_lodged_object_count, object_count);
}

}  // namespace

}  // namespace mission_lodge_test_cpp
