// Package groups: the member chain, marks spreading from the leader, members
// leaving (the chain closes over them), damaged chains, and the fan of places
// around the leader.
#include <cmath>
#include <vector>

#include "ai/behaviour_move.h"
#include "ai/state_codes.h"
#include "ai/weapon_reach.h"
#include "commands_fixture.h"
#include "map/res_reader.h"

namespace package_groups_test_cpp {

namespace {

// Builds package groups by hand in the object table, runs the group calls on them and reads the
// links back. A group is a singly linked chain: its leader's next link names the first member,
// each member names the following one, and 0 ends it. Each row also repeats the group's id, its
// package, its role and the leader's row, so a call that changes the chain has to keep those
// fields in step with the links. Most tests damage or alter one link or mark, make a call on some
// row of the group, and compare the chain or the marks with what should be left.
struct PackageGroups : CommandWorld {
    // A group of package 3: the leader and its members, chained in order.
    std::vector<i32> group(i32 members, i32 id = 5) {
        std::vector<i32> rows;
        // Row i stands at x = 100 + 40 * i, y = 300, so group(2) fills x 100, 140 and 180; tests
        // that click or measure distances rely on these places.
        for (i32 i = 0; i <= members; ++i) rows.push_back(tank(100 + 40 * i, 300));
        for (size_t i = 0; i < rows.size(); ++i) {
            ObjectRecord& o = object_table[rows[i]];
            group_id(o) = id;
            group_package(o) = PACKAGE_RESERVED;
            group_role(o) = i == 0 ? PACKAGE_ROLE_PRIMARY : PACKAGE_ROLE_SUBORDINATE;
            // The leader's own leader link names itself, so a lookup gives the same answer from
            // any row of the group.
            group_leader_row(o) = rows[0];
            // The last row gets 0, which reads as the end of the chain; row 0 can therefore never
            // be a member.
            group_next_row(o) = i + 1 < rows.size() ? rows[i + 1] : 0;
        }
        return rows;
    }
    static std::vector<i32> chain(i32 leader) {
        std::vector<i32> rows{leader};
        // The cap of 50 rows ends this loop even when links form a ring, so a broken chain gives a
        // failed comparison and not a hang.
        for (i32 r = group_next_row(object_table[leader]); r > 0 && rows.size() < 50; r = group_next_row(object_table[r]))
            rows.push_back(r);
        return rows;
    }
};

TEST_F(PackageGroups, SelectingTheLeaderMarksTheMembers) {
    const std::vector<i32> g = group(3);
    object_table[g[2]].selection = MARK_SELECTED;
    hud_propagate_selection_to_group(g[2]);  // a member's mark goes through the leader
    EXPECT_EQ(object_table[g[0]].selection, MARK_SELECTED);
    // g[2] began with MARK_SELECTED and is lowered to MARK_GROUP_MEMBER here: after spreading, the
    // leader alone carries the full selection mark.
    for (size_t i = 1; i < g.size(); ++i) EXPECT_EQ(object_table[g[i]].selection, MARK_GROUP_MEMBER);
    hud_clear_selection_mark(MARK_SELECTED);
    // Clearing is asked for MARK_SELECTED alone, yet the members' weaker marks must go with it, or
    // they would stay lit without a selected leader.
    for (i32 r : g) EXPECT_EQ(object_table[r].selection, 0);
}

TEST_F(PackageGroups, ClickingAMemberSelectsTheLeader) {
    const std::vector<i32> g = group(2);
    // x 140 is the place of the first member, 100 + 40 * 1.
    click(140, 300);
    EXPECT_EQ(hud_selected_unit, g[0]);
    EXPECT_EQ(object_table[g[1]].selection, MARK_GROUP_MEMBER);
}

TEST_F(PackageGroups, LeavingClosesTheChain) {
    struct Case {
        const char* name;
        i32 leaving;  // index in the group
        std::vector<i32> rest;
    } cases[] = {
        {"a middle member", 2, {0, 1, 3, 4}},
        {"the last member", 4, {0, 1, 2, 3}},
        {"the leader: the next one leads", 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_reset_tables();
        // Rows are handed out from 1 again, which keeps row 0 free for its meaning of "no row".
        object_count = 1;
        static_object_count = 1;
        const std::vector<i32> g = group(4);
        hud_leave_group(g[static_cast<size_t>(c.leaving)]);
        // The first index of the rest is the expected head: g[0] while the leader stays, g[1] once
        // the leader itself has left.
        const i32 head = g[static_cast<size_t>(c.rest[0])];
        std::vector<i32> expected;
        for (i32 i : c.rest) expected.push_back(g[static_cast<size_t>(i)]);
        // With index 2 leaving, g[1] has to link straight to g[3], giving 0, 1, 3, 4.
        EXPECT_EQ(chain(head), expected);
        // When the leader leaves, the leader link of each remaining row has to be rewritten too,
        // not just the next links.
        for (i32 r : expected) EXPECT_EQ(hud_group_leader_of(r), head);
        EXPECT_EQ(group_role(object_table[head]), PACKAGE_ROLE_PRIMARY);
        const ObjectRecord& gone = object_table[g[static_cast<size_t>(c.leaving)]];
        EXPECT_EQ(group_id(gone), 0);
        EXPECT_EQ(group_next_row(gone), 0);
    }
}

TEST_F(PackageGroups, AMemberThatIsRemovedNoLongerCutsOffTheRest) {
    const std::vector<i32> g = group(3);
    // The row must be unlinked before its fields are lost; otherwise g[2] and g[3] could no longer
    // be reached from the leader.
    obj_state_end(g[1]);
    EXPECT_EQ(chain(g[0]), (std::vector<i32>{g[0], g[2], g[3]}));
}

TEST_F(PackageGroups, EscortsThatReachTheAttackerTurnOnIt) {
    const std::vector<i32> g = group(3);
    const i32 enemy = tank(700, 300, SIDE_OTHER);
    // The whole group gets the same weapon, so the roles set below decide who reacts, not a
    // difference in arms.
    for (i32 r : g) {
        ObjectRecord& o = object_table[r];
        o.slot_weapon[ENGAGE_GROUND_TO_GROUND] = tank_def;
        o.slot_p4[ENGAGE_GROUND_TO_GROUND] = 900;
        o.slot_flags[ENGAGE_GROUND_TO_GROUND] = WEAPON_HITS_GROUND;
    }
    group_role(object_table[g[2]]) = PACKAGE_ROLE_PROTECTOR;
    group_role(object_table[g[3]]) = PACKAGE_ROLE_PROTECTOR;
    // Proves the setup: g[2] at x 180 can reach the enemy 520 away. Without this, an escort that
    // stays idle could simply be out of range.
    ASSERT_GT(ai_weapon_range_with_passengers(g[2], enemy), 0);
    // Has the escort's role but no place in the group, to show that the role alone is not enough.
    const i32 outsider = tank(100, 500);
    group_role(object_table[outsider]) = PACKAGE_ROLE_PROTECTOR;

    hud_retarget_group(g[1], enemy);  // a subordinate is hit
    EXPECT_EQ(object_table[g[0]].attacker, 0) << "the leader is no escort";
    EXPECT_EQ(object_table[g[1]].attacker, 0);
    EXPECT_EQ(object_table[g[2]].attacker, enemy);
    EXPECT_EQ(object_table[g[3]].attacker, enemy);
    EXPECT_EQ(object_table[outsider].attacker, 0) << "not of the group";

    // An attacker outside the table, or a row in no package group, changes nothing.
    for (const auto& [hit, attacker] : {std::pair{g[1], obj_used_rows()}, {g[1], -1}, {outsider, enemy}}) {
        // The earlier call left the enemy here, so it is zeroed in each round; otherwise the check
        // would read that old value.
        object_table[g[2]].attacker = 0;
        hud_retarget_group(hit, attacker);
        EXPECT_EQ(object_table[g[2]].attacker, 0) << hit << " " << attacker;
    }
}

TEST_F(PackageGroups, ACircularChainEndsTheWalk) {
    const std::vector<i32> g = group(2);
    group_next_row(object_table[g[2]]) = g[1];  // a damaged save: 1 -> 2 -> 1 ...
    object_table[g[0]].selection = MARK_SELECTED;
    hud_propagate_selection_to_group(g[0]);
    EXPECT_EQ(object_table[g[2]].selection, MARK_GROUP_MEMBER);
    const i32 extra = tank(900, 900);
    group_id(object_table[extra]) = 5;
    group_package(object_table[extra]) = PACKAGE_RESERVED;
    hud_append_group_member(g[0], extra);  // ends; where it lands in a broken chain is not the point
    // Nothing is expected of this call and the next one beyond returning: a walk without an end
    // would hang the test here.
    hud_formation_position(g[0]);
    hud_disband_group(g[1]);
}

TEST_F(PackageGroups, ChainLinksOutsideTheTableEndTheWalk) {
    const std::vector<i32> g = group(2);
    group_next_row(object_table[g[1]]) = OBJ_TABLE_ROWS + 5;
    group_leader_row(object_table[g[2]]) = -7;
    object_table[g[0]].selection = MARK_SELECTED;
    hud_propagate_selection_to_group(g[0]);
    // The walk marks g[1] before it meets the bad link, so the damage costs just the rows behind
    // it.
    EXPECT_EQ(object_table[g[1]].selection, MARK_GROUP_MEMBER);
    // A leader link outside the table is answered with 0, the value for no leader, and is not used
    // as an index.
    EXPECT_EQ(hud_group_leader_of(g[2]), 0);
}

TEST_F(PackageGroups, NextFreeIdAndNewLeaders) {
    // With no group in the table the answer is 2, not 0 or 1; with id 9 in use it is 10, one past
    // that id and not the lowest gap.
    EXPECT_EQ(hud_next_free_group_id(), 2);
    const std::vector<i32> g = group(1, 9);
    EXPECT_EQ(hud_next_free_group_id(), 10);
    next_group_key = 40;
    hud_make_group_leader(g[1]);
    // The new leader's id is taken from next_group_key, which then steps from 40 to 41; one past
    // the id in use would have been 10.
    EXPECT_EQ(group_id(object_table[g[1]]), 40);
    EXPECT_EQ(next_group_key, 41);
    EXPECT_EQ(hud_group_leader_of(g[1]), g[1]);
    EXPECT_EQ(group_role(object_table[g[1]]), PACKAGE_ROLE_PRIMARY);
    const i32 loner = tank(50, 50);
    hud_make_group_leader(loner);  // not in a group: nothing
    EXPECT_EQ(group_id(object_table[loner]), 0);
}

// The lodgement pass starts the group ids again at 1, and the ids the
// interface hands new leaders come from that same counter.
TEST_F(PackageGroups, TheLodgementPassStartsTheGroupIdsAgain) {
    const std::vector<i32> old_mission = group(3, 7);
    // Three new leaders in turn move the counter on, so the last id is above 1 and the restart can
    // be told from a counter that was never touched.
    for (i32 k = 1; k <= 3; ++k) hud_make_group_leader(old_mission[k]);
    ASSERT_GT(group_id(object_table[old_mission[3]]), 1);
    def_parse_file("data\\missions\\none.mis", 1);  // no file: the pass only starts and ends
    // Built with id 9, so an id of 1 or 2 below can only have come from the counter.
    const std::vector<i32> g = group(2, 9);
    hud_make_group_leader(g[2]);
    EXPECT_EQ(group_id(object_table[g[2]]), 1);
    hud_make_group_leader(g[1]);
    EXPECT_EQ(group_id(object_table[g[1]]), 2);
}

TEST_F(PackageGroups, AppendingGoesToTheEndOfTheChain) {
    const std::vector<i32> g = group(2);
    const i32 extra = tank(900, 900);
    // A stale link from an earlier use: appending has to zero it, or the chain would run on from
    // the new last row to row 77.
    group_next_row(object_table[extra]) = 77;
    hud_append_group_member(g[0], extra);
    EXPECT_EQ(chain(g[0]), (std::vector<i32>{g[0], g[1], g[2], extra}));
    EXPECT_EQ(group_next_row(object_table[extra]), 0);
}

TEST_F(PackageGroups, FanAngles) {
    struct Case {
        i32 h, n, angle;
    } cases[] = {{0, 1, 320}, {0, 2, -640}, {0, 3, 960}, {0, 4, -1280}, {1024, 1, 1344}, {1024, 2, 384}};
    // Places alternate sides and widen by 320 each: odd n gives h + 320 * n, even n gives h - 320
    // * n, so heading 1024 with n = 2 gives 1024 - 640 = 384. A full turn is 4096 steps.
    for (const Case& c : cases) EXPECT_EQ(hud_fan_angle(c.h, c.n), c.angle) << c.h << " " << c.n;
}

TEST_F(PackageGroups, MembersStandOnTheFanBehindTheLeader) {
    const std::vector<i32> g = group(4);
    placement_table[g[0]].x = 1000.0f;
    placement_table[g[0]].y = 1000.0f;
    placement_table[g[0]].heading = 0;  // facing +x: the anchor is at (872, 1000)
    hud_formation_position(g[0]);
    const i32 angles[4] = {320, -640, 960, -1280};
    for (i32 n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const ObjectRecord& o = object_table[g[static_cast<size_t>(n)]];
        // 2048 steps are half a turn. For n = 1, 320 steps are about 0.491 radians, which puts the
        // goal near (984.9, 939.7); y is subtracted because positive angles turn towards smaller
        // y.
        const f64 a = angles[n - 1] * 3.14159265358979 / 2048.0;
        EXPECT_NEAR(o.dest_x, 872.0 + 128.0 * std::cos(a), 1.0);
        EXPECT_NEAR(o.dest_y, 1000.0 - 128.0 * std::sin(a), 1.0);
        EXPECT_EQ(o.order_list[0], STATE_WAIT_FOR_ORDERS_2);
        EXPECT_EQ(o.process, ai_state_go_to_location);
    }
    EXPECT_EQ(object_table[g[0]].process, nullptr);  // the leader goes its own way

    hud_formation_position_alt(g[0]);
    const ObjectRecord& third = object_table[g[3]];
    const f64 a = 960 * 3.14159265358979 / 2048.0;
    // At angle 960 the plain fan would give x near 884.5 and this one gives about 909.6, far
    // enough apart for the tolerance of 1 to tell them.
    EXPECT_NEAR(third.dest_x, 872.0 + 3 * 128.0 * std::cos(a), 1.0);  // further out: 128 x n
    EXPECT_EQ(third.process, ai_state_to_base_2);
}

TEST_F(PackageGroups, DisbandingSendsTheMembersHome) {
    const std::vector<i32> g = group(2);
    // Called on the last member on purpose: the call has to find the leader first and then reach
    // the members before this one too.
    hud_disband_group(g[2]);
    // The leader keeps the empty process it was created with; disbanding gives new orders to the
    // members alone.
    EXPECT_EQ(object_table[g[0]].process, nullptr);
    for (size_t i = 1; i < g.size(); ++i) {
        EXPECT_EQ(object_table[g[i]].process, ai_state_to_base);
        EXPECT_EQ(object_table[g[i]].order_list[0], STATE_WAIT_FOR_ORDERS_2);
    }
}

}  // namespace

}  // namespace package_groups_test_cpp
