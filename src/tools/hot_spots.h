#pragma once
// The editors' mouse commands: a table of screen rectangles, each acting when
// its button is used over it with the right keys held. Each editor gives its
// own kinds (which keys a row needs, and whether it acts while held, once per
// click, or once per click and then every pass after a while).
#include "host/types.h"

// One row: the rectangle x1, y1 .. x2, y2 (inclusive), the kind, the button
// (1 left, 2 right) and the flag. An all-zero row ends a table; a row's
// index is its command number.
struct HotSpotRow {
    i32 x1, y1, x2, y2;
    i32 kind;
    i32 button;
    i32 flag;  // non-zero: the rectangle is tinted as a pressed button while it acts
};
static_assert(sizeof(HotSpotRow) == 28, "a hot-spot row is seven integers");
enum : i32 { HOT_SPOT_LEFT = 1, HOT_SPOT_RIGHT = 2 };

enum HotSpotPress : i32 {
    HOT_SPOT_NEVER,      // a kind no row may use
    HOT_SPOT_HELD,       // every pass while the button is held
    HOT_SPOT_CLICKED,    // the pass the button went down
    HOT_SPOT_REPEATING,  // clicked, and every pass once held past the repeat delay
    HOT_SPOT_BY_FLAG,    // clicked with a non-zero flag, else held
};

// What a kind asks of the keyboard: `key` held (0: no key of its own), and
// none of the editor's modifier keys whose bit is in `excluded` (bit n is
// modifiers[n] of the rules).
struct HotSpotKind {
    u32 key;
    u32 excluded;
    HotSpotPress press;
};

struct HotSpotRules {
    const u32* modifiers;
    i32 modifier_count;
    const HotSpotKind* kinds;  // indexed by a row's kind; a kind past the end never matches
    i32 kind_count;
    i32 repeat_after;  // a repeating row acts every pass once held for more passes than this
};

// The engine's memory from pass to pass.
struct HotSpotState {
    i32 held_row;     // the row the held button is on, -1 none
    i32 held_passes;  // passes it has been held there, the press counting 1
    i32 tint_row;     // the row whose rectangle shows pressed, -1 none
};

void ed_hot_spot_reset(HotSpotState* state);
// The row whose rectangle holds the mouse, whose kind's keys are held and
// whose button is down, the first in the table; -1 when none.
i32 ed_hot_spot_under_mouse(const HotSpotRow* rows, const HotSpotRules& rules);
// One pass: the row that acts now, or -1 (the first matching row does not
// act this pass, or no row matches).
i32 ed_hot_spot_scan(const HotSpotRow* rows, const HotSpotRules& rules, HotSpotState* state);
// Tints the rectangle of the row that acted, when its flag is set.
void ed_draw_hot_spot_tint(const HotSpotRow* rows, const HotSpotState& state);
// The mouse bit (platform/input.h) of a row's button.
i32 ed_hot_spot_button_bit(const HotSpotRow& row);
// The rows of a table up to its end row.
i32 ed_hot_spot_count(const HotSpotRow* rows);
