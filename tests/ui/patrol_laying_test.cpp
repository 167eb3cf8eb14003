// Patrol paths: laying points with clicks, storing them in the history with
// near points merged, and interning the paths that scripts and peers send.
#include <array>
#include <cstring>
#include <initializer_list>

#include "commands_fixture.h"

namespace patrol_laying_test_cpp {

namespace {

using Path = std::array<std::array<i32, 2>, PATROL_MARKER_MAX>;

// Points past the given ones stay zero, which matters because the tests compare whole paths: an
// expected path of two points also demands zeros in the entries behind them. Give at most
// PATROL_MARKER_MAX points, as the index is not checked.
Path make_path(std::initializer_list<std::array<i32, 2>> points) {
    Path p{};
    i32 i = 0;
    for (const auto& pt : points) p[static_cast<size_t>(i++)] = pt;
    return p;
}

// Copies the path out of the history table, so the result does not change when a later store
// reuses the entry. The number must name a path, from 1 up to the size of the history, because
// hud_patrol_path answers other numbers with null.
Path stored(i32 number) {
    Path p{};
    std::memcpy(p.data(), hud_patrol_path(number), sizeof p);
    return p;
}

// Views the nested arrays as the plain array pointer that interning takes. The pointer lives only
// as long as p; a temporary from make_path lasts to the end of the full call expression, which is
// enough here.
const i32 (*raw(const Path& p))[2] { return reinterpret_cast<const i32(*)[2]>(p.data()); }

// The history and the marker list are globals shared by the tests. The points are zeroed along
// with the counters, so that interning cannot match a path left behind by an earlier test.
struct PatrolPaths : ::testing::Test {
    void SetUp() override {
        hud_reset_patrol_paths();
        std::memset(hud_patrol_path_table, 0, sizeof hud_patrol_path_table);
        std::memset(hud_patrol_marker_list, 0, sizeof hud_patrol_marker_list);
    }
};

// A point goes when it lies within 16 units of a point already kept, not just of the one before
// it: in the last case (3, 3) is dropped for (0, 0) although (200, 0) was laid between them.
TEST_F(PatrolPaths, StoringMergesPointsWithin16Units) {
    struct Case {
        const char* name;
        std::initializer_list<std::array<i32, 2>> laid;
        Path expected;
    } cases[] = {
        {"10 apart: one point", {{100, 100}, {110, 100}}, make_path({{100, 100}})},
        {"16 apart: one point", {{100, 100}, {100, 116}}, make_path({{100, 100}})},
        {"17 apart: two points", {{100, 100}, {100, 117}}, make_path({{100, 100}, {100, 117}})},
        {"11.9 truncates to 11", {{0, 0}, {7, 9}, {50, 50}}, make_path({{0, 0}, {50, 50}})},
        {"a run of near points all go", {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {100, 0}}, make_path({{0, 0}, {100, 0}})},
        {"a later repeat of the first goes", {{0, 0}, {200, 0}, {3, 3}, {400, 0}},
         make_path({{0, 0}, {200, 0}, {400, 0}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old points past the count never reach the stored path.
        for (auto& pt : hud_patrol_marker_list) pt[0] = pt[1] = 777;
        patrol_marker_count = 0;
        for (const auto& pt : c.laid) hud_add_patrol_marker(pt[0], pt[1]);
        // Asked for before the store, which moves the history on; afterwards the same call would
        // name the next free entry.
        const i32 number = hud_next_patrol_path_number();
        hud_store_patrol_path();
        EXPECT_EQ(stored(number), c.expected);
        EXPECT_EQ(patrol_marker_count, 0);
    }
}

// patrol_history_next is an index from 0 while path numbers start at 1, so index 1023 is stored as
// number 1024, and the wrap to index 0 makes the next number 1.
TEST_F(PatrolPaths, TheHistoryWrapsAfter1024Paths) {
    patrol_history_next = 1023;
    EXPECT_EQ(hud_next_patrol_path_number(), 1024);
    hud_add_patrol_marker(1, 2);
    hud_store_patrol_path();
    EXPECT_EQ(stored(1024), make_path({{1, 2}}));
    EXPECT_EQ(patrol_history_next, 0);
    EXPECT_EQ(hud_next_patrol_path_number(), 1);
    EXPECT_EQ(hud_patrol_path(0), nullptr);
    EXPECT_EQ(hud_patrol_path(1025), nullptr);
}

TEST_F(PatrolPaths, InterningFindsTheLastEightAndComparesAllSixteenPoints) {
    const Path a = make_path({{10, 10}, {20, 20}});
    const i32 first = hud_intern_patrol_path(raw(a));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(hud_intern_patrol_path(raw(a)), first);  // stored once
    // The repeat took no new entry, so the history has moved on by one only.
    EXPECT_EQ(patrol_history_next, 1);

    // Equal in the first 8 points, different in the 12th: another path.
    Path late = a;
    late[11] = {5, 5};
    EXPECT_EQ(hud_intern_patrol_path(raw(late)), 2);

    // Eight more paths push the first out of the window.
    for (i32 i = 0; i < 8; ++i) hud_intern_patrol_path(raw(make_path({{1000 + i, 0}})));
    // The late path took number 2 and the eight fillers 3 to 10, so the window holds 3 to 10,
    // number 1 is no longer found, and the same points are stored again as 11.
    EXPECT_EQ(hud_intern_patrol_path(raw(a)), 11);
}

TEST_F(PatrolPaths, InterningLooksBackAcrossTheWrap) {
    patrol_history_next = 1022;
    const Path a = make_path({{3, 4}});
    // Index 1022 gives number 1023. The two paths after it take 1024 and, past the wrap, 1, so
    // finding this one again means stepping back from index 0 to index 1023; a search that stopped
    // at 0 would store it anew as 2.
    EXPECT_EQ(hud_intern_patrol_path(raw(a)), 1023);
    hud_intern_patrol_path(raw(make_path({{5, 6}})));
    hud_intern_patrol_path(raw(make_path({{7, 8}})));
    EXPECT_EQ(patrol_history_next, 1);
    EXPECT_EQ(hud_intern_patrol_path(raw(a)), 1023);
}

using PatrolOrders = CommandWorld;

TEST_F(PatrolOrders, ShiftClicksLayAPathAndAPlainClickClosesIt) {
    const i32 t = tank(100, 100);
    click(100, 100);
    patrol_history_next = 41;
    key(VK_TAB, true);
    key(VK_SHIFT, true);
    click(300, 100);
    // Tab is needed only for the first click. The laying goes on without it while Shift is held.
    key(VK_TAB, false);
    click(300, 300);
    click(100, 300);
    EXPECT_EQ(patrol_marker_count, 3);
    key(VK_SHIFT, false);
    // With points already laid, the plain click only closes the path: (120, 200) is not among the
    // stored points.
    click(120, 200);
    const GivenOrder g = order_of(t);
    EXPECT_EQ(g.code, ORDER_PATROL);
    EXPECT_EQ(g.x, 42);  // the number the path was stored under
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(stored(42), make_path({{300, 100}, {300, 300}, {100, 300}}));
    EXPECT_EQ(patrol_marker_count, 0);
    EXPECT_EQ(patrol_history_next, 42);
}

TEST_F(PatrolOrders, ASinglePlainClickIsAOnePointPatrol) {
    const i32 t = tank(100, 100);
    click(100, 100);
    object_table[t].attack_wave = 5;  // it went in with a group attack before
    key(VK_TAB, true);
    // With no points laid before it, the closing click supplies the one point itself, unlike the
    // click that ends a path laid with Shift.
    click(500, 200);
    EXPECT_EQ(order_of(t).code, ORDER_PATROL);
    EXPECT_EQ(stored(order_of(t).x), make_path({{500, 200}}));
    EXPECT_EQ(object_table[t].attack_wave, -1);  // no longer one of that wave
}

TEST_F(PatrolOrders, TheSixteenthPointClosesThePath) {
    const i32 t = tank(100, 100);
    click(100, 100);
    key(VK_TAB, true);
    key(VK_SHIFT, true);
    // The clicks are 30 apart, more than the merging distance, so a missing point cannot be blamed
    // on merging. Shift stays down throughout, so it is the sixteenth click, at x = 600, that
    // closes the path and leaves fifteen points.
    for (i32 i = 0; i < 16; ++i) click(150 + 30 * i, 400);
    EXPECT_EQ(order_of(t).code, ORDER_PATROL);
    EXPECT_EQ(patrol_marker_count, 0);
    const Path p = stored(order_of(t).x);
    EXPECT_EQ(p[14][0], 150 + 30 * 14);  // the closing point is dropped
    EXPECT_EQ(p[15][0], 0);
}

TEST_F(PatrolOrders, AGroupPatrolsUnderTheNextNumber) {
    const i32 a = tank(100, 100), b = tank(140, 100);
    drag(80, 80, 160, 120);
    // Index 7 becomes number 8. Both tanks must carry that same number, which shows that the group
    // shares one stored path.
    patrol_history_next = 7;
    key(VK_TAB, true);
    click(500, 500);
    for (i32 r : {a, b}) {
        EXPECT_EQ(order_of(r).code, ORDER_PATROL);
        EXPECT_EQ(order_of(r).x, 8);
    }
}

}  // namespace

}  // namespace patrol_laying_test_cpp
