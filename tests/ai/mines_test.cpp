// Charges and mines: the proximity charge's reach and fuse, the timed
// charge, and a mine that goes off under an enemy but spares its launcher
// for a while.
#include <gtest/gtest.h>

#include "ai/behaviour_mines.h"
#include "ai/damage.h"
#include "map/terrain_classes.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "sim/armour_classes.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "support/scenario.h"

namespace mines_test_cpp {

namespace {

class Mines : public ::testing::Test {
protected:
    Scenario world{17};
    i32 charge_def = 0, tank_def = 0, shell_def = 0;

    void SetUp() override {
        world.flat_map(8, 8, TERRAIN_HARD_DIRT);
        charge_def = world.add_def(1, "Charge", DEF_TYPE_GENERIC, 0.0f);
        tank_def = world.add_def(2, "Tank", DEF_TYPE_LAND, 2.0f);
        shell_def = world.add_def(3, "MineShell", DEF_TYPE_GENERIC, 0.0f);
    }

    i32 charge(ObjectProcess process, i32 side = SIDE_OWN) {
        const i32 c = obj_spawn(charge_def, 1000, 1000, 0, process, 0, side);
        object_table[c].weapon_p4 = 0;
        object_table[c].weapon_p2 = 10;
        return c;
    }
    void step(i32 row, ObjectProcess process, i32 n) {
        for (i32 k = 0; k < n && obj_live_row(row) && object_table[row].process != obj_state_end; ++k) {
            obj_grid_rebuild();
            process(row);
        }
    }
};

TEST_F(Mines, AProximityChargeReactsWithin20AndBlows40StepsLater) {
    struct Case {
        f32 dx;
        bool reacts;
    };
    for (const Case c : {Case{15.0f, true}, Case{19.0f, true}, Case{25.0f, false}}) {
        const i32 ch = charge(ai_state_delay_trigger);
        const i32 enemy = world.spawn(tank_def, 1000.0f + c.dx, 1000.0f, 0, SIDE_OTHER);
        step(ch, ai_state_delay_trigger, 4);
        EXPECT_EQ(object_table[ch].state_step < 0, c.reacts) << c.dx;
        // It goes off even when the victim has left.
        obj_kill(enemy);
        step(ch, ai_state_delay_trigger, CHARGE_FUSE_STEPS - 2);
        EXPECT_NE(object_table[ch].process, obj_state_end) << c.dx;
        step(ch, ai_state_delay_trigger, 1);
        if (c.reacts) {
            EXPECT_EQ(object_table[ch].process, obj_state_end) << c.dx;
        }
        world.run(1);
    }
}

TEST_F(Mines, AChargeIgnoresItsOwnSide) {
    const i32 ch = charge(ai_state_delay_trigger);
    world.spawn(tank_def, 1005.0f, 1000.0f, 0, SIDE_OWN);
    step(ch, ai_state_delay_trigger, 5);
    EXPECT_EQ(object_table[ch].state_step, 0);
}

TEST_F(Mines, ATimedChargeBlowsWhenItsPresetRunsOut) {
    const i32 ch = charge(ai_state_wait_trigger);
    step(ch, ai_state_wait_trigger, 3);
    object_table[ch].state_step = -5;
    step(ch, ai_state_wait_trigger, 4);
    EXPECT_NE(object_table[ch].process, obj_state_end);
    step(ch, ai_state_wait_trigger, 1);
    EXPECT_EQ(object_table[ch].process, obj_state_end);
}

TEST_F(Mines, AMineGoesOffUnderAnEnemyButSparesItsLauncher) {
    const i32 layer = world.spawn(tank_def, 1000.0f, 1000.0f, 0, SIDE_OWN);
    const i32 mine = charge(ai_state_mine);
    object_table[mine].shooter = layer;
    object_table[mine].weapon_def = shell_def;
    object_table[mine].weapon_p4 = 20;
    step(mine, ai_state_mine, MINE_LAUNCHER_GRACE - 1);
    EXPECT_NE(object_table[mine].process, obj_state_end);
    EXPECT_EQ(object_table[mine].army, SIDE_OWN);
    // After its grace the launcher itself sets it off.
    step(mine, ai_state_mine, 2);
    EXPECT_EQ(object_table[mine].process, obj_state_end);
    world.run(1);

    const i32 mine2 = charge(ai_state_mine);
    object_table[mine2].weapon_def = shell_def;
    object_table[mine2].weapon_p4 = 20;
    const i32 enemy = world.spawn(tank_def, 1500.0f, 1000.0f, 0, SIDE_OTHER);
    object_table[enemy].max_health = 1000;
    step(mine2, ai_state_mine, 5);
    EXPECT_NE(object_table[mine2].process, obj_state_end);
    placement_table[enemy].x = 1010.0f;
    step(mine2, ai_state_mine, 1);
    EXPECT_EQ(object_table[mine2].process, obj_state_end);
    EXPECT_EQ(object_table[enemy].vel_x, 0.0f);
}

TEST_F(Mines, AMineWithoutAVictimExpires) {
    const i32 layer = world.spawn(tank_def, 3000.0f, 3000.0f, 0, SIDE_OWN);
    const i32 mine = charge(ai_state_mine);
    object_table[mine].shooter = layer;
    object_table[mine].weapon_def = shell_def;
    step(mine, ai_state_mine, 3598);
    EXPECT_NE(object_table[mine].process, obj_state_end);
    step(mine, ai_state_mine, 2);
    EXPECT_EQ(object_table[mine].process, obj_state_end);
}

// A launcher destroyed since still launched the mine: while its wreck stands
// the mine keeps the launched mine's time and is cleared away with it.
TEST_F(Mines, AMineOfADestroyedLauncherStillExpires) {
    const i32 layer = world.spawn(tank_def, 3000.0f, 3000.0f, 0, SIDE_OWN);
    const i32 mine = charge(ai_state_mine);
    object_table[mine].shooter = layer;
    object_table[mine].weapon_def = shell_def;
    object_table[layer].unit_health = 1;
    ai_apply_damage(layer, 100, 0);
    ASSERT_EQ(placement_table[layer].side, SIDE_NEUTRAL) << "the layer is a wreck";
    ASSERT_EQ(object_table[mine].shooter, layer);
    step(mine, ai_state_mine, 3598);
    EXPECT_NE(object_table[mine].process, obj_state_end);
    step(mine, ai_state_mine, 2);
    EXPECT_EQ(object_table[mine].process, obj_state_end);
}

TEST_F(Mines, AMoraleMineHitIsCountedByTheMachineOfTheMinesSide) {
    const i32 morale_def = world.add_def(4, "Leaflets", DEF_TYPE_MORALE, 0.0f);
    struct Case {
        const char* name;
        i32 state;
        i32 army;  // the side that laid the mine
        bool with_id;
        i32 strength_after;
        i32 messages;  // the counter change and the area removal
    } cases[] = {
        {"single play", NET_STATE_OFF, SIDE_OTHER, true, 6, 0},
        {"network, this machine's mine", NET_STATE_HOST, SIDE_OWN, true, 6, 2},
        {"network, another machine's mine", NET_STATE_HOST, SIDE_OTHER, true, 8, 0},
        {"network, a unit without an id", NET_STATE_HOST, SIDE_OWN, false, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 mine = obj_spawn(morale_def, 1000, 1000, 0, ai_state_mine, 0, SIDE_OWN);
        ASSERT_GT(mine, 0);
        object_table[mine].weapon_def = shell_def;
        object_table[mine].weapon_p4 = 20;
        object_table[mine].army = c.army;
        const i32 enemy = world.spawn(tank_def, 1010.0f, 1000.0f, 0, SIDE_OTHER);
        if (!c.with_id) object_table[enemy].id = 0;
        ASSERT_EQ(object_table[enemy].countdown_step, 8);
        net_state = c.state;
        net_local_player_id = net_host_player_id = net_player_id_table[0] = 1000;
        const i32 before = net_messages_sent;
        step(mine, ai_state_mine, 1);
        EXPECT_EQ(net_messages_sent - before, c.messages);
        net_state = NET_STATE_OFF;
        net_transport_reset();
        EXPECT_EQ(object_table[enemy].countdown_step, c.strength_after);
        EXPECT_EQ(object_table[mine].process, obj_state_end);
        obj_kill(enemy);
        world.run(1);
    }
    net_local_player_id = net_host_player_id = net_player_id_table[0] = 0;
}

// Leaflets work on units only: a unit whose will is down to its last two
// points gives up, while a building or a map object they fall on keeps its
// side and its strength, and the leaflets are lost.
TEST_F(Mines, AMoraleDropSwaysAUnitButIsLostOnAMapObject) {
    const i32 morale_def = world.add_def(4, "Leaflets", DEF_TYPE_MORALE, 0.0f);
    struct Case {
        const char* name;
        bool map_object;
        i32 side_after;
    } cases[] = {
        {"a unit", false, SIDE_BRIDGE},
        {"a map object", true, SIDE_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 under = world.spawn(tank_def, 1010.0f, 1000.0f, 0, SIDE_OTHER);
        object_table[under].countdown_step = 2;
        if (c.map_object) static_object_count = under + 1;
        const i32 mine = obj_spawn(morale_def, 1000, 1000, 0, ai_state_mine, 0, SIDE_OWN);
        ASSERT_GT(mine, under);
        object_table[mine].weapon_def = shell_def;
        object_table[mine].weapon_p4 = 20;
        step(mine, ai_state_mine, 1);
        EXPECT_EQ(object_table[mine].process, obj_state_end);
        EXPECT_EQ(placement_table[under].side, c.side_after);
        if (c.map_object) EXPECT_EQ(object_table[under].countdown_step, 2);
        static_object_count = 0;
        obj_kill(under);
        world.run(1);
    }
}

// A mine laid by the map, with no launcher, waits for ever; one whose
// launcher lives goes after 3600 steps (the test above).
TEST_F(Mines, AMineWithoutALauncherWaitsForEver) {
    const i32 mine = charge(ai_state_mine);
    object_table[mine].weapon_def = shell_def;
    step(mine, ai_state_mine, 5000);
    EXPECT_NE(object_table[mine].process, obj_state_end);
}

// The damage of a mine to a unit the network knows is dealt by the machine
// of the mine's side, which tells the others; the others leave it to that
// message. A unit without an id is hurt everywhere.
TEST_F(Mines, AMinesDamageIsToldByTheMachineOfItsSide) {
    struct Case {
        const char* name;
        i32 state;
        i32 army;
        bool with_id;
        bool hurt;
        i32 messages;  // the damage and the area removal
    } cases[] = {
        {"single play", NET_STATE_OFF, SIDE_OTHER, true, true, 0},
        {"network, this machine's mine", NET_STATE_HOST, SIDE_OWN, true, true, 2},
        {"network, another machine's mine", NET_STATE_HOST, SIDE_OTHER, true, false, 1},
        {"network, a unit without an id", NET_STATE_HOST, SIDE_OTHER, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const i32 mine = charge(ai_state_mine);
        object_table[mine].weapon_def = shell_def;
        object_table[mine].weapon_p4 = 20;
        object_table[mine].army = c.army;
        const i32 enemy = world.spawn(tank_def, 1010.0f, 1000.0f, 0, SIDE_OTHER);
        object_table[enemy].max_health = 1000;
        if (!c.with_id) object_table[enemy].id = 0;
        object_table[enemy].impact = 0;
        net_state = c.state;
        net_local_player_id = net_host_player_id = net_player_id_table[0] = 1000;
        const i32 before = net_messages_sent;
        step(mine, ai_state_mine, 1);
        EXPECT_EQ(net_messages_sent - before, c.messages);
        net_state = NET_STATE_OFF;
        net_transport_reset();
        EXPECT_EQ(object_table[enemy].impact != 0, c.hurt) << "a hit marks how the unit was struck";
        obj_kill(enemy);
        world.run(1);
    }
    net_local_player_id = net_host_player_id = net_player_id_table[0] = 0;
}

// A floating sensor on the water never goes off and lasts 9600 steps; one
// that comes down on land breaks up at once. A mine that lands in water
// splashes.
TEST_F(Mines, AFloatingSensorWatchesTheWaterUntilItsTimeIsUp) {
    const i32 sensor_def = world.add_def(5, "Buoy", DEF_TYPE_GENERIC, 0.0f, ARMOR_SENSOR);
    world.paint_rect(0, 0, 63, 31, TERRAIN_OCEAN);  // the top half of the map is sea
    const i32 on_land = obj_spawn(sensor_def, 1000, 1500, 0, ai_state_mine, 0, SIDE_OWN);
    step(on_land, ai_state_mine, 1);
    EXPECT_EQ(object_table[on_land].process, obj_state_end);
    world.run(1);
    const i32 buoy = obj_spawn(sensor_def, 1000, 500, 0, ai_state_mine, 40, SIDE_OWN);
    object_table[buoy].weapon_def = shell_def;
    object_table[buoy].weapon_p4 = 20;
    step(buoy, ai_state_mine, 2);
    ASSERT_LE(placement_table[buoy].altitude, 0);
    const i32 ship = world.spawn(tank_def, 1005.0f, 500.0f, 0, SIDE_OTHER);
    step(buoy, ai_state_mine, 9000);
    EXPECT_NE(object_table[buoy].process, obj_state_end) << "it never goes off";
    EXPECT_EQ(object_table[ship].blocker, 0) << "nor stops a vessel";
    step(buoy, ai_state_mine, 700);
    EXPECT_EQ(object_table[buoy].process, obj_state_end);
}

// Mines thrown by a launcher climb and fall by the speeds the shot gave
// them; morale drops drift back as they sink.
TEST_F(Mines, ThrownMinesArcAndMoraleDropsDrift) {
    const i32 hidden_def = world.add_def(6, "SeaMine", DEF_TYPE_GENERIC, 0.0f, ARMOR_HIDDEN_MINE);
    const i32 mine = obj_spawn(hidden_def, 1000, 1500, 0, ai_state_mine, 100, SIDE_OWN);
    fx_set_register_f(mine, FX_REG_ALT_DELTA, 3.0f);
    fx_set_register_f(mine, FX_REG_ALT_RATE, -1.0f);
    step(mine, ai_state_mine, 1);
    EXPECT_EQ(placement_table[mine].altitude, 103);
    step(mine, ai_state_mine, 1);
    EXPECT_EQ(placement_table[mine].altitude, 105);
    step(mine, ai_state_mine, 1);
    EXPECT_EQ(placement_table[mine].altitude, 106);
    const i32 morale_def = world.add_def(4, "Leaflets", DEF_TYPE_MORALE, 0.0f);
    const i32 drop = obj_spawn(morale_def, 1000, 1500, 0, ai_state_mine, 100, SIDE_OWN);
    step(drop, ai_state_mine, 1);
    EXPECT_EQ(placement_table[drop].altitude, 95);
    EXPECT_FLOAT_EQ(object_table[drop].vel_x, -2.0f) << "heading 0: back along -x";
}

}  // namespace

}  // namespace mines_test_cpp
