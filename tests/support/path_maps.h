#pragma once
// The four generated 160x160 maps the path search is measured and checked on:
// open ground with clumps of rock, a maze, a river with one bridge and an
// island in the ocean. Each is a row of letters per tile row: '.' hard dirt,
// '#' no-pass, '=' road, '~' ocean, 'r' river (the letters of the path map
// fixture). The benchmark and the tests paint the same maps from these.
#include <algorithm>
#include <string>
#include <vector>

#include "host/types.h"

namespace path_maps {

constexpr i32 CELLS = 16;  // map cells a side
constexpr i32 TILES = 160; // tiles a side

// The generator the maps and the suites of start and goal pairs draw from.
struct Lcg {
    u32 state;
    i32 next(i32 range) {
        state = state * 214013u + 2531011u;
        return static_cast<i32>((state >> 16) & 0x7FFF) % range;
    }
};

using Rows = std::vector<std::string>;

// Open ground with clumps of rock.
inline Rows open_rows() {
    Rows rows(TILES, std::string(TILES, '.'));
    Lcg r{11};
    for (i32 i = 0; i < 260; ++i) {
        const i32 x = r.next(TILES);
        const i32 y = r.next(TILES);
        const i32 w = 1 + r.next(4);
        const i32 h = 1 + r.next(4);
        for (i32 v = y; v < std::min(TILES, y + h); ++v)
            for (i32 u = x; u < std::min(TILES, x + w); ++u) rows[v][u] = '#';
    }
    return rows;
}

// A perfect maze of 3-tile corridors and 1-tile walls, carved depth first.
inline Rows maze_rows() {
    constexpr i32 CELL = 4, N = TILES / CELL;
    Rows rows(TILES, std::string(TILES, '#'));
    std::vector<u8> seen(N * N, 0);
    auto carve = [&](i32 x0, i32 y0, i32 w, i32 h) {
        for (i32 y = y0; y < y0 + h; ++y)
            for (i32 x = x0; x < x0 + w; ++x) rows[y][x] = '.';
    };
    Lcg r{7};
    std::vector<i32> stack = {0};
    seen[0] = 1;
    carve(1, 1, 3, 3);
    while (!stack.empty()) {
        const i32 c = stack.back(), cx = c % N, cy = c / N;
        i32 options[4], n = 0;
        const i32 dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
        for (i32 k = 0; k < 4; ++k) {
            const i32 nx = cx + dx[k], ny = cy + dy[k];
            if (nx >= 0 && ny >= 0 && nx < N && ny < N && !seen[ny * N + nx]) options[n++] = k;
        }
        if (!n) {
            stack.pop_back();
            continue;
        }
        const i32 k = options[r.next(n)], nx = cx + dx[k], ny = cy + dy[k];
        seen[ny * N + nx] = 1;
        carve(nx * CELL + 1, ny * CELL + 1, 3, 3);
        // The wall between the two cells opens over the corridor's width.
        carve(std::min(cx, nx) * CELL + 1 + (dx[k] ? 3 : 0), std::min(cy, ny) * CELL + 1 + (dy[k] ? 3 : 0), dx[k] ? 1 : 3,
              dy[k] ? 1 : 3);
        stack.push_back(ny * N + nx);
    }
    return rows;
}

// A river three tiles wide from top to bottom, one road bridge across it.
inline Rows river_rows() {
    Rows rows(TILES, std::string(TILES, '.'));
    for (i32 y = 0; y < TILES; ++y)
        for (i32 x = 78; x <= 80; ++x) rows[y][x] = (y == 40 || y == 41) ? '=' : 'r';
    return rows;
}

// Ocean with a round island in the middle and a few islets: ships go round.
inline Rows island_rows() {
    Rows rows(TILES, std::string(TILES, '~'));
    auto in = [](i32 x, i32 y, i32 cx, i32 cy, i32 r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
    for (i32 y = 0; y < TILES; ++y)
        for (i32 x = 0; x < TILES; ++x)
            if (in(x, y, 80, 80, 38) || in(x, y, 30, 120, 9) || in(x, y, 130, 35, 12)) rows[y][x] = '.';
    return rows;
}

}  // namespace path_maps
