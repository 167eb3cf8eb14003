// The developer keys of the mission: supplies, the fog display and a blow
// to whatever lies under the mouse. Supplies and fog are single play only.
// The blow works for the host of a network game too, told to the others
// before it lands so that every copy takes it; a client's would be refused
// by the others (a client may only report what its own mines did), so on a
// client it does nothing rather than put that copy out of step.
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
    const bool ctrl = held(VK_CONTROL);
    if (held('K') && !held(VK_MENU) && !ctrl && net_state != NET_STATE_CLIENT) {
        const i32 row = object_under_mouse();
        if (row >= 0 && placement_table[row].side != SIDE_NEUTRAL) {
            const PlacementRecord& p = placement_table[row];
            if (net_state != NET_STATE_OFF && object_table[row].id != 0)
                net_send_damage_event(row, DEV_DAMAGE, 0, 0, -1, static_cast<i32>(p.x), static_cast<i32>(p.y));
            ai_apply_damage(row, DEV_DAMAGE, -1);
        }
    }
    if (net_state != NET_STATE_OFF) return;
    if (held(VK_F1 + 8) && ctrl && held(VK_LEFT) && plat_key_pressed('S')) side_supply_table[0] = DEV_SUPPLY;
    if (ctrl && held(VK_RIGHT) && plat_key_pressed('F')) {
        fog_display_on = !fog_display_on;
        shell_apply_fog_mode();
        fog_init_grids();
    }
}
