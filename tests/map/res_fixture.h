#pragma once
// A private data folder, a definition table holding a placeholder at index 0
// and one root definition "Root", and the game state the reader looks at put
// back to single play.
#include <gtest/gtest.h>

#include <string>

#include "map/editor_state.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/sound_fx.h"
#include "media/sprite.h"
#include "net/net_state.h"
#include "render3d/textures.h"
#include "shell/shell_words.h"
#include "sim/mission_state.h"
#include "sim/resource_defs.h"
#include "support/harness.h"

class ResFixture : public testing::Test {
protected:
    void SetUp() override {
        net_state = NET_STATE_OFF;
        skirmish_active = 0;
        local_player_slot = 0;
        res_loading_side = 0;
        mission_editor_active = 0;
        map_editor_active = 0;
        current_mission_number = 0;
        player_side_flag = 0;
        current_cammo_slot = -1;
        resource_def_count = 0;
        add_root("Placeholder");
        root = add_root("Root");
    }
    void TearDown() override {
        net_state = NET_STATE_OFF;
        skirmish_active = 0;
        local_player_slot = 0;
        for (auto& voice_class : unit_voice_table)
            for (UnitVoiceEntry& cell : voice_class) cell = UnitVoiceEntry{};
        resource_def_count = 0;
    }
    // A definition made the way the store makes one, without graphics.
    i32 add_root(const char* name) {
        const i32 n = resource_def_count++;
        ResourceDef& d = resource_def_table[n];
        d = ResourceDef{};
        std::snprintf(d.name, sizeof d.name, "%s", name);
        d.visual_range = 128;
        d.stealth_factor = 100;
        d.obj_zoom = 1.0f;
        d.alt_delta_2 = 6;
        d.building_list = -1;
        d.player = -1;
        for (i32& s : d.shot_count) s = 1;
        for (f32& f : d.terrain_speed) f = 1.0f;
        return n;
    }
    // Writes text as data\maps\t.res and reads it in the pass.
    void parse(const std::string& text, i32 pass = 0) {
        folder.write("data/maps/t.res", text);
        def_parse_file("data\\maps\\t.res", pass);
    }
    // A block "UNIQUE_RESOURCE name" copied from Root, with the lines.
    static std::string block(const std::string& name, const std::string& lines, const std::string& side = "") {
        return "UNIQUE_RESOURCE " + name + " " + side + "\nLINKEDRESOURCE Root\n" + lines + "\nEND_RESOURCE\n";
    }
    const ResourceDef& def(const char* name) {
        const i32 n = def_find_by_name(name);
        EXPECT_GT(n, 0) << name;
        return resource_def_table[n];
    }

    TempFolder folder;
    i32 root = 0;
};
