// Spawning packages as groups: the fan of places, the chain, carriers and
// transports, the mission's LODGE of a package, and packages that name
// themselves.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ai/construction.h"
#include "ai/display_smoothing.h"
#include "ai/launchers.h"
#include "sim/armour_classes.h"
#include "sim/rotation.h"
#include "commands_fixture.h"
#include "map/terrain_classes.h"
#include "sim/kind_codes.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace package_spawn_test_cpp {

namespace {

// Spawns packages into the object table and checks where the units stand, how they are linked and
// what they inherit. Tests fill package_table by name through package(), which resolves the names
// to definitions, then either spawn at a point with hud_spawn_package_group or hand a unit already
// placed by a mission to hud_spawn_mission_packages. Results are found by definition with
// rows_of() and by following the group links with chain(). Three kinds of link occur: group
// membership, riding in a carrier, and lodging under another unit's id. The package tables are
// global, so they are reset after each test.
struct PackageSpawn : CommandWorld {
    i32 heli_def = 0, lorry_def = 0;
    void SetUp() override {
        CommandWorld::SetUp();
        heli_def = add_def("Heli", DEF_TYPE_AIR, 3, 4.0f);
        lorry_def = add_def("Lorry", DEF_TYPE_LAND, 3, 2.0f);
    }
    void TearDown() override {
        hud_reset_package_tables();
        CommandWorld::TearDown();
    }
    struct Entry {
        const char* unit;
        // An entry that leaves out the last two fields goes by ground with an attack order, which
        // matters where the AI mode is checked.
        i32 count, role, transport = PACKAGE_BY_GROUND, order = ORDER_ATTACK;
    };
    i32 package(const char* name, std::vector<Entry> entries) {
        const i32 index = package_count++;
        Package& p = package_table[index];
        // The slot may hold an earlier package, so it is cleared whole before the entries are
        // filled in.
        p = Package{};
        std::snprintf(p.name, sizeof p.name, "%s", name);
        p.entry_count = static_cast<i32>(entries.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            PackageEntry& pe = p.entries[e];
            std::snprintf(pe.unit, sizeof pe.unit, "%s", entries[e].unit);
            pe.count = entries[e].count;
            pe.role = entries[e].role;
            pe.transport = entries[e].transport;
            pe.order = entries[e].order;
            // Not resolved yet: hud_resolve_package_entries turns the unit's name into a
            // definition, so it has to run before the package is spawned.
            pe.def = -1;
        }
        // Names are looked up at this moment, so a package used as an entry of another should be
        // defined first, or the names resolved once more afterwards.
        hud_resolve_package_entries();
        return index;
    }
    static std::vector<i32> rows_of(i32 def) {
        std::vector<i32> rows;
        // Rows come out in ascending order. Tests that spawn repeatedly take back() as the newest
        // unit, which relies on later spawns getting higher rows.
        for (i32 r = static_object_count; r < object_count; ++r)
            if (!obj_row_is_free(r) && object_table[r].def == def) rows.push_back(r);
        return rows;
    }
    static std::vector<i32> chain(i32 leader) {
        std::vector<i32> rows{leader};
        // Stops after 64 rows, so links that form a ring cannot hang the test.
        for (i32 r = group_next_row(object_table[leader]); r > 0 && rows.size() < 64; r = group_next_row(object_table[r]))
            rows.push_back(r);
        return rows;
    }
};

TEST_F(PackageSpawn, LeaderAndFourMembersStandOnTheFan) {
    const i32 p = package("Platoon", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Rifles", 4, PACKAGE_ROLE_SUBORDINATE}});
    EXPECT_EQ(hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0), 2);
    const std::vector<i32> tanks = rows_of(tank_def), men = rows_of(man_def);
    ASSERT_EQ(tanks.size(), 1u);
    ASSERT_EQ(men.size(), 4u);
    const i32 leader = tanks[0];
    // The spawn point itself is the centre of the fan here: place 0 is 1000 + 128 along heading 0.
    // Round a lodged leader the centre lies 128 behind that leader instead.
    EXPECT_EQ(placement_table[leader].x, 1128.0f);  // fan place 0: on the heading
    const i32 angles[4] = {320, -640, 960, -1280};
    for (i32 n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const f64 a = angles[n] * 3.14159265358979 / 2048.0;
        // Man n takes place n + 1, since the leader holds place 0; the first one lands near
        // (1112.9, 939.7).
        EXPECT_NEAR(placement_table[men[static_cast<size_t>(n)]].x, 1000.0 + 128.0 * std::cos(a), 1.0);
        EXPECT_NEAR(placement_table[men[static_cast<size_t>(n)]].y, 1000.0 - 128.0 * std::sin(a), 1.0);
        const ObjectRecord& m = object_table[men[static_cast<size_t>(n)]];
        EXPECT_EQ(group_leader_row(m), leader);
        EXPECT_EQ(group_id(m), group_id(object_table[leader]));
        EXPECT_EQ(group_package(m), p);
        EXPECT_EQ(group_role(m), PACKAGE_ROLE_SUBORDINATE);
        EXPECT_EQ(m.speed, object_table[leader].speed);  // the group moves at its leader's speed
    }
    // The chain follows the order of the entries and, within an entry, the order in which its
    // units were spawned.
    EXPECT_EQ(chain(leader), (std::vector<i32>{leader, men[0], men[1], men[2], men[3]}));
    EXPECT_GE(group_id(object_table[leader]), 2);
}

TEST_F(PackageSpawn, AirEscortsFlyAQuarterFaster) {
    const i32 p = package("Strike", {{"Heli", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_PLANE},
                                     {"Heli", 2, PACKAGE_ROLE_PROTECTOR, PACKAGE_BY_PLANE}});
    hud_spawn_package_group(p, 2000, 2000, SIDE_OWN, 0);
    const std::vector<i32> helis = rows_of(heli_def);
    ASSERT_EQ(helis.size(), 3u);
    // Leader and escorts share one definition, so the factor of 1.25 can only come from the escort
    // role and the way they travel.
    EXPECT_FLOAT_EQ(object_table[helis[1]].max_speed, 1.25f * object_table[helis[0]].speed);
    // The entry's transport is kept on the unit itself.
    EXPECT_EQ(object_table[helis[1]].mode_byte, PACKAGE_BY_PLANE);
}

// A helicopter is an aircraft too; escorts on the ground and the leader's
// other members keep the leader's speed.
TEST_F(PackageSpawn, EscortsByHelicopterFlyAQuarterFasterAndOnlyEscorts) {
    struct Case {
        const char* what;
        i32 role, transport;
        f32 factor;
    } cases[] = {
        {"escort by helicopter", PACKAGE_ROLE_PROTECTOR, PACKAGE_BY_HELICOPTER, 1.25f},
        {"escort on the ground", PACKAGE_ROLE_PROTECTOR, PACKAGE_BY_GROUND, 1.0f},
        {"subordinate by helicopter", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_HELICOPTER, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The escort is a Lorry, a land type, even in the helicopter cases: the entry's transport
        // decides about the extra speed, not the unit's own type.
        const i32 p = package(c.what, {{"Heli", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_HELICOPTER}, {"Lorry", 1, c.role, c.transport}});
        hud_spawn_package_group(p, 2000, 2000, SIDE_OWN, 0);
        // Units of the earlier cases are still in the table, so the last row of each definition is
        // the one just spawned.
        const i32 leader = rows_of(heli_def).back(), escort = rows_of(lorry_def).back();
        EXPECT_FLOAT_EQ(object_table[escort].max_speed, c.factor * object_table[leader].speed);
        // The unit starts at its new top speed; raising max_speed alone would leave it at the old
        // pace.
        EXPECT_FLOAT_EQ(object_table[escort].speed, object_table[escort].max_speed);
    }
}

TEST_F(PackageSpawn, EntriesGiveTheirUnitsAnAIMode) {
    struct Case {
        const char* name;
        i32 role, transport, order, mode;
    } cases[] = {
        {"attacker on the ground", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_GROUND, ORDER_ATTACK, 15},
        {"attacker by plane", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_PLANE, ORDER_ATTACK, 0},
        {"guard on the ground", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_GROUND, ORDER_PROTECT, 15},
        {"guard by plane", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_PLANE, ORDER_PROTECT, 7},
        {"escort by helicopter", PACKAGE_ROLE_PROTECTOR, PACKAGE_BY_HELICOPTER, ORDER_MOVE, 8},
        {"mover on the ground", PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_GROUND, ORDER_MOVE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leader gets a plain move order by ground, so its mode stays 0 and a mode meant for
        // the second entry cannot hide there.
        const i32 p = package(c.name, {{"Tank", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_GROUND, ORDER_MOVE},
                                       {"Lorry", 1, c.role, c.transport, c.order}});
        hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0);
        const std::vector<i32> lorries = rows_of(lorry_def);
        ASSERT_FALSE(lorries.empty());
        // Role, transport and order decide together: a protect order gives 15 on the ground but 7
        // by plane, while a protector by helicopter gets 8 although its order is a move.
        EXPECT_EQ(object_table[lorries.back()].ai_mode, c.mode);
        EXPECT_EQ(object_table[rows_of(tank_def).back()].ai_mode, 0);
    }
}

TEST_F(PackageSpawn, TheMoversOfASupplyPackageCarryTheirOwnKind) {
    struct Case {
        const char* name;
        i32 package_class, order;
        u8 kind;
    } cases[] = {
        {"supply package on the move", DEF_TYPE_SUPPLY, ORDER_MOVE, PLACE_KIND_SUPPLY_PACKAGE},
        {"supply package that attacks", DEF_TYPE_SUPPLY, ORDER_ATTACK, PLACE_KIND_OBJECT},
        {"land package on the move", DEF_TYPE_LAND, ORDER_MOVE, PLACE_KIND_OBJECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 p = package(c.name, {{"Tank", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_GROUND, c.order},
                                       {"Lorry", 2, PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_GROUND, c.order}});
        // Has to follow package(), which clears the slot, and come before the spawn, which reads
        // the class.
        package_table[p].package_class = c.package_class;
        // Spawned in play, and led by the unit a mission's LODGE placed.
        const i32 before = object_count;
        hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0);
        // A Tank, like the package's first entry, so this unit stays and leads; its kind then has
        // to be changed in place, as it was put down before the package was spawned.
        const i32 lodged = tank(3000, 2300);
        group_package(object_table[lodged]) = p;
        hud_spawn_mission_packages(lodged);
        i32 units = 0;
        for (i32 r = before; r < object_count; ++r) {
            // Free rows and rows without a definition are no units and would spoil the count.
            if (obj_row_is_free(r) || object_table[r].def <= 0) continue;
            ++units;
            EXPECT_EQ(placement_table[r].kind, c.kind) << "row " << r;
        }
        // Three from the spawn in play, and the lodged tank with its two lorries.
        EXPECT_EQ(units, 6);
    }
}

TEST_F(PackageSpawn, SubordinatesOfALodgedLeaderTakeItsAIMode) {
    const i32 p = package("Watch", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Lorry", 1, PACKAGE_ROLE_SUBORDINATE},
                                    {"Rifles", 1, PACKAGE_ROLE_PROTECTOR}});
    const i32 row = tank(900, 2300);
    group_package(object_table[row]) = p;
    object_table[row].ai_mode = 4;  // the mission's ai word for the lodged tank
    hud_spawn_mission_packages(row);
    // An attacking subordinate on the ground would get 15 from its entry; 4 shows that the lodged
    // leader's mode wins over it.
    EXPECT_EQ(object_table[rows_of(lorry_def).at(0)].ai_mode, 4);
    EXPECT_EQ(object_table[rows_of(man_def).at(0)].ai_mode, 15);  // a protector keeps its own
}

TEST_F(PackageSpawn, ATransportSwallowsTheLeader) {
    const i32 p = package("Lift", {{"Rifles", 1, PACKAGE_ROLE_PRIMARY}, {"Lorry", 1, PACKAGE_ROLE_TRANSPORT}});
    hud_spawn_package_group(p, 500, 500, SIDE_OWN, 0);
    const i32 man = rows_of(man_def).at(0), lorry = rows_of(lorry_def).at(0);
    // A carrier link holds the row plus 1, so that 0 can mean no carrier; passenger lists hold the
    // plain row.
    EXPECT_EQ(object_table[man].carrier, lorry + 1);
    EXPECT_EQ(object_table[lorry].passenger_count, 1);
    EXPECT_EQ(object_table[lorry].carry_state, 1);  // a click on it selects its passenger
    EXPECT_EQ(group_package(object_table[lorry]), 2);
    // The transport is not a member of the group it carries, so it has no group id and no place in
    // the chain.
    EXPECT_EQ(group_id(object_table[lorry]), 0);
}

// A unit lodged in another waits off the map, doing nothing, under that
// other's id.
void expect_lodged_in(i32 row, i32 id) {
    const ObjectRecord& o = object_table[row];
    // Lodging is recorded by the host's id, not by its row as riding is.
    EXPECT_EQ(o.parent_id, id);
    // A unit is either lodged or riding, never both, so the carrier link has to be empty.
    EXPECT_EQ(o.carrier, 0);
    EXPECT_TRUE(o.process == ai_state_do_nothing);
    // A negative position puts the unit outside the map while it waits.
    EXPECT_EQ(placement_table[row].x, -200.0f);
    EXPECT_EQ(placement_table[row].y, -200.0f);
    EXPECT_EQ(o.dest_x, 0);
}

TEST_F(PackageSpawn, APackageLodgedInItsParentWaitsInItsLeader) {
    package("Guard", {{"Rifles", 1, PACKAGE_ROLE_PRIMARY}, {"Lorry", 2, PACKAGE_ROLE_SUBORDINATE}});
    // The second entry names a package, not a unit. Guard is defined first, so the name can be
    // resolved when Column is added.
    const i32 p = package("Column", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Guard", 1, PACKAGE_ROLE_PCKLODGE}});
    hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0);
    const i32 tank_row = rows_of(tank_def).at(0);
    const i32 tank_id = object_table[tank_row].id;
    const i32 man = rows_of(man_def).at(0);
    const std::vector<i32> lorries = rows_of(lorry_def);
    ASSERT_EQ(lorries.size(), 2u);
    {
        SCOPED_TRACE("the sub-package's leader");
        expect_lodged_in(man, tank_id);
    }
    for (i32 lorry : lorries) {
        SCOPED_TRACE("a member of the lodged leader");
        // The members lodge directly under the outer tank's id, not under their own leader's,
        // while their group link still names the man who leads them.
        expect_lodged_in(lorry, tank_id);
        EXPECT_EQ(group_leader_row(object_table[lorry]), man);
    }
    EXPECT_EQ(placement_table[tank_row].x, 1128.0f);  // the outer leader stays on the map
    EXPECT_EQ(object_table[tank_row].parent_id, 0);
    // The inner package had a leader of its own, spawned later; the row reported at the end must
    // still be that of the outer one.
    EXPECT_EQ(hud_spawned_leader_row, tank_row);
}

TEST_F(PackageSpawn, ATransportTakesOverItsLeadersLinks) {
    const i32 lift = package("Lift", {{"Rifles", 1, PACKAGE_ROLE_PRIMARY}, {"Lorry", 1, PACKAGE_ROLE_TRANSPORT}});
    {
        SCOPED_TRACE("a lodged leader: the transport is lodged instead");
        const i32 p = package("Column", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Lift", 1, PACKAGE_ROLE_PCKLODGE}});
        hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0);
        const i32 man = rows_of(man_def).at(0), lorry = rows_of(lorry_def).at(0);
        // The links now run in two steps: the lorry is lodged under the tank's id, and the man
        // rides in the lorry.
        expect_lodged_in(lorry, object_table[rows_of(tank_def).at(0)].id);
        EXPECT_EQ(object_table[man].carrier, lorry + 1);
        EXPECT_EQ(object_table[man].parent_id, 0);  // the leader's own link is given up
        EXPECT_EQ(object_table[lorry].passenger_count, 1);
    }
    // Empties the rows of the first block, so that at(0) below finds the units of the second
    // spawn.
    for (i32 r = static_object_count; r < object_count; ++r) obj_clear_row(r);
    {
        SCOPED_TRACE("a leader riding a carrier: the transport rides it instead");
        const i32 heli = spawn(heli_def, 400, 400, SIDE_OWN);
        // The last argument is the plain row of the unit that is to carry the package; 0 stands
        // for none.
        hud_spawn_package_group(lift, 1000, 1000, SIDE_OWN, heli);
        const i32 man = rows_of(man_def).at(0), lorry = rows_of(lorry_def).at(0);
        EXPECT_EQ(object_table[lorry].carrier, heli + 1);
        EXPECT_EQ(object_table[man].carrier, lorry + 1);
        ASSERT_EQ(object_table[heli].passenger_count, 1);
        // The lorry takes the man's place in the list. If it were added beside him, the helicopter
        // would count two passengers and he would be carried twice.
        EXPECT_EQ(object_table[heli].passengers[0], lorry);
    }
}

// Fighters delivered as a package onto a flat-top: the frame that smooths
// the carrier's drawn place parks the package's lead on the deck, while the
// rest of the package rides below, out of sight.
TEST_F(PackageSpawn, OnlyAPackagesLeadParksOnTheDeck) {
    const i32 flattop_def = add_def("Flattop", DEF_TYPE_SEA, ARMOR_DECK_CARRIER, 1.0f);
    const i32 p = package("Wing", {{"Heli", 1, PACKAGE_ROLE_PRIMARY, PACKAGE_BY_PLANE},
                                   {"Heli", 2, PACKAGE_ROLE_SUBORDINATE, PACKAGE_BY_PLANE}});
    const i32 ship = spawn(flattop_def, 3000, 3000, SIDE_OWN);
    hud_spawn_package_group(p, 3000, 3000, SIDE_OWN, ship);
    const std::vector<i32> planes = rows_of(heli_def);
    ASSERT_EQ(planes.size(), 3u);
    // All three ride in the ship, so the difference found below lies in who is parked on the deck
    // and not in who is aboard.
    ASSERT_EQ(object_table[ship].passenger_count, 3);
    // Kept before the smoothing step runs, as it is what tells the lead from the two members of
    // the same definition.
    const i32 lead = hud_spawned_leader_row;
    ai_smooth_display_position(ship);
    const ObjectRecord& c = object_table[ship];
    for (i32 k = 0; k < 3; ++k) {
        const i32 q = object_table[ship].passengers[k];
        SCOPED_TRACE(q == lead ? "the lead" : "a member");
        f32 x = deck_slot_table[k][0], y = deck_slot_table[k][1], z = deck_slot_table[k][2];
        // Works out the place that deck slot k should have now: the slot's offset is turned by the
        // ship's drawn roll, heading and pitch, then added to its drawn position. The index in the
        // passenger list also picks the slot.
        r3d_transform_object_point(&x, &y, &z, c.drawn_roll, c.drawn_heading, c.drawn_pitch);
        // The comparison is exact, so the sum has to be formed in this order; adding the same
        // floats in another order can change the last bit.
        const bool on_deck = placement_table[q].x == static_cast<f32>(c.drawn_x) + 0.5f + x &&
                             placement_table[q].y == static_cast<f32>(c.drawn_y) + 0.5f + y;
        EXPECT_EQ(on_deck, q == lead);
        EXPECT_EQ(object_table[q].ground_level != 0.0f, q == lead);  // drawn only when parked
    }
}

TEST_F(PackageSpawn, PackagesNamingThemselvesStopWithAMessage) {
    struct Case {
        const char* name;
        bool ring;
    } cases[] = {{"itself", false}, {"a ring of two", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud_reset_package_tables();
        // Removes the tanks of the case before, since the count at the end takes in the whole
        // table.
        for (i32 r = static_object_count; r < object_count; ++r) obj_clear_row(r);
        // In the ring case Bravo does not exist yet when this package is added, so its name cannot
        // be resolved at this point.
        const i32 a = package("Alpha", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {c.ring ? "Bravo" : "Alpha", 1, PACKAGE_ROLE_PCKCHILD}});
        package("Bravo", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Alpha", 1, PACKAGE_ROLE_PCKCHILD}});
        // Resolves again now that both packages are in the table, which closes the ring from Alpha
        // to Bravo and back.
        hud_resolve_package_entries();
        ::testing::internal::CaptureStderr();
        hud_spawn_package_group(a, 1000, 1000, SIDE_OWN, 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("nest deeper"), std::string::npos) << err;
        // Each level places its own tank before it goes into its child entry, so four tanks mean
        // that four levels were entered before the limit stopped the descent.
        EXPECT_EQ(rows_of(tank_def).size(), 4u);  // one tank per level
    }
}

TEST_F(PackageSpawn, AFullTableStopsTheSpawn) {
    // Nine units are wanted but no more than a few rows will be free, so the spawn has to fail
    // partway through the second entry.
    const i32 p = package("Company", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Rifles", 8, PACKAGE_ROLE_SUBORDINATE}});
    // Fill the table but for three rows.
    while (object_count < OBJ_TABLE_ROWS - 3 && obj_spawn(lorry_def, 50, 50, 0, nullptr, 0, SIDE_NEUTRAL) > 0) {
    }
    ASSERT_LE(object_count, OBJ_TABLE_ROWS);
    hud_spawn_package_group(p, 1000, 1000, SIDE_OWN, 0);
    // Whatever was placed is a sound chain: no member was written into row 0.
    EXPECT_EQ(group_id(object_table[0]), 0);
    EXPECT_EQ(group_next_row(object_table[0]), 0);
    const std::vector<i32> tanks = rows_of(tank_def);
    // The leader is placed first and so still gets a row; the rows run out among the men.
    ASSERT_EQ(tanks.size(), 1u);
    // No link may point to a row whose spawn failed, so each row reached from the leader must be
    // in use.
    for (i32 r : chain(tanks[0])) EXPECT_FALSE(obj_row_is_free(r));
}

TEST_F(PackageSpawn, ALodgedFirstUnitLeadsItsPackage) {
    const i32 p = package("Recon", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Rifles", 2, PACKAGE_ROLE_PROTECTOR}});
    // The same definition as the package's first entry. That match lets the placed unit stay as
    // leader, and no second tank is spawned.
    const i32 row = tank(900, 2300);
    group_package(object_table[row]) = p;
    const i32 id = object_table[row].id;
    hud_spawn_mission_packages(row);
    const std::vector<i32> men = rows_of(man_def);
    ASSERT_EQ(men.size(), 2u);
    EXPECT_EQ(object_table[row].id, id);
    EXPECT_EQ(group_role(object_table[row]), PACKAGE_ROLE_PRIMARY);
    EXPECT_EQ(chain(row), (std::vector<i32>{row, men[0], men[1]}));
    // Around the anchor 128 behind the tank (facing east): (772, 2300).
    EXPECT_NEAR(placement_table[men[0]].x, 772.0 + 128.0 * std::cos(320 * 3.14159265358979 / 2048.0), 1.0);
}

TEST_F(PackageSpawn, RoundALodgedLeaderOnlyItsMembersTakePlacesOnTheFan) {
    // The lorry rides in the tank: it is no member of the chain, so the men
    // take the first two places round the anchor.
    const i32 p = package("Convoy", {{"Tank", 1, PACKAGE_ROLE_PRIMARY}, {"Lorry", 1, PACKAGE_ROLE_CHILD},
                                     {"Rifles", 2, PACKAGE_ROLE_SUBORDINATE}});
    const i32 row = tank(900, 2300);
    group_package(object_table[row]) = p;
    hud_spawn_mission_packages(row);
    const std::vector<i32> men = rows_of(man_def), lorries = rows_of(lorry_def);
    ASSERT_EQ(men.size(), 2u);
    ASSERT_EQ(lorries.size(), 1u);
    // The lorry links to the tank through the carrier field alone, which is why the chain checked
    // next leaves it out.
    EXPECT_EQ(object_table[lorries[0]].carrier, row + 1);
    EXPECT_EQ(chain(row), (std::vector<i32>{row, men[0], men[1]}));
    // The anchor is 128 behind the tank, which faces east: (772, 2300).
    const i32 angles[2] = {320, -640};
    for (i32 n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        const f64 a = angles[n] * 3.14159265358979 / 2048.0;
        // Had the lorry used up place 1, the men would stand at angles -640 and 960. As it is, the
        // second man takes -640 and lands near (843.1, 2406.4).
        EXPECT_NEAR(placement_table[men[static_cast<size_t>(n)]].x, 772.0 + 128.0 * std::cos(a), 1.0);
        EXPECT_NEAR(placement_table[men[static_cast<size_t>(n)]].y, 2300.0 - 128.0 * std::sin(a), 1.0);
    }
}

TEST_F(PackageSpawn, AnyOtherLodgeIsReplacedByThePackageUnderItsId) {
    const i32 p = package("Recon", {{"Rifles", 1, PACKAGE_ROLE_PRIMARY}, {"Rifles", 1, PACKAGE_ROLE_SUBORDINATE}});
    // A tank, while the package starts with Rifles, so this unit cannot serve as leader and acts
    // as a placeholder.
    const i32 row = tank(900, 2300);
    group_package(object_table[row]) = p;
    // Half a turn, not the default direction, so that the check below shows the heading was
    // carried over to the new leader.
    placement_table[row].heading = 2048;
    const i32 id = object_table[row].id;
    hud_spawn_mission_packages(row);
    const std::vector<i32> men = rows_of(man_def);
    ASSERT_EQ(men.size(), 2u);
    EXPECT_EQ(object_table[men[0]].id, id);
    EXPECT_EQ(placement_table[men[0]].heading, 2048);
    // The placeholder's id passes to the leader alone; a second unit with the same id would make
    // lookups by id ambiguous.
    EXPECT_NE(object_table[men[1]].id, id);
    EXPECT_NE(object_table[row].id, id);  // the lodged tank gave up its id and goes
}

// A package put down on the sea: its ships move as ships from the start, the
// units of another kind do not, and nothing is a ship on land.
TEST(PackageAtSea, ShipsOnWaterAreNavalFromTheirFirstStep) {
    // This test does not use the fixture above, so it sets up its own map, definitions and
    // package.
    Scenario world{5};
    world.flat_map(8, 8, TERRAIN_OCEAN);
    world.paint_rect(40, 0, 79, 79, TERRAIN_HARD_DIRT);  // land from x 1280 eastwards
    const i32 ship = world.add_def(1, "Frigate", DEF_TYPE_SEA, 2.0f);
    resource_def_table[ship].terrain_speed[TERRAIN_OCEAN] = 1.0f;
    // The ship can move on water alone, while the hovercraft below can move on both grounds; the
    // naval mode must therefore follow from the unit's type, not from its speed on water.
    resource_def_table[ship].terrain_speed[TERRAIN_HARD_DIRT] = 0.0f;
    const i32 hover = world.add_def(2, "Hovercraft", DEF_TYPE_LAND, 2.0f);
    resource_def_table[hover].terrain_speed[TERRAIN_OCEAN] = 1.0f;
    resource_def_table[hover].terrain_speed[TERRAIN_HARD_DIRT] = 1.0f;
    Package& p = package_table[PACKAGE_RESERVED];
    p = Package{};
    std::snprintf(p.name, sizeof p.name, "Flotilla");
    p.entry_count = 2;
    const char* units[2] = {"Frigate", "Hovercraft"};
    for (i32 e = 0; e < 2; ++e) {
        PackageEntry& pe = p.entries[e];
        std::snprintf(pe.unit, sizeof pe.unit, "%s", units[e]);
        pe.count = 1;
        pe.role = e == 0 ? PACKAGE_ROLE_PRIMARY : PACKAGE_ROLE_SUBORDINATE;
        pe.def = -1;
    }
    // The count has to lie past the slot filled by hand, so that the slot belongs to the packages
    // in use when names are resolved.
    package_count = PACKAGE_RESERVED + 1;
    hud_resolve_package_entries();
    struct Case {
        const char* where;
        // Land begins at cell 40, x 1280, which makes a cell 32 wide: x 500 falls in cell 15 on
        // water and x 2300 in cell 71 on land.
        i32 x;
        u8 ship_mode;
    } cases[] = {{"at sea", 500, MOVE_MODE_NAVAL}, {"on land", 2300, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Units of the first case stay in the table, so the check starts at the first row added by
        // this spawn.
        const i32 before = object_count;
        hud_spawn_package_group(PACKAGE_RESERVED, c.x, 1000, SIDE_OWN, 0);
        i32 seen = 0;
        for (i32 r = before; r < object_count; ++r) {
            if (obj_row_is_free(r)) continue;
            ++seen;
            // The hovercraft is expected to have mode 0 in both places, the frigate the naval mode
            // at sea and 0 on land.
            EXPECT_EQ(object_table[r].move_mode, object_table[r].def == ship ? c.ship_mode : 0) << "row " << r;
        }
        // Without this count the loop would also pass if nothing had been spawned.
        EXPECT_EQ(seen, 2);
    }
    // No fixture clears the package tables here, so the test does it itself before another one
    // reads them.
    hud_reset_package_tables();
}

}  // namespace

}  // namespace package_spawn_test_cpp
