/*
 * Turns a row or index that an order names into one that the tables really hold. Each lookup
 * checks every link in turn before indexing with it and gives -1, or 0 for the yes-or-no test, as
 * soon as one fails. The two order wrappers at the end pass their order on to ai_give_order, one
 * after changing it and one after a network ownership test.
 */
#include "ai/orders.h"
#include "ai/weapon_reach.h"
#include "map/packages.h"
#include "net/net_state.h"
#include "sim/objects.h"
#include "sim/resource_defs.h"

// Lookups of rows that orders name indirectly. The words they read come from
// saved games and other machines as they are, so each is bounded before use.

i32 ai_attack_taker_row(i32 row) {
    if (!obj_live_row(row)) return -1;
    // Unsigned, so that the top bit tests as a plain flag: 0x80000007 hands the attack to row 7.
    const u32 slot = static_cast<u32>(object_table[row].weapon_slot);
    if (!(slot & WEAPON_LENT_BY_ROW)) return row;
    const i32 other = static_cast<i32>(slot) & WEAPON_LENDER_ROW_MASK;
    return obj_live_row(other) ? other : -1;
}

i32 ai_build_row_valid(i32 index) { return index >= 0 && index < build_row_count ? 1 : 0; }

i32 ai_build_product_row(i32 row) {
    const ResourceDef* d = def_of_row(row);
    if (!d) return -1;
    const i32 list = d->building_list;
    if (list < 0 || list >= build_list_count || list >= BUILD_LIST_MAX) return -1;
    const BuildList& bl = build_list_table[list];
    const i32 slot = object_table[row].build_slot;
    if (slot < 0 || slot >= bl.row_count) return -1;
    // With first_row 40 and slot 3 the product is row 43, which is tested again because first_row
    // is table data too.
    const i32 index = bl.first_row + slot;
    return ai_build_row_valid(index) ? index : -1;
}

i32 ai_give_order_checked(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    if (code == ORDER_GO_BUILD && obj_live_row(row) && object_table[row].primary_command == CMD_BUILDER)
        return ai_give_order(row, 0, 0, 0, ORDER_PATROL, ORDER_NOW);
    return ai_give_order(row, x, y, target_row, code, ORDER_NOW);
}

i32 ai_give_order_if_own(i32 row, i32 x, i32 y, i32 target_row, i32 code) {
    // Outside network games the row goes on untested, and ai_give_order refuses a dead one.
    if (net_state != NET_STATE_OFF && !(obj_live_row(row) && placement_table[row].side == SIDE_OWN)) return 0;
    return ai_give_order(row, x, y, target_row, code, ORDER_NOW);
}
