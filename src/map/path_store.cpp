#include "map/path_store.h"

#include <cstring>
#include <utility>

#include "map/passability.h"
#include "map/path_requests.h"
#include "map/terrain_query.h"
#include "net/net_state.h"
#include "platform/memory.h"
#include "sim/objects.h"

StoredPath* stored_path_table[PATH_STORE_SLOTS];
PathPoint path_copy_buffer[PATH_WORKING_POINTS];
i32 path_apply_host_slot = 0;
i32 path_smooth_cursor = 0;

namespace {

// Unsigned arithmetic: a long path of far tiles may wrap the sum, and every
// machine must wrap it the same way.
i32 checksum_of(const PathPoint* points, i32 count) {
    u32 sum = 0;
    for (i32 i = 0; i < count; ++i) sum += static_cast<u32>(points[i].x) + static_cast<u32>(points[i].y);
    return static_cast<i32>(~sum);
}

i32 find_stored(i32 count, i32 checksum) {
    for (i32 slot = 0; slot < PATH_STORE_SLOTS; ++slot) {
        const StoredPath* p = stored_path_table[slot];
        if (!p || p->count != count || p->checksum != checksum) continue;
        if (std::memcmp(stored_path_points(p), path_copy_buffer, sizeof(PathPoint) * count) == 0) return slot;
    }
    return -1;
}

void free_slot_block(i32 slot) { plat_free_ptr(stored_path_table[slot]); }

void write_slot(i32 slot, i32 count, i32 checksum) {
    free_slot_block(slot);
    AllocTagScope tag(ALLOC_TAG_DEFAULT);
    auto* p = static_cast<StoredPath*>(
        plat_alloc(static_cast<i32>(sizeof(StoredPath) + sizeof(PathPoint) * count)));
    p->count = count;
    p->refcount = 1;
    p->checksum = checksum;
    p->reserved = 0;
    std::memcpy(stored_path_points(p), path_copy_buffer, sizeof(PathPoint) * count);
    stored_path_table[slot] = p;
}

// The working path is already in the copy buffer.
i32 store_copy(i32 count, bool send) {
    i32 checksum = checksum_of(path_copy_buffer, count);
    i32 slot = find_stored(count, checksum);
    if (slot >= 0) {
        stored_path_table[slot]->refcount += 1;
        return slot;
    }
    slot = path_free_slot();
    // Every slot holds a path some unit follows: evicting one would pull it
    // from under that unit, so this path goes unstored and its unit moves
    // without one.
    if (slot < 0) return -1;
    write_slot(slot, count, checksum);
    if (send && net_state == NET_STATE_HOST)
        net_send_path(reinterpret_cast<const i32*>(path_copy_buffer), count, slot);
    return slot;
}

bool working_count_ok() { return working_path_count >= 1 && working_path_count <= PATH_WORKING_POINTS; }

PathPoint tile_centre(const PathPoint& t) { return PathPoint{path_tile_centre(t.x), path_tile_centre(t.y)}; }

// Tile terrain only: units standing on the path must not hide it.
i32 tile_line_blocked(const PathPoint& a, const PathPoint& b) {
    terrain_query_mode = 1;
    i32 blocked = path_line_blocked(static_cast<f32>(a.x), static_cast<f32>(a.y), static_cast<f32>(b.x),
                                    static_cast<f32>(b.y));
    terrain_query_mode = 0;
    return blocked;
}

}  // namespace

i32 path_store() {
    if (path_apply_host_slot != 0) {
        // Slot and count come from another machine.
        i32 slot = path_apply_host_slot - 1;
        if (slot < 0 || slot >= PATH_STORE_SLOTS || !working_count_ok()) return -1;
        i32 count = working_path_count;
        write_slot(slot, count, checksum_of(path_copy_buffer, count));
        return slot;
    }
    if (!working_count_ok()) return -1;
    i32 count = working_path_count;
    std::memcpy(path_copy_buffer, working_path, sizeof(PathPoint) * count);
    return store_copy(count, true);
}

i32 path_store_reversed() {
    if (!working_count_ok()) return -1;
    const i32 count = working_path_count;
    if (path_apply_host_slot != 0) {
        // A path from the host is in the copy buffer, not in the working path.
        for (i32 i = 0, j = count - 1; i < j; ++i, --j) std::swap(path_copy_buffer[i], path_copy_buffer[j]);
    } else {
        for (i32 i = 0; i < count; ++i) path_copy_buffer[i] = working_path[count - 1 - i];
    }
    return store_copy(count, false);
}

i32 path_free_slot() {
    for (i32 slot = 0; slot < PATH_STORE_SLOTS; ++slot)
        if (!stored_path_table[slot]) return slot;
    for (i32 slot = 0; slot < PATH_STORE_SLOTS; ++slot)
        if (stored_path_table[slot]->refcount <= 0) return slot;
    return -1;
}

void path_clear_refcounts() {
    for (StoredPath* p : stored_path_table)
        if (p) p->refcount = 0;
}

void path_add_reference(i32 row) {
    if (row < 0 || row >= OBJ_TABLE_ROWS) return;
    const ObjectRecord& o = object_table[row];
    if (o.process != path_follow_handler) return;
    if (o.path_id < 1 || o.path_id > PATH_STORE_SLOTS) return;
    StoredPath* p = stored_path_table[o.path_id - 1];
    if (p) p->refcount += 1;
}

void path_free_all() {
    for (i32 slot = 0; slot < PATH_STORE_SLOTS; ++slot) free_slot_block(slot);
    for (i32 row = 0; row < object_count && row < OBJ_TABLE_ROWS; ++row) {
        if (obj_row_is_free(row)) continue;
        object_table[row].path_id = 0;
        object_table[row].path_data = 0;
    }
    // Smoothing walks the slots in turn from the first: a new world starts
    // there too, or a mission played again (or a peer that played one
    // before) smooths other paths at other steps and goes its own way.
    path_smooth_cursor = 0;
    path_clear_requests();
}

void path_smooth_next() {
    const i32 slot = ((path_smooth_cursor % PATH_STORE_SLOTS) + PATH_STORE_SLOTS) % PATH_STORE_SLOTS;
    path_smooth_cursor = (slot + 1) % PATH_STORE_SLOTS;
    StoredPath* p = stored_path_table[slot];
    if (!p || p->count < 2) return;
    PathPoint* points = stored_path_points(p);
    PathPoint anchor = tile_centre(points[p->count - 1]);
    i32 i = p->count - 2;
    while (i >= 0) {
        PathPoint c = tile_centre(points[i]);
        if (tile_line_blocked(anchor, c)) break;
        anchor = c;
        --i;
    }
    if (i < 0) return;
    i32 kept = p->count - (i + 1);
    if (kept <= 0) {
        free_slot_block(slot);
        return;
    }
    std::memmove(points, points + i + 1, sizeof(PathPoint) * kept);
    p->count = kept;
    p->checksum = checksum_of(points, kept);
}
