/*
 * Checks predicates that sort game objects and their definitions into kinds, such as infantry,
 * satellite or supply. Each case fills one definition and one table row through place(), then
 * every predicate in both name tables is run, and its answer is compared with the names the case
 * expects to be true. A second test takes a row that matches several kinds at once and expects no
 * from every row predicate as soon as its definition link or the index itself is invalid. All of
 * this works on global tables, so the fixture resets the entries it uses before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "ai/behaviour_transport.h"
#include "ai/behaviour_wait.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

namespace resource_kinds_test_cpp {

namespace {

// A predicate by name; the row ones take a row, the others a definition.
struct NamedTest {
    // Must match the spelling in the expected sets exactly. A misspelt name there is never looked
    // up, so the predicate it was meant for is silently expected to answer 0.
    const char* name;
    i32 (*test)(i32);
};

// Both tables share one function type, so the compiler can't catch a predicate listed in the wrong
// one; it would be handed a row number as a definition number, or the reverse.
const NamedTest row_tests[] = {
    {"land_with_slot2_flag", def_is_land_with_slot2_flag},
    {"moving_to_parent", def_is_moving_to_parent},
    {"infantry", def_is_infantry},
    {"satellite", def_is_satellite},
    {"barrier_or_morale", def_is_barrier_or_morale},
    {"kind37_on_water", def_is_kind37_on_water},
    {"building_or_silo", def_is_building_or_silo},
    {"kind37", def_is_kind37},
    {"unit_or_land_barrier", def_is_unit_or_land_barrier},
    {"supply", def_is_supply},
    {"unit_building_or_barrier", def_is_unit_building_or_barrier},
    {"land_sea_air", def_is_land_sea_air},
    {"fixed_land_object", def_is_fixed_land_object},
};

const NamedTest def_tests[] = {
    {"kind_is_infantry", def_kind_is_infantry},
    {"type_unit_building_or_mobile_supply", def_type_is_unit_building_or_mobile_supply},
    {"type_unit_building_or_barrier", def_type_is_unit_building_or_barrier},
};

// Filled with designated initializers, which must follow the declaration order, so moving a field
// here means reordering the cases too.
struct Case {
    const char* what;
    i32 type;
    i32 armor;
    f32 speed;
    // Only the sign seems to matter in the cases: 1 turns off the slot 2 and moving-to-parent
    // answers, while 0 and -2 leave them on.
    i16 altitude = 0;
    u32 flags = 0;
    // The cases expect kind37_on_water for 9 and 10, but not for this default or for 99, which
    // stands for a bad class.
    i32 terrain = 3;
    i32 slot2_weapon = 0;
    i32 slot2_flags = 0;
    ObjectProcess process = nullptr;
    // Lets a case describe an interrupted object: with the wait state in process and the parent
    // move saved here, moving_to_parent is still expected.
    ObjectProcess saved = nullptr;
    std::set<std::string> row_true = {};
    // Depends on type, armour and speed alone, since these predicates never see the row. The
    // airborne tank therefore keeps the same set as the one on the ground.
    std::set<std::string> def_true = {};
};

// Expected of land and sea types alike. Special forces lack land_sea_air, so that case spells out
// its names instead.
const std::set<std::string> UNIT_TYPES = {"unit_or_land_barrier", "unit_building_or_barrier", "land_sea_air"};
// The two names can part: a supply truck with speed 3 earns only the first, a land barrier only
// the second.
const std::set<std::string> UNIT_DEF = {"type_unit_building_or_mobile_supply", "type_unit_building_or_barrier"};

// Takes the base set by value, so the insert changes a copy and the shared constants stay as they
// are for the next case.
std::set<std::string> with(std::set<std::string> a, std::initializer_list<std::string> more) {
    a.insert(more);
    return a;
}

class KindPredicates : public ::testing::Test {
  protected:
    static constexpr i32 ROW = 40;
    static constexpr i32 DEF = 1;
    void SetUp() override {
        resource_def_table[0] = ResourceDef{};
        resource_def_table[DEF] = ResourceDef{};
        // Covers entry 0 and DEF, so the definition under test lies below the used count.
        resource_def_count = 2;
        object_table[ROW] = ObjectRecord{};
        placement_table[ROW] = PlacementRecord{};
    }
    void TearDown() override {
        resource_def_table[DEF] = ResourceDef{};
        resource_def_count = 0;
        object_table[ROW] = ObjectRecord{};
        // Set after the reset, so the row ends up without a definition whatever a fresh record
        // holds in this field.
        object_table[ROW].def = -1;
        placement_table[ROW] = PlacementRecord{};
    }
    void place(const Case& c) {
        ResourceDef& d = resource_def_table[DEF];
        d.type = c.type;
        d.armor_class = c.armor;
        d.speed = c.speed;
        ObjectRecord& o = object_table[ROW];
        // One test places many cases in the same row, so the whole record is cleared first;
        // otherwise a process or flag from the previous case could leak into the next.
        o = ObjectRecord{};
        o.def = DEF;
        o.flags = c.flags;
        o.terrain = c.terrain;
        // The slot 2 answer needs both parts: weapon 3 with flags 2 gives yes, but weapon 3 with
        // flags 1, or weapon 0 with flags 2, gives no.
        o.slot_weapon[2] = c.slot2_weapon;
        o.slot_flags[2] = c.slot2_flags;
        o.process = c.process;
        o.saved_process = c.saved;
        placement_table[ROW].altitude = c.altitude;
    }
};

TEST_F(KindPredicates, ByTypeArmorAndState) {
    // Several cases differ from a neighbour in a single input, so a failure points to the
    // condition at fault. A name left out of a set is a claim too: that predicate must answer 0.
    const Case cases[] = {
        {.what = "tank with a ground-to-air slot", .type = DEF_TYPE_LAND, .armor = 5, .speed = 2,
         .slot2_weapon = 3, .slot2_flags = 2, .row_true = with(UNIT_TYPES, {"land_with_slot2_flag"}),
         .def_true = UNIT_DEF},
        {.what = "tank in the air", .type = DEF_TYPE_LAND, .armor = 5, .speed = 2, .altitude = 1,
         .slot2_weapon = 3, .slot2_flags = 2, .row_true = UNIT_TYPES, .def_true = UNIT_DEF},
        {.what = "tank whose slot 2 lacks the flag", .type = DEF_TYPE_LAND, .armor = 5, .speed = 2,
         .slot2_weapon = 3, .slot2_flags = 1, .row_true = UNIT_TYPES, .def_true = UNIT_DEF},
        {.what = "tank with slot 2 empty", .type = DEF_TYPE_LAND, .armor = 5, .speed = 2, .slot2_weapon = 0,
         .slot2_flags = 2, .row_true = UNIT_TYPES, .def_true = UNIT_DEF},
        {.what = "boat", .type = DEF_TYPE_SEA, .armor = 5, .speed = 2, .slot2_weapon = 3, .slot2_flags = 2,
         .row_true = UNIT_TYPES, .def_true = UNIT_DEF},
        {.what = "soldier", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY, .speed = 1, .row_true = with(UNIT_TYPES, {"infantry"}),
         .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "coupled soldier", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_COUPLED, .speed = 1,
         .row_true = with(UNIT_TYPES, {"infantry"}), .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "wader on land", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_WADER, .speed = 1, .terrain = 3,
         .row_true = with(UNIT_TYPES, {"infantry", "kind37"}), .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "wader in the ocean", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_WADER, .speed = 1, .terrain = 10,
         .row_true = with(UNIT_TYPES, {"infantry", "kind37", "kind37_on_water"}),
         .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "wader on the beach", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_WADER, .speed = 1, .terrain = 9,
         .row_true = with(UNIT_TYPES, {"infantry", "kind37", "kind37_on_water"}),
         .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "wader on a bad terrain class", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_WADER, .speed = 1, .terrain = 99,
         .row_true = with(UNIT_TYPES, {"infantry", "kind37"}), .def_true = with(UNIT_DEF, {"kind_is_infantry"})},
        {.what = "satellite", .type = DEF_TYPE_SATELLITE, .armor = ARMOR_SATELLITE, .speed = 0, .row_true = {"satellite"}},
        {.what = "flagged satellite", .type = DEF_TYPE_GENERIC, .armor = 0, .speed = 0, .flags = OBJF_SATELLITE,
         .row_true = {"satellite"}},
        {.what = "barrier", .type = DEF_TYPE_BARRIER, .armor = 0, .speed = 0, .row_true = {"barrier_or_morale"}},
        {.what = "morale", .type = DEF_TYPE_MORALE, .armor = 0, .speed = 0, .row_true = {"barrier_or_morale"}},
        {.what = "building", .type = DEF_TYPE_BUILDING, .armor = 4, .speed = 0,
         .row_true = {"building_or_silo", "unit_building_or_barrier"}, .def_true = UNIT_DEF},
        {.what = "land base", .type = DEF_TYPE_LANDBASE, .armor = 4, .speed = 0,
         .row_true = {"building_or_silo", "unit_building_or_barrier"}, .def_true = UNIT_DEF},
        {.what = "silo", .type = DEF_TYPE_GENERIC, .armor = ARMOR_SILO, .speed = 0, .row_true = {"building_or_silo"}},
        {.what = "supply dump", .type = DEF_TYPE_SUPPLY, .armor = 0, .speed = 0, .row_true = {"supply"}},
        {.what = "supply truck", .type = DEF_TYPE_SUPPLY, .armor = 0, .speed = 3, .row_true = {"supply"},
         .def_true = {"type_unit_building_or_mobile_supply"}},
        {.what = "land barrier", .type = DEF_TYPE_LANDBARRIER, .armor = 0, .speed = 0,
         .row_true = {"unit_or_land_barrier", "unit_building_or_barrier"},
         .def_true = {"type_unit_building_or_barrier"}},
        {.what = "special forces", .type = DEF_TYPE_SPECOPS, .armor = 5, .speed = 1,
         .row_true = {"unit_or_land_barrier", "unit_building_or_barrier"}, .def_true = UNIT_DEF},
        {.what = "fixed gun", .type = DEF_TYPE_GENERIC, .armor = ARMOR_FIXED, .speed = 0, .row_true = {"fixed_land_object"}},
        {.what = "fixed post", .type = DEF_TYPE_GENERIC, .armor = ARMOR_EMPLACEMENT, .speed = 0, .row_true = {"fixed_land_object"}},
        {.what = "land object without armour class", .type = DEF_TYPE_LAND, .armor = 0, .speed = 5,
         .row_true = with(UNIT_TYPES, {"fixed_land_object"}), .def_true = UNIT_DEF},
        {.what = "land object that cannot move", .type = DEF_TYPE_LAND, .armor = 5, .speed = 0,
         .row_true = with(UNIT_TYPES, {"fixed_land_object"}), .def_true = UNIT_DEF},
        {.what = "moving to its parent", .type = DEF_TYPE_GENERIC, .armor = 0, .speed = 0,
         .process = ai_state_move_parent, .row_true = {"moving_to_parent"}},
        {.what = "interrupted on its way to its parent", .type = DEF_TYPE_GENERIC, .armor = 0, .speed = 0,
         .altitude = -2, .process = ai_state_wait_for_orders, .saved = ai_state_move_parent,
         .row_true = {"moving_to_parent"}},
        {.what = "flying to its parent", .type = DEF_TYPE_GENERIC, .armor = 0, .speed = 0, .altitude = 1,
         .process = ai_state_move_parent},
    };
    for (const Case& c : cases) {
        place(c);
        // Compares with exactly 1 or 0, so a predicate that returned some other non-zero value for
        // yes would fail.
        for (const auto& t : row_tests)
            EXPECT_EQ(t.test(ROW), c.row_true.count(t.name) ? 1 : 0) << c.what << ": " << t.name;
        for (const auto& t : def_tests)
            EXPECT_EQ(t.test(DEF), c.def_true.count(t.name) ? 1 : 0) << c.what << ": " << t.name;
    }
}

TEST_F(KindPredicates, FreeRowsAndBadIndicesAreNo) {
    // With a valid definition this row would count as infantry, satellite, moving to its parent
    // and more, so the zeros below can't come from a blank record.
    Case everything{.what = "all", .type = DEF_TYPE_LAND, .armor = ARMOR_INFANTRY_WADER, .speed = 0, .flags = OBJF_SATELLITE, .terrain = 10,
                    .slot2_weapon = 3, .slot2_flags = 2, .process = ai_state_move_parent};
    place(everything);
    object_table[ROW].def = -1;  // a free row or a part row
    for (const auto& t : row_tests) {
        EXPECT_EQ(t.test(ROW), 0) << t.name;
        // -1 and OBJ_TABLE_ROWS lie just outside either end of the table; the extremes catch index
        // arithmetic that overflows before the range check.
        for (i32 row : {-1, OBJ_TABLE_ROWS, INT_MIN, INT_MAX}) EXPECT_EQ(t.test(row), 0) << t.name << row;
    }
    // The row number is valid here but the definition stored in it is one past the last, so
    // checking only for negative values would not be enough.
    object_table[ROW].def = RESOURCE_DEF_MAX;
    for (const auto& t : row_tests) EXPECT_EQ(t.test(ROW), 0) << t.name;
    for (const auto& t : def_tests)
        for (i32 def : {-1, RESOURCE_DEF_MAX, INT_MIN, INT_MAX}) EXPECT_EQ(t.test(def), 0) << t.name << def;
}

}  // namespace

}  // namespace resource_kinds_test_cpp
