// The demo radar's dish turns: its action sequence counts on as the world
// runs, and each draw poses the model's mesh at that point of its frames.
#include <gtest/gtest.h>

#include <cstring>
#include <climits>
#include <set>
#include <vector>

#include "map/res_graphics.h"
#include "render3d/model.h"
#include "sim/objects.h"
#include "sim/sequences.h"
#include "support/scenario.h"
#include "ui/world_model_pose.h"

namespace world_model_pose_test_cpp {

namespace {

u64 mesh_digest(const Mesh& m) {
    u64 h = 14695981039346656037ull;
    std::vector<u8> bytes(static_cast<size_t>(m.vertex_count) * 3 * sizeof(f32));
    std::memcpy(bytes.data(), m.vertices, bytes.size());
    for (u8 b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct RadarPoses {
    std::vector<i32> counters;
    std::vector<u64> meshes;
};

// The radar posed after each of `steps` steps of a fresh demo mission.
bool pose_radar(i32 steps, RadarPoses* out) {
    Scenario world{7};
    if (!world.load_demo_mission()) return false;
    const i32 radar = Scenario::row_named("Radar");
    if (radar < 0) return false;
    const i32 model = def_model_of_word(placement_table[radar].graphic);
    if (model < 0) return false;
    const DefGraphics& g = def_graphics_table[object_table[radar].def];
    for (i32 n = 0; n < steps; ++n) {
        world.run(1);
        view_update_model_pose(radar, model, g);
        out->counters.push_back(object_table[radar].seq_frame_2);
        out->meshes.push_back(mesh_digest(model_table[model].mesh));
    }
    return true;
}

TEST(ModelPose, TheDemoRadarDishTurnsAFullCircleAndAgain) {
    RadarPoses a, b;
    if (!pose_radar(120, &a)) GTEST_SKIP() << "no demo data set";
    ASSERT_TRUE(pose_radar(120, &b));
    EXPECT_EQ(a.meshes, b.meshes) << "the same steps posed it differently";
    // Sixteen frames, three steps to a frame (two blended in between): a turn
    // takes 48 steps, every step shows something new, and then it repeats.
    const std::set<u64> turn(a.meshes.begin() + 10, a.meshes.begin() + 58);
    EXPECT_EQ(turn.size(), 48u);
    for (size_t n = 10; n + 48 < a.meshes.size(); ++n) EXPECT_EQ(a.meshes[n], a.meshes[n + 48]) << n;
    EXPECT_NE(a.counters.front(), a.counters[1]) << "the sequence does not count";
}

class RadarPose : public ::testing::Test {
protected:
    Scenario world{7};
    i32 radar = -1, model = -1;
    const DefGraphics* g = nullptr;
    void SetUp() override {
        if (!world.load_demo_mission()) GTEST_SKIP() << "no demo data set";
        radar = Scenario::row_named("Radar");
        ASSERT_GE(radar, 0);
        model = def_model_of_word(placement_table[radar].graphic);
        ASSERT_GE(model, 0);
        g = &def_graphics_table[object_table[radar].def];
        world.run(5);
    }
};

TEST_F(RadarPose, ASecondDrawAtTheSameStepLeavesTheMeshAlone) {
    view_update_model_pose(radar, model, *g);
    EXPECT_EQ(model_table[model].transform_dirty, 1);
    EXPECT_EQ(model_table[model].last_frame_drawn, object_table[radar].seq_frame_2);
    const u64 before = mesh_digest(model_table[model].mesh);
    view_update_model_pose(radar, model, *g);
    EXPECT_EQ(model_table[model].transform_dirty, 0);
    EXPECT_EQ(mesh_digest(model_table[model].mesh), before);
    // Another object posed the shared mesh meanwhile: posed again.
    model_table[model].last_frame_drawn = -1;
    view_update_model_pose(radar, model, *g);
    EXPECT_EQ(model_table[model].transform_dirty, 1);
}

TEST_F(RadarPose, ASequenceChangeBlendsFromTheFrameShownBefore) {
    view_update_model_pose(radar, model, *g);
    i32* pose = object_table[radar].seq_state;
    const i32 held = pose[SEQ_HELD_FRAME];
    EXPECT_EQ(held, object_table[radar].seq_frame_2 / (g->actions[0].delay + 1));
    pose[SEQ_BLEND_LAST] = 3;  // the pose before showed another sequence
    object_table[radar].seq_frame_2 += 1;
    view_update_model_pose(radar, model, *g);
    EXPECT_EQ(pose[SEQ_BLEND_LAST], pose[SEQ_PLAYING]);
    EXPECT_EQ(pose[SEQ_BLEND_ORIGIN], held);
    EXPECT_EQ(pose[SEQ_BLEND_COUNT], 1);
    EXPECT_EQ(model_table[model].last_frame_drawn, -1);
    // The blend lasts one draw; then the sequence plays on from its frames.
    object_table[radar].seq_frame_2 += 1;
    view_update_model_pose(radar, model, *g);
    EXPECT_EQ(pose[SEQ_BLEND_COUNT], 0);
    EXPECT_EQ(pose[SEQ_BLEND_ORIGIN], 0);
    EXPECT_EQ(model_table[model].last_frame_drawn, object_table[radar].seq_frame_2);
}

// A definition file may give a sequence any numbers: the largest a word holds
// are posed without overflowing (the sanitizer build traps if they do).
TEST_F(RadarPose, TheLargestSequenceNumbersAFileCanGiveArePosedSafely) {
    ActionSequence& seq = def_graphics_table[object_table[radar].def].actions[0];
    const ActionSequence kept = seq;
    i32* pose = object_table[radar].seq_state;
    pose[SEQ_PLAYING] = pose[SEQ_BLEND_LAST] = pose[SEQ_BLEND_COUNT] = pose[SEQ_BLEND_ORIGIN] = 0;
    for (const i32 big : {INT_MAX, INT_MIN}) {
        seq.delay = big;
        seq.end = big;
        seq.start = big;
        object_table[radar].seq_frame_2 += 1;
        view_update_model_pose(radar, model, *g);
        EXPECT_EQ(model_table[model].last_frame_drawn, object_table[radar].seq_frame_2) << big;
    }
    seq = kept;
}

}  // namespace

}  // namespace world_model_pose_test_cpp
