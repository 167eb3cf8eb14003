#pragma once
// Where every row stands now, filed by position, for the searches run during
// the step that must see each move made so far in it (the unit in the way,
// above all). The object grid cannot serve them: it is filed once a step and
// its staleness is part of what the terrain queries answer.
//
// The index is live only while the step walks the objects: it is filed
// afresh as the walk starts and put away when it ends. Whatever writes a
// row's x or y during that walk tells it (obj_index_moved); outside the walk
// the searches read every row as before. Builds with checks on (no NDEBUG)
// verify at each search that no row moved unannounced, and stop if one did.
#include <vector>

#include "host/types.h"
#include "sim/objects.h"

// Files every row under its position and makes the index live.
void obj_index_open();
// Puts the index away: searches walk every row again.
void obj_index_close();
bool obj_index_live();
// Call after writing a row's x or y (nothing happens while the index is not
// live).
void obj_index_moved(i32 row);
// Rows changed places wholesale (a removal shifted them): everything is
// filed again before the next search.
void obj_index_rows_rewritten();

// Puts into `out`, in ascending order, every row below obj_used_rows() whose
// position lies within `reach` of (x, y) along both axes, and perhaps a few
// more (searches keep their own exact test): rows whose position is not a
// number come along with every search, and a centre or reach that is not a
// number gives every row. Only while the index is live.
void obj_index_rows_near(f64 x, f64 y, f64 reach, std::vector<i32>& out);

// The first row, in ascending order, for which test(row) holds among the
// rows that may stand within `reach` of (x, y) along both axes; -1 when none
// does. While the index is live only those rows are tried, otherwise every
// row below obj_used_rows() is: the test must drop on its own every row
// beyond that reach, so both ways find the same row.
template <class Test>
i32 obj_first_row_near(f64 x, f64 y, f64 reach, Test&& test) {
    if (!obj_index_live()) {
        for (i32 n = 0, used = obj_used_rows(); n < used; ++n)
            if (test(n)) return n;
        return -1;
    }
    // One list kept for the common case; a search started from inside a
    // test gets its own.
    static std::vector<i32> kept;
    static bool kept_busy = false;
    std::vector<i32> own;
    std::vector<i32>& rows = kept_busy ? own : kept;
    const bool took_kept = !kept_busy;
    kept_busy = true;
    obj_index_rows_near(x, y, reach, rows);
    i32 found = -1;
    for (const i32 n : rows)
        if (test(n)) {
            found = n;
            break;
        }
    if (took_kept) kept_busy = false;
    return found;
}
