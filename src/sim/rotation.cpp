// Rotation tables, tilts, the heading table and the angle functions.
#include "sim/rotation.h"

#include <cfenv>
#include <cmath>

#include "sim/motion.h"

Matrix3 rotation_table_x[ANGLE_UNITS];
Matrix3 rotation_table_y[ANGLE_UNITS];
Matrix3 rotation_table_z[ANGLE_UNITS];
Matrix3 camera_tilt_matrix;
Matrix3 heading_tilt_matrix;
i32 heading_table[ANGLE_UNITS];
f32 plane_normal[3];
f32 plane_distance;

namespace {

// A little under 4096 / 2 pi, so that no bearing ever comes out as 4096.
constexpr f32 UNITS_PER_RADIAN = 651.8986206054688f;
constexpr f64 FULL_TURN_RADIANS = 6.283185307;

constexpr i32 CAMERA_TILT_UNITS = 650;
constexpr i32 HEADING_TILT_UNITS = 374;

bool tables_built;
bool camera_tilt_built;
bool heading_tilt_built;
bool heading_table_built;

// The product is rounded to a float before any sine or cosine is taken, as
// everywhere else in the game.
f32 units_to_radians(i64 units) { return static_cast<f32>(static_cast<f64>(units) * ANGLE_TO_RADIANS); }

i32 wrap_units(i32 units) {
    i32 u = units % ANGLE_UNITS;
    return u < 0 ? u + ANGLE_UNITS : u;
}

// Float to int toward zero; values an int cannot hold are held to its range
// (NaN counts as 0) instead of being undefined.
i32 trunc_to_i32(f64 v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<i32>(v);
}

// atan2 brought into one turn and scaled to units, truncated.
i32 bearing_of(f64 rise, f64 run) {
    f64 a = std::atan2(rise, run);
    if (a < 0.0) a += FULL_TURN_RADIANS;
    return trunc_to_i32(a * static_cast<f64>(UNITS_PER_RADIAN));
}

// The bearings that need no trigonometry; -1 when the vector is off the axes.
i32 axis_bearing(i32 x, i32 y) {
    if (y == 0) return x >= 0 ? 0 : 2048;
    if (x == 0) return y < 0 ? 1024 : 3072;
    return -1;
}

void ensure_tables() {
    if (!tables_built) r3d_build_rotation_tables();
}

Matrix3* table_of(i32 axis) {
    switch (axis) {
    case AXIS_X: return rotation_table_x;
    case AXIS_Y: return rotation_table_y;
    case AXIS_Z: return rotation_table_z;
    default: return nullptr;
    }
}

}  // namespace

void r3d_rotate_vector(const Matrix3* matrix, f32* x, f32* y, f32* z) {
    const f32 vx = *x, vy = *y, vz = *z;
    const auto& m = matrix->m;
    *x = m[0][0] * vx + m[0][1] * vy + m[0][2] * vz;
    *y = m[1][0] * vx + m[1][1] * vy + m[1][2] * vz;
    *z = m[2][0] * vx + m[2][1] * vy + m[2][2] * vz;
}

void r3d_multiply_matrix(Matrix3* dest, const Matrix3* a, const Matrix3* b) {
    Matrix3 product;
    for (i32 i = 0; i < 3; ++i)
        for (i32 j = 0; j < 3; ++j)
            product.m[i][j] = a->m[i][0] * b->m[0][j] + a->m[i][1] * b->m[1][j] + a->m[i][2] * b->m[2][j];
    *dest = product;
}

void r3d_multiply_matrix_in_place(Matrix3* a, const Matrix3* b) { r3d_multiply_matrix(a, a, b); }

void r3d_transpose_matrix(Matrix3* m) {
    for (i32 i = 0; i < 3; ++i)
        for (i32 j = i + 1; j < 3; ++j) {
            const f32 t = m->m[i][j];
            m->m[i][j] = m->m[j][i];
            m->m[j][i] = t;
        }
}

void r3d_build_rotation_matrix(Matrix3* dest, i32 axis, i32 units) {
    if (axis < AXIS_X || axis > AXIS_Z) return;
    i64 u = units;
    if (u >= ANGLE_UNITS) u %= ANGLE_UNITS;
    else if (u < 0) u = ANGLE_UNITS - (-u) % ANGLE_UNITS;
    const f64 t = units_to_radians(u);
    const f32 c = static_cast<f32>(std::cos(t));
    const f32 s = static_cast<f32>(std::sin(t));
    switch (axis) {
    case AXIS_X: *dest = {{{1, 0, 0}, {0, c, s}, {0, -s, c}}}; break;
    case AXIS_Y: *dest = {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}}; break;
    default: *dest = {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}}; break;
    }
}

void r3d_build_rotation_tables() {
    for (i32 i = 0; i < ANGLE_UNITS; ++i) {
        r3d_build_rotation_matrix(&rotation_table_x[i], AXIS_X, i);
        r3d_build_rotation_matrix(&rotation_table_y[i], AXIS_Y, i);
        r3d_build_rotation_matrix(&rotation_table_z[i], AXIS_Z, i);
    }
    tables_built = true;
}

void r3d_get_rotation_matrix(Matrix3* dest, i32 axis, i32 units) {
    const Matrix3* table = table_of(axis);
    if (table) *dest = table[wrap_units(units)];
}

// The tilts are kept for the life of the process, so they must never be taken
// from tables that are not built yet.
void r3d_init_camera_tilt() {
    if (camera_tilt_built) return;
    ensure_tables();
    r3d_get_rotation_matrix(&camera_tilt_matrix, AXIS_X, CAMERA_TILT_UNITS);
    camera_tilt_built = true;
}

void r3d_init_heading_tilt() {
    if (heading_tilt_built) return;
    ensure_tables();
    r3d_get_rotation_matrix(&heading_tilt_matrix, AXIS_X, HEADING_TILT_UNITS);
    heading_tilt_built = true;
}

i32 r3d_angle_of_vector(i32 x, i32 y) {
    const i32 axis = axis_bearing(x, y);
    if (axis >= 0) return axis;
    return bearing_of(-static_cast<f64>(y), static_cast<f64>(x));
}

i32 r3d_angle_of_vector_scaled(f32 x, f32 y) {
    return r3d_angle_of_vector(trunc_to_i32(x * 1000.0f), trunc_to_i32(y * 1000.0f));
}

i32 r3d_screen_heading_of_vector(i32 x, i32 y) {
    const i32 axis = axis_bearing(x, y);
    if (axis >= 0) return axis;
    r3d_init_heading_tilt();
    const f32 fx = static_cast<f32>(x);
    const f32 fy = static_cast<f32>(y);
    const f32 len = std::sqrt(fx * fx + fy * fy);
    // The screen squashes north-south distances, so y counts double before the tilt.
    f32 vx = 1000.0f * fx / len;
    f32 vy = 2000.0f * fy / len;
    f32 vz = 0.0f;
    r3d_rotate_vector(&heading_tilt_matrix, &vx, &vy, &vz);
    return bearing_of(trunc_to_i32(-vy), trunc_to_i32(vx));
}

i32 r3d_build_heading_table() {
    if (heading_table_built) return 1;
    // Single precision like every other float of the game: the sine and
    // cosine are rounded to floats before they are scaled, so a quarter turn
    // is 1000 long, not 999.99..., and the step truncates the same way.
    for (i32 h = 0; h < ANGLE_UNITS; ++h) {
        const f64 t = units_to_radians(h);
        const f32 c = static_cast<f32>(std::cos(t));
        const f32 s = static_cast<f32>(std::sin(t));
        const i32 x = trunc_to_i32(c * 1000.0f);
        const i32 y = trunc_to_i32(s * -1000.0f);
        heading_table[h] = r3d_screen_heading_of_vector(x, y);
    }
    heading_table_built = true;
    return 1;
}

void r3d_transform_object_point(f32* x, f32* y, f32* z, i32 roll, i32 heading, i32 pitch) {
    r3d_build_heading_table();
    Matrix3 m, pitch_matrix, roll_matrix;
    r3d_get_rotation_matrix(&m, AXIS_Z, heading_table[wrap_units(heading)]);
    r3d_get_rotation_matrix(&pitch_matrix, AXIS_X, pitch);
    r3d_get_rotation_matrix(&roll_matrix, AXIS_Y, roll);
    r3d_multiply_matrix_in_place(&m, &pitch_matrix);
    r3d_multiply_matrix_in_place(&m, &roll_matrix);
    r3d_init_camera_tilt();
    r3d_rotate_vector(&m, x, y, z);
    r3d_rotate_vector(&camera_tilt_matrix, x, y, z);
}

void r3d_polygon_plane(const f32* model_x, const f32* model_y, const f32* model_z) {
    const f32 dx1 = model_x[1] - model_x[0], dy1 = model_y[1] - model_y[0], dz1 = model_z[1] - model_z[0];
    const f32 dx2 = model_x[2] - model_x[0], dy2 = model_y[2] - model_y[0], dz2 = model_z[2] - model_z[0];
    f32 nx = dy1 * dz2 - dz1 * dy2;
    f32 ny = dz1 * dx2 - dx1 * dz2;
    f32 nz = dx1 * dy2 - dx2 * dy1;
    const f32 len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A face whose corners lie on one line would otherwise hand NaNs to the lighting.
    if (!(len > 0.0f)) {
        plane_normal[0] = plane_normal[1] = plane_normal[2] = 0.0f;
        plane_distance = 0.0f;
        return;
    }
    nx /= len;
    ny /= len;
    nz /= len;
    plane_normal[0] = nx;
    plane_normal[1] = ny;
    plane_normal[2] = nz;
    plane_distance = nx * model_x[0] + ny * model_y[0] + nz * model_z[0];
}

void r3d_init_fpu() {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::fesetround(FE_TONEAREST);
}
