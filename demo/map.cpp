// The demo map: 16 x 16 cells of meadow with woods, dirt patches and three
// hills, a slope in the south-west, a plateau in the north that ends in a
// cliff wall, a road crossing a river on a bridge that can be destroyed,
// shell craters round the crossing, and in the east a sand strip, a beach
// with surf, shallow and deep sea and a reef of rocks out in it. Under the
// buildings the missions place that fall to shells, and on the network
// maps' headquarters sites, the ground is destructible too: when a building
// falls, the tiles under it turn into rubble. The tiles
// and the overlay art are drawn here from noise; the map is built in the
// terrain store and written with the game's own writers, as the map editor
// would save it. A second project names the same files for the night mission,
// but for its tiles (see write_night_tiles).
//
// Every tile keeps one terrain class, the one units move by; the pictures
// blend into their neighbours across the tile edges (ragged banks, road
// shoulders, grass running into dirt and sand), so the map does not read as
// squares. A tile's picture depends only on the kinds of ground round it, on
// where it lies in the four-tile repeat of the grain and on the light of its
// corners, so a few thousand tiles cover the map.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "demo.h"
#include "map/map_project.h"
#include "map/sector_files.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "media/image.h"
#include "platform/memory.h"
#include "sim/objects.h"

namespace {

constexpr i32 MAP_CELLS = 16;
constexpr i32 MAP_TILES = MAP_CELLS * MAP_SECTOR_SIDE;  // 160 tiles a side
constexpr i32 TILE = MAP_TILE_SIZE;

// Terrain classes the demo paints.
enum : u16 {
    CLASS_ROAD = 3,
    CLASS_ROCKS = 5,
    CLASS_HARD_DIRT = 6,
    CLASS_SOFT_SAND = 8,
    CLASS_OCEAN_BEACH = 9,
    CLASS_OCEAN = 10,
    CLASS_RIVER = 11,
    CLASS_CLIFF = 15,
};

// Where the features lie, in tiles.
constexpr i32 ROAD_Y0 = 80, ROAD_Y1 = 81;
constexpr i32 RIVER_X0 = 60, RIVER_X1 = 62;
constexpr i32 SAND_X0 = 134, BEACH_X = 138, OCEAN_X0 = 140;
// The sea is shallow for three tiles off the beach and round the reef.
constexpr i32 SHALLOW_X1 = 142;
constexpr i32 CLIFF_Y0 = 30, CLIFF_Y1 = 31, CLIFF_X0 = 88, CLIFF_X1 = 130;
// The reef stands in open water with a channel of sea on either side of it.
constexpr i32 REEF_X0 = 146, REEF_X1 = 151, REEF_Y0 = 36, REEF_Y1 = 44;
constexpr i32 SLOPE_X0 = 16, SLOPE_X1 = 48, SLOPE_Y0 = 100, SLOPE_Y1 = 140;
constexpr u16 BRIDGE_GROUP = 1;
// The building sites' link groups follow the bridge's, one to a site.
constexpr u16 FIRST_SITE_GROUP = BRIDGE_GROUP + 1;
// The damage level the map editor shows for a destructible tile.
constexpr u16 DESTRUCTIBLE_LEVEL = 60;

// The plateau north of the cliff, and how far its sides run down where
// there is no cliff.
constexpr i32 PLATEAU_HEIGHT = 36;
constexpr i32 PLATEAU_WEST_RAMP = 8, PLATEAU_EAST_RAMP = 4, PLATEAU_SOUTH_RAMP = 8;

struct Round {
    i32 x, y, r;
};
// Woods, in tiles, away from where the missions place their units.
constexpr Round FORESTS[] = {{13, 10, 5}, {77, 8, 5}, {124, 124, 6}, {100, 42, 4}};
// Hills: centre and radius in tiles, and their top height.
struct Hill {
    i32 x, y, r, top;
};
constexpr Hill HILLS[] = {{12, 9, 8, 45}, {74, 9, 9, 60}, {121, 126, 11, 70}};
// Shell holes from the fight for the crossing, two of them in the road.
constexpr std::pair<i32, i32> CRATERS[] = {{52, 74}, {55, 87}, {57, 77}, {66, 72}, {69, 87}, {72, 77},
                                           {46, 90}, {78, 85}, {49, 70}, {84, 74}, {128, 60}, {126, 66}};
constexpr std::pair<i32, i32> ROAD_CRATERS[] = {{44, 80}, {92, 81}};

// The grain of the ground repeats every four tiles, the water's every two.
constexpr i32 GRAIN_TILES = 4;
constexpr i32 GRAIN = GRAIN_TILES * TILE;
constexpr i32 SWELL = 2 * TILE;
constexpr i32 WATER_FRAMES = 4;
constexpr f32 PI = 3.14159265358979f;

// --- Noise -----------------------------------------------------------------

u32 mix32(u32 h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

u32 hash3(i32 x, i32 y, u32 seed) {
    return mix32(static_cast<u32>(x) * 0x9E3779B1u ^ mix32(static_cast<u32>(y) + seed * 0x85EBCA77u));
}

f32 unit(u32 h) { return static_cast<f32>(h & 0xFFFFFF) / 16777215.0f; }

i32 wrap(i32 v, i32 n) { return ((v % n) + n) % n; }

f32 smooth(f32 t) { return t * t * (3.0f - 2.0f * t); }

f32 clamp01(f32 v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

f32 lerp(f32 a, f32 b, f32 t) { return a + (b - a) * t; }

// Value noise with a lattice point every `cell` pixels, repeating every
// `period` pixels; 0..1.
f32 value_noise(f32 x, f32 y, i32 cell, i32 period, u32 seed) {
    const i32 n = period / cell;
    const f32 fx = x / static_cast<f32>(cell), fy = y / static_cast<f32>(cell);
    const i32 ix = static_cast<i32>(std::floor(fx)), iy = static_cast<i32>(std::floor(fy));
    const f32 tx = smooth(fx - static_cast<f32>(ix)), ty = smooth(fy - static_cast<f32>(iy));
    auto at = [&](i32 a, i32 b) { return unit(hash3(wrap(a, n), wrap(b, n), seed)); };
    const f32 top = lerp(at(ix, iy), at(ix + 1, iy), tx);
    const f32 bottom = lerp(at(ix, iy + 1), at(ix + 1, iy + 1), tx);
    return lerp(top, bottom, ty);
}

// Four octaves, coarsest a tile wide; 0..1, mostly near the middle.
f32 grain(f32 x, f32 y, u32 seed, i32 period = GRAIN) {
    f32 sum = 0.0f, amp = 0.5f;
    for (i32 cell = 32; cell >= 4; cell /= 2, amp *= 0.5f) sum += amp * value_noise(x, y, cell, period, seed + static_cast<u32>(cell));
    return sum / 0.9375f;
}

// Fine speckle, -1..1, one value per pixel.
f32 speckle(f32 x, f32 y, u32 seed) {
    return unit(hash3(wrap(static_cast<i32>(x), GRAIN), wrap(static_cast<i32>(y), GRAIN), seed)) * 2.0f - 1.0f;
}

// --- Colours ------------------------------------------------------------------

using Picture = std::vector<u16>;

struct Colour {
    f32 r, g, b;
};

Colour mixc(Colour a, Colour b, f32 t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }
Colour scale(Colour c, f32 k) { return {c.r * k, c.g * k, c.b * k}; }
Colour add(Colour c, f32 d) { return {c.r + d, c.g + d, c.b + d}; }

u16 rgb(i32 r, i32 g, i32 b) {
    auto c = [](i32 v) { return static_cast<u16>(v < 0 ? 0 : v > 31 ? 31 : v); };
    return static_cast<u16>(c(r) << 10 | c(g) << 5 | c(b));
}

u16 pack(Colour c) {
    return rgb(static_cast<i32>(std::lround(c.r)), static_cast<i32>(std::lround(c.g)), static_cast<i32>(std::lround(c.b)));
}

// --- Kinds of ground --------------------------------------------------------------

enum Kind : u8 {
    GRASS,
    DIRT,
    FOREST,       // grass under tree crowns
    CRATER,       // a shell hole in the grass
    DIRT_CRATER,  // a shell hole in bare dirt
    ROAD,
    ROAD_CRATER,  // a shell hole in the road
    BRIDGE,
    RIVER,
    SAND,
    BEACH,
    SHALLOW,
    DEEP,
    REEF,
    CLIFF,
};

// What a kind looks like at its edges: woods and shell holes are grass there.
Kind base_of(Kind k) {
    if (k == FOREST || k == CRATER) return GRASS;
    if (k == DIRT_CRATER) return DIRT;
    if (k == ROAD_CRATER) return ROAD;
    return k;
}

bool is_land(Kind k) {
    k = base_of(k);
    return k == GRASS || k == DIRT || k == SAND || k == ROAD;
}
bool is_water(Kind k) { return k == RIVER || k == SHALLOW || k == DEEP; }
bool animates(Kind k) { return is_water(k); }

bool in_round(const Round& r, i32 tx, i32 ty, u32 seed) {
    const i32 dx = tx - r.x, dy = ty - r.y;
    // A ragged rim: each tile near the edge is in or out by a coin toss.
    const f32 d = std::sqrt(static_cast<f32>(dx * dx + dy * dy)) + (unit(hash3(tx, ty, seed)) - 0.5f) * 2.0f;
    return d < static_cast<f32>(r.r);
}

bool listed(const std::pair<i32, i32>* list, size_t n, i32 tx, i32 ty) {
    for (size_t i = 0; i < n; ++i)
        if (list[i].first == tx && list[i].second == ty) return true;
    return false;
}

// Patches of bare dirt on a coarse lattice, in the north and the south of
// the map: the armies start on the grass either side of the crossing, and
// the models stand on a lawn in the south-west corner.
constexpr i32 DIRT_NORTH_Y1 = 50, DIRT_SOUTH_Y0 = 110;
constexpr i32 LAWN_X1 = 30, LAWN_Y0 = 130;

bool dirt_at(i32 tx, i32 ty) {
    if ((tx < 8 && ty < 8) || (ty >= DIRT_NORTH_Y1 && ty <= DIRT_SOUTH_Y0) || (tx <= LAWN_X1 && ty >= LAWN_Y0))
        return false;
    const f32 v = value_noise(static_cast<f32>(tx), static_cast<f32>(ty), 12, 1 << 20, 71);
    const f32 w = value_noise(static_cast<f32>(tx), static_cast<f32>(ty), 4, 1 << 20, 72);
    return v * 0.8f + w * 0.2f > 0.72f;
}

Kind kind_at(i32 tx, i32 ty) {
    tx = std::clamp(tx, 0, MAP_TILES - 1);
    ty = std::clamp(ty, 0, MAP_TILES - 1);
    if (tx >= REEF_X0 && tx <= REEF_X1 && ty >= REEF_Y0 && ty <= REEF_Y1) return REEF;
    if (tx >= OCEAN_X0) {
        const bool by_reef = tx >= REEF_X0 - 1 && tx <= REEF_X1 + 1 && ty >= REEF_Y0 - 1 && ty <= REEF_Y1 + 1;
        return tx <= SHALLOW_X1 || by_reef ? SHALLOW : DEEP;
    }
    if (tx >= BEACH_X) return BEACH;
    if (tx >= SAND_X0) return SAND;
    const bool on_road = ty >= ROAD_Y0 && ty <= ROAD_Y1;
    if (tx >= RIVER_X0 && tx <= RIVER_X1) return on_road ? BRIDGE : RIVER;
    if (on_road) return listed(ROAD_CRATERS, std::size(ROAD_CRATERS), tx, ty) ? ROAD_CRATER : ROAD;
    if (ty >= CLIFF_Y0 && ty <= CLIFF_Y1 && tx >= CLIFF_X0 && tx <= CLIFF_X1) return CLIFF;
    if (listed(CRATERS, std::size(CRATERS), tx, ty)) return dirt_at(tx, ty) ? DIRT_CRATER : CRATER;
    for (const Round& f : FORESTS)
        if (in_round(f, tx, ty, 61)) return FOREST;
    return dirt_at(tx, ty) ? DIRT : GRASS;
}

u16 class_of(Kind k) {
    switch (k) {
        case ROAD:
        case ROAD_CRATER:
        case BRIDGE: return CLASS_ROAD;
        case RIVER: return CLASS_RIVER;
        case SAND: return CLASS_SOFT_SAND;
        case BEACH: return static_cast<u16>(CLASS_OCEAN_BEACH << TILE_CLASS_HIGH_SHIFT | CLASS_SOFT_SAND);
        case SHALLOW:
        case DEEP: return CLASS_OCEAN;
        case REEF: return CLASS_ROCKS;
        case CLIFF: return CLASS_CLIFF;
        default: return CLASS_HARD_DIRT;
    }
}

// --- Heights --------------------------------------------------------------------

// The slope climbs from west to east, the hills are round, the plateau
// stands behind the cliff; heights are signed bytes.
i32 height_at(i32 tx, i32 ty) {
    f32 h = 0.0f;
    if (tx >= SLOPE_X0 && tx <= SLOPE_X1 && ty >= SLOPE_Y0 && ty <= SLOPE_Y1)
        h = static_cast<f32>((tx - SLOPE_X0) * 120 / (SLOPE_X1 - SLOPE_X0));
    for (const Hill& hill : HILLS) {
        const f32 dx = static_cast<f32>(tx - hill.x), dy = static_cast<f32>(ty - hill.y);
        const f32 d = std::sqrt(dx * dx + dy * dy) / static_cast<f32>(hill.r);
        if (d < 1.0f) h += static_cast<f32>(hill.top) * (0.5f + 0.5f * std::cos(PI * d));
    }
    // The plateau: flat between the cliff's ends, running down on either side.
    f32 across = 0.0f;
    if (tx >= CLIFF_X0 && tx <= CLIFF_X1)
        across = 1.0f;
    else if (tx < CLIFF_X0 && tx >= CLIFF_X0 - PLATEAU_WEST_RAMP)
        across = static_cast<f32>(tx - (CLIFF_X0 - PLATEAU_WEST_RAMP)) / PLATEAU_WEST_RAMP;
    else if (tx > CLIFF_X1 && tx <= CLIFF_X1 + PLATEAU_EAST_RAMP)
        across = static_cast<f32>(CLIFF_X1 + PLATEAU_EAST_RAMP - tx) / (PLATEAU_EAST_RAMP + 1);
    f32 down = 0.0f;
    if (ty < CLIFF_Y0)
        down = 1.0f;
    else if (tx >= CLIFF_X0 && tx <= CLIFF_X1)
        down = ty == CLIFF_Y0 ? 1.0f : ty == CLIFF_Y1 ? 0.5f : 0.0f;  // the cliff drops at once
    else if (ty < CLIFF_Y0 + PLATEAU_SOUTH_RAMP)
        down = static_cast<f32>(CLIFF_Y0 + PLATEAU_SOUTH_RAMP - ty) / (PLATEAU_SOUTH_RAMP + 1);
    h = std::max(h, PLATEAU_HEIGHT * across * down);
    return std::min(127, static_cast<i32>(std::lround(h)));
}

// Light at the tile corners, from the lie of the land: slopes facing the
// north-west are lit, the others shaded, and high ground is a shade paler.
// One byte per corner: light step (0..4, 2 flat) times 4 plus height step.
struct Lighting {
    std::vector<i32> tile_heights;
    i32 h(i32 tx, i32 ty) const {
        return tile_heights[std::clamp(ty, 0, MAP_TILES - 1) * MAP_TILES + std::clamp(tx, 0, MAP_TILES - 1)];
    }
    // Corner (vx, vy) is the top-left corner of tile (vx, vy).
    f32 corner_height(i32 vx, i32 vy) const {
        return static_cast<f32>(h(vx - 1, vy - 1) + h(vx, vy - 1) + h(vx - 1, vy) + h(vx, vy)) / 4.0f;
    }
    u8 corner(i32 vx, i32 vy) const {
        const f32 gx = corner_height(vx + 1, vy) - corner_height(vx - 1, vy);
        const f32 gy = corner_height(vx, vy + 1) - corner_height(vx, vy - 1);
        const i32 light = std::clamp(static_cast<i32>(std::lround((gx + gy) / 9.0f)), -2, 2) + 2;
        const i32 high = std::clamp(static_cast<i32>(corner_height(vx, vy)) / 48, 0, 2);
        return static_cast<u8>(light * 4 + high);
    }
};

constexpr u8 FLAT_CORNER = 2 * 4;

f32 corner_brightness(u8 c) { return 1.0f + 0.11f * static_cast<f32>(c / 4 - 2) + 0.05f * static_cast<f32>(c % 4); }

// --- One tile's picture ------------------------------------------------------------

// What a tile's picture is drawn from.
struct TileKey {
    std::array<Kind, 9> kinds;  // [row * 3 + column] round the tile, the tile itself in the middle
    u8 px, py;                  // where the tile lies in the repeat of the grain
    u8 frame;
    std::array<u8, 4> corners;  // light of the top-left, top-right, bottom-left, bottom-right corner
    auto operator<=>(const TileKey&) const = default;
};

Kind centre(const TileKey& k) { return k.kinds[4]; }
Kind neighbour(const TileKey& k, i32 dx, i32 dy) { return k.kinds[(dy + 1) * 3 + dx + 1]; }

// How the edge between two kinds runs: `first` lies west of (or north of)
// `second`. Modes: 0 straight, 1 ragged either way, 2 the first reaches
// into the second, 3 the second into the first; amp in pixels.
struct Rule {
    i32 mode;
    f32 amp;
};

Rule edge_rule(Kind first, Kind second, bool vertical) {
    const Kind a = base_of(first), b = base_of(second);
    if (a == b) return {0, 0.0f};
    if (is_land(a) && is_land(b)) {
        if (a == ROAD || b == ROAD) return {1, 3.0f};
        return {1, 10.0f};
    }
    if (is_land(a) && is_water(b)) return {2, 5.0f};
    if (is_water(a) && is_land(b)) return {3, 5.0f};
    // The grass runs over the top of the cliff and round its ends, never
    // onto its foot.
    if (is_land(a) && b == CLIFF) return {2, vertical ? 5.0f : 4.0f};
    if (a == CLIFF && is_land(b)) return vertical ? Rule{0, 0.0f} : Rule{3, 4.0f};
    return {0, 0.0f};
}

// Where the edge lies at a pixel, in pixels past the tile border into the
// second tile (negative: into the first).
f32 edge_shift(const Rule& r, f32 w) {
    switch (r.mode) {
        case 1: return r.amp * w;
        case 2: return r.amp * (1.0f + w);
        case 3: return -r.amp * (1.0f + w);
        default: return 0.0f;
    }
}

struct Pixel {
    f32 u, v;  // position in the repeat of the grain
    i32 x, y;  // in the tile
};

// The ground at a pixel once the edges are ragged: the kind it shows, and
// how far the pixel lies inside that kind's edge (and what is beyond it).
struct Owner {
    Kind kind;
    f32 depth;   // pixels to the nearest edge
    Kind beyond; // the kind across that edge
    i32 dx, dy;  // which tile the kind belongs to (0, 0: this one)
};

f32 warp(const Pixel& p, u32 seed) { return std::clamp((grain(p.u, p.v, seed) - 0.5f) * 2.8f, -1.0f, 1.0f); }

Owner owner_at(const TileKey& k, const Pixel& p) {
    const Kind me = centre(k);
    const f32 wx = warp(p, 21), wy = warp(p, 22);
    const f32 x = static_cast<f32>(p.x) + 0.5f, y = static_cast<f32>(p.y) + 0.5f;
    // Distance inside this tile's kind from each side's edge (negative: the
    // neighbour's kind has the pixel).
    auto side = [&](i32 dx, i32 dy) -> f32 {
        const Kind n = neighbour(k, dx, dy);
        if (base_of(n) == base_of(me)) return 1e9f;
        if (dx < 0) return x - edge_shift(edge_rule(n, me, false), wx);
        if (dx > 0) return edge_shift(edge_rule(me, n, false), wx) - (x - TILE);
        if (dy < 0) return y - edge_shift(edge_rule(n, me, true), wy);
        return edge_shift(edge_rule(me, n, true), wy) - (y - TILE);
    };
    Owner best{me, 1e9f, me, 0, 0};
    f32 deepest = 0.0f;
    for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const Kind n = neighbour(k, dx, dy);
            if (base_of(n) == base_of(me)) continue;
            f32 d;
            if (dx != 0 && dy != 0) {
                // A corner tile has the pixel when both its edges pass it.
                const f32 ex = dx < 0 ? x - edge_shift(edge_rule(n, me, false), wx)
                                      : edge_shift(edge_rule(me, n, false), wx) - (x - TILE);
                const f32 ey = dy < 0 ? y - edge_shift(edge_rule(n, me, true), wy)
                                      : edge_shift(edge_rule(me, n, true), wy) - (y - TILE);
                d = std::max(ex, ey);
            } else {
                d = side(dx, dy);
            }
            if (d < deepest) {
                deepest = d;
                best = {n, -d, me, dx, dy};
            } else if (d >= 0.0f && best.dx == 0 && best.dy == 0 && d < best.depth) {
                best.depth = d;
                best.beyond = n;
            }
        }
    return best;
}

// --- Surfaces ---------------------------------------------------------------------

Colour grass(f32 u, f32 v) {
    const f32 n = grain(u, v, 11);
    Colour c = mixc({7.0f, 14.5f, 4.0f}, {11.5f, 19.0f, 5.0f}, n);
    c = add(c, speckle(u, v, 12) * 1.2f);
    const f32 tuft = unit(hash3(static_cast<i32>(u), static_cast<i32>(v), 13));
    if (tuft < 0.05f) c = scale(c, 0.75f);
    else if (tuft > 0.997f) c = {22.0f, 25.0f, 9.0f};  // a flower
    return c;
}

Colour dirt(f32 u, f32 v) {
    const f32 n = grain(u, v, 31);
    Colour c = mixc({14.0f, 10.5f, 6.0f}, {19.0f, 14.5f, 8.5f}, n);
    c = add(c, speckle(u, v, 32) * 1.3f);
    if (unit(hash3(static_cast<i32>(u), static_cast<i32>(v), 33)) < 0.03f) c = {21.0f, 19.0f, 16.0f};  // a pebble
    return c;
}

Colour sand(f32 u, f32 v) {
    const f32 n = grain(u, v, 41);
    Colour c = mixc({25.0f, 23.0f, 15.0f}, {28.5f, 26.5f, 18.0f}, n);
    // Wind ripples.
    c = add(c, std::sin(v * 0.9f + u * 0.25f + n * 9.0f) * 0.7f + speckle(u, v, 42) * 0.8f);
    return c;
}

Colour road_surface(f32 u, f32 v) {
    const f32 grey = 12.0f + (grain(u, v, 51) - 0.5f) * 2.5f + speckle(u, v, 52) * 1.0f;
    return {grey, grey, grey + 0.4f};
}

// Open water: short crests of the swell run west towards the shore (the
// river's south with the stream), frame by frame.
Colour water(Kind k, f32 u, f32 v, i32 frame) {
    const f32 n = grain(u, v, 81, SWELL);
    const f32 patches = grain(u + 17.0f, v + 5.0f, 83, SWELL);
    const f32 phase = static_cast<f32>(frame) / WATER_FRAMES;
    if (k == RIVER) {
        const f32 crest = std::sin(2.0f * PI * (v / 16.0f - phase + u / 64.0f) + n * 9.0f);
        Colour c = mixc({1.5f, 6.5f, 16.0f}, {3.0f, 9.0f, 19.0f}, n);
        if (crest > 0.82f && patches > 0.45f) c = {7.0f, 13.0f, 21.0f};
        return c;
    }
    const f32 crest = std::sin(2.0f * PI * (u / 16.0f + phase + v / 64.0f) + n * 10.0f);
    if (k == SHALLOW) {
        Colour c = mixc({5.0f, 13.0f, 20.0f}, {7.0f, 15.5f, 22.0f}, n);
        if (crest > 0.8f && patches > 0.4f) c = {12.0f, 19.0f, 25.0f};
        return c;
    }
    // Deep water stays dark enough to show the sea's swell under it.
    Colour c = mixc({1.0f, 4.0f, 15.0f}, {2.5f, 6.5f, 18.0f}, n);
    if (crest > 0.86f && patches > 0.5f) c = {7.0f, 12.0f, 22.0f};
    return c;
}

Colour land(Kind k, f32 u, f32 v) {
    switch (base_of(k)) {
        case DIRT: return dirt(u, v);
        case SAND: return sand(u, v);
        case ROAD: return road_surface(u, v);
        default: return grass(u, v);
    }
}

// Planks laid across the deck, with nail heads; the same tile everywhere
// on the bridge.
Colour bridge_plank(i32 x, i32 y) {
    if (x % 8 == 0) return {8.0f, 5.0f, 2.0f};
    if ((x % 8 == 2 || x % 8 == 6) && (y == 3 || y == 28)) return {11.0f, 10.0f, 10.0f};
    const f32 tint = unit(hash3(x / 8, 0, 91)) * 2.0f;
    const f32 streak = value_noise(static_cast<f32>(x) * 4.0f, static_cast<f32>(y) * 0.5f, 4, 128, 92) * 2.0f;
    return {18.0f + tint + streak, 11.5f + tint * 0.6f + streak * 0.6f, 5.5f + streak * 0.3f};
}

// The broken bridge: river with charred stumps and floating boards.
Colour broken_bridge(i32 x, i32 y) {
    if (y % 8 < 3 && (x < 3 || x >= 29)) return {4.0f, 3.0f, 2.0f};
    const f32 board = std::fabs(static_cast<f32>(x - 16) * 0.4f - static_cast<f32>(y - 12));
    if (board < 1.2f && x > 9 && x < 24) return {7.0f, 4.5f, 2.5f};
    return water(RIVER, static_cast<f32>(x) + 0.5f, static_cast<f32>(y) + 0.5f, 0);
}

// The ground where a building stood once it has fallen: scorched, holed by
// the blast and strewn with broken masonry. (u, v) is the pixel's place on
// the map, so the rubble runs on across the tiles of a site. `footprint` is
// how far the pixel lies inside the building's footprint (negative outside
// it) and `site` how far inside the site's tiles: the rubble covers the
// footprint and thins out just past its edge, raggedly, and is gone before
// the site's own edge, so that it shows round what the building leaves.
Colour rubble(Colour c, i32 tx, i32 ty, i32 x, i32 y, f32 footprint, f32 site) {
    const f32 u = static_cast<f32>(tx * TILE + x) + 0.5f, v = static_cast<f32>(ty * TILE + y) + 0.5f;
    const f32 noise = speckle(u, v, 174);
    const f32 ragged = (grain(u, v, 175) - 0.5f) * 8.0f;
    const f32 strength = smooth(clamp01((footprint + 6.0f + ragged) / 8.0f)) * smooth(clamp01((site + ragged * 0.25f) / 4.0f));
    c = mixc(c, {5.0f, 4.0f, 3.0f}, strength * (0.3f + 0.45f * grain(u, v, 171)));
    // A blast hole in most tiles, somewhere off their middle.
    const u32 h = hash3(tx, ty, 172);
    if (unit(h >> 24) < 0.65f && strength > 0.9f) {
        const f32 cx = 8.0f + unit(h) * 16.0f, cy = 8.0f + unit(h >> 8) * 16.0f;
        const f32 r = 4.0f + unit(h >> 16) * 4.5f;
        const f32 dx = static_cast<f32>(x) + 0.5f - cx, dy = static_cast<f32>(y) + 0.5f - cy;
        const f32 q = (std::sqrt(dx * dx + dy * dy) + noise * 0.8f) / r;
        const f32 facing = (dx + dy) / r;  // the far side of the pit faces the light
        if (q < 0.6f) return {5.5f + facing * 2.0f + noise, 4.5f + facing * 1.5f + noise, 3.5f + noise * 0.5f};
        if (q < 1.0f) c = mixc(c, {12.0f - facing * 2.0f, 9.5f - facing * 1.5f, 7.0f - facing}, 0.8f);
    }
    // Broken masonry: a chunk in some of the four-pixel squares, lit on its
    // top and left, in shadow on its bottom and right.
    const u32 b = hash3(tx * 8 + x / 4, ty * 8 + y / 4, 173);
    if (unit(b) < 0.3f * strength) {
        const i32 ox = static_cast<i32>(b >> 8) % 2, oy = static_cast<i32>(b >> 10) % 2;
        const i32 w = 2 + static_cast<i32>(b >> 12) % 2, hgt = 2 + static_cast<i32>(b >> 14) % 2;
        const i32 px = x % 4 - ox, py = y % 4 - oy;
        if (px >= 0 && py >= 0 && px < w && py < hgt) {
            const f32 tone = 0.75f + 0.5f * unit(b >> 16);
            Colour stone = unit(b >> 24) < 0.5f ? Colour{16.0f, 15.0f, 14.0f} : Colour{17.0f, 11.0f, 8.0f};
            stone = scale(stone, tone);
            if (px == 0 || py == 0) stone = add(stone, 2.5f);
            else if (px == w - 1 || py == hgt - 1) stone = scale(stone, 0.7f);
            return stone;
        }
    }
    return c;
}

// The cliff face, 64 pixels from its top row to its foot: blocks of rock,
// each lit by how it faces, with cracks between them, darker towards the
// foot and scree below.
Colour cliff_face(f32 u, f32 fy) {
    constexpr i32 CELL_U = 32, CELL_V = 24;
    const i32 cu = static_cast<i32>(u) / CELL_U, cv = static_cast<i32>(fy) / CELL_V;
    f32 nearest = 1e9f, second = 1e9f;
    u32 block = 0;
    for (i32 j = -1; j <= 1; ++j)
        for (i32 i = -1; i <= 1; ++i) {
            const u32 h = hash3(wrap(cu + i, GRAIN / CELL_U), cv + j, 101);
            const f32 bx = static_cast<f32>((cu + i) * CELL_U) + unit(h) * CELL_U;
            const f32 by = static_cast<f32>((cv + j) * CELL_V) + unit(h >> 6) * CELL_V;
            const f32 d = std::sqrt((u - bx) * (u - bx) * 0.6f + (fy - by) * (fy - by));
            if (d < nearest) {
                second = nearest;
                nearest = d;
                block = h;
            } else if (d < second) {
                second = d;
            }
        }
    Colour c = mixc({13.0f, 11.5f, 10.0f}, {18.0f, 16.0f, 13.5f}, unit(block >> 12));
    c = scale(c, 0.85f + 0.25f * unit(block >> 20));
    // Streaks run down the face.
    c = add(c, (value_noise(u, fy * 0.12f, 4, GRAIN, 102) - 0.5f) * 5.0f + speckle(u, fy, 104) * 0.8f);
    if (second - nearest < 1.2f && unit(hash3(static_cast<i32>(u) / 6, static_cast<i32>(fy) / 6, 105)) < 0.7f)
        c = scale(c, 0.6f);  // a crack
    c = scale(c, 1.15f - 0.55f * fy / 63.0f);
    if (fy > 58.0f) c = add(scale(c, 0.6f), speckle(u, fy, 103) * 1.5f);  // scree at the foot
    return c;
}

// A shell hole centred near the middle of the tile.
bool crater(const TileKey& k, i32 x, i32 y, Colour& c) {
    const u32 h = hash3(k.px, k.py, 111);
    const f32 cx = 16.0f + static_cast<f32>(static_cast<i32>(h % 5) - 2);
    const f32 cy = 16.0f + static_cast<f32>(static_cast<i32>((h >> 4) % 5) - 2);
    const f32 r = 7.0f + unit(h >> 8) * 2.0f;
    const f32 dx = static_cast<f32>(x) + 0.5f - cx, dy = static_cast<f32>(y) + 0.5f - cy;
    const f32 q = std::sqrt(dx * dx + dy * dy) / r;
    const f32 facing = (dx + dy) / r;  // the far side of the pit faces the light
    const f32 noise = speckle(static_cast<f32>(x), static_cast<f32>(y), 112);
    if (q < 0.6f) {
        c = {8.0f + facing * 2.5f + noise, 6.5f + facing * 2.0f + noise, 4.0f + facing + noise * 0.5f};
        return true;
    }
    if (q < 0.9f) {
        c = {17.0f - facing * 2.5f + noise, 13.0f - facing * 2.0f + noise, 8.5f - facing + noise * 0.5f};
        return true;
    }
    if (q < 1.45f && unit(hash3(x, y, 113 + k.px * 7 + k.py)) < (1.45f - q) / 0.55f) {
        c = mixc(c, {9.0f, 7.0f, 4.5f}, 0.7f);  // scorched earth and thrown-up soil
        return true;
    }
    return false;
}

// Tree crowns of the woods in and around the tile: the crown over the pixel
// (its colour) or false. Crowns spill over into the next tiles.
struct Crown {
    f32 x, y, r;
    f32 tint;
};

void crowns_of(const TileKey& k, std::vector<Crown>& out) {
    out.clear();
    for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
            if (neighbour(k, dx, dy) != FOREST) continue;
            const i32 npx = wrap(k.px + dx, GRAIN_TILES), npy = wrap(k.py + dy, GRAIN_TILES);
            for (i32 i = 0; i < 5; ++i) {
                const u32 h = hash3(npx * 8 + i, npy, 121);
                const f32 jx = (unit(h) - 0.5f) * 9.0f, jy = (unit(h >> 3) - 0.5f) * 9.0f;
                const f32 ox = i < 4 ? 8.0f + 16.0f * static_cast<f32>(i % 2) : 16.0f;
                const f32 oy = i < 4 ? 8.0f + 16.0f * static_cast<f32>(i / 2) : 16.0f;
                out.push_back({static_cast<f32>(dx * TILE) + ox + jx, static_cast<f32>(dy * TILE) + oy + jy,
                               7.5f + unit(h >> 11) * 4.0f, unit(h >> 17)});
            }
        }
}

bool canopy(const std::vector<Crown>& crowns, f32 x, f32 y, Colour& c) {
    const Crown* top = nullptr;
    f32 best = 0.0f, bdx = 0.0f, bdy = 0.0f;
    for (const Crown& cr : crowns) {
        const f32 dx = x - cr.x, dy = y - cr.y;
        const f32 q2 = (dx * dx + dy * dy) / (cr.r * cr.r);
        if (q2 >= 1.0f) continue;
        const f32 height = (1.0f - q2) * cr.r;
        if (height > best) {
            best = height;
            top = &cr;
            bdx = dx;
            bdy = dy;
        }
    }
    if (!top) return false;
    const f32 q = std::sqrt(bdx * bdx + bdy * bdy) / top->r;
    const f32 lit = -(bdx + bdy) / (top->r * 1.4f);
    c = mixc({3.5f, 10.5f, 3.0f}, {6.5f, 15.0f, 4.0f}, top->tint);
    c = scale(c, 1.0f + 0.35f * lit);
    c = add(c, (value_noise(x + 64.0f, y + 64.0f, 2, GRAIN, 122) - 0.5f) * 3.0f);
    if (q > 0.85f) c = scale(c, 0.8f);
    return true;
}

bool in_shadow(const std::vector<Crown>& crowns, f32 x, f32 y) {
    for (const Crown& cr : crowns) {
        const f32 dx = x - 4.0f - cr.x, dy = y - 4.0f - cr.y;
        if (dx * dx + dy * dy < cr.r * cr.r) return true;
    }
    return false;
}

bool is_ground(Kind k) { return base_of(k) == GRASS || base_of(k) == DIRT; }

// The beach: dry sand on the land side, wet sand, then the surf washing in
// and out across the second tile, which animates.
Colour beach(const TileKey& k, const Pixel& p) {
    const bool seaward = neighbour(k, -1, 0) == BEACH;
    const f32 across = static_cast<f32>(p.x + (seaward ? TILE : 0)) + 0.5f;  // 0..64 from the sand to the sea
    Colour c = sand(p.u, p.v);
    c = mixc(c, scale(c, 0.72f), smooth(clamp01((across - 10.0f) / 18.0f)));
    if (!seaward) return c;
    // Each stretch of the shore has its own beat, so the surf line never
    // runs straight or in a regular zigzag.
    const f32 beat = grain(0.5f, p.v, 134) * 4.0f * PI;
    const f32 swing = std::sin(2.0f * PI * static_cast<f32>(k.frame) / WATER_FRAMES + beat);
    const f32 line = 44.0f + 5.0f * swing + (grain(p.u, p.v, 131, SWELL) - 0.5f) * 10.0f;
    if (across < line - 1.5f) {
        // Sand the last wave left wet shines a little.
        if (across > line - 5.0f) c = add(c, 1.5f);
        return c;
    }
    if (across < line + 1.5f && speckle(p.u, p.v, 132 + k.frame) > -0.6f) return {27.0f, 29.0f, 30.0f};
    const f32 depth = clamp01((across - line) / (64.0f - line));
    Colour sea = water(SHALLOW, p.u, p.v, k.frame);
    c = mixc(mixc(c, {14.0f, 20.0f, 22.0f}, 0.6f), sea, depth);
    if (across < line + 4.0f && speckle(p.u, p.v, 133 + k.frame) > 0.3f) c = {24.0f, 27.0f, 29.0f};
    return c;
}

// Grey boulders in surf, packed tighter inside the reef.
Colour reef(const TileKey& k, const Pixel& p) {
    f32 shrink = 1.0f;
    for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            if (neighbour(k, dx, dy) == REEF) continue;
            const f32 ex = dx < 0 ? static_cast<f32>(p.x) : dx > 0 ? static_cast<f32>(TILE - 1 - p.x) : 99.0f;
            const f32 ey = dy < 0 ? static_cast<f32>(p.y) : dy > 0 ? static_cast<f32>(TILE - 1 - p.y) : 99.0f;
            const f32 e = dx != 0 && dy != 0 ? std::max(ex, ey) : std::min(ex, ey);
            shrink = std::min(shrink, 0.45f + e / 20.0f);
        }
    // Large boulders first, small ones between them.
    for (const i32 cell : {16, 8}) {
        const i32 cx = static_cast<i32>(p.u) / cell, cy = static_cast<i32>(p.v) / cell;
        const f32 size = static_cast<f32>(cell) / 8.0f;
        for (i32 j = -1; j <= 1; ++j)
            for (i32 i = -1; i <= 1; ++i) {
                const u32 h = hash3(wrap(cx + i, GRAIN / cell), wrap(cy + j, GRAIN / cell), 141 + static_cast<u32>(cell));
                const f32 bx = static_cast<f32>((cx + i) * cell) + size + unit(h) * (cell - 2.0f * size);
                const f32 by = static_cast<f32>((cy + j) * cell) + size + unit(h >> 5) * (cell - 2.0f * size);
                const f32 r = (2.0f + unit(h >> 10) * 2.0f) * size * std::min(1.0f, shrink);
                const f32 dx = p.u - bx, dy = p.v - by;
                if (dx * dx + dy * dy >= r * r) continue;
                const f32 lit = -(dx + dy) / (r * 1.4f);
                Colour c = mixc({13.0f, 12.5f, 12.0f}, {19.0f, 18.0f, 16.5f}, unit(h >> 15));
                c = scale(c, 1.0f + 0.4f * lit);
                if (dx * dx + dy * dy > r * r * 0.75f) c = scale(c, 0.7f);
                return add(c, speckle(p.u, p.v, 142) * 0.8f);
            }
    }
    // Foam between the rocks.
    return speckle(p.u, p.v, 143) > -0.2f ? Colour{20.0f, 24.0f, 27.0f} : Colour{9.0f, 17.0f, 23.0f};
}

// Distance of the pixel from the nearest side (or corner) of the tile that
// borders a tile of kind `what`; large when none does.
f32 distance_to(const TileKey& k, const Pixel& p, bool (*what)(Kind)) {
    f32 best = 1e9f;
    for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) {
            if ((dx == 0 && dy == 0) || !what(neighbour(k, dx, dy))) continue;
            const f32 ex = dx < 0 ? static_cast<f32>(p.x) + 0.5f : dx > 0 ? TILE - 0.5f - static_cast<f32>(p.x) : 0.0f;
            const f32 ey = dy < 0 ? static_cast<f32>(p.y) + 0.5f : dy > 0 ? TILE - 0.5f - static_cast<f32>(p.y) : 0.0f;
            best = std::min(best, std::sqrt(ex * ex + ey * ey));
        }
    return best;
}

bool is_reef(Kind k) { return k == REEF; }
bool is_shallow(Kind k) { return k == SHALLOW; }
bool is_bridge(Kind k) { return k == BRIDGE; }

f32 brightness(const TileKey& k, i32 x, i32 y) {
    const f32 fx = (static_cast<f32>(x) + 0.5f) / TILE, fy = (static_cast<f32>(y) + 0.5f) / TILE;
    const f32 top = lerp(corner_brightness(k.corners[0]), corner_brightness(k.corners[1]), fx);
    const f32 bottom = lerp(corner_brightness(k.corners[2]), corner_brightness(k.corners[3]), fx);
    return lerp(top, bottom, fy);
}

// Draws the tile of a key; canopy pixels are marked in the mask rows.
void draw_tile(const TileKey& k, u16* out, u32* mask) {
    std::vector<Crown> crowns;
    crowns_of(k, crowns);
    const Kind me = centre(k);
    for (i32 r = 0; r < TILE; ++r) mask[r] = 0;
    for (i32 y = 0; y < TILE; ++y)
        for (i32 x = 0; x < TILE; ++x) {
            const Pixel p{static_cast<f32>(k.px * TILE + x) + 0.5f, static_cast<f32>(k.py * TILE + y) + 0.5f, x, y};
            Colour c{};
            const Owner o = owner_at(k, p);
            bool shade = false;
            if (me == BEACH) {
                c = beach(k, p);
            } else if (me == REEF) {
                c = reef(k, p);
            } else if (o.kind == CLIFF) {
                const f32 fy = static_cast<f32>(y + (neighbour(k, 0, -1) == CLIFF ? TILE : 0)) + 0.5f;
                c = cliff_face(p.u, fy);
            } else if (is_water(o.kind)) {
                c = water(o.kind, p.u, p.v, k.frame);
                if (o.kind == DEEP) {
                    // The sea deepens over a tile's width away from the shallows.
                    const f32 d = distance_to(k, {p.u, p.v, x, y}, is_shallow) + (grain(p.u, p.v, 82) - 0.5f) * 16.0f;
                    if (d < TILE) c = mixc(water(SHALLOW, p.u, p.v, k.frame), c, smooth(clamp01(d / TILE)));
                }
                if (is_land(o.beyond)) {
                    // The bank: a foam line, then lighter water over the shelf.
                    if (o.depth < 1.5f) c = {16.0f, 19.0f, 20.0f};
                    else if (o.depth < 8.0f) c = mixc({6.0f, 12.0f, 18.0f}, c, (o.depth - 1.5f) / 6.5f);
                }
                const f32 rocks = distance_to(k, {p.u, p.v, x, y}, is_reef);
                if (rocks < 5.0f && speckle(p.u, p.v, 151 + k.frame) > (rocks / 5.0f) * 2.0f - 1.0f)
                    c = {20.0f, 24.0f, 27.0f};
                if (o.kind == SHALLOW && neighbour(k, -1, 0) == BEACH && x < 10 &&
                    speckle(p.u, p.v, 152 + k.frame) > 0.2f + static_cast<f32>(x) * 0.07f)
                    c = {22.0f, 26.0f, 28.0f};
                // The bridge's shadow on the water south of it.
                const f32 under = distance_to(k, {p.u, p.v, x, y}, is_bridge);
                if (neighbour(k, 0, -1) == BRIDGE && under < 6.0f) c = scale(c, 0.55f + 0.45f * under / 6.0f);
            } else {
                c = land(o.kind, p.u, p.v);
                shade = true;
                if (is_water(o.beyond) && o.depth < 4.0f)
                    c = mixc(mixc(c, {10.0f, 8.0f, 5.0f}, 0.7f), c, o.depth / 4.0f);  // wet mud on the bank
                if (base_of(o.kind) == ROAD && o.dx == 0 && o.dy == 0) {
                    // The centre line between the two lanes, and the shoulders.
                    const bool line_row = (y == 0 && base_of(neighbour(k, 0, -1)) == ROAD) ||
                                          (y == TILE - 1 && base_of(neighbour(k, 0, 1)) == ROAD);
                    if (line_row && static_cast<i32>(p.u) % 32 < 16) c = {27.0f, 26.0f, 11.0f};
                    if (is_land(o.beyond) && base_of(o.beyond) != ROAD && o.depth < 2.5f)
                        c = add(scale(c, 0.8f), speckle(p.u, p.v, 161) * 1.5f);
                }
                if (o.dx == 0 && o.dy == 0 && (me == CRATER || me == DIRT_CRATER || me == ROAD_CRATER)) crater(k, x, y, c);
                // Under the cliff its shadow falls on the ground.
                if (neighbour(k, 0, -1) == CLIFF) {
                    const f32 d = static_cast<f32>(y) + warp(p, 22) * 2.0f;
                    c = scale(c, 0.55f + 0.45f * smooth(clamp01(d / 12.0f)));
                    if (d < 7.0f && unit(hash3(static_cast<i32>(p.u), y, 106)) < 0.35f * (1.0f - d / 7.0f))
                        c = add({10.0f, 9.0f, 8.0f}, speckle(p.u, p.v, 107) * 2.0f);  // scree fallen from the face
                }
                if (is_ground(o.kind) && !crowns.empty()) {
                    const f32 fx = static_cast<f32>(x) + 0.5f, fy = static_cast<f32>(y) + 0.5f;
                    if (canopy(crowns, fx, fy, c))
                        mask[y] |= 0x80000000u >> x;
                    else if (in_shadow(crowns, fx, fy))
                        c = scale(c, 0.6f);
                }
            }
            if (shade) c = scale(c, brightness(k, x, y));
            out[y * TILE + x] = pack(c);
        }
}

// --- The tile library and the grid --------------------------------------------------

struct TileSet {
    std::map<TileKey, i32> by_key;  // first frame of each key
    std::vector<bool> taken;        // tile indices already given to a picture
    i32 bridge = -1, broken = -1;
    Lighting light;
};

// Adds a picture as a tile of its own: a picture the library already holds
// (another key drew the same) is nudged a step in one pixel, so that no two
// keys share a tile and its animation words.
i32 add_own_tile(TileSet& ts, std::vector<u16>& pixels, u16 class_word) {
    for (i32 attempt = 0; attempt < 32; ++attempt) {
        const i32 t = map_add_tile(pixels.data());
        if (t < 0) return -1;
        if (static_cast<size_t>(t) >= ts.taken.size()) ts.taken.resize(static_cast<size_t>(t) + 1, false);
        if (t > 0 && !ts.taken[static_cast<size_t>(t)]) {
            ts.taken[static_cast<size_t>(t)] = true;
            terrain_tile_table[t].class_word = class_word;
            return t;
        }
        u16& px = pixels[static_cast<size_t>(attempt) * 31 % TILE_PIXELS];
        px = static_cast<u16>((px & ~1u) | (~px & 1u));
    }
    return -1;
}

// The pixels with bit 15 set have the tile's second class: the sea half of
// a beach tile.
void mark_second_class(i32 t, const TileKey& k) {
    if (centre(k) != BEACH) return;
    for (i32 y = 0; y < TILE; ++y)
        for (i32 x = TILE / 2; x < TILE; ++x) terrain_tile_table[t].pixels[y * TILE + x] |= TILE_PIXEL_HALF;
}

i32 add_key(TileSet& ts, TileKey k) {
    const auto found = ts.by_key.find(k);
    if (found != ts.by_key.end()) return found->second;
    const Kind me = centre(k);
    const bool moving = animates(me) || (me == BEACH && neighbour(k, -1, 0) == BEACH);
    const i32 frames = moving ? WATER_FRAMES : 1;
    std::vector<u16> pixels(TILE_PIXELS);
    u32 mask[TILE];
    i32 first = -1, previous = -1;
    for (i32 f = 0; f < frames; ++f) {
        k.frame = static_cast<u8>(f);
        draw_tile(k, pixels.data(), mask);
        const i32 t = add_own_tile(ts, pixels, class_of(me));
        if (t < 0) return -1;
        mark_second_class(t, k);
        u32 any = 0;
        for (i32 r = 0; r < TILE; ++r) any |= mask[r];
        if (any) {
            std::memcpy(map_tile_mask(t), mask, sizeof mask);
            terrain_tile_table[t].class_word |= TILE_CLASS_MASKED;
        }
        if (first < 0) first = t;
        if (previous >= 0) terrain_tile_table[previous].next_tile = static_cast<u16>(t);
        if (moving) terrain_tile_table[t].level = TILE_ANIMATE_ALWAYS << 8;
        previous = t;
    }
    // The frames follow each other every animation step, the last back to the first.
    if (moving) terrain_tile_table[previous].next_tile = static_cast<u16>(first);
    k.frame = 0;
    ts.by_key[k] = first;
    return first;
}

// A destructible tile: in play it turns into `broken`, with every tile of
// its link group connected to it.
void make_destructible(i32 whole, i32 broken, u16 group) {
    TerrainTile& t = terrain_tile_table[whole];
    t.level = TILE_ANIMATE_ON_DESTROY << 8 | DESTRUCTIBLE_LEVEL;
    t.next_tile = static_cast<u16>(broken);
    t.link_group = group;
    terrain_tile_table[broken].link_group = group;
}

// The bridge is one destructible chain: hit anywhere, every plank of it
// turns into the broken tile.
bool add_bridge(TileSet& ts) {
    std::vector<u16> pixels(TILE_PIXELS);
    for (i32 y = 0; y < TILE; ++y)
        for (i32 x = 0; x < TILE; ++x) pixels[y * TILE + x] = pack(broken_bridge(x, y));
    ts.broken = add_own_tile(ts, pixels, CLASS_RIVER);
    for (i32 y = 0; y < TILE; ++y)
        for (i32 x = 0; x < TILE; ++x) pixels[y * TILE + x] = pack(bridge_plank(x, y));
    ts.bridge = add_own_tile(ts, pixels, CLASS_ROAD);
    if (ts.bridge <= 0 || ts.broken <= 0) return false;
    make_destructible(ts.bridge, ts.broken, BRIDGE_GROUP);
    return true;
}

TileKey key_at(const TileSet& ts, i32 tx, i32 ty) {
    TileKey k{};
    for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx) k.kinds[(dy + 1) * 3 + dx + 1] = kind_at(tx + dx, ty + dy);
    const Kind me = centre(k);
    bool alike = true;
    for (Kind n : k.kinds) alike = alike && n == me;
    // Open water repeats every two tiles; everything else every four.
    const i32 repeat = alike && is_water(me) ? SWELL / TILE : GRAIN_TILES;
    k.px = static_cast<u8>(tx % repeat);
    k.py = static_cast<u8>(ty % repeat);
    k.corners = {FLAT_CORNER, FLAT_CORNER, FLAT_CORNER, FLAT_CORNER};
    if (!is_water(me) && me != REEF && me != BEACH && me != CLIFF)
        k.corners = {ts.light.corner(tx, ty), ts.light.corner(tx + 1, ty), ts.light.corner(tx, ty + 1),
                     ts.light.corner(tx + 1, ty + 1)};
    return k;
}

i32 tile_at(TileSet& ts, i32 tx, i32 ty) {
    if (kind_at(tx, ty) == BRIDGE) return ts.bridge;
    return add_key(ts, key_at(ts, tx, ty));
}


// --- Building sites -----------------------------------------------------------------

// The footprint of a placed kind that falls to shells: its own, or that of
// the kind it is linked to among the demo mission's own resources.
bool footprint_of(const std::string& kind, const std::string& own, int& w, int& h) {
    if (demo_ruined_building_size(kind, w, h)) return true;
    const std::string linked = "UNIQUE_RESOURCE " + kind + "\r\nLINKEDRESOURCE ";
    const size_t at = own.find(linked);
    if (at == std::string::npos) return false;
    const size_t from = at + linked.size();
    return demo_ruined_building_size(own.substr(from, own.find_first_of("\r\n", from) - from), w, h);
}

// A building's footprint on the map: left, top, width and height.
struct Footprint {
    i32 left, top, w, h;
    // How far a map point lies inside it, in pixels; negative outside.
    f32 inside(f32 x, f32 y) const {
        return std::min(std::min(x - static_cast<f32>(left), static_cast<f32>(left + w) - x),
                        std::min(y - static_cast<f32>(top), static_cast<f32>(top + h) - y));
    }
};

// The building sites: the link group of every tile (row-major, MAP_TILES a
// row), 0 for the open map, and the footprints of each group's buildings. A
// site is the land tiles whose centres lie inside a building's footprint,
// with the tile under the building's point, where its destruction starts.
// Sites that share a tile (one building placed alike by several missions)
// are one.
struct Sites {
    std::vector<u16> groups = std::vector<u16>(static_cast<size_t>(MAP_TILES) * MAP_TILES, 0);
    std::map<u16, std::vector<Footprint>> footprints;
};

Sites building_sites() {
    Sites sites;
    std::vector<u16>& groups = sites.groups;
    u16 next = FIRST_SITE_GROUP;
    auto add_site = [&](i32 x, i32 y, i32 w, i32 h) {
        const Footprint f{x - w / 2, y - h / 2, w, h};
        std::vector<size_t> tiles;
        for (i32 ty = 0; ty < MAP_TILES; ++ty)
            for (i32 tx = 0; tx < MAP_TILES; ++tx) {
                const i32 mx = tx * TILE + TILE / 2, my = ty * TILE + TILE / 2;
                const bool inside = mx >= f.left && mx < f.left + w && my >= f.top && my < f.top + h;
                const bool point = tx == x / TILE && ty == y / TILE;
                const Kind k = kind_at(tx, ty);
                if ((inside || point) && is_land(k) && k != BRIDGE) tiles.push_back(static_cast<size_t>(ty * MAP_TILES + tx));
            }
        if (tiles.empty()) return;
        u16 group = 0;
        for (size_t t : tiles)
            if (groups[t] != 0 && (group == 0 || groups[t] < group)) group = groups[t];
        if (group == 0) group = next++;
        std::vector<Footprint>& own = sites.footprints[group];
        for (size_t t : tiles) {
            const u16 joined = groups[t];
            if (joined == 0 || joined == group) continue;
            for (u16& g : groups)
                if (g == joined) g = group;
            std::vector<Footprint>& theirs = sites.footprints[joined];
            own.insert(own.end(), theirs.begin(), theirs.end());
            sites.footprints.erase(joined);
        }
        own.push_back(f);
        for (size_t t : tiles) groups[t] = group;
    };
    const std::string own = demo_mission_resources();
    std::vector<DemoPlacement> placed = demo_mission_placements();
    const std::vector<DemoPlacement> campaign = demo_campaign_placements();
    placed.insert(placed.end(), campaign.begin(), campaign.end());
    for (const DemoPlacement& p : placed) {
        int w = 0, h = 0;
        if (footprint_of(p.resource, own, w, h)) add_site(p.x, p.y, w, h);
    }
    // The network maps' headquarters, whichever army's, stand on their sites.
    int us_w = 0, us_h = 0, ila_w = 0, ila_h = 0;
    if (demo_ruined_building_size("US_Headquarters", us_w, us_h) && demo_ruined_building_size("ILA_Headquarters", ila_w, ila_h))
        for (const DemoSite& s : demo_network_sites) add_site(s.x, s.y, std::max(us_w, ila_w), std::max(us_h, ila_h));
    return sites;
}

// Gives every tile of a building site a tile of its own with the ground's
// picture (and class and mask), destructible into the rubble of that ground
// with its site's group.
bool add_site_tiles(TileSet& ts, const Sites& sites, std::vector<i32>& tiles) {
    const std::vector<u16>& groups = sites.groups;
    std::vector<u16> pixels(TILE_PIXELS);
    u32 mask[TILE];
    for (i32 ty = 0; ty < MAP_TILES; ++ty)
        for (i32 tx = 0; tx < MAP_TILES; ++tx) {
            const size_t at = static_cast<size_t>(ty * MAP_TILES + tx);
            if (groups[at] == 0) continue;
            const TerrainTile ground = terrain_tile_table[tiles[at]];
            std::memcpy(mask, map_tile_mask(tiles[at]), sizeof mask);
            // How far each side's edge lies: at the tile border where the
            // next tile is not of the site, far off where it is.
            auto open = [&](i32 dx, i32 dy) {
                const i32 nx = tx + dx, ny = ty + dy;
                return nx < 0 || ny < 0 || nx >= MAP_TILES || ny >= MAP_TILES ||
                       groups[static_cast<size_t>(ny * MAP_TILES + nx)] != groups[at];
            };
            const bool west = open(-1, 0), east = open(1, 0), north = open(0, -1), south = open(0, 1);
            const std::vector<Footprint>& footprints = sites.footprints.at(groups[at]);
            for (i32 y = 0; y < TILE; ++y)
                for (i32 x = 0; x < TILE; ++x) {
                    f32 site = 1e9f;
                    if (west) site = std::min(site, static_cast<f32>(x) + 0.5f);
                    if (east) site = std::min(site, static_cast<f32>(TILE - x) - 0.5f);
                    if (north) site = std::min(site, static_cast<f32>(y) + 0.5f);
                    if (south) site = std::min(site, static_cast<f32>(TILE - y) - 0.5f);
                    f32 footprint = -1e9f;
                    for (const Footprint& f : footprints)
                        footprint = std::max(footprint, f.inside(static_cast<f32>(tx * TILE + x) + 0.5f,
                                                                 static_cast<f32>(ty * TILE + y) + 0.5f));
                    const u16 p = ground.pixels[y * TILE + x];
                    // Tree crowns drawn over the ground stay as they are.
                    const bool crown = (ground.class_word & TILE_CLASS_MASKED) && (mask[y] & (0x80000000u >> x));
                    const Colour c{static_cast<f32>(img_red(p)), static_cast<f32>(img_green(p)), static_cast<f32>(img_blue(p))};
                    pixels[y * TILE + x] = crown ? p : static_cast<u16>(pack(rubble(c, tx, ty, x, y, footprint, site)) | (p & TILE_PIXEL_HALF));
                }
            const i32 broken = add_own_tile(ts, pixels, ground.class_word);
            std::copy(ground.pixels, ground.pixels + TILE_PIXELS, pixels.begin());
            const i32 whole = add_own_tile(ts, pixels, ground.class_word);
            if (broken <= 0 || whole <= 0) return false;
            for (i32 t : {broken, whole}) std::memcpy(map_tile_mask(t), mask, sizeof mask);
            make_destructible(whole, broken, groups[at]);
            tiles[at] = whole;
        }
    return true;
}

bool build_grid(TileSet& ts) {
    map_set_size(MAP_CELLS, MAP_CELLS);
    if (!map_cell_grid || !height_map) return false;
    ts.light.tile_heights.resize(static_cast<size_t>(MAP_TILES) * MAP_TILES);
    for (i32 ty = 0; ty < MAP_TILES; ++ty)
        for (i32 tx = 0; tx < MAP_TILES; ++tx) ts.light.tile_heights[ty * MAP_TILES + tx] = height_at(tx, ty);
    if (!add_bridge(ts)) return false;
    // The ground's tiles first, cell by cell, then those of the building
    // sites after them all.
    std::vector<i32> tiles(static_cast<size_t>(MAP_TILES) * MAP_TILES, 0);
    for (i32 cy = 0; cy < MAP_CELLS; ++cy)
        for (i32 cx = 0; cx < MAP_CELLS; ++cx)
            for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
                for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x) {
                    const i32 tx = cx * MAP_SECTOR_SIDE + x, ty = cy * MAP_SECTOR_SIDE + y;
                    const i32 t = tile_at(ts, tx, ty);
                    if (t <= 0) return false;
                    tiles[static_cast<size_t>(ty * MAP_TILES + tx)] = t;
                }
    if (!add_site_tiles(ts, building_sites(), tiles)) return false;
    for (i32 cy = 0; cy < MAP_CELLS; ++cy)
        for (i32 cx = 0; cx < MAP_CELLS; ++cx) {
            u16 sector[MAP_SECTOR_TILES];
            for (i32 y = 0; y < MAP_SECTOR_SIDE; ++y)
                for (i32 x = 0; x < MAP_SECTOR_SIDE; ++x)
                    sector[y * MAP_SECTOR_SIDE + x] =
                        static_cast<u16>(tiles[static_cast<size_t>((cy * MAP_SECTOR_SIDE + y) * MAP_TILES + cx * MAP_SECTOR_SIDE + x)]);
            const i32 s = map_add_sector(sector);
            if (s < 1) return false;
            map_cell_grid[cy * MAP_CELLS + cx] = s;
        }
    for (i32 ty = 0; ty < MAP_TILES; ++ty)
        for (i32 tx = 0; tx < MAP_TILES; ++tx)
            height_map[ty * MAP_TILES + tx] = static_cast<i8>(ts.light.tile_heights[ty * MAP_TILES + tx]);
    map_heights_written();
    map_compute_tile_checksums();
    map_mark_animated_sectors();
    return true;
}

// Overlay art: colour key 0 all round.
struct Art {
    i32 width, height;
    Picture pixels;
};

Art building_art() {
    Art a{48, 40, Picture(48 * 40, 0)};
    for (i32 y = 2; y < 38; ++y)
        for (i32 x = 2; x < 46; ++x) {
            const bool edge = y < 4 || y > 35 || x < 4 || x > 43;
            a.pixels[y * 48 + x] = edge ? rgb(6, 6, 7) : (y < 20 ? rgb(22, 8, 6) : rgb(18, 6, 5));
        }
    return a;
}

// A lone tree: a crown like those of the woods, lit from the north-west.
Art tree_art() {
    Art a{24, 24, Picture(24 * 24, 0)};
    const std::vector<Crown> crown{{12.0f, 12.0f, 10.5f, 0.6f}};
    for (i32 y = 0; y < 24; ++y)
        for (i32 x = 0; x < 24; ++x) {
            Colour c{};
            if (canopy(crown, static_cast<f32>(x) + 0.5f, static_cast<f32>(y) + 0.5f, c))
                a.pixels[y * 24 + x] = static_cast<u16>(pack(c) | 1);  // never the colour key
        }
    return a;
}

// The radar dish at an angle; its frames make the turning overlay.
Art radar_art(f64 angle) {
    Art a{24, 24, Picture(24 * 24, 0)};
    for (i32 y = 8; y < 16; ++y)
        for (i32 x = 8; x < 16; ++x) a.pixels[y * 24 + x] = rgb(16, 16, 18);
    for (i32 r = 0; r < 11; ++r) {
        const i32 x = 12 + static_cast<i32>(std::lround(r * std::cos(angle)));
        const i32 y = 12 - static_cast<i32>(std::lround(r * std::sin(angle)));
        a.pixels[y * 24 + x] = rgb(31, 31, 31);
    }
    return a;
}

i32 add_overlay(const Art& art) {
    MapOverlay o{};
    o.width = art.width;
    o.height = art.height;
    o.colour_key = 0;
    o.pixels = static_cast<u16*>(plat_alloc(art.width * art.height * 2));
    std::memcpy(o.pixels, art.pixels.data(), art.pixels.size() * 2);
    const i32 index = map_add_overlay(&o);
    if (index < 0) return -1;
    MapOverlay& added = map_overlay_table[index];
    added.left_column = 1;
    added.right_column = static_cast<u8>(art.width / 2 - 1);
    added.hit_shield = 1;
    added.primary_command = 1;
    added.package = 2;
    return index;
}

struct Overlays {
    i32 building, tree, radar[4];
};

bool add_overlays(Overlays& ov) {
    ov.building = add_overlay(building_art());
    ov.tree = add_overlay(tree_art());
    for (i32 i = 0; i < 4; ++i) ov.radar[i] = add_overlay(radar_art(i * 3.14159265358979 / 4));
    if (ov.building < 0 || ov.tree < 0) return false;
    for (i32 i = 0; i < 4; ++i) {
        if (ov.radar[i] < 0) return false;
        MapOverlay& o = map_overlay_table[ov.radar[i]];
        o.animate_mode = TILE_ANIMATE_ON_DESTROY;  // overlays of this mode turn in play
        o.next_overlay = static_cast<i16>(ov.radar[(i + 1) % 4]);
    }
    map_overlay_table[ov.building].collision = 1;
    return true;
}

void add_lodgement(u32 graphic, f32 x, f32 y, u8 side, i32 name) {
    const i32 i = static_object_count;
    if (i >= OBJ_LODGEMENT_LIMIT) return;
    lodgement_table[i] = PlacementRecord{};
    lodgement_table[i].graphic = graphic;
    lodgement_table[i].x = x;
    lodgement_table[i].y = y;
    lodgement_table[i].side = side;
    lodgement_table[i].object_id = i + 1;
    lodgement_table[i].lodge_time = name;
    static_object_count = i + 1;
}

void add_lodgements(const Overlays& ov) {
    static_object_count = 0;
    add_lodgement(static_cast<u32>(ov.building), 1200.0f, 2400.0f, 1, 0);
    add_lodgement(static_cast<u32>(ov.building), 3000.0f, 2400.0f, 2, 1);
    add_lodgement(static_cast<u32>(ov.radar[0]), 1300.0f, 2200.0f, 1, 2);
    for (i32 i = 0; i < 12; ++i)
        add_lodgement(static_cast<u32>(ov.tree), 400.0f + 160.0f * static_cast<f32>(i % 4),
                      600.0f + 200.0f * static_cast<f32>(i / 4), 3, 3);
}

void name_buildings() {
    for (i32 n = 0; n < BUILDING_NAME_COUNT; ++n) std::snprintf(building_name_table[n], BUILDING_NAME_SIZE, "Building %d", n);
    std::snprintf(building_name_table[0], BUILDING_NAME_SIZE, "Depot");
    std::snprintf(building_name_table[1], BUILDING_NAME_SIZE, "Barracks");
    std::snprintf(building_name_table[2], BUILDING_NAME_SIZE, "Radar");
    std::snprintf(building_name_table[3], BUILDING_NAME_SIZE, "Woods");
}

bool file_written(const char* name) {
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    return std::filesystem::exists(path);
}

// By night the map is tinted darker with more red and green taken out than
// blue, so the road's grey would come out the dark blue of the river. The
// night project names its own copy of the tiles, whose road greys are warmed
// so that after the tint they are a dark neutral grey again.
constexpr i32 NIGHT_WARM_R = 7, NIGHT_WARM_G = 5, NIGHT_WARM_B = -1;

bool grey(u16 c) {
    const i32 r = img_red(c), g = img_green(c), b = img_blue(c);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 2;
}

void write_night_tiles() {
    std::vector<std::pair<u16*, std::vector<u16>>> kept;
    for (i32 i = 0; terrain_tile_table && i < terrain_tile_count; ++i) {
        TerrainTile& t = terrain_tile_table[i];
        if (!t.pixels || (t.class_word & TILE_CLASS_LOW) != CLASS_ROAD) continue;
        kept.emplace_back(t.pixels, std::vector<u16>(t.pixels, t.pixels + TILE_PIXELS));
        for (i32 k = 0; k < TILE_PIXELS; ++k) {
            const u16 c = t.pixels[k];
            if (!grey(c)) continue;
            t.pixels[k] = img_pixel(std::clamp(img_red(c) + NIGHT_WARM_R, 0, 31), std::clamp(img_green(c) + NIGHT_WARM_G, 0, 31),
                                    std::clamp(img_blue(c) + NIGHT_WARM_B, 0, 31));
        }
    }
    map_save_tile_file("data\\maps\\demonite.til");
    for (auto& [pixels, day] : kept) std::copy(day.begin(), day.end(), pixels);
}

bool write_files() {
    map_save_tile_file("data\\maps\\demo.til");
    map_save_sector_file("data\\maps\\demo.oct");
    if (!map_write_cell_grid("data\\maps\\demo.map")) return false;
    if (!map_write_height_map("data\\maps\\demo.hmp")) return false;
    map_save_overlay_file("data\\maps\\demo.ovl");
    if (map_save_lodgement_file("data\\maps\\demo.lod") <= 0) return false;
    if (!map_write_project_file("data\\maps\\demo.prj")) return false;
    write_night_tiles();
    if (!map_write_project_file("data\\maps\\demonite.prj")) return false;
    for (const char* f : {"data\\maps\\demo.til", "data\\maps\\demo.MSK", "data\\maps\\demonite.til", "data\\maps\\demo.oct",
                          "data\\maps\\demo.ovl"})
        if (!file_written(f)) return false;
    return true;
}

}  // namespace

int demo_write_map(const std::string& root) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(root) / "data" / "maps", ec);
    if (ec) return 0;
    // The game's writers take names under the data folder's root.
    const std::filesystem::path old_cwd = std::filesystem::current_path(ec);
    std::filesystem::current_path(root, ec);
    if (ec) return 0;

    map_reset_terrain_store();
    map_reset_tiles(1);
    map_reset_sectors(1);
    TileSet ts;
    Overlays ov{};
    bool ok = build_grid(ts) && add_overlays(ov);
    if (ok) {
        add_lodgements(ov);
        name_buildings();
        ok = write_files();
    }
    map_reset_terrain_store();
    static_object_count = 0;
    std::filesystem::current_path(old_cwd, ec);
    return ok ? 1 : 0;
}
