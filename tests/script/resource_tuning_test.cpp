// The resource tuning file: records made by tests/script/fixtures/make_tuning.py
// (python's struct module, at the documented offsets) tune the definitions of
// their name, and the objects already placed are brought in line with them.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/archive_writer.h"
#include "platform/files.h"
#include "script/resource_tuning.h"
#include "sim/object_world.h"
#include "support/harness.h"

namespace resource_tuning_test_cpp {

namespace {

// The iterators copy the bytes unformatted, so zero bytes and whitespace in the records survive. A
// file that can't be opened gives an empty string rather than an error.
std::string fixture(const char* name) {
    std::ifstream in(std::string(DUNMERE_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a temporary folder, two definitions named Tank, a depot and a gunship. The usual
// order is to place an object, put a tuning file, load it, then compare the definitions and the
// placed object.
struct ResourceTuning : ObjectWorld {
    TempFolder folder;
    i32 tank = 0, tank_2 = 0, depot = 0, heli = 0;

    void SetUp() override {
        ObjectWorld::SetUp();
        // Archive state outlives a test, so it is reset here and again in TearDown; otherwise the
        // archive one test loads could supply files to the next.
        plat_reset_archive();
        tank = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        depot = add_def("Depot", DEF_TYPE_BUILDING);
        // The same type loaded again, as a network game loads it per player.
        tank_2 = add_def("Tank", DEF_TYPE_LAND, 3, 2.0f);
        heli = add_def("Gunship", DEF_TYPE_AIR, 3, 4.0f);
        // These two values give an untuned depot its strength: 300 per unit before loading. The
        // three links also show in the tuned maximum, 3 * 500 = 1500.
        resource_def_table[depot].damage_link_count = 3;
        resource_def_table[depot].shield[0] = 20;
    }
    void TearDown() override {
        plat_reset_archive();
        ObjectWorld::TearDown();
    }
    // The fixture's own name is dropped: its bytes go to the one path the loader reads, so this
    // must run before trig_load_resource_tuning.
    void put(const char* name) { folder.write("data/missions/resource.tun", fixture(name)); }
    static i32 place(i32 def, i32 x = 300, i32 y = 300) { return obj_spawn(def, x, y, 0, nullptr, 0, SIDE_OTHER); }
};

TEST_F(ResourceTuning, TheCodecReadsAndWritesThePythonRecordsByteForByte) {
    const std::string file = fixture("tanks_and_depot.tun");
    // Stops the test before the raw reads below could run past a missing or short fixture. A
    // record is 164 bytes, so three make 492.
    ASSERT_EQ(file.size(), 3u * TUNING_RECORD_SIZE);
    const u8* bytes = reinterpret_cast<const u8*>(file.data());
    TuningRecord r{};
    trig_decode_tuning_record(bytes, &r);
    EXPECT_STREQ(r.name, "Tank");
    EXPECT_STREQ(r.counter_unit, "Gunship");
    EXPECT_EQ(r.counter_value, 7);
    EXPECT_EQ(r.shield[0], 40);
    EXPECT_EQ(r.shield[1], 3);
    EXPECT_EQ(r.ordnance_second[4], 15);
    EXPECT_EQ(r.ordnance_fourth[0], 21);
    EXPECT_EQ(r.shot_count[2], 4);
    EXPECT_EQ(r.ordnance_first[0], 1);
    EXPECT_EQ(r.armor_class, 5);
    EXPECT_EQ(r.max_children, 4);
    for (i32 k = 0; k < 3; ++k) {
        const u8* in = bytes + k * TUNING_RECORD_SIZE;
        trig_decode_tuning_record(in, &r);
        // The buffer starts zeroed, so a byte the encoder leaves unwritten matches only if the
        // fixture has zero there.
        u8 out[TUNING_RECORD_SIZE] = {};
        trig_encode_tuning_record(r, out);
        EXPECT_EQ(std::memcmp(out, in, TUNING_RECORD_SIZE), 0) << "record " << k;
    }
}

TEST_F(ResourceTuning, WithoutTheFileNothingChanges) {
    const i32 row = place(tank);
    // The snapshots are taken after placing the tank, so whatever spawning changes isn't counted
    // as the loader's work.
    std::vector<ResourceDef> defs(resource_def_table, resource_def_table + resource_def_count);
    const ObjectRecord before = object_table[row];
    trig_load_resource_tuning();
    for (i32 d = 0; d < resource_def_count; ++d)
        EXPECT_EQ(std::memcmp(&defs[d], &resource_def_table[d], sizeof(ResourceDef)), 0) << "definition " << d;
    EXPECT_EQ(std::memcmp(&before, &object_table[row], sizeof(ObjectRecord)), 0);
}

TEST_F(ResourceTuning, EveryDefinitionOfTheNameIsTunedAndPlacedUnitsFollow) {
    const i32 row = place(tank);
    put("tanks_and_depot.tun");
    trig_load_resource_tuning();
    // Both Tank definitions are checked because a loader that stopped at the first matching name
    // would leave tank_2 untuned.
    for (i32 def : {tank, tank_2}) {
        const ResourceDef& d = resource_def_table[def];
        EXPECT_STREQ(d.counter_unit_name, "Gunship");
        EXPECT_EQ(d.counter_unit_value, 7);
        EXPECT_EQ(d.shield[0], 40);
        EXPECT_EQ(d.shield[1], 3);
        EXPECT_EQ(d.armor_class, 5);
        EXPECT_EQ(d.max_children, 4);
        // The expected values rise with the slot, so a shifted or swapped slot shows up: slot 4
        // expects 11 + 4 = 15 for its second number. The flag is set for slot 0 alone.
        for (i32 s = 0; s < TUNING_SLOTS; ++s) {
            EXPECT_EQ(d.slot_p2[s], 11 + s);
            EXPECT_EQ(d.slot_p4[s], 21 + s);
            EXPECT_EQ(d.shot_count[s], 2 + s);
            EXPECT_EQ(d.slot_flags[s], s == 0 ? 1 : 0);
            // The third and fifth numbers are not tuned.
            EXPECT_EQ(d.slot_p5[s], 100);
        }
    }
    const ObjectRecord& o = object_table[row];
    // A placed object holds its own slot values and strength, so tuning the definition isn't
    // enough. Its unit_health is worked out, not copied: a shield[0] of 40 gives 50 here, while
    // shield_2 takes shield[1] as it is.
    for (i32 s = 0; s < TUNING_SLOTS; ++s) EXPECT_EQ(o.slot_p2[s], 11 + s);
    EXPECT_EQ(o.unit_health, 50);
    EXPECT_EQ(o.shield_2, 3);
    EXPECT_EQ(o.max_health, 50);
    // "Nobody" names no definition: the helicopter keeps its values.
    EXPECT_STREQ(resource_def_table[heli].counter_unit_name, "");
    // The gunship appears in the tank's record as its counter unit, which must not count as a
    // record for the gunship itself.
    EXPECT_EQ(resource_def_table[heli].shield[0], 0);
}

TEST_F(ResourceTuning, APartRecordAtTheEndIsIgnored) {
    put("partial.tun");  // 200 bytes: a whole tank record and 36 bytes of the depot's
    trig_load_resource_tuning();
    EXPECT_EQ(resource_def_table[tank].shield[0], 40);
    // 20 is the value from SetUp, so the 36 leftover bytes were not filled out and applied.
    EXPECT_EQ(resource_def_table[depot].shield[0], 20);
}

TEST_F(ResourceTuning, APlacedBuildingIsAsStrongAsOneBuiltAfterwards) {
    const i32 before = place(depot);
    ASSERT_EQ(object_table[before].unit_health, 300);
    // Losses and damage already suffered are set before loading, since bringing the strength up to
    // date must not repair the building.
    object_table[before].units_lost = 1;
    object_table[before].unit_damage = 17;
    put("tanks_and_depot.tun");
    trig_load_resource_tuning();
    const ObjectRecord& o = object_table[before];
    EXPECT_EQ(o.unit_health, 500);
    EXPECT_EQ(o.shield_2, 2);
    EXPECT_EQ(o.max_health, 1500);
    EXPECT_EQ(o.units_lost, 1);
    EXPECT_EQ(o.unit_damage, 17);
    // This depot is spawned from the tuned definition, which checks that the loader and obj_spawn
    // arrive at the same strength.
    const ObjectRecord& later = object_table[place(depot, 600, 600)];
    EXPECT_EQ(later.unit_health, o.unit_health);
    EXPECT_EQ(later.max_health, o.max_health);
    EXPECT_EQ(later.shield_2, o.shield_2);
}

TEST_F(ResourceTuning, AFileInTheArchiveIsReadToo) {
    const i32 row = place(depot);
    const std::string bytes = fixture("tanks_and_depot.tun");
    // The member points into bytes, which must stay alive until the archive is written. No loose
    // tuning file is put in the folder, so the values can come from the archive alone.
    const ArchiveMemberSource member{RESOURCE_TUNING_PATH, bytes.data(), static_cast<u32>(bytes.size())};
    ASSERT_EQ(plat_write_archive("data\\bigfile.dat", &member, 1), 1);
    plat_load_archive("data\\bigfile.dat");
    ASSERT_EQ(archive_on, 1);
    trig_load_resource_tuning();
    EXPECT_EQ(resource_def_table[tank].shield[0], 40);
    EXPECT_EQ(object_table[row].unit_health, 500);
}

TEST_F(ResourceTuning, NamesThatFillTheirFieldAreEndedWithinIt) {
    // 31 letters plus the terminator take 32 bytes. The shield of 5 below shows that a name this
    // long still finds its definition.
    const i32 longest = add_def(std::string(31, 'L').c_str(), DEF_TYPE_LAND);
    put("full_names.tun");
    trig_load_resource_tuning();
    const ResourceDef& d = resource_def_table[longest];
    EXPECT_EQ(d.shield[0], 5);
    // Without a terminator inside the field, strlen would run on into the members after it and
    // give more than 31.
    EXPECT_EQ(std::strlen(d.counter_unit_name), 31u);
    EXPECT_EQ(d.counter_unit_value, 3);
}

TEST_F(ResourceTuning, StrengthPastTheRangeStopsAtItsEnd) {
    const i32 row = place(depot);
    put("huge_shield.tun");
    trig_load_resource_tuning();
    // The maximum is several times the unit's strength, so it needs its own limit: three times
    // INT_MAX would overflow even after unit_health had been capped.
    EXPECT_EQ(object_table[row].unit_health, INT_MAX);
    EXPECT_EQ(object_table[row].max_health, INT_MAX);
    // A depot built after loading gets its strength through obj_spawn, which has to stop at the
    // same limit.
    EXPECT_EQ(object_table[place(depot, 700, 700)].max_health, INT_MAX);
}

}  // namespace

}  // namespace resource_tuning_test_cpp
