// Blasts over the object grid, the destruction sequence of a definition, and
// the burning and death processes.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/damage.h"
#include "ai/wrecks_drones.h"
#include "map/res_graphics.h"
#include "map/terrain_classes.h"
#include "media/sound_fx_support.h"
#include "net/net_state.h"
#include "sim/blast.h"
#include "sim/effects.h"
#include "sim/objects.h"
#include "sim/particles.h"
#include "sim/resource_defs.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "support/scenario.h"
#include "object_world.h"
#include "placed_objects.h"

namespace blast_test_cpp {

namespace {

// Checks who a blast hurts, what a destroyed object turns into step by step, and how loud a
// soldier's death is. The fixture lays a flat map with seven definitions. A blast test places rows
// near a projectile or point, rebuilds the object grid and sets the blast off, then reads the
// damage back from the object table. The destruction and death tests call the state functions
// directly, with no simulation step in between, and look at the row's process and side. The tables
// and net_state are globals, so a test that changes a mode must have it put back.
class Blast : public testing::Test {
protected:
    Scenario world{5};
    i32 tank = 0, shell = 0, torpedo = 0, fire = 0, debris = 0, tower = 0, bridge = 0;

    void SetUp() override {
        world.flat_map(4, 4, TERRAIN_HARD_DIRT);
        fire = world.add_def(0, "Fire", DEF_TYPE_GENERIC, 0.0f);
        debris = world.add_def(1, "Debris", DEF_TYPE_GENERIC, 0.0f);
        tank = world.add_def(2, "Tank", DEF_TYPE_LAND, 4.0f);
        shell = world.add_def(3, "Shell", DEF_TYPE_PROJECTILE, 20.0f);
        torpedo = world.add_def(4, "Torpedo", DEF_TYPE_PROJECTILE, 8.0f, ARMOR_TORPEDO);
        tower = world.add_def(5, "Tower", DEF_TYPE_BUILDING, 0.0f);
        bridge = world.add_def(6, "Bridge", DEF_TYPE_BRIDGE, 0.0f);
    }
    // One test turns net_state to client; without this reset the tests after it in the same
    // process would leave damage to a host.
    void TearDown() override { net_state = NET_STATE_OFF; }

    i32 unit(i32 def, f32 x, f32 y, i32 side = SIDE_OTHER, i32 health = 1000) {
        const i32 r = world.spawn(def, x, y, 0, side);
        // Set after the spawn so that it replaces whatever health the definition gave. The default
        // of 1000 leaves room for a hit to show as damage without using the object up.
        object_table[r].unit_health = health;
        return r;
    }
    // A projectile fired by `shooter`, standing at (x, y).
    i32 projectile(i32 def, f32 x, f32 y, i32 shooter) {
        // The projectile is neutral, and blasts pass over neutral objects, so it does not count
        // among its own victims. Tests that do not look at the attacker pass 0 as the shooter.
        const i32 r = unit(def, x, y, SIDE_NEUTRAL);
        placement_table[r].kind = PLACE_KIND_PROJECTILE;
        object_table[r].shooter = shooter;
        return r;
    }
    // Total damage taken, across lost units: with a health of 1000, two units lost and 30 damage
    // on the third give 2030. Reading unit_damage alone could show 0 right after a unit is lost.
    static i32 hurt(i32 row) { return object_table[row].units_lost * object_table[row].unit_health + object_table[row].unit_damage; }
};

TEST_F(Blast, SquareAroundTheSourceDecidesWhoIsHit) {
    // Stands 500 away on both axes, far outside the blast, so the only trace it should leave is as
    // the attacker of those hit.
    const i32 gunner = unit(tank, 100.0f, 100.0f, SIDE_OWN);
    const i32 p = projectile(shell, 600.0f, 600.0f, gunner);
    const struct {
        f32 dx, dy;
        // The radius used is 40 and counts per axis, edge included: (40, 40) is about 57 away in a
        // straight line and is still hit, while (41, 0) is nearer but outside the square.
        bool hit;
    } spots[] = {{0, 0, true}, {40, 40, true}, {-40, 40, true}, {41, 0, false}, {0, -41, false}, {150, 150, false}};
    i32 rows[6];
    for (i32 k = 0; k < 6; ++k) rows[k] = unit(tank, 600.0f + spots[k].dx, 600.0f + spots[k].dy);
    // Blasts find their victims through the grid, so it has to be rebuilt after the last object is
    // placed.
    obj_grid_rebuild();
    wpn_blast_around_object(p, 40, 5);
    for (i32 k = 0; k < 6; ++k) EXPECT_EQ(hurt(rows[k]) > 0, spots[k].hit) << spots[k].dx << "," << spots[k].dy;
    EXPECT_EQ(hurt(gunner), 0);
    // The damage is credited to the gunner and not to the projectile, by row and also by id.
    EXPECT_EQ(object_table[rows[0]].attacker, gunner);
    EXPECT_EQ(object_table[rows[0]].attacker_id, object_table[gunner].id);
}

TEST_F(Blast, RadiusZeroHitsOnlyTheCentre) {
    const i32 p = projectile(shell, 500.0f, 500.0f, 0);
    const i32 centre = unit(tank, 500.0f, 500.0f);
    // One unit off the centre is already out of reach when the radius is 0.
    const i32 beside = unit(tank, 501.0f, 500.0f);
    obj_grid_rebuild();
    wpn_blast_around_object(p, 0, 5);
    EXPECT_GT(hurt(centre), 0);
    EXPECT_EQ(hurt(beside), 0);
}

TEST_F(Blast, HeightWindowAndSkippedObjects) {
    const i32 p = projectile(shell, 500.0f, 500.0f, 0);
    // Four tanks share the blast's own spot, so only height, side or state can spare them.
    // Altitude 100 is the last one hit, 101 the first one missed.
    const i32 low_plane = unit(tank, 500.0f, 500.0f);
    placement_table[low_plane].altitude = 100;
    const i32 high_plane = unit(tank, 500.0f, 500.0f);
    placement_table[high_plane].altitude = 101;
    const i32 neutral = unit(tank, 500.0f, 500.0f, SIDE_NEUTRAL);
    const i32 dead = unit(tank, 500.0f, 500.0f);
    // A row already in its end state is still in the grid but must take no more damage.
    object_table[dead].process = obj_state_end;
    obj_grid_rebuild();
    wpn_blast_around_object(p, 20, 5);
    EXPECT_GT(hurt(low_plane), 0);
    EXPECT_EQ(hurt(high_plane), 0);
    EXPECT_EQ(hurt(neutral), 0);
    EXPECT_EQ(hurt(dead), 0);

    // The same blast again, now as an area blast. The flag is a global and is put back right away,
    // or every later blast would ignore height too.
    area_blast_kind = 1;
    wpn_blast_around_object(p, 20, 5);
    area_blast_kind = 0;
    EXPECT_EQ(placement_table[high_plane].side, SIDE_NEUTRAL) << "an area blast reaches every height and kills";
}

TEST_F(Blast, TorpedoDamagesExactlyOneObject) {
    const i32 p = projectile(torpedo, 500.0f, 500.0f, 0);
    const i32 a = unit(tank, 500.0f, 500.0f);
    const i32 b = unit(tank, 510.0f, 500.0f);
    obj_grid_rebuild();
    wpn_blast_around_object(p, 100, 5);
    // Both tanks lie within the radius of 100. Which one is taken is left open, so the test adds
    // up the hits and expects one.
    EXPECT_EQ((hurt(a) > 0) + (hurt(b) > 0), 1);
}

TEST_F(Blast, ClientLeavesObjectsWithAnIdToTheHost) {
    const i32 p = projectile(shell, 500.0f, 500.0f, 0);
    const i32 unit_with_id = unit(tank, 500.0f, 500.0f);
    const i32 local = unit(tank, 505.0f, 500.0f);
    // An id of 0 marks an object that exists on this machine alone, so a client has to damage it
    // itself; the other tank keeps its id and waits for the host.
    object_table[local].id = 0;
    obj_grid_rebuild();
    net_state = NET_STATE_CLIENT;
    wpn_blast_around_object(p, 40, 5);
    EXPECT_EQ(hurt(unit_with_id), 0);
    EXPECT_GT(hurt(local), 0);
}

TEST_F(Blast, PointBlastHitsGroundObjectsOnly) {
    const i32 ground = unit(tank, 500.0f, 500.0f);
    const i32 flying = unit(tank, 500.0f, 500.0f);
    // Altitude 11 is too high for a blast at a point, though the blast around a projectile reaches
    // up to 100.
    placement_table[flying].altitude = 11;
    obj_grid_rebuild();
    wpn_blast_at_point(500, 500, 10, 5);
    EXPECT_GT(hurt(ground), 0);
    EXPECT_EQ(hurt(flying), 0);
}

TEST_F(Blast, DestroyedBridgeTakesWhatStandsOnItAlong) {
    const i32 b = unit(bridge, 500.0f, 500.0f, SIDE_OTHER, 5);
    // Stands 40 from the bridge's centre. The damage call below names only the bridge, so the tank
    // can die only through the bridge's destruction.
    const i32 on_it = unit(tank, 540.0f, 500.0f, SIDE_OTHER, 50);
    obj_grid_rebuild();
    ai_apply_damage(b, 100, 0);
    EXPECT_EQ(placement_table[b].side, SIDE_NEUTRAL);
    EXPECT_EQ(placement_table[on_it].side, SIDE_NEUTRAL);
}

TEST_F(Blast, BuildingBurnsInThreeStagesThenRunsItsScript) {
    DefGraphics& g = def_graphics_table[tower];
    for (i32 k = 0; k < 3; ++k) g.fire_damage[k] = FireDamage{static_cast<i16>(fire), 0, 20 * (k + 1), 0, 0, -20};
    // The low bits name script 7 and the flag says that the link is a script, not a definition.
    // The count of 4 below covers the three fires and this link.
    g.damage_link = 7u | DEF_DAMAGE_LINK_SCRIPT;
    resource_def_table[tower].damage_link_count = 4;
    const i32 t = unit(tower, 500.0f, 500.0f, SIDE_OTHER, 10);
    i32 columns = 0;
    for (i32 stage = 1; stage <= 3; ++stage) {
        // Health is 10, so each hit of 10 costs exactly one unit, and units_lost picks the next
        // step of the sequence.
        ai_apply_damage(t, 10, 0);
        object_table[t].damage_events = 0;
        EXPECT_EQ(object_table[t].units_lost, stage);
        EXPECT_NE(placement_table[t].side, SIDE_NEUTRAL) << "burning, still standing at stage " << stage;
        columns = 0;
        // Smoke columns belong to the building by its id. Each stage adds two and keeps the
        // earlier ones, so a full recount gives 2, 4 and 6.
        for (i32 r = 0; r < object_count; ++r)
            if (object_table[r].process == fx_state_smoke_column && object_table[r].group_key == object_table[t].id) ++columns;
        EXPECT_EQ(columns, 2 * stage);
    }
    // The three fires are used up, so the fourth hit reaches the link: the row itself becomes the
    // script runner and turns neutral.
    ai_apply_damage(t, 10, 0);
    EXPECT_EQ(object_table[t].process, fx_run_script);
    EXPECT_EQ(object_table[t].particle_registers[FX_REG_SCRIPT], 7);
    EXPECT_EQ(placement_table[t].side, SIDE_NEUTRAL);
}

TEST_F(Blast, SixFiresAndALinkEndWithoutReadingPastTheList) {
    DefGraphics& g = def_graphics_table[tower];
    for (i32 k = 0; k < DEF_FIRE_DAMAGE_MAX; ++k) g.fire_damage[k] = FireDamage{static_cast<i16>(fire), 0, 10, 10, 0, 0};
    // Without the script flag the link is a definition number, and that object is spawned at the
    // end.
    g.damage_link = static_cast<u32>(debris);
    resource_def_table[tower].damage_link_count = 7;
    const i32 t = unit(tower, 500.0f, 500.0f, SIDE_OTHER, 10);
    // Six steps are done and the fire list is full, so the next step must go to the link; taking a
    // seventh fire would read beyond the array.
    object_table[t].units_lost = 6;
    wpn_run_destruction_sequence(t);
    EXPECT_EQ(object_table[t].units_lost, 7);
    EXPECT_EQ(object_table[t].process, wpn_state_death) << "the seventh step is the final link";
    bool final_spawned = false;
    for (i32 r = 0; r < object_count; ++r) final_spawned |= object_table[r].def == debris && r != t;
    EXPECT_TRUE(final_spawned);
}

TEST_F(Blast, StepWithoutSmokeLeavesTheObjectBurning) {
    // The zeros leave the step without smoke, so the tank does not stay standing as the smoking
    // tower does: it turns neutral, sinks to altitude -2 and burns.
    def_graphics_table[tank].fire_damage[0] = FireDamage{static_cast<i16>(fire), 0, 0, 0, 0, 0};
    resource_def_table[tank].damage_link_count = 2;
    const i32 t = unit(tank, 500.0f, 500.0f, SIDE_OTHER, 10);
    wpn_run_destruction_sequence(t);
    EXPECT_EQ(object_table[t].process, fx_state_burning);
    EXPECT_EQ(placement_table[t].side, SIDE_NEUTRAL);
    EXPECT_EQ(placement_table[t].altitude, -2);
}

TEST_F(Blast, DebrisStepWithoutLinkEndsTheSequence) {
    // The definition number is negated to mark a debris step instead of a fire.
    def_graphics_table[tank].fire_damage[0] = FireDamage{static_cast<i16>(-debris), 0, 0, 0, 0, 0};
    resource_def_table[tank].damage_link_count = 3;
    const i32 t = unit(tank, 500.0f, 500.0f, SIDE_OTHER, 10);
    wpn_run_destruction_sequence(t);
    EXPECT_EQ(object_table[t].process, wpn_state_death);
    // The sequence jumps to its count of 3 and the step adds 1, giving 4, so no further step is
    // left to run.
    EXPECT_EQ(object_table[t].units_lost, 4) << "the step count, plus the step itself";
}

TEST_F(Blast, DeathEndsByKindOfObject) {
    const i32 wreckable = world.add_def(20, "Wreckable", DEF_TYPE_LAND, 4.0f);
    // This flag turns death into a wreck. The tower and the plain tank lack it: the building gets
    // a countdown of 10 and the tank ends at once.
    resource_def_table[wreckable].frag_flags = 0x200;
    const i32 w = unit(wreckable, 500.0f, 500.0f);
    const i32 b = unit(tower, 600.0f, 500.0f);
    const i32 v = unit(tank, 700.0f, 500.0f);
    wpn_state_death(w);
    wpn_state_death(b);
    wpn_state_death(v);
    EXPECT_EQ(object_table[w].process, ai_state_wreck);
    EXPECT_EQ(object_table[b].process, obj_state_countdown_kill);
    EXPECT_EQ(object_table[b].state_counter, 10);
    EXPECT_EQ(object_table[v].process, obj_state_end);
}

TEST_F(Blast, WreckOfAVehicleDiesAtOnceAndABuildingBurnsFirst) {
    const i32 v = unit(tank, 500.0f, 500.0f);
    object_table[v].process = wpn_state_burning_wreck;
    wpn_state_burning_wreck(v);
    EXPECT_EQ(object_table[v].process, wpn_state_death);

    // The flag, not the type, makes a wreck burn first. It sits in the definition that both tanks
    // share, so it is set only after the first tank has been checked.
    resource_def_table[tank].frag_flags = 0x2;
    const i32 w = unit(tank, 600.0f, 500.0f);
    object_table[w].process = wpn_state_burning_wreck;
    // The wreck burns for 180 calls: after 179 it is still burning, and the next one passes it on
    // to its death.
    for (i32 k = 0; k < 179; ++k) wpn_state_burning_wreck(w);
    EXPECT_EQ(object_table[w].process, wpn_state_burning_wreck);
    wpn_state_burning_wreck(w);
    EXPECT_EQ(object_table[w].process, wpn_state_death);
}

// A soldier run over is squashed with a squish heard at full level, not one
// played at level 0 that nobody hears.
class InfantryDeathSound : public sound_fx_test::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        reset_object_world();
        write("data/sounds/squish.vag", sound_fx_test::vag_file(sound_fx_test::adpcm_bytes(400, 3), 11025, 0));
        // The sample has to be loaded before the soldier dies, or there would be no channel to
        // inspect. The backslashes name the same file that was written with slashes above.
        snd_load_sample("data\\sounds\\squish.vag", SFX_SQUISH);
        ASSERT_NE(sound_sample_table[SFX_SQUISH], nullptr);
    }
    void TearDown() override {
        reset_object_world();
        SoundFolder::TearDown();
    }
};

TEST_F(InfantryDeathSound, ARunOverSoldierSquishesAtFullLevel) {
    const i32 soldier = add_def("Soldier", DEF_TYPE_LAND, ARMOR_INFANTRY);
    const i32 row = place_object(soldier, 500.0f, 500.0f);
    object_table[row].impact = 50;  // run over
    object_table[row].process = wpn_state_death;
    wpn_state_death(row);
    i32 playing = -1;
    for (i32 ch = 0; ch < SND_EFFECT_CHANNEL_COUNT; ++ch)
        if (snd_is_channel_playing(ch)) playing = ch;
    ASSERT_GE(playing, 0);
    // Starts at 1 so that the 0 expected below must come from the call. The scale counts downwards
    // from full level, which is 0.
    i32 volume = 1;
    ASSERT_EQ(host_audio_get_volume(sound_channel_table[playing].first_buffer, &volume), HOST_AUDIO_OK);
    EXPECT_EQ(volume, 0);
}

}  // namespace

}  // namespace blast_test_cpp
