#pragma once
// Rotation arithmetic on 3x3 single-precision matrices. Angles are integers,
// 4096 units to a turn; every rotation at run time is a copy out of a
// precomputed table, never a sine or cosine. Every machine of a network game
// must come to the same floats here: keep the operations and their order.
#include "host/types.h"

constexpr i32 ANGLE_UNITS = 4096;

// Row-major; a vector is a column, so rotating (x, y, z) by M gives
// x' = M00 x + M01 y + M02 z, and so on down the rows.
struct Matrix3 {
    f32 m[3][3];
};
static_assert(sizeof(Matrix3) == 36, "a matrix is nine 32-bit floats");

// Axis numbers of the tables: Z is the vertical axis.
constexpr i32 AXIS_X = 0;
constexpr i32 AXIS_Y = 1;
constexpr i32 AXIS_Z = 2;

// Entry i is the rotation by i units about that axis.
extern Matrix3 rotation_table_x[ANGLE_UNITS];
extern Matrix3 rotation_table_y[ANGLE_UNITS];
extern Matrix3 rotation_table_z[ANGLE_UNITS];

// The fixed tilt under which models and mount points are seen (X, 650 units).
extern Matrix3 camera_tilt_matrix;
// The tilt the heading table is built with (X, 374 units).
extern Matrix3 heading_tilt_matrix;
// Entry h is the on-screen heading of world heading h.
extern i32 heading_table[ANGLE_UNITS];

// Written by r3d_polygon_plane, read by its caller straight after the call.
extern f32 plane_normal[3];
extern f32 plane_distance;

// The three inputs are read before any is written.
void r3d_rotate_vector(const Matrix3* matrix, f32* x, f32* y, f32* z);
// dest = a x b; dest may be a or b.
void r3d_multiply_matrix(Matrix3* dest, const Matrix3* a, const Matrix3* b);
void r3d_multiply_matrix_in_place(Matrix3* a, const Matrix3* b);
void r3d_transpose_matrix(Matrix3* m);

// Fills dest from sine and cosine. Units of a turn or more are taken modulo a
// turn; a negative angle becomes a turn minus its size modulo a turn (so
// -4096 gives a full turn). Any other axis leaves dest untouched.
void r3d_build_rotation_matrix(Matrix3* dest, i32 axis, i32 units);
// Fills the three tables; called once at start-up before any model loads.
void r3d_build_rotation_tables();
// Copies the table entry for the axis and the angle wrapped into 0..4095.
// Any other axis copies nothing.
void r3d_get_rotation_matrix(Matrix3* dest, i32 axis, i32 units);

// Build the tilt matrices the first time; later calls do nothing.
void r3d_init_camera_tilt();
void r3d_init_heading_tilt();

// Bearing of a vector in 0..4095 with y growing downward: 0 along +x, 1024
// along -y (up the screen). The axis directions are exact; (0, 0) gives 0.
i32 r3d_angle_of_vector(i32 x, i32 y);
// The same on the vector times 1000, so components below 0.001 count as 0.
i32 r3d_angle_of_vector_scaled(f32 x, f32 y);
// The angle of a world direction as drawn under the heading tilt.
i32 r3d_screen_heading_of_vector(i32 x, i32 y);
// Fills heading_table once; later calls do nothing. Returns 1.
i32 r3d_build_heading_table();

// Turns a model-space point in place by an object's attitude (heading taken
// through heading_table), then by the camera tilt.
void r3d_transform_object_point(f32* x, f32* y, f32* z, i32 roll, i32 heading, i32 pitch);

// Plane of a polygon's first three model-space corners (the arrays of its
// model_x, model_y and model_z): the unit normal of (P1 - P0) x (P2 - P0) into
// plane_normal and its dot product with P0 into plane_distance. Corners on
// one line have no plane: both come out 0.
void r3d_polygon_plane(const f32* model_x, const f32* model_y, const f32* model_z);

// Round to nearest with every exception masked and none pending. Our floats
// are single-precision types throughout, so there is no precision mode to set.
void r3d_init_fpu();
