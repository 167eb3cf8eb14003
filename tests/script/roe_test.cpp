/*
 * Drives the rule table through roe_set_rule and reads it back three ways: straight from
 * roe_table, as the answer of roe_rule_allows, and as the text roe_write_rules produces. Rows are
 * addressed by index, so the tests lean on the ten default rules holding rows 0 to 9 and on a new
 * rule landing at row 10. The table, its count and the two supply values are globals, which is why
 * the fixture resets them on both sides of a test. The parameterised deploy cases build on the
 * same fixture and apply at most one rule line before asking.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/dialog.h"
#include "script/roe.h"
#include "support/harness.h"

namespace roe_test_cpp {

namespace {

class Rules : public testing::Test {
protected:
    void SetUp() override { roe_reset_defaults(); }
    void TearDown() override { roe_reset_defaults(); }
    static const RoeEntry& row(i32 i) { return roe_table[i]; }
    // Runs the writer into memory so that the exact bytes, \r\n included, can be compared. The
    // string is built after fclose because a memory stream settles its buffer and size at a flush
    // or close, and the buffer is the caller's to free.
    static std::string written() {
        char* buffer = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&buffer, &size);
        roe_write_rules(f);
        std::fclose(f);
        std::string s(buffer, size);
        std::free(buffer);
        return s;
    }
};

// The order is checked along with the content, because the category switches work by their row and
// not by their name. A rule inserted before them would move the switches.
TEST_F(Rules, TheDefaultsAreTenEnabledRules) {
    struct Default {
        const char* name;
        const char* label;
    };
    const Default defaults[] = {
        {"AllLand", "Land_Resources."},   {"AllAir", "Air_Resources."},     {"AllSea", "Sea_Resources."},
        {"Allspecops", "Special_Ops."},   {"AllLargeMissiles", "Large_Missiles."},
        {"ILA_Volcano", "Land_mines."},   {"ILA_Mine_Layer", "Sea_mines."}, {"US_NukeSiloB", "US_Nukes."},
        {"ILA_NukeSiloB", "ILA_Nukes."},  {"ILA_SCUD", "ILA_SCUDS."},
    };
    ASSERT_EQ(roe_rule_count, 10);
    for (i32 i = 0; i < 10; ++i) {
        EXPECT_STREQ(row(i).name, defaults[i].name);
        EXPECT_STREQ(row(i).label, defaults[i].label);
        EXPECT_EQ(row(i).value, 1);
    }
    EXPECT_EQ(roe_supply_amount, 0);
    EXPECT_EQ(roe_supply_damage, 0);
}

TEST_F(Rules, AResetUndoesEveryChange) {
    roe_set_rule("Air_Resources.", "AllAir", 0);
    roe_set_rule("Tank", "Tank", 0);
    roe_set_rule("SUPPLY_AMOUNT", "SUPPLY_AMOUNT", 3);
    roe_set_rule("SUPPLY_DAMAGE", "SUPPLY_DAMAGE", 40);
    roe_reset_defaults();
    EXPECT_EQ(roe_rule_count, 10);
    EXPECT_EQ(row(1).value, 1);
    // The reset has to clear the appended row as well as lower the count: "Tank" stood at row 10.
    EXPECT_STREQ(row(10).name, "");
    EXPECT_EQ(roe_supply_amount, 0);
    EXPECT_EQ(roe_supply_damage, 0);
}

TEST_F(Rules, ARuleIsFoundByNameThenByLabelElseAppended) {
    roe_set_rule("Whatever", "AllAir", 0);  // by name: the label follows the line
    EXPECT_EQ(row(1).value, 0);
    EXPECT_STREQ(row(1).label, "Whatever");
    // No row is named "AllWater", so the lookup falls back to the label and finds row 2.
    roe_set_rule("Sea_Resources.", "AllWater", 0);  // by label: the row takes the new name
    EXPECT_STREQ(row(2).name, "AllWater");
    EXPECT_EQ(row(2).value, 0);
    roe_set_rule("US_Tank", "US_Tank", 1);  // new
    ASSERT_EQ(roe_rule_count, 11);
    EXPECT_STREQ(row(10).name, "US_Tank");
    EXPECT_STREQ(row(10).label, "US_Tank");
    roe_set_rule("US_Tank", "US_Tank", 0);  // the same rule again
    EXPECT_EQ(roe_rule_count, 11);
    EXPECT_EQ(row(10).value, 0);
    // Names are compared case and all.
    roe_set_rule("us_tank", "us_tank", 1);
    // "us_tank" matches neither the name nor the label of row 10, so it becomes a rule of its own
    // at row 11.
    EXPECT_EQ(roe_rule_count, 12);
}

TEST_F(Rules, TheSupplyValuesAreSetByNameAndHeldToThePanelsRange) {
    struct Case {
        const char* name;
        i32 value, amount, damage;
    };
    // The amount is held to 0 to 4 and the damage to 0 to 100, so 9 becomes 4, 250 becomes 100 and
    // negative values become 0.
    const Case cases[] = {
        {"SUPPLY_AMOUNT", 3, 3, 0},   {"SUPPLY_AMOUNT", 9, 4, 0},    {"SUPPLY_AMOUNT", -2, 0, 0},
        {"SUPPLY_DAMAGE", 40, 0, 40}, {"SUPPLY_DAMAGE", 250, 0, 100}, {"SUPPLY_DAMAGE", -1, 0, 0},
    };
    for (const Case& c : cases) {
        roe_reset_defaults();
        roe_set_rule("x", c.name, c.value);
        EXPECT_EQ(roe_supply_amount, c.amount) << c.name << " " << c.value;
        EXPECT_EQ(roe_supply_damage, c.damage) << c.name << " " << c.value;
        // A supply line takes no row in the table; the count stays at the ten defaults.
        EXPECT_EQ(roe_rule_count, 10);
    }
    // Only the name says which value: a label of that name is an ordinary rule.
    roe_set_rule("SUPPLY_AMOUNT", "Other", 2);
    EXPECT_EQ(roe_supply_amount, 0);
    EXPECT_EQ(roe_rule_count, 11);
}

TEST_F(Rules, LongNamesAndLabelsAreCutAndStillFindTheirRow) {
    const std::string name(100, 'N'), label(80, 'L');
    roe_set_rule(label.c_str(), name.c_str(), 0);
    ASSERT_EQ(roe_rule_count, 11);
    EXPECT_EQ(std::strlen(row(10).name), 63u);
    EXPECT_EQ(std::strlen(row(10).label), 63u);
    // The second call passes the full 100 and 80 characters again. It finds row 10 only if they
    // are cut to 63 before the comparison; otherwise the count would go to 12.
    roe_set_rule(label.c_str(), name.c_str(), 1);
    EXPECT_EQ(roe_rule_count, 11);
    EXPECT_EQ(row(10).value, 1);
    EXPECT_EQ(roe_rule_allows(name.c_str(), 1), 1);
}

TEST_F(Rules, TheTableHolds310Rules) {
    ExitGuard exits;
    host_dialog_reset();
    host_dialog_force_headless(true);
    // The defaults hold rows 0 to 9, so this adds Unit10 to Unit309 and fills the last row.
    // Unit310 below is the first rule without room, and it ends the program with code 1 after a
    // dialog.
    for (i32 i = roe_rule_count; i < ROE_MAX_RULES; ++i) {
        const std::string n = "Unit" + std::to_string(i);
        roe_set_rule(n.c_str(), n.c_str(), 0);
    }
    EXPECT_EQ(roe_rule_count, ROE_MAX_RULES);
    // Known rules still change at the limit.
    roe_set_rule("Unit300", "Unit300", 1);
    EXPECT_EQ(exit_code_of([] { roe_set_rule("Unit310", "Unit310", 0); }), 1);
    EXPECT_STREQ(host_dialog_last_text(), "To Many Rules Of Engagement");
    host_dialog_force_headless(false);
}

// One question to roe_rule_allows. The answer is compared as returned and not as a yes or no, so a
// rule value of 7 is expected back as 7.
struct AllowCase {
    const char* change_label;  // a rule line applied first; null none
    const char* change_name;
    i32 change_value;
    const char* name;
    i32 category;
    i32 allowed;
};

// The category numbers do not follow the row order: 1 answers to row 0 (land), 3 to row 1 (air), 2
// to row 2 (sea), 4 to row 3 (special ops) and 9 to row 4 (large missiles).
const AllowCase allow_cases[] = {
    // Without rule lines everything is allowed.
    {nullptr, nullptr, 0, "US_Tank", 1, 1},
    {nullptr, nullptr, 0, "ILA_SCUD", 9, 1},
    {nullptr, nullptr, 0, "Scud_Missile_Package", 9, 1},
    // A category switch refuses its category whatever the name.
    {"Air_Resources.", "AllAir", 0, "US_Apache", 3, 0},
    {"Air_Resources.", "AllAir", 0, "US_Tank", 1, 1},
    {"Land_Resources.", "AllLand", 0, "US_Tank", 1, 0},
    {"Sea_Resources.", "AllSea", 0, "US_Boat", 2, 0},
    {"Special_Ops.", "Allspecops", 0, "US_Seal", 4, 0},
    // Changed by its label, a switch still works by its row.
    {"Air_Resources.", "NoPlanes", 0, "US_Apache", 3, 0},
    // Large missiles off: their category and the named launchers and packages.
    {"Large_Missiles.", "AllLargeMissiles", 0, "Any", 9, 0},
    {"Large_Missiles.", "AllLargeMissiles", 0, "Scud_Missile_Package", 7, 0},
    {"Large_Missiles.", "AllLargeMissiles", 0, "NukeShooter", 1, 0},
    {"Large_Missiles.", "AllLargeMissiles", 0, "nukeshooter", 1, 1},
    {"Large_Missiles.", "AllLargeMissiles", 0, "US_Tank", 1, 1},
    // A single rule forbids its type inside an enabled category.
    {"Land_mines.", "ILA_Volcano", 0, "ILA_Volcano", 1, 0},
    {"US_Tank", "US_Tank", 0, "US_Tank", 1, 0},
    {"US_Tank", "US_Tank", 0, "US_Tank2", 1, 1},
    // Any other value answers as it stands.
    {"US_Tank", "US_Tank", 7, "US_Tank", 1, 7},
};

class Allows : public Rules, public testing::WithParamInterface<AllowCase> {};

TEST_P(Allows, TheDeployTest) {
    const AllowCase& c = GetParam();
    // The name decides whether a line is applied. For "NoPlanes" the label finds row 1, which is
    // renamed and set to 0, and category 3 is still refused.
    if (c.change_name) roe_set_rule(c.change_label, c.change_name, c.change_value);
    EXPECT_EQ(roe_rule_allows(c.name, c.category), c.allowed);
}

// Cases are reported by their index from 0, so a failure in TheDeployTest/7 is the Special_Ops.
// line.
INSTANTIATE_TEST_SUITE_P(Table, Allows, testing::ValuesIn(allow_cases));

// The package's own row says 1 and the answer is still 0: a single rule can forbid a type but
// cannot outweigh the switch that covers it.
TEST_F(Rules, WithLargeMissilesOffAPackageRuleCannotAllowIt) {
    roe_set_rule("Scud_Missile_Package", "Scud_Missile_Package", 1);
    roe_set_rule("Large_Missiles.", "AllLargeMissiles", 0);
    EXPECT_EQ(roe_rule_allows("Scud_Missile_Package", 7), 0);
}

TEST_F(Rules, WrittenRulesKeepTheDefaultsAndTheDisabledOthers) {
    roe_set_rule("Air_Resources.", "AllAir", 0);
    roe_set_rule("US_Tank", "US_Tank", 1);
    roe_set_rule("US_Jeep", "US_Jeep", 0);
    roe_set_rule("x", "SUPPLY_AMOUNT", 2);
    roe_set_rule("x", "SUPPLY_DAMAGE", 30);
    // A default rule is written whatever its value, an added one only when it is off. US_Tank at 1
    // is left out without loss, since a type with no rule is allowed anyway. Each line gives
    // label, name and value, the argument order of roe_set_rule, and the supply lines carry their
    // own name in both places although they were set with the label "x".
    EXPECT_EQ(written(),
              "\r\n;;;RULES OF ENGAGEMENT\r\n"
              "RULEOFENGAGEMENT Land_Resources. AllLand 1\r\n"
              "RULEOFENGAGEMENT Air_Resources. AllAir 0\r\n"
              "RULEOFENGAGEMENT Sea_Resources. AllSea 1\r\n"
              "RULEOFENGAGEMENT Special_Ops. Allspecops 1\r\n"
              "RULEOFENGAGEMENT Large_Missiles. AllLargeMissiles 1\r\n"
              "RULEOFENGAGEMENT Land_mines. ILA_Volcano 1\r\n"
              "RULEOFENGAGEMENT Sea_mines. ILA_Mine_Layer 1\r\n"
              "RULEOFENGAGEMENT US_Nukes. US_NukeSiloB 1\r\n"
              "RULEOFENGAGEMENT ILA_Nukes. ILA_NukeSiloB 1\r\n"
              "RULEOFENGAGEMENT ILA_SCUDS. ILA_SCUD 1\r\n"
              "RULEOFENGAGEMENT US_Jeep US_Jeep 0\r\n"
              "RULEOFENGAGEMENT SUPPLY_AMOUNT SUPPLY_AMOUNT 2\r\n"
              "RULEOFENGAGEMENT SUPPLY_DAMAGE SUPPLY_DAMAGE 30\r\n"
              "\r\n\r\n");
}

}  // namespace

}  // namespace roe_test_cpp
