// The demo's tileset resource files as the mission editor meets them: each
// reads into the global list with the kinds of graphic it promises, a
// resource from it is added, placed and written as a mission, and the game's
// own loader reads that mission back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "demo_definitions.h"
#include "host/dialog.h"
#include "map/editor_state.h"
#include "map/mission_load.h"
#include "sim/objects.h"
#include "sim/spawn.h"
#include "tools/editor_resources.h"
#include "tools/mission_writer.h"

namespace editor_tilesets_test_cpp {

namespace {

// Works in editor mode on top of the base fixture: SetUp copies the data and empties the
// definition tables first, then clears the editor's and the objects' state. TearDown runs the
// other way round, releasing the editor's resources, objects and models before the base empties
// the tables.
class DemoEditorTilesets : public DemoDefinitions {
  protected:
    void SetUp() override {
        DemoDefinitions::SetUp();
        host_dialog_reset();
        // Headless dialogs let a test count the messages and read the last one instead of putting
        // them on screen.
        host_dialog_force_headless(true);
        mission_editor_active = 1;
        obj_reset_tables();
        object_count = static_object_count = 0;
        resource_def_count = 0;
    }
    void TearDown() override {
        ed_free_global_resources();
        obj_reset_tables();
        object_count = static_object_count = 0;
        mdl_free_all();
        mission_editor_active = 0;
        // The tests leave this global at the last tileset they tried, so it goes back to 1 for
        // whatever runs next.
        ed_tileset = 1;
        host_dialog_reset();
        host_dialog_force_headless(false);
        DemoDefinitions::TearDown();
    }
    static i32 count_kind(bool (*test)(const ResourceDef&)) {
        i32 n = 0;
        for (i32 i = 0; i < editor_global_resource_count; ++i)
            n += test(editor_global_resource_table[i]) ? 1 : 0;
        return n;
    }
    // Gives the first match in the global list, or -1 when the name is missing, so callers must
    // check for >= 0 before using it as an index.
    static i32 global_index(const char* name) {
        for (i32 i = 0; i < editor_global_resource_count; ++i)
            if (std::strcmp(editor_global_resource_table[i].name, name) == 0) return i;
        return -1;
    }
};

bool is_model(const ResourceDef& d) {
    return (d.graphic & GFX_MODEL) != 0;
}
// The whole word must equal GFX_IMAGE, where is_model tests a single bit; an image whose pixels
// did not load is not counted.
bool is_image(const ResourceDef& d) {
    return d.graphic == GFX_IMAGE && d.link_image[0].pixels;
}
bool has_icon(const ResourceDef& d) {
    return d.icon.pixels != nullptr;
}

TEST_F(DemoEditorTilesets, EachTilesetReadsWithoutAMessage) {
    struct Case {
        i32 tileset;
        const char* scenery;
        bool models, images, packages;
    } cases[] = {{1, "DesertRock", false, true, false},
                 {2, "SnowRock", false, true, true},
                 {3, "JunglePine", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tileset);
        ed_tileset = c.tileset;
        // Clears the previous tileset's messages, so the count below belongs to this one alone.
        host_dialog_reset();
        host_dialog_force_headless(true);
        ASSERT_EQ(ed_load_global_resources(), 0);
        EXPECT_EQ(host_dialog_count(), 0) << host_dialog_last_text();
        EXPECT_GE(global_index("None"), 0);
        EXPECT_GE(global_index(c.scenery), 0);
        // Checks both ways: tileset 1 promises no models, so a single one there fails just as a
        // missing one does for tileset 3.
        EXPECT_EQ(count_kind(is_model) > 0, c.models);
        EXPECT_EQ(count_kind(is_image) > 0, c.images);
        EXPECT_EQ(package_count > PACKAGE_RESERVED, c.packages);
        if (c.tileset == 2) EXPECT_GT(ed_count_package_name_uses("Field_Gun"), 0);
        if (c.tileset == 3) EXPECT_GT(count_kind(has_icon), 0);
    }
}

TEST_F(DemoEditorTilesets, AMissionWrittenOnEachTilesetLoadsInTheGame) {
    struct Case {
        i32 tileset;
        const char* unit;
    } cases[] = {{1, "DesertRock"}, {2, "Light_Tank"}, {3, "Jet"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ed_tileset = c.tileset;
        ASSERT_EQ(ed_load_global_resources(), 0);
        // Starts the mission's list afresh, so "None" goes in first as row 0 and the unit second
        // as row 1, the definition spawned below.
        resource_def_count = 0;
        for (const char* name : {"None", c.unit}) {
            ed_current_global_resource = global_index(name);
            ASSERT_GE(ed_current_global_resource, 0) << name;
            ed_add_mission_resource();
        }
        const i32 row = obj_spawn(1, 640, 480, 0, nullptr, 0, 1);
        ASSERT_GT(row, 0);
        // The count of 2 and the name "Placed" mark this object, so it can be recognised after the
        // reload.
        object_table[row].unit_count = 2;
        std::snprintf(object_table[row].name_flag, sizeof object_table[row].name_flag, "Placed");
        ASSERT_EQ(ed_write_mission_file("data\\missions\\edited.mis"), 1);

        // Empties the lists, definitions and objects, so whatever is found afterwards can only
        // have come from the written file.
        ed_free_global_resources();
        def_unload_all();
        resource_def_count = 0;
        obj_reset_tables();
        object_count = static_object_count = 0;
        // Definitions come before the objects, whose def indexes resource_def_table in the search
        // below.
        def_parse_file("data\\missions\\edited.mis", 0);
        def_load_lodgements_from("data\\missions\\edited.mis");
        ASSERT_EQ(object_count >= 1, true);
        // Searches by definition name, object name and count together, so the test does not depend
        // on which row the loader picks.
        bool found = false;
        for (i32 r = 0; r < object_count; ++r)
            if (object_table[r].def > 0 &&
                std::strcmp(resource_def_table[object_table[r].def].name, c.unit) == 0 &&
                std::strcmp(object_table[r].name_flag, "Placed") == 0 && object_table[r].unit_count == 2)
                found = true;
        EXPECT_TRUE(found);
        def_unload_all();
        obj_reset_tables();
        object_count = static_object_count = 0;
    }
}

} // namespace

}  // namespace editor_tilesets_test_cpp
