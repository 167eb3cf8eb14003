#pragma once
// What the readers of outside model files share: the whole file in memory,
// its text cut into lines, the texture coordinate wraps, the turn of a point
// into model space and the refusal message.
#include <string>
#include <vector>

#include "host/types.h"
#include "render3d/model.h"

// The lines of a text held in memory, at most `longest` characters each: a
// longer line comes out in pieces, as a line reader with a fixed buffer
// gives it. A line stops at its first zero byte as far as the keyword tests
// are concerned (text saved as UTF-16 holds no keyword).
class ModelTextLines {
  public:
    ModelTextLines(const u8* data, u32 size, u32 longest);
    // The next line without its end, or null at the end of the text.
    const char* next();
    // Lines the text holds (a bound for any count the text claims).
    u32 count() const { return lines_; }

  private:
    const u8* data_;
    u32 size_;
    u32 at_ = 0;
    u32 longest_;
    u32 lines_ = 0;
    std::string line_;
};

// Reads a data file whole; false (and nothing) when it is missing.
bool mdl_read_source(const char* path, std::vector<u8>* out);
// Writes "Model file NAME refused: WHY" to the log; 0 for the caller to return.
i32 mdl_refuse(const char* file, const char* why);

// A texture coordinate brought into 0..1 the way the LightWave side file
// asks: above 1 take whole units off until it is at most 1, below -1 add
// them until it is at least -1, then a negative value gains 1. Computed in
// closed form, so a huge value takes no longer than a small one; a value
// that is not finite gives 0.
f32 mdl_wrap_lwo_uv(f32 value);
// The same for a scene export's texture vertex: at or below -1 whole units
// are added until it is above -1, a negative value gains 1, above 1 units
// are taken off until it is at most 1; then exactly 1 becomes 1 - 0.5/size
// and exactly 0 becomes 0.99/size (size: the image's width for u, its
// height for v).
f32 mdl_wrap_ase_uv(f32 value, i32 size);

// One turn about an axis (4096 units a turn) as a row-major 3 x 3.
void mdl_rotation(i32 axis, i32 units, f32 out[9]);
// a x b: the product of two row-major 3 x 3 (out may be either).
void mdl_multiply(const f32 a[9], const f32 b[9], f32 out[9]);
// a x b of two table turns: how a text source is turned into model space.
void mdl_orientation(i32 axis_a, i32 angle_a, i32 axis_b, i32 angle_b, f32 out[9]);
// That turn for a scene export, its mesh and its animation alike.
void mdl_ase_orientation(f32 out[9]);
// (x, y, z) turned by a row-major 3 x 3.
void mdl_turn_point(const f32 m[9], f32* x, f32* y, f32* z);

// The array of `old_count` items made `new_count` long, the old items kept
// and the new ones zero. False (nothing changed) when the block would not
// fit one allocation.
bool mdl_grow_array(void** block, i64 item_bytes, i64 old_count, i64 new_count);
template <typename T> bool mdl_grow(T*& block, i64 items_per_entry, i64 old_count, i64 new_count) {
    void* p = block;
    const bool ok = mdl_grow_array(&p, static_cast<i64>(sizeof(T)) * items_per_entry, old_count, new_count);
    block = static_cast<T*>(p);
    return ok;
}
