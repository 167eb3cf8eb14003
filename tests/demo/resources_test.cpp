// The demo data set's resource files load without a message, and the
// definitions the game looks up by name are there with their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ai/weapon_reach.h"
#include "demo_definitions.h"
#include "map/packages.h"
#include "map/res_graphics.h"
#include "map/res_reader.h"
#include "media/sprite.h"
#include "platform/memory.h"
#include "net/net_state.h"
#include "sim/resource_defs.h"
#include "support/harness.h"
#include "ui/package_table.h"

namespace resources_test_cpp {

namespace {

class DemoResources : public DemoDefinitions {
  protected:
    const ResourceDef& def(const char* name) {
        const i32 d = def_find_by_name(name);
        EXPECT_GT(d, 0) << name;
        return resource_def_table[d];
    }
};

TEST_F(DemoResources, GlobalFileLoadsEveryNamedDefinitionWithoutAMessage) {
    EXPECT_EQ(load("data\\maps\\global.res"), "");
    EXPECT_STREQ(resource_def_table[0].name, "None");
    for (const char* name :
         {"GrndBomb", "Bomb", "Splash", "Crater", "MediumSplash", "LargeSplash", "BigBillow", "Dummy", "SmokePuf",
          "Bullet", "Parachute", "MultiPuff", "Frag2", "DeployMarker", "Explosion", "TankShell", "Tank", "Infantry",
          "Helicopter", "Plane", "Boat", "Transport", "SupplyTruck", "Engineers", "Barracks", "US_Headquarters",
          "ILA_Headquarters", "SupplyDump", "SupplyDepot", "SplyStation", "US_SplyStation", "ILA_SplyStation"}) {
        SCOPED_TRACE(name);
        const i32 d = def_find_by_name(name);
        ASSERT_GT(d, 0);
        EXPECT_NE(resource_def_table[d].graphic, 0u);
        EXPECT_EQ(resource_def_table[d].anim_set, 1);
    }
}

// Bursts, splashes and smoke are drawn copied (mode 0): only frames that carry
// their own alpha leave out the key colour around them, so each comes with a
// palettised companion, which the loader prefers.
TEST_F(DemoResources, EffectSpritesCarryTheirOwnAlpha) {
    for (const char* name : {"grndbomb", "bomb", "splash", "mediumsplash", "largesplash", "bigbillow", "smokepuf",
                             "multipuff", "frag2", "explosion", "crater"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("data\\art\\fx\\") + name + ".spr";
        Image image{};
        img_load_sprite(path.c_str(), &image, 0, 0);
        ASSERT_NE(image.pixels, nullptr);
        u32 header = 0;
        std::memcpy(&header, image.pixels, sizeof header);
        EXPECT_NE(header & SPRITE_PALETTISED, 0u);
        plat_free_ptr(image.pixels);
    }
}

TEST_F(DemoResources, UnitsAndBuildingsCarryTheirFields) {
    load("data\\maps\\global.res");
    const i32 tank = def_find_by_name("Tank");
    const ResourceDef& t = def("Tank");
    EXPECT_EQ(t.type, DEF_TYPE_LAND);
    EXPECT_EQ(def_graphics_table[tank].directions[0].count, 8);
    EXPECT_EQ(t.linked_defs[3], def_find_by_name("TankShell"));
    EXPECT_EQ(t.terrain_speed[10], 0.0f);  // no tank sails
    EXPECT_EQ(t.terrain_speed[3], 1.0f);
    // A tank has a radius, or a formation (three times the widest radius
    // apart) would put every tank of a group on one spot.
    EXPECT_EQ(t.vectors[0], 14.0f);
    EXPECT_EQ(def("Infantry").armor_class, ARMOR_INFANTRY);
    EXPECT_EQ(def("Helicopter").type, DEF_TYPE_AIR);
    EXPECT_EQ(def("Plane").type, DEF_TYPE_AIR);
    EXPECT_EQ(def("Boat").type, DEF_TYPE_SEA);
    EXPECT_EQ(def("Boat").terrain_speed[10], 1.0f);
    EXPECT_EQ(def("Transport").type, DEF_TYPE_TRANSPORT);
    EXPECT_EQ(def("TankShell").type, DEF_TYPE_PROJECTILE);
    EXPECT_EQ(def("TankShell").fire_effect, def_find_by_name("Explosion"));
    const ResourceDef& barracks = def("Barracks");
    EXPECT_EQ(barracks.type, DEF_TYPE_LANDBASE);  // it trains: a click selects it
    EXPECT_EQ(barracks.link_image[0].width, 96);  // the footprint
    EXPECT_EQ(barracks.link_image[0].height, 64);
    EXPECT_EQ(def("SupplyDump").supply_line[0], 2);
    EXPECT_EQ(def("SupplyDepot").armor_class, 80);
    EXPECT_EQ(def("US_SplyStation").armor_class, ARMOR_SUPPLY_STATION);

    // The builder's list, its rows resolved at the end of the pass.
    const ResourceDef& engineers = def("Engineers");
    ASSERT_EQ(engineers.building_list, def_find_build_list("EngineerBuilds"));
    ASSERT_GE(engineers.building_list, 0);
    const BuildList& list = build_list_table[engineers.building_list];
    ASSERT_EQ(list.row_count, 7);
    const BuildRow& first = build_row_table[list.first_row];
    // The barracks goes up as a site that raises the army's barracks.
    EXPECT_EQ(first.resolved_unit, def_find_by_name("Barracks_Site"));
    EXPECT_STREQ(def("Barracks_Site").linked_names[1], "US_Barracks");
    EXPECT_EQ(first.pairs[0].value, -2);
    EXPECT_EQ(first.pairs[0].resolved, def_find_by_name("US_Barracks"));
    EXPECT_EQ(build_row_table[list.first_row + 1].pairs[0].resolved, def_find_by_name("SupplyDump"));
    // A package names the last entry and its count limit.
    const BuildRow& last = build_row_table[list.first_row + 6];
    EXPECT_EQ(last.resolved_unit, PACKAGE_RESERVED | BUILD_PACKAGE_BIT);
    EXPECT_EQ(last.pairs[0].resolved, PACKAGE_RESERVED | BUILD_PACKAGE_BIT);

    ASSERT_EQ(package_count, PACKAGE_RESERVED + 1);
    const Package& platoon = package_table[PACKAGE_RESERVED];
    EXPECT_STREQ(platoon.name, "Armour Platoon");
    EXPECT_EQ(platoon.entry_count, 3);
    EXPECT_EQ(platoon.icon.image.width, 40);
    hud_resolve_package_entries();
    EXPECT_EQ(platoon.usable, 1);
    EXPECT_EQ(platoon.entries[2].def, def_find_by_name("Infantry"));
}

// A unit uses the weapon of a slot only against the slot's kind of target,
// and only when the slot's flags say it can hit that kind (the infantry slot
// stands in for the ground slot and is not asked); a shell that ends its
// flight beside its target hurts it only through its blast radius.
TEST_F(DemoResources, EveryArmedUnitCanHitWhatItsSlotsAreForAndItsShellsBurst) {
    load("data\\maps\\global.res");
    // Air to air, air to ground, ground to air, ground to ground, infantry.
    constexpr i32 SLOT_NEEDS[DEF_ORDNANCE_SLOTS] = {WEAPON_HITS_AIR, WEAPON_HITS_GROUND, WEAPON_HITS_AIR,
                                                           WEAPON_HITS_GROUND, 0};
    const struct {
        const char* unit;
        i32 armed_slots;
    } units[] = {{"Tank", 2}, {"Infantry", 1}, {"Helicopter", 1}, {"Plane", 1}, {"Boat", 1}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.unit);
        const ResourceDef& d = def(u.unit);
        i32 armed = 0;
        for (i32 slot = 0; slot < DEF_ORDNANCE_SLOTS; ++slot) {
            const i32 w = d.linked_defs[slot];
            if (w < 1) continue;
            SCOPED_TRACE(slot);
            ++armed;
            if (SLOT_NEEDS[slot] != 0) EXPECT_NE(d.slot_flags[slot] & SLOT_NEEDS[slot], 0);
            EXPECT_GT(d.slot_p4[slot], 0) << "reach";
            const ResourceDef& shot = resource_def_table[w];
            if (shot.type == DEF_TYPE_SMALLBULLET) continue;
            EXPECT_GT(shot.slot_p4[0], 0) << shot.name << ": blast radius";
            EXPECT_GT(shot.linked_defs[0], 0) << shot.name << ": its explosion";
        }
        EXPECT_EQ(armed, u.armed_slots);
    }
}

// The generator draws the rubble's colours from its own sequence: every
// build of it, whichever compiler made it, writes the same ruins.
TEST(DemoRuins, PicturesAreTheSameWhateverBuiltTheGenerator) {
    struct Pinned {
        const char* name;
        u32 hash;  // FNV-1a over the file's bytes
    };
    for (const Pinned& p : {Pinned{"ruin_small", 0xfd41b080u}, Pinned{"ruin_medium", 0xb5af606bu},
                            Pinned{"ruin_large", 0x251899acu}}) {
        SCOPED_TRACE(p.name);
        std::ifstream in(demo_data_folder() + "/data/art/buildings/" + p.name + ".tga", std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        u32 h = 2166136261u;
        for (const char c : bytes) h = (h ^ static_cast<u8>(c)) * 16777619u;
        EXPECT_EQ(h, p.hash);
    }
}

TEST_F(DemoResources, TilesetFilesStartWithAPlaceholder) {
    for (const char* path : {"data\\maps\\desert.res", "data\\maps\\snow.res", "data\\maps\\jungle.res"}) {
        SCOPED_TRACE(path);
        def_graphics_release_all();
        def_unload_all();
        EXPECT_EQ(load(path), "");
        // The desert file, which the demo mission copies, holds only its
        // scenery; the others also offer the mission editor its palette.
        if (std::strstr(path, "desert"))
            EXPECT_EQ(resource_def_count, 2);
        else
            EXPECT_GT(resource_def_count, 2);
        EXPECT_STREQ(resource_def_table[0].name, "None");
        EXPECT_EQ(resource_def_table[1].type, DEF_TYPE_LANDBARRIER);
    }
}

}  // namespace

}  // namespace resources_test_cpp
