// The developer keys of the mission: supplies, the fog display and a blow
// to whatever lies under the mouse. None of them works in a network game,
// where they would put one machine's world out of step with the others.
#include <initializer_list>

#include "ai/damage.h"
#include "host/keys.h"
#include "map/fog.h"
#include "net/net_state.h"
#include "platform/input.h"
#include "shell/mission_loop_internal.h"
#include "shell/shell.h"
#include "shell/shell_words.h"
#include "sim/objects.h"
#include "sim/sim_step.h"
#include "ui/hud_view_input.h"

namespace {

constexpr i32 DEV_SUPPLY = 100000;
constexpr i32 DEV_DAMAGE = 1000;

bool held(i32 vk) { return plat_key_down(vk) != 0; }

// The object the hover search found last frame, whatever its side; -1 none.
i32 object_under_mouse() {
    for (i32 word : {hud_hovered_object, hovered_fire_target, hovered_target, hovered_neutral})
        if (word > 0 && word <= object_count) return word - 1;
    return -1;
}

}  // namespace

void mission_developer_keys() {
    if (net_state != NET_STATE_OFF) return;
    const bool ctrl = held(VK_CONTROL);
    if (held(VK_F1 + 8) && ctrl && held(VK_LEFT) && plat_key_pressed('S')) side_supply_table[0] = DEV_SUPPLY;
    if (ctrl && held(VK_RIGHT) && plat_key_pressed('F')) {
        fog_display_on = !fog_display_on;
        shell_apply_fog_mode();
        fog_init_grids();
    }
    if (held('K') && !held(VK_MENU) && !ctrl) {
        const i32 row = object_under_mouse();
        if (row >= 0 && placement_table[row].side != SIDE_NEUTRAL) ai_apply_damage(row, DEV_DAMAGE, -1);
    }
}
