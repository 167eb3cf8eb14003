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
// verify that no row moved unannounced, and stop if one did: each search
// the rows it reads and a few others in turn, the close every row.
#include <type_traits>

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

// The largest stealth, either sign, of any row below obj_used_rows(): a
// search whose reach grows with the stealth of what it looks for takes its
// reach from it. Whatever sets a stealth during the walk says so
// (obj_index_stealth_set); lowering one needs no word. Only while the index
// is live.
i64 obj_index_stealth_bound();
void obj_index_stealth_set(i32 row);

// Puts into `out` (room for OBJ_TABLE_ROWS), in ascending order, every row
// below obj_used_rows() whose position lies within `reach` of (x, y) along
// both axes, and perhaps a few more (searches keep their own exact test):
// an axis of a row's position that is not a number rules the row out on
// neither axis (both such, it comes along with every search), and a centre
// or reach that is not a number gives every row. Gives the count.
// Only while the index is live.
i32 obj_index_rows_near(f64 x, f64 y, f64 reach, i32* out);
// The same rows in no particular order (each once).
i32 obj_index_rows_near_any_order(f64 x, f64 y, f64 reach, i32* out);

// What obj_first_row_near does to the rows it will try before it tries them.
struct ObjNoWarm {
    void operator()(i32) const {}
};
// Which rows obj_first_row_near may leave untried: none.
struct ObjNoDrop {
    bool operator()(i32) const { return false; }
};

// The first row, in ascending order, for which test(row) holds among the
// rows that may stand within `reach` of (x, y) along both axes; -1 when none
// does. While the index is live only those rows are tried, otherwise every
// row below obj_used_rows() is: the test must drop on its own every row
// beyond that reach, so both ways find the same row. While the index is live
// warm(row) is called for every row to be tried before the first test: a
// search that reads records far apart starts their loads there (it must
// change nothing). drop(row), asked then too, names rows whose test would
// surely fail and change nothing: it must only read, and whatever the tests
// change must not change its answer for another row. Those rows are left out
// before the rest are put in order, so a search that drops nearly every row
// sorts only the few it tries; the rest are tried in ascending order as before.
template <class Test, class Warm = ObjNoWarm, class Drop = ObjNoDrop>
i32 obj_first_row_near(f64 x, f64 y, f64 reach, Test&& test, Warm&& warm = Warm{}, Drop&& drop = Drop{}) {
    // Room for a search started from inside another search's test, twice.
    constexpr i32 DEPTH = 3;
    static i32 rows[DEPTH][OBJ_TABLE_ROWS];
    static i32 depth = 0;
    if (!obj_index_live() || depth >= DEPTH) {
        for (i32 n = 0, used = obj_used_rows(); n < used; ++n)
            if (test(n)) return n;
        return -1;
    }
    i32* const mine = rows[depth++];
    i32 count = 0;
    if constexpr (std::is_same_v<std::decay_t<Drop>, ObjNoDrop>) {
        count = obj_index_rows_near(x, y, reach, mine);
        for (i32 i = 0; i < count; ++i) warm(mine[i]);
    } else {
        const i32 gathered = obj_index_rows_near_any_order(x, y, reach, mine);
        for (i32 i = 0; i < gathered; ++i) warm(mine[i]);
        for (i32 i = 0; i < gathered; ++i) {
            const i32 r = mine[i];
            if (drop(r)) continue;
            // Insertion into the ascending run kept at the front.
            i32 j = count++;
            for (; j > 0 && mine[j - 1] > r; --j) mine[j] = mine[j - 1];
            mine[j] = r;
        }
    }
    i32 found = -1;
    for (i32 i = 0; i < count && found < 0; ++i)
        if (test(mine[i])) found = mine[i];
    --depth;
    return found;
}
