#include "ui/patrol_paths.h"

#include <cmath>
#include <cstring>

#include "ai/orders.h"
#include "sim/objects.h"
#include "ui/group_orders.h"
#include "ui/selection.h"

i32 hud_patrol_marker_list[PATROL_MARKER_MAX][2] = {};
i32 patrol_marker_count = 0;

i32 hud_patrol_path_table[PATROL_PATH_COUNT][PATROL_MARKER_MAX][2] = {};
i32 patrol_history_next = 0;

void hud_reset_patrol_paths() {
    patrol_history_next = 0;
    patrol_marker_count = 0;
}

const i32 (*hud_patrol_path(i32 number))[2] {
    if (number < 1 || number > PATROL_PATH_COUNT) return nullptr;
    return hud_patrol_path_table[number - 1];
}

namespace {

// Within this distance (truncated) a later point repeats an earlier one.
constexpr i32 PATROL_POINT_MERGE = 16;
// Interning looks this far back in the history.
constexpr i32 PATROL_INTERN_WINDOW = 8;

i32 wrap_index(i32 index) { return ((index % PATROL_PATH_COUNT) + PATROL_PATH_COUNT) % PATROL_PATH_COUNT; }

i32 store_points(const i32 points[PATROL_MARKER_MAX][2]) {
    const i32 index = patrol_history_next;
    std::memcpy(hud_patrol_path_table[index], points, sizeof hud_patrol_path_table[index]);
    patrol_history_next = wrap_index(index + 1);
    return index + 1;
}

}  // namespace

i32 hud_next_patrol_path_number() { return wrap_index(patrol_history_next) + 1; }

void hud_store_patrol_path() {
    i32 count = patrol_marker_count < 0 ? 0 : patrol_marker_count > PATROL_MARKER_MAX ? PATROL_MARKER_MAX : patrol_marker_count;
    for (i32 i = count; i < PATROL_MARKER_MAX; ++i) hud_patrol_marker_list[i][0] = hud_patrol_marker_list[i][1] = 0;
    for (i32 i = 0; i < count; ++i) {
        i32 j = i + 1;
        while (j < count) {
            const f64 dx = hud_patrol_marker_list[j][0] - hud_patrol_marker_list[i][0];
            const f64 dy = hud_patrol_marker_list[j][1] - hud_patrol_marker_list[i][1];
            if (static_cast<i64>(std::sqrt(dx * dx + dy * dy)) > PATROL_POINT_MERGE) {
                ++j;
                continue;
            }
            // The later point goes; the rest move down over it.
            std::memmove(hud_patrol_marker_list[j], hud_patrol_marker_list[j + 1],
                         sizeof hud_patrol_marker_list[0] * static_cast<size_t>(PATROL_MARKER_MAX - 1 - j));
            hud_patrol_marker_list[PATROL_MARKER_MAX - 1][0] = hud_patrol_marker_list[PATROL_MARKER_MAX - 1][1] = 0;
            --count;
        }
    }
    patrol_history_next = wrap_index(patrol_history_next);
    store_points(hud_patrol_marker_list);
    patrol_marker_count = 0;
}

i32 hud_intern_patrol_path(const i32 points[PATROL_MARKER_MAX][2]) {
    patrol_history_next = wrap_index(patrol_history_next);
    const i32 start = wrap_index(patrol_history_next - PATROL_INTERN_WINDOW);
    for (i32 k = 0; k < PATROL_INTERN_WINDOW; ++k) {
        const i32 index = wrap_index(start + k);
        // All 16 points count, not only the first eight: a path that differs
        // only late is another path, and taking it for the stored one would
        // send the unit round the wrong points (on the machine that interned
        // it, while the sender's unit walks the right ones).
        if (std::memcmp(hud_patrol_path_table[index], points, sizeof hud_patrol_path_table[index]) == 0) return index + 1;
    }
    return store_points(points);
}

void hud_add_patrol_marker(i32 x, i32 y) {
    if (patrol_marker_count < 0) patrol_marker_count = 0;
    if (patrol_marker_count >= PATROL_MARKER_MAX) return;
    hud_patrol_marker_list[patrol_marker_count][0] = x;
    hud_patrol_marker_list[patrol_marker_count][1] = y;
    ++patrol_marker_count;
}

void hud_lay_patrol_point(i32 x, i32 y, i32 keep_open) {
    hud_add_patrol_marker(x, y);
    if (keep_open && patrol_marker_count < PATROL_MARKER_MAX) return;
    if (patrol_marker_count > 1) --patrol_marker_count;
    const i32 number = hud_next_patrol_path_number();
    if (hud_multi_selection_count) {
        hud_order_group_patrol(hud_multi_selection_count);
    } else if (hud_selected_unit >= 0 && hud_selected_unit < obj_used_rows()) {
        // A patrol takes the unit out of any attack wave it was part of.
        object_table[hud_selected_unit].attack_wave = -1;
        object_table[hud_selected_unit].order_serial = 0;
        order_ack_voice = 1;
        hud_give_player_order(hud_selected_unit, number, 0, 0, ORDER_PATROL);
    }
    hud_store_patrol_path();
    hud_send_group_order();
    hud_command_mode = 0;
    attack_mode = 0;
    patrol_marker_count = 0;
}
