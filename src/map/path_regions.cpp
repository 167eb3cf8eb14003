/*
 * Divides the passability grid into square cells, flood-fills each cell's open tiles into regions,
 * and links touching regions of neighbouring cells into a graph. The tables sit in one file-wide
 * object shared by the tile and guide queries; changed tiles just mark their cells dirty, and the
 * next query goes through ensure() to rebuild them before it answers. A PathGuide runs a
 * shortest-path walk over the graph outward from the goal, pausing once the region asked about is
 * final, so later questions resume it. aim() has to come before the distance queries, and again
 * after tiles change, since it alone compares the guide's generation with that of the regions.
 */
#include "map/path_regions.h"

#include <algorithm>
#include <cmath>

#include "map/passability.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "map/terrain_query.h"

namespace {

constexpr i32 SIDE = MAP_SECTOR_SIDE;
// Regions a cell can hold; a cell split finer than this (a chequerboard of
// rock) lumps its last pieces together, which only blurs the estimate.
constexpr i32 LOCAL_MAX = 64;
// Marks a closed tile, and during the flood fill also an open tile that has no region yet. Local
// numbers stop at LOCAL_MAX - 1, so they cannot collide with it.
constexpr u8 CLOSED = 0xFF;
// Added to the straight distance of a region the goal cannot be reached
// from, so that it ranks behind every region that can.
constexpr f64 UNREACHABLE = 1 << 20;

struct Link {
    u8 local;   // region of this cell
    i32 other;  // region of the neighbouring cell it touches
    f64 length; // between the two regions' middles
};

// Indexed at three levels: tile tables by ty * w + tx, cell tables by cell number, and the means
// by region_id. Each cell owns LOCAL_MAX slots of the means, used or not, so relabelling one cell
// does not shift the ids of another.
struct Regions {
    // Borrowed from passability_grid and not freed here; it is also compared with that pointer to
    // notice a replaced grid.
    const u8* grid = nullptr;
    i32 w = 0, h = 0;        // tiles
    i32 cols = 0, rows = 0;  // cells
    // Goes up with each rebuild and each free, which is how a guide learns that its distances are
    // out of date.
    u32 generation = 1;
    bool any_dirty = false;
    std::vector<u8> local;                // per tile
    std::vector<u8> water;                // per open tile: 1 on water
    std::vector<u8> count;                // per cell: its regions
    std::vector<u8> dirty;                // per cell
    std::vector<f64> rep_x, rep_y;        // per region: the mean of its tiles
    std::vector<std::vector<Link>> links; // per cell, by local region
};

Regions g;

// Cell 3, local region 5 gives 3 * 64 + 5 = 197; settle() takes it apart again with / and %.
i32 region_id(i32 cell, i32 local) { return cell * LOCAL_MAX + local; }

f64 distance(f64 ax, f64 ay, f64 bx, f64 by) { return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// Samples the terrain at the tile's centre; a class outside the table counts as not water.
bool water_tile(i32 tx, i32 ty) {
    const i32 c = map_terrain_class_at(tx * MAP_TILE_SIZE + MAP_TILE_SIZE / 2, ty * MAP_TILE_SIZE + MAP_TILE_SIZE / 2);
    return c >= 0 && c < TERRAIN_CLASS_COUNT && terrain_category_table[c] == TERRAIN_CAT_WATER;
}

// Two neighbouring open tiles of one kind (land or water) belong together when
// either may step to the other: the estimate would rather join too much than
// part what a unit can cross.
bool joined(i32 tx, i32 ty, i32 d, const std::vector<u8>& water) {
    // No bounds check here: callers must have made sure that the neighbour lies on the grid.
    const i32 nx = tx + direction_dx_table[d], ny = ty + direction_dy_table[d];
    const u8 a = g.grid[ty * g.w + tx], b = g.grid[ny * g.w + nx];
    if (!a || !b || water[static_cast<std::size_t>(ty * g.w + tx)] != water[static_cast<std::size_t>(ny * g.w + nx)])
        return false;
    // (d + 4) & 7 is the opposite direction: north-east 1 gives 5, south-east 7 gives 3. Testing
    // both bytes makes the answer the same from either tile, so links come out in both directions.
    return (a >> d & 1) || (b >> ((d + 4) & 7) & 1);
}

// Splits one cell's tiles into regions by flood fill.
void label_cell(i32 cell, std::vector<u8>& water) {
    const i32 cx = cell % g.cols, cy = cell / g.cols;
    const i32 x0 = cx * SIDE, y0 = cy * SIDE;
    // The whole cell is reset before any filling, because joined() reads the water flag of
    // neighbours the scan has not come to yet.
    for (i32 y = y0; y < y0 + SIDE; ++y)
        for (i32 x = x0; x < x0 + SIDE; ++x) {
            const auto at = static_cast<std::size_t>(y * g.w + x);
            g.local[at] = CLOSED;
            water[at] = g.grid[at] ? static_cast<u8>(water_tile(x, y)) : 0;
        }
    i32 count = 0;
    bool lumped = false;
    // Large enough for the whole cell: a tile gets its label before it is pushed, so it goes on
    // the stack at most once.
    i32 stack[SIDE * SIDE];
    for (i32 y = y0; y < y0 + SIDE; ++y)
        for (i32 x = x0; x < x0 + SIDE; ++x) {
            const auto at = static_cast<std::size_t>(y * g.w + x);
            if (!g.grid[at] || g.local[at] != CLOSED) continue;
            // The 65th piece and those after it get local number 63 again, while count stays at
            // 64.
            const u8 l = static_cast<u8>(std::min(count, LOCAL_MAX - 1));
            if (count < LOCAL_MAX) ++count;
            f64 sx = 0, sy = 0;
            i32 n = 0, top = 0;
            g.local[at] = l;
            stack[top++] = static_cast<i32>(at);
            while (top > 0) {
                const i32 t = stack[--top], tx = t % g.w, ty = t / g.w;
                sx += tx;
                sy += ty;
                ++n;
                for (i32 d = 0; d < PATH_DIRECTIONS; ++d) {
                    const i32 nx = tx + direction_dx_table[d], ny = ty + direction_dy_table[d];
                    if (nx < x0 || ny < y0 || nx >= x0 + SIDE || ny >= y0 + SIDE) continue;
                    const auto nt = static_cast<std::size_t>(ny * g.w + nx);
                    if (g.local[nt] != CLOSED || !joined(tx, ty, d, water)) continue;
                    g.local[nt] = l;
                    stack[top++] = static_cast<i32>(nt);
                }
            }
            // A lumped region keeps the middle of its first piece.
            if (l + 1 == count && !lumped) {
                g.rep_x[static_cast<std::size_t>(region_id(cell, l))] = sx / n;
                g.rep_y[static_cast<std::size_t>(region_id(cell, l))] = sy / n;
            }
            // Set after the means are stored, so the 64th piece still records its own and later
            // pieces sharing its number do not overwrite it.
            lumped = count == LOCAL_MAX;
        }
    g.count[static_cast<std::size_t>(cell)] = static_cast<u8>(count);
}

// Needs the labels, water flags and means of the neighbouring cells to be up to date, so it runs
// after label_cell has done every dirty cell.
void link_cell(i32 cell, const std::vector<u8>& water) {
    std::vector<Link>& out = g.links[static_cast<std::size_t>(cell)];
    out.clear();
    const i32 cx = cell % g.cols, cy = cell / g.cols;
    const i32 x0 = cx * SIDE, y0 = cy * SIDE;
    for (i32 y = y0; y < y0 + SIDE; ++y)
        for (i32 x = x0; x < x0 + SIDE; ++x) {
            const u8 l = g.local[static_cast<std::size_t>(y * g.w + x)];
            if (l == CLOSED) continue;
            // Only border tiles have neighbours in other cells.
            if (x != x0 && y != y0 && x != x0 + SIDE - 1 && y != y0 + SIDE - 1) continue;
            for (i32 d = 0; d < PATH_DIRECTIONS; ++d) {
                const i32 nx = x + direction_dx_table[d], ny = y + direction_dy_table[d];
                if (nx < 0 || ny < 0 || nx >= g.w || ny >= g.h) continue;
                if (nx / SIDE == cx && ny / SIDE == cy) continue;
                // Tiles in a strip too narrow for a whole cell at the right or bottom edge keep
                // CLOSED, so no link is made to a cell that does not exist.
                const u8 nl = g.local[static_cast<std::size_t>(ny * g.w + nx)];
                if (nl == CLOSED || !joined(x, y, d, water)) continue;
                out.push_back({l, region_id((ny / SIDE) * g.cols + nx / SIDE, nl), 0.0});
            }
        }
    // settle() finds a region's links by binary search, which relies on this order; it also brings
    // duplicates together for unique().
    std::sort(out.begin(), out.end(),
              [](const Link& a, const Link& b) { return a.local != b.local ? a.local < b.local : a.other < b.other; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Link& a, const Link& b) { return a.local == b.local && a.other == b.other; }),
              out.end());
    // Lengths are filled in after the duplicates are gone, so each pair of regions costs one
    // square root however many tiles touch.
    for (Link& l : out) {
        const auto r = static_cast<std::size_t>(region_id(cell, l.local)), o = static_cast<std::size_t>(l.other);
        l.length = distance(g.rep_x[r], g.rep_y[r], g.rep_x[o], g.rep_y[o]);
    }
}

// Brings the regions up to the grid as it stands.
bool rebuild();

// The regions are those of the grid as it stands: the question most asked,
// answered without a call.
inline bool ensure() {
    // The grid is recognised by address and size alone, so changed contents are noticed only
    // through path_regions_touch or path_regions_free.
    if (g.grid && g.grid == passability_grid && !g.any_dirty && g.w == passability_grid_width &&
        g.h == passability_grid_rows)
        return true;
    return rebuild();
}

[[gnu::noinline]] bool rebuild() {
    if (!passability_grid || passability_grid_width < SIDE || passability_grid_rows < SIDE) {
        if (g.grid) path_regions_free();
        return false;
    }
    // A different grid invalidates every table, so all are sized afresh and every cell starts
    // dirty.
    if (g.grid != passability_grid || g.w != passability_grid_width || g.h != passability_grid_rows) {
        path_regions_free();
        g.grid = passability_grid;
        g.w = passability_grid_width;
        g.h = passability_grid_rows;
        g.cols = g.w / SIDE;
        g.rows = g.h / SIDE;
        const auto cells = static_cast<std::size_t>(g.cols * g.rows);
        g.local.assign(static_cast<std::size_t>(g.w * g.h), CLOSED);
        g.water.assign(static_cast<std::size_t>(g.w * g.h), 0);
        g.count.assign(cells, 0);
        g.dirty.assign(cells, 1);
        g.rep_x.assign(cells * LOCAL_MAX, 0.0);
        g.rep_y.assign(cells * LOCAL_MAX, 0.0);
        g.links.assign(cells, {});
        g.any_dirty = true;
    }
    if (!g.any_dirty) return true;
    std::vector<u8>& water = g.water;
    std::vector<u8> relink(g.dirty.size(), 0);
    for (i32 cell = 0; cell < g.cols * g.rows; ++cell) {
        if (!g.dirty[static_cast<std::size_t>(cell)]) continue;
        label_cell(cell, water);
        const i32 cx = cell % g.cols, cy = cell / g.cols;
        // Relabelling can renumber a cell's regions and move their means, so the links of the up
        // to eight cells around it are stale too.
        for (i32 y = std::max(0, cy - 1); y <= std::min(g.rows - 1, cy + 1); ++y)
            for (i32 x = std::max(0, cx - 1); x <= std::min(g.cols - 1, cx + 1); ++x)
                relink[static_cast<std::size_t>(y * g.cols + x)] = 1;
    }
    for (i32 cell = 0; cell < g.cols * g.rows; ++cell)
        if (relink[static_cast<std::size_t>(cell)]) link_cell(cell, water);
    std::fill(g.dirty.begin(), g.dirty.end(), 0);
    g.any_dirty = false;
    ++g.generation;
    return true;
}

}  // namespace

// Marking the cells of the tiles themselves is enough, since rebuild() relinks their neighbours.
// Nothing is rebuilt here, so several touches before a query cost one rebuild.
void path_regions_touch(i32 tx0, i32 ty0, i32 tx1, i32 ty1) {
    if (!g.grid || g.grid != passability_grid) return;  // built afresh on the next question
    tx0 = std::max(0, tx0) / SIDE;
    ty0 = std::max(0, ty0) / SIDE;
    tx1 = std::min(g.w - 1, tx1) / SIDE;
    ty1 = std::min(g.h - 1, ty1) / SIDE;
    for (i32 y = ty0; y <= ty1 && y < g.rows; ++y)
        for (i32 x = tx0; x <= tx1 && x < g.cols; ++x) {
            g.dirty[static_cast<std::size_t>(y * g.cols + x)] = 1;
            g.any_dirty = true;
        }
}

void path_regions_free() {
    // The generation outlives the reset: starting again at 1, it could match the number a guide
    // remembers from the old grid.
    const u32 generation = g.generation + 1;
    g = Regions{};
    g.generation = generation;
}

i32 path_region_of(i32 tx, i32 ty) {
    if (!ensure() || tx < 0 || ty < 0 || tx >= g.cols * SIDE || ty >= g.rows * SIDE) return -1;
    const u8 l = g.local[static_cast<std::size_t>(ty * g.w + tx)];
    return l == CLOSED ? -1 : region_id((ty / SIDE) * g.cols + tx / SIDE, l);
}

i32 path_region_count() {
    if (!ensure()) return 0;
    i32 n = 0;
    for (u8 c : g.count) n += c;
    return n;
}

// --- The estimates ---------------------------------------------------------------------

bool PathGuide::fit() {
    if (!ensure()) return false;
    const std::size_t n = g.rep_x.size();
    // Zeroed stamps with mark_ at 0 are harmless because aim() raises the mark to 1 before the
    // walk starts.
    if (distance_.size() != n) {
        distance_.assign(n, 0.0);
        stamp_.assign(n, 0);
        done_.assign(n, 0);
        mark_ = 0;
    }
    return true;
}

void PathGuide::prepare() {
    if (fit()) heap_.reserve(g.rep_x.size() / LOCAL_MAX);
}

void PathGuide::aim(PathPoint start, PathPoint goal) {
    if (!fit()) {
        aimed_ = false;
        return;
    }
    // Same goal and same regions: the walk so far stays valid and is continued instead of
    // restarted.
    if (aimed_ && generation_ == g.generation && goal.x == goal_.x && goal.y == goal_.y) return;
    aimed_ = true;
    goal_ = goal;
    generation_ = g.generation;
    // Raising the mark disowns all earlier distances without clearing the tables. When it wraps to
    // 0, old stamps could match again, so they are wiped.
    if (++mark_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        mark_ = 1;
    }
    heap_.clear();
    goal_region_ = path_region_of(goal.x, goal.y);
    // With a closed goal tile there is no walk: estimate() falls back to the straight distance and
    // may_reach() answers true.
    if (goal_region_ < 0) return;
    const auto r = static_cast<std::size_t>(goal_region_);
    stamp_[r] = mark_;
    done_[r] = 0;
    // The walk starts with the stretch from the goal tile to its region's mean, not with 0.
    distance_[r] = distance(g.rep_x[r], g.rep_y[r], goal.x, goal.y);
    heap_.push_back({distance_[r], goal_region_});
    (void)start;
}

// Dijkstra's algorithm, paused between calls. The wanted region's links are followed before the
// loop ends, so the heap is complete for the next call.
bool PathGuide::settle(i32 region) {
    const auto want = static_cast<std::size_t>(region);
    // The standard heap keeps its largest element on top; this reversed order brings up the
    // nearest region, and the lower index on a tie.
    auto later = [](const Entry& a, const Entry& b) { return a.d > b.d || (a.d == b.d && a.region > b.region); };
    // done_ counts only under the current stamp; otherwise it is left over from an earlier goal.
    while (!(stamp_[want] == mark_ && done_[want])) {
        if (heap_.empty()) return false;
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const Entry e = heap_.back();
        heap_.pop_back();
        const auto r = static_cast<std::size_t>(e.region);
        // A shorter way adds a second entry instead of changing the first: queued at 12 and then
        // at 9, a region is settled at 9 and the 12 is skipped here.
        if (done_[r] || e.d > distance_[r]) continue;
        done_[r] = 1;
        const i32 cell = e.region / LOCAL_MAX;
        const auto local = static_cast<u8>(e.region % LOCAL_MAX);
        // A cell's links are in order of its regions.
        const std::vector<Link>& links = g.links[static_cast<std::size_t>(cell)];
        auto l = std::lower_bound(links.begin(), links.end(), local,
                                  [](const Link& a, u8 want) { return a.local < want; });
        for (; l != links.end() && l->local == local; ++l) {
            const auto o = static_cast<std::size_t>(l->other);
            const f64 d = e.d + l->length;
            if (stamp_[o] != mark_) {
                stamp_[o] = mark_;
                done_[o] = 0;
            } else if (done_[o] || d >= distance_[o]) {
                continue;
            }
            distance_[o] = d;
            heap_.push_back({d, l->other});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
    return true;
}

f64 PathGuide::region_distance(i32 tx, i32 ty) { return region_distance_of(region_at(tx, ty)); }

i32 PathGuide::region_at(i32 tx, i32 ty) { return aimed_ ? path_region_of(tx, ty) : -1; }

f64 PathGuide::region_distance_of(i32 region) {
    if (region < 0 || goal_region_ < 0 || !settle(region)) return UNREACHABLE;
    return distance_[static_cast<std::size_t>(region)];
}

bool PathGuide::may_reach(i32 tx, i32 ty) {
    if (!aimed_ || goal_region_ < 0) return true;
    const i32 r = path_region_of(tx, ty);
    return r < 0 || settle(r);
}

i32 PathGuide::estimate(i32 tx, i32 ty) {
    const f64 straight = distance(tx, ty, goal_.x, goal_.y);
    const i32 r = aimed_ ? path_region_of(tx, ty) : -1;
    // Inside the goal's region the detour over the mean would mislead: a tile next to the goal,
    // with the mean 6 tiles off, would come out at about 12.
    if (r < 0 || goal_region_ < 0 || r == goal_region_) return static_cast<i32>(straight);
    if (!settle(r)) return static_cast<i32>(straight + UNREACHABLE);
    const auto i = static_cast<std::size_t>(r);
    const f64 coarse = distance_[i] + distance(tx, ty, g.rep_x[i], g.rep_y[i]);
    // With 20 from the region's mean to the goal and 3 from the tile to the mean, the result is 23
    // against a straight 15. The legs form a chain, so coarse falls below straight only by
    // rounding, which max() keeps from truncating to one less.
    return static_cast<i32>(std::max(straight, coarse));
}
