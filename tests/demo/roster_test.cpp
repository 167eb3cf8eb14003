// Both armies' rosters in the demo data set: every kind of unit and building
// the game handles is there for the U.S. and for the I.L.A. (or shared by
// both), drawn and loaded; each side's own units stand, move and fight on the
// demo map without a message; artillery lobs its shells onto what it fires at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ai/arrival_queue.h"
#include "ai/orders.h"
#include "ai/state_codes.h"
#include "demo_definitions.h"
#include "map/packages.h"
#include "map/res_graphics.h"
#include "media/shade.h"
#include "sim/armour_classes.h"
#include "sim/object_flags.h"
#include "sim/objects.h"
#include "sim/order_codes.h"
#include "sim/resource_defs.h"
#include "sim/type_codes.h"
#include "support/scenario.h"
#include "ui/hud_deploy.h"

namespace roster_test_cpp {

namespace {

// One kind with the definition each side fields; the same name on both
// sides where the armies share it.
struct Kind {
    const char* kind;
    const char* us;
    const char* ila;
};

const Kind KINDS[] = {
    {"infantry", "Infantry", "Infantry"},
    {"engineers", "Engineers", "Engineers"},
    {"tank", "Tank", "Light_Tank"},
    {"artillery", "US_Artillery", "ILA_Artillery"},
    {"anti-air", "US_AA_Track", "Flak"},
    {"missile launcher", "US_MLRS", "Launcher"},
    {"helicopter", "Helicopter", "Helicopter"},
    {"plane", "Plane", "Plane"},
    {"runway", "Runway", "Runway"},
    {"air park", "Airbase", "Airbase"},
    {"land transport", "Transport", "Transport"},
    {"sea transport", "US_Landing_Craft", "ILA_Landing_Craft"},
    {"air transport", "US_Transport_Heli", "ILA_Transport_Heli"},
    {"ship", "Boat", "Boat"},
    {"supply carrier", "SupplyTruck", "SupplyTruck"},
    {"supply depot", "SupplyDepot", "SupplyDepot"},
    {"headquarters", "US_Headquarters", "ILA_Headquarters"},
    {"barracks", "US_Barracks", "ILA_Barracks"},
    {"vehicle yard", "US_Vehicle_Yard", "ILA_Vehicle_Yard"},
    {"power", "US_Power_Plant", "ILA_Power_Plant"},
    {"mine", "LandMine", "LandMine"},
    {"mine layer", "US_Mine_Truck", "ILA_Volcano"},
    {"barrier", "US_Barrier", "ILA_Barrier"},
};

class DemoRoster : public DemoDefinitions {
  protected:
    // The definitions every mission copies: global.res, then the models
    // after the camouflage patterns they wear.
    std::string load_generic() { return load("data\\maps\\global.res") + load("data\\maps\\models.res"); }
};

TEST_F(DemoRoster, EveryKindIsThereForBothSidesWithItsArt) {
    mdl_reset_all();
    EXPECT_EQ(load_generic(), "");
    for (const Kind& k : KINDS)
        for (const char* name : {k.us, k.ila}) {
            SCOPED_TRACE(std::string(k.kind) + ": " + name);
            const i32 d = def_find_by_name(name);
            ASSERT_GT(d, 0);
            const ResourceDef& def = resource_def_table[d];
            EXPECT_NE(def.graphic, 0u) << "nothing to draw it with";
            // Models show with their texture; pictures of a unit come in
            // eight directions.
            if (const ModelRecord* model = model_of(name)) {
                EXPECT_GT(model->mesh.face_count, 0);
                EXPECT_NE(model->textures[0].image.pixels, nullptr);
            } else if (def.type != DEF_TYPE_BUILDING && def.type != DEF_TYPE_LANDBASE &&
                       def.type != DEF_TYPE_LANDBARRIER && def.type != DEF_TYPE_GENERIC) {
                EXPECT_EQ(def_graphics_table[d].directions[0].count, 8);
            }
        }
    mdl_reset_all();
}

// The roster, the targets, the unit panel and the deploy list draw a unit's
// first direction picture, or a building's picture, as it stands, key and
// all: the ground round every unit and building must read as a plate there,
// not as the magenta see-through colour, while the map still leaves it out
// as the picture's key.
TEST_F(DemoRoster, EveryUnitsFirstPictureStandsOnAGroundThePanelsCanShow) {
    mdl_reset_all();
    ASSERT_EQ(load_generic(), "");
    i32 units = 0;
    for (i32 d = 1; d < resource_def_count; ++d) {
        const ResourceDef& def = resource_def_table[d];
        const bool building = def.type == DEF_TYPE_BUILDING || def.type == DEF_TYPE_LANDBASE ||
                              def.type == DEF_TYPE_LANDBARRIER;
        if (def_graphics_table[d].directions[0].count != 8 && !building) continue;
        const Image& first = def.link_image[0];
        if (!first.pixels) continue;
        SCOPED_TRACE(resource_def_table[d].name);
        ++units;
        const u16 key = static_cast<u16>(first.colour_key);
        EXPECT_EQ(key, first.pixels[0]) << "the ground is the key the map leaves out";
        EXPECT_FALSE(img_is_key_colour(key));
        i32 magenta = 0, unit = 0;
        for (i32 i = 0; i < first.width * first.height; ++i) {
            magenta += img_is_key_colour(first.pixels[i]);
            unit += first.pixels[i] != key;
        }
        EXPECT_EQ(magenta, 0);
        EXPECT_GT(unit, first.width * first.height / 20) << "the unit itself is drawn in other colours";
    }
    EXPECT_GT(units, 20);
    mdl_reset_all();
}

// The fields that make each new definition the kind it is.
TEST_F(DemoRoster, EachSidesOwnDefinitionsAreTheKindTheyAreNamedFor) {
    mdl_reset_all();
    ASSERT_EQ(load_generic(), "");
    const auto def = [](const char* name) -> const ResourceDef& {
        const i32 d = def_find_by_name(name);
        EXPECT_GT(d, 0) << name;
        return resource_def_table[d > 0 ? d : 0];
    };
    for (const char* side : {"US", "ILA"}) {
        SCOPED_TRACE(side);
        const std::string p = side;
        // Artillery reaches twice as far as it sees, with a shell that bursts.
        const ResourceDef& gun = def((p + "_Artillery").c_str());
        EXPECT_EQ(gun.linked_defs[3], def_find_by_name("ArtilleryShell"));
        EXPECT_GT(gun.slot_p4[3], 2 * gun.visual_range - 100);
        EXPECT_GT(def("ArtilleryShell").slot_p4[0], 0);
        EXPECT_EQ(def((p + "_Transport_Heli").c_str()).type, DEF_TYPE_AIR);
        EXPECT_EQ(def((p + "_Transport_Heli").c_str()).max_children, 6);
        const ResourceDef& craft = def((p + "_Landing_Craft").c_str());
        EXPECT_EQ(craft.type, DEF_TYPE_SEA);
        EXPECT_EQ(craft.armor_class, ARMOR_LANDING_CRAFT);
        EXPECT_EQ(craft.max_children, 6);
        EXPECT_NE(craft.icon.pixels, nullptr);
        const ResourceDef& plant = def((p + "_Power_Plant").c_str());
        EXPECT_EQ(plant.armor_class, ARMOR_POWER_PLANT);
        EXPECT_GT(plant.fuel_burn[0], 0) << "makes power";
        // The producers: their lists name only what the files define.
        for (const char* producer : {"_Barracks", "_Vehicle_Yard"}) {
            const ResourceDef& b = def((p + producer).c_str());
            EXPECT_LT(b.fuel_burn[0], 0) << producer << " draws power";
            ASSERT_GE(b.building_list, 0) << producer;
            const BuildList& list = build_list_table[b.building_list];
            ASSERT_GT(list.row_count, 1);
            for (i32 r = 0; r < list.row_count; ++r)
                EXPECT_GT(build_row_table[list.first_row + r].resolved_unit, 0) << producer << " row " << r;
        }
        EXPECT_EQ(def((p + "_Barrier").c_str()).type, DEF_TYPE_LANDBARRIER);
    }
    EXPECT_EQ(def("AT_Mine").armor_class, ARMOR_HIDDEN_MINE);
    EXPECT_EQ(def("US_Mine_Truck").linked_defs[0], def_find_by_name("AT_Mine"));
    EXPECT_EQ(def("ILA_Volcano").linked_defs[0], def_find_by_name("AT_Mine"));
    EXPECT_EQ(def("US_MLRS").linked_defs[3], def_find_by_name("Rocket"));
    EXPECT_EQ(def("US_AA_Track").linked_defs[2], def_find_by_name("Rocket"));
    EXPECT_EQ(def("Rocket").type, DEF_TYPE_GUIDEDMISSILE);
    mdl_reset_all();
}

// Each new unit and building placed on the demo map, on land, at sea or in
// the air as it belongs, for its own side, and the world stepped: nothing
// complains and each is still there.
TEST(DemoRosterOnTheMap, EachNewUnitStandsAndStepsWithoutAMessage) {
    Scenario world(42);
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    struct Placed {
        const char* name;
        f32 x, y;
        i32 side, altitude;
    } placed[] = {
        // The U.S. bank, west of the river, and the sea off the east coast.
        {"US_Artillery", 700, 2200, 1, 0},      {"US_MLRS", 760, 2300, 1, 0},
        {"US_AA_Track", 820, 2200, 1, 0},       {"US_Mine_Truck", 700, 2380, 1, 0},
        {"US_Transport_Heli", 600, 1900, 1, 200}, {"US_Landing_Craft", 4700, 1500, 1, 0},
        {"US_Barracks", 300, 2800, 1, 0},       {"US_Vehicle_Yard", 250, 2000, 1, 0},
        {"US_Power_Plant", 200, 2400, 1, 0},    {"US_Barrier", 1100, 2600, 1, 0},
        // The I.L.A. bank, east of it.
        {"ILA_Artillery", 3700, 2400, 2, 0},    {"ILA_Volcano", 3700, 2550, 2, 0},
        {"ILA_Transport_Heli", 3900, 1900, 2, 200}, {"ILA_Landing_Craft", 4750, 2500, 2, 0},
        {"ILA_Barracks", 4100, 2700, 2, 0},     {"ILA_Vehicle_Yard", 4300, 2100, 2, 0},
        {"ILA_Power_Plant", 4400, 2900, 2, 0},  {"ILA_Barrier", 3100, 2500, 2, 0},
    };
    std::vector<i32> ids;
    testing::internal::CaptureStderr();
    for (const Placed& p : placed) {
        const i32 def = def_find_by_name(p.name);
        ASSERT_GT(def, 0) << p.name;
        const i32 row = world.spawn(def, p.x, p.y, 0, p.side, p.altitude);
        ASSERT_GT(row, 0) << p.name;
        ids.push_back(object_table[row].id);
    }
    world.run(300);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(placed[i].name);
        const i32 row = obj_find_by_id(ids[i]);
        ASSERT_GT(row, 0);
        EXPECT_TRUE(obj_live_row(row));
        EXPECT_EQ(object_table[row].def, def_find_by_name(placed[i].name));
    }
}

// Each side's own vehicles, aircraft and boats go where they are sent: over
// the ground of their bank, through the air, across the sea off the coast.
TEST(DemoRosterOnTheMap, EachNewMobileUnitGoesWhereItIsSent) {
    Scenario world(3);
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    struct Trip {
        const char* name;
        f32 x, y, to_x, to_y;
        i32 side, altitude;
    } trips[] = {
        {"US_Artillery", 700, 2150, 700, 1850, 1, 0},      {"US_MLRS", 800, 2150, 800, 1850, 1, 0},
        {"US_AA_Track", 900, 2150, 900, 1850, 1, 0},       {"US_Mine_Truck", 1000, 2150, 1000, 1850, 1, 0},
        {"US_Transport_Heli", 600, 1900, 1000, 1900, 1, 0}, {"US_Landing_Craft", 4750, 3000, 4750, 3250, 1, 0},
        {"ILA_Artillery", 3700, 2350, 3700, 2700, 2, 0},   {"ILA_Volcano", 3800, 2350, 3800, 2700, 2, 0},
        {"ILA_Transport_Heli", 3900, 1900, 3500, 1900, 2, 0}, {"ILA_Landing_Craft", 4700, 2150, 4700, 2450, 2, 0},
    };
    std::vector<i32> ids;
    for (const Trip& t : trips) {
        const i32 row = world.spawn(def_find_by_name(t.name), t.x, t.y, 0, t.side, t.altitude);
        ASSERT_GT(row, 0) << t.name;
        ids.push_back(object_table[row].id);
        ai_give_order_unqueued(row, static_cast<i32>(t.to_x), static_cast<i32>(t.to_y), -1, ORDER_MOVE);
    }
    world.run(600);
    for (size_t i = 0; i < ids.size(); ++i) {
        const Trip& t = trips[i];
        SCOPED_TRACE(t.name);
        const i32 row = obj_find_by_id(ids[i]);
        ASSERT_GT(row, 0);
        const ObjectPose at = Scenario::pose(row);
        if (resource_def_table[object_table[row].def].type == DEF_TYPE_AIR) {
            // A helicopter comes down on a landing site near where it is
            // sent, which may lie beyond it: it is enough that it went that way.
            const f32 dx = t.to_x - t.x, dy = t.to_y - t.y, d = std::hypot(dx, dy);
            EXPECT_GT(((at.x - t.x) * dx + (at.y - t.y) * dy) / d, 0.75f * d) << "at " << at.x << ", " << at.y;
            EXPECT_LT(std::hypot(t.to_x - at.x, t.to_y - at.y), 400.0f) << "at " << at.x << ", " << at.y;
            continue;
        }
        const f32 left = std::hypot(t.to_x - at.x, t.to_y - at.y);
        EXPECT_LT(left, 120.0f) << "stopped at " << at.x << ", " << at.y;
    }
}

// Each side's transport helicopter, sent to pick up a rifle squad standing
// nearby, takes it aboard.
TEST(DemoRosterOnTheMap, EachSidesTransportHelicopterPicksUpASquad) {
    for (const auto& [name, side, x] : {std::tuple{"US_Transport_Heli", 1, 900.0f}, {"ILA_Transport_Heli", 2, 3700.0f}}) {
        SCOPED_TRACE(name);
        Scenario world(9);
        if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
        const i32 heli = world.spawn(def_find_by_name(name), x, 1900, 0, side);
        const i32 squad = world.spawn(def_find_by_name("Infantry"), x + 150, 1900, 0, side);
        ASSERT_GT(heli, 0);
        ASSERT_GT(squad, 0);
        ai_give_order_unqueued(heli, static_cast<i32>(x + 150), 1900, squad, ORDER_PICK_UP);
        i32 aboard = 0;
        for (i32 step = 0; step < 800 && aboard == 0; ++step) {
            world.run(1);
            aboard = obj_passenger_count(object_table[heli]);
        }
        EXPECT_EQ(aboard, 1);
    }
}

// Each side's barracks and vehicle yard turn out every unit of their lists:
// queued as the deploy panel queues them, each is made and comes out.
TEST(DemoRosterOnTheMap, EachProducerTurnsOutEveryUnitOfItsList) {
    Scenario world(5);
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    struct Producer {
        const char* name;
        f32 x, y;
        i32 side;
    } producers[] = {{"US_Barracks", 300, 2800, 1},
                     {"US_Vehicle_Yard", 250, 2000, 1},
                     {"ILA_Barracks", 4100, 2700, 2},
                     {"ILA_Vehicle_Yard", 4300, 2100, 2}};
    // What each should bring out, by definition.
    std::vector<std::vector<i32>> wanted;
    std::set<i32> producer_ids;
    // Units already on the map do not count, nor those the mission's own
    // producers make.
    std::set<i32> old_ids;
    for (i32 r = static_object_count; r < object_count; ++r)
        if (obj_live_row(r)) old_ids.insert(object_table[r].id);
    for (const Producer& p : producers) {
        SCOPED_TRACE(p.name);
        const i32 def = def_find_by_name(p.name);
        ASSERT_GT(def, 0);
        const i32 row = world.spawn(def, p.x, p.y, 0, p.side);
        ASSERT_GT(row, 0);
        producer_ids.insert(object_table[row].id);
        const BuildList& list = build_list_table[resource_def_table[def].building_list];
        std::vector<i32> units;
        for (i32 e = list.first_row; e < list.first_row + list.row_count; ++e) {
            EXPECT_EQ(hud_queue_deploy_entry(row, e), 1) << "entry " << e - list.first_row;
            units.push_back(build_row_table[e].resolved_unit);
        }
        wanted.push_back(units);
    }
    // Made units fight and may fall: each is counted as it first appears.
    std::map<i32, std::set<i32>> made;
    testing::internal::CaptureStderr();
    for (i32 step = 0; step < 1500; ++step) {
        world.run(1);
        for (i32 r = static_object_count; r < object_count; ++r)
            if (obj_live_row(r) && !old_ids.count(object_table[r].id)) made[object_table[r].def].insert(object_table[r].id);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (const PendingArrival& a : arrival_queue)
        EXPECT_FALSE(a.def_word != 0 && producer_ids.count(a.producer_id)) << "still waiting: " << a.def_word;
    std::map<i32, size_t> expected;
    for (const auto& units : wanted)
        for (const i32 u : units) ++expected[u];
    for (const auto& [def, n] : expected) {
        SCOPED_TRACE(resource_def_table[def].name);
        EXPECT_GE(made[def].size(), n);
    }
}

// A U.S. gun and an I.L.A. one face each other across open ground, each
// within the other's sight: their shells go up in an arc and come down on
// the other.
TEST(DemoRosterOnTheMap, ArtilleryLobsItsShellsOntoWhatItFiresAt) {
    Scenario world(7);
    if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
    const i32 us = world.spawn(def_find_by_name("US_Artillery"), 2700, 4300, 0, 1);
    const i32 ila = world.spawn(def_find_by_name("ILA_Artillery"), 3300, 4300, 2048, 2);
    ASSERT_GT(us, 0);
    ASSERT_GT(ila, 0);
    // Each holds its ground and fires on what comes within reach.
    for (const i32 gun : {us, ila}) object_table[gun].process = ai_state_handler_of(STATE_WAIT_AND_DEFEND);
    const i32 us_id = object_table[us].id, ila_id = object_table[ila].id;
    const i32 shell = def_find_by_name("ArtilleryShell");
    i32 lobbed = 0, highest = 0;
    for (i32 step = 0; step < 400; ++step) {
        world.run(1);
        for (i32 r = static_object_count; r < object_count; ++r) {
            if (!obj_live_row(r) || object_table[r].def != shell) continue;
            if (object_table[r].flags & OBJF_LOBBED) ++lobbed;
            highest = std::max(highest, static_cast<i32>(placement_table[r].altitude));
        }
    }
    EXPECT_GT(lobbed, 0);
    EXPECT_GT(highest, 10) << "the shells fly in an arc";
    // Both took hits (or were destroyed by them).
    for (const i32 id : {us_id, ila_id}) {
        const i32 row = obj_find_by_id(id);
        if (row > 0 && obj_live_row(row)) {
            EXPECT_LT(object_table[row].unit_health, object_table[row].max_health);
        }
    }
}

}  // namespace

}  // namespace roster_test_cpp
