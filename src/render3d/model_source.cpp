/*
 * Holds a data file in memory, hands its text out line by line, and normalises the texture
 * coordinates and points taken from it. ModelTextLines borrows the bytes, so the buffer filled by
 * the read must outlive it. The matrix helpers work on plain arrays of nine floats and pass
 * through Matrix3 for the rotation code. Failures come back as false, zero or null.
 */
#include "render3d/model_source.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/memory.h"
#include "sim/rotation.h"

// A limit below 1 becomes 1, because with 0 next() would never move forward.
ModelTextLines::ModelTextLines(const u8* data, u32 size, u32 longest)
    : data_(data), size_(data ? size : 0), longest_(longest > 0 ? longest : 1) {
    for (u32 i = 0; i < size_; ++i) lines_ += data_[i] == '\n';
    // Counts a last line that has no newline: "a\nb" gives 2, "a\n" gives 1.
    lines_ += size_ > 0 && data_[size_ - 1] != '\n';
}

const char* ModelTextLines::next() {
    if (at_ >= size_) return nullptr;
    u32 end = at_;
    while (end < size_ && data_[end] != '\n' && end - at_ < longest_) ++end;
    const u32 start = at_;
    // Skips the newline, but after a cut at the limit stays on the next unread character.
    at_ = end < size_ && data_[end] == '\n' ? end + 1 : end;
    u32 n = end - start;
    if (n > 0 && data_[start + n - 1] == '\r') --n;
    // The returned pointer refers to this one buffer, so the following call overwrites the text.
    line_.assign(reinterpret_cast<const char*>(data_ + start), n);
    return line_.c_str();
}

bool mdl_read_source(const char* path, std::vector<u8>* out) {
    out->clear();
    if (!plat_data_file_exists(path)) return false;
    const u32 size = plat_data_file_size(path);
    out->resize(size);
    if (size > 0 && plat_read_data_file(path, out->data()) != size) {
        out->clear();
        return false;
    }
    return true;
}

i32 mdl_refuse(const char* file, const char* why) {
    std::fprintf(stderr, "Model file %s refused: %s\n", file ? file : "(none)", why);
    return 0;
}

// A float of 2^24 or more is a whole number, so whole units taken off one at
// a time would never change it; the remainder below is what such a loop
// reaches for every value it ends on, and is exact.
f32 mdl_wrap_lwo_uv(f32 value) {
    if (!std::isfinite(value)) return 0.0f;
    f32 v = value;
    if (v > 1.0f) {
        v = std::fmod(v, 1.0f);
        if (v == 0.0f) v = 1.0f;
    } else if (v < -1.0f) {
        v = std::fmod(v, 1.0f);
        // Keeps whole negatives at -1, so -2 ends as 0 after the gain below, while -1.25 ends as
        // 0.75.
        if (v == 0.0f) v = -1.0f;
    }
    if (v < 0.0f) v += 1.0f;
    return v;
}

f32 mdl_wrap_ase_uv(f32 value, i32 size) {
    if (!std::isfinite(value)) return 0.0f;
    f32 v = value;
    if (v <= -1.0f) v = std::fmod(v, 1.0f) + 0.0f;  // lands in (-1, 0]; + 0 turns -0 into 0
    if (v < 0.0f) v += 1.0f;
    if (v > 1.0f) {
        v = std::fmod(v, 1.0f);
        if (v == 0.0f) v = 1.0f;
    }
    const f32 s = static_cast<f32>(size > 0 ? size : 1);
    // With size 128, 1 becomes 0.99609375, half a texel inside the edge.
    if (v == 1.0f) v = 1.0f - 0.5f / s;
    if (v == 0.0f) v = 0.99f / s;
    return v;
}

void mdl_rotation(i32 axis, i32 units, f32 out[9]) {
    Matrix3 r;
    r3d_build_rotation_matrix(&r, axis, units);
    std::memcpy(out, r.m, sizeof r.m);
}

void mdl_multiply(const f32 a[9], const f32 b[9], f32 out[9]) {
    Matrix3 ma, mb, r;
    // Working on copies lets out be the same array as a or b.
    std::memcpy(ma.m, a, sizeof ma.m);
    std::memcpy(mb.m, b, sizeof mb.m);
    r3d_multiply_matrix(&r, &ma, &mb);
    std::memcpy(out, r.m, sizeof r.m);
}

void mdl_orientation(i32 axis_a, i32 angle_a, i32 axis_b, i32 angle_b, f32 out[9]) {
    f32 a[9], b[9];
    mdl_rotation(axis_a, angle_a, a);
    mdl_rotation(axis_b, angle_b, b);
    mdl_multiply(a, b, out);
}

void mdl_ase_orientation(f32 out[9]) { mdl_orientation(AXIS_X, 1024, AXIS_Y, -1024, out); }

void mdl_turn_point(const f32 m[9], f32* x, f32* y, f32* z) {
    Matrix3 t;
    std::memcpy(t.m, m, sizeof t.m);
    r3d_rotate_vector(&t, x, y, z);
}

bool mdl_grow_array(void** block, i64 item_bytes, i64 old_count, i64 new_count) {
    // Dividing the limit avoids overflowing the product, which must fit the i32 size given to
    // plat_alloc.
    if (new_count < 0 || old_count < 0 || item_bytes <= 0 || new_count > 0x7FFFFFFF / item_bytes) return false;
    void* fresh = new_count > 0 ? plat_alloc(static_cast<i32>(new_count * item_bytes)) : nullptr;
    const i64 kept = old_count < new_count ? old_count : new_count;
    // Copies before the old block is freed; when shrinking, only the first new_count items
    // survive.
    if (fresh && *block && kept > 0) std::memcpy(fresh, *block, static_cast<size_t>(kept * item_bytes));
    plat_free(block);
    *block = fresh;
    return true;
}
