#include "sim/position_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "map/terrain.h"
#include "sim/objects.h"

namespace {

// Cells of 256 units: a search for the unit in the way (480 each way) reads
// a few dozen rows, and refiling a unit that crossed a border is rare. A map
// wider than the grid's 128 cells gets wider cells.
constexpr f64 CELL_SIZE = 256.0;
constexpr i32 MAX_CELLS_A_SIDE = 128;
constexpr i32 UNFILED = -1;

f64 cell_size = CELL_SIZE;
i32 columns = 1, cell_rows = 1;
// Heads of the cells' chains, row-major, then one chain for positions that
// are not numbers.
i32 heads[MAX_CELLS_A_SIDE * MAX_CELLS_A_SIDE + 1];
i32 next_in[OBJ_TABLE_ROWS], prev_in[OBJ_TABLE_ROWS], filed_cell[OBJ_TABLE_ROWS];
// The bits of the position each row was filed at, for the check that nothing
// moved unannounced (bits, so that a position that is no number compares too).
u32 filed_x[OBJ_TABLE_ROWS], filed_y[OBJ_TABLE_ROWS];
// One bit per row for a search's gathering (all clear between searches).
u64 met[(OBJ_TABLE_ROWS + 63) / 64];
bool live = false;
bool stale = false;
// Every row below this one is filed. A row taken high in a player's block
// raises the count of rows in use past rows nobody ever filed; they are
// filed at the next search.
i32 filed_below = 0;
i64 stealth_bound = 0;

i64 stealth_of(i32 row) {
    const i64 s = object_table[row].stealth;
    return s < 0 ? -s : s;
}

i32 odd_cell() { return columns * cell_rows; }

// The cell column (or row) of a coordinate; everything beyond the grid goes
// to its edge, which keeps the order of coordinates, so a search box reaching
// past the edge still meets what stands out there.
i32 axis_cell(f64 v, i32 n) {
    if (!(v >= 0.0)) return 0;
    const f64 c = v / cell_size;
    return c >= static_cast<f64>(n) ? n - 1 : static_cast<i32>(c);
}

i32 cell_of(f32 x, f32 y) {
    if (std::isnan(x) || std::isnan(y)) return odd_cell();
    return axis_cell(x, columns) + axis_cell(y, cell_rows) * columns;
}

void unlink(i32 row) {
    const i32 c = filed_cell[row];
    if (c == UNFILED) return;
    if (prev_in[row] >= 0) next_in[prev_in[row]] = next_in[row];
    else heads[c] = next_in[row];
    if (next_in[row] >= 0) prev_in[next_in[row]] = prev_in[row];
    filed_cell[row] = UNFILED;
}

void file(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 c = cell_of(p.x, p.y);
    filed_x[row] = std::bit_cast<u32>(p.x);
    filed_y[row] = std::bit_cast<u32>(p.y);
    if (filed_cell[row] == c) return;
    unlink(row);
    filed_cell[row] = c;
    prev_in[row] = -1;
    next_in[row] = heads[c];
    if (next_in[row] >= 0) prev_in[next_in[row]] = row;
    heads[c] = row;
}

void file_all() {
    // A map of n cells is n * 320 units a side.
    const f64 width = static_cast<f64>(map_width_cells > 0 ? map_width_cells : 1) * 320.0;
    const f64 height = static_cast<f64>(map_height_cells > 0 ? map_height_cells : 1) * 320.0;
    cell_size = std::max(CELL_SIZE, std::ceil(std::max(width, height) / MAX_CELLS_A_SIDE));
    columns = std::clamp(static_cast<i32>(std::ceil(width / cell_size)), 1, MAX_CELLS_A_SIDE);
    cell_rows = std::clamp(static_cast<i32>(std::ceil(height / cell_size)), 1, MAX_CELLS_A_SIDE);
    std::fill(heads, heads + odd_cell() + 1, -1);
    std::fill(std::begin(filed_cell), std::end(filed_cell), UNFILED);
    stealth_bound = 0;
    for (i32 r = obj_used_rows() - 1; r >= 0; --r) {
        file(r);
        stealth_bound = std::max(stealth_bound, stealth_of(r));
    }
    filed_below = obj_used_rows();
    stale = false;
}

// Files the rows that came into use since the last filing without ever
// being filed. A row is only unfiled again by file_all, so rows below the
// mark stay filed whatever the count of rows in use does meanwhile.
void file_rows_come_into_use() {
    const i32 used = obj_used_rows();
    for (i32 r = filed_below; r < used; ++r) {
        if (filed_cell[r] == UNFILED) file(r);
        stealth_bound = std::max(stealth_bound, stealth_of(r));
    }
    if (used > filed_below) filed_below = used;
}

// A position written without obj_index_moved would hide its row from the
// searches: with checks on, stop at once rather than let a search miss it.
// Every search walks every row here, so the walk compares plain words.
void check_current() {
#ifndef NDEBUG
    for (i32 r = 0, used = obj_used_rows(); r < used; ++r) {
        const PlacementRecord& p = placement_table[r];
        const bool moved = std::bit_cast<u32>(p.x) != filed_x[r] || std::bit_cast<u32>(p.y) != filed_y[r];
        if (filed_cell[r] == UNFILED || moved) {
            std::fprintf(stderr, "position index: row %d moved without obj_index_moved\n", r);
            std::abort();
        }
        if (stealth_of(r) > stealth_bound) {
            std::fprintf(stderr, "position index: row %d took a stealth without obj_index_stealth_set\n", r);
            std::abort();
        }
    }
#endif
}

}  // namespace

void obj_index_open() {
    live = true;
    file_all();
}

void obj_index_close() { live = false; }

bool obj_index_live() { return live; }

void obj_index_moved(i32 row) {
    if (!live || stale || row < 0 || row >= OBJ_TABLE_ROWS) return;
    file(row);
}

i64 obj_index_stealth_bound() {
    if (stale) file_all();
    else if (live) file_rows_come_into_use();
    return stealth_bound;
}

void obj_index_stealth_set(i32 row) {
    if (live && row >= 0 && row < OBJ_TABLE_ROWS) stealth_bound = std::max(stealth_bound, stealth_of(row));
}

void obj_index_rows_rewritten() {
    if (live) stale = true;
}

i32 obj_index_rows_near(f64 x, f64 y, f64 reach, i32* out) {
    i32 n = 0;
    const i32 used = obj_used_rows();
    if (stale) file_all();
    file_rows_come_into_use();
    check_current();
    if (std::isnan(x) || std::isnan(y) || std::isnan(reach)) {
        for (i32 r = 0; r < used; ++r) out[n++] = r;
        return n;
    }
    // Each row stands in one chain only, so marking the rows met in a bit
    // per row and reading the marks back upward gives them in order without
    // a sort; reading clears the marks for the next search.
    const i32 c0 = axis_cell(x - reach, columns), c1 = axis_cell(x + reach, columns);
    const i32 r0 = axis_cell(y - reach, cell_rows), r1 = axis_cell(y + reach, cell_rows);
    i32 low = OBJ_TABLE_ROWS, high = -1;
    const auto mark = [&](i32 r) {
        met[r >> 6] |= u64{1} << (r & 63);
        low = std::min(low, r);
        high = std::max(high, r);
    };
    for (i32 cy = r0; cy <= r1; ++cy)
        for (i32 cx = c0; cx <= c1; ++cx)
            for (i32 r = heads[cx + cy * columns]; r >= 0; r = next_in[r])
                if (r < used) mark(r);
    for (i32 r = heads[odd_cell()]; r >= 0; r = next_in[r])
        if (r < used) mark(r);
    if (high < 0) return 0;
    for (i32 w = low >> 6; w <= high >> 6; ++w) {
        for (u64 bits = met[w]; bits != 0; bits &= bits - 1) out[n++] = (w << 6) + std::countr_zero(bits);
        met[w] = 0;
    }
    return n;
}
