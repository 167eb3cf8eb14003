#include "script/roe.h"

#include <cstring>

#include "platform/startup.h"

RoeEntry roe_table[ROE_MAX_RULES];
i32 roe_rule_count = 0;
i32 roe_supply_amount = 0;
i32 roe_supply_damage = 0;

namespace {

enum : i32 { ROW_LAND = 0, ROW_AIR = 1, ROW_SEA = 2, ROW_SPECOPS = 3, ROW_LARGE_MISSILES = 4 };

struct DefaultRule {
    const char* name;
    const char* label;
};

const DefaultRule default_rules[ROE_DEFAULT_RULES] = {
    {"AllLand", "Land_Resources."},
    {"AllAir", "Air_Resources."},
    {"AllSea", "Sea_Resources."},
    {"Allspecops", "Special_Ops."},
    {"AllLargeMissiles", "Large_Missiles."},
    {"ILA_Volcano", "Land_mines."},
    {"ILA_Mine_Layer", "Sea_mines."},
    {"US_NukeSiloB", "US_Nukes."},
    {"ILA_NukeSiloB", "ILA_Nukes."},
    {"ILA_SCUD", "ILA_SCUDS."},
};

// Launchers and packages that carry large missiles, refused with their category.
const char* const large_missile_names[] = {
    "Cruise_Missile_Package", "Scud_Missile_Package", "Nuke_Missile_Package",
    "ScudShooter",            "MissleShooter",        "NukeShooter",
};

// Names and labels are compared as the table keeps them, so a name too long
// for a row still finds the row it made.
struct Text {
    char s[ROE_TEXT_SIZE];
    explicit Text(const char* in) {
        std::strncpy(s, in ? in : "", ROE_TEXT_SIZE - 1);
        s[ROE_TEXT_SIZE - 1] = '\0';
    }
};

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

i32 find_by_name(const char* name) {
    for (i32 i = 0; i < roe_rule_count; ++i)
        if (std::strcmp(roe_table[i].name, name) == 0) return i;
    return -1;
}

i32 find_by_label(const char* label) {
    for (i32 i = 0; i < roe_rule_count; ++i)
        if (std::strcmp(roe_table[i].label, label) == 0) return i;
    return -1;
}

// The program starts with the built-in rules.
const bool defaults_ready = (roe_reset_defaults(), true);

}  // namespace

void roe_reset_defaults() {
    (void)defaults_ready;
    std::memset(roe_table, 0, sizeof roe_table);
    for (i32 i = 0; i < ROE_DEFAULT_RULES; ++i) {
        roe_table[i].value = 1;
        std::strcpy(roe_table[i].name, default_rules[i].name);
        std::strcpy(roe_table[i].label, default_rules[i].label);
    }
    roe_rule_count = ROE_DEFAULT_RULES;
    roe_supply_damage = 0;
    roe_supply_amount = 0;
}

void roe_set_rule(const char* label, const char* name, i32 value) {
    // The supply values come from a mission file here; they are held to what
    // the panel can set (payload 0..4, armour 0..100 percent), which the
    // supply delivery and the damage code rely on.
    if (name && std::strcmp(name, "SUPPLY_AMOUNT") == 0) {
        roe_supply_amount = clamp(value, 0, ROE_SUPPLY_AMOUNT_MAX);
        return;
    }
    if (name && std::strcmp(name, "SUPPLY_DAMAGE") == 0) {
        roe_supply_damage = clamp(value, 0, ROE_SUPPLY_DAMAGE_MAX);
        return;
    }
    const Text n(name), l(label);
    i32 row = find_by_name(n.s);
    if (row < 0) row = find_by_label(l.s);
    if (row < 0) {
        if (roe_rule_count >= ROE_MAX_RULES) plat_fatal("To Many Rules Of Engagement");
        row = roe_rule_count++;
    }
    RoeEntry& r = roe_table[row];
    r.value = value;
    std::memcpy(r.label, l.s, ROE_TEXT_SIZE);
    std::memcpy(r.name, n.s, ROE_TEXT_SIZE);
}

i32 roe_rule_allows(const char* name, i32 category) {
    const Text n(name);
    switch (category) {
    case ROE_LAND: if (roe_table[ROW_LAND].value == 0) return 0; break;
    case ROE_AIR: if (roe_table[ROW_AIR].value == 0) return 0; break;
    case ROE_SEA: if (roe_table[ROW_SEA].value == 0) return 0; break;
    case ROE_SPECOPS: if (roe_table[ROW_SPECOPS].value == 0) return 0; break;
    default: break;
    }
    if (roe_table[ROW_LARGE_MISSILES].value == 0) {
        if (category == ROE_LARGEMISSILE) return 0;
        for (const char* missile : large_missile_names)
            if (std::strcmp(n.s, missile) == 0) return 0;
    }
    const i32 row = find_by_name(n.s);
    return row < 0 ? 1 : roe_table[row].value;
}

void roe_write_rules(FILE* file) {
    if (!file) return;
    std::fputs("\r\n;;;RULES OF ENGAGEMENT\r\n", file);
    for (i32 i = 0; i < roe_rule_count; ++i) {
        const RoeEntry& r = roe_table[i];
        // An enabled rule of a single type says no more than no rule at all.
        if (i >= ROE_DEFAULT_RULES && r.value != 0) continue;
        std::fprintf(file, "RULEOFENGAGEMENT %s %s %d\r\n", r.label, r.name, r.value);
    }
    std::fprintf(file, "RULEOFENGAGEMENT SUPPLY_AMOUNT SUPPLY_AMOUNT %d\r\n", roe_supply_amount);
    std::fprintf(file, "RULEOFENGAGEMENT SUPPLY_DAMAGE SUPPLY_DAMAGE %d\r\n", roe_supply_damage);
    std::fputs("\r\n\r\n", file);
}
