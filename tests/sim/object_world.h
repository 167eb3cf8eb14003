#pragma once
// A clean object world for the table and spawn tests: empty tables in the play
// regime of a single-player game, and a few definitions made on the spot.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/arrival_queue.h"
#include "ai/pad_claims.h"
#include "map/editor_state.h"
#include "net/net_state.h"
#include "render3d/lights.h"
#include "shell/shell_words.h"
#include "sim/command_lists.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"
#include "sim/spawn.h"
#include "ui/selection.h"

inline void reset_object_world() {
    obj_reset_tables();
    obj_reset_spawn_state();
    std::memset(lodgement_table, 0, sizeof lodgement_table);
    lodgements_placed = 1;
    lodgements_changed = 0;
    mission_editor_active = 0;
    map_editor_active = 0;
    net_state = NET_STATE_OFF;
    net_local_player_id = 0;
    net_reset_player_tables();
    mission_started_networked = 0;
    skirmish_active = 0;
    camera_follow_mode = 0;
    camera_followed_row = 0;
    command_list_camera_row = 0;
    hud_selected_unit = -1;
    hud_selection_active = 0;
    hud_multi_selection_count = 0;
    pad_claim_table = PadClaimTable{};
    ai_reset_arrival_queue();
    std::memset(light_table, 0, sizeof light_table);
    for (i32 d = 0; d < resource_def_count; ++d) std::memset(&resource_def_table[d], 0, sizeof(ResourceDef));
    resource_def_count = 0;
}

// Adds a definition and returns its index; index 0 is taken by a blank one
// first, as it means "none" everywhere.
inline i32 add_def(const char* name, i32 type, i32 armor = 0, f32 speed = 0.0f) {
    if (resource_def_count == 0) {
        std::memset(&resource_def_table[0], 0, sizeof(ResourceDef));
        resource_def_count = 1;
    }
    i32 i = resource_def_count++;
    ResourceDef& d = resource_def_table[i];
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.name, name, DEF_NAME_SIZE - 1);
    d.graphic = GFX_IMAGE;
    d.type = type;
    d.armor_class = armor;
    d.speed = speed;
    d.visual_range = 128;
    d.stealth_factor = 100;
    d.obj_zoom = 1.0f;
    d.alt_delta_2 = 6;
    d.building_list = -1;
    d.player = -1;
    for (i32 s = 0; s < DEF_ORDNANCE_SLOTS; ++s) {
        d.shot_count[s] = 1;
        d.slot_p5[s] = 100;
    }
    return i;
}

// Puts player ids into the four slots and makes this machine slot `local`
// (0..3) of a game started networked.
inline void start_network_game(i32 local, i32 state = NET_STATE_HOST) {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) net_player_id_table[s] = 1000 + s;
    net_local_player_id = 1000 + local;
    net_state = state;
    mission_started_networked = 1;
}

struct ObjectWorld : ::testing::Test {
    void SetUp() override { reset_object_world(); }
    void TearDown() override { reset_object_world(); }
};
