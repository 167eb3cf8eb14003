#pragma once
// The shared path store: every path a search finds is kept here so that many
// units can follow one path and later searches can reuse it. Identical paths
// are stored once and counted by reference; the counts are rebuilt every
// simulation step from the units that follow them. Slot numbers cross the
// network: the host sends each new path with its slot and the other machines
// store it under the same one.
#include "host/types.h"
#include "map/path_search.h"

// Points travel as two i32 each in the stored-path message.
static_assert(sizeof(PathPoint) == 8, "a path point is two 32-bit tile coordinates");

constexpr i32 PATH_STORE_SLOTS = 800;

// One tracked block per stored path: this header, then `count` points in
// travel order, the last being the goal tile.
struct StoredPath {
    i32 count;
    i32 refcount;
    i32 checksum;  // complement of the sum of x + y over all points
    i32 reserved;
};
static_assert(sizeof(StoredPath) == 16, "a stored path's header is four 32-bit words");

inline PathPoint* stored_path_points(StoredPath* p) { return reinterpret_cast<PathPoint*>(p + 1); }
inline const PathPoint* stored_path_points(const StoredPath* p) {
    return reinterpret_cast<const PathPoint*>(p + 1);
}

// Null = empty. A unit following slot s keeps s + 1 as its path id.
extern StoredPath* stored_path_table[PATH_STORE_SLOTS];
// The points being stored; the network receiver fills it directly (with the
// working path count) before it stores a path sent by the host.
extern PathPoint path_copy_buffer[PATH_WORKING_POINTS];
// While nonzero: the host's slot + 1 of the path being stored from a message.
extern i32 path_apply_host_slot;
// The slot the trimming looks at next.
extern i32 path_smooth_cursor;

// Stores the search's working path forward and returns its slot. A path
// already stored gains a reference instead. -1 refuses the store: every slot
// holds a path in use, or a received path names a slot or a point count
// outside the store's. The host sends each path it newly stores.
i32 path_store();
// The same for the working path in reverse; never sent, and never under a
// host's slot. While a host's path is being applied it reverses that path
// (the copy buffer) instead.
i32 path_store_reversed();
// The first empty slot, else the first whose path nobody follows; -1 none.
i32 path_free_slot();

// Reference counting, once per simulation step: clear, then one reference for
// every object following a stored path.
void path_clear_refcounts();
void path_add_reference(i32 row);

// Frees every stored path, forgets every object's path and clears the path
// requests (end of mission, shutdown, a new cell grid).
void path_free_all();

// Trims one stored path (once per frame in single play, once per step in a
// network game; round robin): the points a unit at the far end of the last
// visible stretch no longer needs are dropped.
void path_smooth_next();
