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
// Per row: its cell, where it stands in the packed list (or, below 0, in
// the loose list: -2 - the place there), and the bits of the position it was
// filed at (bits, so that a position that is no number compares too).
constexpr i32 loose_slot(i32 k) { return -2 - k; }
constexpr i32 loose_place(i32 slot) { return -2 - slot; }
struct Filed {
    i32 cell, slot;
    u32 x, y;
};
Filed filed[OBJ_TABLE_ROWS];
// The rows filed cell by cell, each cell's rows in ascending order, with the
// position each was filed at beside it: a search reads the cells of one row
// of the grid as one run of memory. Cell c holds the entries from
// cell_start[c] up to cell_start[c + 1]; the last cell is for positions that
// are not numbers. A row that changes cells leaves its entry behind, marked
// with row -1, and goes to the loose list, which every search reads whole;
// when that grows long, the list is packed afresh from what is filed.
struct Entry {
    i32 row;
    u32 x, y;
};
Entry packed[OBJ_TABLE_ROWS];
i32 cell_start[MAX_CELLS_A_SIDE * MAX_CELLS_A_SIDE + 2];
// A loose row with its cell's column and row (-1 for positions that are not
// numbers, which every search takes).
struct Loose {
    i32 row, column, cell_row;
};
Loose loose[OBJ_TABLE_ROWS];
i32 loose_count = 0;
constexpr i32 LOOSE_MOST = 24;
// Rows at or above this were never filed since the last filing of all, so
// the next one has only the rows below it to clear.
i32 filed_high = OBJ_TABLE_ROWS;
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

// Lays out the packed list from what is filed (positions are not read
// again), rows in ascending order within each cell, and empties the loose list.
void pack() {
    const i32 cells = odd_cell() + 1;
    std::fill(cell_start, cell_start + cells + 1, 0);
    for (i32 r = 0; r < filed_high; ++r)
        if (filed[r].cell != UNFILED) ++cell_start[filed[r].cell + 1];
    for (i32 c = 0; c < cells; ++c) cell_start[c + 1] += cell_start[c];
    // Each cell's start moves on as its rows are placed, ending at the next
    // cell's start; then all move back by one cell.
    for (i32 r = 0; r < filed_high; ++r) {
        Filed& f = filed[r];
        if (f.cell == UNFILED) continue;
        f.slot = cell_start[f.cell]++;
        packed[f.slot] = Entry{r, f.x, f.y};
    }
    for (i32 c = cells; c > 0; --c) cell_start[c] = cell_start[c - 1];
    cell_start[0] = 0;
    loose_count = 0;
}

void file(i32 row) {
    const PlacementRecord& p = placement_table[row];
    const i32 c = cell_of(p.x, p.y);
    Filed& f = filed[row];
    f.x = std::bit_cast<u32>(p.x);
    f.y = std::bit_cast<u32>(p.y);
    if (f.cell == c) {
        if (f.slot >= 0) {
            packed[f.slot].x = f.x;
            packed[f.slot].y = f.y;
        }
        return;
    }
    if (row >= filed_high) filed_high = row + 1;
    const bool odd = c == odd_cell();
    const Loose entry{row, odd ? -1 : c % columns, odd ? -1 : c / columns};
    if (f.cell != UNFILED && f.slot < 0) {
        loose[loose_place(f.slot)] = entry;
    } else {
        if (f.cell != UNFILED) packed[f.slot].row = -1;
        f.slot = loose_slot(loose_count);
        loose[loose_count++] = entry;
    }
    f.cell = c;
}

void file_all() {
    // A map of n cells is n * 320 units a side.
    const f64 width = static_cast<f64>(map_width_cells > 0 ? map_width_cells : 1) * 320.0;
    const f64 height = static_cast<f64>(map_height_cells > 0 ? map_height_cells : 1) * 320.0;
    cell_size = std::max(CELL_SIZE, std::ceil(std::max(width, height) / MAX_CELLS_A_SIDE));
    columns = std::clamp(static_cast<i32>(std::ceil(width / cell_size)), 1, MAX_CELLS_A_SIDE);
    cell_rows = std::clamp(static_cast<i32>(std::ceil(height / cell_size)), 1, MAX_CELLS_A_SIDE);
    for (i32 r = 0; r < filed_high; ++r) filed[r].cell = UNFILED;
    const i32 used = obj_used_rows();
    filed_high = used;
    stealth_bound = 0;
    for (i32 r = 0; r < used; ++r) {
        const PlacementRecord& p = placement_table[r];
        filed[r] = Filed{cell_of(p.x, p.y), 0, std::bit_cast<u32>(p.x), std::bit_cast<u32>(p.y)};
        stealth_bound = std::max(stealth_bound, stealth_of(r));
    }
    pack();
    filed_below = used;
    stale = false;
}

// Files the rows that came into use since the last filing without ever
// being filed. A row is only unfiled again by file_all, so rows below the
// mark stay filed whatever the count of rows in use does meanwhile.
void file_rows_come_into_use() {
    const i32 used = obj_used_rows();
    for (i32 r = filed_below; r < used; ++r) {
        if (filed[r].cell == UNFILED) file(r);
        stealth_bound = std::max(stealth_bound, stealth_of(r));
    }
    if (used > filed_below) filed_below = used;
}

// A position written without obj_index_moved would hide its row from the
// searches: with checks on, stop rather than let a search go on missing it.
// Walking every row at every search costs more than the searches, so each
// search checks the rows of the chains it reads and a few more in turn, and
// the close of the index checks every row once a step.
#ifndef NDEBUG
void check_row(i32 r) {
    const PlacementRecord& p = placement_table[r];
    const bool moved = std::bit_cast<u32>(p.x) != filed[r].x || std::bit_cast<u32>(p.y) != filed[r].y;
    if (filed[r].cell == UNFILED || moved) {
        std::fprintf(stderr, "position index: row %d moved without obj_index_moved\n", r);
        std::abort();
    }
    if (stealth_of(r) > stealth_bound) {
        std::fprintf(stderr, "position index: row %d took a stealth without obj_index_stealth_set\n", r);
        std::abort();
    }
    // The searches read the hot copy of the rows they meet.
    if (!obj_hot_current(r)) {
        std::fprintf(stderr, "position index: row %d has hot fields that differ from its record\n", r);
        std::abort();
    }
}

// Rows checked per search besides the ones it reads, and where the turn is.
constexpr i32 ROWS_CHECKED_IN_TURN = 32;
i32 check_turn = 0;

void check_some() {
    const i32 used = obj_used_rows();
    for (i32 k = 0; k < ROWS_CHECKED_IN_TURN && k < used; ++k) {
        if (check_turn >= used) check_turn = 0;
        check_row(check_turn++);
    }
}

void check_all() {
    for (i32 r = 0, used = obj_used_rows(); r < used; ++r) check_row(r);
}
#else
void check_row(i32) {}
void check_some() {}
void check_all() {}
#endif

// Whether a row filed at (fx, fy) can lie within `reach` of (x, y) along
// both axes. The margin keeps every row a search's own test could take by
// its own rounding; a position that is not a number always can.
bool may_lie_within(u32 fx, u32 fy, f64 x, f64 y, f64 reach) {
    const f64 dx = std::fabs(static_cast<f64>(std::bit_cast<f32>(fx)) - x);
    const f64 dy = std::fabs(static_cast<f64>(std::bit_cast<f32>(fy)) - y);
    const f64 limit = reach + 1.0;
    return !(dx > limit) & !(dy > limit);
}

}  // namespace

void obj_index_open() {
    live = true;
    file_all();
}

void obj_index_close() {
    if (live && !stale) {
        file_rows_come_into_use();
        check_all();
    }
    live = false;
}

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

i32 obj_index_rows_near_any_order(f64 x, f64 y, f64 reach, i32* out) {
    i32 n = 0;
    const i32 used = obj_used_rows();
    if (stale) file_all();
    file_rows_come_into_use();
    check_some();
    if (std::isnan(x) || std::isnan(y) || std::isnan(reach)) {
        check_all();
        for (i32 r = 0; r < used; ++r) out[n++] = r;
        return n;
    }
    // Only the rows filed near enough are kept (the filed position is the
    // row's own while whatever moves a row says so), so a search reads few rows whatever the
    // crowd, and a few of them come out in order by a short insertion; many
    // are marked in a bit per row and read back upward (each row is filed
    // once only), which clears the marks for the next search.
    if (loose_count > LOOSE_MOST) pack();
    const i32 c0 = axis_cell(x - reach, columns), c1 = axis_cell(x + reach, columns);
    const i32 r0 = axis_cell(y - reach, cell_rows), r1 = axis_cell(y + reach, cell_rows);
    const auto take_entries = [&](i32 from, i32 to) {
        for (i32 k = from; k < to; ++k) {
            const Entry& e = packed[k];
            if (e.row < 0 || e.row >= used) continue;
            check_row(e.row);
            // Written always, kept by the count: about half the rows read
            // pass, and a branch on each would guess wrong half the time.
            out[n] = e.row;
            n += may_lie_within(e.x, e.y, x, y, reach) ? 1 : 0;
        }
    };
    // The cells c0..c1 of one grid row are one run of the packed list.
    for (i32 cy = r0; cy <= r1; ++cy) take_entries(cell_start[c0 + cy * columns], cell_start[c1 + cy * columns + 1]);
    take_entries(cell_start[odd_cell()], cell_start[odd_cell() + 1]);
    for (i32 k = 0; k < loose_count; ++k) {
        const Loose& l = loose[k];
        const bool in_box = l.column < 0 || (l.column >= c0 && l.column <= c1 && l.cell_row >= r0 && l.cell_row <= r1);
        if (!in_box || l.row >= used) continue;
        check_row(l.row);
        if (may_lie_within(filed[l.row].x, filed[l.row].y, x, y, reach)) out[n++] = l.row;
    }
    return n;
}

i32 obj_index_rows_near(f64 x, f64 y, f64 reach, i32* out) {
    i32 n = obj_index_rows_near_any_order(x, y, reach, out);
    constexpr i32 INSERTION_MOST = 12;
    if (n <= INSERTION_MOST) {
        for (i32 i = 1; i < n; ++i) {
            const i32 r = out[i];
            i32 j = i;
            for (; j > 0 && out[j - 1] > r; --j) out[j] = out[j - 1];
            out[j] = r;
        }
        return n;
    }
    i32 low = OBJ_TABLE_ROWS, high = -1;
    for (i32 i = 0; i < n; ++i) {
        const i32 r = out[i];
        met[r >> 6] |= u64{1} << (r & 63);
        low = std::min(low, r);
        high = std::max(high, r);
    }
    n = 0;
    for (i32 w = low >> 6; w <= high >> 6; ++w) {
        for (u64 bits = met[w]; bits != 0; bits &= bits - 1) out[n++] = (w << 6) + std::countr_zero(bits);
        met[w] = 0;
    }
    return n;
}
