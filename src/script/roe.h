#pragma once
// Rules of engagement: which kinds of forces a side may deploy in a mission
// (whole categories, and single unit or package types switched on or off),
// and the two supply values that go with them.
#include <cstdio>

#include "host/types.h"

constexpr i32 ROE_MAX_RULES = 310;
constexpr i32 ROE_DEFAULT_RULES = 10;
constexpr i32 ROE_TEXT_SIZE = 64;
// The panel offers these ranges, and the supply code relies on them.
constexpr i32 ROE_SUPPLY_AMOUNT_MAX = 4;
constexpr i32 ROE_SUPPLY_DAMAGE_MAX = 100;

// Deploy categories (TYPE codes and package classes) with a switch of their own.
enum : i32 { ROE_LAND = 1, ROE_SEA = 2, ROE_AIR = 3, ROE_SPECOPS = 4, ROE_LARGEMISSILE = 9 };

struct RoeEntry {
    i32 value;                  // 0 disabled, anything else enabled
    char name[ROE_TEXT_SIZE];   // a category, or a unit type or package as the resource files spell it
    char label[ROE_TEXT_SIZE];  // shown in the panel through the translation table
};
static_assert(sizeof(RoeEntry) == 132, "a rule is 132 bytes in saved games");

// Rows 0..4 are the category switches of land, air, sea, special operations
// and large missiles, found by their row whatever their name.
extern RoeEntry roe_table[ROE_MAX_RULES];
extern i32 roe_rule_count;
extern i32 roe_supply_amount;  // SUPPLY_AMOUNT: deliveries bring (value + 1) times their load
extern i32 roe_supply_damage;  // SUPPLY_DAMAGE: percent taken off damage to supply units

// The 10 built-in rules, each with value 1; SUPPLY_AMOUNT and SUPPLY_DAMAGE 0.
void roe_reset_defaults();
// One RULEOFENGAGEMENT line: SUPPLY_AMOUNT and SUPPLY_DAMAGE set their value
// (held to the panel's range); otherwise the rule of that name, else of that
// label, else a new row takes value, label and name. Names and labels are cut
// to 63 characters. A 311th rule ends the program through the fatal path.
void roe_set_rule(const char* label, const char* name, i32 value);
// The deploy test of a unit type or package by its name (blanks written as
// '_') and its TYPE code or package class: 0 when forbidden, otherwise 1 or
// the value of its own rule.
i32 roe_rule_allows(const char* name, i32 category);
// The rules section of a mission file, lines ending in CR LF.
void roe_write_rules(FILE* file);

// --- Network games -------------------------------------------------------------

// Sends the rules' values to the other machines (message type 6) while a
// network game is on.
void roe_send_rules();
// Applies a received type-6 message of `length` bytes that the session says
// came from `sender_id`; 1 when applied, 0 when dropped whole.
i32 roe_receive_rules(const u8* message, i32 length, i32 sender_id);

// --- The rules panel -------------------------------------------------------------

struct RoePanelState {
    i32 width;        // of the list, set when the art is loaded
    i32 height;
    i32 scroll;       // pixels of the list scrolled past its top
    i32 hovered_row;  // -1 = none
};
extern RoePanelState roe_panel;

// What the panel needs of the menu pages above it: the selection sound of the
// page on screen. Installed at start-up; while null a click plays the
// built-in button sound.
struct RoePanelHooks {
    void (*play_selection_sound)();
};
extern RoePanelHooks roe_panel_hooks;

// Sets the panel's size and loads its art (in the editors also the screen
// under it).
void roe_load_panel_images(i32 width, i32 height);
void roe_free_panel_images();
// Draws and handles the panel with its top left corner at (x, y): one pass in
// the caller's frame, or a loop of its own until Esc in the editors. 1 when
// the player changed a rule or a supply value.
i32 roe_run_panel(i32 x, i32 y);
