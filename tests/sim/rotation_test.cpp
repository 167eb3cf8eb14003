#include "sim/rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace rotation_test_cpp {

namespace {

class Rotation : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        r3d_build_rotation_tables();
        r3d_build_heading_table();
    }
};

bool same_bits(const Matrix3& a, const Matrix3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal values (a zero may carry either sign).
bool same_values(const Matrix3& a, const Matrix3& b) {
    for (i32 i = 0; i < 3; ++i)
        for (i32 j = 0; j < 3; ++j)
            if (a.m[i][j] != b.m[i][j]) return false;
    return true;
}

void expect_near(const Matrix3& a, const Matrix3& b, f32 tolerance) {
    for (i32 i = 0; i < 3; ++i)
        for (i32 j = 0; j < 3; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "element " << i << j;
}

Matrix3 identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Bearings are circular: the distance between two of them the short way round.
i32 bearing_gap(i32 a, i32 b) {
    const i32 d = ((a - b) % ANGLE_UNITS + ANGLE_UNITS) % ANGLE_UNITS;
    return d > ANGLE_UNITS / 2 ? ANGLE_UNITS - d : d;
}

TEST_F(Rotation, AngleOfVectorAxesQuadrantsAndWrap) {
    struct Case {
        i32 x, y, angle;
    };
    const Case cases[] = {
        {0, 0, 0},        {5, 0, 0},         {-5, 0, 2048},   {0, -5, 1024},     {0, 5, 3072},
        {1, -1, 511},     {-1, -1, 1535},    {-1, 1, 2559},   {1, 1, 3583},      {-1000, -1, 2047},
        {-1000, 0, 2048}, {-1000, 1, 2048},  {1000, 1, 4095}, {2147483647, 1, 4095},
        {-2147483647 - 1, 0, 2048},          {0, -2147483647 - 1, 1024},
        {-2147483647 - 1, -2147483647 - 1, 1535},
    };
    for (const Case& c : cases) EXPECT_EQ(r3d_angle_of_vector(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST_F(Rotation, AngleOfVectorFollowsHeadingsRoundTheCircle) {
    // A heading a points along (cos a, -sin a): every bearing must come back
    // within a unit of the heading it was made from, and never reach 4096.
    for (i32 a = 0; a < ANGLE_UNITS; a += 7) {
        const f64 t = a * 2 * 3.14159265358979 / ANGLE_UNITS;
        const i32 x = static_cast<i32>(std::lround(std::cos(t) * 100000));
        const i32 y = static_cast<i32>(std::lround(-std::sin(t) * 100000));
        const i32 got = r3d_angle_of_vector(x, y);
        EXPECT_GE(got, 0);
        EXPECT_LT(got, ANGLE_UNITS);
        EXPECT_LE(bearing_gap(got, a), 1) << "heading " << a;
    }
}

TEST_F(Rotation, AngleOfScaledVectorDropsTinyComponents) {
    struct Case {
        f32 x, y;
        i32 angle;
    };
    const Case cases[] = {
        {0.0009f, 0.5f, 3072}, {0.5f, 0.0009f, 0},  {-0.0009f, -0.0009f, 0}, {-0.5f, 0.0f, 2048},
        {1.0f, -1.0f, 511},    {1e30f, 0.0f, 0},    {0.0f, -1e30f, 1024},     {NAN, 1.0f, 3072},
    };
    for (const Case& c : cases) EXPECT_EQ(r3d_angle_of_vector_scaled(c.x, c.y), c.angle) << c.x << "," << c.y;
}

TEST_F(Rotation, TableEntriesMatchTheBuiltMatrices) {
    for (i32 axis = AXIS_X; axis <= AXIS_Z; ++axis)
        for (i32 units : {0, 1, 650, 1024, 2048, 4095}) {
            Matrix3 built, got;
            r3d_build_rotation_matrix(&built, axis, units);
            r3d_get_rotation_matrix(&got, axis, units);
            EXPECT_TRUE(same_bits(built, got)) << "axis " << axis << " units " << units;
        }
    for (i32 axis = AXIS_X; axis <= AXIS_Z; ++axis) {
        Matrix3 zero;
        r3d_get_rotation_matrix(&zero, axis, 0);
        EXPECT_TRUE(same_values(zero, identity()));
    }
}

TEST_F(Rotation, AnglesWrapIntoTheTable) {
    struct Case {
        i32 units, entry;
    };
    const Case cases[] = {{-1, 4095}, {8191, 4095}, {-4096, 0}, {4096, 0}, {-4097, 4095},
                          {2147483647, 4095}, {-2147483647 - 1, 0}, {12345, 12345 % 4096}};
    for (const Case& c : cases) {
        Matrix3 got;
        r3d_get_rotation_matrix(&got, AXIS_Z, c.units);
        EXPECT_TRUE(same_bits(got, rotation_table_z[c.entry])) << c.units;
    }
}

TEST_F(Rotation, BuildingWrapsNegativeAnglesToAFullTurn) {
    // -4096 is a whole turn, not zero: the cosine is that of 2 pi as a float,
    // the sine a tiny non-zero value.
    Matrix3 turn, also_turn, zero;
    r3d_build_rotation_matrix(&turn, AXIS_Z, -4096);
    r3d_build_rotation_matrix(&zero, AXIS_Z, 0);
    r3d_build_rotation_matrix(&also_turn, AXIS_Z, -8192);
    EXPECT_TRUE(same_bits(turn, also_turn));
    EXPECT_NE(turn.m[0][1], 0.0f);
    EXPECT_EQ(zero.m[0][1], 0.0f);
    expect_near(turn, zero, 1e-6f);

    Matrix3 minus_one;
    r3d_build_rotation_matrix(&minus_one, AXIS_X, -1);
    EXPECT_TRUE(same_bits(minus_one, rotation_table_x[4095]));
    Matrix3 over;
    r3d_build_rotation_matrix(&over, AXIS_Y, 4096 + 300);
    EXPECT_TRUE(same_bits(over, rotation_table_y[300]));
}

TEST_F(Rotation, UnknownAxisLeavesTheMatrixAlone) {
    const Matrix3 marker = {{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}};
    for (i32 axis : {-1, 3, 99}) {
        Matrix3 m = marker;
        r3d_build_rotation_matrix(&m, axis, 100);
        EXPECT_TRUE(same_bits(m, marker));
        r3d_get_rotation_matrix(&m, axis, 100);
        EXPECT_TRUE(same_bits(m, marker));
    }
}

TEST_F(Rotation, TablesAreRotationsAndSymmetric) {
    for (i32 axis = AXIS_X; axis <= AXIS_Z; ++axis)
        for (i32 i = 1; i < ANGLE_UNITS; i += 37) {
            Matrix3 m, back, product;
            r3d_get_rotation_matrix(&m, axis, i);
            r3d_get_rotation_matrix(&back, axis, ANGLE_UNITS - i);
            // Turning back by the same angle is the transpose...
            Matrix3 transposed = m;
            r3d_transpose_matrix(&transposed);
            expect_near(transposed, back, 2e-6f);
            // ...and undoes the turn.
            r3d_multiply_matrix(&product, &m, &back);
            expect_near(product, identity(), 4e-6f);
            // Adding angles multiplies the matrices.
            Matrix3 a, b, sum;
            r3d_get_rotation_matrix(&a, axis, i);
            r3d_get_rotation_matrix(&b, axis, 1000);
            r3d_multiply_matrix(&product, &a, &b);
            r3d_get_rotation_matrix(&sum, axis, i + 1000);
            expect_near(product, sum, 4e-6f);
        }
}

TEST_F(Rotation, QuarterTurnsMoveTheAxesAsTheTableSays) {
    // Z by a quarter turn: row 0 is (c, s, 0), so +y goes to +x.
    f32 x = 0, y = 1, z = 0;
    r3d_rotate_vector(&rotation_table_z[1024], &x, &y, &z);
    EXPECT_NEAR(x, 1.0f, 1e-6f);
    EXPECT_NEAR(y, 0.0f, 1e-6f);
    EXPECT_EQ(z, 0.0f);
    // X by a quarter turn: row 1 is (0, c, s), so +z goes to +y.
    x = 0, y = 0, z = 1;
    r3d_rotate_vector(&rotation_table_x[1024], &x, &y, &z);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
    EXPECT_NEAR(z, 0.0f, 1e-6f);
    // Y by a quarter turn: row 0 is (c, 0, -s), so +z goes to -x.
    x = 0, y = 0, z = 1;
    r3d_rotate_vector(&rotation_table_y[1024], &x, &y, &z);
    EXPECT_NEAR(x, -1.0f, 1e-6f);
    EXPECT_NEAR(z, 0.0f, 1e-6f);
}

TEST_F(Rotation, RotateReadsAllInputsBeforeWriting) {
    const Matrix3 swap = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    f32 x = 1, y = 2, z = 3;
    r3d_rotate_vector(&swap, &x, &y, &z);
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, 1.0f);
}

TEST_F(Rotation, MultiplyGoesThroughATemporary) {
    const Matrix3 a = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    const Matrix3 squared = {{{30, 36, 42}, {66, 81, 96}, {102, 126, 150}}};
    Matrix3 m = a;
    r3d_multiply_matrix_in_place(&m, &m);
    EXPECT_TRUE(same_bits(m, squared));
    m = a;
    r3d_multiply_matrix(&m, &m, &m);
    EXPECT_TRUE(same_bits(m, squared));
    // The order is a x b, not b x a.
    const Matrix3 b = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const Matrix3 a_b = {{{2, 1, 3}, {5, 4, 6}, {8, 7, 9}}};
    Matrix3 other = b;
    r3d_multiply_matrix(&other, &a, &other);
    EXPECT_TRUE(same_bits(other, a_b));
}

TEST_F(Rotation, TransposeInPlace) {
    Matrix3 m = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}};
    r3d_transpose_matrix(&m);
    const Matrix3 t = {{{1, 4, 7}, {2, 5, 8}, {3, 6, 9}}};
    EXPECT_TRUE(same_bits(m, t));
}

TEST_F(Rotation, TiltMatricesComeFromTheTables) {
    r3d_init_camera_tilt();
    r3d_init_heading_tilt();
    EXPECT_TRUE(same_bits(camera_tilt_matrix, rotation_table_x[650]));
    EXPECT_TRUE(same_bits(heading_tilt_matrix, rotation_table_x[374]));
}

TEST_F(Rotation, HeadingTable) {
    struct Case {
        i32 world, screen;
    };
    // 1500: the direction is (-667, -745) in single precision; scaled in
    // double it came out (-666, -745), one unit short on screen.
    const Case cases[] = {{0, 0}, {1024, 1024}, {2048, 2048}, {3072, 3072}, {512, 673}, {1500, 1343}};
    for (const Case& c : cases) EXPECT_EQ(heading_table[c.world], c.screen) << c.world;
    // The tilt squashes north-south, so the screen heading runs ahead of the
    // world heading in the first quadrant and is symmetric about the axes.
    for (i32 h = 1; h < 1024; ++h) {
        EXPECT_GE(heading_table[h], h - 1) << h;
        EXPECT_LE(heading_table[h], 1024) << h;
        EXPECT_LE(heading_table[h], heading_table[h + 1]) << h;
        EXPECT_LE(bearing_gap(heading_table[h] + heading_table[ANGLE_UNITS - h], 0), 1) << h;
        EXPECT_LE(bearing_gap(heading_table[h] + heading_table[2048 - h], 2048), 1) << h;
    }
    EXPECT_EQ(r3d_build_heading_table(), 1);
}

TEST_F(Rotation, ScreenHeadingAxesNeedNoTilt) {
    EXPECT_EQ(r3d_screen_heading_of_vector(0, 0), 0);
    EXPECT_EQ(r3d_screen_heading_of_vector(7, 0), 0);
    EXPECT_EQ(r3d_screen_heading_of_vector(-7, 0), 2048);
    EXPECT_EQ(r3d_screen_heading_of_vector(0, -7), 1024);
    EXPECT_EQ(r3d_screen_heading_of_vector(0, 7), 3072);
    EXPECT_EQ(r3d_screen_heading_of_vector(707, -707), 673);
}

// Every machine of a network game must build the same tables. These sums were
// taken once; a change means a compiler flag or a library changed the floats.
TEST_F(Rotation, TablesAreBitForBitStable) {
    u64 table_sum = 0;
    for (const Matrix3* table : {rotation_table_x, rotation_table_y, rotation_table_z})
        for (i32 i = 0; i < ANGLE_UNITS; ++i)
            for (i32 r = 0; r < 3; ++r)
                for (i32 c = 0; c < 3; ++c) {
                    u32 bits;
                    std::memcpy(&bits, &table[i].m[r][c], 4);
                    table_sum = table_sum * 1000003u + bits;
                }
    u64 heading_sum = 0;
    for (i32 h = 0; h < ANGLE_UNITS; ++h) heading_sum = heading_sum * 1000003u + static_cast<u32>(heading_table[h]);
    EXPECT_EQ(table_sum, 655444217566277262u);
    // Moved once, when the table was built in single precision as the game's
    // other floats are (entry 1500 became 1343; no other entry changed).
    EXPECT_EQ(heading_sum, 6537218408787157340u);
}

TEST_F(Rotation, TransformWithNoAttitudeAppliesOnlyTheCameraTilt) {
    f32 x = 0, y = 0, z = 1;
    r3d_transform_object_point(&x, &y, &z, 0, 0, 0);
    const f32 t = static_cast<f32>(650 * 0.001533980787841797);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, static_cast<f32>(std::sin(static_cast<f64>(t))));
    EXPECT_EQ(z, static_cast<f32>(std::cos(static_cast<f64>(t))));
}

TEST_F(Rotation, TransformTurnsHeadingThroughTheHeadingTable) {
    // A point ahead of the object along +x, turned by heading 512, comes out
    // turned by the screen heading 673, then tilted.
    for (i32 heading : {512, 512 + 4096, 512 - 8192}) {
        f32 x = 100, y = 0, z = 0;
        r3d_transform_object_point(&x, &y, &z, 0, heading, 0);
        f32 ex = 100, ey = 0, ez = 0;
        r3d_rotate_vector(&rotation_table_z[673], &ex, &ey, &ez);
        r3d_rotate_vector(&camera_tilt_matrix, &ex, &ey, &ez);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
        EXPECT_EQ(z, ez);
    }
}

TEST_F(Rotation, TransformAppliesRollThenPitchThenHeading) {
    // M = Z(h) X(p) Y(r): the point meets the roll first.
    const i32 roll = 300, pitch = 200, heading = 1024;
    f32 x = 10, y = 20, z = 30;
    r3d_transform_object_point(&x, &y, &z, roll, heading, pitch);
    f32 ex = 10, ey = 20, ez = 30;
    r3d_rotate_vector(&rotation_table_y[roll], &ex, &ey, &ez);
    r3d_rotate_vector(&rotation_table_x[pitch], &ex, &ey, &ez);
    r3d_rotate_vector(&rotation_table_z[heading_table[heading]], &ex, &ey, &ez);
    r3d_rotate_vector(&camera_tilt_matrix, &ex, &ey, &ez);
    EXPECT_NEAR(x, ex, 1e-4f);
    EXPECT_NEAR(y, ey, 1e-4f);
    EXPECT_NEAR(z, ez, 1e-4f);
}

TEST_F(Rotation, PolygonPlane) {
    {
        // A triangle in the plane z = 5, wound counter-clockwise seen from +z.
        const f32 x[3] = {0, 4, 0}, y[3] = {0, 0, 3}, z[3] = {5, 5, 5};
        r3d_polygon_plane(x, y, z);
        EXPECT_EQ(plane_normal[0], 0.0f);
        EXPECT_EQ(plane_normal[1], 0.0f);
        EXPECT_EQ(plane_normal[2], 1.0f);
        EXPECT_EQ(plane_distance, 5.0f);
    }
    {
        // Reversed winding flips the normal; P0 away from the origin moves the distance.
        const f32 x[3] = {1, 1, 1}, y[3] = {0, 0, 2}, z[3] = {0, 2, 0};
        r3d_polygon_plane(x, y, z);
        EXPECT_EQ(plane_normal[0], -1.0f);
        EXPECT_EQ(plane_distance, -1.0f);
    }
    {
        const f32 x[3] = {0, 1, 0}, y[3] = {0, 1, 1}, z[3] = {0, 0, 1};
        r3d_polygon_plane(x, y, z);
        const f32 len = std::sqrt(plane_normal[0] * plane_normal[0] + plane_normal[1] * plane_normal[1] +
                                  plane_normal[2] * plane_normal[2]);
        EXPECT_NEAR(len, 1.0f, 1e-6f);
        EXPECT_NEAR(plane_normal[0], 1 / std::sqrt(3.0f), 1e-6f);
        EXPECT_NEAR(plane_normal[1], -1 / std::sqrt(3.0f), 1e-6f);
        EXPECT_NEAR(plane_normal[2], 1 / std::sqrt(3.0f), 1e-6f);
    }
    {
        // Corners on one line: no plane, and no NaN for the lighting.
        const f32 x[3] = {0, 1, 2}, y[3] = {0, 1, 2}, z[3] = {3, 3, 3};
        r3d_polygon_plane(x, y, z);
        EXPECT_EQ(plane_normal[0], 0.0f);
        EXPECT_EQ(plane_normal[1], 0.0f);
        EXPECT_EQ(plane_normal[2], 0.0f);
        EXPECT_EQ(plane_distance, 0.0f);
    }
}

}  // namespace

}  // namespace rotation_test_cpp
