// Special objects: what takes an object's place when its effect ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/arrivals.h"
#include "ai/auto_engage.h"
#include "ai/behaviour_mines.h"
#include "ai/construction.h"
#include "ai/state_codes.h"
#include "ai/wrecks_drones.h"
#include "map/terrain_classes.h"
#include "net/net_state.h"
#include "platform/present_random.h"
#include "sim/armour_classes.h"
#include "sim/command_classes.h"
#include "sim/kind_codes.h"
#include "sim/objects.h"
#include "sim/particle_scripts.h"
#include "sim/particles.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/sim_step.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/position_index.h"
#include "support/scenario.h"

namespace wrecks_drones_test_cpp {

namespace {

// The first live row of a definition, or -1.
i32 row_of_def(i32 def) {
    // An ended object keeps its row until a world step clears it, so rows whose process is
    // obj_state_end are skipped along with free ones. Without that, a case could find the object a
    // previous case had just killed.
    for (i32 r = 0; r < obj_used_rows(); ++r)
        if (!obj_row_is_free(r) && object_table[r].def == def && object_table[r].process != obj_state_end) return r;
    return -1;
}

// Drives ai_replace_with_successor directly on a spawned building, with no world step between the
// call and the checks, so what is read back is the replacement's own work.
class Successors : public ::testing::Test {
protected:
    Scenario world{23};
    i32 dock_def = 0, next_def = 0;

    void SetUp() override { world.flat_map(8, 8, TERRAIN_HARD_DIRT); }
    // net_state is a global that outlives the fixture. Putting it back here keeps a network role
    // from leaking into the next test, even when an assertion ends a test early.
    void TearDown() override { net_state = NET_STATE_OFF; }

    // Sets up both definitions again, links them through anim_spawn, and replaces one building
    // under the given network role. Returns the successor's row, or -1 when this machine made
    // none; the replaced object must end in both cases. The role is set only after the spawn, so
    // it bears on the replacement alone.
    i32 replaced(i32 next_type, i32 side, i32 net) {
        dock_def = world.add_def(1, "Scaffold", DEF_TYPE_BUILDING, 0.0f);
        next_def = world.add_def(2, "Dock", next_type, 0.0f);
        resource_def_table[dock_def].anim_spawn = next_def;
        const i32 row = world.spawn(dock_def, 1000.4f, 1200.6f, 0, side);
        placement_table[row].target_heading = 1024;
        net_state = net;
        ai_replace_with_successor(row);
        EXPECT_EQ(object_table[row].process, obj_state_end);
        return row_of_def(next_def);
    }
};

// Outside single play the side settles who makes the successor: a client makes one for its own
// building, while a host makes none for a SIDE_OTHER building. With the net off, the other side's
// successor is made here too.
TEST_F(Successors, AreMadeOnlyWhereTheObjectIsDecided) {
    struct Case {
        i32 type, side, net;
        bool made;
    };
    for (const Case c : {Case{DEF_TYPE_BUILDING, SIDE_OWN, NET_STATE_OFF, true},
                         Case{DEF_TYPE_BUILDING, SIDE_OTHER, NET_STATE_OFF, true},
                         Case{DEF_TYPE_BUILDING, SIDE_OWN, NET_STATE_CLIENT, true},
                         Case{DEF_TYPE_BUILDING, SIDE_OTHER, NET_STATE_HOST, false},
                         // An effect's successor is an effect of every machine's own...
                         Case{DEF_TYPE_GENERIC, SIDE_NEUTRAL, NET_STATE_CLIENT, true},
                         // ...but a neutral row never makes a real object outside single play.
                         Case{DEF_TYPE_BUILDING, SIDE_NEUTRAL, NET_STATE_HOST, false}}) {
        const i32 s = replaced(c.type, c.side, c.net);
        EXPECT_EQ(s >= 0, c.made) << c.type << " " << c.side << " " << c.net;
        // Neutral effects carry id 0, which fits their being made separately on every machine:
        // there is no shared identity to agree on.
        if (s >= 0 && c.side == SIDE_NEUTRAL) {
            EXPECT_EQ(object_table[s].id, 0);
        }
        // The role goes back to off before the world steps. The first step clears the replaced
        // row, then the successor is killed and a second step clears that, so the next case starts
        // with no live row of either definition.
        net_state = NET_STATE_OFF;
        world.run(1);
        if (s >= 0) obj_kill(s);
        world.run(1);
    }
}

// Checks field by field what passes from the old row to the new one. Position is rounded to whole
// units, so 1000.4 and 1200.6 become 1000 and 1201, and the rally point is counted from the
// rounded position: orientation 0 gives (1000 - 192, 1201 + 192) = (808, 1393).
TEST_F(Successors, TakeTheBuildingsPlaceOrientationAndRallyPoint) {
    dock_def = world.add_def(1, "Scaffold", DEF_TYPE_BUILDING, 0.0f);
    next_def = world.add_def(2, "Dock", DEF_TYPE_BUILDING, 0.0f);
    resource_def_table[dock_def].anim_spawn = next_def;
    resource_def_table[next_def].build_terrain = BUILD_TERRAIN_SHORE;
    // The successor keeps the carrying state of what it replaces, at least
    // "waiting for its order"; it starts no command script of its own.
    struct Case {
        i32 orientation;
        u8 carry;
        i32 rally_dx, rally_dy;
        u8 carry_after;
    };
    // The four orientations put the rally point off four different corners. On the carrying state,
    // CARRY_UNLOADING passes through unchanged, while 0 and CARRY_PASSES_CLICKS both come out as
    // CARRY_AWAITING_ORDER.
    for (const Case c : {Case{0, 0, -192, 192, CARRY_AWAITING_ORDER}, Case{1, CARRY_UNLOADING, 192, 192, CARRY_UNLOADING},
                         Case{2, CARRY_AWAITING_ORDER, 192, -192, CARRY_AWAITING_ORDER},
                         Case{3, CARRY_PASSES_CLICKS, -192, -192, CARRY_AWAITING_ORDER}}) {
        const i32 row = world.spawn(dock_def, 1000.4f, 1200.6f, 0, SIDE_OTHER);
        // The successor's current heading is expected to equal this target heading, so a building
        // replaced while still turning is followed by one that already faces the final way.
        placement_table[row].target_heading = 1024;
        placement_table[row].altitude = 3;
        // The fractions are written straight into the table, so the rounding checked below is the
        // replacement's, whatever the spawn did with them.
        placement_table[row].x = 1000.4f;
        placement_table[row].y = 1200.6f;
        object_table[row].build_row = c.orientation;
        object_table[row].carry_state = c.carry;
        // A non-zero mode on the old row makes the later check for 0 mean something: it shows that
        // the mode is not copied across.
        object_table[row].script_mode = SCRIPT_MODE_RUN_C2;
        object_table[row].army = 2;
        // An arbitrary non-zero link. The replacement must clear it on the old row, which is on
        // its way out.
        object_table[row].linked_row = 5;
        ai_replace_with_successor(row);
        EXPECT_EQ(object_table[row].linked_row, 0);
        const i32 s = row_of_def(next_def);
        // Stops the test here if no successor was made, since -1 would index in front of both
        // tables.
        ASSERT_GE(s, 0);
        const PlacementRecord& p = placement_table[s];
        const ObjectRecord& o = object_table[s];
        EXPECT_EQ(p.x, 1000.0f);
        EXPECT_EQ(p.y, 1201.0f);
        EXPECT_EQ(p.heading, 1024);
        EXPECT_EQ(p.altitude, 3);
        EXPECT_EQ(p.side, SIDE_OTHER);
        EXPECT_EQ(p.kind, PLACE_KIND_OBJECT);
        EXPECT_EQ(o.process, ai_state_do_nothing);
        EXPECT_EQ(o.army, 2);
        EXPECT_EQ(o.build_row, c.orientation);
        EXPECT_EQ(o.carry_state, c.carry_after) << c.orientation;
        EXPECT_EQ(o.script_mode, 0);
        EXPECT_EQ(o.rally_x, 1000 + c.rally_dx) << c.orientation;
        EXPECT_EQ(o.rally_y, 1201 + c.rally_dy) << c.orientation;
        world.run(1);
        obj_kill(s);
        world.run(1);
    }
}

// A shore successor's deploy offset follows the quarter it faces, so the
// units it makes beside itself start off that corner, as its rally point lies.
TEST_F(Successors, AShoreSuccessorsUnitsStartOffTheCornerItFaces) {
    // Follows the offset from the successor's fields into the arrival queue. Orientation 0 gives
    // (-128, 128), so a boat ordered beside a dock at (1000, 1200) starts at (872, 1328). The
    // signs match those of the rally offsets, at 128 instead of 192 units.
    dock_def = world.add_def(1, "Scaffold", DEF_TYPE_BUILDING, 0.0f);
    next_def = world.add_def(2, "Dock", DEF_TYPE_BUILDING, 0.0f);
    const i32 boat_def = world.add_def(3, "Boat", DEF_TYPE_SEA, 3.0f);
    resource_def_table[dock_def].anim_spawn = next_def;
    resource_def_table[next_def].build_terrain = BUILD_TERRAIN_SHORE;
    struct Case {
        i32 orientation, dx, dy;
    };
    for (const Case c : {Case{0, -128, 128}, Case{1, 128, 128}, Case{2, 128, -128}, Case{3, -128, -128}}) {
        const i32 row = world.spawn(dock_def, 1000.0f, 1200.0f, 0, SIDE_OWN);
        object_table[row].build_row = c.orientation;
        ai_replace_with_successor(row);
        const i32 s = row_of_def(next_def);
        ASSERT_GE(s, 0);
        EXPECT_EQ(object_table[s].def_value_884, c.dx) << c.orientation;
        EXPECT_EQ(object_table[s].def_value_888, c.dy) << c.orientation;
        // Emptying the queue makes the new order land at index 0, where the checks look, and
        // setting the supply again gives each pass the same starting stock.
        ai_reset_arrival_queue();
        side_supply_table[0] = 1000;
        ASSERT_EQ(ai_queue_arrival(s, boat_def, 100, ARRIVAL_BESIDE), 1);
        EXPECT_EQ(arrival_queue[0].start_x, 1000 + c.dx) << c.orientation;
        EXPECT_EQ(arrival_queue[0].start_y, 1200 + c.dy) << c.orientation;
        // The queue is emptied before the building is killed, so the step that follows has no
        // arrival left that refers to its row.
        ai_reset_arrival_queue();
        obj_kill(s);
        world.run(1);
    }
}

TEST_F(Successors, WithoutOneTheObjectIsOnlyKilled) {
    dock_def = world.add_def(1, "Scaffold", DEF_TYPE_BUILDING, 0.0f);
    const i32 row = world.spawn(dock_def, 1000.0f, 1000.0f);
    // Counted after the spawn, so an equal count later means that the replacement added no row of
    // its own.
    const i32 before = object_count;
    ai_replace_with_successor(row);
    EXPECT_EQ(object_table[row].process, obj_state_end);
    EXPECT_EQ(object_count, before);
}

// A shell's blast: a splash or a crater where the ground takes one, and
// always the puff.
class Impacts : public ::testing::Test {
protected:
    Scenario world{29};
    i32 shell_def = 0, puff_def = 0, crater_def = 0, splash_def = 0;

    // Tiles are 32 units wide, so tiles 0 to 9 cover 0 to 319 and tiles 10 to 19 cover 320 to 639.
    // A hit at x 420 falls on tile 13, the ocean, and one at 700 on tile 21, beyond both patches.
    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        world.paint_rect(0, 0, 9, 9, TERRAIN_NOPASS);
        world.paint_rect(10, 0, 19, 9, TERRAIN_OCEAN);
        shell_def = world.add_def(1, "Shell", DEF_TYPE_PROJECTILE, 0.0f);
        puff_def = world.add_def(2, "MultiPuff", DEF_TYPE_GENERIC, 0.0f);
        crater_def = world.add_def(3, "Crater", DEF_TYPE_GENERIC, 0.0f);
        splash_def = world.add_def(4, "Splash", DEF_TYPE_GENERIC, 0.0f);
        resource_def_table[shell_def].frag_flags = 0x8;
    }

    // Spawns a shell ready to burst. A screen_x of -1 is what marks it as off the map. The
    // sideways speed of 8 is there for the puff, which is expected to drift on at an eighth of it,
    // 1.
    i32 shell_at(i32 x, i32 y, i32 altitude, bool on_map) {
        const i32 row = obj_spawn(shell_def, x, y, 0, nullptr, static_cast<i16>(altitude), SIDE_OWN);
        object_table[row].screen_x = on_map ? 0 : -1;
        object_table[row].screen_y = 0;
        object_table[row].vel_x = 8.0f;
        return row;
    }
};

// Ground marks need both the right terrain and a low burst: altitude 1 still splashes on the
// ocean, but altitude 2 leaves dirt unmarked. The puff needs neither, only a shell that is on the
// map.
TEST_F(Impacts, MarkTheGroundWhereItTakesAMark) {
    struct Case {
        const char* where;
        i32 x, y, altitude;
        bool on_map;
        i32 crater, splash, puff;
    };
    // Cell 0 is NOPASS, cell 1 ocean, the rest dirt.
    for (const Case c : {Case{"dirt", 700, 700, 0, true, 1, 0, 1}, Case{"nopass", 100, 100, 0, true, 0, 0, 1},
                         Case{"ocean", 420, 100, 1, true, 0, 1, 1}, Case{"dirt, high", 700, 700, 2, true, 0, 0, 1},
                         Case{"dirt, off the map", 700, 700, 0, false, 0, 0, 0}}) {
        // The counter runs on from case to case, so only its difference is compared. It goes up by
        // one for each burst on the map, even one that leaves no mark, and stays put for one off
        // the map.
        const i32 counter_before = impact_counter;
        const i32 row = shell_at(c.x, c.y, c.altitude, c.on_map);
        ai_spawn_impact_effect(row);
        const i32 crater = row_of_def(crater_def), splash = row_of_def(splash_def), puff = row_of_def(puff_def);
        EXPECT_EQ(crater >= 0, c.crater == 1) << c.where;
        EXPECT_EQ(splash >= 0, c.splash == 1) << c.where;
        EXPECT_EQ(puff >= 0, c.puff == 1) << c.where;
        EXPECT_EQ(impact_counter - counter_before, c.on_map ? 1 : 0) << c.where;
        if (crater >= 0) {
            // The crater lies one below ground level as a flat object and starts in the state that
            // counts down and fades it out.
            EXPECT_EQ(placement_table[crater].altitude, -1);
            EXPECT_EQ(placement_table[crater].kind, PLACE_KIND_FLAT);
            EXPECT_EQ(object_table[crater].process, ai_state_fx_count_then_fade);
        }
        if (puff >= 0) {
            // The puff is never lower than 1: a ground burst at 0 raises it to 1, while a burst at
            // 2 leaves it at 2.
            EXPECT_EQ(placement_table[puff].altitude, c.altitude < 1 ? 1 : c.altitude) << c.where;
            EXPECT_EQ(placement_table[puff].side, SIDE_NEUTRAL);
            EXPECT_EQ(placement_table[puff].kind, PLACE_KIND_PROJECTILE);
            EXPECT_EQ(object_table[puff].vel_x, 1.0f);
            EXPECT_EQ(object_table[puff].flags, OBJF_EXPLOSION);
            EXPECT_EQ(object_table[puff].id, 0);
        }
        // Effects a case did not produce are -1 here and must be skipped, as obj_kill takes a real
        // row.
        for (const i32 r : {row, crater, splash, puff})
            if (r >= 0) obj_kill(r);
        world.run(1);
    }
}

// The tank stands 4 units from the burst. The grid is rebuilt after the tank is spawned so that a
// search around the point can find it; the shell is spawned after the rebuild. Only the crater
// gives way, the puff still appears.
TEST_F(Impacts, AnotherObjectAtThePointKeepsTheCraterAway) {
    const i32 tank = world.add_def(5, "Tank", DEF_TYPE_LAND, 2.0f);
    world.spawn(tank, 704.0f, 700.0f);
    obj_grid_rebuild();
    ai_spawn_impact_effect(shell_at(700, 700, 0, true));
    EXPECT_LT(row_of_def(crater_def), 0);
    EXPECT_GE(row_of_def(puff_def), 0);
}

// Blanking the name takes the puff definition out of reach of a search by name. Two impacts are
// run one after the other, so the second also has to get through without it.
TEST_F(Impacts, WithoutAPuffDefinitionOnlyThePuffIsLeftOut) {
    resource_def_table[puff_def].name[0] = '\0';
    ai_spawn_impact_effect(shell_at(700, 700, 0, true));
    ai_spawn_impact_effect(shell_at(710, 900, 0, true));
    EXPECT_GE(row_of_def(crater_def), 0);
}

// A destroyed vehicle's wreck: which way it rolls over.
class Wrecks : public ::testing::Test {
protected:
    Scenario world{31};
    i32 car_def = 0;

    // The scripts are registered by hand under the names the wreck state looks for. Their order
    // matters to the tests below, which rename the left flip at index 1 or the right flip at index
    // 2 to make it go missing.
    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        car_def = world.add_def(1, "Jeep", DEF_TYPE_LAND, 2.0f);
        fx_clear_scripts();
        const char* names[] = {"", "FlipLeft", "FlipRight", "BlowOut"};
        for (i32 k = 0; k < 4; ++k) std::strncpy(particle_script_table[k].name, names[k], FX_SCRIPT_NAME_SIZE - 1);
        particle_script_count = 4;
    }
    void TearDown() override { fx_clear_scripts(); }

    // The script the wreck started, or "" when it died instead.
    std::string flips(i32 turn, i32 frag) {
        // Runs the wreck state exactly once from a counter of 0, the step on which it picks its
        // script. The turn is given as the gap between heading and target heading: a turn of -64
        // means 2000 against 1936. A wreck that survives has been dropped from altitude 30 to the
        // ground and has its counter at 1.
        resource_def_table[car_def].frag_flags = frag;
        const i32 row = world.spawn(car_def, 1000.0f, 1000.0f, 0, SIDE_OWN, 0);
        placement_table[row].heading = 2000;
        placement_table[row].target_heading = static_cast<i16>(2000 + turn);
        placement_table[row].altitude = 30;
        object_table[row].process = ai_state_wreck;
        object_table[row].state_counter = 0;
        ai_state_wreck(row);
        std::string name;
        // A process other than ai_state_wreck means the wreck was ended instead of started, and
        // then the name stays empty.
        if (object_table[row].process == ai_state_wreck) {
            name = particle_script_table[fx_register_i(row, FX_REG_SCRIPT)].name;
            EXPECT_EQ(placement_table[row].altitude, 0);
            EXPECT_EQ(object_table[row].state_counter, 1);
        }
        obj_kill(row);
        world.run(1);
        return name;
    }
};

// A turn of 64 or more rolls it right and -64 or less rolls it left, with the limit itself
// included on both sides. Without bit 0x200 in frag_flags the turn does not matter and the script
// is BlowOut.
TEST_F(Wrecks, RollOverTheWayTheyWereTurning) {
    struct Case {
        i32 turn, frag;
        const char* script;
    };
    for (const Case c : {Case{64, 0x200, "FlipRight"}, Case{100, 0x200, "FlipRight"}, Case{-64, 0x200, "FlipLeft"},
                         Case{-300, 0x200, "FlipLeft"}, Case{64, 0, "BlowOut"}, Case{-64, 0x8, "BlowOut"}}) {
        EXPECT_EQ(flips(c.turn, c.frag), c.script) << c.turn << " " << c.frag;
    }
}

// The roll decides how long the wreck lies there, and a missing flip script
// whether it lies there at all, so it is the world's draw: two machines that
// have drawn different things for the eye still roll every wreck alike.
TEST_F(Wrecks, TurningLessRollsEitherWayByTheWorldsDraw) {
    struct Case {
        const char* left_script;  // the name the first flip script goes by
        const char* one_way;
        const char* other_way;
    } const cases[] = {
        {"FlipLeft", "FlipLeft", "FlipRight"},
        {"Other", "", "FlipRight"},  // no left flip: that draw kills the wreck
    };
    for (const Case& c : cases) {
        // strncpy fills the rest of the field with zeros, so the shorter name leaves no tail of
        // the longer one behind.
        std::strncpy(particle_script_table[1].name, c.left_script, FX_SCRIPT_NAME_SIZE - 1);
        // 63 and -63 are the widest turns that still leave the roll to chance, one short of the
        // limits that fix the direction.
        for (const i32 turn : {63, -63, 0}) {
            SCOPED_TRACE(testing::Message() << c.left_script << " " << turn);
            std::set<std::string> seen;
            for (u32 seed = 1; seed <= 40; ++seed) {
                // Both runs start from the same world seed but different presentation seeds, 1 and
                // 9, and must roll alike. The world seed is set again right before each run,
                // because the first run has used up draws of its own.
                sim_seed_random(seed);
                plat_seed_present_random(1);
                const std::string here = flips(turn, 0x200);
                sim_seed_random(seed);
                plat_seed_present_random(9);
                EXPECT_EQ(flips(turn, 0x200), here) << "seed " << seed;
                seen.insert(here);
            }
            // Comparing the whole set asks for both outcomes to turn up over the forty seeds and
            // for nothing else to appear. With the left flip missing, its place is taken by the
            // empty name of a wreck that died.
            EXPECT_EQ(seen, (std::set<std::string>{c.one_way, c.other_way}));
        }
    }
}

TEST_F(Wrecks, WithoutItsScriptTheWreckGoes) {
    // A turn of 64 always calls for the right flip, so renaming that one script ends the wreck
    // with no draw involved.
    std::strncpy(particle_script_table[2].name, "Other", FX_SCRIPT_NAME_SIZE - 1);
    EXPECT_EQ(flips(64, 0x200), "");
}

// The drone launcher: a drone every 640 steps, eight in all, each sent
// somewhere inside the map's edges.
class Drones : public ::testing::Test {
protected:
    Scenario world{37};
    i32 launcher_def = 0, drone_def = 0;

    // Builds a square map of the given size. It is called again for each size, so both definitions
    // are added anew every time.
    void make_world(i32 cells) {
        world.flat_map(cells, cells, TERRAIN_HARD_DIRT);
        launcher_def = world.add_def(1, "Launcher", DEF_TYPE_BUILDING, 0.0f);
        drone_def = world.add_def(2, "Drone", DEF_TYPE_AIR, 4.0f);
    }
    // Steps the launcher's process alone; the rows of the drones it made.
    std::vector<i32> launch(i32 launcher, i32 steps) {
        // New drones are recognised by row number: everything from the old object_count up to the
        // new one was added by that call. This holds because the world is not stepped in between,
        // so no row is freed and used again.
        std::vector<i32> made;
        for (i32 k = 0; k < steps; ++k) {
            const i32 before = object_count;
            ai_state_drone_spawner(launcher);
            for (i32 r = before; r < object_count; ++r)
                if (object_table[r].def == drone_def) made.push_back(r);
        }
        return made;
    }
};

// Step 640 is pinned from both sides: 639 steps give nothing and one more gives the first drone.
// The next 5760 steps would have time for nine, but only seven follow, and state_step stays at 8,
// the number launched.
TEST_F(Drones, LaunchOneEvery640StepsAndEightInAll) {
    make_world(8);
    const i32 launcher = world.spawn(launcher_def, 1200.0f, 1300.0f, 0, SIDE_OTHER);
    EXPECT_TRUE(launch(launcher, 639).empty());
    const std::vector<i32> first = launch(launcher, 1);
    ASSERT_EQ(first.size(), 1u);
    const PlacementRecord& p = placement_table[first[0]];
    const ObjectRecord& d = object_table[first[0]];
    // The drone starts on the launcher's spot and side at altitude 20, and keeps that spot as its
    // home.
    EXPECT_EQ(p.x, 1200.0f);
    EXPECT_EQ(p.y, 1300.0f);
    EXPECT_EQ(p.altitude, 20);
    EXPECT_EQ(p.side, SIDE_OTHER);
    EXPECT_EQ(p.initial_state, STATE_PLANE_WAITING);
    EXPECT_EQ(d.mode_byte, MODE_PLANE);
    EXPECT_EQ(d.home_x, 1200);
    EXPECT_EQ(d.home_y, 1300);
    EXPECT_EQ(launch(launcher, 640 * 9).size(), 7u);
    EXPECT_EQ(object_table[launcher].state_step, 8);
}

// A map cell is 320 units, and drones keep 480 away from each edge. Four cells are 1280 wide,
// which leaves 480 to 799. At three cells both limits meet at 480, and on anything narrower they
// would cross, so the middle is used: 320 of 640, or 160 of 320.
TEST_F(Drones, GoInsideTheEdgesOrToTheMiddleOfANarrowMap) {
    struct Case {
        i32 cells, lo, hi;
    };
    for (const Case c : {Case{4, 480, 799}, Case{3, 480, 480}, Case{2, 320, 320}, Case{1, 160, 160}}) {
        make_world(c.cells);
        const i32 launcher = world.spawn(launcher_def, 100.0f, 100.0f, 0, SIDE_OWN);
        // Starting values that any real destination replaces. If no drone were launched, both
        // range checks would pass unnoticed, so the last check makes sure that lo has moved.
        i32 lo = 1 << 30, hi = -1;
        for (const i32 r : launch(launcher, 640 * 8)) {
            world.run(1);
            const ObjectRecord& d = object_table[r];
            lo = std::min({lo, d.dest_x, d.dest_y});
            hi = std::max({hi, d.dest_x, d.dest_y});
        }
        EXPECT_GE(lo, c.lo) << c.cells;
        EXPECT_LE(hi, c.hi) << c.cells;
        EXPECT_LT(lo, 1 << 30) << c.cells;
    }
}

// A unit that runs or dives into its target and blows up there.
class Ramming : public ::testing::Test {
protected:
    Scenario world{41};
    i32 rammer_def = 0, tank_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        rammer_def = world.add_def(1, "Rammer", DEF_TYPE_AIR, 4.0f);
        tank_def = world.add_def(2, "Tank", DEF_TYPE_LAND, 2.0f);
    }
    // Puts a unit straight into the ramming state. Altitude picks the kind of attack: above 0 it
    // is in plane mode and dives, at 0 it runs along the ground.
    i32 rammer(f32 x, f32 y, i32 altitude, i32 target) {
        const i32 r = world.spawn(rammer_def, x, y, 0, SIDE_OWN, altitude);
        object_table[r].process = ai_state_travel_at_target;
        object_table[r].target = target;
        object_table[r].mode_byte = altitude > 0 ? MODE_PLANE : 0;
        return r;
    }
    static bool blew_up(i32 row) { return object_table[row].process == obj_state_end; }
};

// At speed 4.5 the step first adds 0.5, so 150 units take 30 steps, and 200 / 30 drops 6 whole
// units, to 194. At 9.5 it is 15 steps and 13 units, to 187. At 0 it is 300 steps and less than
// one unit, so the height stays 200. A speed still below zero after the gain ends the dive at
// altitude 0 at once, even for a target at altitude 1.
TEST_F(Ramming, ADivingRammerComesDownToReachTheGroundAtItsTarget) {
    struct Case {
        f32 speed;  // before the dive adds half a unit
        i32 target_altitude, altitude_after;
        bool blown;
    };
    // 150 out at 200: each step takes (200 - t) / (150 / speed) off the height.
    for (const Case c : {Case{4.5f, 0, 194, false}, Case{9.5f, 0, 187, false}, Case{9.5f, 1, 187, false},
                         Case{0.0f, 0, 200, false},
                         // No speed at all: the dive is over in one step.
                         Case{-1.0f, 0, 0, true}, Case{-5.0f, 1, 0, true}}) {
        const i32 tank = world.spawn(tank_def, 1150.0f, 1000.0f, 0, SIDE_OTHER, c.target_altitude);
        const i32 r = rammer(1000.0f, 1000.0f, 200, tank);
        object_table[r].speed = c.speed;
        ai_state_travel_at_target(r);
        EXPECT_EQ(blew_up(r), c.blown) << c.speed;
        EXPECT_EQ(placement_table[r].altitude, c.altitude_after) << c.speed;
        EXPECT_EQ(object_table[r].speed, c.speed + 0.5f);
        EXPECT_EQ(placement_table[r].roll, 10);
        obj_kill(r);
        obj_kill(tank);
        world.run(1);
    }
}

// Every way of ending the run leads to the blast, but they differ in what is left: a blocked way
// clears the target to -1, while reaching it 12 units out keeps it. Only the open run still has
// forward speed.
TEST_F(Ramming, ALostTargetOrABlockedWayEndsInTheBlast) {
    world.paint_rect(0, 0, 9, 24, TERRAIN_NOPASS);  // a wall across x 0..319
    struct Case {
        const char* what;
        f32 x, tx;
        bool target_dies, blown, moving;
    };
    for (const Case c : {Case{"open ground", 600.0f, 900.0f, false, false, true},
                         Case{"wall between", 200.0f, 600.0f, false, true, false},
                         Case{"target gone", 600.0f, 900.0f, true, true, false},
                         Case{"at the target", 600.0f, 612.0f, false, true, false}}) {
        const i32 tank = world.spawn(tank_def, c.tx, 500.0f, 0, SIDE_OTHER);
        const i32 r = rammer(c.x, 500.0f, 0, tank);
        object_table[r].speed = 3.0f;
        // The target is killed before the rammer's step, so the rammer finds it already ending.
        if (c.target_dies) obj_kill(tank);
        ai_state_travel_at_target(r);
        EXPECT_EQ(blew_up(r), c.blown) << c.what;
        if (c.blown && !c.target_dies) {
            EXPECT_EQ(object_table[r].target, c.x < 320.0f ? -1 : tank) << c.what;
        }
        EXPECT_EQ(object_table[r].vel_x > 0.0f, c.moving) << c.what;
        obj_kill(r);
        obj_kill(tank);
        world.run(1);
    }
}

TEST_F(Ramming, TheBlastReachesAsFarAsRammerAndTargetTogetherEvenAsTheTargetDies) {
    // Rammer and tank are 8 across each: together 16. A bystander 12 away is
    // inside that, but not inside the rammer's own 8.
    for (const bool target_dies : {false, true}) {
        // The bystander stands at a right angle to the line of attack, 12 units from the rammer,
        // just as the tank is. It is hit only if the reach includes the target's size.
        const i32 tank = world.spawn(tank_def, 612.0f, 500.0f, 0, SIDE_OTHER);
        const i32 bystander = world.spawn(tank_def, 600.0f, 512.0f, 0, SIDE_OTHER);
        const i32 r = rammer(600.0f, 500.0f, 0, tank);
        // Only the process is changed, so the row still holds its definition and position when the
        // rammer works out its reach.
        if (target_dies) object_table[tank].process = obj_state_end;
        obj_grid_rebuild();  // the blast finds its victims through the grid
        ai_state_travel_at_target(r);
        ASSERT_TRUE(blew_up(r)) << target_dies;
        const ObjectRecord& b = object_table[bystander];
        EXPECT_GT(b.damage_events, 0)
            << (target_dies ? "dying target" : "live target");
        world.run(1);
        // The step may already have freed the dying tank's row, so each row is checked before it
        // is killed.
        for (const i32 row : {tank, bystander})
            if (!obj_row_is_free(row)) obj_kill(row);
        world.run(1);
    }
}

// The jammer blinds enemy air defences and radars ahead of it, its own
// sight away.
class Jamming : public ::testing::Test {
protected:
    Scenario world{43};
    i32 jammer_def = 0, flak_def = 0, radar_def = 0, marker_def = 0, weapon_def = 0;
    i32 jammer = 0;

    // Sight is set by hand to 300 because it gives both numbers the cases rest on: how far ahead
    // the jammed circle lies and how wide it is.
    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        jammer_def = world.add_def(1, "Jammer", DEF_TYPE_LAND, 2.0f, ARMOR_JAMMER);
        flak_def = world.add_def(2, "Flak", DEF_TYPE_LAND, 2.0f);
        radar_def = world.add_def(3, "Radar", DEF_TYPE_LAND, 0.0f, ARMOR_RADAR);
        marker_def = world.add_def(4, "JamDevice", DEF_TYPE_GENERIC, 0.0f);
        weapon_def = world.add_def(5, "Missile", DEF_TYPE_PROJECTILE, 0.0f);
        jammer = world.spawn(jammer_def, 1000.0f, 1000.0f, 0, SIDE_OWN);
        object_table[jammer].sight = 300;
    }
    void TearDown() override { net_state = NET_STATE_OFF; }

    // The weapon in slot 2 is what makes this land unit count as an air defence; the unarmed case
    // takes it out again with -1.
    i32 flak(f32 x, f32 y, i32 side = SIDE_OTHER) {
        const i32 r = world.spawn(flak_def, x, y, 0, side);
        object_table[r].slot_weapon[2] = weapon_def;
        return r;
    }
};

// The rim itself counts: (1300, 1300) is exactly 300 from the centre and is jammed, 302 is not.
// The unit at x 800 is only 200 from the jammer but 500 from the centre, so it escapes.
TEST_F(Jamming, ReachesEnemyAirDefencesAheadOfTheJammer) {
    struct Case {
        const char* what;
        f32 x, y;
        i32 side, altitude;
        bool armed;
        bool jammed;
    };
    // Heading 0 faces +x: the jammed circle is centred 300 ahead, at (1300, 1000).
    for (const Case c : {Case{"at the centre", 1300.0f, 1000.0f, SIDE_OTHER, 0, true, true},
                         Case{"at the rim", 1300.0f, 1300.0f, SIDE_OTHER, 0, true, true},
                         Case{"past the rim", 1300.0f, 1302.0f, SIDE_OTHER, 0, true, false},
                         Case{"behind the jammer", 800.0f, 1000.0f, SIDE_OTHER, 0, true, false},
                         Case{"a friend", 1300.0f, 1000.0f, SIDE_OWN, 0, true, false},
                         Case{"unarmed", 1300.0f, 1000.0f, SIDE_OTHER, 0, false, false},
                         Case{"off the ground", 1300.0f, 1000.0f, SIDE_OTHER, 1, true, false}}) {
        const i32 r = flak(c.x, c.y, c.side);
        placement_table[r].altitude = static_cast<i16>(c.altitude);
        if (!c.armed) object_table[r].slot_weapon[2] = -1;
        // Taken before the call and expected to be -1, so a marker found afterwards must come from
        // this case. That is also why each marker is killed at the end.
        const i32 markers_before = row_of_def(marker_def);
        ai_jam_nearby_units(jammer);
        EXPECT_EQ(object_table[r].jam_count, c.jammed ? 180 : 0) << c.what;
        EXPECT_EQ(row_of_def(marker_def) >= 0, c.jammed) << c.what;
        EXPECT_LT(markers_before, 0);
        const i32 m = row_of_def(marker_def);
        if (m >= 0) {
            EXPECT_EQ(placement_table[m].side, SIDE_NEUTRAL);
            EXPECT_EQ(object_table[m].id, 0);
            obj_kill(m);
        }
        obj_kill(r);
        world.run(1);
    }
}

// An unjammed unit starts at 180. One already jammed is topped up to 179 while its timer is at 131
// or less, and left alone from 132 on. No world step runs before the check, so the 179 is what the
// call sets and not a 180 that has counted down.
TEST_F(Jamming, RenewsOnlyATimerThatHasRunDown) {
    struct Case {
        i32 before, after;
    };
    for (const Case c : {Case{0, 180}, Case{1, 179}, Case{131, 179}, Case{132, 132}, Case{140, 140}}) {
        const i32 r = flak(1300.0f, 1000.0f);
        object_table[r].jam_count = c.before;
        ai_jam_nearby_units(jammer);
        EXPECT_EQ(object_table[r].jam_count, c.after) << c.before;
        obj_kill(r);
        world.run(1);
    }
}

TEST_F(Jamming, ARadarIsJammedWithoutWeaponsAndAClientJamsNobody) {
    const i32 radar = world.spawn(radar_def, 1250.0f, 1000.0f, 0, SIDE_OTHER);
    const i32 r = flak(1300.0f, 1000.0f);
    // The client call comes first, while both timers are still 0, so the 180 seen after the second
    // call can only come from that one.
    net_state = NET_STATE_CLIENT;
    ai_jam_nearby_units(jammer);
    EXPECT_EQ(object_table[radar].jam_count, 0);
    EXPECT_EQ(object_table[r].jam_count, 0);
    net_state = NET_STATE_OFF;
    ai_jam_nearby_units(jammer);
    EXPECT_EQ(object_table[radar].jam_count, 180);
    EXPECT_EQ(object_table[r].jam_count, 180);
}

// Which slot counts depends on the type: slot 2 for land and sea units, slot 0 for aircraft, so
// the same slot 2 weapon does not qualify a fighter. Commandos, builders and units waiting aboard
// are left out even with a weapon in the right slot.
TEST_F(Jamming, OnlyUnitsThatCanFireAtAircraftCountAsAirDefence) {
    struct Case {
        const char* what;
        i32 type, slot, command;
        u8 carry;
        i32 usable;
    };
    for (const Case c : {Case{"tank, ground to air", DEF_TYPE_LAND, 2, 0, 0, 1},
                         Case{"ship, ground to air", DEF_TYPE_SEA, 2, 0, 0, 1},
                         Case{"fighter, air to air", DEF_TYPE_AIR, 0, 0, 0, 1},
                         Case{"tank, main gun only", DEF_TYPE_LAND, 0, 0, 0, 0},
                         Case{"fighter, bombs only", DEF_TYPE_AIR, 2, 0, 0, 0},
                         Case{"commando", DEF_TYPE_SPECOPS, 2, 0, 0, 0},
                         Case{"builder", DEF_TYPE_LAND, 2, CMD_BUILDER, 0, 0},
                         Case{"waiting aboard", DEF_TYPE_LAND, 2, 0, CARRY_AWAITING_ORDER, 0}}) {
        const i32 def = world.add_def(6, "Unit", c.type, 2.0f);
        const i32 r = world.spawn(def, 500.0f, 500.0f);
        // All slots are emptied first, so the one weapon under test is the only one that can
        // decide the result.
        for (i32& w : object_table[r].slot_weapon) w = -1;
        object_table[r].slot_weapon[c.slot] = weapon_def;
        // A command of 0 in the table stands for an ordinary unit and becomes CMD_ATTACK; only the
        // builder case names its own.
        object_table[r].primary_command = c.command == 0 ? CMD_ATTACK : c.command;
        object_table[r].carry_state = c.carry;
        EXPECT_EQ(ai_has_usable_weapon(r), c.usable) << c.what;
        obj_kill(r);
        world.run(1);
    }
}

// An object riding along with its parent, such as a parachute over a unit.
TEST(AttachedFollow, RidesAboveItsParentAndSettlesWhenItLands) {
    Scenario world{47};
    world.flat_map(8, 8, TERRAIN_HARD_DIRT);
    const i32 trooper_def = world.add_def(1, "Trooper", DEF_TYPE_LAND, 1.0f);
    const i32 chute_def = world.add_def(2, "Chute", DEF_TYPE_GENERIC, 0.0f);
    const i32 trooper = world.spawn(trooper_def, 500.0f, 600.0f, 0, SIDE_OWN, 100);
    // The chute finds its parent by id through group_key, so the link needs a parent with a real,
    // non-zero id.
    ASSERT_NE(object_table[trooper].id, 0);
    // Spawned at (0, 0), so its place 20 above the trooper on the y axis, 600 - 20 = 580, can only
    // come from following.
    const i32 chute = obj_spawn(chute_def, 0, 0, 0, ai_state_attached_follow, 0, SIDE_NEUTRAL);
    object_table[chute].group_key = object_table[trooper].id;
    object_table[chute].state_counter = 9;
    EXPECT_EQ(ai_state_attached_follow(chute), 1);
    EXPECT_EQ(placement_table[chute].x, 500.0f);
    EXPECT_EQ(placement_table[chute].y, 580.0f);
    EXPECT_EQ(placement_table[chute].altitude, 100);
    // While the parent is in the air the counter is held at 0, so the sinking is counted from the
    // landing.
    EXPECT_EQ(object_table[chute].state_counter, 0);
    // Down: it sinks one unit every four steps, and goes when its sequence
    // has played (at once for one without a sequence).
    placement_table[trooper].altitude = 0;
    // Eight steps after the landing the chute has sunk 8 / 4 = 2 units, from 580 to 582.
    object_table[chute].state_counter = 8;
    ai_state_attached_follow(chute);
    EXPECT_EQ(placement_table[chute].y, 582.0f);
    EXPECT_EQ(placement_table[chute].altitude, 0);
    EXPECT_EQ(object_table[chute].process, obj_state_end);
    // Without its parent it goes at once.
    const i32 orphan = obj_spawn(chute_def, 0, 0, 0, ai_state_attached_follow, 0, SIDE_NEUTRAL);
    // A key that matches no object in this world stands in for a parent that is gone.
    object_table[orphan].group_key = 0x7FFFFF;
    ai_state_attached_follow(orphan);
    EXPECT_EQ(object_table[orphan].process, obj_state_end);
}

}  // namespace

}  // namespace wrecks_drones_test_cpp
