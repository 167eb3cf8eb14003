/*
 * Picks which row of a mouse command table acts on the current pass. The scan takes the first row
 * that matches mouse, button and keys, then the row's kind decides whether it acts now or stays
 * quiet. HotSpotState carries the held row and its pass count from one scan to the next, so the
 * scan should run once per pass. The tint drawing afterwards uses the row that scan left behind.
 */
#include "tools/hot_spots.h"

#include <cstring>

#include "platform/input.h"
#include "tools/editor_tiles.h"

namespace {

constexpr HotSpotRow END_ROW{};
// Comparing raw bytes works because the row is seven integers with no padding. A row with an empty
// rectangle but a non-zero kind or button does not end the table.
bool end_row(const HotSpotRow& r) { return std::memcmp(&r, &END_ROW, sizeof r) == 0; }

// Row buttons are numbered as the mouse bits are: 1 left, 2 right.
i32 button_bit(const HotSpotRow& r) { return r.button == HOT_SPOT_RIGHT ? MOUSE_RIGHT : MOUSE_LEFT; }

bool keys_match(const HotSpotKind& k, const HotSpotRules& rules) {
    if (k.press == HOT_SPOT_NEVER) return false;
    if (k.key != 0 && !plat_key_down(static_cast<i32>(k.key))) return false;
    // The bound of 32 keeps the shift below within the width of `excluded`.
    for (i32 m = 0; m < rules.modifier_count && m < 32; ++m)
        if ((k.excluded >> m & 1u) && plat_key_down(static_cast<i32>(rules.modifiers[m]))) return false;
    return true;
}

const HotSpotKind* kind_of(const HotSpotRow& r, const HotSpotRules& rules) {
    return r.kind >= 0 && r.kind < rules.kind_count ? &rules.kinds[r.kind] : nullptr;
}

}  // namespace

i32 ed_hot_spot_button_bit(const HotSpotRow& row) { return button_bit(row); }

void ed_hot_spot_reset(HotSpotState* state) { *state = HotSpotState{-1, 0, -1}; }

i32 ed_hot_spot_count(const HotSpotRow* rows) {
    i32 n = 0;
    while (!end_row(rows[n])) ++n;
    return n;
}

i32 ed_hot_spot_under_mouse(const HotSpotRow* rows, const HotSpotRules& rules) {
    const i32 buttons = mouse_buttons_held | mouse_buttons_pressed;
    for (i32 i = 0; !end_row(rows[i]); ++i) {
        const HotSpotRow& r = rows[i];
        if (!(buttons & button_bit(r))) continue;
        if (mouse_x < r.x1 || mouse_x > r.x2 || mouse_y < r.y1 || mouse_y > r.y2) continue;
        const HotSpotKind* k = kind_of(r, rules);
        if (k && keys_match(*k, rules)) return i;
    }
    return -1;
}

i32 ed_hot_spot_scan(const HotSpotRow* rows, const HotSpotRules& rules, HotSpotState* state) {
    // Cleared first, so that a pass without an acting row shows no tint.
    state->tint_row = -1;
    const i32 row = ed_hot_spot_under_mouse(rows, rules);
    if (row < 0) {
        state->held_row = -1;
        state->held_passes = 0;
        return -1;
    }
    const HotSpotRow& r = rows[row];
    const bool pressed = (mouse_buttons_pressed & button_bit(r)) != 0;
    // A fresh press starts the count; sliding onto another row while held
    // starts it too, without counting as a click.
    if (pressed || row != state->held_row) state->held_passes = 1;
    else ++state->held_passes;
    state->held_row = row;

    bool acts = false;
    // kind_of cannot be null here, since a row without a valid kind never matches.
    switch (kind_of(r, rules)->press) {
    case HOT_SPOT_HELD: acts = true; break;
    case HOT_SPOT_CLICKED: acts = pressed; break;
    // With repeat_after 10, a click acts on pass 1, is quiet on passes 2 to 10 and acts again from
    // pass 11.
    case HOT_SPOT_REPEATING: acts = pressed || state->held_passes > rules.repeat_after; break;
    case HOT_SPOT_BY_FLAG: acts = r.flag ? pressed : true; break;
    case HOT_SPOT_NEVER: break;
    }
    if (!acts) return -1;
    if (r.flag) state->tint_row = row;
    return row;
}

void ed_draw_hot_spot_tint(const HotSpotRow* rows, const HotSpotState& state) {
    if (state.tint_row < 0) return;
    const HotSpotRow& r = rows[state.tint_row];
    // Both corners belong to the rectangle, hence the + 1: x1 10 and x2 19 make 10 columns.
    ed_tint_rect(r.x1, r.y1, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
}
